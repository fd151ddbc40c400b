/*
 * Tests the notification window, the status bar, the page control and the hint window for tool
 * tips. The fixture registers a main form with the focus in a line edit; ShowToolTips then creates
 * one window and reuses it for later notices, so text, link and timer must be set anew each time.
 * Closing is checked against real timers, which is why the waits are chosen around the intervals.
 * The main form and the notification factory are global, and tests that set them clear them at the
 * end.
 */
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QTabBar>
#include <QTimer>

#include "components/TestApp.h"
#include "components/panels/HintEx.h"
#include "components/panels/PageControlQm.h"
#include "components/buttons/QmBtn.h"
#include "components/panels/QmStatusBar.h"
#include "components/panels/QmToolTipsFr.h"
#include "core/QmVCLUtils.h"

namespace {

// A main window the user works in, with the notification window installed.
class ToolTipsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApp();
        InstallQmToolTips();
        main = new QMainWindow;
        main->resize(600, 400);
        edit = new QLineEdit(main);
        main->setCentralWidget(edit);
        SetApplicationMainForm(main);
        main->show();
        main->activateWindow();
        edit->setFocus();
        // The focus tests compare against the active window, so nothing may start before the
        // window system has really activated main.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }

    void TearDown() override
    {
        delete main;
        QTest::qWait(0);  // the window goes with its owner, on the next turn
        // Flushes pending deleteLater requests by hand, so the check below sees the notification
        // gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(QmToolTipsWindow(), nullptr);
        // Both settings outlive the fixture, so they are cleared to keep the deleted main form and
        // this factory out of later tests.
        SetApplicationMainForm(nullptr);
        SetQmToolTipsFactory({});
    }

    // The cast holds because the installed window is a TQmToolTips. Before the first notice the
    // result is null.
    TQmToolTips *tips() const { return static_cast<TQmToolTips *>(QmToolTipsWindow()); }

    QMainWindow *main = nullptr;
    QLineEdit *edit = nullptr;
};

}  // namespace

TEST_F(ToolTipsFixture, ShowsWithoutTakingTheFocusAndClosesAfterItsTime)
{
    ShowToolTips("Login:ADMIN", "欢迎", 600);
    ASSERT_NE(tips(), nullptr);
    TQmToolTips *w = tips();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->objectName(), "QmToolTips");
    EXPECT_EQ(w->windowTitle(), "快捷键提示");
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(w->LabelTitle->text(), "Login:ADMIN");
    EXPECT_EQ(w->LabelMemo->text(), "欢迎");
    EXPECT_TRUE(w->LabelTitle->font().bold());
    EXPECT_FALSE(w->QmBtnLink->isVisible());
    EXPECT_EQ(w->size(), QSize(300, 128));
    // The window stands 120 pixels from the right screen edge and 300 from the top. On a screen
    // 1920 wide x is 1920 - 300 - 120 = 1500.
    EXPECT_EQ(w->pos(), QPoint(QGuiApplication::primaryScreen()->geometry().width() - 300 - 120, 300));
    // Gives the window system time to move the activation, which would show if the notification
    // took it.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), main);
    EXPECT_EQ(QApplication::focusWidget(), edit);

    // About 150 ms have passed by now, well short of the 600 asked for. The close is then polled
    // with a wide limit, so a slow machine does not fail the test.
    QTest::qWait(100);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(waitFor([&] { return !w->isVisible(); }, 2000));
    EXPECT_FALSE(w->Timer1->isActive());
}

TEST_F(ToolTipsFixture, ASecondNoticeKeepsTheWindowAndRestartsTheTimer)
{
    ShowToolTips("first", "one");
    TQmToolTips *w = tips();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Timer1->interval(), 2000);  // the designed time when none is given
    // With 800 ms set and the second notice at 500, the check at 1000 finds the window open only
    // if the timer was restarted; the first run would have ended at 800.
    w->Timer1->setInterval(800);
    QTest::qWait(500);
    ShowToolTips("second", "two");
    EXPECT_EQ(tips(), w);
    EXPECT_EQ(w->LabelTitle->text(), "second");
    EXPECT_EQ(w->LabelMemo->text(), "two");
    QTest::qWait(500);  // 1000 ms after the first: still there
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(waitFor([&] { return !w->isVisible(); }, 2000));
    int windows = 0;
    // topLevelWidgets() also lists hidden windows, so a second notification that was merely hidden
    // would be counted too.
    for (QWidget *top : QApplication::topLevelWidgets())
        windows += qobject_cast<TQmToolTips *>(top) != nullptr;
    EXPECT_EQ(windows, 1);
}

TEST_F(ToolTipsFixture, LinkRunsItsActionAndCloses)
{
    int calls = 0;
    // Starts as a non-null pointer, so the later comparison with nullptr proves that the callback
    // received null.
    QObject *sender = main;
    ShowToolTips("上次开单:", "XS-001", 0, [&](QObject *s) {
        ++calls;
        sender = s;
    });
    TQmToolTips *w = tips();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->QmBtnLink->isVisible());
    EXPECT_EQ(w->QmBtnLink->Caption(), "查看");

    // With a link bound, the memo text looks like one while the mouse is over it and goes back to
    // plain on leaving.
    sendEnter(w->LabelMemo);
    EXPECT_TRUE(w->LabelMemo->font().underline());
    EXPECT_EQ(w->LabelMemo->palette().color(QPalette::WindowText), QColor(Qt::blue));
    sendLeave(w->LabelMemo);
    EXPECT_FALSE(w->LabelMemo->font().underline());

    QTest::mouseClick(w->QmBtnLink, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, nullptr);
    EXPECT_FALSE(w->isVisible());

    ShowToolTips("again", "text", 0, [&](QObject *) { ++calls; });
    // The text runs the action just as the button does, and both close the window. The pointer w
    // stays valid because closing only hides it.
    QTest::mouseClick(w->LabelMemo, Qt::LeftButton);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(w->isVisible());

    // Without a link the text is plain and the button gone.
    ShowToolTips("plain", "text");
    // The window is reused, so the previous link must be dropped or this notice would still offer
    // it.
    EXPECT_FALSE(w->QmBtnLink->isVisible());
    sendEnter(w->LabelMemo);
    EXPECT_FALSE(w->LabelMemo->font().underline());
    QTest::mouseClick(w->LabelMemo, Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ToolTipsFixture, HandlesMoveAndSizeTheWindow)
{
    // Ten seconds keep the window open for the whole drag sequence.
    ShowToolTips("title", "text", 10000);
    TQmToolTips *w = tips();
    ASSERT_NE(w, nullptr);
    const QRect start = w->geometry();

    QTest::mousePress(w->imgTitleBar, Qt::LeftButton, {}, QPoint(100, 10));
    // The drag from (100, 10) to (130, 30) moves the window by 30 and 20 and leaves its size
    // alone.
    QTest::mouseMove(w->imgTitleBar, QPoint(130, 30));
    QTest::mouseRelease(w->imgTitleBar, Qt::LeftButton, {}, QPoint(130, 30));
    EXPECT_EQ(w->geometry(), start.translated(30, 20));

    const QRect moved = w->geometry();
    QTest::mousePress(w->Label11, Qt::LeftButton, {}, QPoint(150, 1));
    // Pulling the bottom strip from y 1 to 41 adds 40 to the height, 128 to 168. The strip then
    // starts at 164 and the link button at 138.
    QTest::mouseMove(w->Label11, QPoint(150, 41));
    QTest::mouseRelease(w->Label11, Qt::LeftButton, {}, QPoint(150, 41));
    EXPECT_EQ(w->geometry(), moved.adjusted(0, 0, 0, 40));
    EXPECT_EQ(w->Label11->geometry().top(), w->height() - 4);  // the edges follow the size
    EXPECT_EQ(w->QmBtnLink->geometry().top(), w->height() - 30);
    EXPECT_EQ(w->imgTitleBar->cursor().shape(), Qt::ArrowCursor);
}

TEST(QmToolTips, FrameHandlesAndRegion)
{
    using H = TQmToolTips::THandle;
    // On the title bar a side wins over the height: (3, 10) is a corner although it lies well
    // below the top edge. Between the corners, rows up to 2 resize the top and row 3 already moves
    // the window.
    const struct {
        H handle;
        QPoint pos;
        bool move;
        Qt::Edges edges;
    } cases[] = {
        {TQmToolTips::hTitleBar, {3, 10}, false, Qt::TopEdge | Qt::LeftEdge},
        {TQmToolTips::hTitleBar, {4, 1}, false, Qt::TopEdge | Qt::LeftEdge},
        {TQmToolTips::hTitleBar, {296, 10}, false, Qt::TopEdge | Qt::RightEdge},
        {TQmToolTips::hTitleBar, {295, 10}, true, {}},
        {TQmToolTips::hTitleBar, {100, 3}, true, {}},
        {TQmToolTips::hTitleBar, {100, 2}, false, Qt::TopEdge},
        {TQmToolTips::hBottom, {0, 1}, false, Qt::BottomEdge | Qt::LeftEdge},
        {TQmToolTips::hBottom, {299, 1}, false, Qt::BottomEdge | Qt::RightEdge},
        {TQmToolTips::hBottom, {150, 1}, false, Qt::BottomEdge},
        {TQmToolTips::hLeft, {1, 60}, false, Qt::LeftEdge},
        {TQmToolTips::hRight, {1, 60}, false, Qt::RightEdge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.handle) << " " << c.pos.x() << "," << c.pos.y());
        // The width is passed in to find the right corner: at 300, x 296 belongs to it and 295
        // does not.
        const TQmToolTips::FrameHit hit = TQmToolTips::HitTest(c.handle, c.pos, 300);
        EXPECT_EQ(hit.move, c.move);
        EXPECT_EQ(hit.edges, c.edges);
    }

    // Only the top corners are cut away. The bottom ones stay square, down to the last pixel at
    // (299, 127).
    const QRegion region = TQmToolTips::WindowRegion(300, 128);
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(299, 0)));
    EXPECT_TRUE(region.contains(QPoint(150, 0)));
    EXPECT_TRUE(region.contains(QPoint(0, 11)));
    EXPECT_TRUE(region.contains(QPoint(0, 127)));
    EXPECT_TRUE(region.contains(QPoint(299, 127)));
}

TEST(QmStatusBar, PanelsTakeTheStatusText)
{
    ensureApp();
    QMainWindow main;
    auto *bar = new TQmStatusBar(&main);
    main.setStatusBar(bar);
    bar->AddPanel(" 提示", 35, Qt::AlignRight | Qt::AlignVCenter);
    bar->AddPanel("", 260);
    bar->AddPanel("", 300);
    bar->AddPanel("", 160);
    EXPECT_EQ(bar->objectName(), "QmStatusBar");
    EXPECT_EQ(bar->PanelCount(), 4);
    EXPECT_EQ(bar->Panel(2)->Width(), 300);
    // Four panels have the indexes 0 to 3, so 4 gives null.
    EXPECT_EQ(bar->Panel(4), nullptr);

    SetApplicationMainForm(&main);
    // The text reaches the bar through the registered main form and goes to panel 1; panel 0 keeps
    // its fixed caption.
    ShowStatusText("SBillNo Not Found Formclasses!!!!!");
    EXPECT_EQ(bar->PanelText(1), "SBillNo Not Found Formclasses!!!!!");
    EXPECT_EQ(bar->PanelText(0), " 提示");
    bar->setPanelText(9, "nowhere");  // ignored

    // Controls can sit on the bar where their owner puts them.
    auto *progress = new QLabel("50%", bar);
    progress->setGeometry(400, 2, 40, 16);
    main.show();
    EXPECT_EQ(progress->geometry(), QRect(400, 2, 40, 16));
    // main is a local, so it is unregistered before it is destroyed.
    SetApplicationMainForm(nullptr);
}

TEST(PageControlQm, ReportsDoubleClicksAndReleasesOnItsTabs)
{
    ensureApp();
    TPageControlQm pages;
    pages.addTab(new QWidget, "单据");
    pages.addTab(new QWidget, "浏览");
    pages.resize(300, 200);
    pages.show();
    QTabBar *bar = pages.tabBar();
    const QPoint second = bar->tabRect(1).center();

    QTest::mouseClick(bar, Qt::LeftButton, {}, second);  // nothing bound: the tab just changes
    EXPECT_EQ(pages.currentIndex(), 1);

    int clicks = 0, doubles = 0;
    QObject *clickSender = nullptr;
    // The sender must be the page control, although the mouse events arrive at its inner tab bar.
    pages.OnClick = [&](QObject *s) {
        ++clicks;
        clickSender = s;
    };
    pages.OnDbClick = [&](QObject *s) {
        ++doubles;
        EXPECT_EQ(s, &pages);
    };
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickSender, &pages);
    EXPECT_EQ(pages.currentIndex(), 0);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, second);
    EXPECT_EQ(doubles, 1);
    // A simulated double click also contains presses and releases that may count as clicks, so the
    // later checks start from the count reached here. The right button and a click on the page
    // must not raise it.
    const int afterDouble = clicks;
    QTest::mouseClick(bar, Qt::RightButton, {}, second);
    EXPECT_EQ(clicks, afterDouble);

    // A click on a page belongs to the page.
    QTest::mouseClick(pages.currentWidget(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, afterDouble);
}

TEST(IconHintX, OrangeBarAndTextRightOfIt)
{
    ensureApp();
    // The hint window has to be installed before IconHintWindow() can return it.
    InstallIconHintX();
    TIconHintX *hint = IconHintWindow();
    ASSERT_NE(hint, nullptr);
    const QString text = "选择货品 (F3)";

    // A separate hint supplies the font for measuring the bare text. The installed one must add 6
    // + 30 to that width and 2 + 5 to the height, for its frame and the bar.
    TIconHintX plain;
    const QRect standard =
        plain.fontMetrics().boundingRect(QRect(0, 0, 400, 0), Qt::AlignLeft | Qt::TextWordWrap, text);
    const QRect rect = hint->CalcHintRect(400, text);
    EXPECT_EQ(rect.width(), standard.width() + 6 + 30);
    EXPECT_EQ(rect.height(), standard.height() + 2 + 5);

    // Tool tips of the widgets come up in the hint window.
    QWidget form;
    form.resize(200, 100);
    auto *button = new TQmBtn(&form);
    button->setToolTip(text);
    form.show();
    // Sends the tool tip event straight to the button, which avoids the delay of real hovering.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &help);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->Hint(), text);
    EXPECT_TRUE(hint->HideTimer()->isActive());

    const QImage image = hint->grab().toImage();
    const int mid = image.height() / 2;
    // Columns 6 and 11 are probed at half height, and both must lie in the orange bar.
    EXPECT_EQ(image.pixelColor(6, mid), QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(image.pixelColor(11, mid), QColor(0xFF, 0x80, 0x00));
    const QColor back = hint->palette().color(QPalette::ToolTipBase);
    // Starts at the image width, so a hint without any text fails the upper limit below. The scan
    // skips the outer pixel row and column and the bar; the leftmost pixel that differs from the
    // background must lie in columns 16 to 23.
    int firstInk = image.width();
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 12; x < image.width() - 1; ++x)
            if (image.pixelColor(x, y) != back)
                firstInk = qMin(firstInk, x);
    EXPECT_GE(firstInk, 16);
    EXPECT_LT(firstInk, 24);

    // The press goes to the button, not to the hint, and must still hide it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    EXPECT_FALSE(hint->isVisible());
}
