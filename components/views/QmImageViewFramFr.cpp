/*
 * Shows the pictures attached to a data row in a strip and stores every change to them.
 * TQmFlowPanel keeps the pictures in order, lays them out in columns and reports drops;
 * TQmImageViewFram turns mouse presses into showing, saving, replacing, dragging and deleting. A
 * picture lives in three places tied together by its HelpKeyword: the file on the server, a copy
 * in the local cache and a row in QmFiles. Its position in the strip is the row's FileIndex.
 * Changes require canEdit().
 */
#include "components/views/QmImageViewFramFr.h"

#include "components/views/QmImageViewFr.h"
#include "components/views/SysPublicPictures.h"
#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataFx.h"
#include "platform/remote/LarkSrvTypes.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

// Marks drags that start in startDrag; the data is the picture's strip index as decimal text.
const char *const kDragMime = "application/x-lark-picture";

}  // namespace

// ---- the strip ---------------------------------------------------------------

TQmFlowPanel::TQmFlowPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ImagePanel"));
    setAcceptDrops(true);
    setFrameShape(QFrame::NoFrame);
}

int TQmFlowPanel::IndexOf(const TImageQm *c) const
{
    for (size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i] == c)
            return int(i);
    return -1;
}

void TQmFlowPanel::Add(TImageQm *c)
{
    c->setParent(this);
    m_controls.push_back(c);
    Relayout();
}

// Takes the picture out of the list only. It stays a child widget of the strip, so the caller has
// to hide or delete it.
void TQmFlowPanel::Remove(TImageQm *c)
{
    std::erase(m_controls, c);
    Relayout();
}

// The index counts in the list after the picture was taken out. In [A, B, C], moving A to 2 gives
// [B, C, A], and moving C to 0 gives [C, A, B]. Indexes outside the list are clamped, and a
// picture not in the strip is ignored.
void TQmFlowPanel::SetChildIndex(TImageQm *c, int index)
{
    const int from = IndexOf(c);
    if (from < 0)
        return;
    m_controls.erase(m_controls.begin() + from);
    index = std::clamp(index, 0, int(m_controls.size()));
    m_controls.insert(m_controls.begin() + index, c);
    Relayout();
}

int TQmFlowPanel::PictureSide() const
{
    // A fixed minimum width wins, so the preview's strip, with its minimum of 150, gives 150
    // whatever its actual width.
    return minimumWidth() > 0 ? minimumWidth() : std::max(16, width());
}

void TQmFlowPanel::Relayout()
{
    // Top to bottom, then the next column; margins 0 left and top, 4 right and bottom.
    int x = 0, y = 0, column = 0;
    for (TImageQm *c : m_controls) {
        // A hidden picture takes no room but keeps its index.
        if (c->isHidden())
            continue;
        // With a height of 320 and pictures of 150x150, two fit at y 0 and 154; the third would
        // end at 458 and starts a new column at x 154. The test for y > 0 lets a picture taller
        // than the strip stay at the top of its column.
        if (y > 0 && y + c->height() > height()) {
            x += column + 4;
            y = 0;
            column = 0;
        }
        c->move(x, y);
        y += c->height() + 4;
        column = std::max(column, c->width());
    }
}

void TQmFlowPanel::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    Relayout();
}

void TQmFlowPanel::dragEnterEvent(QDragEnterEvent *e)
{
    if (e->mimeData()->hasFormat(QLatin1String(kDragMime)))
        e->acceptProposedAction();
}

void TQmFlowPanel::dragMoveEvent(QDragMoveEvent *e)
{
    // Accepted over a picture, not over the strip's empty area.
    QWidget *under = childAt(e->position().toPoint());
    if (qobject_cast<TImageQm *>(under))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TQmFlowPanel::dropEvent(QDropEvent *e)
{
    const int from = e->mimeData()->data(QLatin1String(kDragMime)).toInt();
    // The index comes from the drag data, so it is checked before Control() uses it.
    if (from < 0 || from >= ControlCount())
        return;
    // Null when the drop hits no picture; OnEndDrag has to cope with that.
    auto *target = qobject_cast<TImageQm *>(childAt(e->position().toPoint()));
    e->acceptProposedAction();
    if (OnEndDrag)
        OnEndDrag(*Control(from), target);
}

// ---- the frame ----------------------------------------------------------------

QStringList ChoosePictureFiles(bool multiple)
{
    const QString filter = QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff *.ico)");
    if (multiple)
        return QFileDialog::getOpenFileNames(nullptr, QString(), QString(), filter);
    const QString one = QFileDialog::getOpenFileName(nullptr, QString(), QString(), filter);
    // A cancelled dialog must give an empty list, not a list holding one empty name, because
    // callers test isEmpty().
    return one.isEmpty() ? QStringList() : QStringList{one};
}

QString ChoosePictureSaveFile(const QString &proposed)
{
    return QFileDialog::getSaveFileName(nullptr, QString(), proposed);
}

TQmImageViewFram::TQmImageViewFram(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("QmImageViewFram"));
    ImagePanel = new TQmFlowPanel(this);
    QmPanelImageAction = new QFrame(this);
    QmPanelImageAction->setObjectName(QStringLiteral("QmPanelImageAction"));
    QmPanelImageAction->setFixedHeight(145);
    QmBtnPicAdd = new QPushButton(QStringLiteral("加入图片"), QmPanelImageAction);
    QmBtnPicAdd->setObjectName(QStringLiteral("QmBtnPicAdd"));
    QmBtnPicIndex = new QPushButton(QStringLiteral("保存顺序"), QmPanelImageAction);
    QmBtnPicIndex->setObjectName(QStringLiteral("QmBtnPicIndex"));
    QmLabelPic = new QLabel(QStringLiteral("另存图片:鼠标右键\n图片顺序:CTRL+鼠标左键\n修改图片:SHIFT+鼠标左键\n删除图片:CTRL+鼠标右键"),
                            QmPanelImageAction);
    QmLabelPic->setObjectName(QStringLiteral("QmLabelPic"));
    auto *bar = new QVBoxLayout(QmPanelImageAction);
    bar->addWidget(QmBtnPicAdd);
    bar->addWidget(QmBtnPicIndex);
    bar->addWidget(QmLabelPic);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ImagePanel, 1);
    layout->addWidget(QmPanelImageAction);

    ImagePanel->OnClick = [this](TImageQm &s) { ImagePanelClick(s); };
    ImagePanel->OnDblClick = [this](TImageQm &s) { ImagePanelDblClick(s); };
    ImagePanel->OnMouseDown = [this](TImageQm &s, Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) { ImagePanelMouseDown(s, b, m, p); };
    ImagePanel->OnEndDrag = [this](TImageQm &s, TImageQm *t) { ImagePanelEndDrag(s, t); };
    // The null sender means "add new pictures"; ImagePanelDblClick passes a picture instead, which
    // is then replaced.
    connect(QmBtnPicAdd, &QPushButton::clicked, this, [this] { QmBtnPicAddClick(nullptr); });
    connect(QmBtnPicIndex, &QPushButton::clicked, this, [this] { QmBtnPicIndexClick(); });
}

// Decides what a plain press in the strip does: with a view it shows the picture there, without
// one it opens the shared preview window. The view is not owned.
void TQmImageViewFram::setImageView(TImageQm *view)
{
    m_imageView = view;
    if (!view)
        return;
    view->OnClick = [this](TImageQm &) { ImageViewClick(); };
    view->OnMouseDown = [this](TImageQm &, Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) { ImageViewMouseDown(b); };
}

bool TQmImageViewFram::canEdit() const
{
    // The enabled state of the add button serves as the edit permission for the whole frame, so
    // disabling the button, or a parent widget, also blocks replacing, dragging and deleting.
    return QmBtnPicAdd->isEnabled();
}

// Adds the chosen files as new pictures when Sender is null, otherwise replaces Sender's picture.
// Each file is decoded, reduced to JPEG, cached, sent to the server and recorded in QmFiles before
// the next one starts, so an invalid file ends the run but leaves the earlier ones stored.
void TQmImageViewFram::QmBtnPicAddClick(TImageQm *Sender)
{
    if (!canEdit() || !DataSet || QmPanelImageAction->isHidden())
        return;
    const QStringList files = PictureOpenDialog(Sender == nullptr);
    if (files.isEmpty())
        return;
    const QDateTime T = remote::fromDays(LoginSrvProxy->GetDate());
    // One folder per month: a date in March 2024 gives PictureFileDirectory followed by
    // 2024\202403\.
    const QString F = PictureFileDirectory + T.toString(QStringLiteral("yyyy")) + u'\\' + T.toString(QStringLiteral("yyyyMM")) + u'\\';
    for (const QString &file : files) {
        TImageQm *control = Sender;
        bool added = false;
        if (!control) {
            // The strip holds at most five pictures. With three present and four files chosen, two
            // are added and the rest are skipped without a message.
            if (ImagePanel->ControlCount() > 4)
                break;
            control = GetImageQm(ImagePanel, ImagePanel->ControlCount() + 1);
            control->HelpKeyword = NewGuid();
            added = true;
        }
        // A replaced picture keeps its key, so its existing row is updated below. As part of the
        // stored name the key also keeps equal file names apart.
        const QString K = control->HelpKeyword;
        QFile in(file);
        QByteArray stream;
        QImage picture;
        if (in.open(QIODevice::ReadOnly)) {
            stream = in.readAll();
            picture.loadFromData(stream);
        }
        // A file that cannot be opened ends here as well, since its picture stays null. A control
        // made for it is removed first, because RaiseMsg leaves the method; a control being
        // replaced keeps its old picture.
        if (picture.isNull()) {
            if (added) {
                ImagePanel->Remove(control);
                control->deleteLater();
            }
            RaiseMsg(QStringLiteral("TxItemData_PicInvalid"));
        }
        control->setPicture(picture);
        control->FileName = QFileInfo(file).fileName();
        const bool wasJpeg = QImageReader::imageFormat(file).compare("jpeg", Qt::CaseInsensitive) == 0;
        // SaveImageAsJpeg has to stand first: it also shrinks files that are JPEG already, and
        // with the operands swapped it would not run for them. Only a converted file gets a new
        // name, "photo.png" becoming "photo.jpg"; if the conversion fails, the original bytes and
        // name are stored.
        if (SaveImageAsJpeg(stream) && !wasJpeg) {
            QImage jpeg;
            jpeg.loadFromData(stream, "JPEG");
            control->setPicture(jpeg);
            control->FileName = QFileInfo(control->FileName).completeBaseName() + QStringLiteral(".jpg");
        }
        const QDateTime fileAge = QFileInfo(file).lastModified().toUTC();
        // The cache keeps what the server keeps, with the chosen file's time.
        QString cachePath = MyLocale.AccountCachePath + F + K + control->FileName;
        // F is built with backslashes for the server path; the local path needs slashes.
        cachePath.replace(u'\\', u'/');
        QDir().mkpath(QFileInfo(cachePath).absolutePath());
        QFile cache(cachePath);
        if (cache.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            cache.write(stream);
            // Flushed before the time is set, as bytes written afterwards would change the file's
            // time again. setFileTime also needs the file to be open.
            cache.flush();
            cache.setFileTime(fileAge, QFileDevice::FileModificationTime);
        }
        // The file goes out before its row is written, so an exception here leaves no new row
        // without a file.
        DBSrvProxy->FilePut(EncryStr(F + K + control->FileName), stream, remote::toDays(fileAge.toLocalTime()));
        const QString position = QString::number(ImagePanel->IndexOf(control));
        if (!added)
            ExecSQL(QStringLiteral("Update QmFiles Set FileIndex=:P1,FilePath=:P5, FileName=:P2,UserId=:P3 Where IdenGuid=:P4"),
                    {db::Variant(position), db::Variant(F), db::Variant(control->FileName), db::Variant(MyLocale.LoginUserID), db::Variant(K)});
        else
            ExecSQL(QStringLiteral("INSERT INTO QmFiles(LinkModule, LinkGuid, FileIndex, FileName, FilePath, TimeInsert, UserID, IdenGuid)\r\n"
                                   "Values(:P1, :P2, :P3, :P4, :P5, Getdate(), :P6, :P7)"),
                    {db::Variant((window() ? window()->objectName() : QString()) + u'.' + objectName()),
                     DataSet->FieldByName(QStringLiteral("IdenGuid")).value(), db::Variant(position), db::Variant(control->FileName),
                     db::Variant(F), db::Variant(MyLocale.LoginUserID), db::Variant(K)});
        // Where the owning row has a TimeUpdate field, a picture change also counts as a change of
        // that row. T was read once, so every file of this run stamps the same time.
        if (DataSet->FindField(QStringLiteral("TimeUpdate"))) {
            DataSet->Edit();
            StampUserTime(DataSet, remote::toDays(T));
            DataSet->Post();
            DataSet->ApplyUpdatesEx(true, false);
        }
    }
}

// Writes the current strip order, counted from 0, to the rows of all pictures in the strip.
void TQmImageViewFram::QmBtnPicIndexClick()
{
    for (int i = 0; i < ImagePanel->ControlCount(); ++i)
        ExecSQL(QStringLiteral("Update QmFiles Set FileIndex=:FileIndex Where IdenGuid=:IdenGuid"),
                {db::Variant(QString::number(i)), db::Variant(ImagePanel->Control(i)->HelpKeyword)});
}

void TQmImageViewFram::deletePicture(TImageQm &picture)
{
    // The key is copied and the folder is read before the row is deleted, because both are needed
    // to rebuild the server path: folder, key and file name, as in QmBtnPicAddClick.
    const QString key = picture.HelpKeyword;
    QString folder = GetSQLValue(QStringLiteral("SELECT FilePath FROM QmFiles Where IdenGuid=:IdenGuid"), {db::Variant(key)}, QString()).toString();
    if (folder.isEmpty())
        folder = PictureFileDirectory;
    DBSrvProxy->FilePut(EncryStr(folder + key + QFileInfo(picture.FileName).fileName()), QByteArray(), 2.0);
    ExecSQL(QStringLiteral("DELETE FROM QmFiles Where IdenGuid=:IdenGuid"), {db::Variant(key)});
    picture.clearPicture();
    ImagePanel->Remove(&picture);
    picture.hide();
    // This runs inside the picture's own mouse press handler, so the control may only be destroyed
    // later.
    picture.deleteLater();
    // Closes the gap in the numbering: after the picture at 2 of five is deleted, those at 3 and 4
    // are stored as 2 and 3.
    QmBtnPicIndexClick();
}

void TQmImageViewFram::startDrag(TImageQm &picture)
{
    auto *drag = new QDrag(&picture);
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(kDragMime), QByteArray::number(ImagePanel->IndexOf(&picture)));
    drag->setMimeData(mime);
    if (!picture.picture().isNull())
        drag->setPixmap(QPixmap::fromImage(picture.picture().scaled(64, 64, Qt::KeepAspectRatio)));
    // Blocks until the drop, so ImagePanelEndDrag has already run when this returns. The drag
    // object owns the mime data.
    drag->exec(Qt::MoveAction);
}

void TQmImageViewFram::ShowInImageView(TImageQm &picture)
{
    if (!m_imageView)
        return;
    // AutoSize has to be on before setPicture, so that the new picture starts at its natural size
    // and not at the zoom of the previous one. FrameResize then limits it to the visible area.
    m_imageView->AutoSize = true;
    m_imageView->setPicture(picture.picture());
    m_imageView->FileName = picture.FileName;
    FrameResize();
}

// The order of the tests decides. Without edit permission Ctrl with the right button falls through
// to saving a copy, and Shift or Ctrl with the left button just shows the picture. With
// permission, Shift wins over Ctrl when both are held.
void TQmImageViewFram::ImagePanelMouseDown(TImageQm &Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint pos)
{
    if (ImagePanel->IndexOf(&Sender) < 0)
        return;
    if (Button == Qt::RightButton) {
        if ((Shift & Qt::ControlModifier) && canEdit()) {
            deletePicture(Sender);
            return;
        }
        const QString name = PictureSaveDialog(Sender.FileName);
        if (!name.isEmpty())
            Sender.picture().save(name);
        return;
    }
    if ((Shift & Qt::ShiftModifier) && canEdit()) {
        ImagePanelDblClick(Sender);
        return;
    }
    if ((Shift & Qt::ControlModifier) && canEdit()) {
        startDrag(Sender);
        return;
    }
    if (m_imageView) {
        ShowInImageView(Sender);
        return;
    }
    if (pos.x() > 0 && pos.y() > 0) {
        // The preview is shared, so a window already open just gets the new picture.
        TQmImageView *view = CreateQmImageView();
        view->ImageView1->setPicture(Sender.picture());
        view->ImageView1->FileName = Sender.FileName;
        if (!view->isVisible())
            view->show();
    }
}

void TQmImageViewFram::ImagePanelDblClick(TImageQm &Sender)
{
    QmBtnPicAddClick(&Sender);
}

// Nothing is left to do on the click, as ImagePanelMouseDown already acted on the press.
void TQmImageViewFram::ImagePanelClick(TImageQm &) {}

void TQmImageViewFram::ImagePanelEndDrag(TImageQm &Sender, TImageQm *Target)
{
    if (!canEdit() || !DataSet)
        return;
    // The dragged picture takes the target's place: in [A, B, C], A dropped on C gives [B, C, A],
    // and A is stored as 2 and C as 1. Dropped on itself or on no picture, the order stays and
    // only its own row is written.
    if (Target && Target != &Sender && ImagePanel->IndexOf(Target) >= 0)
        ImagePanel->SetChildIndex(&Sender, ImagePanel->IndexOf(Target));
    else
        Target = Target == &Sender ? nullptr : Target;
    ExecSQL(QStringLiteral("Update QmFiles Set FileIndex=:FileIndex Where IdenGuid=:IdenGuid"),
            {db::Variant(QString::number(ImagePanel->IndexOf(&Sender))), db::Variant(Sender.HelpKeyword)});
    if (Target && ImagePanel->IndexOf(Target) >= 0)
        ExecSQL(QStringLiteral("Update QmFiles Set FileIndex=:FileIndex Where IdenGuid=:IdenGuid"),
                {db::Variant(QString::number(ImagePanel->IndexOf(Target))), db::Variant(Target->HelpKeyword)});
}

// Limits width and height separately; the picture is not distorted while the view has Proportional
// set. A 1200x900 picture in a 600x500 area gives a view of 600x468, in which it is drawn 600x450.
void TQmImageViewFram::FrameResize()
{
    if (!m_imageView)
        return;
    QSize s = m_imageView->pictureSize();
    if (QWidget *parent = m_imageView->parentWidget()) {
        const QRect client = parent->contentsRect();
        if (s.height() > client.height() - 32)
            s.setHeight(client.height() - 32);
        if (s.width() > client.width())
            s.setWidth(client.width());
    }
    m_imageView->resize(s);
}

void TQmImageViewFram::ImageViewClick()
{
    if (!m_imageView)
        return;
    // Zooming changes the view's size, not the picture: 500x400 grows to 600x480. ShowInImageView
    // turns AutoSize on again for the next picture.
    m_imageView->AutoSize = false;
    m_imageView->resize(int(m_imageView->width() * 1.2), int(m_imageView->height() * 1.2));
}

void TQmImageViewFram::ImageViewMouseDown(Qt::MouseButton Button)
{
    // Shrinking acts on the press because OnClick reports the left button only. It does not
    // exactly undo a growing step: 600x480 becomes 480x384, not 500x400.
    if (!m_imageView || Button != Qt::RightButton)
        return;
    m_imageView->AutoSize = false;
    m_imageView->resize(int(m_imageView->width() * 0.8), int(m_imageView->height() * 0.8));
}

void TQmImageViewFram::resizeEvent(QResizeEvent *e)
{
    QFrame::resizeEvent(e);
    // Resizing the frame fits the picture again, which also ends any zoom.
    FrameResize();
}
