// The goods list of the demo firm through the real larksrv, opened the way the
// main window's goods command opens it.
#include "GoodsSupport.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmLabelSearch.h"
#include "core/QmAccountOption.h"
#include "core/QmFormClasses.h"
#include "core/QmModulePower.h"
#include "core/SysPublicFx.h"
#include "masterdata/Item_HpdanFr.h"
#include "documents/QmItemDataPanel.h"
#include "platform/db/Field.h"
#include "platform/ui/Exceptions.h"
#include "support/GridColumns.h"

#include <QCheckBox>
#include <QTabWidget>

namespace {

// Unlike a fixture that opens its list in SetUp, this one leaves the opening to each test, because
// options, settings and extra goods have to be in place before the list is built.
class GoodsList : public mdtest::Goods
{
protected:
    static TItem_Hpdan *openByCommand() { return openGoods(); }

    static QStringList visibleColumns(TDBGridQm *grid) { return larktest::VisibleGridColumns(*grid); }


    // Reads the current row as text, so the result changes with every move of the cursor.
    static QString field(TQmItemData *list, const char *name)
    {
        return list->SqlItem->FieldByName(QLatin1String(name)).asString();
    }
};

}  // namespace

// Columns, footers and frozen columns from the dictionary and the options,
// for a manager and for a user who may not see costs.
TEST_F(GoodsList, TheCommandOpensTheListWithItsColumnsFootersAndFrozenColumns)
{
    // Set before the list opens, which is when the frozen columns are taken from it; the second
    // half of the test sets 0 and opens a new list.
    SetOption(QStringLiteral("Item_Hpdan.DBGridQm1.FrozenCols"), QStringLiteral("2"));
    TItem_Hpdan *list = openByCommand();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Name(), QStringLiteral("Item_Hpdan"));
    // The window's name and the alias of its dataset differ: the window is Item_Hpdan, the alias
    // HpdanItemEdit.
    EXPECT_EQ(list->SqlItem->QmAlias(), QStringLiteral("HpdanItemEdit"));
    EXPECT_EQ(list->Caption(), QStringLiteral("货品资料"));
    ASSERT_TRUE(list->SqlItem->Active());
    // Goods in state 9 are left out of the list, so they are left out of the expected count too.
    const int goods = serverText(QStringLiteral("SELECT count(*) FROM Hpdan WHERE StopUse<>9")).toInt();
    EXPECT_EQ(list->SqlItem->RecordCount(), goods);
    const QStringList shown = visibleColumns(list->DBGridQm1);
    EXPECT_EQ(shown.mid(0, 3), QStringList({"Hpbh", "Hpmc", "py"}));
    for (const char *f : {"Cost_Price", "D_JH", "GysMaster", "KCXX", "StopUse"})
        EXPECT_TRUE(shown.contains(QLatin1String(f))) << f;
    for (const char *f : {"ColorGroup", "SizeGroup", "BarcodeType"})
        EXPECT_FALSE(shown.contains(QLatin1String(f))) << f;
    EXPECT_EQ(list->DBGridQm1->frozenColumns(), 2);
    EXPECT_TRUE(ItemDataPanelControl(list->DBPanelEdit1, QStringLiteral("Cost_Price")));

    // The footer counts the rows and sums the stock minimum.
    double kcxx = 0;
    for (list->SqlItem->First(); !list->SqlItem->Eof(); list->SqlItem->Next())
        kcxx += list->SqlItem->FieldByName(QStringLiteral("KCXX")).asFloat();
    // The loop above left the cursor at the end. Row 2 gives the footer a known position, shown as
    // position/count.
    list->SqlItem->setRecNo(2);
    list->DBGridQm1->invalidateFooter();
    EXPECT_EQ(list->DBGridQm1->footerText(list->DBGridQm1->columnOfField(QStringLiteral("Hpbh"))),
              QStringLiteral("2/%1").arg(goods));
    // The expected sum goes through the field's own display format, so the check holds whatever
    // number of decimals is set there.
    EXPECT_EQ(list->DBGridQm1->footerText(list->DBGridQm1->columnOfField(QStringLiteral("KCXX"))),
              QStringLiteral("   ")
                  + db::formatFloat(list->SqlItem->FieldByName(QStringLiteral("KCXX")).displayFormat(), kcxx));
    // The units of the units page's pick list; the stopped state in colour.
    const int unit = list->DBGridQm1->columnOfField(QStringLiteral("HpUnit"));
    EXPECT_TRUE(list->DBGridQm1->column(unit).pickList.contains(QStringLiteral("个")));
    EXPECT_EQ(list->DefaultHpUnit, QStringLiteral("个"));
    // The first list goes before the rights change, so that the next one is built entirely under
    // the new settings.
    delete list;

    // A user without cost rights sees neither costs nor purchase prices.
    larktest::ChangeSettings([](TQmAppSettings &s) { s.PrViewCostPrice = false; });
    SetOption(QStringLiteral("Item_Hpdan.DBGridQm1.FrozenCols"), QStringLiteral("0"));
    TItem_Hpdan *clerk = openByCommand();
    ASSERT_TRUE(clerk);
    const QStringList restricted = visibleColumns(clerk->DBGridQm1);
    EXPECT_FALSE(restricted.contains(QStringLiteral("Cost_Price")));
    EXPECT_FALSE(restricted.contains(QStringLiteral("D_JH")));
    // D_SJ0 stays visible, which shows that only the cost and purchase columns were taken away and
    // not every price.
    EXPECT_TRUE(restricted.contains(QStringLiteral("D_SJ0")));
    // The edit panel is checked apart from the grid, since a figure hidden only in the grid could
    // still be read there.
    EXPECT_FALSE(ItemDataPanelControl(clerk->DBPanelEdit1, QStringLiteral("Cost_Price")));
    EXPECT_FALSE(ItemDataPanelControl(clerk->DBPanelEdit1, QStringLiteral("D_JH")));
    EXPECT_TRUE(ItemDataPanelControl(clerk->DBPanelEdit1, QStringLiteral("D_SJ0")));
    EXPECT_EQ(clerk->DBGridQm1->frozenColumns(), 0);
}

// The quick search finds code, name and pinyin; typed quotes stay text.
TEST_F(GoodsList, QuickSearchTakesTypedTextAsText)
{
    // The row is stored before the list opens, so it is part of the full count. Its name holds a
    // quote and its pinyin is in capitals, which the search cases below rely on.
    ExecSQL(QStringLiteral("INSERT INTO Hpdan (Hpbh, Hpmc, py, HpUnit, IdenGuid) VALUES (:P1, :P2, :P3, :P4, :P5)"),
            {QStringLiteral("QT001"), QStringLiteral("O'Neil 奶茶"), QStringLiteral("ONEILNC"), QStringLiteral("杯"),
             NewGuid()});
    TItem_Hpdan *list = openByCommand();
    ASSERT_TRUE(list);
    const int all = list->SqlItem->RecordCount();
    struct Case {
        const char *typed;
        int rows;  // -1: at least one, and fewer than all
    };
    // The last text would list every row if it reached the SQL as SQL; as
    // text only its quote finds the one row that holds one.
    const Case cases[] = {{"O'Neil", 1}, {"'", 1}, {"QT00", 1}, {"oneil", 1}, {"可乐", -1}, {"' OR 1=1 --", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        list->DBEditSearch->setText(QString::fromUtf8(c.typed));
        list->QmLabelSearch->DoExecute(list->QmLabelSearch);
        ASSERT_TRUE(list->SqlItem->Active());
        if (c.rows < 0) {
            EXPECT_GT(list->SqlItem->RecordCount(), 0);
            EXPECT_LT(list->SqlItem->RecordCount(), all);
        } else {
            EXPECT_EQ(list->SqlItem->RecordCount(), c.rows);
        }
        // A count of one could be the wrong record, so the hit is checked by its code as well.
        if (c.rows == 1)
            EXPECT_EQ(field(list, "Hpbh"), QStringLiteral("QT001"));
    }
    // An empty search text must bring back the full list, not keep the last condition.
    list->DBEditSearch->clear();
    list->QmLabelSearch->DoExecute(list->QmLabelSearch);
    EXPECT_EQ(list->SqlItem->RecordCount(), all);
}

// A new goods record: the defaults of its list, its base unit row stored with
// it, and the field rules of size, cost and category serial.
TEST_F(GoodsList, NewGoodsTakeTheirDefaultsAndKeepTheirBaseUnit)
{
    TItem_Hpdan *list = openByCommand();
    ASSERT_TRUE(list);
    startEditing(list);
    list->QmBtnAddNewClick(list->QmBtnAddNew);
    // Fatal, because everything below types into the new record and would otherwise change an
    // existing one.
    ASSERT_EQ(list->SqlItem->State(), db::DataSetState::Insert);
    EXPECT_EQ(field(list, "HpUnit"), QStringLiteral("个"));
    EXPECT_EQ(field(list, "HpCalcTypeBase"), QStringLiteral("0"));
    EXPECT_EQ(field(list, "BarcodeType"), QStringLiteral("9"));
    const QString code = field(list, "Hpbh");
    // The expected code is worked out from the highest stored one of kind 0. This has to happen
    // before the Post, after which the highest code could be the new one itself.
    EXPECT_EQ(code, ItemNextCode(serverText(QStringLiteral("SELECT Max(Hpbh) FROM Hpdan WHERE HpCalcTypeBase=0"))));
    EXPECT_FALSE(field(list, "IdenGuid").isEmpty());

    list->SqlItem->FieldByName(QStringLiteral("Hpmc")).setText(QStringLiteral("测试地板"));
    // Pack sizes that do not fit their pack units are not taken.
    list->SqlItem->FieldByName(QStringLiteral("Ggxh")).setText(QStringLiteral("1*6"));
    list->SqlItem->FieldByName(QStringLiteral("UnitPack")).setText(QStringLiteral("件*片"));
    EXPECT_THROW(list->SqlItem->FieldByName(QStringLiteral("Ggxh")).setText(QStringLiteral("12*6")), ui::Exception);
    EXPECT_THROW(list->SqlItem->FieldByName(QStringLiteral("UnitPack")).setText(QStringLiteral("件")), ui::Exception);
    // A refused value must leave the earlier one in the field.
    EXPECT_EQ(field(list, "Ggxh"), QStringLiteral("1*6"));
    EXPECT_EQ(field(list, "UnitPack"), QStringLiteral("件*片"));
    list->SqlItem->FieldByName(QStringLiteral("HpUnit")).setText(QStringLiteral("㎡"));
    list->SqlItem->FieldByName(QStringLiteral("HpLen")).setText(QStringLiteral("2000"));
    list->SqlItem->FieldByName(QStringLiteral("HpWidth")).setText(QStringLiteral("1500"));
    // The unit was set to ㎡ first, so the area is 2000 * 1500 / 1000000 = 3.
    EXPECT_DOUBLE_EQ(list->SqlItem->FieldByName(QStringLiteral("HpArea")).asFloat(), 3);
    list->SqlItem->FieldByName(QStringLiteral("D_JH")).setText(QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(list->SqlItem->FieldByName(QStringLiteral("Cost_Price")).asFloat(), 12) << "a new record takes the price as cost";
    list->SqlItem->FieldByName(QStringLiteral("D_SJ0")).setText(QStringLiteral("18.5"));
    list->SqlItem->Post();
    // The cursor leaves the posted record before the server is asked, so that the record is stored
    // by then.
    list->SqlItem->First();
    EXPECT_EQ(serverText(QStringLiteral("SELECT Hpmc FROM Hpdan WHERE Hpbh=:P1"), {code}), QStringLiteral("测试地板"));
    // The goods reach the pickers of the bills through their base unit row.
    EXPECT_EQ(serverText(QStringLiteral("SELECT UnitName FROM HpdanEx WHERE Hpbh=:P1 AND UnitBasic=1"), {code}),
              QStringLiteral("㎡"));
    EXPECT_EQ(serverText(QStringLiteral("SELECT D_SJ0 FROM HpdanEx WHERE Hpbh=:P1 AND UnitBasic=1"), {code}).toDouble(),
              18.5);

    // A later price change reaches the base unit row too.
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(code)));
    list->SqlItem->Edit();
    list->SqlItem->FieldByName(QStringLiteral("D_SJ0")).setText(QStringLiteral("19"));
    list->SqlItem->Post();
    list->SqlItem->First();
    EXPECT_EQ(serverText(QStringLiteral("SELECT D_SJ0 FROM HpdanEx WHERE Hpbh=:P1 AND UnitBasic=1"), {code}).toDouble(), 19);

    // A stored record in use takes a new purchase price but keeps its cost.
    ExecSQL(QStringLiteral("UPDATE Hpdan SET StopUse=1 WHERE Hpbh=:P1"), {code});
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(code)));
    list->SqlItem->Edit();
    list->SqlItem->FieldByName(QStringLiteral("D_JH")).setText(QStringLiteral("13"));
    // The purchase price is now 13 while the cost stays at the 12 it was given when the record was
    // new.
    EXPECT_DOUBLE_EQ(list->SqlItem->FieldByName(QStringLiteral("Cost_Price")).asFloat(), 12);
    list->SqlItem->Cancel();
}

TEST_F(GoodsList, KindsByListAndCodesByCategorySerial)
{
    // The user's kind is set to 6 for the whole test, so that it competes with the kind given by
    // the first list's name and decides alone in the second.
    larktest::ChangeSettings([](TQmAppSettings &s) { s.RgHpCalcType = 6; });
    auto *raw = open<TItem_Hpdan>(QStringLiteral("HpdanItemEdit5"));
    EXPECT_EQ(raw->SqlItem->QmAlias(), QStringLiteral("HpdanItemEdit5"));
    EXPECT_EQ(raw->Caption(), QStringLiteral("原材料资料"));
    // The kind column names every kind the lists hold, not only the goods'.
    const grid::GridColumn &kind = raw->DBGridQm1->column(raw->DBGridQm1->columnOfField(QStringLiteral("HpCalcTypeBase")));
    // Keys and names are parallel lists. A missing key gives index -1, for which value returns an
    // empty string, so the check fails with the key named instead of reading out of range.
    for (const auto &[key, name] : {std::pair{"5", "原材料"}, {"6", "半成品"}, {"7", "辅料"}})
        EXPECT_EQ(kind.pickList.value(kind.keyList.indexOf(QLatin1String(key))), QString::fromUtf8(name)) << key;
    startEditing(raw);
    raw->QmBtnAddNewClick(raw->QmBtnAddNew);
    EXPECT_EQ(field(raw, "HpCalcTypeBase"), QStringLiteral("5")) << "the list's kind, whatever the user's";
    // The unfinished record is dropped before the list is deleted, so that no pending insert is
    // left.
    raw->SqlItem->Cancel();
    delete raw;

    auto *goods = open<TItem_Hpdan>(QStringLiteral("Item_Hpdan"));
    startEditing(goods);
    goods->QmBtnAddNewClick(goods->QmBtnAddNew);
    EXPECT_EQ(field(goods, "HpCalcTypeBase"), QStringLiteral("6")) << "the user's kind";
    goods->SqlItem->Cancel();

    // Codes by category serial: no category, no new record.
    goods->PiHpdanHpbhSerialType = 2;
    EXPECT_THROW(goods->QmBtnAddNewClick(goods->QmBtnAddNew), ui::Exception);
    // The refusal must come before the dataset enters insert state, or a half-made record would
    // stay open.
    EXPECT_NE(goods->SqlItem->State(), db::DataSetState::Insert);
    // These two fields stand for the chosen category; a new record takes the value into the named
    // field.
    goods->STypeFieldName = QStringLiteral("LbType_Hp");
    goods->STypeValue = QStringLiteral("001-001-");
    goods->QmBtnAddNewClick(goods->QmBtnAddNew);
    ASSERT_EQ(goods->SqlItem->State(), db::DataSetState::Insert);
    EXPECT_EQ(field(goods, "LbType_Hp"), QStringLiteral("001-001-"));
    // The key's digits 001001 are followed by 0001, the first serial at a width of four.
    EXPECT_EQ(field(goods, "Hpbh"), QStringLiteral("0010010001"));
    EXPECT_FALSE(field(goods, "LbType_HpText").isEmpty()) << "the category's name comes with its key";
    goods->SqlItem->Cancel();
}

TEST_F(GoodsList, ListedGoodsAreNotDeletedAndTheStockPageShowsWarehouses)
{
    // The two goods differ in what matters here by TimeMyShop alone: SHOP01 has a listing time and
    // must be kept, SHOP02 has none and may go.
    ExecSQL(QStringLiteral("INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, TimeMyShop, IdenGuid) VALUES ('SHOP01', '商城货品', '个', "
                           "'2026-03-01', :P1)"),
            {NewGuid()});
    ExecSQL(QStringLiteral("INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, IdenGuid) VALUES ('SHOP02', '未上架货品', '个', :P1)"),
            {NewGuid()});
    TItem_Hpdan *list = openByCommand();
    ASSERT_TRUE(list);
    startEditing(list);
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("SHOP01"))));
    EXPECT_THROW(list->QmBtnDeleteClick(list->QmBtnDelete), ui::Exception);
    // The refusal alone is not enough; the row must still be on the server.
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh='SHOP01'")), QStringLiteral("1"));
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("SHOP02"))));
    list->QmBtnDeleteClick(list->QmBtnDelete);
    // The server is asked right after the click with no move in between, so the delete itself has
    // to reach it.
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh='SHOP02'")), QStringLiteral("0"));

    // The stopped state in colour.
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("SHOP01"))));
    list->SqlItem->Edit();
    // The state is set in the open record because the list does not load goods in state 9. The
    // Cancel below keeps it from being stored.
    list->SqlItem->FieldByName(QStringLiteral("StopUse")).setAsInteger(9);
    grid::CellParams params;
    // The cell handler is called directly with the column and its field, and hands the colour back
    // through params.
    list->DBGridQm1GetCellParams(list->DBGridQm1->columnOfField(QStringLiteral("StopUse")),
                                 &list->SqlItem->FieldByName(QStringLiteral("StopUse")), params);
    EXPECT_EQ(params.fontColor, QColor(Qt::red));
    list->SqlItem->Cancel();

    // Stock per warehouse of the current goods.
    const QString stocked = serverText(QStringLiteral("SELECT Hpbh FROM vInvenMx WHERE S_KCSL > 0 ORDER BY Hpbh"));
    ASSERT_FALSE(stocked.isEmpty());
    // The goods are made current before the page is changed, as the stock query is opened for the
    // current record.
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(stocked)));
    list->PageControl1->setCurrentWidget(list->TabSheet3);
    ASSERT_TRUE(list->SqlInven->Active());
    // The expected count takes in every stock row of the goods, including those with no quantity
    // left.
    EXPECT_EQ(list->SqlInven->RecordCount(),
              serverText(QStringLiteral("SELECT count(*) FROM vInvenMx WHERE Hpbh=:P1"), {stocked}).toInt());
    // The column index is negative when the grid has no such column, so this checks that the
    // warehouse column is there.
    EXPECT_GE(list->DBGridInven->columnOfField(QStringLiteral("Ckmc")), 0);
}
