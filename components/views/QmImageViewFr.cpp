/*
 * Builds and manages the single picture preview window: the strip frame on the left, a scrollable
 * large picture beside it and a bar with the return button below. CreateQmImageView hands out the
 * window through the global QmImageView, which is reset when the window closes or is destroyed.
 * FormCreate connects the strip to the large picture, and from then on the frame does the showing
 * and zooming.
 */
#include "components/views/QmImageViewFr.h"

#include "core/SysPublicFx.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TQmImageView *QmImageView = nullptr;

TQmImageView *CreateQmImageView()
{
    if (!QmImageView)
        QmImageView = CreateForm(new TQmImageView(SysPublic));
    return QmImageView;
}

TQmImageView::TQmImageView(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsStayOnTop;
    Position = poScreenCenter;
}

TQmImageView::~TQmImageView()
{
    // Covers destruction without a close, for example together with the owner. The comparison
    // keeps another instance from clearing the pointer.
    if (QmImageView == this)
        QmImageView = nullptr;
}

void TQmImageView::SetupUi()
{
    setObjectName(QStringLiteral("QmImageView"));
    setWindowTitle(QStringLiteral("图片预览-鼠标左键放大,右键缩小"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(792, 550);
    ImageFram = new TQmImageViewFram(this);
    ImageFram->setObjectName(QStringLiteral("ImageFram"));
    ImageFram->setFixedWidth(160);
    // The disabled add button makes the frame's canEdit() false, so the strip here can show and
    // save pictures but not change, reorder or delete them.
    ImageFram->QmPanelImageAction->hide();
    ImageFram->QmBtnPicAdd->setEnabled(false);
    ImageFram->ImagePanel->setMinimumWidth(150);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setBackgroundRole(QPalette::Shadow);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    ImageView1 = new TImageQm;
    ImageView1->setObjectName(QStringLiteral("ImageView1"));
    ImageView1->setCursor(Qt::SizeAllCursor);
    // The scroll area takes ownership and, not being widget-resizable, leaves the picture at its
    // own size. Zooming by resize relies on that, and scroll bars appear when it outgrows the
    // view.
    ScrollBox1->setWidget(ImageView1);
    QmPanel1 = new QFrame(this);
    QmPanel1->setObjectName(QStringLiteral("QmPanel1"));
    QmPanel1->setFixedHeight(32);
    auto *price = new QLabel(QStringLiteral("销售价"), QmPanel1);
    DBEditD_SJ0 = new QLineEdit(QmPanel1);
    DBEditD_SJ0->setObjectName(QStringLiteral("d_sj0"));
    DBEditD_SJ0->setReadOnly(true);
    QmBtn1 = new QPushButton(QStringLiteral("返回"), QmPanel1);
    QmBtn1->setObjectName(QStringLiteral("QmBtn1"));
    QmBtn1->setDefault(true);
    auto *bar = new QHBoxLayout(QmPanel1);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(price);
    bar->addWidget(DBEditD_SJ0);
    bar->addStretch();
    bar->addWidget(QmBtn1);
    auto *top = new QHBoxLayout;
    top->addWidget(ImageFram);
    top->addWidget(ScrollBox1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top, 1);
    layout->addWidget(QmPanel1);
    connect(QmBtn1, &QPushButton::clicked, this, [this] { QmBtn1Click(); });
}

void TQmImageView::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
    // From here a press in the strip fills ImageView1 instead of calling CreateQmImageView again.
    ImageFram->setImageView(ImageView1);
    ImageFram->ImagePanel->OnClick = [this](TImageQm &s) { ImageFramImagePanelClick(s); };
}

void TQmImageView::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmForm::FormClose(Sender, Action);
    Action = caFree;
    // caFree destroys the window, so the pointer is dropped now and the next CreateQmImageView
    // makes a new one.
    if (QmImageView == this)
        QmImageView = nullptr;
}

void TQmImageView::QmBtn1Click()
{
    close();
}

void TQmImageView::ImageFramImagePanelClick(TImageQm &Sender)
{
    ImageFram->ImagePanelClick(Sender);
}
