#pragma once

#include "platform/report/ReportModel.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
struct hb_font_t;
struct hb_buffer_t;
struct hb_segment_properties_t;

namespace report {

class FaceRules;

// A text laid out in a box as QPainter::drawText(box, flags, text) lays it
// out: lines one under the other, each aligned in the box, the block placed
// by the vertical alignment.
struct TextBlock {
    // Each run with the point it is drawn from, from the box's top-left.
    std::vector<std::pair<QPointF, QGlyphRun>> runs;
    // The text crosses its box, so it is drawn clipped to it.
    bool overflows = false;
    // Each run as a PDF page writes it, kept for the next time it is drawn.
    mutable std::vector<QByteArray> written;
};

TextBlock layOutText(const QFont &font, const QString &text, const QSizeF &box, int flags);

// One line of text in one font, shaped straight from the font's tables: the
// general layout's bookkeeping of items, lines and runs costs several times
// the shaping of a short line, and a label run lays out a new name on each
// label. Gives nothing where the general layout is needed: the text breaks
// or wraps, needs another font for a character, or runs right to left.
class LineShaper
{
public:
    explicit LineShaper(const QFont &font);
    ~LineShaper();
    LineShaper(const LineShaper &) = delete;
    LineShaper &operator=(const LineShaper &) = delete;
    std::optional<TextBlock> layOut(const QString &text, const QSizeF &box, int flags);
    const QFont &font() const { return m_font; }
    double leading() const { return m_leading; }

    // A line as shaped: its glyphs, their points from the line's top-left
    // corner, its width and height.
    struct Line {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        double width = 0, height = 0;
    };
    // Shapes Text into line() as layOut() lays it out, or says it is the
    // general layout's.
    bool shape(const QString &text, const QSizeF &box, int flags);
    const Line &line() const { return m_line; }
    // Where that line starts in the box, and whether it crosses the box.
    QPointF lineAt(const QSizeF &box, int flags, bool *overflows) const;
    const QRawFont &rawFont() const { return m_raw; }

private:
    static constexpr qint32 kNotPlain = INT32_MIN, kUnknownAdvance = INT32_MIN;
    qint32 advance(quint32 glyph);
    qint32 kerning(const QString &text, qsizetype at, quint32 first, quint32 second, const hb_segment_properties_t &props);

    QFont m_font;
    QRawFont m_raw;
    std::vector<qint32> m_advances;  // by glyph
    double m_ascent = 0, m_descent = 0, m_leading = 0;
    hb_font_t *m_hbFont = nullptr;
    hb_buffer_t *m_buffer = nullptr;
    FaceRules *m_rules = nullptr;
    Line m_line;
    // What shaping adds between two glyphs, by the text's properties and the pair.
    hb_buffer_t *m_pairBuffer = nullptr;
    std::vector<hb_segment_properties_t> m_pairProps;
    QHash<quint64, qint32> m_kerning;
};

// Texts laid out once and drawn again: a label run prints the same names,
// prices and codes over and over, and laying a text out (shaping it) costs
// more than drawing its glyphs.
class TextBlocks
{
public:
    // Text laid out in a box of that size in the style's font.
    const TextBlock &block(const FontStyle &style, const QString &text, const QSizeF &box, int flags);
    // The shaper of the style's font.
    LineShaper &shaper(const FontStyle &style);
    // Draws Text in Box with the painter's pen.
    void draw(QPainter &p, const FontStyle &style, const QString &text, const QRectF &box, int flags);

private:
    struct Key {
        QString text;
        FontStyle style;
        QSizeF box;
        int flags = 0;
        friend bool operator==(const Key &, const Key &) = default;
    };
    friend size_t qHash(const Key &k, size_t seed)
    {
        return qHashMulti(seed, k.text, k.style.family, k.style.pointSize, k.style.bold, k.style.italic, k.style.underline, k.box.width(),
                          k.box.height(), k.flags);
    }
    QHash<Key, TextBlock> m_blocks;
    // The fonts of the styles laid out, the last one at hand: styles come
    // in long runs.
    std::vector<std::pair<FontStyle, std::unique_ptr<LineShaper>>> m_shapers;
    FontStyle m_fontStyle;
    LineShaper *m_shaper = nullptr;
};

}  // namespace report
