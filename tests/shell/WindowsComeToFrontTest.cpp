// Every window chosen from the main menu comes to the front with the
// keyboard, over the navigation desktop and over the window opened before
// it, on its first open as on the next ones; on the real larksrv with the
// demo firm and the main window as the program shows it.
#include "ShellTestApp.h"

#include "core/QmMessages.h"
#include "core/SysDataSets.h"
#include "support/ClientServerSuite.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

class WindowsOnServer : public larktest::ClientServerSuite
{
protected:
    void SetUp() override
    {
        ensureShellApp();
        ClientServerSuite::SetUp();
        larktest::OpenMessageTable();
        MyLocale.LoginUserName = QStringLiteral("系统管理员");
        MyLocale.LangID = 2052;
        previousBoxes = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            boxes << r.text.trimmed();
            return ui::IDNO;
        });
    }

    void TearDown() override
    {
        ui::setMessageBoxHandler(previousBoxes);
        MessageDataSet.Close();
        ClientServerSuite::TearDown();
    }

    QStringList boxes;
    ui::MessageBoxHandler previousBoxes;
};

// The window on top of the MDI area.
QWidget *topWindow(QMdiArea *area)
{
    const QList<QMdiSubWindow *> order = area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if ((*it)->isVisible())
            return (*it)->widget();
    return nullptr;
}

}  // namespace

TEST_F(WindowsOnServer, EveryWindowChosenFromTheMenuComesToTheFrontWithTheKeyboard)
{
    RegisterAllForms();
    QPointer<TInfoMain> main = CreateInfoMain();
    ASSERT_NE(main, nullptr);
    main->show();
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(waitFor([&] { return main->MdiArea->activeSubWindow() != nullptr; }, 20000)) << "the navigation desktop";
    QWidget *desktop = main->MdiArea->activeSubWindow()->widget();
    // Twice: a window's first open and its second, after another one came over it.
    const char *const items[] = {"NBillXSTcRate", "NBillPeWage", "NBillPeReward", "MItem_MsgMx", "NBillEarnOther",
                                 "NBillXSTcRate", "MItem_MsgMx", "NBillPeWage"};
    for (const char *item : items) {
        SCOPED_TRACE(item);
        QAction *action = main->Item(QLatin1String(item));
        ASSERT_NE(action, nullptr);
        action->trigger();
        QWidget *active = main->MdiArea->activeSubWindow() ? main->MdiArea->activeSubWindow()->widget() : nullptr;
        ASSERT_NE(active, nullptr);
        ASSERT_NE(active, desktop) << "the window stayed behind the navigation desktop";
        // Whatever the window did while it opened, once the events are through it is still in front.
        QTest::qWait(50);
        EXPECT_EQ(main->MdiArea->activeSubWindow()->widget(), active);
        EXPECT_EQ(topWindow(main->MdiArea), active) << "on top of the others";
        EXPECT_TRUE(active->isVisible());
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == active || active->isAncestorOf(focus)))
            << "the keyboard is in " << (focus ? focus->objectName().toStdString() : std::string("nothing"));
    }
    EXPECT_EQ(boxes.join(u'|'), QString());
    delete main.data();
}
