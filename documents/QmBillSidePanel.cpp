// The side panel beside a bill's lines: the stock grid of the current
// article and its picture, and the floating picture over the line grid.
#include "components/DBGridEx.h"
#include "components/DBGridQm.h"
#include "components/ImageQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmVCLUtils.h"
#include "documents/QmBillBaseFx.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Alignments of the option (as the panel stores them): 1 top, 2 bottom, 3 left, 4 right.
bool beside(int align)
{
    return align == 3 || align == 4;
}

QSize screenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

// Follows the panel's resize while it exists.
class ResizeWatch : public QObject
{
public:
    ResizeWatch(TQmBillBase *form, QObject *parent) : QObject(parent), m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_form->QmPanelRagResize(watched);
        return false;
    }

private:
    TQmBillBase *m_form;
};

}  // namespace

void TQmBillBase::QmBillRagPanelInit(QWidget *Parent)
{
    if (QmPanelRag || !Parent)
        return;
    const int align = QmApplication ? QmApplication->PiBillRagAlign : 4;
    QmPanelRag = new QFrame(Parent);
    QmPanelRag->setObjectName(QStringLiteral("QmPanelRag"));
    QmPanelRag->setFrameShape(QFrame::NoFrame);
    QmPanelRag->setProperty("Align", align == 3 ? QStringLiteral("alLeft") : align == 4 ? QStringLiteral("alRight")
                                     : align == 1 ? QStringLiteral("alTop") : QStringLiteral("alBottom"));
    QmPanelRag->setProperty("Tag", 0);
    new QBoxLayout(beside(align) ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, QmPanelRag);
    QmPanelRag->layout()->setContentsMargins(0, 0, 0, 0);
    QmPanelRag->installEventFilter(new ResizeWatch(this, QmPanelRag));
    const QSize saved = LoadFormSize(QmPanelRag);
    const QSize screen = screenSize();
    if (beside(align)) {
        const int width = saved.width() <= 0 || saved.width() > screen.width() / 2 ? 300 : saved.width();
        QmPanelRag->setFixedWidth(width);
    } else {
        const int height = saved.height() <= 0 || saved.height() > screen.height() / 3 ? (screen.height() > 600 ? 156 : 100)
                                                                                       : saved.height();
        QmPanelRag->setFixedHeight(height);
    }
    // The panel goes beside (or under) what the parent holds.
    if (auto *box = qobject_cast<QBoxLayout *>(Parent->layout())) {
        if (align == 3 || align == 1)
            box->insertWidget(0, QmPanelRag);
        else
            box->addWidget(QmPanelRag);
    }
}

void TQmBillBase::QmBillInvGridInit()
{
    if (!QmPanelRag || DBGridInv)
        return;
    SQLInv->setQmAlias(QStringLiteral("GetBillInven"));
    DBGridInv = new TDBGridQm(QmPanelRag);
    DBGridInv->setObjectName(QStringLiteral("DBGridInv"));
    DBGridInv->setDataSource(DataSourceInv.get());
    DBGridInv->setReadOnlyDe(true);
    const QSize saved = LoadFormSize(DBGridInv);
    if (QmPanelRag->property("Align").toString() == QStringLiteral("alBottom"))
        DBGridInv->setFixedWidth(std::max(100, saved.width()));
    else
        DBGridInv->setFixedHeight(saved.height() > 100 ? saved.height() : 200);
    QmPanelRag->layout()->addWidget(DBGridInv);
    GridEx().InitGridColumns(DBGridInv);
    QmPanelRag->setProperty("Tag", 1);
}

void TQmBillBase::QmBillImageLiveInit(QWidget *Parent)
{
    if (!ImageLive) {
        ImageLive = new TImageQm(this);
        ImageLive->setObjectName(QStringLiteral("ImageLive"));
        ImageLive->AutoSize = false;
        ImageLive->Stretch = true;
        ImageLive->Proportional = true;
    }
    if (QmPanelRag) {
        ImageLive->setParent(QmPanelRag);
        if (QmPanelRag->property("Align").toString() == QStringLiteral("alBottom"))
            ImageLive->setFixedWidth(qRound(QmPanelRag->height() * 4.0 / 3.0));
        else
            ImageLive->setMinimumHeight(50);
        QmPanelRag->layout()->addWidget(ImageLive);
        ImageLive->show();
        return;
    }
    if (!Parent)
        return;
    // Floating over the lines at the bottom right; a click toggles its size.
    ImageLive->setParent(Parent);
    ImageLive->raise();
    ImageLive->OnClick = [this](TImageQm &image) { ImageLiveClick(&image); };
    ImageLive->show();
    ImageLiveClick(ImageLive);
    Parent->installEventFilter(new ResizeWatch(this, ImageLive));
}

void TQmBillBase::ImageLiveClick(QObject *)
{
    if (!ImageLive || !ImageLive->parentWidget())
        return;
    if (ImageLive->width() != 320)
        ImageLive->setFixedSize(320, 240);
    else
        ImageLive->setFixedSize(64, 48);
    QWidget *host = ImageLive->parentWidget();
    ImageLive->move(host->width() - ImageLive->width() - 20, host->height() - ImageLive->height() - 42);
}

void TQmBillBase::QmPanelRagResize(QObject *Sender)
{
    if (!ImageLive)
        return;
    // The floating picture keeps its place at the bottom right of the lines.
    if (!QmPanelRag || Sender != QmPanelRag) {
        if (QWidget *host = ImageLive->parentWidget(); host && host != QmPanelRag)
            ImageLive->move(host->width() - ImageLive->width() - 20, host->height() - ImageLive->height() - 42);
        return;
    }
    if (QmPanelRag->property("Align").toString() == QStringLiteral("alBottom")) {
        ImageLive->setFixedWidth(4 * qRound(ImageLive->height() / 3.0));
        return;
    }
    int height = QmPanelRag->height() - (DBGridInv ? DBGridInv->y() + DBGridInv->height() : 0);
    height = std::min(height, 3 * qRound(ImageLive->width() / 4.0));
    ImageLive->setFixedHeight(std::max(0, height));
}
