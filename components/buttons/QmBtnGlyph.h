#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

class QFont;
class QPainter;
class QPalette;

// Glyph and caption placement of the painted buttons, after the bitmap-button
// rules: a glyph strip of NumGlyphs images (up, disabled, down, exclusive),
// laid out with the caption by Layout, Margin and Spacing.

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

// Whether the platform's own look is used for buttons of the default style.
// Qt always has a style; the switch lets forms and tests ask for the
// program-drawn look.
bool QmThemesEnabled();
void SetQmThemesEnabled(bool enabled);

class TQmBtnGlyph
{
public:
    TQmBtnGlyph() = default;
    ~TQmBtnGlyph();
    TQmBtnGlyph(const TQmBtnGlyph &) = delete;
    TQmBtnGlyph &operator=(const TQmBtnGlyph &) = delete;

    const QPixmap &Glyph() const { return m_glyph; }
    void SetGlyph(const QPixmap &glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);
    // The colour that shows the background through the glyph: the bottom-left
    // pixel of the source, as bitmap glyphs have always been drawn.
    QColor TransparentColor() const { return m_transparentColor; }

    // The glyph image for State; states without an image of their own fall
    // back to the up image, and a missing disabled image is made grey.
    QPixmap GlyphImage(TButtonState state) const;
    QSize GlyphSize() const;

    struct Layout {
        QPoint glyphPos;
        QRect textBounds;
    };
    // Places glyph and caption in Client. Margin -1 centres the block,
    // Spacing -1 spreads the free room evenly.
    Layout CalcButtonLayout(const QFont &font, const QRect &client, const QString &caption, TButtonLayout layout,
                            int margin, int spacing, bool wordWrap, bool rightToLeft) const;

    // Draws glyph and caption; returns the caption's rectangle.
    QRect Draw(QPainter &painter, const QRect &client, const QPoint &offset, const QString &caption,
               TButtonLayout layout, int margin, int spacing, TButtonState state, const QPalette &palette,
               bool wordWrap = false, bool rightToLeft = false) const;

private:
    void release();

    QPixmap m_glyph;
    int m_numGlyphs = 1;
    QColor m_transparentColor;
    mutable struct QmGlyphCacheEntry *m_entry = nullptr;
};

// The glyph and its placement as the painted buttons publish them. Owner
// repaints on a change and learns of a new glyph through GlyphChanged().
template<class Owner> class TQmGlyphProps
{
public:
    const QPixmap &Glyph() const { return m_glyph.Glyph(); }
    void SetGlyph(const QPixmap &glyph)
    {
        m_glyph.SetGlyph(glyph);
        owner().GlyphChanged();
    }
    int NumGlyphs() const { return m_glyph.NumGlyphs(); }
    void SetNumGlyphs(int count)
    {
        m_glyph.SetNumGlyphs(count);
        owner().GlyphChanged();
    }
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout)
    {
        m_layout = layout;
        owner().update();
    }
    int Margin() const { return m_margin; }
    void SetMargin(int margin)
    {
        m_margin = margin;
        owner().update();
    }
    int Spacing() const { return m_spacing; }
    void SetSpacing(int spacing)
    {
        m_spacing = spacing;
        owner().update();
    }

protected:
    TQmBtnGlyph m_glyph;
    TButtonLayout m_layout = blGlyphLeft;
    int m_margin = -1;
    int m_spacing = 4;

private:
    Owner &owner() { return static_cast<Owner &>(*this); }
};
