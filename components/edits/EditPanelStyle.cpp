#include "components/edits/EditPanelStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <cmath>

namespace {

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
        const QString key = QStringLiteral("lark-edit-panel-%1x%2-%3-%4-%5-%6-%7-%8")
                                .arg(frame->rect.width())
                                .arg(frame->rect.height())
                                .arg(uint(frame->state))
                                .arg(frame->palette.cacheKey())
                                .arg(frame->lineWidth)
                                .arg(frame->midLineWidth)
                                .arg(uint(frame->features))
                                .arg(int(frame->direction));
        QPixmap look;
        if (!QPixmapCache::find(key, &look)) {
            look = QPixmap(frame->rect.size());
            look.fill(Qt::transparent);
            QStyleOptionFrame at(*frame);
            at.rect.moveTopLeft(QPoint(0, 0));
            QPainter p(&look);
            p.setFont(painter->font());
            QProxyStyle::drawPrimitive(element, &at, &p, widget);
            p.end();
            QPixmapCache::insert(key, look);
        }
        painter->drawPixmap(frame->rect.topLeft(), look);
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
};

// One style for every edit, over a style of the application's own kind.
QStyle *sharedStyle()
{
    static QPointer<QStyle> style;
    if (!style && qApp) {
        QStyle *base = QStyleFactory::create(QApplication::style()->name());
        if (!base || qstrcmp(base->metaObject()->className(), QApplication::style()->metaObject()->className()) != 0) {
            delete base;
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
