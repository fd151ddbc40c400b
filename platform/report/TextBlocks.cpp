#include "platform/report/TextBlocks.h"

#include "platform/report/PdfFile.h"
#include "platform/report/ReportPages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <hb-aat.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace report {

namespace {

// Where a text of that size starts in the box, by the alignment flags.
std::pair<double, double> alignedAt(const QSizeF &box, double width, double height, int flags)
{
    double xoff = 0, yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = box.height() - height;
    else if (flags & Qt::AlignVCenter)
        yoff = (box.height() - height) / 2;
    if (flags & Qt::AlignRight)
        xoff = box.width() - width;
    else if (flags & Qt::AlignHCenter)
        xoff = (box.width() - width) / 2;
    return {xoff, yoff};
}


// Distinct texts kept; a run of every label different starts over past it.
constexpr qsizetype kKeptBlocks = 8192;

TextBlock layOut(const QFont &font, double leading, const QString &text, const QSizeF &box, int flags)
{
    QString s = text;
    s.replace(u'\n', QChar::LineSeparator);
    const bool wrap = flags & Qt::TextWordWrap;
    QTextOption option;
    option.setAlignment(Qt::AlignLeft);
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    if (!wrap)
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    QTextLayout layout(s, font);
    layout.setTextOption(option);
    const double lineWidth = wrap ? std::max(0.0, box.width()) : 1e7;
    double height = -leading, width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();

    const auto [xoff, yoff] = alignedAt(box, width, height, flags);
    TextBlock block;
    block.overflows = !QRectF(QPointF(0, 0), box).contains(QRectF(xoff, yoff, width, height));
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        double x = 0;
        if (flags & Qt::AlignRight)
            x = box.width() - line.horizontalAdvance();
        else if (flags & Qt::AlignHCenter)
            x = (box.width() - line.horizontalAdvance()) / 2;
        for (const QGlyphRun &run : line.glyphRuns())
            block.runs.emplace_back(QPointF(x, yoff), run);
    }
    return block;
}

}  // namespace

TextBlock layOutText(const QFont &font, const QString &text, const QSizeF &box, int flags)
{
    return layOut(font, QFontMetricsF(font).leading(), text, box, flags);
}

namespace {

// Scripts whose characters a font draws one glyph after another, left to
// right, where shaping only picks glyphs and kerns them.
bool simpleCharacter(QChar c)
{
    if (c.isSurrogate() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
        || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph || c == u'\t')
        return false;
    switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Han:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return c.direction() == QChar::DirL || c.direction() == QChar::DirEN || c.direction() == QChar::DirES
               || c.direction() == QChar::DirET || c.direction() == QChar::DirCS || c.direction() == QChar::DirWS
               || c.direction() == QChar::DirON;
    default:
        return false;
    }
}

// What a character of the basic plane is to a line: 0 not simple; else
// simple, 2 when shaping takes its script (not common to scripts) from it.
quint8 characterKind(char16_t c)
{
    // Worked out a block at a time as texts meet them.
    thread_local std::array<bool, 256> known{};
    thread_local std::array<quint8, 65536> kind;
    const unsigned block = c >> 8;
    if (!known[block]) {
        hb_unicode_funcs_t *ucd = hb_unicode_funcs_get_default();
        for (unsigned u = block << 8; u < (block + 1) << 8; ++u) {
            const hb_script_t script = hb_unicode_script(ucd, u);
            kind[u] = !simpleCharacter(QChar(char16_t(u))) ? 0
                      : script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN ? 1
                                                                                                                   : 2;
        }
        known[block] = true;
    }
    return kind[c];
}

hb_blob_t *fontTable(hb_face_t *, hb_tag_t tag, void *user)
{
    const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    auto *data = new QByteArray(static_cast<const QRawFont *>(user)->fontTable(name));
    if (data->isEmpty()) {
        delete data;
        return nullptr;
    }
    return hb_blob_create(data->constData(), unsigned(data->size()), HB_MEMORY_MODE_READONLY, data,
                          [](void *p) { delete static_cast<QByteArray *>(p); });
}

quint16 be16(const char *data, unsigned size, unsigned at)
{
    return at + 2 <= size ? quint16(quint8(data[at]) << 8 | quint8(data[at + 1])) : 0;
}

quint32 be32(const char *data, unsigned size, unsigned at)
{
    return quint32(be16(data, size, at)) << 16 | be16(data, size, at + 2);
}

// The positioning lookups of a face that only kern pairs of glyphs, the
// first of each pair moved alone: shaping a pair then gives what they add
// between those two glyphs in any text, as each pair is looked up apart
// from the others.
std::vector<bool> pairKerning(hb_face_t *face)
{
    hb_blob_t *table = hb_face_reference_table(face, HB_OT_TAG_GPOS);
    unsigned size = 0;
    const char *d = hb_blob_get_data(table, &size);
    const unsigned list = be16(d, size, 8);
    const unsigned count = list ? be16(d, size, list) : 0;
    std::vector<bool> plain(count, false);
    for (unsigned l = 0; l < count; ++l) {
        const unsigned lookup = list + be16(d, size, list + 2 + 2 * l);
        const unsigned type = be16(d, size, lookup), flags = be16(d, size, lookup + 2), subtables = be16(d, size, lookup + 4);
        // Kinds of glyphs passed over would let a pair span them.
        constexpr unsigned kIgnoreBaseGlyphs = 2, kIgnoreLigatures = 4;
        bool pairs = (type == 2 || type == 9) && !(flags & (kIgnoreBaseGlyphs | kIgnoreLigatures)) && subtables > 0;
        for (unsigned t = 0; t < subtables && pairs; ++t) {
            unsigned sub = lookup + be16(d, size, lookup + 6 + 2 * t);
            if (type == 9) {
                pairs = be16(d, size, sub) == 1 && be16(d, size, sub + 2) == 2;
                sub += be32(d, size, sub + 4);
            }
            // A value for the second glyph of the pair makes the next pair
            // start after it, not at it.
            const unsigned format = be16(d, size, sub);
            pairs = pairs && sub + 8 <= size && (format == 1 || format == 2) && be16(d, size, sub + 6) == 0;
        }
        plain[l] = pairs;
    }
    hb_blob_destroy(table);
    return plain;
}

}  // namespace

// The glyphs of a face that a rule of its layout tables, for the texts of
// one script, language and direction, may put in place of another or move
// off their advance, and the marks; kept apart, those only kerned in pairs.
// A text whose glyphs are none of them comes out of shaping as the
// character map and the advances give it, its pairs kerned.
class FaceRules
{
public:
    enum Rule : quint8 { None, Paired, Other };

    // Of the face, kept with it: working them out reads every rule.
    static FaceRules &of(hb_face_t *face)
    {
        static hb_user_data_key_t key;
        auto *ruled = static_cast<FaceRules *>(hb_face_get_user_data(face, &key));
        if (!ruled) {
            ruled = new FaceRules;
            if (!hb_face_set_user_data(face, &key, ruled, [](void *p) { delete static_cast<FaceRules *>(p); }, false)) {
                // An inert face keeps nothing: it has no rules either.
                thread_local FaceRules none;
                none.m_inert = true;
                delete ruled;
                return none;
            }
        }
        return *ruled;
    }

    // The face's glyph for a character of the basic plane, 0 for none,
    // looked up in its character map once.
    quint32 glyphOf(hb_font_t *font, char16_t c)
    {
        hb_codepoint_t glyph = 0;
        if (m_inert)
            return hb_font_get_nominal_glyph(font, c, &glyph) ? glyph : 0;
        if (m_glyphOf.empty())
            m_glyphOf.assign(65536, kUnknown);
        quint32 &known = m_glyphOf[c];
        if (known == kUnknown)
            known = hb_font_get_nominal_glyph(font, c, &glyph) ? glyph : 0;
        return known;
    }

    // By glyph; null when the face's rules are not glyph by glyph (AAT
    // tables, an old kerning table).
    const std::vector<Rule> *glyphs(hb_face_t *face, const hb_segment_properties_t &props)
    {
        for (const auto &[p, set] : m_sets)
            if (hb_segment_properties_equal(&p, &props))
                return set.empty() ? nullptr : &set;
        std::vector<Rule> set;
        auto has = [face](hb_tag_t tag) {
            hb_blob_t *table = hb_face_reference_table(face, tag);
            const bool found = hb_blob_get_length(table) > 0;
            hb_blob_destroy(table);
            return found;
        };
        if (!has(HB_TAG('k', 'e', 'r', 'n')) && !hb_aat_layout_has_substitution(face) && !hb_aat_layout_has_positioning(face)
            && !hb_aat_layout_has_tracking(face)) {
            set.assign(std::max(1u, hb_face_get_glyph_count(face)), None);
            hb_set_t *paired = hb_set_create();
            hb_set_t *other = hb_set_create();
            hb_set_t *lookups = hb_set_create();
            hb_shape_plan_t *plan = hb_shape_plan_create_cached(face, &props, nullptr, 0, nullptr);
            if (m_pairLookups.empty())
                m_pairLookups = pairKerning(face);
            for (hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
                hb_set_clear(lookups);
                hb_ot_shape_plan_collect_lookups(plan, table, lookups);
                for (hb_codepoint_t l = HB_SET_VALUE_INVALID; hb_set_next(lookups, &l);) {
                    const bool pairs = table == HB_OT_TAG_GPOS && l < m_pairLookups.size() && m_pairLookups[l];
                    hb_set_t *glyphs = pairs ? paired : other;
                    hb_ot_layout_lookup_collect_glyphs(face, table, l, glyphs, glyphs, glyphs, glyphs);
                }
            }
            hb_ot_layout_get_glyphs_in_class(face, HB_OT_LAYOUT_GLYPH_CLASS_MARK, other);
            for (auto [glyphs, rule] : {std::pair(paired, Paired), std::pair(other, Other)})
                for (hb_codepoint_t g = HB_SET_VALUE_INVALID; hb_set_next(glyphs, &g);)
                    if (g < set.size())
                        set[g] = rule;
            hb_shape_plan_destroy(plan);
            hb_set_destroy(lookups);
            hb_set_destroy(other);
            hb_set_destroy(paired);
        }
        m_sets.emplace_back(props, std::move(set));
        return m_sets.back().second.empty() ? nullptr : &m_sets.back().second;
    }

private:
    static constexpr quint32 kUnknown = ~0u;
    std::vector<std::pair<hb_segment_properties_t, std::vector<Rule>>> m_sets;
    std::vector<bool> m_pairLookups;
    std::vector<quint32> m_glyphOf;
    bool m_inert = false;
};

LineShaper::LineShaper(const QFont &font)
    : m_font(font)
{
    const QFontMetricsF metrics(font);
    m_leading = metrics.leading();
    m_ascent = metrics.ascent();
    m_descent = metrics.descent();
    m_raw = QRawFont::fromFont(font);
    // A face drawn bolder or slanted than it is has other advances: the
    // general layout knows them.
    if (!m_raw.isValid() || (font.bold() && m_raw.weight() < QFont::DemiBold) || (font.italic() && m_raw.style() == QFont::StyleNormal)
        || font.letterSpacing() != 0 || font.wordSpacing() != 0 || !font.kerning())
        return;
    // The font's file, mapped, spares copying its tables out of the font engine.
    hb_face_t *face = fontFileFace(m_raw);
    if (!face)
        face = hb_face_create_for_tables(fontTable, new QRawFont(m_raw), [](void *p) { delete static_cast<QRawFont *>(p); });
    m_hbFont = hb_font_create(face);
    m_rules = &FaceRules::of(face);
    m_advances.assign(std::max(1u, hb_face_get_glyph_count(face)), kUnknownAdvance);
    hb_face_destroy(face);
    const int scale = int(std::lround(m_raw.pixelSize() * 64));
    hb_font_set_scale(m_hbFont, scale, scale);
    m_buffer = hb_buffer_create();
    m_pairBuffer = hb_buffer_create();
}

// In 64ths of a pixel, as the font engine gives it.
qint32 LineShaper::advance(quint32 glyph)
{
    qint32 unknown = kUnknownAdvance;
    qint32 &known = glyph < m_advances.size() ? m_advances[glyph] : unknown;
    if (known == kUnknownAdvance) {
        const QList<QPointF> a = m_raw.advancesForGlyphIndexes(QList<quint32>{glyph});
        known = a.isEmpty() ? 0 : qint32(std::lround(a[0].x() * 64));
    }
    return known;
}

LineShaper::~LineShaper()
{
    if (m_buffer)
        hb_buffer_destroy(m_buffer);
    if (m_pairBuffer)
        hb_buffer_destroy(m_pairBuffer);
    if (m_hbFont)
        hb_font_destroy(m_hbFont);
}

// What the pair's rules add to the first glyph's advance, shaped alone in
// the text's properties; kNotPlain when they do more than that.
qint32 LineShaper::kerning(const QString &text, qsizetype at, quint32 first, quint32 second, const hb_segment_properties_t &props)
{
    qsizetype kind = 0;
    while (kind < qsizetype(m_pairProps.size()) && !hb_segment_properties_equal(&m_pairProps[size_t(kind)], &props))
        ++kind;
    if (kind == qsizetype(m_pairProps.size()))
        m_pairProps.push_back(props);
    const quint64 key = quint64(kind) << 40 | quint64(first) << 20 | second;
    auto it = m_kerning.constFind(key);
    if (it != m_kerning.constEnd())
        return *it;
    hb_buffer_clear_contents(m_pairBuffer);
    hb_buffer_add_utf16(m_pairBuffer, reinterpret_cast<const uint16_t *>(text.utf16()) + at, 2, 0, 2);
    hb_buffer_set_segment_properties(m_pairBuffer, &props);
    hb_shape(m_hbFont, m_pairBuffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(m_pairBuffer, &count);
    const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(m_pairBuffer, nullptr);
    qint32 kern = kNotPlain;
    if (count == 2 && info[0].codepoint == first && info[1].codepoint == second && !pos[0].x_offset && !pos[0].y_offset
        && !pos[0].y_advance && !pos[1].x_offset && !pos[1].y_offset && !pos[1].y_advance
        && pos[1].x_advance == hb_font_get_glyph_h_advance(m_hbFont, second))
        kern = pos[0].x_advance - hb_font_get_glyph_h_advance(m_hbFont, first);
    return *m_kerning.insert(key, kern);
}

bool LineShaper::shape(const QString &text, const QSizeF &box, int flags)
{
    if (!m_hbFont || text.isEmpty())
        return false;
    // The properties shaping would guess for the text, the script its first
    // that is not common to scripts.
    hb_segment_properties_t props{};
    props.script = HB_SCRIPT_INVALID;
    for (QChar c : text) {
        const quint8 kind = characterKind(c.unicode());
        if (!kind)
            return false;
        if (kind == 2 && props.script == HB_SCRIPT_INVALID)
            props.script = hb_unicode_script(hb_unicode_funcs_get_default(), c.unicode());
    }
    props.direction = hb_script_get_horizontal_direction(props.script);
    if (props.direction == HB_DIRECTION_INVALID)
        props.direction = HB_DIRECTION_LTR;
    if (props.direction != HB_DIRECTION_LTR)
        return false;
    props.language = hb_language_get_default();
    unsigned count = 0;
    QList<quint32> &glyphs = m_line.glyphs;
    QList<QPointF> &positions = m_line.positions;
    glyphs.clear();
    qint64 pen = 0;
    // Most texts (names, prices, codes) meet no rule of the font but the
    // kerning of pairs: shaping them would only look their glyphs up and
    // give their advances, and kern each pair as it does alone.
    hb_face_t *face = hb_font_get_face(m_hbFont);
    if (const std::vector<FaceRules::Rule> *ruled = m_rules->glyphs(face, props)) {
        // Characters outside the basic plane are not simple: a glyph a character.
        count = unsigned(text.size());
        glyphs.resize(count);
        bool paired = false;
        for (unsigned i = 0; i < count; ++i) {
            const quint32 glyph = m_rules->glyphOf(m_hbFont, text[i].unicode());
            if (!glyph || glyph >= ruled->size() || (*ruled)[glyph] == FaceRules::Other) {
                glyphs.clear();
                break;
            }
            glyphs[i] = glyph;
            paired = paired || (*ruled)[glyph] == FaceRules::Paired;
        }
        if (!glyphs.isEmpty()) {
            positions.resize(count);
            for (unsigned i = 0; i < count; ++i) {
                positions[i] = QPointF(pen / 64.0, m_ascent);
                pen += advance(glyphs[i]);
                if (paired && i + 1 < count && (*ruled)[glyphs[i]] == FaceRules::Paired) {
                    const qint32 kern = kerning(text, i, glyphs[i], glyphs[i + 1], props);
                    if (kern == kNotPlain) {
                        glyphs.clear();
                        pen = 0;
                        break;
                    }
                    pen += kern;
                }
            }
        }
    }
    if (glyphs.isEmpty()) {
        hb_buffer_clear_contents(m_buffer);
        hb_buffer_add_utf16(m_buffer, reinterpret_cast<const uint16_t *>(text.utf16()), int(text.size()), 0, int(text.size()));
        hb_buffer_set_segment_properties(m_buffer, &props);
        hb_shape(m_hbFont, m_buffer, nullptr, 0);
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(m_buffer, &count);
        const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(m_buffer, nullptr);
        glyphs.resize(count);
        positions.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            const quint32 glyph = info[i].codepoint;
            // A character the font lacks is drawn by another font.
            if (glyph == 0)
                return false;
            glyphs[i] = glyph;
            positions[i] = QPointF((pen + pos[i].x_offset) / 64.0, m_ascent - pos[i].y_offset / 64.0);
            // The glyph's own advance as the general layout takes it from the
            // font engine, with what shaping adds to it (kerning).
            pen += advance(glyph) + pos[i].x_advance - hb_font_get_glyph_h_advance(m_hbFont, glyph);
        }
    }
    m_line.width = pen / 64.0;
    // A line that would wrap is the general layout's.
    if ((flags & Qt::TextWordWrap) && (m_line.width > box.width() || text.back().isSpace()))
        return false;
    m_line.height = std::ceil(m_ascent + m_descent);
    return true;
}

QPointF LineShaper::lineAt(const QSizeF &box, int flags, bool *overflows) const
{
    const auto [xoff, yoff] = alignedAt(box, m_line.width, m_line.height, flags);
    *overflows = !QRectF(QPointF(0, 0), box).contains(QRectF(xoff, yoff, m_line.width, m_line.height));
    return QPointF(xoff, yoff);
}

std::optional<TextBlock> LineShaper::layOut(const QString &text, const QSizeF &box, int flags)
{
    if (!shape(text, box, flags))
        return std::nullopt;
    TextBlock block;
    const QPointF at = lineAt(box, flags, &block.overflows);
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(m_line.glyphs);
    run.setPositions(m_line.positions);
    run.setUnderline(m_font.underline());
    run.setStrikeOut(m_font.strikeOut());
    run.setOverline(m_font.overline());
    block.runs.emplace_back(at, std::move(run));
    return block;
}

const TextBlock &TextBlocks::block(const FontStyle &style, const QString &text, const QSizeF &box, int flags)
{
    Key key{text, style, box, flags};
    auto it = m_blocks.constFind(key);
    if (it == m_blocks.constEnd()) {
        if (m_blocks.size() >= kKeptBlocks)
            m_blocks.clear();
        LineShaper &shaper = this->shaper(style);
        std::optional<TextBlock> line = shaper.layOut(text, box, flags);
        if (!line)
            line = layOut(shaper.font(), shaper.leading(), text, box, flags);
        it = m_blocks.emplace(std::move(key), std::move(*line));
    }
    return *it;
}

LineShaper &TextBlocks::shaper(const FontStyle &style)
{
    if (!m_shaper || !(style == m_fontStyle)) {
        auto known = std::find_if(m_shapers.begin(), m_shapers.end(), [&](const auto &f) { return f.first == style; });
        if (known == m_shapers.end())
            known = m_shapers.insert(m_shapers.end(), {style, std::make_unique<LineShaper>(layoutFont(style))});
        m_shaper = known->second.get();
        m_fontStyle = style;
    }
    return *m_shaper;
}

void TextBlocks::draw(QPainter &p, const FontStyle &style, const QString &text, const QRectF &box, int flags)
{
    const TextBlock &it = block(style, text, box.size(), flags);
    if (it.overflows) {
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
    }
    for (const auto &[at, run] : it.runs)
        p.drawGlyphRun(box.topLeft() + at, run);
    if (it.overflows)
        p.restore();
}

}  // namespace report
