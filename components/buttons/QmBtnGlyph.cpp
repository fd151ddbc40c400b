/*
 * Cuts a strip of up to four state images, places image and caption inside a button and paints
 * them. Cut images live in a program-wide cache keyed by pixmap and image count. A glyph object
 * takes one counted reference at its first GlyphImage() and gives it back in release(), which must
 * run before the strip or the count changes, since both belong to the key. Draw() gets positions
 * from CalcButtonLayout() and the picture from GlyphImage(). Neither cache nor counts are locked,
 * so they belong to the GUI thread.
 */
#include "components/buttons/QmBtnGlyph.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPalette>

namespace {

bool g_themesEnabled = true;

}  // namespace

// The images cut from one glyph strip, shared by every button that shows the
// same strip; they go when the last of those buttons lets go.
struct QmGlyphCacheEntry
{
    // Indexed by TButtonState and filled on demand; made tells which images have been cut.
    QPixmap images[4];
    bool made[4] = {false, false, false, false};
    // The embossed image, used when the strip brings none for the disabled state.
    QPixmap disabled;
    // Counts the glyph objects holding this entry, not the paints.
    int refs = 0;
    // Kept so that release() can find the entry in the hash.
    QPair<qint64, int> key;
};

namespace {

QHash<QPair<qint64, int>, QmGlyphCacheEntry *> &glyphCache()
{
    // Holds pointers, so an entry stays at its address when the hash grows and the glyph objects'
    // m_entry stays valid.
    static QHash<QPair<qint64, int>, QmGlyphCacheEntry *> cache;
    return cache;
}

// The classic embossed look of a disabled glyph: the shape in the highlight
// colour one pixel down and right, and in the shadow colour on top.
QPixmap embossed(const QPixmap &image)
{
    const QImage source = image.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage shape(source.size(), QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QColor c = source.pixelColor(x, y);
            // Only the darker parts of the image form the shape, as in the
            // monochrome conversion of the classic renderer.
            if (c.alpha() > 127 && qGray(c.rgb()) < 192)
                shape.setPixelColor(x, y, Qt::black);
        }
    QPixmap result(source.size());
    result.fill(Qt::transparent);
    QPainter p(&result);
    auto tinted = [&](const QColor &colour) {
        QImage t = shape;
        QPainter tp(&t);
        // SourceIn recolours the shape's pixels and leaves the transparent ones transparent.
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(t.rect(), colour);
        return t;
    };
    p.drawImage(1, 1, tinted(Qt::white));
    p.drawImage(0, 0, tinted(QColor(0x80, 0x80, 0x80)));
    return result;
}

}  // namespace

bool QmThemesEnabled()
{
    return g_themesEnabled;
}

void SetQmThemesEnabled(bool enabled)
{
    // Repaints nothing by itself; a button follows the new setting at its next paint.
    g_themesEnabled = enabled;
}

TQmBtnGlyph::~TQmBtnGlyph()
{
    release();
}

void TQmBtnGlyph::release()
{
    if (!m_entry)
        return;
    // The last holder removes the entry from the hash before deleting it, as the key is read from
    // the entry.
    if (--m_entry->refs == 0) {
        glyphCache().remove(m_entry->key);
        delete m_entry;
    }
    m_entry = nullptr;
}

void TQmBtnGlyph::SetGlyph(const QPixmap &glyph)
{
    // Lets go of the old strip's images first; the next GlyphImage() looks up the new key.
    release();
    m_glyph = glyph;
    m_transparentColor = QColor();
    // Without an alpha channel, the bottom left pixel of the strip names the colour to be made
    // transparent.
    if (!glyph.isNull() && !glyph.hasAlphaChannel())
        m_transparentColor = glyph.toImage().pixelColor(0, glyph.height() - 1);
    // A strip of square images tells its count by itself.
    if (!glyph.isNull() && glyph.height() > 0 && glyph.width() % glyph.height() == 0) {
        // A strip of 64 by 16 gives 4 images. One of 80 by 16 would give 5, so the former count
        // stays. As the count can be replaced here, a differing one has to be set after the glyph.
        const int count = glyph.width() / glyph.height();
        if (count >= 1 && count <= 4)
            m_numGlyphs = count;
    }
}

void TQmBtnGlyph::SetNumGlyphs(int count)
{
    count = qBound(1, count, 4);
    if (count == m_numGlyphs)
        return;
    // The count sets the width of each image, so images cut for the old count no longer fit.
    release();
    m_numGlyphs = count;
}

QSize TQmBtnGlyph::GlyphSize() const
{
    if (m_glyph.isNull())
        return QSize(0, 0);
    return QSize(m_glyph.width() / m_numGlyphs, m_glyph.height());
}

QPixmap TQmBtnGlyph::GlyphImage(TButtonState state) const
{
    if (m_glyph.isNull())
        return QPixmap();
    if (!m_entry) {
        // Copies of one pixmap share its cacheKey, so buttons given the same pixmap meet in one
        // entry. The hash inserts a null pointer for a new key, which is filled right below.
        const QPair<qint64, int> key(m_glyph.cacheKey(), m_numGlyphs);
        QmGlyphCacheEntry *&entry = glyphCache()[key];
        if (!entry) {
            entry = new QmGlyphCacheEntry;
            entry->key = key;
        }
        ++entry->refs;
        m_entry = entry;
    }
    int index = state;
    // A state beyond the strip's count has no image of its own: disabled is embossed from the up
    // image, the others show the up image itself. The inner call finds m_entry set and takes no
    // second reference.
    const bool ownImage = index < m_numGlyphs;
    if (!ownImage && state == bsDisabled) {
        if (m_entry->disabled.isNull())
            m_entry->disabled = embossed(GlyphImage(bsUp));
        return m_entry->disabled;
    }
    if (!ownImage)
        index = bsUp;
    if (!m_entry->made[index]) {
        const QSize size = GlyphSize();
        QPixmap image = m_glyph.copy(index * size.width(), 0, size.width(), size.height());
        // Pixels of the transparent colour are masked out, so the button's face shows there.
        if (m_transparentColor.isValid())
            image.setMask(image.createMaskFromColor(m_transparentColor, Qt::MaskInColor));
        m_entry->images[index] = image;
        m_entry->made[index] = true;
    }
    return m_entry->images[index];
}

TQmBtnGlyph::Layout TQmBtnGlyph::CalcButtonLayout(const QFont &font, const QRect &client, const QString &caption,
                                                  TButtonLayout layout, int margin, int spacing, bool wordWrap,
                                                  bool rightToLeft) const
{
    // Right-to-left swaps left and right only; top and bottom stay.
    if (rightToLeft) {
        if (layout == blGlyphLeft)
            layout = blGlyphRight;
        else if (layout == blGlyphRight)
            layout = blGlyphLeft;
    }
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    const QSize glyph = GlyphSize();
    QSize text(0, 0);
    if (!caption.isEmpty()) {
        const QFontMetrics metrics(font);
        if (wordWrap) {
            // Wrapped text beside a glyph gets the width left over less 4 pixels, and at least 1
            // so that the rectangle stays valid.
            const int room = horizontal ? client.width() - glyph.width() - 4 : client.width();
            text = metrics.boundingRect(QRect(0, 0, qMax(room, 1), 0), Qt::TextWordWrap | Qt::TextShowMnemonic, caption)
                       .size();
        } else {
            text = metrics.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, caption).size();
        }
    }

    QPoint glyphPos, textPos;
    if (horizontal) {
        // Across the layout direction both parts are centred, with an odd pixel going before them:
        // a glyph 16 high in 25 starts at 5.
        glyphPos.setY((client.height() - glyph.height() + 1) / 2);
        textPos.setY((client.height() - text.height() + 1) / 2);
    } else {
        glyphPos.setX((client.width() - glyph.width() + 1) / 2);
        textPos.setX((client.width() - text.width() + 1) / 2);
    }

    // With only one part there is nothing to space, so a margin of -1 simply centres it.
    if (text.isEmpty() || glyph.isEmpty())
        spacing = 0;
    const int extent = horizontal ? client.width() : client.height();
    const int glyphExtent = horizontal ? glyph.width() : glyph.height();
    const int textExtent = horizontal ? text.width() : text.height();
    // -1 means "work it out". For a width of 80, glyph 16 and text 30: both -1 gives 34 / 3 = 11
    // for each; spacing 4 alone gives a margin of 31 / 2 = 15; margin 8 alone gives a spacing of
    // 26 / 2 = 13.
    if (margin == -1) {
        if (spacing == -1) {
            margin = (extent - glyphExtent - textExtent) / 3;
            spacing = margin;
        } else {
            margin = (extent - (glyphExtent + spacing + textExtent) + 1) / 2;
        }
    } else if (spacing == -1) {
        spacing = (extent - (margin + glyphExtent) - textExtent) / 2;
    }

    int glyphAt = 0, textAt = 0;
    switch (layout) {
    case blGlyphLeft:
    case blGlyphTop:
        glyphAt = margin;
        textAt = glyphAt + glyphExtent + spacing;
        break;
    case blGlyphRight:
    case blGlyphBottom:
        // Measured back from the far edge: with width 80, margin 8 and spacing 4, a glyph of 16
        // starts at 56 and a text of 30 at 22.
        glyphAt = extent - margin - glyphExtent;
        textAt = glyphAt - spacing - textExtent;
        break;
    }
    if (horizontal) {
        glyphPos.setX(glyphAt);
        textPos.setX(textAt);
    } else {
        glyphPos.setY(glyphAt);
        textPos.setY(textAt);
    }
    // Positions so far count from the client's corner; this moves them into the painter's
    // coordinates.
    return {glyphPos + client.topLeft(), QRect(textPos + client.topLeft(), text)};
}

QRect TQmBtnGlyph::Draw(QPainter &painter, const QRect &client, const QPoint &offset, const QString &caption,
                        TButtonLayout layout, int margin, int spacing, TButtonState state, const QPalette &palette,
                        bool wordWrap, bool rightToLeft) const
{
    // Text is measured with the painter's font, so the caller sets that font first. The offset is
    // added afterwards and does not affect the layout.
    const Layout placed =
        CalcButtonLayout(painter.font(), client, caption, layout, margin, spacing, wordWrap, rightToLeft);
    if (!m_glyph.isNull())
        painter.drawPixmap(placed.glyphPos + offset, GlyphImage(state));
    const QRect textRect = placed.textBounds.translated(offset);
    if (!caption.isEmpty()) {
        // The mnemonic and wrapping flags match those used for measuring, so the caption fits the
        // rectangle worked out for it.
        const int flags = Qt::TextShowMnemonic | Qt::AlignCenter | (wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
        painter.save();
        painter.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // Disabled text is embossed like the glyph: white one pixel down and right, then grey over
        // it.
        if (state == bsDisabled) {
            painter.setPen(Qt::white);
            painter.drawText(textRect.translated(1, 1), flags, caption);
            painter.setPen(QColor(0x80, 0x80, 0x80));
        } else {
            painter.setPen(palette.color(QPalette::ButtonText));
        }
        painter.drawText(textRect, flags, caption);
        painter.restore();
    }
    return textRect;
}
