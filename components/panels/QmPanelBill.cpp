/*
 * Draws a white, black-edged sheet that stops 4 pixels short of the panel's right and bottom
 * edges, and fills that margin with a shadow. The shadow is three child pictures made by
 * ShadowImage: two tiled strips and a corner piece. resizeEvent keeps them on the margin, and
 * paintEvent draws the sheet beside them.
 */
#include "components/panels/QmPanelBill.h"

#include "components/views/ImageQm.h"

#include <QPainter>

namespace {

QColor shade(int step)
{
    // From the shadow's edge (step 0) to the white around it (step 5).
    const int v = 150 + step * 21;
    return QColor(v, v, v);
}

}  // namespace

QImage TQmPanelBill::ShadowImage(Qt::Orientation along, bool corner)
{
    QImage img(6, 6, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            int step;
            // The larger distance decides in the corner, so both fades meet without a seam: pixel
            // (2, 4) has step 4, grey 234. The along argument has no effect there.
            if (corner)
                step = std::max(x, y);
            else
                step = along == Qt::Horizontal ? y : x;
            img.setPixelColor(x, y, shade(std::min(step, 5)));
        }
    return img;
}

TQmPanelBill::TQmPanelBill(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    FImageQmShadowr = new TImageQm(this);
    FImageQmShadowr->setObjectName(QStringLiteral("ImageQmShadowr"));
    FImageQmShadowr->setPicture(ShadowImage(Qt::Vertical, false));
    FImageQmShadowr->setQmTiled(true);
    FImageQmShadowr->resize(6, 6);
    FImageQmShadowBr = new TImageQm(this);
    FImageQmShadowBr->setObjectName(QStringLiteral("ImageQmShadowBr"));
    FImageQmShadowBr->AutoSize = true;
    FImageQmShadowBr->setPicture(ShadowImage(Qt::Vertical, true));
    FImageQmShadowb = new TImageQm(this);
    FImageQmShadowb->setObjectName(QStringLiteral("ImageQmShadowb"));
    FImageQmShadowb->setPicture(ShadowImage(Qt::Horizontal, false));
    FImageQmShadowb->setQmTiled(true);
    FImageQmShadowb->resize(6, 6);
}

void TQmPanelBill::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const int W = width();
    const int H = height();
    // For a panel of 200 by 100 the bottom strip covers x 4 to 195 at y 96, and the corner starts
    // at x 196. The pictures are 6 pixels thick in a 4-pixel margin, so the panel's edge cuts off
    // their two lightest steps.
    FImageQmShadowb->setGeometry(4, H - 4, std::max(0, W - 8), 6);
    FImageQmShadowr->setGeometry(W - 4, 4, 6, std::max(0, H - 7));
    FImageQmShadowBr->move(W - 4, H - 4);
}

void TQmPanelBill::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect r(0, 0, width() - 4, height() - 4);
    p.fillRect(r, palette().color(QPalette::Window));
    p.setPen(Qt::black);
    // drawRect with a one-pixel pen reaches one pixel beyond the rectangle's size, so the
    // rectangle is shrunk to keep the outline on the sheet.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}
