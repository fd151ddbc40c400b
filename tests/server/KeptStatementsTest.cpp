// The procedures' statements are kept on the connection from one call to the
// next. Another connection changing the schema, a failed write and a flood of
// texts built from arguments must not make a kept statement answer wrongly or
// leave a read open. What a save keeps of a table's columns follows the
// schema the same way, and the options posting reads are those of the save.
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"
#include "server/store/AccountSet.h"
#include "server/store/NativeSql.h"
#include "support/DeltaRecords.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cmath>

namespace {

struct TwoConnections : ::testing::Test {
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(sql::initDataFolder(dir.path(), &error)) << error.toStdString();
        auto writes = std::make_shared<sql::WriteLock>();
        for (auto *acc : {&a, &b})
            *acc = sql::AccountSet::open(dir.path(), QStringLiteral("LarkData"), sql::standardProcedures(), writes);
    }
    // One call of the server on `acc`, as the engine runs it.
    db::DataPacket select(sql::AccountSet &acc, const QString &text)
    {
        acc.beginCall(0);
        db::DataPacket p = acc.selectNative(text);
        acc.endCall();
        return p;
    }
    QTemporaryDir dir;
    std::unique_ptr<sql::AccountSet> a, b;
};

const QString kAll = QStringLiteral("SELECT * FROM KeptT ORDER BY A");

TEST_F(TwoConnections, AKeptStatementFollowsTheSchemaAnotherConnectionChanged)
{
    a->execNative(QStringLiteral("CREATE TABLE KeptT (A INTEGER)"));
    a->execNative(QStringLiteral("INSERT INTO KeptT (A) VALUES (?)"), {db::Variant(1)});
    EXPECT_EQ(select(*a, kAll).fields.size(), 1);

    b->execNative(QStringLiteral("ALTER TABLE KeptT ADD COLUMN B TEXT"));
    b->execNative(QStringLiteral("UPDATE KeptT SET B = 'x'"));
    a->execNative(QStringLiteral("INSERT INTO KeptT (A) VALUES (?)"), {db::Variant(2)});
    const db::DataPacket after = select(*a, kAll);
    ASSERT_EQ(after.fields.size(), 2);
    ASSERT_EQ(after.rows.size(), 2u);
    EXPECT_EQ(after.rows[0][1].toString(), QStringLiteral("x"));
    EXPECT_TRUE(after.rows[1][1].isNull());
    // The translator's schema of the connection follows too.
    EXPECT_EQ(a->getRecords(QStringLiteral("SELECT B FROM KeptT WHERE A = 1"), {}).rows.at(0)[0].toString(), QStringLiteral("x"));

    b->execNative(QStringLiteral("DROP TABLE KeptT"));
    try {
        select(*a, kAll);
        ADD_FAILURE() << "a statement of a dropped table ran";
    } catch (const sql::SqlError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table"))) << e.message().toStdString();
    }
}

// Rows posting reads by column name, through a statement kept from one save
// to the next: made again in another column order by another connection,
// the table's rows are still read by their names.
TEST_F(TwoConnections, AKeptStatementsRowsAreReadByTheirNamesAfterTheTableChanged)
{
    a->execNative(QStringLiteral("CREATE TABLE KeptT (A INTEGER, B TEXT)"));
    a->execNative(QStringLiteral("INSERT INTO KeptT (A, B) VALUES (1, 'one')"));
    auto read = [&] {
        sql::NativeSql native(a->statements());
        const std::optional<sql::NativeRow> row = native.row(QStringLiteral("SELECT * FROM KeptT"));
        return row ? std::pair{row->integer("A"), row->text("B")} : std::pair{-1, QString()};
    };
    EXPECT_EQ(read(), std::pair(1, QStringLiteral("one")));
    b->execNative(QStringLiteral("DROP TABLE KeptT"));
    b->execNative(QStringLiteral("CREATE TABLE KeptT (B TEXT, A INTEGER)"));
    b->execNative(QStringLiteral("INSERT INTO KeptT (B, A) VALUES ('two', 2)"));
    EXPECT_EQ(read(), std::pair(2, QStringLiteral("two")));
}

TEST_F(TwoConnections, AFailedWriteLeavesNoReadOpen)
{
    a->execNative(QStringLiteral("CREATE TABLE KeptT (A INTEGER PRIMARY KEY)"));
    const QString insert = QStringLiteral("INSERT INTO KeptT (A) VALUES (?)");
    a->execNative(insert, {db::Variant(1)});
    EXPECT_THROW(a->execNative(insert, {db::Variant(1)}), sql::SqlError);
    EXPECT_EQ(select(*a, kAll).rows.size(), 1u);
    // Were either statement of `a` still open, it would read its old snapshot.
    b->execNative(insert, {db::Variant(2)});
    EXPECT_EQ(select(*a, kAll).rows.size(), 2u);
    a->execNative(insert, {db::Variant(3)});
    EXPECT_EQ(select(*b, kAll).rows.size(), 3u);
}

// Helpers on the connection's kept statements nest (posting's within a
// save's): one that ends inside another's walk over rows resets only its own
// statements, and a text the walk is stepping through gets one of its own,
// so the walk goes on from where it was and reads every row once. Still
// open, the walk keeps its read of the file until its helper ends.
TEST_F(TwoConnections, AHelperEndingInsideAnothersWalkLeavesTheWalkWhereItWas)
{
    a->execNative(QStringLiteral("CREATE TABLE KeptT (A INTEGER)"));
    for (int i = 1; i <= 5; ++i)
        a->execNative(QStringLiteral("INSERT INTO KeptT (A) VALUES (?)"), {db::Variant(i)});
    // Inside the walk: another text, the walk's own text, both.
    const QStringList insides[] = {{QStringLiteral("SELECT count(*) FROM KeptT")}, {kAll},
                                   {kAll, QStringLiteral("SELECT max(A) FROM KeptT")}};
    for (const QStringList &inside : insides) {
        std::vector<int> walked;
        {
            sql::NativeSql outer(a->statements());
            sqlite3_stmt *s = outer.prepare(kAll);
            while (outer.next(s)) {
                walked.push_back(sqlite3_column_int(s, 0));
                ASSERT_LE(walked.size(), 5u) << "the walk began again: " << inside.join(u'|').toStdString();
                sql::NativeSql inner(a->statements());
                for (const QString &text : inside)
                    EXPECT_FALSE(inner.rows(text).empty());
            }
            EXPECT_EQ(walked, (std::vector<int>{1, 2, 3, 4, 5})) << inside.join(u'|').toStdString();
            outer.prepare(kAll);
            ASSERT_TRUE(outer.next(s));
            b->execNative(QStringLiteral("INSERT INTO KeptT (A) VALUES (6)"));
        }
        // Every statement of both helpers reset: `a` reads what `b` wrote.
        EXPECT_EQ(select(*a, kAll).rows.size(), 6u) << inside.join(u'|').toStdString();
        b->execNative(QStringLiteral("DELETE FROM KeptT WHERE A = 6"));
    }
}

TEST_F(TwoConnections, ManyTextsEachAnswerTheirOwn)
{
    // More texts than the connection keeps: each still answers its own.
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 600; k += 7) {
            const db::DataPacket p = a->selectNative(QStringLiteral("SELECT ? + %1").arg(k), {db::Variant(round)});
            ASSERT_EQ(p.rows.size(), 1u);
            EXPECT_EQ(p.rows[0][0].toInt(), k + round) << k;
        }
}

// One new row of a table, keyed by IdenGuid, as a dataset reading the table
// sends it: the columns as (name, type) of the table.
sql::DeltaToApply newRow(const char *table, const std::vector<std::pair<const char *, db::FieldType>> &columns,
                         std::vector<db::Variant> values)
{
    sql::DeltaToApply d;
    d.dataAlias = QString::fromLatin1(table);
    d.commandText = QStringLiteral("SELECT * FROM %1").arg(d.dataAlias);
    d.keyField = QStringLiteral("IdenGuid,");
    for (const auto &[name, type] : columns)
        d.delta.fields.push_back(larktest::column(name, type, table));
    d.delta.records = {larktest::inserted(std::move(values))};
    return d;
}

// A till's receipt of one line of HP001 from CK01, saved on `acc` by the
// clerk 0001 (no right to take stock below zero unless given one); `extra`
// adds a header column and its value.
void ringUp(sql::AccountSet &acc, int n, double qty, const char *extra = nullptr, const char *extraValue = nullptr)
{
    using T = db::FieldType;
    const QString bill = QStringLiteral("{C0560000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0'));
    std::vector<std::pair<const char *, T>> head = {
        {"BillNo", T::WideString}, {"NDate", T::DateTime}, {"Ckbh", T::WideString}, {"ISOK", T::Boolean}, {"IdenGuid", T::Guid}};
    std::vector<db::Variant> values = {"NEW", db::Variant::fromDate(QDate(2026, 12, 15)), "CK01", true, bill};
    if (extra) {
        head.insert(head.begin(), {extra, T::WideString});
        values.insert(values.begin(), db::Variant(QString::fromLatin1(extraValue)));
    }
    const sql::DeltaToApply h = newRow("PS", head, values);
    const sql::DeltaToApply l = newRow(
        "PSMx", {{"BillGuid", T::Guid}, {"Hpbh", T::WideString}, {"Ckbh", T::WideString}, {"S_SL", T::BCD}, {"IdenGuid", T::Guid}},
        {bill, "HP001", "CK01", qty, QString(bill).replace(u'C', u'D')});
    acc.applyUpdatesEx({h, l}, {QStringLiteral("BillPOSPS"), bill, QStringLiteral("NEW"), QString(), QStringLiteral("CK01"),
                               QStringLiteral("POS销售单")},
                       {QStringLiteral("0001"), QStringLiteral("till"), QString()});
}

double stockOfHP001(sql::AccountSet &acc)
{
    return acc.selectNative(QStringLiteral("SELECT S_KCSL FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'HP001'")).rows.at(0)[0].toDouble();
}

TEST_F(TwoConnections, ARightGivenOrTakenOnAnotherConnectionCountsAtTheNextSave)
{
    b->execNative(QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName = 'AllowMinusStock'"));
    const QString right = QStringLiteral("UPDATE UserPower SET IsChecked = ? WHERE UserID = '0001' "
                                         "AND ModuleKey_ LIKE '%QmMinusStock-' AND PowerID = 'acOpen'");
    b->execNative(right, {db::Variant(0)});
    const double before = stockOfHP001(*a);
    ringUp(*a, 1, 1);  // within the stock: no option is asked for
    EXPECT_THROW(ringUp(*a, 2, before + 5), sql::SqlError);
    EXPECT_DOUBLE_EQ(stockOfHP001(*a), before - 1);
    b->execNative(right, {db::Variant(1)});
    ringUp(*a, 3, before + 5);
    EXPECT_DOUBLE_EQ(stockOfHP001(*a), -6);
    b->execNative(right, {db::Variant(0)});
    try {
        ringUp(*a, 4, 1);
        ADD_FAILURE() << "stock went below zero once the right was taken";
    } catch (const sql::SqlError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("库存不足"))) << e.message().toStdString();
    }
    b->execNative(QStringLiteral("INSERT INTO QmAccountOption (OptionName, OptionValue, zdrbh) VALUES ('AllowMinusStock', '1', '')"));
    ringUp(*a, 5, 1);
    EXPECT_DOUBLE_EQ(stockOfHP001(*a), -7);
}

TEST_F(TwoConnections, AColumnAnotherConnectionAddedIsWrittenByTheNextSave)
{
    ringUp(*a, 1, 1);
    b->execNative(QStringLiteral("ALTER TABLE PS ADD COLUMN TillNote nvarchar(20) NOT NULL DEFAULT ''"));
    ringUp(*a, 2, 1, "TillNote", "second");
    EXPECT_EQ(a->selectNative(QStringLiteral("SELECT TillNote FROM PS WHERE IdenGuid LIKE '%2}'")).rows.at(0)[0].toString(),
              QStringLiteral("second"));

    // A table made again in another shape: its new identity column is
    // numbered by the save and the number handed back.
    a->execNative(QStringLiteral("CREATE TABLE KeptT (A INTEGER, IdenGuid TEXT PRIMARY KEY)"));
    auto save = [&](int n) {
        const sql::DeltaToApply d = newRow(
            "KeptT", {{"A", db::FieldType::Integer}, {"IdenCol", db::FieldType::Integer}, {"IdenGuid", db::FieldType::WideString}},
            {n, db::Variant(), QStringLiteral("g%1").arg(n)});
        std::vector<db::AppliedValue> applied;
        a->applyUpdates({d}, {}, &applied);
        return applied;
    };
    EXPECT_TRUE(save(1).empty());
    b->execNative(QStringLiteral("DROP TABLE KeptT"));
    b->execNative(QStringLiteral("CREATE TABLE KeptT (A INTEGER, IdenCol int IDENTITY(1,1), IdenGuid TEXT PRIMARY KEY)"));
    const std::vector<db::AppliedValue> applied = save(2);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].field, QStringLiteral("IdenCol"));
    EXPECT_EQ(applied[0].value.toInt(), 1);
}

// One save as the server runs it: the connection reads the schema's version
// in the save's own transaction.
void ringUpAsSaved(sql::AccountSet &acc, int n, double qty, const char *extra = nullptr, const char *extraValue = nullptr)
{
    acc.beginCall(0, true);
    struct End {
        sql::AccountSet &acc;
        ~End() { acc.endCall(); }
    } end{acc};
    ringUp(acc, n, qty, extra, extraValue);
}

void refuseStockBelowZero(sql::AccountSet &acc)
{
    acc.execNative(QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName = 'AllowMinusStock'"));
    acc.execNative(QStringLiteral("UPDATE UserPower SET IsChecked = 0 WHERE UserID = '0001' "
                                  "AND ModuleKey_ LIKE '%QmMinusStock-' AND PowerID = 'acOpen'"));
}

bool catalogueNames(sql::AccountSet &acc, const char *name)
{
    acc.beginCall(0);
    const bool found =
        !acc.getRecords(QStringLiteral("SELECT Name FROM SysObjects WHERE Name = '%1'").arg(QLatin1String(name)), {}).rows.empty();
    acc.endCall();
    return found;
}

TEST_F(TwoConnections, ASaveReadsTheSchemaAnotherConnectionChangedInItsOwnTransaction)
{
    ringUpAsSaved(*a, 1, 1);
    b->execNative(QStringLiteral("ALTER TABLE PS ADD COLUMN TillNote nvarchar(20) NOT NULL DEFAULT ''"));
    b->execNative(QStringLiteral("CREATE TABLE TillKept (A INTEGER)"));
    ringUpAsSaved(*a, 2, 1, "TillNote", "second");
    EXPECT_EQ(a->selectNative(QStringLiteral("SELECT TillNote FROM PS WHERE IdenGuid LIKE '%2}'")).rows.at(0)[0].toString(),
              QStringLiteral("second"));
    EXPECT_TRUE(catalogueNames(*a, "TillKept"));

    // The catalogue made again inside a save that is then refused goes with
    // the save: the next call makes it again.
    refuseStockBelowZero(*b);
    b->execNative(QStringLiteral("CREATE TABLE TillKept2 (A INTEGER)"));
    EXPECT_THROW(ringUpAsSaved(*a, 3, 1e6), sql::SqlError);
    EXPECT_TRUE(catalogueNames(*a, "TillKept2"));
}

TEST_F(TwoConnections, ARefusedSaveLeavesNothingAndNoTransactionOpen)
{
    refuseStockBelowZero(*b);
    const QString counts = QStringLiteral(
        "SELECT (SELECT count(*) FROM PS), (SELECT count(*) FROM PSMx), (SELECT count(*) FROM QmSysLog), "
        "(SELECT count(*) FROM lark_posting), (SELECT coalesce(sum(LastNo), 0) FROM lark_bill_numbers), "
        "(SELECT count(*) FROM lark_touched_bills), (SELECT S_KCSL FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'HP001')");
    const std::vector<db::Variant> before = a->selectNative(counts).rows.at(0);
    auto nextNumber = [&] {
        return a->nextBillNo(QStringLiteral("BillPOSPS"), QStringLiteral("PS"), db::dateToDays(QDate(2026, 12, 15)), QString(),
                             QStringLiteral("CK01"), 0);
    };
    const QString number = nextNumber();
    EXPECT_THROW(ringUpAsSaved(*a, 1, stockOfHP001(*a) + 5), sql::SqlError);
    EXPECT_EQ(a->selectNative(counts).rows.at(0), before);
    EXPECT_NE(sqlite3_get_autocommit(a->handle()), 0);

    // The next save takes the number the refused one would have had.
    ringUpAsSaved(*a, 2, 1);
    const auto saved = a->selectNative(QStringLiteral("SELECT BillNo FROM PS WHERE IdenGuid LIKE '%2}'"));
    ASSERT_EQ(saved.rows.size(), 1u);
    EXPECT_EQ(saved.rows[0][0].toString(), number);
    EXPECT_DOUBLE_EQ(a->selectNative(counts).rows.at(0)[6].toDouble(), before[6].toDouble() - 1);
}

// What a save touched is noted on its own connection for its own posting:
// saves taking turns on two connections each post their own bill once, and
// the account set's file keeps no note of either.
TEST_F(TwoConnections, SavesTakingTurnsOnTwoConnectionsPostTheirOwnBills)
{
    const double before = stockOfHP001(*a);
    ringUpAsSaved(*a, 1, 1);
    ringUpAsSaved(*b, 2, 2);
    ringUpAsSaved(*a, 3, 4);
    EXPECT_DOUBLE_EQ(stockOfHP001(*b), before - 7);
    const db::DataPacket bills = b->selectNative(QStringLiteral(
        "SELECT p.BillNo, (SELECT sum(l.Qty) FROM lark_posting l WHERE l.BillGuid = p.IdenGuid AND l.Kind = 'I') "
        "FROM PS p WHERE p.IdenGuid LIKE '{C0560000-%' ORDER BY p.IdenGuid"));
    ASSERT_EQ(bills.rows.size(), 3u);
    QSet<QString> numbers;
    for (const auto &row : bills.rows)
        numbers.insert(row[0].toString());
    EXPECT_EQ(numbers.size(), 3);
    EXPECT_DOUBLE_EQ(std::abs(bills.rows[0][1].toDouble()), 1);
    EXPECT_DOUBLE_EQ(std::abs(bills.rows[1][1].toDouble()), 2);
    EXPECT_DOUBLE_EQ(std::abs(bills.rows[2][1].toDouble()), 4);
    for (sql::AccountSet *acc : {a.get(), b.get()})
        EXPECT_EQ(acc->selectNative(QStringLiteral(
                           "SELECT (SELECT count(*) FROM main.lark_touched_bills) + (SELECT count(*) FROM main.lark_touched_lines) "
                           "+ (SELECT count(*) FROM lark_touched_bills) + (SELECT count(*) FROM lark_touched_lines)"))
                      .rows.at(0)[0].toInt(),
                  0);

    // A change made by SQL outside a save is posted by its own call too.
    a->execute(QStringLiteral("UPDATE PSMx SET S_SL = 5 WHERE BillGuid LIKE '%1}'"), {});
    EXPECT_DOUBLE_EQ(stockOfHP001(*b), before - 11);
}

}  // namespace
