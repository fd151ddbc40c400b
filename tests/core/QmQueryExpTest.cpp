// The query expression: condition rows in, WHERE/HAVING and the readable
// description out, with the user's row restrictions.
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmQueryExp.h"
#include "core/QmSQLParser.h"
#include "platform/ui/Exceptions.h"

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <optional>

// Condition rows are written with designated initializers naming only what a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using db::FieldType;

// The defaults describe a visible, optional text row at level 0 that is joined by and. Designated
// initializers have to follow the declaration order, so moving a member breaks the case tables
// below.
struct Row {
    QString field;
    QString fieldType = QStringLiteral("nvarchar");
    QString op;
    QString text;
    QString value;
    bool isOr = false;
    int level = 0;
    QString caption;
    QString pickList;
    QString keyList;
    bool visible = true;
    QString quick;
    bool required = false;
    QString controlType;
};

// Only the string columns pass a size; Integer and Boolean columns keep 0.
db::FieldDef def(const char *name, FieldType type, int size = 0)
{
    db::FieldDef d;
    d.name = QString::fromLatin1(name);
    d.type = type;
    d.size = size;
    return d;
}

// Condition rows as the dictionary companion holds them after loading:
// posted, with no change pending.
void fillRows(TDataSetQm &f, const std::vector<Row> &rows)
{
    // The columns must be defined before CreateDataSet. A new member of Row needs both a column
    // here and a SetFieldValue in the loop, or its value never reaches the dataset.
    f.FieldDefs = {def("Col_Index", FieldType::Integer),        def("Col_Caption", FieldType::WideString, 100),
                   def("Col_Field", FieldType::WideString, 100), def("Col_FieldType", FieldType::WideString, 50),
                   def("Col_QryType", FieldType::WideString, 20), def("Col_Text", FieldType::WideString, 200),
                   def("Col_Value", FieldType::WideString, 200), def("Col_PickList", FieldType::WideString, 200),
                   def("Col_KeyList", FieldType::WideString, 200), def("Col_ISOR", FieldType::Boolean),
                   def("Col_Level", FieldType::Integer),        def("Col_Quick", FieldType::WideString, 20),
                   def("Col_Visible", FieldType::Boolean),      def("Col_Required", FieldType::Boolean),
                   def("Col_ControlType", FieldType::WideString, 50)};
    f.CreateDataSet();
    int index = 0;
    for (const Row &r : rows) {
        f.Append();
        f.SetFieldValue(QStringLiteral("Col_Index"), ++index);
        // Without a caption of its own a row shows its field name.
        f.SetFieldValue(QStringLiteral("Col_Caption"), r.caption.isEmpty() ? r.field : r.caption);
        f.SetFieldValue(QStringLiteral("Col_Field"), r.field);
        f.SetFieldValue(QStringLiteral("Col_FieldType"), r.fieldType);
        f.SetFieldValue(QStringLiteral("Col_QryType"), r.op);
        f.SetFieldValue(QStringLiteral("Col_Text"), r.text);
        f.SetFieldValue(QStringLiteral("Col_Value"), r.value);
        f.SetFieldValue(QStringLiteral("Col_PickList"), r.pickList);
        f.SetFieldValue(QStringLiteral("Col_KeyList"), r.keyList);
        f.SetFieldValue(QStringLiteral("Col_ISOR"), r.isOr);
        f.SetFieldValue(QStringLiteral("Col_Level"), r.level);
        f.SetFieldValue(QStringLiteral("Col_Quick"), r.quick);
        f.SetFieldValue(QStringLiteral("Col_Visible"), r.visible);
        f.SetFieldValue(QStringLiteral("Col_Required"), r.required);
        f.SetFieldValue(QStringLiteral("Col_ControlType"), r.controlType);
        f.Post();
    }
    // Appended rows count as changes until the log is merged. Skipping this would make each row
    // look edited by the user, and the tests of hidden quick rows and period rows depend on that
    // difference.
    f.MergeChangeLog();
    f.setIndexFieldNames(QStringLiteral("Col_Index"));
    // Some tests call Edit without moving first, so the cursor has to rest on the first row.
    f.First();
}

// Ties a statement, its condition rows and the expression together for one run. data must stay
// declared before filter, because members are initialised in that order and filter receives its
// address.
struct Query {
    TDataSetQm data;
    TDataSetQm *filter = new TDataSetQm(&data, QStringLiteral("StruFilter"));
    TQmQueryExp exp;

    explicit Query(const std::vector<Row> &rows, const QString &sql = QStringLiteral("SELECT * FROM Hpdan"))
    {
        fillRows(*filter, rows);
        data.setStruFilter(filter);
        data.CommandText = sql;
        exp.DataSet = &data;
        exp.StruFilter = filter;
    }
    // Runs the expression and gives back the resulting condition without its keyword, or an empty
    // string when the statement ends up with no WHERE. ExecuteBySQL writes its result into
    // data.CommandText, so the text is parsed from there.
    QString where()
    {
        exp.ExecuteBySQL(&data);
        // simplified() folds line breaks and runs of blanks into single blanks, so expected texts
        // checked through where() need no layout.
        QString w = TQmSQLParser(data.CommandText).SQLWhere().simplified();
        return w.startsWith(QStringLiteral("WHERE ")) ? w.mid(6) : w;
    }
};

// A clean session: no restrictions, Chinese, working date fixed.
class QueryExpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = QmApplication;
        // The code under test reads the user's restrictions through this global pointer. gtest
        // builds a new fixture for each test, so app starts without restrictions every time.
        QmApplication = &app;
        // Period rows are computed from this date; with the real date their expected ranges would
        // change from month to month.
        MyLocale.LoginDate = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
    }
    // app dies with the fixture, so the global must be put back before that or it would dangle.
    void TearDown() override { QmApplication = saved; }
    TQmApplication app;
    TQmApplication *saved = nullptr;
};

// where is the expected condition without the WHERE keyword; an empty one means that no condition
// may be produced.
struct WhereCase {
    const char *name;
    std::vector<Row> rows;
    QString where;
};

// Each used row gives one condition in parentheses. A list gives several inside them, joined by
// or, but by and for not like, since a record has to avoid every listed value. Within a level the
// and rows come first and the or rows follow as one group: with A.a and A.b flagged and A.c plain,
// the result starts with A.c and then adds the pair.
TEST_F(QueryExpTest, ConditionRowsBecomeWhereText)
{
    // An equals sign inside the text splits it into a lower and an upper bound, even under Like:
    // a' or 1=1 -- becomes >= 'a'' or 1' and <= '1 --'. For dates the upper bound is the next day,
    // exclusive, so 2026-01-31 turns into < '2026-02-01' and every time on the 31st still counts.
    // A typed percent sign is written as [%] so that it does not act as a wildcard.
    const std::vector<WhereCase> cases = {
        {"equal", {{.field = "Hpdan.Hpbh", .op = "=", .text = "A01"}}, "(Hpdan.Hpbh='A01')"},
        {"empty operator is equal", {{.field = "Hpdan.Hpbh", .text = "A01"}}, "(Hpdan.Hpbh='A01')"},
        {"value preferred over text", {{.field = "Hpdan.LbType_Hp", .text = "饮料", .value = "01-"}},
         "(Hpdan.LbType_Hp='01-')"},
        {"quote in a value is doubled",
         {{.field = "Hpdan.Hpmc", .op = "Like", .text = "a' or 1=1 --"}},
         "(Hpdan.Hpmc>='a'' or 1' and Hpdan.Hpmc<='1 --')"},
        {"contains", {{.field = "Hpdan.Hpmc", .op = "like", .text = "x'y"}}, "(Hpdan.Hpmc Like '%x''y%')"},
        {"begins, ends, a typed percent is a percent",
         {{.field = "A.a", .op = "LikeLeft", .text = "5%"}, {.field = "A.b", .op = "LikeRight", .text = "z"}},
         "(A.a Like '5[%]%') and (A.b Like '%z')"},
        {"list of LikeLeft joined by or",
         {{.field = "F", .op = "LikeLeft", .text = "a;b"}}, "(F Like 'a%' or F Like 'b%')"},
        {"not like list joined by and",
         {{.field = "F", .op = "not like", .text = "a;b"}}, "(F NOT LIKE '%a%' and F NOT LIKE '%b%')"},
        {"equal list joined by or", {{.field = "F", .text = "a;b"}}, "(F='a' or F='b')"},
        {"number that is no number compares with 0",
         {{.field = "Hpdan.D_SJ0", .fieldType = "numeric", .op = ">=", .text = "abc"}}, "(Hpdan.D_SJ0>=0)"},
        {"int and bit are numbers",
         {{.field = "A.i", .fieldType = "smallint", .text = "12"}, {.field = "A.b", .fieldType = "bit", .text = "1"}},
         "(A.i=12) and (A.b=1)"},
        {"operators without value",
         {{.field = "A.a", .op = "=''"}, {.field = "A.b", .op = "<>''", .text = "ignored"}},
         "(A.a='') and (A.b<>'')"},
        {"empty text is skipped", {{.field = "A.a", .op = "="}, {.field = "A.b", .text = " "}}, ""},
        {"text range", {{.field = "Hpdan.Hpbh", .text = "A01=A09"}}, "(Hpdan.Hpbh>='A01' and Hpdan.Hpbh<='A09')"},
        {"date range ends before the next day",
         {{.field = "XS.NDate", .fieldType = "datetime", .text = "2026-01-01=2026-01-31"}},
         "(XS.NDate>='2026-01-01' and XS.NDate<'2026-02-01')"},
        {"computed field", {{.field = "EXP_01abs(J_JE)", .fieldType = "numeric", .op = ">", .text = "5"}},
         "(abs(J_JE)>5)"},
        {"key list as field when there is no pick list",
         {{.field = "Hpdan.Hpmc", .op = "Like", .text = "茶", .keyList = "Hpdan.Hpmc+Hpdan.Ggxh"}},
         "(Hpdan.Hpmc+Hpdan.Ggxh Like '%茶%')"},
        {"exp row takes its key", {{.field = "x", .fieldType = "exp", .text = "有库存", .value = "S_KCSL>0",
                                     .pickList = "有库存;无库存", .keyList = "S_KCSL>0;S_KCSL<=0"}},
         "(S_KCSL>0)"},
        {"exp row without value and exp2", {{.field = "x", .fieldType = "exp", .text = "t"},
                                            {.field = "y", .fieldType = "exp2", .text = "t", .value = "1=0"}},
         ""},
        {"grouping word gives no condition", {{.field = "Hpdan.LbType_Hp", .text = "分类汇总"}}, ""},
        {"levels 1,1,2 split after the first row",
         {{.field = "A.a", .text = "1", .level = 1},
          {.field = "A.b", .text = "2", .isOr = true, .level = 1},
          {.field = "A.c", .text = "3", .level = 2}},
         "(A.a='1') and ((A.b='2') ) and (A.c='3')"},
        {"or group within a level",
         {{.field = "A.a", .text = "1", .isOr = true}, {.field = "A.b", .text = "2", .isOr = true},
          {.field = "A.c", .text = "3"}},
         "(A.c='3') and ((A.a='1') or (A.b='2') )"},
        {"hidden unchanged quick row is skipped", {{.field = "A.a", .text = "1", .visible = false, .quick = "Like"}},
         ""},
    };
    // Several cases expect no WHERE at all: blank text, an exp row without a value, an exp2 row
    // even with one, the grouping word, and a hidden quick row nobody has changed. The operators
    // ='' and <>'' are the opposite, as they give a condition without any text and ignore what is
    // there.
    for (const WhereCase &c : cases) {
        // All cases share one expectation, so the name is what tells a failing one apart.
        SCOPED_TRACE(c.name);
        Query q(c.rows);
        EXPECT_EQ(q.where(), c.where);
    }
}

// The value of an exp row enters the WHERE as raw SQL, not as a quoted literal, so it has to be
// one of the entries in the key list. An operator is SQL text too, and an unknown one raises
// instead of falling back to equals.
TEST_F(QueryExpTest, RefusedRowsRaiseAndQueryNothing)
{
    const std::vector<WhereCase> cases = {
        {"exp value outside the key list",
         {{.field = "x", .fieldType = "exp", .text = "t", .value = "1=1; drop table Hpdan", .keyList = "S_KCSL>0"}}, {}},
        {"unknown operator", {{.field = "A.a", .op = "=1 or", .text = "1"}}, {}},
        {"required row without value", {{.field = "A.a", .caption = "仓库", .required = true}}, {}},
    };
    for (const WhereCase &c : cases) {
        SCOPED_TRACE(c.name);
        Query q(c.rows);
        // Copied before the call because ExecuteBySQL writes to this same property; a refused row
        // must leave no half-built statement behind.
        const QString before = q.data.CommandText;
        EXPECT_ANY_THROW(q.exp.ExecuteBySQL(&q.data));
        EXPECT_EQ(q.data.CommandText, before);
    }
}

TEST_F(QueryExpTest, HiddenQuickRowCountsOnceChanged)
{
    // Both rows are hidden and blank. The first is never touched and must stay out of the result,
    // while the second gets its text through an edit.
    Query q({{.field = "Hpdan.Hpbh", .op = "Like", .visible = false, .quick = "Like"},
             {.field = "Hpdan.Hpmc", .op = "Like", .isOr = true, .visible = false, .quick = "Like"}});
    q.filter->First();
    q.filter->Next();
    q.filter->Edit();
    q.filter->SetFieldValue(QStringLiteral("Col_Text"), QStringLiteral("茶"));
    // Posting leaves a pending change on the row, and that is what makes it count although it is
    // still hidden. Its or flag puts it into a group, hence the second pair of parentheses in the
    // result.
    q.filter->Post();
    EXPECT_EQ(q.where(), "((Hpdan.Hpmc Like '%茶%') )");
}

TEST_F(QueryExpTest, BaseWhereExtraWhereAndHaving)
{
    Query q({{.field = "Hpdan.Hpbh", .text = "A01"}},
            QStringLiteral("SELECT LbType_Hp, count(*) FROM Hpdan WHERE StopUse=0 GROUP BY LbType_Hp HAVING count(*)>1"));
    // CommandSQL keeps the base statement apart from CommandText, which each run overwrites.
    q.data.setCommandSQL(q.data.CommandText);
    // DefaultHaving carries the keyword and SQLHaving does not; the run joins the two with and.
    q.data.DefaultHaving = QStringLiteral("HAVING count(*)>1");
    q.exp.WhereEx = QStringLiteral("Hpdan.GysMaster='G1'");
    q.exp.SQLHaving = QStringLiteral("sum(D_JH)>0");
    q.exp.ExecuteBySQL(&q.data);
    const TQmSQLParser first(q.data.CommandText);
    // The order is fixed: the statement's own condition, then WhereEx, then the condition rows.
    EXPECT_EQ(first.SQLWhere().simplified(), "WHERE StopUse=0 and Hpdan.GysMaster='G1' and (Hpdan.Hpbh='A01')");
    EXPECT_EQ(first.SQLHaving().simplified(), "HAVING count(*)>1 and sum(D_JH)>0");
    // Extra HAVING text on a query without one gets the keyword.
    q.data.DefaultHaving.clear();
    // The base statement still contains count(*)>1, yet it is gone from the result: the clause is
    // built from DefaultHaving and SQLHaving, not from the statement's own HAVING.
    q.exp.ExecuteBySQL(&q.data);
    EXPECT_EQ(TQmSQLParser(q.data.CommandText).SQLHaving().simplified(), "HAVING sum(D_JH)>0");
    // A second run starts again from the base WHERE.
    q.filter->Edit();
    // With its text emptied the row gives no condition, and WhereEx is cleared as well, so
    // anything left over from the earlier runs would show beside StopUse=0.
    q.filter->SetFieldValue(QStringLiteral("Col_Text"), QString());
    q.filter->Post();
    q.exp.WhereEx.clear();
    q.exp.ExecuteBySQL(&q.data);
    EXPECT_EQ(TQmSQLParser(q.data.CommandText).SQLWhere().simplified(), "WHERE StopUse=0");
}

TEST_F(QueryExpTest, WindowDecidesRowsThroughOnGetRowExp)
{
    Query q({{.field = "A.a", .text = "1"}, {.field = "A.b", .text = "2"}, {.field = "A.c", .text = "3"}});
    // The returned text decides the row: 1=1 drops it, other text is used as it stands, and an
    // empty string leaves the row to the normal building. The three rows take one path each.
    q.exp.OnGetRowExp = [](TDataSetQm *rows, const QString &) {
        // The dataset stands on the row being asked about, so the callback reads the current
        // record and must not move the cursor.
        const QString f = rows->GetFieldValue(QStringLiteral("Col_Field")).toString();
        return f == QStringLiteral("A.a") ? QStringLiteral("1=1")
                                         : f == QStringLiteral("A.b") ? QStringLiteral("(own)") : QString();
    };
    EXPECT_EQ(q.where(), "(own) and (A.c='3')");
}

TEST_F(QueryExpTest, DescriptionOfTheUsedConditions)
{
    // Each row shows a different form of description: an operator without wording, one with
    // wording, one that takes no value and so has no brackets, a range whose equals sign is shown
    // as 至, and an exp row that shows its text instead of its SQL.
    Query q({{.field = "Hpdan.Hpbh", .text = "A01", .caption = "编号"},
             {.field = "Hpdan.Hpmc", .op = "Like", .text = "茶", .caption = "名称"},
             {.field = "Hpdan.Ggxh", .op = "<>''", .caption = "规格"},
             {.field = "XS.NDate", .fieldType = "datetime", .text = "2026-01-01=2026-01-31", .caption = "日期"},
             {.field = "x", .fieldType = "exp", .text = "有库存", .value = "S_KCSL>0", .caption = "库存",
              .keyList = "S_KCSL>0"}});
    MessageDataSet.Open({{QStringLiteral("QmQueryExp_QryType"), QStringLiteral("Like=包含;LikeLeft=左边包含")}});
    // The operator wordings come from the message table, so the list is reset after the table is
    // opened and again after it is closed. Otherwise this test's wordings could reach others.
    ResetQueryTypeList();
    // A guard, because ExecuteBySQL may throw and the table must be closed then too.
    const auto closeTable = qScopeGuard([] {
        MessageDataSet.Close();
        ResetQueryTypeList();
    });
    q.exp.ExecuteBySQL(&q.data);
    EXPECT_EQ(q.exp.ExpressionText, "编号=[A01]  名称包含[茶]  规格<>''  日期[2026-01-01至2026-01-31]  库存[有库存]");
    // Holds the date range alone, without its caption.
    EXPECT_EQ(q.exp.ExpressionNDate, "[2026-01-01至2026-01-31]");
}

TEST_F(QueryExpTest, PeriodRowIsRecomputedFromTheWorkingDate)
{
    // The stored March range is only what was loaded. With the working date 2026-12-14 this
    // control type gives the whole of December, and the exclusive upper bound falls on 2027-01-01.
    Query q({{.field = "XS.NDate", .fieldType = "datetime", .text = "2026-03-01=2026-03-31",
              .controlType = "NItemDate7"}});
    EXPECT_EQ(q.where(), "(XS.NDate>='2026-12-01' and XS.NDate<'2027-01-01')");
    q.filter->First();
    // The new range is also written back into the row, so what the row shows agrees with what was
    // queried.
    EXPECT_EQ(q.filter->GetFieldValue(QStringLiteral("Col_Text")).toString(), "2026-12-01=2026-12-31");

    // A range the user typed (the row changed since it was loaded) stays.
    Query typed({{.field = "XS.NDate", .fieldType = "datetime", .controlType = "NItemDate7"}});
    typed.filter->Edit();
    // The range has to be set by an edit: given in the Row it would be merged as loaded data and
    // replaced by December, as above.
    typed.filter->SetFieldValue(QStringLiteral("Col_Text"), QStringLiteral("2026-03-01=2026-03-31"));
    typed.filter->Post();
    EXPECT_EQ(typed.where(), "(XS.NDate>='2026-03-01' and XS.NDate<'2026-04-01')");
}

// user sets the restrictions on a fresh application object before the query runs. alias has a
// default so that only the case that needs it names one.
struct PowerCase {
    const char *name;
    std::function<void(TQmApplication &)> user;
    std::vector<Row> rows;
    QString where;
    QString alias = {};
};

// A restricted user gets a condition even from a row left blank. A chosen value stays when it lies
// within the allowed prefixes, as 0102 does under 01; otherwise the restriction takes its place,
// as goods class 01 gives way to 03. The two warehouse rows of a transfer merge into one
// condition, so access to either side is enough. The tax setting is not the column's value: 2
// becomes TaxType=1.
TEST_F(QueryExpTest, UserRestrictionsJoinTheirRows)
{
    const std::vector<PowerCase> cases = {
        {"warehouse row outside the user's warehouses",
         [](TQmApplication &a) { a.RgCkbh1 = "01"; }, {{.field = "XS.Ckbh"}}, "(XS.Ckbh Like '01%')"},
        {"a chosen warehouse within them stays",
         [](TQmApplication &a) { a.RgCkbh1 = "01"; }, {{.field = "XS.Ckbh", .text = "0102"}}, "(XS.Ckbh='0102')"},
        {"a warehouse of the second list is allowed too",
         [](TQmApplication &a) { a.RgCkbh1 = "01"; a.RgCkbh2 = "03"; }, {{.field = "XS.Ckbh", .text = "03"}},
         "(XS.Ckbh='03')"},
        {"transfers: either warehouse",
         [](TQmApplication &a) { a.RgCkbh1 = "01"; }, {{.field = "ZC.Ckbh"}, {.field = "ZC.Ckbhto"}},
         "(ZC.Ckbh Like '01%' or ZC.Ckbhto Like '01%')"},
        {"stock views for a user who sees all stock",
         [](TQmApplication &a) { a.RgCkbh1 = "01"; a.RgViewAllInven = true; }, {{.field = "v.Ckbh"}}, "",
         "vInvenMx"},
        {"customers for a user who sees all customers but not all members",
         [](TQmApplication &a) { a.RgCkbh1 = "01"; a.RgViewAllKhdan = true; }, {{.field = "Khdan.Ckbh"}},
         "(Khdan.ItemType<>8 or (Khdan.Ckbh Like '01%'))"},
        {"customer classes",
         [](TQmApplication &a) { a.RgLbType_Kh = "01;02"; a.RgLbType_KhLimit = "0105"; },
         {{.field = "Khdan.LbType_Kh"}},
         "(Khdan.ItemType>10 or (Khdan.LbType_Kh Like '01%' or Khdan.LbType_Kh Like '02%')) and not "
         "(Khdan.LbType_Kh Like '0105%')"},
        {"goods classes", [](TQmApplication &a) { a.RgLbtype_HpEdit = "03"; },
         {{.field = "Hpdan.LbType_Hp", .op = "LikeLeft", .text = "01"}}, "(Hpdan.LbType_Hp Like '03%')"},
        {"supplier area", [](TQmApplication &a) { a.RgAreaType_Gys = "02"; },
         {{.field = "Gysdan.AreaTypeKey", .op = "LikeLeft"}}, "(Gysdan.AreaTypeKey Like '02%')"},
        {"tax type", [](TQmApplication &a) { a.RgTaxType = 2; }, {{.field = "XS.TaxType", .fieldType = "int"}},
         "(XS.TaxType=1)"},
    };
    for (const PowerCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning a default object clears the restrictions of the previous case while the
        // address QmApplication points to stays the same.
        app = TQmApplication();
        c.user(app);
        Query q(c.rows);
        // Must come before where(), since the right to see all stock lifts the warehouse
        // restriction by this alias.
        q.data.setQmAlias(c.alias);
        EXPECT_EQ(q.where(), c.where);
    }
}

// The settings build up from step to step and are never reset, so the order of the statements
// matters. These texts are compared exactly, including the double blank after 10.
TEST_F(QueryExpTest, CustomerAndSupplierRestrictionTexts)
{
    EXPECT_EQ(GetKhRowPowerWhere(QStringLiteral("k")), QString());
    app.RgLbType_Kh = QStringLiteral("01");
    EXPECT_EQ(GetKhRowPowerWhere(QStringLiteral("k")), "(k.ItemType >=10  or k.LbType_Kh Like '01%')");
    app.RgCkbh1 = QStringLiteral("A");
    // SQL binds and tighter than or, so class and warehouse must both fit unless the ItemType test
    // already lets the record through.
    EXPECT_EQ(GetKhRowPowerWhere(QStringLiteral("k")),
              "(k.ItemType>=8 or k.LbType_Kh Like '01%' and k.Ckbh Like 'A%')");
    app.RgViewAllKhdan = true;
    // Seeing all customers leaves only ItemType 8 restricted.
    EXPECT_EQ(GetKhRowPowerWhere(QStringLiteral("k")),
              "(k.ItemType<>8 or k.LbType_Kh Like '01%' and k.Ckbh Like 'A%')");
    app.RgAreaType_Gys = QStringLiteral("1;2");
    app.RgLbtype_Gys = QStringLiteral("9");
    // Several prefixes are put in parentheses because another condition follows with and; a single
    // one needs none.
    EXPECT_EQ(GetGysRowPowerWhere(QStringLiteral("g")),
              "(g.AreaTypeKey Like '1%' or g.AreaTypeKey Like '2%') and g.LbType_Gys Like '9%'");
}

TEST_F(QueryExpTest, MarkerLinesTakeTheirConditions)
{
    // XS.* takes both XS rows but not the Hpdan row, and XS.NDate takes just the one.
    Query q({{.field = "XS.Ckbh", .text = "01"}, {.field = "XS.NDate", .fieldType = "datetime", .text = "2026-01-01=2026-01-02"},
             {.field = "Hpdan.Hpbh", .text = "A"}});
    // The first marker stands in a SELECT without a condition and so opens with WHERE; the second
    // follows WHERE 1=1 and continues with and. The last names a field that has no row and leaves
    // an empty line.
    q.data.CommandText = QStringLiteral("SELECT * FROM XS\r\n  --# XS.*\r\nUNION ALL SELECT * FROM XS\r\nWHERE 1=1\r\n"
                                        "  --# XS.NDate\r\n--# Khdan.Itembh");
    // Already has its keyword, which must not be doubled. The clause goes on a line of its own at
    // the end.
    q.exp.SQLHaving = QStringLiteral("HAVING 1=1");
    q.exp.ExecuteByCustom(&q.data);
    EXPECT_EQ(q.data.CommandText.toStdString(),
              "SELECT * FROM XS\r\n   WHERE (XS.Ckbh='01') and (XS.NDate>='2026-01-01' and XS.NDate<'2026-01-03')\r\n"
              "UNION ALL SELECT * FROM XS\r\nWHERE 1=1\r\n   and (XS.NDate>='2026-01-01' and XS.NDate<'2026-01-03')\r\n"
              "\r\nHAVING 1=1");
}

TEST_F(QueryExpTest, SizeColumnsExpand)
{
    // The mark --& at the end of a line asks for one extra column per size. The line itself stays
    // without the mark, and each copy sums the same expression only where ColID equals its number,
    // with a two-digit suffix: a count of 2 gives _Rs01 and _Rs02.
    const QString sql = QStringLiteral("SELECT Hpbh,\r\n S_SL=SUM(r.S_SL), --&\r\nFROM x");
    EXPECT_EQ(TQmQueryExp::ExpandSizeColumns(sql, 2),
              "SELECT Hpbh,\r\n S_SL=SUM(r.S_SL), \r\n"
              " S_SL_Rs01=SUM(CASE WHEN vItem_SizeGroupMx.ColID=1 Then r.S_SL ELSE null END ),\r\n"
              " S_SL_Rs02=SUM(CASE WHEN vItem_SizeGroupMx.ColID=2 Then r.S_SL ELSE null END ),\r\nFROM x");
    // When the sum already is a CASE, the copies take the ELSE part, here a.Q, and test ColID on
    // the table named in that CASE instead of vItem_SizeGroupMx.
    const QString withElse =
        QStringLiteral("Q=SUM(CASE WHEN HPSizeGroupEx.x=1 THEN 0 ELSE a.Q END) --&");
    EXPECT_EQ(TQmQueryExp::ExpandSizeColumns(withElse, 1),
              "Q=SUM(CASE WHEN HPSizeGroupEx.x=1 THEN 0 ELSE a.Q END) \r\n"
              " Q_Rs01=SUM(CASE WHEN HPSizeGroupEx.ColID=1 Then a.Q ELSE null END ),");
}

} // namespace
