// The side panel beside a bill's lines: the stock grid of the current
// article and its picture, and the floating picture over the line grid.
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/views/ImageQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmVCLUtils.h"
#include "documents/QmBillBaseFx.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSplitter>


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

// The bar under (or beside) a panel part that the operator drags to size it;
// what follows the part keeps its place after it.
class SizeHandle : public QFrame
{
public:
    SizeHandle(QWidget *target, Qt::Orientation orientation, QWidget *parent)
        : QFrame(parent), m_target(target), m_vertical(orientation == Qt::Vertical)
    {
        setFrameShape(QFrame::NoFrame);
        setCursor(m_vertical ? Qt::SplitVCursor : Qt::SplitHCursor);
        if (m_vertical)
            setFixedHeight(5);
        else
            setFixedWidth(5);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_start = event->globalPosition().toPoint();
        m_size = m_vertical ? m_target->height() : m_target->width();
        m_dragging = event->button() == Qt::LeftButton;
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragging || !m_target)
            return;
        const QPoint moved = event->globalPosition().toPoint() - m_start;
        const int size = std::max(30, m_size + (m_vertical ? moved.y() : moved.x()));
        if (m_vertical)
            m_target->setFixedHeight(size);
        else
            m_target->setFixedWidth(size);
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_dragging = false; }

private:
    QPointer<QWidget> m_target;
    bool m_vertical;
    bool m_dragging = false;
    QPoint m_start;
    int m_size = 0;
};

}  // namespace

// The panel and the lines share the parent through a splitter, so that the
// operator can widen either; the parent's own controls move into the
// splitter's other side as they stood.
void TQmBillBase::QmBillRagPanelInit(QWidget *Parent)
{
    if (QmPanelRag || !Parent)
        return;
    // A bill's colour/size and stock panels stand on the right of its lines.
    const int align = 4;
    // 1.
    QmPanelRag = new QFrame;
    QmPanelRag->setObjectName(QStringLiteral("QmPanelRag"));
    QmPanelRag->setFrameShape(QFrame::NoFrame);
    QmPanelRag->setProperty("Align", align == 3 ? QStringLiteral("alLeft") : align == 4 ? QStringLiteral("alRight")
                                     : align == 1 ? QStringLiteral("alTop") : QStringLiteral("alBottom"));
    QmPanelRag->setProperty("Tag", 0);
    auto *parts = new QBoxLayout(beside(align) ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, QmPanelRag);
    parts->setContentsMargins(0, 0, 0, 0);
    // The parts stack from the top (or the left); the room they leave stays
    // empty after them. The layout keeps this stretch as its last item and the
    // parts go in before it.
    parts->addStretch(1);
    QmPanelRag->installEventFilter(new ResizeWatch(this, QmPanelRag));
    auto *splitter = new QSplitter(beside(align) ? Qt::Horizontal : Qt::Vertical, Parent);
    splitter->setObjectName(QStringLiteral("SplitterRag"));
    splitter->setChildrenCollapsible(false);
    auto *client = new QWidget(splitter);
    client->setObjectName(QStringLiteral("QmPanelRagClient"));
    auto *outer = qobject_cast<QBoxLayout *>(Parent->layout());
    auto *inner = new QBoxLayout(outer ? outer->direction() : QBoxLayout::TopToBottom, client);
    inner->setContentsMargins(0, 0, 0, 0);
    if (outer) {
        inner->setSpacing(outer->spacing());
        while (outer->count() > 0) {
            const int stretch = outer->stretch(0);
            QLayoutItem *item = outer->takeAt(0);
            if (QWidget *w = item->widget()) {
                inner->addWidget(w, stretch);
                delete item;
            } else if (QLayout *l = item->layout()) {
                l->setParent(nullptr);
                inner->addLayout(l, stretch);
                delete item;
            } else {
                inner->addItem(item);
            }
        }
        outer->addWidget(splitter, 1);
    } else {
        (new QVBoxLayout(Parent))->addWidget(splitter);
        Parent->layout()->setContentsMargins(0, 0, 0, 0);
    }
    // 3. left and top panels stand before the lines
    const bool first = align == 3 || align == 1;
    splitter->insertWidget(first ? 0 : 1, QmPanelRag);
    splitter->setStretchFactor(splitter->indexOf(client), 1);
    splitter->setStretchFactor(splitter->indexOf(QmPanelRag), 0);
    // 2. the saved size where it is sensible
    const QSize saved = LoadFormSize(QmPanelRag);
    const QSize screen = screenSize();
    int size = 0;
    if (beside(align)) {
        size = saved.width() <= 0 || saved.width() > screen.width() / 2 ? 300 : saved.width();
        QmPanelRag->resize(size, QmPanelRag->height());
    } else {
        size = saved.height() <= 0 || saved.height() > screen.height() / 3 ? (screen.height() > 600 ? 156 : 100)
                                                                        : saved.height();
        QmPanelRag->resize(QmPanelRag->width(), size);
    }
    const int total = std::max(size + 100, beside(align) ? Parent->width() : Parent->height());
    splitter->setSizes(first ? QList<int>{size, total - size} : QList<int>{total - size, size});
}

void TQmBillBase::QmBillInvGridInit()
{
    if (!QmPanelRag || DBGridInv)
        return;
    // 1.
    SQLInv->setQmAlias(QStringLiteral("GetBillInven"));
    const bool bottom = QmPanelRag->property("Align").toString() == QStringLiteral("alBottom");
    // 2. the grid, its saved size where it is sensible
    DBGridInv = new TDBGridQm(QmPanelRag);
    DBGridInv->setObjectName(QStringLiteral("DBGridInv"));
    DBGridInv->setDataSource(DataSourceInv.get());
    DBGridInv->setReadOnlyDe(true);
    DBGridInv->setFooterRowCount(1);
    const QSize saved = LoadFormSize(DBGridInv);
    if (bottom)
        DBGridInv->setFixedWidth(std::max(100, saved.width()));
    else
        DBGridInv->setFixedHeight(saved.height() > 100 ? saved.height() : 200);
    auto *parts = qobject_cast<QBoxLayout *>(QmPanelRag->layout());
    parts->insertWidget(parts->count() - 1, DBGridInv);
    // 4. the splitter after it; what follows stands after the splitter
    auto *handle = new SizeHandle(DBGridInv, bottom ? Qt::Horizontal : Qt::Vertical, QmPanelRag);
    handle->setObjectName(QStringLiteral("DBGridInvSpli"));
    parts->insertWidget(parts->count() - 1, handle);
    GridEx().InitGridColumns(DBGridInv);
    // The title menu of the stock: "当前颜色" belongs to the colour/size
    // matrix and is not offered here.
    auto *menu = new QMenu(DBGridInv);
    menu->setObjectName(QStringLiteral("PopupMenuInv"));
    QAction *stockCurr = menu->addAction(QStringLiteral("当前仓库"));
    stockCurr->setObjectName(QStringLiteral("NInvenStockCurr"));
    stockCurr->setCheckable(true);
    stockCurr->setChecked(NInvenStockCurrChecked);
    QObject::connect(stockCurr, &QAction::triggered, this, [this, stockCurr] {
        NInvenStockCurrClick(stockCurr);
        stockCurr->setChecked(NInvenStockCurrChecked);
        RefreshBillInven();
    });
    DBGridInv->PopupMenu = menu;
    QmPanelRag->setProperty("Tag", 1);
}

void TQmBillBase::QmBillImageLiveInit(QWidget *Parent)
{
    // 1.
    if (!ImageLive) {
        ImageLive = new TImageQm(this);
        ImageLive->setObjectName(QStringLiteral("ImageLive"));
        ImageLive->AutoSize = false;
        ImageLive->Stretch = true;
        ImageLive->Proportional = true;
    }
    // 2. in the side panel, after the stock grid
    if (QmPanelRag) {
        const bool bottom = QmPanelRag->property("Align").toString() == QStringLiteral("alBottom");
        ImageLive->setParent(QmPanelRag);
        // It takes the room after the grid up to its 4:3 size; what is left
        // stays empty under it. It never holds the window's size up.
        ImageLive->setSizePolicy(bottom ? QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred)
                                        : QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored));
        if (auto *box = qobject_cast<QBoxLayout *>(QmPanelRag->layout()))
            box->insertWidget(box->count() - 1, ImageLive, 100);
        if (bottom)
            ImageLive->setMaximumWidth(qRound(QmPanelRag->height() * 4.0 / 3.0));
        else
            ImageLive->setMinimumHeight(50);
        ImageLive->show();
        return;
    }
    if (!Parent)
        return;
    // 3. floating over the lines at the bottom right; a click toggles its size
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
        if (QWidget *host = ImageLive->parentWidget(); host && host != QmPanelRag && !QmPanelRag)
            ImageLive->move(host->width() - ImageLive->width() - 20, host->height() - ImageLive->height() - 42);
        return;
    }
    // In the panel the picture keeps the 4:3 of a photograph.
    if (QmPanelRag->property("Align").toString() == QStringLiteral("alBottom")) {
        ImageLive->setMaximumWidth(4 * qRound(QmPanelRag->height() / 3.0));
        return;
    }
    int height = QmPanelRag->height() - (DBGridInv ? DBGridInv->y() + DBGridInv->height() + 5 : 0);
    height = std::min(height, 3 * qRound(QmPanelRag->width() / 4.0));
    ImageLive->setMaximumHeight(std::max(50, height));
}
