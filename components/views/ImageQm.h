#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

// The picture control of goods pictures: shows its picture stretched and in
// proportion (or tiled), keeps the picture's file name and the file row's key,
// and hands its mouse presses to whoever hosts it.
class TImageQm : public QWidget
{
    Q_OBJECT
public:
    explicit TImageQm(QWidget *parent = nullptr);

    QString FileName;
    // The key of the picture's file row (QmFiles.IdenGuid).
    QString HelpKeyword;
    bool QmTiled = false;
    void setQmTiled(bool tiled);
    bool Stretch = true;
    bool Proportional = true;
    // When false the control takes its picture's natural size.
    bool AutoSize = false;

    const QImage &picture() const { return m_picture; }
    void setPicture(const QImage &image);
    void clearPicture() { setPicture(QImage()); }
    // Loads a picture by the extension of vFileName (any case); raises
    // "Unknown picture file extension (.%s)" for another extension and the
    // message "TxItemData_PicInvalid" when the bytes are no picture of it,
    // keeping the picture shown before.
    void LoadFromStream(const QByteArray &stream, const QString &vFileName);
    QSize pictureSize() const { return m_picture.size(); }

    std::function<void(TImageQm &)> OnClick;
    std::function<void(TImageQm &)> OnDblClick;
    std::function<void(TImageQm &, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    QImage m_picture;
    bool m_pressed = false;
};

// Any picture in the stream becomes a JPEG (quality 95) of at most 800 pixels
// on its longer side; false, and the stream unchanged, when it is no picture.
bool SaveImageAsJpeg(QByteArray &stream);
