// The side panel beside a running bill window's lines (the stock of the
// current article and its picture), its saved sizes, and the floating
// picture over the lines when there is no panel.

#include "BillWindowSupport.h"

#include "components/views/ImageQm.h"
#include "core/QmVCLUtils.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>


using namespace billtest;

namespace {

class SidePanel : public BillWindow
{
protected:
    void SetUp() override
    {
        BillWindow::SetUp();
        // Every case starts without saved sizes.
        SetFormSizeStore({});
        larktest::ChangeSettings([](TQmAppSettings &a) {
            a.PiQmBillSQLInv = true;
            a.PiQmBillImageLive = true;
        });
    }
    void TearDown() override
    {
        larktest::ChangeSettings([](TQmAppSettings &a) {
            a.PiQmBillSQLInv = false;
            a.PiQmBillImageLive = false;
        });
        BillWindow::TearDown();
    }

    void reopen()
    {
        delete form;
        form = nullptr;
        open();
        form->resize(760, 560);
        QApplication::processEvents();
    }

    // A press on the bar, a move by dy and the release.
    static void drag(QWidget *bar, int dy)
    {
        const QPointF at(2, 2);
        auto send = [bar](QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
            QMouseEvent e(type, pos, bar->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(bar, &e);
        };
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        send(QEvent::MouseMove, at + QPointF(0, dy), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at + QPointF(0, dy), Qt::NoButton);
    }

    QFrame *panel() const { return form->findChild<QFrame *>(QStringLiteral("QmPanelRag")); }
    QSplitter *splitter(const char *name) const { return form->findChild<QSplitter *>(QLatin1String(name)); }
    static int halfScreen() { return QGuiApplication::primaryScreen()->geometry().width() / 2; }
};

TEST_F(SidePanel, TheBillWindowBuildsTheStockGridAndPictureBesideItsLines)
{
    reopen();
    QFrame *rag = panel();
    ASSERT_NE(rag, nullptr);
    auto *grid = form->findChild<QWidget *>(QStringLiteral("DBGridInv"));
    auto *image = form->findChild<TImageQm *>(QStringLiteral("ImageLive"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(rag->isAncestorOf(grid));
    EXPECT_TRUE(rag->isAncestorOf(image)) << "with a side panel the picture goes into it";
    EXPECT_GE(image->y(), grid->y() + grid->height()) << "the picture stands under the stock grid";
    // Right of the lines, 300 wide without a saved width.
    const QWidget *lines = form->DBGridQm1;
    EXPECT_GE(rag->mapTo(form, QPoint(0, 0)).x(), lines->mapTo(form, QPoint(lines->width(), 0)).x());
    EXPECT_EQ(rag->width(), 300);
    // The stock menu offers the warehouse choice only.
    auto *menu = form->findChild<QMenu *>(QStringLiteral("PopupMenuInv"));
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->findChild<QAction *>(QStringLiteral("NInvenStockCurr")), nullptr);
    EXPECT_EQ(menu->findChild<QAction *>(QStringLiteral("NInvenColorCurr")), nullptr);

    // The grid shows the stock of the current line's article.
    typeInto("DBEditItembh", QStringLiteral("G001"));
    addLine(QStringLiteral("HP001"), 2);
    form->SqlDetail->First();
    ASSERT_TRUE(form->SQLInv->Active());
    EXPECT_GT(form->SQLInv->RecordCount(), 0);
    EXPECT_EQ(form->SQLInv->FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("HP001"));
}

TEST_F(SidePanel, SizesAreSavedAndAWidthOverHalfTheScreenIsNotTaken)
{
    reopen();
    // The operator drags the panel's splitter and the bar under the stock grid.
    QSplitter *beside = splitter("SplitterRag");
    ASSERT_NE(beside, nullptr);
    const QList<int> sizes = beside->sizes();
    beside->setSizes({sizes[0] + sizes[1] - 260, 260});
    auto *bar = form->findChild<QWidget *>(QStringLiteral("DBGridInvSpli"));
    ASSERT_NE(bar, nullptr);
    const int before = form->DBGridInv->height();
    drag(bar, 150 - before);
    EXPECT_EQ(form->DBGridInv->height(), 150);
    QApplication::processEvents();
    ASSERT_EQ(panel()->width(), 260);
    form->QmEventQmSaveFace(nullptr);
    reopen();
    EXPECT_EQ(panel()->width(), 260);
    EXPECT_EQ(form->DBGridInv->height(), 150);

    // Face saving keeps a panel wider than half the screen from being stored.
    panel()->resize(halfScreen() + 50, panel()->height());
    form->QmEventQmSaveFace(nullptr);
    const int kept = QGuiApplication::primaryScreen()->geometry().width() <= 800 ? 400 : 430;
    EXPECT_EQ(LoadFormSize(panel()).width(), kept);
    // A stored width over half the screen is replaced by 300.
    panel()->resize(halfScreen() + 50, panel()->height());
    SaveFormSize(panel());
    reopen();
    EXPECT_EQ(panel()->width(), 300);
}

TEST_F(BillWindow, TheFloatingPictureTogglesItsSizeOnAClick)
{
    open();
    form->QmBillImageLiveInit(form->DBGridQm1);
    TImageQm *image = form->ImageLive;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->parentWidget(), form->DBGridQm1);
    const QSize first = image->size();
    EXPECT_EQ(first, QSize(320, 240));
    image->OnClick(*image);
    EXPECT_EQ(image->size(), QSize(64, 48));
    image->OnClick(*image);
    EXPECT_EQ(image->size(), first);
    EXPECT_EQ(image->x(), form->DBGridQm1->width() - 320 - 20);
}

}  // namespace
