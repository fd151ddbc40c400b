#include "components/edits/EditPanelStyle.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <cmath>

namespace {

// What a panel's pixels depend on.
struct Look
{
    QSize size;
    uint state;
    qint64 palette;
    int lineWidth, midLineWidth;
    uint features;
    int direction;

    explicit Look(const QStyleOptionFrame &f)
        : size(f.rect.size()), state(uint(f.state)), palette(f.palette.cacheKey()), lineWidth(f.lineWidth),
          midLineWidth(f.midLineWidth), features(uint(f.features)), direction(int(f.direction))
    {
    }
    bool operator==(const Look &) const = default;
};

size_t qHash(const Look &l, size_t seed = 0)
{
    return qHashMulti(seed, l.size.width(), l.size.height(), l.state, l.palette, l.lineWidth, l.midLineWidth, l.features,
                      l.direction);
}

class CachedEditPanel : public QProxyStyle
{
public:
    explicit CachedEditPanel(QStyle *base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        if (element != PE_PanelLineEdit || !frame || !cacheable(*frame, *painter)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const Look look(*frame);
        auto found = m_looks.constFind(look);
        if (found == m_looks.constEnd()) {
            // Looks come from a form's few edit sizes and states; a cache
            // grown past them holds looks no longer shown.
            if (m_looks.size() >= 512)
                m_looks.clear();
            QPixmap drawn(frame->rect.size());
            drawn.fill(Qt::transparent);
            QStyleOptionFrame at(*frame);
            at.rect.moveTopLeft(QPoint(0, 0));
            QPainter p(&drawn);
            p.setFont(painter->font());
            QProxyStyle::drawPrimitive(element, &at, &p, widget);
            p.end();
            found = m_looks.insert(look, drawn);
        }
        painter->drawPixmap(frame->rect.topLeft(), *found);
    }

private:
    // Drawn over the backing store as it would be drawn straight onto it: no
    // scaling or fractional offset, a plain solid fill, nothing blended in.
    static bool cacheable(const QStyleOptionFrame &frame, const QPainter &painter)
    {
        const QTransform &t = painter.worldTransform();
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatio() : 1;
        return dpr == 1 && t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy())
               && painter.opacity() == 1 && painter.compositionMode() == QPainter::CompositionMode_SourceOver
               && frame.palette.base().style() == Qt::SolidPattern && !frame.rect.isEmpty();
    }

    mutable QHash<Look, QPixmap> m_looks;
};

// One style for every edit, over a style of the application's own kind.
QStyle *sharedStyle()
{
    static QPointer<QStyle> style;
    static bool refused = false;
    if (!style && !refused && qApp) {
        QStyle *base = QStyleFactory::create(QApplication::style()->name());
        if (!base || qstrcmp(base->metaObject()->className(), QApplication::style()->metaObject()->className()) != 0) {
            delete base;
            refused = true;
            return nullptr;
        }
        style = new CachedEditPanel(base);
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

void UseCachedEditPanel(QWidget *edit)
{
    // A style of another kind than the application's is left alone.
    if (QStyle *style = sharedStyle(); style && edit)
        edit->setStyle(style);
}
