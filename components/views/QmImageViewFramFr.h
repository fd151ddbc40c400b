#pragma once

#include "components/views/ImageQm.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class TDataSetQm;

// The flow panel of a picture strip: its pictures in order, laid out top to
// bottom, then left to right. A picture's position is its index here.
class TQmFlowPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TQmFlowPanel(QWidget *parent = nullptr);

    int ControlCount() const { return int(m_controls.size()); }
    TImageQm *Control(int i) const { return m_controls.at(size_t(i)); }
    int IndexOf(const TImageQm *c) const;
    void Add(TImageQm *c);
    void Remove(TImageQm *c);
    void SetChildIndex(TImageQm *c, int index);
    // The side of a new square picture: the minimum width (else the width).
    int PictureSide() const;
    void Relayout();

    // The strip's handlers, which every picture made for it takes.
    std::function<void(TImageQm &)> OnClick;
    std::function<void(TImageQm &)> OnDblClick;
    std::function<void(TImageQm &, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseDown;
    // The drop of a dragged picture on another (nullptr: on the strip's empty area).
    std::function<void(TImageQm &dragged, TImageQm *target)> OnEndDrag;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    std::vector<TImageQm *> m_controls;
};

// The program's dialogs for picture files: several, or one for a replacement;
// and the file a picture is saved to. Empty: cancelled.
QStringList ChoosePictureFiles(bool multiple);
QString ChoosePictureSaveFile(const QString &proposed);

// The picture strip of a record with its action bar: add, replace, delete,
// reorder and save pictures of the current row of DataSet (QmFiles rows whose
// LinkGuid is the row's IdenGuid), and show a clicked one large.
class TQmImageViewFram : public QFrame
{
    Q_OBJECT
public:
    explicit TQmImageViewFram(QWidget *parent = nullptr);

    TQmFlowPanel *ImagePanel = nullptr;
    QFrame *QmPanelImageAction = nullptr;
    QPushButton *QmBtnPicAdd = nullptr;
    QPushButton *QmBtnPicIndex = nullptr;
    QLabel *QmLabelPic = nullptr;

    TDataSetQm *DataSet = nullptr;
    QString PictureFileDirectory;

    TImageQm *ImageView() const { return m_imageView; }
    void setImageView(TImageQm *view);

    // Chooses picture files: several, or one for a replacement. Empty: cancelled.
    std::function<QStringList(bool multiple)> PictureOpenDialog = ChoosePictureFiles;
    // Chooses the file a picture is saved to; empty: cancelled.
    std::function<QString(const QString &proposed)> PictureSaveDialog = ChoosePictureSaveFile;

    void QmBtnPicAddClick(TImageQm *Sender);
    void QmBtnPicIndexClick();
    void ImagePanelMouseDown(TImageQm &Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint pos);
    void ImagePanelDblClick(TImageQm &Sender);
    virtual void ImagePanelClick(TImageQm &Sender);
    void ImagePanelEndDrag(TImageQm &Sender, TImageQm *Target);
    void ImageViewClick();
    void ImageViewMouseDown(Qt::MouseButton Button);
    void FrameResize();
    // Shows this picture in the host's large picture control.
    void ShowInImageView(TImageQm &picture);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    bool canEdit() const;
    void deletePicture(TImageQm &picture);
    void startDrag(TImageQm &picture);
    QPointer<TImageQm> m_imageView;
};
