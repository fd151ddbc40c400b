// "&N新增" in a selection dialog, against a real larksrv: the dialog closes,
// the master list of its alias opens in the main window's MDI area, and the
// list's tab in the main window's strip comes forward with its caption,
// though the list opened while the modal dialog was in front.

#include "MasterDataSupport.h"

#include "components/buttons/QmBtn.h"
#include "components/panels/QmMDITabs.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmCoreHooks.h"
#include "core/QmFormClasses.h"
#include "core/QmVCLUtils.h"
#include "support/WhenShown.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>
#include <memory>

namespace {

class SelectDialogAdd : public mdtest::MasterData
{
protected:
    void SetUp() override
    {
        MasterData::SetUp();
        RegisterPlaceholderFormClass(QStringLiteral("TTestWindow"));
        main = std::make_unique<QMainWindow>();
        main->resize(1000, 700);
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        tabs = new TQmMDITabs(main.get());
        main->setMenuWidget(tabs);
        MDITabs = tabs;
        SetApplicationMainForm(main.get());
        SetMDITabsLink({[this](QWidget *f) { tabs->MDIChildCreated(f); }, [this](QWidget *f) { tabs->MDIChildDestroyed(f); },
                        [this] { tabs->MDIChildActivated(); }});
        main->show();
        QTest::qWait(10);
    }

    void TearDown() override
    {
        SetMDITabsLink({});
        SetApplicationMainForm(nullptr);
        main.reset();
        UnregisterFormClass(QStringLiteral("TTestWindow"));
        MasterData::TearDown();
    }

    std::unique_ptr<QMainWindow> main;
    QMdiArea *area = nullptr;
    TQmMDITabs *tabs = nullptr;
};

TEST_F(SelectDialogAdd, NewOpensTheMasterListAndBringsItsTabForward)
{
    // Another window is open and in front.
    TQmForm *other = QmApplication->OpenForm(QStringLiteral("TTestWindow"), QStringLiteral("TestWindow"), 0, true);
    ASSERT_NE(other, nullptr);
    QTest::qWait(10);
    ASSERT_EQ(tabs->currentIndex(), tabs->IndexOfForm(other));

    // Runs the supplier dialog and adds from it; the list it opened.
    auto addFromDialog = [&]() -> TQmForm * {
        bool clicked = false;
        larktest::whenShown<TSelectForm>(
            [&](TSelectForm &dialog) {
                ASSERT_NE(dialog.QmBtnAdd, nullptr) << "the supplier list is there to add to";
                clicked = true;
                QTest::mouseClick(dialog.QmBtnAdd, Qt::LeftButton);
            },
            [](TSelectForm &dialog) { return dialog.SqlItem->Active(); });
        TSelectForm *dialog = SelectFormExecute(nullptr, QStringLiteral("GysdanSelect"), QString(), false, QString());
        EXPECT_TRUE(clicked);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
        return QmApplication->GetForm(FindFormClass(QStringLiteral("TItem_Gysdan")), QString());
    };
    auto expectInFront = [&](TQmForm *list) {
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->MdiSubWindow(), nullptr);
        EXPECT_EQ(area->activeSubWindow(), list->MdiSubWindow());
        const int tab = tabs->IndexOfForm(list);
        ASSERT_GE(tab, 0);
        EXPECT_EQ(tabs->currentIndex(), tab);
        EXPECT_FALSE(list->Caption().isEmpty());
        EXPECT_EQ(tabs->tabText(tab), list->Caption());
        EXPECT_NE(tabs->tabText(tabs->IndexOfForm(other)), list->Caption());
    };

    // The list opens in front with its own tab.
    TQmForm *list = addFromDialog();
    expectInFront(list);
    const int listTabs = tabs->count();

    // Already open behind the other window: the same list comes forward, tab and all.
    area->setActiveSubWindow(other->MdiSubWindow());
    tabs->MDIChildActivated();
    ASSERT_EQ(tabs->currentIndex(), tabs->IndexOfForm(other));
    EXPECT_EQ(addFromDialog(), list);
    expectInFront(list);
    EXPECT_EQ(tabs->count(), listTabs);
}

}  // namespace
