/*
 * Clicks items of the main window and compares what they ask to open with what is expected. The
 * fixture swaps the window's openers for lambdas that append an `Opened` record, and `click`
 * clears those records, triggers one action and hands back the last record. The first tests walk
 * the command table and a hand-written list. The later ones delete the window, set the rows its
 * queries get and only then create it again, because its report menus are built from those rows.
 */
#include <gtest/gtest.h>

#include "ShellTestApp.h"
#include "support/SessionValues.h"

#include <QAction>
#include <QMenu>

namespace {

// One recorded opening. The openers write the kinds "form", "item" and "query"; `click` itself
// makes "none" and "missing", so a failed lookup can't pass for an item that opens nothing.
struct Opened
{
    // Only the form opener fills formName; item and query records leave it empty, and expected
    // values must do the same.
    QString kind, target, formName;
    int rightType = -1;
    bool operator==(const Opened &o) const = default;
};

// Lets a failed EXPECT_EQ print the record readably; the quotes keep an empty form name visible,
// as in: form TQmUserClient '' 0.
std::ostream &operator<<(std::ostream &os, const Opened &o)
{
    return os << o.kind.toStdString() << ' ' << o.target.toStdString() << " '" << o.formName.toStdString() << "' "
              << o.rightType;
}

// The main window with openers that record instead of opening.
class MainCommandTable : public ::testing::Test, public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The order matters: form, item, query. The lambdas hold this fixture's address, so they
        // must be set anew for each test's fixture object.
        MainOpeners() = {[this](const QString &c, const QString &n, int r) { opened.push_back({"form", c, n, r}); },
                         [this](const QString &l, int r) { opened.push_back({"item", l, {}, r}); },
                         [this](const QString &q, int r) { opened.push_back({"query", q, {}, r}); }};
    }

    // What clicking the item opened; the kind "none" when nothing.
    Opened click(const QString &item)
    {
        // Without this, an item that opens nothing would return the record of the click before it.
        opened.clear();
        QAction *a = main->Item(item);
        // An unknown name becomes a record that carries the name, so the comparison fails with a
        // message instead of a null dereference.
        if (!a)
            return {"missing", item, {}, -1};
        a->trigger();
        return opened.empty() ? Opened{"none", {}, {}, -1} : opened.back();
    }

    std::vector<Opened> opened;
};

} // namespace

// Takes its expected values from the command table itself, so it proves that clicks follow the
// table, not that the table is right; the next test pins chosen rows by hand.
TEST_F(MainCommandTable, EveryCommandOpensItsTargetWithItsRightType)
{
    int checked = 0;
    for (const TMainCommand &c : MainCommands()) {
        const QString kind = c.Kind == TOpenerKind::Form ? "form" : c.Kind == TOpenerKind::Item ? "item"
                             : c.Kind == TOpenerKind::Query                                    ? "query"
                                                                                               : QString();
        // An empty kind means the row has none of the three recorded openers; rows of the
        // ToolBarStd menu are left out too.
        if (kind.isEmpty() || QLatin1String(c.Menu) == QLatin1String("ToolBarStd"))
            continue;
        EXPECT_EQ(click(QString::fromLatin1(c.Item)),
                  (Opened{kind, QString::fromUtf8(c.Target), QString::fromUtf8(c.FormName), c.RightType}))
            << c.Item;
        ++checked;
    }
    // Guards against passing emptily: if the table shrank or the filter skipped too much, the loop
    // alone would still succeed.
    EXPECT_GT(checked, 140);
}

TEST_F(MainCommandTable, TheTableSaysWhatEachItemOpens)
{
    const struct { const char *item; Opened expected; } cases[] = {
        {"NAccountOption", {"form", "TAccountOption", "AccountOption", 12}},
        {"NDataAdv", {"form", "TDataAdv", "DATAADV", 12}},
        {"NOnlineUser", {"form", "TQmUserClient", "", 0}},
        {"NQmModule", {"form", "TItemTypeModule", "QmModule", 12}},
        {"NItem_TelIncomingGys", {"form", "TItem_TelIncoming", "Item_TelIncoming2", 6}},
        {"MItem_MsgTemplet", {"item", "Item_MsgTemplet", "", 12}},
        {"NHpdanItemEdit3", {"form", "TItem_Hpdan", "HpdanItemEdit3", 6}},
        {"NHpdanEx", {"form", "TItem_HpdanEx", "HpdanEx", 6}},
        {"NItem_JHType", {"item", "Item_JhType", "", 12}},
        {"NItem_Gysdan", {"form", "TItem_Gysdan", "ITEM_GYSDAN", 6}},
        {"NGysdan9", {"form", "TItem_Gysdan", "ITEM_GYSDAN9", 6}},
        {"NItem_PayOut", {"item", "Item_Payout", "", 6}},
        {"NBillXSDepute", {"form", "TBillXS", "BillXSDepute", 6}},
        {"NBillXSDepure", {"form", "TBillXS", "BillXSDepure", 6}},
        {"NBillXSDepay", {"form", "TBillXS", "BillXSDepay", 6}},
        {"NBillPdMachStock2", {"form", "TBillPdMachStock", "", 6}},
        {"NVInventoryQc", {"query", "InventoryQc", "", 6}},
        {"N107", {"query", "QYKHYSKFLOW", "", 6}},
        {"NQyAccountFlowMx", {"query", "QyAccountFlowMx", "", 6}},
        {"NItem_WorkProcedure", {"item", "Item_WorkProc", "", 6}},
        {"NItem_PosRuns", {"form", "TItem_PosRuns", "", 12}},
        {"NKHVIPSaveGift", {"item", "KHVIPSaveGift", "", 0}},
        {"Nitem_KhVipCards", {"form", "TItem_Khdan", "KhVIPInfo", 6}},
        {"NPosDayStat", {"form", "TPosDayStat", "PosDayStat", 6}},
        {"NQyXSMX", {"query", "QyXSMX", "", 6}},
        {"NQyHpSerial", {"form", "TQyHpSerial", "", 0}},
        {"NItem_Color", {"item", "Item_Color", "", 6}},
        {"NItem_Size", {"item", "Item_Size", "", 6}},
        {"NItem_KhdanWarr", {"form", "TItem_KhdanWarr", "", 6}},
        // Items that act as another item.
        {"MBillHpListStru2", {"form", "TBillHpListStru", "", 6}},
        {"NItem_Hpdan2", {"form", "TItem_Hpdan", "", 6}},
        // Items without a handler.
        {"NBillPdMachBack", {"none", "", "", -1}},
        {"mItem_SendProject", {"none", "", "", -1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(click(QString::fromLatin1(c.item)), c.expected) << c.item;
}

TEST_F(MainCommandTable, GoodsWithoutADefaultUnitOpenTheUnitList)
{
    // Both locals are captured by reference, so flipping hasDefault later changes the answer
    // without setting a new responder.
    QStringList queries;
    bool hasDefault = false;
    answerRows([&](const QString &sql) {
        queries << sql;
        return hasDefault ? QList<QVariantMap>{{{"IdenCol", 1}}} : QList<QVariantMap>{};
    });
    EXPECT_EQ(click("NItem_Hpdan"), (Opened{"item", "ITEM_BZDW", "", 12}));
    EXPECT_EQ(boxes, QStringList{"InfoMain2"});
    // Compared before the second click, since this list is never cleared; the exact match also
    // proves that the first click ran just this one query.
    EXPECT_EQ(queries, QStringList{"Select IdenCol From Item_bzdw Where DefaId=1"});
    hasDefault = true;
    EXPECT_EQ(click("NItem_Hpdan"), (Opened{"form", "TItem_Hpdan", "", 6}));
}

TEST_F(MainCommandTable, ReportItemsAreBuiltFromTheModuleRows)
{
    // A main window whose first show reads these modules.
    delete main.data();
    QList<QVariantMap> modules;
    // A key is its parent's key plus one segment, such as 023MQyXSMX-; the item is then found by
    // the part after the digits, MQyXSMX, and its query is QyXSMX.
    auto module = [&](const QString &key, const QString &parent, const QString &text, bool fav = false) {
        modules << QVariantMap{{"Key_", key}, {"Parent", parent}, {"Text", text}, {"IsNaviRptShow", fav ? 1 : 0}};
    };
    module("005NReport-026MBillXsRpt-", "005NReport-", "销售报表");
    module("005NReport-026MBillXsRpt-023MQyXSMX-", "005NReport-026MBillXsRpt-", "1.销售明细表", true);
    module("005NReport-026MBillXsRpt-024MQyXSHZ-", "005NReport-026MBillXsRpt-", "销售汇总表");
    module("005NReport-076MOTHER-", "005NReport-", "其它报表");
    module("005NReport-076MOTHER-001MQyOther-", "005NReport-076MOTHER-", "其它");
    // Both queries get the full list, so the stub does not filter by the favourite flag.
    answerRows([&](const QString &sql) {
        return sql.contains("FROM QmModule a") || sql.contains("IsNaviRptShow =1") ? modules : QList<QVariantMap>{};
    });
    main = CreateInfoMain();
    QTest::qWait(20);

    ASSERT_NE(main->Item("MQyXSMX"), nullptr);
    // A number already in the text is replaced, not doubled: "1." becomes "&1.". The unnumbered
    // second row gets "&2.", and counting restarts at 1 under the next parent.
    EXPECT_EQ(main->Item("MQyXSMX")->text(), "&1.销售明细表");
    EXPECT_EQ(main->Item("MQyXSHZ")->text(), "&2.销售汇总表");
    EXPECT_EQ(main->Item("MQyOther")->text(), "&1.其它");
    EXPECT_EQ(click("MQyXSMX"), (Opened{"query", "QyXSMX", "", 6}));

    // The favourite menu's item of the same module opens the same query.
    main->PopupMenuRptPopup();
    EXPECT_EQ(click("QQyXSMX"), (Opened{"query", "QyXSMX", "", 6}));
}

TEST_F(MainCommandTable, TenModulesOrMorePadTheNumbers)
{
    delete main.data();
    QList<QVariantMap> modules{{{"Key_", "005NReport-026MBillXsRpt-"}, {"Parent", "005NReport-"}, {"Text", "销售报表"}}};
    // Each %1 in a string takes the same value: i = 1 gives the key segment 101MQyXS101- and the
    // text "1.报表1".
    for (int i = 1; i <= 10; ++i)
        modules << QVariantMap{{"Key_", QString("005NReport-026MBillXsRpt-%1MQyXS%1-").arg(100 + i)},
                               {"Parent", "005NReport-026MBillXsRpt-"},
                               {"Text", QString("%1.报表%1").arg(i)}};
    answerRows([&](const QString &sql) {
        return sql.contains("FROM QmModule a") ? modules : QList<QVariantMap>{};
    });
    main = CreateInfoMain();
    ASSERT_NE(main->Item("MQyXS101"), nullptr);
    // With ten entries, single digits get a leading space to line up with "10"; the two-entry menu
    // in the test above has none.
    EXPECT_EQ(main->Item("MQyXS101")->text(), " &1.报表1");
    EXPECT_EQ(main->Item("MQyXS110")->text(), "&10.报表10");
}

// A branch account set keeps its sales and stock reports but loses the
// purchase reports' sub-menu, found by the menu's own name.
TEST_F(MainCommandTable, BranchAccountSetsLoseThePurchaseReports)
{
    delete main.data();
    const QList<QVariantMap> modules{
        {{"Key_", "005NReport-026MBillXsRpt-"}, {"Parent", "005NReport-"}, {"Text", "销售报表"}},
        {{"Key_", "005NReport-026MBillXsRpt-023MQyXSMX-"}, {"Parent", "005NReport-026MBillXsRpt-"}, {"Text", "销售明细表"}},
        {{"Key_", "005NReport-000MBillCGRpt-"}, {"Parent", "005NReport-"}, {"Text", "进货报表"}},
        {{"Key_", "005NReport-000MBillCGRpt-010MQyJHMX-"}, {"Parent", "005NReport-000MBillCGRpt-"}, {"Text", "进货明细表"}}};
    answerRows([&](const QString &sql) {
        return sql.contains("FROM QmModule a") ? modules : QList<QVariantMap>{};
    });
    // Must precede CreateInfoMain, so that the window is built under the branch settings.
    larktest::ChangeSettings([](TQmAppSettings &a) {
        a.SysBaseCkbh = QStringLiteral("CK01");
        a.SysAccountType = 5;
    });
    main = CreateInfoMain();
    QTest::qWait(20);
    // Put back before the assertions, because a failing ASSERT returns at once and would leave the
    // branch settings to later tests.
    larktest::ChangeSettings([&](TQmAppSettings &a) {
        a.SysBaseCkbh.clear();
        a.SysAccountType = 0;
    });
    ASSERT_NE(main->Menu("MBillCGRpt"), nullptr);
    // The sub-menu still exists and can be looked up; it is lost to the user by hiding its menu
    // action.
    EXPECT_FALSE(main->Menu("MBillCGRpt")->menuAction()->isVisible());
    ASSERT_NE(main->Menu("MBillXsRpt"), nullptr);
    EXPECT_TRUE(main->Menu("MBillXsRpt")->menuAction()->isVisible());
}
