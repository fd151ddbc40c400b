// The field set-up from dictionary rows, the SELECT list it trims, the column
// macros, the text handlers and the copying of linked records, on local
// datasets.
#include "support/TestPaths.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEventFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/DbFixture.h"
#include "platform/db/Field.h"
#include "platform/ui/Exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

using db::FieldDef;
using db::FieldType;
using db::Variant;

namespace {

// BCD columns get a fixed precision of 18 and other types get 0, so callers pass only the scale:
// def("D_SJ", FieldType::BCD, 0, 2) is an 18-digit number with two decimals. For strings the third
// argument is the width.
FieldDef def(const char *name, FieldType type, int size = 0, int scale = 0)
{
    return dbtest::fieldDef(name, type, size, type == FieldType::BCD ? 18 : 0, scale);
}

// A dictionary companion with the columns the set-up reads.
struct StruRow {
    // Rows are written as positional braces, so the order of these members is part of every table
    // below; a new one belongs at the end. Only name and caption have no default, and a row that
    // stops after them is a visible, unfixed column of Hpdan without sum or link.
    const char *name;
    const char *caption;
    const char *calcType = "";
    const char *linkField = "";
    bool visibleInGrid = true;
    bool visibleInEdit = true;
    bool fix = false;
    const char *table = "Hpdan";
    const char *captionUser = "";
    bool calcPack = false;
};

// Creates the dictionary dataset and posts one record per row, numbered from 1 in the order given.
// The row's name goes into both Col_Name and Col_FieldName, and Col_VisibleSys is true for every
// row, so visibility varies only through the grid and edit flags.
void fillStru(TDataSetQm &stru, const std::vector<StruRow> &rows)
{
    stru.FieldDefs = {def("Col_ID", FieldType::Integer),           def("Col_Name", FieldType::WideString, 100),
                      def("Col_TableName", FieldType::WideString, 100), def("Col_FieldName", FieldType::WideString, 100),
                      def("Col_Caption", FieldType::WideString, 100), def("Col_CaptionUser", FieldType::WideString, 100),
                      def("Col_CalcType", FieldType::WideString, 20), def("Col_LinkField", FieldType::WideString, 100),
                      def("Col_VisibleSys", FieldType::Boolean),     def("Col_VisibleInGrid", FieldType::Boolean),
                      def("Col_VisibleInEdit", FieldType::Boolean),  def("Col_Fix", FieldType::Boolean),
                      def("Col_CalcPack", FieldType::Boolean)};
    stru.CreateDataSet();
    int id = 0;
    for (const StruRow &r : rows) {
        stru.Append();
        // Writes into the record that Append has just opened, so it may be used only between
        // Append and Post.
        auto set = [&](const char *f, const Variant &v) { stru.FieldByName(QString::fromLatin1(f)).setValue(v); };
        set("Col_ID", Variant(++id));
        set("Col_Name", Variant(QString::fromUtf8(r.name)));
        set("Col_TableName", Variant(QString::fromUtf8(r.table)));
        set("Col_FieldName", Variant(QString::fromUtf8(r.name)));
        set("Col_Caption", Variant(QString::fromUtf8(r.caption)));
        set("Col_CaptionUser", Variant(QString::fromUtf8(r.captionUser)));
        set("Col_CalcType", Variant(QString::fromUtf8(r.calcType)));
        set("Col_LinkField", Variant(QString::fromUtf8(r.linkField)));
        set("Col_VisibleSys", Variant(true));
        set("Col_VisibleInGrid", Variant(r.visibleInGrid));
        set("Col_VisibleInEdit", Variant(r.visibleInEdit));
        set("Col_Fix", Variant(r.fix));
        set("Col_CalcPack", Variant(r.calcPack));
        stru.Post();
    }
}

struct FieldSetup : ::testing::Test {
    QObject owner;
    TDataSetQm *ds = new TDataSetQm(&owner, QStringLiteral("SqlList"));
    TDataSetQm *stru = new TDataSetQm(&owner, QStringLiteral("StruRows"));

    void SetUp() override
    {
        QmApplicationInitialize();
        QmFieldSetupInitialize();
    }
    // The printing flag and the application object are global, and tests change both. Replacing
    // the whole object with a default-built one undoes every option a test set, and the set-up is
    // initialised again afterwards so that it works on the fresh object.
    void TearDown() override
    {
        IsReportPrinting = false;
        *QmApplication = TQmApplication();
        QmFieldSetupInitialize();
    }
    // The dictionary is filled and attached before the data columns are created. DataSetFieldInit
    // is not called here: a test adds its rows first and then calls it, and the SELECT list test
    // does without it.
    void open(QList<FieldDef> fields, const std::vector<StruRow> &rows)
    {
        fillStru(*stru, rows);
        ds->setStruField(stru);
        ds->FieldDefs = std::move(fields);
        ds->CreateDataSet();
    }
    // Posts one record from name and value pairs; columns that are not named get no value. The
    // cursor stays on the new record, which is why tests go back with First before they read.
    void row(std::initializer_list<std::pair<const char *, Variant>> values)
    {
        ds->Append();
        for (const auto &[f, v] : values)
            ds->FieldByName(QString::fromLatin1(f)).setValue(v);
        ds->Post();
    }
    // The reference is to the column, not to one record's value: what it reads changes when the
    // dataset moves to another row.
    db::Field &f(const char *name) { return ds->FieldByName(QString::fromLatin1(name)); }
};

}  // namespace

// A mask has three parts, for positive, negative and zero values. In these cases styles 0 and 1
// make the decimals optional, 2 and 3 always show them, and 5 is used with none. An even style
// ends in "#" and an odd one in "0", which decides how zero looks.
TEST(FieldSetupMask, StylesGiveTheirPictures)
{
    const struct {
        int style, decimals;
        const char *mask;
    } cases[] = {
        {0, 2, "#,##0.##;-#,##0.##;#"},
        {1, 2, "#,##0.##;-#,##0.##;0"},
        {2, 2, "#,##0.00;-#,##0.00;#"},
        {3, 3, "#,##0.000;-#,##0.000;0"},
        {5, 0, "#,##0.;-#,##0.;0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberDisplayMask(c.style, c.decimals), QString::fromLatin1(c.mask)) << c.style;
    EXPECT_EQ(db::formatFloat(NumberDisplayMask(2, 2), 1234.5), QStringLiteral("1,234.50"));
    // Zero is formatted by the third part alone: "#" has no digit it must show, so the text is
    // empty, while the "0" of style 1 prints a zero.
    EXPECT_EQ(db::formatFloat(NumberDisplayMask(2, 2), 0), QString());
    EXPECT_EQ(db::formatFloat(NumberDisplayMask(1, 2), 0), QStringLiteral("0"));
}

TEST_F(FieldSetup, FieldsTakeLabelsFormatsSumsOriginsAndHandlers)
{
    // Price and amount get different styles so that a format taken from the wrong option would
    // show: D_SJ must come out with style 2, J_JE with style 3, and S_SL with style 0 and its own
    // three decimals.
    QmApplication->App_Field_DisplayFormatPrice = 2;
    QmApplication->App_Field_DisplayFormatAmt = 3;
    FieldDef hpmc = def("Hpmc", FieldType::WideString, 100);
    hpmc.originTable = QStringLiteral("Hpdan");
    hpmc.originColumn = QStringLiteral("Hpmc");
    // S_SL_Rs01, CkName and Other have no dictionary row on purpose. The first must borrow the
    // caption of S_SL, and Other must fall back to its own column name.
    open({def("Hpbh", FieldType::WideString, 30), hpmc, def("D_SJ", FieldType::BCD, 0, 2),
          def("J_JE", FieldType::BCD, 0, 2), def("S_SL", FieldType::BCD, 0, 3), def("S_SL_Rs01", FieldType::BCD, 0, 3),
          def("NDate", FieldType::DateTime), def("Ckbh", FieldType::WideString, 20),
          def("CkName", FieldType::WideString, 50), def("Other", FieldType::Integer)},
         {{"Hpbh", "编号", "", "#Hpmc", true, true, false, "Hpdan", "货号"},
          {"Hpmc", "名称"},
          {"D_SJ", "单价"},
          {"J_JE", "金额", "sum"},
          {"S_SL", "数量", "SUM"},
          {"NDate", "日期"},
          {"Ckbh", "仓库", "", "CkName"}});
    // Dates count days from 1899-12-30, so 2.0 is 1900-01-01, which is shown as empty, and the
    // 45000.0 of the next row is 2023-03-15.
    row({{"Hpbh", Variant(QStringLiteral("A1"))}, {"Hpmc", Variant(QStringLiteral("螺丝"))},
         {"J_JE", Variant(10.5)}, {"S_SL", Variant(2.0)}, {"Ckbh", Variant(QStringLiteral("CK1"))},
         {"CkName", Variant(QStringLiteral("总仓"))}, {"NDate", Variant(db::DateTime{2.0})}});
    row({{"Hpbh", Variant(QStringLiteral("A2"))}, {"J_JE", Variant(4.5)}, {"S_SL", Variant(3.0)},
         {"NDate", Variant(db::DateTime{45000.0})}});
    DataSetFieldInit(*ds);

    EXPECT_EQ(f("Hpbh").displayLabel(), QStringLiteral("货号"));  // the user's own caption first
    EXPECT_EQ(f("Hpmc").displayLabel(), QStringLiteral("名称"));
    EXPECT_EQ(f("S_SL_Rs01").displayLabel(), QStringLiteral("数量"));  // a size column takes its base row
    EXPECT_EQ(f("Other").displayLabel(), QStringLiteral("Other"));
    EXPECT_EQ(f("D_SJ").displayFormat(), NumberDisplayMask(2, 2));
    EXPECT_EQ(f("J_JE").displayFormat(), NumberDisplayMask(3, 2));
    EXPECT_EQ(f("S_SL").displayFormat(), NumberDisplayMask(0, 3));
    // The typing rules of a quantity let a formula through but no minus sign; the sign handling
    // for typed numbers further down builds on this same set of characters.
    EXPECT_FALSE(f("S_SL").validChars().contains(QLatin1Char('-')));
    EXPECT_TRUE(f("S_SL").validChars().contains(QLatin1Char('*')));
    // The calculation type is matched whatever its case: J_JE says "sum" and S_SL says "SUM", and
    // both get an aggregate. D_SJ has none. The total of J_JE is 10.5 + 4.5 = 15.
    EXPECT_TRUE(ds->FindAggregate(QStringLiteral("J_JE")));
    EXPECT_TRUE(ds->FindAggregate(QStringLiteral("S_SL")));
    EXPECT_FALSE(ds->FindAggregate(QStringLiteral("D_SJ")));
    EXPECT_DOUBLE_EQ(ds->AggValue(QStringLiteral("J_JE")), 15.0);
    EXPECT_EQ(ds->inUpdateTable, QStringLiteral("Hpdan"));
    EXPECT_EQ(f("Hpmc").origin(), QStringLiteral("Hpdan.Hpmc"));  // the provider's stays
    EXPECT_EQ(f("Ckbh").origin(), QStringLiteral("Hpdan.Ckbh"));
    EXPECT_EQ(ds->Tag, 0);
    EXPECT_EQ(stru->Tag, 1);

    // Keys with their linked names: "#" shows the name alone.
    QmApplication->Event->EditState = [](const db::Field &, TFieldEditTest) { return TFieldEditState::Showing; };
    // The cursor is still on the second row after the appends. The first row has both linked
    // names, while the second has no Hpmc, which gives the key followed by a blank.
    ds->First();
    EXPECT_EQ(f("Hpbh").displayText(), QStringLiteral("螺丝"));
    EXPECT_EQ(f("Ckbh").displayText(), QStringLiteral("CK1 总仓"));
    EXPECT_EQ(f("NDate").displayText(), QString());  // 1900-01-01 is no date
    ds->Next();
    EXPECT_EQ(f("Hpbh").displayText(), QStringLiteral("A2 "));  // no name: the key and a blank
    EXPECT_EQ(f("NDate").displayText(), QStringLiteral("2023-03-15"));
    // While its cell is edited a key shows alone.
    QmApplication->Event->EditState = [](const db::Field &, TFieldEditTest) { return TFieldEditState::Editing; };
    ds->First();
    EXPECT_EQ(f("Hpbh").displayText(), QStringLiteral("A1"));

    // Typed text: strings are trimmed of ideographic blanks too.
    ds->Edit();
    f("Hpmc").setText(QStringLiteral("　螺母 "));
    EXPECT_EQ(f("Hpmc").asString(), QStringLiteral("螺母"));
    ds->Cancel();
}

TEST_F(FieldSetup, PackUnitsShowQuantitiesAndPricesPerPack)
{
    QmApplication->PiUseUnitPack = true;
    QmApplication->PiQmBillPriceByUnit = true;
    // calcPack is the last member, so it is set by name here instead of spelling out all the
    // defaults before it. Only the quantity carries it; the price and amount rows leave it false.
    StruRow qty{"S_SL", "数量"};
    qty.calcPack = true;
    open({def("UnitPack", FieldType::WideString, 50), def("Ggxh", FieldType::WideString, 50),
          def("S_SL", FieldType::BCD, 0, 2), def("D_DJ", FieldType::BCD, 0, 4), def("J_JE", FieldType::BCD, 0, 2)},
         {qty, {"D_DJ", "单价"}, {"J_JE", "金额"}});
    // The sizes 1*12*10 belong to the units in the same order: a 箱 holds 12 盒 and a 盒 holds 10 个,
    // so a 箱 is 120 个. 253 is then 2 x 120 + 1 x 10 + 3.
    row({{"UnitPack", Variant(QStringLiteral("箱*盒*个"))}, {"Ggxh", Variant(QStringLiteral("1*12*10"))},
         {"S_SL", Variant(253.0)}, {"D_DJ", Variant(0.25)}, {"J_JE", Variant(63.25)}});
    DataSetFieldInit(*ds);
    QmApplication->Event->EditState = [](const db::Field &, TFieldEditTest) { return TFieldEditState::Showing; };
    EXPECT_EQ(f("S_SL").displayText(), QStringLiteral("2箱1盒3个"));
    // The price per 盒 comes first, 0.25 x 10 = 2.5, followed by the price of the single piece. The
    // amount, 253 x 0.25 = 63.25, does not depend on the unit and stays a plain number.
    EXPECT_EQ(f("D_DJ").displayText(), QStringLiteral("2.5/0.25"));
    EXPECT_EQ(f("J_JE").displayText(), QStringLiteral("63.25"));
    // The cell being edited, and a window without an active control, show the number.
    QmApplication->Event->EditState = [](const db::Field &, TFieldEditTest) { return TFieldEditState::Editing; };
    EXPECT_EQ(f("S_SL").displayText(), QStringLiteral("253"));
    // With no EditState callback there is nothing to say that the cell is merely being shown, so
    // the text falls back to the plain number.
    QmApplication->Event->EditState = nullptr;
    EXPECT_EQ(f("S_SL").displayText(), QStringLiteral("253"));
}

TEST_F(FieldSetup, TypedNumbersFollowFormulasUnitsAndSigns)
{
    open({def("S_SL", FieldType::BCD, 0, 4), def("S_SLUnit", FieldType::BCD, 0, 4),
          def("S_SLText", FieldType::WideString, 50), def("HpLen", FieldType::BCD, 0, 2),
          def("D_DJ", FieldType::BCD, 0, 4), def("Ggxh", FieldType::WideString, 50)},
         {});
    // The pack size of 12 is what a typed "/6" is divided by: 6 / 12 = 0.5.
    row({{"Ggxh", Variant(QStringLiteral("1*12"))}});
    DataSetFieldInit(*ds);
    // One row per typing rule. Thousands separators and outer blanks are dropped, a leading "*" is
    // ignored, and text that is no number gives 0. Lengths in HpLen are turned into millimetres
    // (3m is 3000, 25cm is 250), while in S_SLUnit the units are only labels, so 3m*4m is 12.
    // S_SLUnit also writes its text to S_SLText with the units in capitals.
    const struct {
        const char *field;
        const char *typed;
        double value;
        const char *slText;  // nullptr: not checked
    } cases[] = {
        {"S_SL", "2*3", 6, nullptr},
        {"S_SL", "*3", 3, nullptr},
        {"S_SL", " 1,234 ", 1234, nullptr},
        {"S_SL", "(1+2)*4", 12, nullptr},
        {"S_SL", "/6", 0.5, nullptr},  // six base units of a pack of twelve
        {"S_SL", "abc", 0, nullptr},
        {"S_SL", "", 0, nullptr},
        {"S_SLUnit", "3m*4m", 12, "3M*4M"},
        {"S_SLUnit", "5", 5, "5"},
        {"HpLen", "3m", 3000, nullptr},
        {"HpLen", "25cm", 250, nullptr},
        {"HpLen", "40mm", 40, nullptr},
        {"D_DJ", "-2.5", -2.5, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ds->Edit();
        f(c.field).setText(QString::fromUtf8(c.typed));
        EXPECT_NEAR(f(c.field).asFloat(), c.value, 1e-9);
        if (c.slText)
            EXPECT_EQ(f("S_SLText").asString(), QString::fromUtf8(c.slText));
        ds->Post();
    }

    // The typed-text field of a quantity keeps the text and sets the quantity.
    TQmEvent ev;
    // The handler holds ev by reference, so ev has to live as long as text is set on this field.
    f("S_SLText").OnSetText = [&ev](db::Field &s, const QString &t) { ev.SetTextNumericField(s, t); };
    ds->Edit();
    f("S_SLText").setText(QStringLiteral("3m*4m*2pcs"));
    EXPECT_EQ(f("S_SLText").asString(), QStringLiteral("3M*4M*2Pcs"));
    // The product goes to S_SLUnit: 3 x 4 x 2 = 24, with "2pcs" counting as 2. The field that was
    // typed into keeps the text itself, with its units recased.
    EXPECT_NEAR(f("S_SLUnit").asFloat(), 24, 1e-9);
    ds->Post();

    // A dataset that keeps signs by valid characters stores a field without "-" positive.
    ds->NumberValidChars = true;
    ds->Edit();
    f("S_SL").setText(QStringLiteral("-7"));
    EXPECT_EQ(f("S_SL").asFloat(), 7);
    // With NumberValidChars on, the sign comes from the field and not from the typing. Once "-" is
    // among the valid characters of D_DJ, a typed 7 is stored as -7, just as -7 became 7 in S_SL.
    // With the flag off, D_DJ kept the typed sign of -2.5.
    f("D_DJ").setValidChars(f("D_DJ").validChars() + QLatin1Char('-'));
    f("D_DJ").setText(QStringLiteral("7"));
    EXPECT_EQ(f("D_DJ").asFloat(), -7);
    ds->Cancel();

    // A formula that does not compute is refused; the field keeps its value.
    ds->Edit();
    // A value that differs from any result of the formula, so that the check after the exception
    // can tell an untouched field from one set to 0. Plain text such as "abc" gives 0 without an
    // exception; an unclosed bracket throws.
    f("S_SL").setAsFloat(9);
    EXPECT_THROW(f("S_SL").setText(QStringLiteral("2*(3")), std::exception);
    EXPECT_EQ(f("S_SL").asFloat(), 9);
    // Quantities only as formulas, when the option says so.
    QmApplication->PiQmBillQtyByExpr = true;
    try {
        f("S_SLUnit").setText(QStringLiteral("5"));
        ADD_FAILURE() << "a plain quantity was taken";
    } catch (const std::exception &e) {
        // The message is looked for inside the exception's text rather than compared whole, so any
        // words around it do not matter.
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("单据数量只能输入公式计算！")), -1) << e.what();
    }
    f("S_SLUnit").setText(QStringLiteral("2*5"));
    EXPECT_EQ(f("S_SLUnit").asFloat(), 10);
    ds->Cancel();
}

TEST_F(FieldSetup, ProfitShowsItsMargin)
{
    // The margin is the profit J_JEML divided by J_JEZK: 25 / 200 is 12.5%, shown rounded as 13%
    // in front of the amount.
    open({def("J_JEML", FieldType::BCD, 0, 2), def("J_JEZK", FieldType::BCD, 0, 2)}, {});
    row({{"J_JEML", Variant(25.0)}, {"J_JEZK", Variant(200.0)}});
    row({{"J_JEML", Variant(0.0)}, {"J_JEZK", Variant(200.0)}});
    DataSetFieldInit(*ds);
    TQmEvent ev;
    f("J_JEML").OnGetText = [&ev](db::Field &s, QString &t, bool d) { ev.GetTextJ_JEMLField(s, t, d); };
    ds->First();
    EXPECT_EQ(f("J_JEML").displayText(), QStringLiteral("13% 25.00"));
    // Printing leaves the percentage out and keeps only the amount. The flag is global and is
    // cleared in TearDown, so it stays on for the zero row below.
    IsReportPrinting = true;
    EXPECT_EQ(f("J_JEML").displayText(), QStringLiteral("25.00"));
    ds->Next();
    EXPECT_EQ(f("J_JEML").displayText(), QStringLiteral("0"));
}

TEST(FieldMacros, GoodsListsAndTheirEditions)
{
    const QStringList plain = BuildFieldMacros(false);
    const QStringList pack = BuildFieldMacros(true);
    // Each macro is one "name=columns" string. The "=" is part of the comparison, because
    // otherwise a search for Hpdan would also match HpdanEx and HpdanMx.
    auto value = [](const QStringList &macros, const QString &name) {
        for (const QString &m : macros)
            if (m.startsWith(name + QLatin1Char('=')))
                return m.mid(name.size() + 1);
        return QString();
    };
    EXPECT_FALSE(value(plain, QStringLiteral("HpdanEx")).contains(QLatin1String("ColorGroup")));
    EXPECT_TRUE(value(pack, QStringLiteral("HpdanEx")).contains(QLatin1String("ColorGroup,SizeGroup,")));
    EXPECT_EQ(value(plain, QStringLiteral("HpdanEx")), value(plain, QStringLiteral("HpdanMx")));
    // A name that is not found gives an empty string, which would satisfy the checks for absent
    // columns by itself. The last check, for a column that must be there, shows that the list was
    // really found.
    const QString hpdan = value(plain, QStringLiteral("Hpdan"));
    EXPECT_FALSE(hpdan.contains(QLatin1String("UnitBasic,UnitRate,")));
    EXPECT_FALSE(hpdan.contains(QLatin1String("[LbType_HpText],")));
    EXPECT_FALSE(hpdan.contains(QLatin1String("[GysItemmc],")));
    EXPECT_TRUE(hpdan.contains(QLatin1String("[GysMaster],")));

    // With no dictionary and an empty keep list nothing is filtered, and each column is prefixed
    // with the macro's name as its table.
    const QString all = FieldMacroExpand(QStringLiteral("HpdanEx"), nullptr, {});
    EXPECT_TRUE(all.startsWith(QLatin1String("HpdanEx.Hpmc, HpdanEx.[Hpmcgen], HpdanEx.[HpVendorBh]")));
    // Six items a line.
    EXPECT_TRUE(all.contains(QLatin1String("HpdanEx.[LbType_Hp],\r\nHpdanEx.[LbType_HpText]"))) << qPrintable(all);
    // Columns the SELECT has already are left out.
    const QString rest =
        FieldMacroExpand(QStringLiteral("vInvenMx"), nullptr, {}, QStringLiteral("SELECT A.HPBH, VINVENMX.S_KCSL, X"));
    EXPECT_EQ(rest, QStringLiteral("vInvenMx.S_OrderJHSL, vInvenMx.S_OrderXSSL, vInvenMx.S_KcWay, vInvenMx.S_Draft, "
                                   "vInvenMx.s_kcpie, vInvenMx.[j_kcje]"));
    // An unknown macro expands to nothing instead of throwing; the check of the seeded dictionary
    // sets at the end recognises unknown names by this.
    EXPECT_EQ(FieldMacroExpand(QStringLiteral("NoSuchMacro"), nullptr, {}), QString());
}

TEST_F(FieldSetup, SelectListKeepsWhatTheDictionaryShows)
{
    // The flags after the link field are grid, edit and fix. An item is dropped when its row is
    // fixed, invisible in both places, not summed and not in the keep list, so Hidden goes while
    // Shown, Summed, Kept and Free each escape by one of these conditions.
    open({def("Hpbh", FieldType::WideString, 30)},
         {{"Hpbh", "编号"},
          {"Hpmc", "名称"},
          {"Hidden", "隐藏", "", "", false, false, true},
          {"Shown", "显示", "", "", false, true, true},
          {"Summed", "合计", "SUM", "", false, false, true},
          {"Kept", "保留", "", "", false, false, true},
          {"Free", "未固定", "", "", false, false, false},
          {"Hpmcgen", "通用名", "", "", false, false, true},
          {"Hpmcgen2", "通用名", "", "", true, true, true}});
    // NotInDictionary has no row and stays only because it is listed here; Unknown, which also has
    // no row, is dropped.
    ds->inKeepField = QStringLiteral("Kept;NotInDictionary");
    const struct {
        const char *sql;
        const char *expected;
    } cases[] = {
        {"Select Hpbh, h.Hpmc, Hidden, Shown, Summed, Kept, Free, NotInDictionary, Unknown From Hpdan h",
         "Select Hpbh, h.Hpmc, Shown, Summed, Kept, Free, NotInDictionary\r\nFrom Hpdan h"},
        // Aliased items, expressions and comments always stay; a bracketed name is judged by the name.
        {"select a.Hidden as H, Hidden=1, isnull(sum(x), 0) as Total, [Hpmcgen], [Hpmcgen2] from T",
         "select a.Hidden as H, Hidden=1, isnull(sum(x), 0) as Total, [Hpmcgen2]\r\nfrom T"},
        {"Select IdenGuid, IdenCol, * From T", "Select IdenGuid, IdenCol, *\r\nFrom T"},
        {"Select a from X union select b from Y", "Select a from X union select b from Y"},
        {"Select 1", ""},
    };
    // The SELECT list comes from the command text, not from the dataset's columns, so one open
    // dataset serves all the cases. IdenGuid, IdenCol and "*" stay without a row, a union comes
    // back unchanged, and a statement without From gives an empty string.
    for (const auto &c : cases) {
        ds->setCommandSQL(QString::fromUtf8(c.sql));
        EXPECT_EQ(DataSetSQLGen(*ds, stru, false), QString::fromUtf8(c.expected)) << c.sql;
    }
    // Generating the list also rewrites the keep list in place, in lower case and with a semicolon
    // after each name.
    EXPECT_EQ(ds->inKeepField, QStringLiteral("kept;notindictionary;"));

    // Without dictionary rows every column stays; a macro becomes its columns,
    // the first always, and lines stay short.
    ds->setCommandSQL(QStringLiteral("Select Hpdan.Hpbh, &HpdanEx From Hpdan Join HpdanEx On HpdanEx.Hpbh=Hpdan.Hpbh"));
    const QString all = DataSetSQLGen(*ds, nullptr, true);
    EXPECT_TRUE(all.startsWith(QLatin1String("Select Hpdan.Hpbh, HpdanEx.Hpmc, HpdanEx.[Hpmcgen]"))) << qPrintable(all);
    EXPECT_TRUE(all.endsWith(QLatin1String("\r\nFrom Hpdan Join HpdanEx On HpdanEx.Hpbh=Hpdan.Hpbh")));
    for (const QString &line : all.split(QStringLiteral("\r\n")))
        EXPECT_LT(line.size(), 161) << qPrintable(line);
    // With the dictionary only the columns it needs come (Hpmc is shown, the first comes anyway).
    const QString some = DataSetSQLGen(*ds, stru, true);
    // IsNotCalcStock has no row in this dictionary and still comes, so a macro's columns are not
    // chosen by visible rows alone.
    EXPECT_EQ(some, QStringLiteral("Select Hpdan.Hpbh, HpdanEx.Hpmc, HpdanEx.IsNotCalcStock\r\n"
                                   "From Hpdan Join HpdanEx On HpdanEx.Hpbh=Hpdan.Hpbh"));
    // Without macro generation a macro goes.
    ds->setCommandSQL(QStringLiteral("Select Hpbh From T Where x in (select &vInvenMx from y)"));
    // Only the macro token is removed, which leaves the two blanks around it inside the subquery.
    EXPECT_EQ(DataSetSQLGen(*ds, stru, false), QStringLiteral("Select Hpbh\r\nFrom T Where x in (select  from y)"));
}

TEST_F(FieldSetup, LinkedRecordsCopyIntoTheRowAndEmptyWhenMissing)
{
    FieldDef key = def("Khbh", FieldType::WideString, 20), name = def("Itemmc", FieldType::WideString, 50),
             tel = def("KhTel", FieldType::WideString, 20), due = def("J_Due", FieldType::BCD, 0, 2),
             own = def("BillNo", FieldType::WideString, 20);
    // The origins decide what may be copied. BillNo and the key come from XS, the row's own table,
    // while the other three come from Khdan, once written with the "dbo." prefix, which must not
    // hinder the match.
    own.originTable = QStringLiteral("XS");
    own.originColumn = QStringLiteral("BillNo");
    key.originTable = QStringLiteral("XS");
    key.originColumn = QStringLiteral("Khbh");
    name.originTable = QStringLiteral("Khdan");
    name.originColumn = QStringLiteral("Itemmc");
    tel.originTable = QStringLiteral("Khdan");
    tel.originColumn = QStringLiteral("Tel");
    due.originTable = QStringLiteral("dbo.Khdan");
    due.originColumn = QStringLiteral("J_Due");
    open({own, key, name, tel, due}, {});
    row({{"BillNo", Variant(QStringLiteral("B1"))}, {"Khbh", Variant(QStringLiteral("K01"))}});

    TDataSetQm link(nullptr, QStringLiteral("Link"));
    link.FieldDefs = {def("ItemBh", FieldType::WideString, 20), def("Itemmc", FieldType::WideString, 50),
                      def("Tel", FieldType::WideString, 20), def("J_Due", FieldType::BCD, 0, 2),
                      def("BillNo", FieldType::WideString, 20)};
    link.CreateDataSet();
    link.Append();
    link.FieldByName(QStringLiteral("ItemBh")).setAsString(QStringLiteral("K01"));
    link.FieldByName(QStringLiteral("Itemmc")).setAsString(QStringLiteral("客户甲"));
    link.FieldByName(QStringLiteral("Tel")).setAsString(QStringLiteral("123"));
    link.FieldByName(QStringLiteral("J_Due")).setAsFloat(8.5);
    // The linked record has a BillNo as well, with another value, so that a copy by name alone
    // would overwrite the row's B1.
    link.FieldByName(QStringLiteral("BillNo")).setAsString(QStringLiteral("OTHER"));
    link.Post();

    // The empty third argument means every field that can be linked. The row was posted before, so
    // the call itself has to put the dataset into edit state, and it leaves the posting to the
    // caller.
    FieldLinkValue(*ds, QStringLiteral("Khbh"), QString(), &link, QStringLiteral("ItemBh"));
    EXPECT_EQ(ds->State(), db::DataSetState::Edit);
    EXPECT_EQ(f("Itemmc").asString(), QStringLiteral("客户甲"));
    EXPECT_EQ(f("KhTel").asString(), QStringLiteral("123"));  // through the origin's column
    EXPECT_EQ(f("J_Due").asFloat(), 8.5);
    EXPECT_EQ(f("BillNo").asString(), QStringLiteral("B1"));  // the row's own table stays
    ds->Post();

    // A listed field only; then a key that finds nothing empties the fields.
    f("Itemmc").dataSet().Edit();
    f("Itemmc").setAsString(QStringLiteral("x"));
    f("KhTel").setAsString(QStringLiteral("y"));
    FieldLinkValue(*ds, QStringLiteral("Khbh"), QStringLiteral("KhTel"), &link, QStringLiteral("ItemBh"));
    EXPECT_EQ(f("Itemmc").asString(), QStringLiteral("x"));
    EXPECT_EQ(f("KhTel").asString(), QStringLiteral("123"));
    // No linked record has this key, so the copied fields are cleared: text becomes empty, and the
    // number becomes a real 0 rather than null.
    f("Khbh").setAsString(QStringLiteral("K99"));
    FieldLinkValue(*ds, QStringLiteral("Khbh"), QString(), &link, QStringLiteral("ItemBh"));
    EXPECT_EQ(f("Itemmc").asString(), QString());
    EXPECT_EQ(f("J_Due").asFloat(), 0);
    EXPECT_FALSE(f("J_Due").isNull());
    ds->Cancel();
}

TEST_F(FieldSetup, ReplacingAValueTouchesEveryRowAndKeepsThePlace)
{
    FieldDef guid = def("IdenGuid", FieldType::WideString, 38);
    open({guid, def("Ckbh", FieldType::WideString, 20), def("TimeUpdate", FieldType::DateTime)}, {});
    for (int i = 0; i < 3; ++i)
        row({{"IdenGuid", Variant(QStringLiteral("{G%1}").arg(i))},
             {"Ckbh", Variant(QStringLiteral("CK%1").arg(i))},
             {"TimeUpdate", Variant(db::DateTime{45000.0})}});
    // Folds the three appended rows into the base data, so that the changes counted later come
    // from the replacement.
    ds->MergeChangeLog();
    ds->setRecNo(2);
    FieldReplValue(*ds, QStringLiteral("Ckbh"), Variant(QStringLiteral("CK1")), true);
    EXPECT_EQ(ds->RecNo(), 2);
    // The middle row held CK1 already and is still counted, because its TimeUpdate moves on like
    // that of the others. The step is one second, 1 / 86400 of a day.
    EXPECT_EQ(ds->ChangeCount(), 3);
    for (ds->First(); !ds->Eof(); ds->Next()) {
        EXPECT_EQ(f("Ckbh").asString(), QStringLiteral("CK1"));
        EXPECT_NEAR(f("TimeUpdate").asDateTime(), 45000.0 + 1.0 / 86400, 1e-9);
    }
}

TEST(FieldMacros, EveryMacroOfTheDictionarySetsIsKnown)
{
    QFile file((larktest::sourceDir() + QStringLiteral("/server/seed/account/QmDBSetInfo.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList unknown;
    int sets = 0;
    bool header = true;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The first line that is neither blank nor a remark holds the column titles; exchange
        // returns true for that line alone and false from then on.
        if (std::exchange(header, false))
            continue;
        ++sets;
        // The SQL starts at the fifth tab-separated column and runs to the end of the line, so
        // tabs within the statement do not cut it off.
        const QString sql = line.section(QLatin1Char('\t'), 4);
        // Positions count from 1, and NextToken moves pos past the token it returns, so the loop
        // ends once pos is beyond the last character.
        int pos = 1;
        while (pos <= sql.size()) {
            const QString token = NextToken(sql, pos);
            if (token.startsWith(QLatin1Char('&')) && FieldMacroExpand(token.mid(1), nullptr, {}).isEmpty())
                unknown << line.section(QLatin1Char('\t'), 0, 0) + QLatin1Char(':') + token;
        }
    }
    // Without a lower bound, a file that is empty or read wrongly would pass with no unknown
    // macros.
    EXPECT_GT(sets, 10);
    EXPECT_TRUE(unknown.isEmpty()) << qPrintable(unknown.join(QStringLiteral(", ")));
}
