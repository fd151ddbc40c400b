/*
 * Checks the logic behind the pop-up pickers, the date button, the quantity panel and the shared
 * menus. The first tests call plain functions that turn an alias, a form name or a quantity into
 * SQL or numbers, and compare the result with literal values. The widget tests call ensureApp
 * first, build the controls on the stack or by hand, and read back the text they show. The period
 * menu is one shared object, so the global PopupDateButton has to name the button a menu item
 * fills, and MyLocale.LoginDate supplies the day its periods are counted from. The stock terminal
 * test swaps the receiver program for a small shell script in a temporary folder.
 */
#include "components/TestApp.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/PopSelectScpcFr.h"
#include "components/pickers/PopSelectUnitFr.h"
#include "components/grid/PopupCheckList.h"
#include "components/buttons/QmSPBtnDate.h"
#include "components/edits/QtyPanel.h"
#include "components/menus/SysPublicMenus.h"
#include "core/QmApplicationFx.h"
#include "core/QmPubUtils.h"
#include "core/SysPublicFx.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QListWidget>
#include <QMenu>
#include <gtest/gtest.h>

// Each row pairs a table alias with the limits of one user and the full statement expected. The
// comparison is exact, so double blanks, the \r\n and the mixed case of names in the literals are
// part of the expectation; tidying them on one side alone fails the test.
TEST(CategoryPopup, WhereTextFollowsTheTableAndTheUsersRestrictions)
{
    TQmApplication app;
    const QString none;
    // Several aliases read the same CkType table and differ only in their conditions.
    // CkTypeBillPSReinforce without limits asks for CkType=0, for instance, while the same alias
    // with RgCkbh1 "01" asks for that key itself or keys below it outside three types.
    struct Case {
        const char *table;
        // Sets the limits on a fresh user; nullptr means a user without limits. Allowed and barred
        // prefixes combine: RgLbType_Kh "01" with RgLbType_KhLimit "0102" keeps the keys that
        // start with 01 but drops those that start with 0102.
        std::function<void(TQmApplication &)> restrict;
        // The whole statement, not a fragment. For Cktype1 with RgCkbh1 "02" it takes the keys
        // below 02 and leaves out 02 itself, whereas CkType5 with "01" keeps 01 among its results.
        const char *sql;
    } cases[] = {
        {"HPTYPE", nullptr, "SELECT HPTYPE.* From HPTYPE"},
        {"HPTYPE", [](TQmApplication &a) { a.RgLbtype_HpEdit = QStringLiteral("01;02"); },
         "SELECT HPTYPE.* From HPTYPE WHERE ( HpType.Key_ Like '01%' or HpType.Key_ Like '02%' )"},
        {"KHType", [](TQmApplication &a) { a.RgLbType_Kh = QStringLiteral("01"); a.RgLbType_KhLimit = QStringLiteral("0102"); },
         "SELECT KHType.* From KHType WHERE (KhType.Key_ Like '01%') and  not (KhType.Key_ Like '0102%')"},
        {"AreaType", [](TQmApplication &a) { a.RgAreaType_Kh = QStringLiteral("03"); },
         "SELECT AreaType.* From AreaType WHERE AreaType.Key_ Like '03%'"},
        {"RyFDType", nullptr,
         "SELECT RyFDType.* From RyFDType WHERE Key_ not in ('01-', '02-', '03-', '04-', '05-', '06-', '07-', '08-', '09-')"},
        {"CkType", nullptr, "SELECT Cktype.* From CkType WHERE CkType.StopUse=0"},
        {"Cktype0", [](TQmApplication &a) { a.RgCkbh1 = QStringLiteral("01"); a.RgCkbh2 = QStringLiteral("02"); },
         "SELECT Cktype.* From CkType WHERE CkType.StopUse=0 and (CkType.Key_ Like '01%' or CkType.Key_ Like '02%')"},
        {"CkTypeBillPSReinforce", nullptr, "SELECT Cktype.* From CkType WHERE CkType.StopUse=0 and CkType=0"},
        {"CkTypeBillPSReinforce", [](TQmApplication &a) { a.RgCkbh1 = QStringLiteral("01"); },
         "SELECT Cktype.* From CkType WHERE CkType.StopUse=0 and (CkType.Key_='01' or (Cktype.Key_ like '01%' and CkType not in "
         "(13,22,32)))"},
        {"CkTypeBillPSDepure", [](TQmApplication &a) { a.RgCkbh1 = QStringLiteral("0101"); a.RgCkParent = 1; a.RgCkParentType = 2; },
         "SELECT Cktype.* From CkType WHERE CkType.StopUse=0 and (CkType.Key_='0101' or CkType.Key_='1' or Exists(SELECT IdenCol "
         "FROM CkType Tmp Where Tmp.Key_ = CkType.Key_ and Parent ='1' and CkType= 0))"},
        {"CkTypeBillPSDepute", [](TQmApplication &a) { a.RgCkType = 20; },
         "SELECT Cktype.* From CkType WHERE CkType.StopUse=0"},
        {"Cktype1", [](TQmApplication &a) { a.RgCkbh1 = QStringLiteral("02"); a.RgCkType = 20; },
         "SELECT Cktype.* From CkType WHERE CkType.StopUse=0 and  Key_ like '02%' and  Key_<>'02'"},
        {"Cktype1", nullptr,
         "SELECT Cktype.* From CkType\r\nCkType LEFT JOIN CkType B ON CkType.Parent=b.Key_  WHERE CkType.StopUse=0 and "
         "IsNull(b.Cktype,0)<>20 and IsNull(b.Cktype,0)<>30 and CkType.CkType<>0 "},
        {"cktype3", nullptr, "SELECT Cktype.* From CkType WHERE CkType.StopUse=0 and  CkType.Cktype >0 and CkType.StopUse =0"},
        {"CkType5", [](TQmApplication &a) { a.RgCkbh1 = QStringLiteral("01"); },
         "SELECT Cktype.* From CkType WHERE CkType.StopUse=0 and Cktype.StopUse=0 and Cktype.Key_ like '01%'"},
        {"CkType8", nullptr,
         "SELECT Cktype.* From CkType WHERE CkType.StopUse=0 and Key_ In (Select ckbh From PD Where IsPdEnd=0 )"},
    };
    // A new TQmApplication for each row keeps the limits of one case from reaching the next.
    for (const Case &c : cases) {
        TQmApplication user;
        // A std::function made from nullptr is empty, and calling it would throw
        // std::bad_function_call, so rows without limits skip the call.
        if (c.restrict)
            c.restrict(user);
        EXPECT_EQ(PopSelectItemTypeSQL(QLatin1String(c.table), user), QString::fromUtf8(c.sql)) << c.table;
    }
}

// The prefix filter takes keys separated by semicolons. Blank parts drop out, so "01; ;02" gives
// two conditions. The brackets follow the semicolon and not the number of keys: "01;" yields one
// bracketed condition, "01" a bare one. A quote in a key is doubled to stay inside the SQL
// literal.
TEST(CategoryPopup, PrefixFilterAndTheCategoryMaps)
{
    const struct {
        const char *values;
        const char *filter;
    } prefixes[] = {
        {"", ""},
        {"01", "HpType.Key_ Like '01%'"},
        {"01; ;02", "( HpType.Key_ Like '01%' or HpType.Key_ Like '02%' )"},
        {"01;", "( HpType.Key_ Like '01%' )"},
        {"0'1", "HpType.Key_ Like '0''1%'"},
    };
    for (const auto &p : prefixes)
        EXPECT_EQ(BuildPrefixFilter(QString::fromUtf8(p.values), QStringLiteral("HpType.Key_")), QString::fromUtf8(p.filter)) << p.values;

    // The lookups ignore the case of the alias, as KHDANSELECT and item_hpdanEx show. The number
    // picks among the category trees of one list: 2 on the customers leads to AreaType, while 1 on
    // the suppliers leads to GYSTYPE.
    EXPECT_EQ(GetItemTypeTable(QStringLiteral("item_hpdanEx"), 0), QStringLiteral("HPTYPE"));
    EXPECT_EQ(GetItemTypeTable(QStringLiteral("Gysdan"), 1), QStringLiteral("GYSTYPE"));
    EXPECT_EQ(GetItemTypeTable(QStringLiteral("KHDANSELECT"), 2), QStringLiteral("AreaType"));
    // An alias without a category tree gives an empty name instead of an error, so a caller has to
    // test for it.
    EXPECT_EQ(GetItemTypeTable(QStringLiteral("Item_Other"), 1), QString());
    EXPECT_EQ(GetLbTypeTable(QStringLiteral("lbtype_gys")), QStringLiteral("GysType"));
    EXPECT_EQ(GetLbTypeTable(QStringLiteral("RyDept")), QStringLiteral("Item_Dept"));
    // The same alias and number pair also leads to the key field of the category, here RyDept for
    // number 2 of RydanEx, and again an empty text where there is none.
    EXPECT_EQ(GetLbTypeKey(QStringLiteral("RydanEx"), 2), QStringLiteral("RyDept"));
    EXPECT_EQ(GetLbTypeKey(QStringLiteral("KhdanSelect"), 1), QStringLiteral("LbType_Kh"));
    EXPECT_EQ(GetLbTypeKey(QStringLiteral("QmFileEx2"), 1), QString());
}

// An empty alias ends in false from Execute and a null pointer from Find, so callers must check
// the result before using a window.
TEST(CategoryPopup, AnEmptyAliasMakesNoWindow)
{
    ensureApp();
    EXPECT_FALSE(PopSelectItemTypeExecute(nullptr, QString(), QStringLiteral("01")));
    EXPECT_EQ(PopSelectItemTypeFind(QString()), nullptr);
}

// Only the parts that vary are compared, with contains and endsWith, so the column lists may
// change without touching this test. The closing conditions and the join are fixed to the letter.
TEST(PickerQueries, BatchAndUnitQueriesFollowTheFormTheKindAndThePartner)
{
    // The second argument decides whether batches without stock are listed: false adds S_KCSL>0,
    // true leaves it out.
    const QString stock = PopSelectScpcSQL(QStringLiteral("BillJH"), false);
    EXPECT_TRUE(stock.endsWith(QStringLiteral(" WHERE Inventory.ckbh=:P1 and Inventory.hpbh=:P2  and Inventory.S_KCSL>0")));
    EXPECT_FALSE(PopSelectScpcSQL(QStringLiteral("BillJH"), true).contains(QStringLiteral("S_KCSL>0")));
    // The count form reads InventoryPD in place of Inventory and filters on <>0 instead of >0, so
    // negative quantities stay in the list. The lower-case form name is accepted as it is.
    const QString count = PopSelectScpcSQL(QStringLiteral("billpdbill"), false);
    EXPECT_TRUE(count.contains(QStringLiteral("from InventoryPD \r\n")));
    EXPECT_TRUE(count.contains(QStringLiteral("From InventoryCur group by")));
    EXPECT_TRUE(count.endsWith(QStringLiteral(" and InventoryPD.s_kcsl<>0")));

    // The kind chooses the default price column, D_JHPrice for JH and D_XSPrice for XS. With an
    // empty partner the statement goes straight from HpdanEx to the WHERE, without a price join.
    EXPECT_TRUE(PopSelectUnitSQL(QStringLiteral("JH"), QStringLiteral("HP001"), QString())
                    .endsWith(QStringLiteral(" D_Price=h.D_JHPrice \r\nFrom HpdanEx h\r\n WHERE h.hpbh ='HP001'")));
    EXPECT_TRUE(PopSelectUnitSQL(QStringLiteral("XS"), QStringLiteral("HP001"), QString()).contains(QStringLiteral(" D_Price=h.D_XSPrice ")));
    // With a partner the price table is joined by goods, unit and partner, and it is a LEFT JOIN
    // so that units without a partner price still appear. XSTH joins Price_Kh, JH joins Price_Gys.
    // The quote in K'1 is doubled.
    const QString partner = PopSelectUnitSQL(QStringLiteral("XSTH"), QStringLiteral("HP001"), QStringLiteral("K'1"));
    EXPECT_TRUE(partner.contains(QStringLiteral("LEFT JOIN Price_Kh Price on Price.hpbh = h.Hpbh and Price.HpUnitName=h.UnitName and "
                                                "Price.Itembh ='K''1' WHERE h.hpbh ='HP001'")));
    EXPECT_TRUE(PopSelectUnitSQL(QStringLiteral("JH"), QStringLiteral("HP001"), QStringLiteral("G1")).contains(QStringLiteral("Price_Gys")));
}

// SplitQty and SumQty are inverses: each row is split into levels, and the expected levels are
// summed back to the same quantity. In 1*10*12 the largest pack holds 120 and the middle one 12,
// so 250 becomes 2, 0 and 10, and 133 becomes 1, 1 and 1.
TEST(QtyPanel, SplitsTheStoredQuantityAndSumsTheTypedLevels)
{
    // Splitting an empty text gives a list with one empty entry, not an empty list. That is the
    // form in which goods without pack sizes reach the functions.
    auto list = [](const char *s) { return QString::fromUtf8(s).split(u'*'); };
    const struct {
        const char *ggxh;
        int levels;
        double qty;
        // From the largest pack to the smallest unit. A fraction stays in the last level, as 12.5
        // in packs of 12 shows as 1 and 0.5. Without pack sizes the whole quantity goes to the
        // first level.
        std::vector<double> shown;
    } cases[] = {
        {"1*10*12", 3, 250, {2, 0, 10}},
        {"1*10*12", 3, 133, {1, 1, 1}},
        {"1*12", 2, 12.5, {1, 0.5}},
        {"1*24", 2, 23, {0, 23}},
        {"1", 1, 7.25, {7.25}},
        {"", 2, 30, {30, 0}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TQtyPanel::SplitQty(c.qty, list(c.ggxh), c.levels), c.shown) << c.ggxh << " " << c.qty;
        EXPECT_DOUBLE_EQ(TQtyPanel::SumQty(c.shown, list(c.ggxh)), c.qty) << c.ggxh;
    }
    EXPECT_DOUBLE_EQ(TQtyPanel::SumQty({1, 1, 1}, list("1*10*12")), 133);
    // Without a pack size each level counts as single units, so 2 typed in the second level adds
    // 2.
    EXPECT_DOUBLE_EQ(TQtyPanel::SumQty({0, 2}, list("")), 2);
    // Which pack sizes convert the levels shown at all.
    const struct {
        const char *ggxh;
        int levels;
        // The first entry that can't convert, or empty when the levels can be used. Zero, negative
        // and non-numeric sizes are returned as written, and a size missing for a shown level is
        // returned as "?". The first entry is not a factor, so "x*12" passes.
        const char *unusable;
    } specs[] = {
        {"1*10*12", 3, ""}, {"1*12", 2, ""}, {"", 1, ""},           {"1*0", 2, "0"},
        {"1*盒", 2, "盒"},  {"1", 2, "?"},   {"1*10*-2", 3, "-2"}, {"x*12", 2, ""},
    };
    for (const auto &c : specs)
        EXPECT_EQ(TQtyPanel::UnusablePackSize(list(c.ggxh), c.levels), QString::fromUtf8(c.unusable)) << c.ggxh;
}

// The value is the begin text, an equals sign and the end text, but it is wholly empty while both
// editors are empty. With only a begin date the sign remains, as in "2024-05-01=".
TEST(DateButton, ValueIsBeginEqualsEndAndSetValueShowsTheLastIncludedMoment)
{
    ensureApp();
    TDBDateTimeEditQm begin;
    TDBDateTimeEditQm end;
    TQmSPBtnDate button;
    button.QmDateBegin = &begin;
    button.QmDateEnd = &end;
    EXPECT_EQ(button.GetValue(), QString());
    begin.setText(QStringLiteral("2024-05-01"));
    EXPECT_EQ(button.GetValue(), QStringLiteral("2024-05-01="));
    button.SetValue(QStringLiteral("2024-05-01=2024-05-31"));
    EXPECT_EQ(begin.text(), QStringLiteral("2024-05-01"));
    EXPECT_EQ(end.text(), QStringLiteral("2024-05-31"));
    // The display format of the end editor decides how the end is written. With a time in it, a
    // bare end date is extended to 23:59:59 so that the last day is included; the format must be
    // set before SetValue, which reads it.
    end.setProperty("DisplayFormat", QStringLiteral("yyyy-MM-dd HH:mm"));
    button.SetValue(QStringLiteral("2024-05-01=2024-05-31"));
    EXPECT_EQ(end.text(), QStringLiteral("2024-05-31 23:59:59"));
    EXPECT_EQ(button.GetValue(), QStringLiteral("2024-05-01=2024-05-31 23:59:59"));
}

// MonthItemDate gives the last day of the numbered month in the year of the working date, so month
// 2 of 2024 is the 29th.
TEST(SharedMenus, MonthItemsAndQuickWarningConditions)
{
    EXPECT_EQ(MonthItemDate(QDate(2024, 5, 10), 2), QDate(2024, 2, 29));
    EXPECT_EQ(MonthItemDate(QDate(2023, 5, 10), 12), QDate(2023, 12, 31));
    // The data set name is what remains after the two-character prefix and the trailing digits are
    // cut: NNKhVIPInfo21 becomes KhVIPInfo. The warning hint item has no data set and gives an
    // empty text.
    EXPECT_EQ(QuickWarnDataSet(QStringLiteral("N2VInventoryMx")), QStringLiteral("VInventoryMx"));
    EXPECT_EQ(QuickWarnDataSet(QStringLiteral("NNKhVIPInfo21")), QStringLiteral("KhVIPInfo"));
    EXPECT_EQ(QuickWarnDataSet(QStringLiteral("NQmWarningHint")), QString());
    const QDateTime work(QDate(2024, 5, 10), QTime(9, 30));
    const QDateTime closed(QDate(2024, 3, 31), QTime(0, 0));
    using C = std::vector<TWarnCondition>;
    // The range runs from the closing date to the working moment plus the given days. The start at
    // midnight is written as a date alone, the end with its time.
    EXPECT_EQ(QuickWarnConditions(QStringLiteral("NNQYXSYSKMX"), work, 0, closed),
              (C{{QStringLiteral("khysmx.fkday"), QStringLiteral("2024-03-31=2024-05-10 09:30:00"), {}, {}},
                 {QStringLiteral("KhYsMx.j_jewf"), QStringLiteral("0"), {}, QStringLiteral("<>")}}));
    const C orders = QuickWarnConditions(QStringLiteral("NNQyJHOrderMx"), work, 3, closed);
    // An assertion, because the lines below index the list and must not run on a shorter one.
    ASSERT_EQ(orders.size(), 5u);
    EXPECT_EQ(orders[0].text, QString());
    // Three days ahead of May 10, 09:30 gives May 13 at the same time.
    EXPECT_EQ(orders[3].text, QStringLiteral("2024-03-31=2024-05-13 09:30:00"));
    EXPECT_EQ(orders[4], (TWarnCondition{QStringLiteral("OrderState"), QStringLiteral("3"), {}, {}}));
    EXPECT_EQ(QuickWarnConditions(QStringLiteral("N3VInventoryMx"), work, 0, closed),
              (C{{QStringLiteral("InventoryState"), QStringLiteral("6"), {}, {}}}));
}

TEST(SharedMenus, PeriodItemsFillTheButtonsEditorsAgainstTheWorkingDate)
{
    ensureApp();
    // The application object is global and may already exist from another test, so it is created
    // only when absent.
    if (!QmApplication)
        QmApplicationInitialize();
    CreateSysPublic();
    // A fixed working date makes the periods independent of the clock; May 15 lies mid-month, so
    // this month and last month differ from the day ranges at both ends.
    MyLocale.LoginDate = QDateTime(QDate(2024, 5, 15), QTime(0, 0));
    QMenu *menu = SharedMenu(QStringLiteral("PopupMenuSelectDate"));
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            captions << a->text();
    EXPECT_EQ(captions, QStringList({"今天", "昨天", "最近二天", "最近三天", "本周", "上周", "下周", "本月", "上月", "下月", "本年",
                                     "上年", "本期", "清除"}));
    TDBDateTimeEditQm begin;
    TDBDateTimeEditQm end;
    TQmSPBtnDate button;
    // The button hands out the shared menu itself and not a copy, which is why the menu needs
    // PopupDateButton to know whom to fill.
    EXPECT_EQ(button.QmPopupMenu(), menu);
    button.QmDateBegin = &begin;
    button.QmDateEnd = &end;
    QObject *executed = nullptr;
    // Records the sender, to show that OnExecute receives the menu action and not the button.
    button.OnExecute = [&](QObject *s) { executed = s; };
    const struct {
        const char *item;
        bool withTime;
        const char *begin;
        const char *end;
    } cases[] = {
        {"NItemDate7", false, "2024-05-01", "2024-05-31"},
        {"NItemDate8", false, "2024-04-01", "2024-04-30"},
        {"NItemDate2", false, "2024-05-14", "2024-05-14"},
        {"NItemDate1", true, "2024-05-15 00:00:00", "2024-05-15 23:59:59"},
    };
    for (const auto &c : cases) {
        // Both editors get the format of the case on each pass, otherwise a time format would stay
        // on for the next one.
        end.setProperty("DisplayFormat", c.withTime ? QStringLiteral("yyyy-MM-dd HH:mm") : QString());
        begin.setProperty("DisplayFormat", c.withTime ? QStringLiteral("yyyy-MM-dd HH:mm") : QString());
        // Must be set before every trigger, since a period item resets it to null once it has
        // filled the editors.
        PopupDateButton = &button;
        QAction *item = menu->findChild<QAction *>(QLatin1String(c.item));
        ASSERT_NE(item, nullptr) << c.item;
        item->trigger();
        EXPECT_EQ(begin.text(), QLatin1String(c.begin)) << c.item;
        EXPECT_EQ(end.text(), QLatin1String(c.end)) << c.item;
        EXPECT_EQ(executed, item);
        EXPECT_EQ(PopupDateButton, nullptr);
    }
    PopupDateButton = &button;
    menu->findChild<QAction *>(QStringLiteral("NItemDateClea"))->trigger();
    EXPECT_EQ(begin.text(), QString());
    EXPECT_EQ(button.GetValue(), QString());
    // Clearing leaves the button set.
    EXPECT_EQ(PopupDateButton, &button);
    // The locale object outlives this test, so the working date is taken back.
    MyLocale.LoginDate = QDateTime();
}

// The phrases of the text keep their order and come first, checked, even one the list doesn't
// offer, such as the second here. A phrase in both places appears once, and the remaining choices
// follow unchecked in their own order.
TEST(PopupCheckList, TextsPhrasesComeFirstCheckedThenTheOthers)
{
    ensureApp();
    PendingFormName = QStringLiteral("QmPopupCheckList");
    TQmPopupCheckList *list = CreateForm(new TQmPopupCheckList(nullptr));
    list->Fill({QStringLiteral("易碎"), QStringLiteral("加急"), QStringLiteral("防潮")}, QStringLiteral("防潮;自提"));
    QStringList shown;
    // Folds each row into its text plus a sign for the check state, so one comparison covers
    // order, text and state.
    for (int i = 0; i < list->CheckListBox->count(); ++i)
        shown << list->CheckListBox->item(i)->text() + (list->CheckListBox->item(i)->checkState() == Qt::Checked ? u'+' : u'-');
    EXPECT_EQ(shown, QStringList({"防潮+", "自提+", "易碎-", "加急-"}));
    EXPECT_EQ(list->Checked(), QStringList({"防潮", "自提"}));
    EXPECT_EQ(list->CheckListBox->dragDropMode(), QAbstractItemView::InternalMove);
    delete list;
}

// Covers three outcomes: no receiver, a receiver that writes data, and one that ends well but
// writes nothing. The first and the last must throw.
TEST(SharedMenus, StockTerminalRunsItsReceiverAfterDroppingTheLeftoverFile)
{
    ensureApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    try {
        StockTerminalReceive(dir.path());
        FAIL() << "a missing receiver runs";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("盘点机组件不存在!"));
    }
    // A leftover data file goes before the receiver runs; the receiver writes a new one.
    QFile leftover(dir.filePath(QStringLiteral("Database.txt")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("old\n");
    leftover.close();
    const QString receiver = dir.filePath(QStringLiteral("casiodt900recv.exe"));
    QFile script(receiver);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Ends with code 3 if the old file is still there, so success proves that it was removed
    // first. The relative name also proves that the receiver runs inside the given folder.
    script.write("#!/bin/sh\n[ -e Database.txt ] && exit 3\necho 'HP001,2' > Database.txt\n");
    script.close();
    // Without the execute permission the script couldn't be started; its first line names the
    // shell, so the .exe ending doesn't matter.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString data = StockTerminalReceive(dir.path());
    EXPECT_EQ(data, dir.filePath(QStringLiteral("Database.txt")));
    QFile got(data);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), QByteArray("HP001,2\n"));
    // A receiver that leaves nothing behind: no data.
    got.remove();
    // Opening for writing empties the same file and leaves its permissions, so the script stays
    // executable.
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nexit 0\n");
    script.close();
    EXPECT_THROW(StockTerminalReceive(dir.path()), std::exception);
}
