/*
 * Draws a picture as a widget and turns picture bytes into images and into JPEG. Bytes enter
 * through LoadFromStream, which decodes them and hands the image to setPicture; paintEvent then
 * draws it according to QmTiled, Stretch and Proportional, in that order of precedence. Mouse
 * events go out through the std::function members, which may be left empty.
 */
#include "components/views/ImageQm.h"

#include "core/QmMessages.h"
#include "platform/ui/Exceptions.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The picture formats by file extension.
const char *const kFormats[][2] = {{"bmp", "BMP"}, {"jpg", "JPEG"}, {"jpeg", "JPEG"}, {"tif", "TIFF"}, {"tiff", "TIFF"},
                                   {"png", "PNG"}, {"gif", "GIF"},  {"ico", "ICO"},   {"wmf", nullptr}, {"emf", nullptr}};

}  // namespace

TImageQm::TImageQm(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TImageQm::setPicture(const QImage &image)
{
    m_picture = image;
    // A null picture leaves the size alone, so clearing the control does not collapse it.
    if (AutoSize && !image.isNull())
        resize(image.size());
    update();
}

void TImageQm::setQmTiled(bool tiled)
{
    QmTiled = tiled;
    update();
}

void TImageQm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

void TImageQm::LoadFromStream(const QByteArray &stream, const QString &vFileName)
{
    // For "goods.JPG" this gives "jpg". A name without a dot comes back whole, so a file called
    // just "png" would pass the table; the test for a dot below rejects it.
    const QString ext = vFileName.section(u'.', -1).toLower();
    const char *format = nullptr;
    bool known = false;
    for (const auto &f : kFormats)
        if (ext == QLatin1String(f[0])) {
            known = true;
            format = f[1];
        }
    if (!known || !vFileName.contains(u'.'))
        throw ui::Exception(QStringLiteral("Unknown picture file extension (.%1)").arg(ext));
    QImage img;
    // wmf and emf are in the table without a format, so they end here with the invalid-picture
    // message and not as an unknown extension. FileName and the picture change only after decoding
    // succeeded.
    if (!format || !img.loadFromData(stream, format))
        RaiseMsg(QStringLiteral("TxItemData_PicInvalid"));
    FileName = vFileName;
    setPicture(img);
}

void TImageQm::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (QmTiled) {
        // The picture's size is the loop step, so a zero would never end the loops.
        if (m_picture.width() <= 0 || m_picture.height() <= 0)
            return;
        for (int y = 0; y < height(); y += m_picture.height())
            for (int x = 0; x < width(); x += m_picture.width())
                p.drawImage(x, y, m_picture);
        return;
    }
    if (!Stretch) {
        p.drawImage(0, 0, m_picture);
        return;
    }
    QSize s = size();
    // A 400x200 picture in a 100x100 control is drawn 100x50 at (0, 25). Without Proportional the
    // size is the control's own and both offsets are 0.
    if (Proportional)
        s = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    p.drawImage(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), m_picture);
}

void TImageQm::mousePressEvent(QMouseEvent *e)
{
    m_pressed = true;
    if (OnMouseDown)
        OnMouseDown(*this, e->button(), e->modifiers(), e->position().toPoint());
}

void TImageQm::mouseReleaseEvent(QMouseEvent *e)
{
    // A click is a left release inside the control after a press, whereas OnMouseDown reports any
    // button at once.
    if (m_pressed && rect().contains(e->position().toPoint()) && e->button() == Qt::LeftButton && OnClick)
        OnClick(*this);
    m_pressed = false;
}

void TImageQm::mouseDoubleClickEvent(QMouseEvent *)
{
    if (OnDblClick)
        OnDblClick(*this);
}

bool SaveImageAsJpeg(QByteArray &stream)
{
    QBuffer in(&stream);
    QImageReader reader(&in);
    if (reader.format().isEmpty())
        return false;
    QImage img = reader.read();
    if (img.isNull() || img.width() == 0 || img.height() == 0)
        return false;
    const int longer = std::max(img.width(), img.height());
    // Only larger pictures are scaled: 1600x1200 becomes 800x600, while 640x480 keeps its size but
    // is still encoded again.
    QSize size = img.size();
    if (longer > 800)
        size = QSize(int(img.width() * 800.0 / longer), int(img.height() * 800.0 / longer));
    QImage rgb(size, QImage::Format_RGB888);
    // JPEG has no transparency, so transparent parts come out white.
    rgb.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&rgb);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(0, 0), size), img);
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    if (!rgb.save(&buf, "JPEG", 95))
        return false;
    stream = out;
    return true;
}
