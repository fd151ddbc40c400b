/*
 * Tests a tab strip that mirrors the child windows of an MDI area. The fixture puts the strip
 * above a QMdiArea and publishes it in the global MDITabs, through which each opened form
 * announces itself. Control runs both ways: activating a window moves the selection, and choosing
 * a tab brings its window forward, while double clicks close and drags reorder. Closing and
 * activation finish in the event loop, so tests wait for a turn before they check the windows.
 */
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

#include "components/TestApp.h"
#include "components/panels/QmMDITabs.h"

namespace {

// The MDI main window with its tab strip on top of the MDI area, and child
// windows that tell the strip about themselves as the base form does.
class MdiTabsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApp();
        main = std::make_unique<QMainWindow>();
        main->resize(900, 600);
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        // The area must already be the central widget here, because the strip's constructor
        // refuses an owner without an MDI area.
        tabs = new TQmMDITabs(main.get());
        main->setMenuWidget(tabs);
        MDITabs = tabs;
        main->show();
    }

    void TearDown() override
    {
        // Deleting the main window deletes the area and the strip as its children. The global must
        // become null by itself, or the next test would meet a dead strip.
        main.reset();
        EXPECT_TRUE(MDITabs.isNull());
    }

    // The form belongs to its subwindow, which deletes itself on close, so the returned pointer is
    // valid only until then. The strip is told after the window is shown.
    QWidget *open(const QString &caption)
    {
        auto *form = new QWidget;
        form->setWindowTitle(caption);
        QMdiSubWindow *sub = area->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->showMaximized();
        if (MDITabs)
            MDITabs->MDIChildCreated(form);
        return form;
    }

    QWidget *active() const
    {
        QMdiSubWindow *sub = area->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }

    QStringList texts() const
    {
        QStringList out;
        for (int i = 0; i < tabs->count(); ++i)
            out << tabs->tabText(i);
        return out;
    }

    // Closes a child as the user does and lets its deferred deletion run.
    void closeForm(QWidget *form)
    {
        // The guard turns null once the form is really deleted, which happens after close() has
        // returned.
        QPointer<QWidget> guard(form);
        qobject_cast<QMdiSubWindow *>(form->parentWidget())->close();
        waitFor([&] { return guard.isNull(); });
        QTest::qWait(10);  // the next window comes forward on the following turn
    }

    QPoint tabCenter(int index) const { return tabs->tabRect(index).center(); }

    // Owns area and tabs through Qt's parent relation; the two raw pointers below are valid only
    // until TearDown resets this.
    std::unique_ptr<QMainWindow> main;
    QMdiArea *area = nullptr;
    TQmMDITabs *tabs = nullptr;
};

}  // namespace

TEST(QmMDITabs, RefusesAnOwnerWithoutMdiArea)
{
    ensureApp();
    QWidget plain;
    try {
        TQmMDITabs strip(&plain);
        FAIL() << "created on a window without MDI area";
    } catch (const EComponentError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "FormStyle 必须为 fsMDIForm");
    }
    // The exception leaves the constructor after the QTabBar base was built, and unwinding must
    // take that base out of the owner's children again.
    EXPECT_TRUE(plain.findChildren<QTabBar *>().isEmpty());
    // A null owner ends in the same exception type instead of being dereferenced.
    try {
        TQmMDITabs strip(nullptr);
        FAIL() << "created without owner";
    } catch (const EComponentError &) {
    }
}

TEST_F(MdiTabsFixture, OneTabPerChildSelectedAsOpened)
{
    QWidget *desk = open("导航");
    QWidget *bill = open("销售出货单");
    QWidget *blank = open("");
    // An empty window title gives the tab "..." as its text, so there is still something to click.
    EXPECT_EQ(texts(), (QStringList{"导航", "销售出货单", "..."}));
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(tabs->TabForm(0), desk);
    EXPECT_EQ(tabs->TabForm(1), bill);
    EXPECT_EQ(tabs->TabForm(2), blank);
    EXPECT_EQ(tabs->IndexOfForm(bill), 1);
    // An index past the last tab gives null, so callers can pass one unchecked.
    EXPECT_EQ(tabs->TabForm(7), nullptr);
}

TEST_F(MdiTabsFixture, SelectionFollowsActivationAndClicksBringWindowsForward)
{
    QWidget *desk = open("导航");
    QWidget *a = open("A");
    QWidget *b = open("B");
    int changes = 0;
    // The handler must get the strip itself as sender, and it counts only changes made through the
    // tabs.
    tabs->OnChange = [&](QObject *sender) {
        EXPECT_EQ(sender, tabs);
        ++changes;
    };

    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(a->parentWidget()));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(changes, 0);  // following the window is no change by the user

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabCenter(0));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(active(), desk);
    EXPECT_EQ(changes, 1);

    // A minimized window comes back when its tab is chosen.
    qobject_cast<QMdiSubWindow *>(b->parentWidget())->showMinimized();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabCenter(2));
    EXPECT_EQ(active(), b);
    EXPECT_FALSE(b->parentWidget()->isMinimized());
    // Painting of the area must be on after a switch; left off, the windows would no longer be
    // redrawn.
    EXPECT_TRUE(area->updatesEnabled());
}

TEST_F(MdiTabsFixture, ClosingSelectsThePreviousTab)
{
    QList<QWidget *> forms;
    for (const char *caption : {"导航", "A", "B", "C", "D"})
        forms << open(caption);
    // B at index 2 goes, and A at index 1 is selected, not C, which moves into the free place.
    closeForm(forms[2]);
    EXPECT_EQ(texts(), (QStringList{"导航", "A", "C", "D"}));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(active(), forms[1]);

    // The window of the first tab going away selects nothing new.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(forms[4]->parentWidget()));
    // Calls the notification directly, so the tab goes while the window still exists. D moves from
    // index 3 to 2, and the selection must follow the form, not the number.
    tabs->MDIChildDestroyed(forms[0]);
    EXPECT_EQ(texts(), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(active(), forms[4]);
    EXPECT_EQ(tabs->TabForm(tabs->currentIndex()), forms[4]);

    // Told twice, or about a window it never had: nothing happens.
    tabs->MDIChildDestroyed(forms[0]);
    QWidget stranger;
    tabs->MDIChildDestroyed(&stranger);
    tabs->MDIChildDestroyed(nullptr);
    EXPECT_EQ(tabs->count(), 3);
}

TEST_F(MdiTabsFixture, AWindowFreedWithoutTellingLosesItsTab)
{
    open("导航");
    QWidget *a = open("A");
    // Deleting the subwindow takes the form with it, without a close event or a call to
    // MDIChildDestroyed. The tab is gone at once, but the next window is activated a turn later.
    delete a->parentWidget();
    EXPECT_EQ(texts(), QStringList{"导航"});
    QTest::qWait(10);
    EXPECT_EQ(active(), tabs->TabForm(0));
}

TEST_F(MdiTabsFixture, DoubleClickClosesAnyTabButTheFirst)
{
    open("导航");
    open("A");
    QPointer<QWidget> b = open("B");
    QTest::mouseDClick(tabs, Qt::LeftButton, {}, tabCenter(2));
    waitFor([&] { return b.isNull(); });
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(texts(), (QStringList{"导航", "A"}));

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabCenter(0));
    QTest::mouseDClick(tabs, Qt::LeftButton, {}, tabCenter(0));
    // A close would need a few turns of the event loop, so the texts are compared only after this
    // wait.
    QTest::qWait(20);
    EXPECT_EQ(texts(), (QStringList{"导航", "A"}));
}

TEST_F(MdiTabsFixture, DoubleClickLeavesTheDecisionToTheForm)
{
    open("导航");
    auto *stubborn = new QWidget;
    stubborn->setWindowTitle("未保存");
    // A form whose close logic refuses, as a bill with unsaved changes does.
    struct Refuse : QObject {
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Close) {
                // Close events start out accepted, so returning true alone would let the window
                // close. ignore() is what makes close() report a refusal.
                e->ignore();
                return true;
            }
            return false;
        }
    } refuse;
    stubborn->installEventFilter(&refuse);
    area->addSubWindow(stubborn)->show();
    tabs->MDIChildCreated(stubborn);
    QTest::mouseDClick(tabs, Qt::LeftButton, {}, tabCenter(1));
    QTest::qWait(20);
    EXPECT_EQ(tabs->count(), 2);
    // The filter is a local and ends with this body, while the form lives until TearDown, so it is
    // taken off first.
    stubborn->removeEventFilter(&refuse);
}

TEST_F(MdiTabsFixture, DragReordersButTheFirstTabStays)
{
    QWidget *desk = open("导航");
    QWidget *a = open("A");
    open("B");
    QWidget *c = open("C");

    QTest::mousePress(tabs, Qt::LeftButton, {}, tabCenter(3));
    // C is dragged from index 3 to 1, and A and B each move one place right. tabCenter reads the
    // layout at the time of the call, so later points fit the new order.
    QTest::mouseMove(tabs, tabCenter(1));
    EXPECT_EQ(texts(), (QStringList{"导航", "C", "A", "B"}));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(tabs->cursor().shape(), Qt::DragMoveCursor);
    QTest::mouseMove(tabs, tabCenter(0));  // never onto the first place
    EXPECT_EQ(texts(), (QStringList{"导航", "C", "A", "B"}));
    QTest::mouseRelease(tabs, Qt::LeftButton, {}, tabCenter(0));
    // The drag cursor must be removed, not replaced by an arrow, so that the strip inherits its
    // cursor again.
    EXPECT_FALSE(tabs->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(tabs->TabForm(1), c);
    EXPECT_EQ(tabs->TabForm(2), a);

    // Beyond the last tab means the last place.
    QTest::mousePress(tabs, Qt::LeftButton, {}, tabCenter(1));
    QTest::mouseMove(tabs, QPoint(tabs->width() - 2, tabCenter(1).y()));
    QTest::mouseRelease(tabs, Qt::LeftButton, {}, QPoint(tabs->width() - 2, tabCenter(1).y()));
    EXPECT_EQ(texts(), (QStringList{"导航", "A", "B", "C"}));

    // The first tab itself does not move.
    QTest::mousePress(tabs, Qt::LeftButton, {}, tabCenter(0));
    QTest::mouseMove(tabs, tabCenter(2));
    QTest::mouseRelease(tabs, Qt::LeftButton, {}, tabCenter(2));
    EXPECT_EQ(texts(), (QStringList{"导航", "A", "B", "C"}));
    EXPECT_EQ(tabs->TabForm(0), desk);
}

TEST_F(MdiTabsFixture, RefreshCaptionRenamesAndSelects)
{
    open("导航");
    QWidget *list = open("货品资料");
    open("B");
    tabs->RefreshCaption(list, "货品资料(新)");
    EXPECT_EQ(texts(), (QStringList{"导航", "货品资料(新)", "B"}));
    EXPECT_EQ(tabs->currentIndex(), 1);
    // Moves the selection away, so the next call shows that an empty caption keeps the old text
    // but still selects the tab.
    tabs->setCurrentIndex(2);
    tabs->RefreshCaption(list, "");
    EXPECT_EQ(tabs->tabText(1), "货品资料(新)");
    EXPECT_EQ(tabs->currentIndex(), 1);
}
