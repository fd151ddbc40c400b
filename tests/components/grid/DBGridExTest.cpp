// The dictionary column set-up: its rules as tables, and a grid over local
// rows set up from local dictionary rows.
#include "components/TestApp.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/PopupCheckList.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmGridExport.h"
#include "core/QmPubUtils.h"
#include "core/SysDataFx.h"
#include "platform/db/DataSource.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Field.h"
#include "platform/grid/GridModel.h"

#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using dbtest::fieldDef;
using db::FieldType;
using db::Variant;

namespace {

// Checks the dictionary column set-up at two levels. The GridExRules tests call the rule functions
// directly with tables of inputs and expected answers. The GridExForm tests fill a data set with
// goods rows and another with dictionary rows, call InitGridColumns and read the result back from
// the grid, its footers, an export file and the phrase popup. The order matters there: setStru
// replaces the dictionary rows first, then InitGridColumns applies them. Field names are compared
// in column order, with hidden columns left out unless a test asks for them.
QStringList titles(const TDBGridQm &grid, bool visibleOnly = true)
{
    QStringList out;
    for (int c = 0; c < grid.columnCountEx(); ++c)
        if (!visibleOnly || grid.columnVisible(c))
            out << grid.column(c).fieldName;
    return out;
}

}  // namespace

TEST(GridExRules, RightsHideTheirColumns)
{
    // Each object switches on one right only, so a hidden column can be traced to a single flag;
    // the untouched one is the control.
    TGridRights none;
    TGridRights cost;
    cost.HideCost = true;
    TGridRights jhPrice;
    jhPrice.PrHideJHPrice = true;
    TGridRights jhAmount;
    jhAmount.PrHideJHAmount = true;
    TGridRights xsPrice;
    xsPrice.PrHideXSPrice = true;
    TGridRights xsAmount;
    xsAmount.PrHideXSAmount = true;
    TGridRights profit;
    profit.PrHideProfit = true;
    TGridRights customer;
    customer.PrHideCustomer = true;
    TGridRights supplier;
    supplier.PrHideSupplier = true;
    TGridRights sj2;
    sj2.D_SJ2 = true;
    TGridRights types;
    types.PrHideHpTypes = true;
    // The purchase amount right together with account type 5. PsReinforceMx hides J_JE only for
    // this pair; the right alone leaves it visible.
    TGridRights reinforce = jhAmount;
    reinforce.SysAccountType = 5;
    // Many rows differ from a neighbour in one input. With the purchase amount right J_JE is
    // hidden in JHMx but stays in XSMx, where j_kcje goes instead. RateMl is hidden and RateMl2 is
    // not, so that name is not matched as a mere prefix. Tel is hidden for the Khdan table but not
    // for XS. A new rule should bring both a hidden and a visible case.
    const struct {
        // Held by reference, so the rights objects above must outlive this table.
        const TGridRights &rights;
        const char *alias, *table, *name;
        bool hidden;
    } cases[] = {
        {none, "HpdanSelect", "Hpdan", "Cost_Price", false},
        {cost, "HpdanSelect", "Hpdan", "Cost_Price", true},
        {cost, "XSMx", "XSMx", "J_JEML", true},
        {cost, "XSMx", "XSMx", "D_SJ", false},
        {jhPrice, "XSMx", "", "D_JH", true},
        {jhPrice, "XSMx", "", "D_DJ", false},
        {jhPrice, "JHMx", "", "D_DJ", true},
        {jhPrice, "QYJHOrder", "", "ZK", true},
        {jhAmount, "JHMx", "", "J_JE", true},
        {jhAmount, "XSMx", "", "J_JE", false},
        {jhAmount, "XSMx", "", "j_kcje", true},
        {jhAmount, "PsReinforceMx", "", "J_JE", false},
        {reinforce, "PsReinforceMx", "", "J_JE", true},
        {xsPrice, "XSMx", "", "D_DJ01", true},
        {xsPrice, "HpdanSelect", "", "D_DJ", false},
        {xsPrice, "HpdanSelect", "", "D_Price", true},
        {xsPrice, "POSPSMX", "", "D_SJ", false},
        {xsPrice, "PosSelectHpUnit", "", "ZK", false},
        {xsPrice, "POSBill", "", "ZK", true},
        {xsAmount, "QYXSOrder", "", "J_JE", true},
        {xsAmount, "POSPSMX", "", "J_JE", false},
        {xsAmount, "JHMx", "", "J_JE", false},
        {profit, "XSMx", "", "J_JEMLSum", true},
        {profit, "XSMx", "", "RateMl", true},
        {profit, "XSMx", "", "RateMl2", false},
        {customer, "KhdanSelect", "Khdan", "Tel", true},
        {customer, "XS", "XS", "Tel", false},
        {supplier, "HpdanSelect", "Hpdan", "sccd", true},
        {sj2, "HpdanSelect", "", "D_SJ2", true},
        {sj2, "HpdanSelect", "", "D_SJ1", false},
        {types, "HpdanSelect", "", "LbType_HpText", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GridExHiddenByRights(QString::fromLatin1(c.alias), QString::fromLatin1(c.table),
                                       QString::fromLatin1(c.name), c.rights),
                  c.hidden)
            << c.alias << " " << c.name;

    // The cost rule: without the right everywhere, with it only in shop-bound goods lists.
    TQmApplication app;
    // A default application object does not have the cost right, so cost starts out hidden.
    EXPECT_TRUE(GridRightsOf(app, nullptr, QStringLiteral("XSMx")).HideCost);
    app.PrViewCostPrice = true;
    EXPECT_FALSE(GridRightsOf(app, nullptr, QStringLiteral("HpdanSelect")).HideCost);
    app.RgCkType = 1;
    // The alias is written with a small h on purpose: the goods list is recognised whatever the
    // case. With RgCkType at 1 cost is hidden here in spite of the right, while XSMx on the next
    // line still shows it.
    EXPECT_TRUE(GridRightsOf(app, nullptr, QStringLiteral("hpdanSelect")).HideCost);
    EXPECT_FALSE(GridRightsOf(app, nullptr, QStringLiteral("XSMx")).HideCost);
}

TEST(GridExRules, WidthsCaptionsAndFrozenCounts)
{
    // The 77 passed in below is the width for date columns, which the caller works out from its
    // font, so NDate gives back 77. Either the money type or the name can lead to 90: j_kcje gets
    // it with no type at all. A name that meets no rule, such as Hpbh, gets 80.
    const struct {
        const char *name, *type;
        int width;
    } widths[] = {
        {"J_JE", "money", 90}, {"j_kcje", "", 90}, {"BZ_Hpdan", "nvarchar", 160}, {"hpmc", "", 160},
        {"Itemmc", "", 160},   {"NDate", "datetime", 77}, {"Hpbh", "nvarchar", 80},
    };
    for (const auto &w : widths)
        EXPECT_EQ(GridExDefaultWidth(QString::fromLatin1(w.name), QString::fromLatin1(w.type), 77), w.width) << w.name;

    // Three captions compete, and each step adds a stronger one without clearing the weaker: the
    // user's own beats the language caption, which beats the plain one.
    TStruFieldRow row;
    row.Caption = QStringLiteral("数量");
    EXPECT_EQ(GridExCaption(row, false), QStringLiteral("数量"));
    row.CaptionLang = QStringLiteral("Qty");
    EXPECT_EQ(GridExCaption(row, false), QStringLiteral("Qty"));
    row.CaptionUser = QStringLiteral("发货数量");
    EXPECT_EQ(GridExCaption(row, false), QStringLiteral("发货数量"));
    // The flag turns the chosen caption into traditional characters; it does not change which
    // caption is chosen.
    EXPECT_EQ(GridExCaption(row, true), QStringLiteral("發貨數量"));

    // The text is what a user types. 0 to 8 are accepted, blanks around the number are ignored,
    // and 9 gets a different message from text that is no number.
    const struct {
        const char *text;
        const char *error;
        int value;
    } frozen[] = {{"8", "", 8}, {"0", "", 0}, {" 3 ", "", 3}, {"9", "表格固定列数不能超过8列！", -1},
                  {"abc", "输入无效!", -1}, {"", "输入无效!", -1}};
    for (const auto &f : frozen) {
        // Starts at -1 and must still read -1 after a refusal, so a caller can't mistake a refused
        // text for a count of 0.
        int value = -1;
        EXPECT_EQ(GridExFrozenColsError(QString::fromUtf8(f.text), value), QString::fromUtf8(f.error)) << f.text;
        EXPECT_EQ(value, f.value) << f.text;
    }
    // The count must be smaller than the number of columns: 2 of 3 fits, 3 of 3 does not, so at
    // least one column is left to scroll.
    EXPECT_TRUE(GridExFrozenColsFit(2, 3));
    EXPECT_FALSE(GridExFrozenColsFit(3, 3));

    // The first flag adds the ISMX=1 term. The object path is one accepted name and alias plus
    // field the other, and the terms are joined with or, so a phrase needs to meet only one of
    // them.
    EXPECT_EQ(TDBGridEx::MemoFilter(true, true, QStringLiteral("BillXS.SqlDetail.BZ_Mx"), QStringLiteral("XSMx"),
                                    QStringLiteral("BZ_Mx")),
              QStringLiteral("ISMX=1 or ObjectName='BillXS.SqlDetail.BZ_Mx' or ObjectName='XSMx.BZ_Mx'"));
    // An empty alias adds no second name, otherwise the filter would also look for '.B'.
    EXPECT_EQ(TDBGridEx::MemoFilter(false, true, QStringLiteral("F.D.B"), QString(), QStringLiteral("B")),
              QStringLiteral("ObjectName='F.D.B'"));
    // With both flags off the filter is empty, although a path and an alias are given.
    EXPECT_EQ(TDBGridEx::MemoFilter(false, false, QStringLiteral("F.D.B"), QStringLiteral("A"), QStringLiteral("B")),
              QString());
}

TEST(GridExRules, SizeColumnsStandBeforeTheirTotal)
{
    std::vector<grid::GridColumn> cols(2);
    cols[0].fieldName = QStringLiteral("Hpbh");
    cols[1].fieldName = QStringLiteral("S_Qty");
    cols[1].title = QStringLiteral("数量");
    // X_Rs01 looks like a size field, but there is no column X to stand before, so it must produce
    // nothing.
    const QStringList fields = {QStringLiteral("Hpbh"), QStringLiteral("S_Qty"), QStringLiteral("S_Qty_Rs01"),
                                QStringLiteral("S_Qty_Rs02"), QStringLiteral("S_Qty_Rs03"),
                                QStringLiteral("X_Rs01")};
    // The function changes cols in place and returns the size fields it added, in field order. The
    // callback supplies the caption, the same for each field here.
    const QStringList summed = GridExSizeColumns(cols, fields, [](const QString &) { return QStringLiteral("数量"); });
    EXPECT_EQ(summed, QStringList({QStringLiteral("S_Qty_Rs01"), QStringLiteral("S_Qty_Rs02"),
                                   QStringLiteral("S_Qty_Rs03")}));
    // Two columns plus three sizes. This has to be an ASSERT, because cols[4] is read below.
    ASSERT_EQ(cols.size(), 5u);
    const char *order[] = {"Hpbh", "S_Qty_Rs01", "S_Qty_Rs02", "S_Qty_Rs03", "S_Qty"};
    for (size_t i = 0; i < cols.size(); ++i)
        EXPECT_EQ(cols[i].fieldName, QString::fromLatin1(order[i]));
    // A size title is the caption, a bar and what follows _Rs in the field name: S_Qty_Rs01
    // becomes 数量|01. The total column is retitled 数量|合计, so all four share the part before the
    // bar.
    EXPECT_EQ(cols[1].title, QStringLiteral("数量|01"));
    EXPECT_EQ(cols[3].title, QStringLiteral("数量|03"));
    EXPECT_EQ(cols[1].width, 50);
    // Each size column sums its own field in the footer, not that of the total.
    EXPECT_EQ(cols[1].footerField, QStringLiteral("S_Qty_Rs01"));
    EXPECT_TRUE(cols[1].footerBold);
    EXPECT_EQ(cols[4].title, QStringLiteral("数量|合计"));
}

namespace {

// A list form whose grid shows 25 goods rows through dictionary rows.
struct GridExForm : ::testing::Test, AppFirst {
    QWidget form;
    TDataSetQm *rows = nullptr;
    TDataSetQm *stru = nullptr;
    db::DataSource *source = nullptr;
    TDBGridQm *grid = nullptr;

    // One dictionary row in short form; the defaults describe an ordinary visible text column, so
    // a test spells out only what differs.
    struct Row {
        const char *name, *caption;
        // 0 means that the dictionary sets no width and the default rules decide: Hpmc then gets
        // 160 and S_SL 80.
        int width = 0;
        const char *calc = "";
        // visible and sys fill Col_VisibleInGrid and Col_VisibleSys. Both must be true for a
        // column to appear; the tests switch each off in turn.
        bool visible = true;
        bool sys = true;
        const char *type = "nvarchar";
        // pick and keys are parallel lists split at semicolons: 否;是 with 0;1 shows 否 for 0 and 是
        // for 1.
        const char *pick = "";
        const char *keys = "";
    };

    void SetUp() override
    {
        QmApplicationInitialize();
        // Cost columns are visible by default in these tests; one that needs them hidden clears
        // the flag itself.
        QmApplication->PrViewCostPrice = true;
        // The object names matter: form, data set and field together make the key
        // ItemList.SqlList.BZ_Hp, under which phrases and options are looked up. Renaming one of
        // them breaks the phrase test.
        form.setObjectName(QStringLiteral("ItemList"));
        rows = new TDataSetQm(&form, QStringLiteral("SqlList"));
        rows->setQmAlias(QStringLiteral("HpdanSelect"));
        db::DataPacket p;
        p.fields = {fieldDef("Hpbh", FieldType::WideString, 20), fieldDef("Hpmc", FieldType::WideString, 40),
                    fieldDef("S_SL", FieldType::BCD, 0, 18, 2), fieldDef("Cost_Price", FieldType::BCD, 0, 18, 2),
                    fieldDef("NDate", FieldType::DateTime), fieldDef("StopUse", FieldType::Integer),
                    fieldDef("Secret", FieldType::WideString, 10)};
        // Codes are padded to two digits, H00 to H24. Each row has an S_SL of 1.5, so the 25 rows
        // add up to 37.5, the sum expected in the footer.
        for (int i = 0; i < 25; ++i)
            p.rows.push_back({Variant(QStringLiteral("H%1").arg(i, 2, 10, QLatin1Char('0'))),
                              Variant(QStringLiteral("货%1").arg(i)), Variant(1.5), Variant(2.0),
                              Variant(db::DateTime{45000.0}), Variant(i % 2), Variant(QStringLiteral("s"))});
        rows->SetData(p);
        stru = new TDataSetQm(&form, QStringLiteral("StruField"));
        // The order differs from that of the data fields, so the columns can be seen to follow the
        // dictionary. Missing has no field in the rows and Secret is switched off by sys; neither
        // may become a column.
        setStru({{"Hpmc", "名称"},
                 {"Hpbh", "编号", 100},
                 {"S_SL", "数量", 0, "SUM"},
                 {"Cost_Price", "成本价"},
                 {"NDate", "日期", 0, "", true, true, "datetime"},
                 {"StopUse", "停用", 0, "", true, true, "int", "否;是", "0;1"},
                 {"Missing", "缺"},
                 {"Secret", "系统", 0, "", true, false}});
        rows->setStruField(stru);
        source = new db::DataSource(&form);
        source->setDataSet(rows);
        grid = new TDBGridQm(&form);
        grid->setObjectName(QStringLiteral("DBGridQm1"));
        grid->setGeometry(0, 0, 900, 300);
        grid->setDataSource(source);
        // The footer tests read their texts from this one row.
        grid->setFooterRowCount(1);
        form.resize(920, 320);
        form.show();
    }
    // The application object is shared by the whole program, so its contents are reset and the
    // pointer stays valid. Without this, a right changed in one test would carry over into the
    // next.
    void TearDown() override { *QmApplication = TQmApplication(); }

    // Replaces all dictionary rows. Col_ID is counted up from 1 in list order, so the order of the
    // list is the column order. The tests call InitGridColumns afterwards to bring the grid in
    // line.
    void setStru(const std::vector<Row> &list)
    {
        db::DataPacket s;
        // The values pushed below are matched to these fields by position, so a field added here
        // needs its value at the same place in each row.
        s.fields = {fieldDef("Col_ID", FieldType::Integer),           fieldDef("Col_Name", FieldType::WideString, 40),
                    fieldDef("Col_TableName", FieldType::WideString, 40), fieldDef("Col_TypeName", FieldType::WideString, 40),
                    fieldDef("Col_Caption", FieldType::WideString, 40), fieldDef("Col_CaptionUser", FieldType::WideString, 40),
                    fieldDef("Col_VisibleSys", FieldType::Boolean),     fieldDef("Col_VisibleInGrid", FieldType::Boolean),
                    fieldDef("Col_ReadOnly", FieldType::Boolean),       fieldDef("Col_Width", FieldType::Integer),
                    fieldDef("Col_CalcType", FieldType::WideString, 10), fieldDef("Col_PickList", FieldType::WideString, 40),
                    fieldDef("Col_KeyList", FieldType::WideString, 40)};
        int id = 0;
        for (const Row &r : list)
            s.rows.push_back({Variant(++id), Variant(QString::fromUtf8(r.name)), Variant(QStringLiteral("Hpdan")),
                              Variant(QString::fromUtf8(r.type)), Variant(QString::fromUtf8(r.caption)),
                              Variant(QString()), Variant(r.sys), Variant(r.visible), Variant(false), Variant(r.width),
                              Variant(QString::fromUtf8(r.calc)), Variant(QString::fromUtf8(r.pick)),
                              Variant(QString::fromUtf8(r.keys))});
        stru->SetData(s);
    }
};

}  // namespace

TEST_F(GridExForm, ColumnsFollowTheDictionaryAndTheRights)
{
    GridEx().InitGridColumns(grid);
    EXPECT_EQ(titles(*grid), QStringList({"Hpmc", "Hpbh", "S_SL", "Cost_Price", "NDate", "StopUse"}));
    const int hpbh = grid->columnOfField(QStringLiteral("Hpbh"));
    EXPECT_EQ(grid->column(hpbh).title, QStringLiteral("编号"));
    EXPECT_EQ(grid->column(hpbh).width, 100);
    EXPECT_EQ(grid->column(grid->columnOfField(QStringLiteral("Hpmc"))).width, 160);
    EXPECT_EQ(grid->column(grid->columnOfField(QStringLiteral("S_SL"))).width, 80);
    // The date width is that of a sample text in the grid's own font plus 6 pixels. It is computed
    // because it varies with the machine's fonts.
    EXPECT_EQ(grid->column(grid->columnOfField(QStringLiteral("NDate"))).width,
              grid->fontMetrics().horizontalAdvance(QStringLiteral("9999-00-88")) + 6);
    const grid::GridColumn &stop = grid->column(grid->columnOfField(QStringLiteral("StopUse")));
    EXPECT_EQ(stop.pickList, QStringList({"否", "是"}));
    EXPECT_EQ(stop.keyList, QStringList({"0", "1"}));
    EXPECT_EQ(stop.dropDownRows, 12);

    // Footers: the position under the first column, the sum under a SUM column.
    rows->setRecNo(3);
    QApplication::processEvents();
    EXPECT_EQ(grid->footerText(0), QStringLiteral("3/25"));
    // The sum comes from an aggregate on the data set, which is added by hand here; the footer is
    // then invalidated so that its text is worked out again. 25 rows of 1.5 give 37.5, after three
    // leading spaces.
    rows->AggregatesAdd(QStringLiteral("S_SL"), QStringLiteral("SUM(S_SL)"));
    grid->invalidateFooter();
    EXPECT_EQ(grid->footerText(grid->columnOfField(QStringLiteral("S_SL"))), QStringLiteral("   37.5"));
    // Hpbh is neither the first column nor a SUM column, so its footer stays empty.
    EXPECT_EQ(grid->footerText(hpbh), QString());

    // A user without the cost right, and a column the dictionary hides later.
    QmApplication->PrViewCostPrice = false;
    // NDate and StopUse have no row in this dictionary, and S_SL has one with visible off.
    setStru({{"Hpmc", "名称"},
             {"Hpbh", "编号", 100},
             {"S_SL", "数量", 0, "SUM", false},
             {"Cost_Price", "成本价"}});
    GridEx().InitGridColumns(grid);
    // Columns that are already in the grid but have no dictionary row are kept and move to the
    // front, ahead of those that follow the dictionary.
    EXPECT_EQ(titles(*grid), QStringList({"NDate", "StopUse", "Hpmc", "Hpbh"}));
    // The two ways of hiding differ: S_SL, switched off in the dictionary, is gone from the grid,
    // while Cost_Price, hidden by the missing right, is still there but invisible. Code that walks
    // the columns must therefore check columnVisible.
    EXPECT_EQ(titles(*grid, false), QStringList({"NDate", "StopUse", "Hpmc", "Hpbh", "Cost_Price"}));

    // What the rights hide on screen stays out of the user's exports too.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.csv"));
    ExportGridToFile(*grid, file, TGridExportType::Csv);
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(exported.readAll());
    // Finding a visible column's title proves that the export wrote its heading, so the two
    // absences below mean something.
    EXPECT_TRUE(text.contains(QStringLiteral("编号")));
    EXPECT_FALSE(text.contains(QStringLiteral("成本价")));
    EXPECT_FALSE(text.contains(QStringLiteral("Cost_Price")));
}

TEST_F(GridExForm, AnEmptyGridSkipsHiddenRowsAndKeepsFormColumnsInFront)
{
    // Stands for a column the form brings along itself; it has no dictionary row and must stay in
    // front.
    std::vector<grid::GridColumn> cols(1);
    cols[0].fieldName = QStringLiteral("StopUse");
    grid->setColumns(cols);
    setStru({{"Hpbh", "编号"}, {"Hpmc", "名称", 0, "", false}, {"S_SL", "数量"}});
    GridEx().InitGridColumns(grid);
    EXPECT_EQ(titles(*grid, false), QStringList({"StopUse", "Hpbh", "S_SL"}));

    // A placeholder column without a field is taken by the first row.
    std::vector<grid::GridColumn> placeholder(1);
    // The blank field name marks the column as free. The first row, Hpbh, takes it over, so the
    // grid ends with two columns and not three.
    grid->setColumns(placeholder);
    GridEx().InitGridColumns(grid);
    EXPECT_EQ(titles(*grid, false), QStringList({"Hpbh", "S_SL"}));
}

namespace {

// Replaces the whole contents of a data set, fields included; an empty row list leaves it with
// fields but no records.
void setRows(TDataSetQm *ds, QList<db::FieldDef> fields, std::vector<std::vector<Variant>> rows)
{
    db::DataPacket p;
    p.fields = std::move(fields);
    p.rows = std::move(rows);
    ds->SetData(p);
}

}  // namespace

TEST_F(GridExForm, RemarkColumnsOfferTheirPhrasesOrAMultiSelectButton)
{
    // Provides the phrase and option sets that InitGridColumns reads, so it has to exist before
    // the first call and last until the popup has closed.
    TSysData data;
    // The first phrase matches by form, data set and field, the second by alias and field. The
    // third belongs to another form and must not be offered, even though its ISMX is 1.
    setRows(data.DataSetByName(QStringLiteral("SqlMemo")),
            {fieldDef("MemoText", FieldType::WideString, 50), fieldDef("ObjectName", FieldType::WideString, 80),
             fieldDef("ISMX", FieldType::Integer)},
            {{Variant(QStringLiteral("易碎")), Variant(QStringLiteral("ItemList.SqlList.BZ_Hp")), Variant(0)},
             {Variant(QStringLiteral("加急")), Variant(QStringLiteral("HpdanSelect.BZ_Hp")), Variant(0)},
             {Variant(QStringLiteral("他人")), Variant(QStringLiteral("Other.SqlList.BZ_Hp")), Variant(1)}});
    const QList<db::FieldDef> optionFields = {fieldDef("OptionName", FieldType::WideString, 100),
                                              fieldDef("zdrbh", FieldType::WideString, 20),
                                              fieldDef("OptionValue", FieldType::WideString, 100)};
    TDataSetQm *options = data.DataSetByName(QStringLiteral("SqlAccountOption"));
    // No options at first, so the column starts as a plain pick list.
    setRows(options, optionFields, {});
    // The goods rows are extended by one field, and each row gets a value for it, so that rows and
    // fields keep the same length.
    db::DataPacket p = rows->Data();
    p.fields << fieldDef("BZ_Hp", FieldType::WideString, 100);
    for (auto &r : p.rows)
        r.push_back(Variant(QString()));
    rows->SetData(p);
    setStru({{"Hpbh", "编号"}, {"BZ_Hp", "备注"}});

    GridEx().InitGridColumns(grid);
    int note = grid->columnOfField(QStringLiteral("BZ_Hp"));
    // The index is used on the next line, so a missing column has to end the test here.
    ASSERT_GE(note, 0);
    EXPECT_EQ(grid->column(note).pickList, QStringList({"易碎", "加急"}));
    EXPECT_TRUE(grid->column(note).editButtons.empty());

    // With the account option the column gets a button that checks phrases off a list.
    setRows(options, optionFields,
            {{Variant(QStringLiteral("ItemList.SqlList.BZ_Hp.MultiSelect")), Variant(QStringLiteral("")), Variant(QStringLiteral("1"))}});
    // Emptied first, so the note column is built anew under the option and not carried over from
    // the first set-up.
    grid->setColumns({});
    GridEx().InitGridColumns(grid);
    // Looked up again, because the columns have been rebuilt.
    note = grid->columnOfField(QStringLiteral("BZ_Hp"));
    ASSERT_EQ(grid->column(note).editButtons.size(), 1u);
    // The button replaces the pick list; a column never has both here.
    EXPECT_TRUE(grid->column(note).pickList.isEmpty());
    grid->setFocus();
    // The chosen phrases go into the current record, so row and column are settled before the
    // button is clicked.
    rows->First();
    grid->setSelectedColumn(note);
    // Has to be set up before the click, because the field is read as soon as clickEditButton
    // returns and the popup must have been answered by then.
    whenShown<TQmPopupCheckList>([](TQmPopupCheckList &popup) {
        auto *list = popup.findChild<QListWidget *>(QStringLiteral("CheckListBox"));
        ASSERT_EQ(list->count(), 2);
        // Ticked in reverse on purpose: the text is joined with semicolons in list order, not in
        // the order of ticking, and so reads 易碎;加急.
        list->item(1)->setCheckState(Qt::Checked);
        list->item(0)->setCheckState(Qt::Checked);
        popup.QmBtnOk->click();
    });
    grid->clickEditButton(note);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("BZ_Hp")).asString(), QStringLiteral("易碎;加急"));
}
