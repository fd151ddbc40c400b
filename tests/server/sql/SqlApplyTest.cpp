#include "SqlFixture.h"
#include "support/DeltaRecords.h"

#include <sqlite3.h>

namespace {

using larktest::column;
using larktest::deleted;
using larktest::inserted;
using larktest::modified;

// A bill of the shape documents save: header, lines pointing to it by BillGuid,
// a line rule raised by a trigger.
class SqlApplyTest : public SqlFixture {
protected:
    void SetUp() override
    {
        SqlFixture::SetUp();
        account->execNative(QStringLiteral(
            "CREATE TABLE TestBill (BillNo nvarchar(30) COLLATE NOCASE, NDate datetime, Ckbh nvarchar(20), "
            "Remark nvarchar(50), IdenCol \"int IDENTITY(1,1)\", IdenGuid uniqueidentifier PRIMARY KEY)"));
        account->execNative(QStringLiteral(
            "CREATE TRIGGER TestBill_iden AFTER INSERT ON TestBill WHEN new.IdenCol IS NULL BEGIN "
            "UPDATE TestBill SET IdenCol = (SELECT coalesce(max(IdenCol), 0) + 1 FROM TestBill) WHERE rowid = new.rowid; END"));
        account->execNative(QStringLiteral(
            "CREATE TABLE TestBillMx (BillGuid uniqueidentifier, Hpbh nvarchar(20), s_sl numeric(18,2), "
            "IdenGuid uniqueidentifier PRIMARY KEY)"));
        account->execNative(QStringLiteral(
            "CREATE TRIGGER TestBillMx_rule BEFORE INSERT ON TestBillMx WHEN new.s_sl < 0 BEGIN "
            "SELECT RAISE(ABORT, '数量不能为负'); END"));
        account->execNative(QStringLiteral("INSERT INTO No_BillID (BillName, BillNaID, BillTable, BillNoLeft2, DateMode, "
                                           "BillNoLen) VALUES ('BillTest', 99, 'TestBill', 'TB', 'yyyyMMdd', '0001')"));
        header.dataAlias = QStringLiteral("TestBill");
        header.commandText = QStringLiteral("SELECT * FROM TestBill WHERE IdenGuid=:P1");
        header.keyField = QStringLiteral("IdenGuid,");
        header.delta.fields = {column("BillNo", db::FieldType::WideString, "TestBill"),
                               column("NDate", db::FieldType::DateTime, "TestBill"),
                               column("Ckbh", db::FieldType::WideString, "TestBill"),
                               column("Remark", db::FieldType::WideString, "TestBill"),
                               column("IdenCol", db::FieldType::AutoInc, "TestBill", true),
                               column("IdenGuid", db::FieldType::Guid, "TestBill"),
                               column("CkName", db::FieldType::WideString, "CkType")};
        lines.dataAlias = QStringLiteral("SqlDetail");  // not a table: the FROM decides
        lines.commandText = QStringLiteral("Select m.*, h.Text From dbo.TestBillMx m LEFT JOIN CkType h ON 1=0");
        lines.keyField = QStringLiteral("IdenGuid;");
        lines.delta.fields = {column("BillGuid", db::FieldType::Guid, "TestBillMx"),
                              column("Hpbh", db::FieldType::WideString, "TestBillMx"),
                              column("s_sl", db::FieldType::BCD, "TestBillMx"),
                              column("IdenGuid", db::FieldType::Guid, "TestBillMx")};
    }

    int count(const char *sql) { return rows(QString::fromUtf8(sql)).rows[0][0].toInt(); }

    const QString guid = QStringLiteral("{11111111-1111-1111-1111-111111111111}");
    sql::DeltaToApply header;
    sql::DeltaToApply lines;
};

}  // namespace

TEST_F(SqlApplyTest, HeaderAndLinesInOneCallWithoutTemporaryIdentities)
{
    const db::Variant date = db::Variant::fromDate(QDate(2024, 5, 6));
    header.delta.records = {inserted({"NEW", date, "CK01", "first", 2146483648LL, guid, "ignored"})};
    lines.delta.records = {inserted({guid, "A1", 2.0, "{L1}"}), inserted({guid, "A2", 3.0, "{L2}"})};
    const QString no = account->applyUpdatesEx({header, lines}, {"BillTest", guid, "NEW", "", "CK01", "测试单"},
                                               {"SYSTEM", "host", ""});
    EXPECT_EQ(no, QStringLiteral("TB202405060001"));
    const db::DataPacket h = rows(QStringLiteral("SELECT BillNo, IdenCol FROM TestBill"));
    ASSERT_EQ(h.rows.size(), 1u);
    EXPECT_EQ(h.rows[0][0].toString(), no);
    EXPECT_EQ(h.rows[0][1].toInt(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBillMx"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM QmSysLog WHERE LogModule = '测试单' AND BillNo = 'TB202405060001'"), 1);

    // The next bill of the day takes the next number.
    sql::DeltaToApply second = header;
    second.delta.records = {inserted({"NEW", date, "CK01", "second", db::Variant(), "{G2}", db::Variant()})};
    EXPECT_EQ(account->applyUpdatesEx({second}, {"BillTest", "{G2}", "NEW", "", "CK01", "测试单"}),
              QStringLiteral("TB202405060002"));

    // Update the header, change one line, delete the other, in one call.
    header.delta.records = {modified({no, date, "CK01", "first", 1, guid, "x"}, {no, date, "CK01", "changed", 1, guid, "x"})};
    lines.delta.records = {modified({guid, "A1", 2.0, "{L1}"}, {guid, "A1", 5.0, "{L1}"}), deleted({guid, "A2", 3.0, "{L2}"})};
    account->applyUpdates({header, lines});
    EXPECT_EQ(rows(QStringLiteral("SELECT Remark FROM TestBill WHERE IdenGuid=:P1"), {guid}).rows[0][0].toString(),
              QStringLiteral("changed"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBillMx"), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT s_sl FROM TestBillMx")).rows[0][0].toDouble(), 5.0);
}

TEST_F(SqlApplyTest, ChangedKeyFailsTheOptimisticCheckAndRollsBack)
{
    account->execNative(QStringLiteral("INSERT INTO TestBill (BillNo, Remark, IdenGuid) VALUES ('B1', 'r', ?)"), {guid});
    lines.delta.records = {inserted({guid, "A1", 1.0, "{L1}"})};
    header.delta.records = {modified({"B1", db::Variant(), db::Variant(), "r", 1, "{99999999-0000-0000-0000-000000000000}", ""},
                                     {"B1", db::Variant(), db::Variant(), "new", 1, "{99999999-0000-0000-0000-000000000000}", ""})};
    try {
        account->applyUpdates({lines, header});
        FAIL() << "no error";
    } catch (const sql::SqlError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Record not found or changed by another user"));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBillMx"), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT Remark FROM TestBill")).rows[0][0].toString(), QStringLiteral("r"));
    header.delta.records = {deleted({"B1", db::Variant(), db::Variant(), "r", 1, "{nope}", ""})};
    EXPECT_THROW(account->applyUpdates({header}), sql::SqlError);
}

TEST_F(SqlApplyTest, TriggerErrorAndKeyViolationRollEverythingBack)
{
    header.delta.records = {inserted({"B1", db::Variant(), "CK01", "r", db::Variant(), guid, db::Variant()})};
    lines.delta.records = {inserted({guid, "A1", 1.0, "{L1}"}), inserted({guid, "A2", -1.0, "{L2}"})};
    try {
        account->applyUpdatesEx({header, lines}, {"BillTest", guid, "B1", "", "CK01", "测试单"});
        FAIL() << "no error";
    } catch (const sql::SqlError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("SQL Error Code: 50000 数量不能为负"))) << e.what();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBill"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBillMx"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM QmSysLog"), 0);

    lines.delta.records = {inserted({guid, "A1", 1.0, "{L1}"}), inserted({guid, "A1", 1.0, "{L1}"})};
    try {
        account->applyUpdates({header, lines});
        FAIL() << "no error";
    } catch (const sql::SqlError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("PRIMARY KEY"))) << e.what();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TestBill"), 0);
    EXPECT_TRUE(sqlite3_get_autocommit(account->handle()));
}

TEST_F(SqlApplyTest, UpdateFieldRestrictsTheColumnsWritten)
{
    account->execNative(QStringLiteral("INSERT INTO TestBill (BillNo, Remark, Ckbh, IdenGuid) VALUES ('B1', 'r', 'c', ?)"), {guid});
    header.updateField = QStringLiteral("Remark,");
    header.delta.records = {modified({"B1", db::Variant(), "c", "r", 1, guid, ""}, {"B1", db::Variant(), "d", "s", 1, guid, ""})};
    account->applyUpdates({header});
    const db::DataPacket p = rows(QStringLiteral("SELECT Ckbh, Remark FROM TestBill"));
    EXPECT_EQ(p.rows[0][0].toString(), QStringLiteral("c"));
    EXPECT_EQ(p.rows[0][1].toString(), QStringLiteral("s"));
}
