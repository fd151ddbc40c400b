/*
 * Checks the field descriptions that come with a result: type, size, scale, key and identity
 * marks, and the table and column a field stems from. The tests go from plain columns through
 * expressions and procedures to derived tables and unions, where the type has to be worked out
 * from the parts of the statement. Each creates its probe tables in the fixture's own fresh
 * folder, reads them through rows() and looks fields up by name with field().
 */
#include "SqlFixture.h"

namespace {

// The reference points into p, so the packet must be kept in a variable while the field is used.
const db::FieldDef &field(const db::DataPacket &p, const char *name)
{
    const int i = p.fieldIndex(QString::fromLatin1(name));
    // Throwing ends the test with the missing name in the message; going on would index the fields
    // with -1.
    if (i < 0)
        throw std::runtime_error(std::string("no field ") + name);
    return p.fields[i];
}

}  // namespace

// Selects every column of a probe table and compares its description with the declared type, then
// the values with what was inserted.
TEST_F(SqlFixture, FieldTypesFollowTheDeclaredColumnTypes)
{
    account->execute(QStringLiteral(
                         "CREATE TABLE TypeProbe (n numeric(18,4), m money, b bit, d datetime, i int, s smallint, "
                         "bi bigint, f float, t ntext, img image, v varchar(10), nv nvarchar(30), g uniqueidentifier)"),
                     {});
    account->execute(QStringLiteral("INSERT INTO TypeProbe VALUES (1.23456, 2.5, 1, '2024-03-05 10:00:00', 7, 3, "
                                    "5000000000, 0.5, N'长文本', :P1, 'abc', N'中文', '{0E984725-C51C-4BF4-9960-E1C80E27ABA0}')"),
                     {QByteArray("\x01\x02", 2)});
    const db::DataPacket p = rows(QStringLiteral("SELECT * FROM TypeProbe"));
    // size is the declared length for varchar and nvarchar, 38 for a GUID (32 digits, 4 hyphens, 2
    // braces) and 0 otherwise. scale is 4 for both numeric(18,4) and money.
    struct Expect {
        const char *name;
        db::FieldType type;
        int size;
        int scale;
    };
    const Expect expect[] = {
        {"n", db::FieldType::BCD, 0, 4},        {"m", db::FieldType::Currency, 0, 4},
        {"b", db::FieldType::Boolean, 0, 0},    {"d", db::FieldType::DateTime, 0, 0},
        {"i", db::FieldType::Integer, 0, 0},    {"s", db::FieldType::Smallint, 0, 0},
        {"bi", db::FieldType::Largeint, 0, 0},  {"f", db::FieldType::Float, 0, 0},
        {"t", db::FieldType::WideMemo, 0, 0},   {"img", db::FieldType::Blob, 0, 0},
        {"v", db::FieldType::String, 10, 0},    {"nv", db::FieldType::WideString, 30, 0},
        {"g", db::FieldType::Guid, 38, 0},
    };
    for (const Expect &e : expect) {
        SCOPED_TRACE(e.name);
        const db::FieldDef &f = field(p, e.name);
        EXPECT_EQ(f.type, e.type);
        EXPECT_EQ(f.size, e.size);
        EXPECT_EQ(f.scale, e.scale);
        EXPECT_EQ(f.originTable, QStringLiteral("TypeProbe"));
        EXPECT_EQ(f.originColumn, QString::fromLatin1(e.name));
    }
    ASSERT_EQ(p.rows.size(), 1u);
    const auto &r = p.rows[0];
    // Currency counts ten-thousandths, so 2.5 is 25000.
    EXPECT_EQ(r[size_t(p.fieldIndex("m"))], db::Variant(db::Currency{25000}));
    EXPECT_EQ(r[size_t(p.fieldIndex("b"))], db::Variant(true));
    EXPECT_EQ(r[size_t(p.fieldIndex("d"))].toString(), QStringLiteral("2024-03-05 10:00:00"));
    // Five billion does not fit into 32 bits, so a value cut to an int on its way would show here.
    EXPECT_EQ(r[size_t(p.fieldIndex("bi"))], db::Variant(qint64(5000000000)));
    EXPECT_EQ(r[size_t(p.fieldIndex("img"))], db::Variant(QByteArray("\x01\x02", 2)));
    EXPECT_EQ(r[size_t(p.fieldIndex("t"))], db::Variant(QStringLiteral("长文本")));
}

// The option is stored as SysVersion and asked for in lower case; exactly one row must answer.
TEST_F(SqlFixture, IdentityColumnsAreAutoIncrementAndKeysAreCaseInsensitive)
{
    const db::DataPacket p = rows(QStringLiteral("SELECT * FROM QmAccountOption WHERE OptionName = 'sysversion'"));
    ASSERT_EQ(p.rows.size(), 1u);
    const db::FieldDef &iden = field(p, "IdenCol");
    EXPECT_EQ(iden.type, db::FieldType::AutoInc);
    EXPECT_TRUE(iden.autoIncrement);
    EXPECT_EQ(field(p, "IdenGuid").type, db::FieldType::Guid);
    EXPECT_EQ(field(p, "OptionName").size, 200);
    // Both columns of the key carry the mark, and an ordinary column does not.
    EXPECT_TRUE(field(p, "OptionName").inKey);
    EXPECT_TRUE(field(p, "zdrbh").inKey);
    EXPECT_FALSE(field(p, "OptionValue").inKey);
    EXPECT_EQ(p.rows[0][size_t(p.fieldIndex("OptionValue"))].toString(), QStringLiteral("2019-12-10"));
    EXPECT_TRUE(p.rows[0][size_t(p.fieldIndex("IdenGuid"))].toString().startsWith(u'{'));
}

// Expression columns: an explicit CAST gives the type, typed functions and
// aggregates of a column keep theirs, other values are typed by what they hold.
TEST_F(SqlFixture, ExpressionColumnsAreTypedByCastOrRule)
{
    const db::DataPacket p = rows(QStringLiteral(
        "SELECT Key_, 0 as NRows, CAST('' AS NVARCHAR(200)) AS SMsg, GetDate() as NTime, COUNT(*) AS n, "
        "MAX(Text) AS mt, CAST(1 AS money) AS cm, 1.5 AS x FROM CkType GROUP BY Key_"));
    // A bare whole literal is an Integer, and so is COUNT(*).
    EXPECT_EQ(field(p, "NRows").type, db::FieldType::Integer);
    EXPECT_EQ(field(p, "SMsg").type, db::FieldType::WideString);
    // The size comes from the CAST, though the value itself is an empty text.
    EXPECT_EQ(field(p, "SMsg").size, 200);
    EXPECT_EQ(field(p, "NTime").type, db::FieldType::DateTime);
    EXPECT_EQ(field(p, "n").type, db::FieldType::Integer);
    EXPECT_EQ(field(p, "mt").type, db::FieldType::WideString);
    // MAX() of a column keeps the column's width, not the length of the largest text found.
    EXPECT_EQ(field(p, "mt").size, 100);
    EXPECT_EQ(field(p, "cm").type, db::FieldType::Currency);
    EXPECT_EQ(field(p, "x").type, db::FieldType::BCD);
    // The literal's own digits give the scale: 1.5 has one decimal.
    EXPECT_EQ(field(p, "x").scale, 1);
    // Describes the fields without fetching rows, and without a value for :P1.
    const db::DataPacket meta = account->queryMetaData(QStringLiteral("SELECT * FROM UserInfo WHERE UserID=:P1"));
    EXPECT_TRUE(meta.rows.empty());
    EXPECT_EQ(field(meta, "UserID").size, 20);
    const int users = rows(QStringLiteral("SELECT COUNT(*) FROM UserInfo")).rows[0][0].toInt();
    // There must be a user besides SYSTEM, or the DELETE below would have nothing to remove and
    // the count would prove nothing.
    ASSERT_GT(users, 1);
    // (The account set keeps its last manager: the others are what would go.)
    account->queryMetaData(QStringLiteral("DELETE FROM UserInfo WHERE UserID<>'SYSTEM' SELECT * FROM UserInfo"));
    // The batch starts with a DELETE; an unchanged count shows that asking for its fields left the
    // data alone.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM UserInfo")).rows[0][0].toInt(), users);
}

// Calls procedures by the texts a client sends and checks their effect on the option table and the
// columns they return.
TEST_F(SqlFixture, ProceduresServeTheDictionaryAndOptions)
{
    account->execute(QStringLiteral("Execute  dbo.SaveAccountOption :P1, :P2, :P3"), {"Form.Grid.FrozenCols", "2", ""});
    // Saving under the same name again must replace the value: one row remains, and it holds 3.
    account->execute(QStringLiteral("Execute  dbo.SaveAccountOption :P1, :P2, :P3"), {"Form.Grid.FrozenCols", "3", ""});
    const db::DataPacket o = rows(QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName=:P1"),
                                  {"form.grid.frozencols"});
    ASSERT_EQ(o.rows.size(), 1u);
    EXPECT_EQ(o.rows[0][0].toString(), QStringLiteral("3"));

    account->execute(QStringLiteral("INSERT INTO QmDBSetStru (DBName, Col_ID, Col_Name, Col_Caption) VALUES ('XSOrderNote', 1, 'Hpbh', N'货号')"), {});
    const db::DataPacket f = rows(QStringLiteral("Execute GetStruField 'XSOrderNote','',2052"));
    ASSERT_EQ(f.rows.size(), 1u);
    EXPECT_EQ(f.fields[0].name, QStringLiteral("Col_ID"));
    EXPECT_EQ(f.rows[0][size_t(f.fieldIndex("Col_Caption"))].toString(), QStringLiteral("货号"));
    const db::DataPacket q = rows(QStringLiteral("Execute GetStruFilter 'XSOrderNote', '', 1033"));
    // Checked by position: Col_Caption has to be the fourth column of this result.
    EXPECT_EQ(q.fields[3].name, QStringLiteral("Col_Caption"));
    // An unknown procedure is an error, not an empty result.
    EXPECT_THROW(rows(QStringLiteral("Execute NoSuchProcedure 1")), sql::SqlError);
}

// A column computed inside a derived table keeps its computed type when an
// outer level passes it on, by name or through a bare "*", whatever values
// it happens to hold: sums of a numeric column stay numeric even when every
// sum is whole, arithmetic of numbers is a float, and a CASE whose first
// branch is a literal 0 takes the type of its other branch.
TEST_F(SqlFixture, ComputedColumnsKeepTheirTypeThroughDerivedTables)
{
    account->execute(QStringLiteral("CREATE TABLE DerivedProbe (k nvarchar(10), q numeric(18,4), d datetime)"), {});
    account->execute(QStringLiteral("INSERT INTO DerivedProbe VALUES ('a', 2, '2024-01-01'), ('a', 3, '2024-01-02'), ('b', 5, '2024-01-03')"), {});
    // Group a holds 2 and 3, group b holds 5 on the third of January. S_Q is therefore 5 for a and
    // 0 for b, S_N is 0 for both, and S_P is 5+3=8 for a and 5+5=10 for b.
    const char *inner = "SELECT k, S_Q=SUM(CASE WHEN d<'2024-01-03' THEN q ELSE 0 END), S_N=SUM(q)-SUM(q), "
                        "S_B=CASE WHEN k='b' THEN 0 ELSE (CASE WHEN k is null THEN q ELSE q END) END, "
                        "S_P=IsNull(SUM(q),0)+IsNull(MAX(q),0), D_Last=MAX(d) FROM DerivedProbe GROUP BY k";
    // The same inner query is passed on once through "*" and once by column name; both must give
    // the same types.
    const struct {
        const char *sql;
    } cases[] = {{"SELECT * FROM (%1) TMP ORDER BY k"}, {"SELECT T.k, T.S_Q, T.S_N, T.S_B, T.S_P, T.D_Last FROM (%1) T ORDER BY k"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const db::DataPacket p = rows(QString::fromLatin1(c.sql).arg(QLatin1String(inner)));
        ASSERT_EQ(p.rows.size(), 2u);
        // The sums are whole, yet the type and the scale of 4 come from q, and the literal 0 in
        // the ELSE branch does not make it an Integer.
        EXPECT_EQ(field(p, "S_Q").type, db::FieldType::BCD);
        EXPECT_EQ(field(p, "S_Q").scale, 4);
        // A difference of two sums is arithmetic, so it is a Float even though each value is 0.
        EXPECT_EQ(field(p, "S_N").type, db::FieldType::Float);
        // The first branch is a literal 0; the type comes from the nested CASE, whose branches are
        // both q.
        EXPECT_EQ(field(p, "S_B").type, db::FieldType::BCD);
        EXPECT_EQ(field(p, "S_P").type, db::FieldType::Float);
        EXPECT_EQ(field(p, "D_Last").type, db::FieldType::DateTime);
        EXPECT_EQ(p.rows[0][size_t(p.fieldIndex(QStringLiteral("S_Q")))].toDouble(), 5);
        EXPECT_EQ(p.rows[1][size_t(p.fieldIndex(QStringLiteral("S_P")))].toDouble(), 10);
    }
}

// An opening row's literal types nothing: a union's column takes the type its
// branches give together (an amount below a 0 keeps its cents, a text below
// a short literal its width), at the top and inside a derived table; and a
// column whose name says it holds an amount (J_), a quantity (S_) or a price
// (D_) keeps its decimals where only literals or whole values would type it.
TEST_F(SqlFixture, AUnionsColumnsAreTypedByAllItsBranchesAndByTheirMeaning)
{
    account->execute(QStringLiteral("CREATE TABLE UnionProbe (k nvarchar(30), a numeric(18,2))"), {});
    account->execute(QStringLiteral("INSERT INTO UnionProbe VALUES ('XS202703010001', 1301.85), ('XS202703010002', 404.67)"), {});
    // The opening row consists of literals only, and the column types have to come from the second
    // branch or from the column's name. The second text wraps the same union in a derived table.
    const char *statements[] = {
        "SELECT 0 AS BillType, '期初' AS BillNo, 0 AS Amt, 0 AS J_Add, 2 AS S_Qty UNION ALL "
        "SELECT 1, k, a, a, 3 FROM UnionProbe ORDER BY BillType, BillNo",
        "SELECT T.BillType, T.BillNo, T.Amt, T.J_Add, T.S_Qty FROM (SELECT 0 AS BillType, '期初' AS BillNo, 0 AS Amt, 0 AS J_Add, "
        "2 AS S_Qty UNION ALL SELECT 1, k, a, a, 3 FROM UnionProbe) T ORDER BY T.BillType, T.BillNo",
    };
    for (const char *sql : statements) {
        SCOPED_TRACE(sql);
        const db::DataPacket p = rows(QString::fromUtf8(sql));
        ASSERT_EQ(p.rows.size(), 3u);
        // Whole literals in both branches leave BillType an Integer, as its name has no prefix
        // that asks for decimals.
        EXPECT_EQ(field(p, "BillType").type, db::FieldType::Integer);
        // The width is that of k, not of the two-character literal above it; the bill numbers are
        // 14 characters long.
        EXPECT_EQ(field(p, "BillNo").size, 30);
        for (const char *amount : {"Amt", "J_Add"}) {
            // A literal 0 over numeric(18,2) gives that type and its scale of 2. Typed by the
            // opening row alone, 1301.85 would lose its cents.
            EXPECT_EQ(field(p, amount).type, db::FieldType::BCD) << amount;
            EXPECT_EQ(field(p, amount).scale, 2) << amount;
            EXPECT_EQ(p.rows[1][size_t(p.fieldIndex(QLatin1String(amount)))].toDouble(), 1301.85) << amount;
        }
        // Both branches hold whole literals, 2 and 3, so only the S_ prefix can give this column
        // its four decimals.
        EXPECT_EQ(field(p, "S_Qty").type, db::FieldType::BCD);
        EXPECT_EQ(field(p, "S_Qty").scale, 4);
        // The opening row sorts first with BillType 0, so row 1 is the first bill.
        EXPECT_EQ(p.rows[1][size_t(p.fieldIndex(QStringLiteral("BillNo")))].toString(), QStringLiteral("XS202703010001"));
    }
}
