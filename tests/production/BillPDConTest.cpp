// The stock-count console on a real larksrv with the demo firm: it lists the
// shop's running count, refuses to end another user's count, and ending the
// count as its owner moves the stock by the count bill's gains and losses.

#include "documents/BillTestSupport.h"
#include "documents/BillWindowSupport.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormClasses.h"
#include "platform/ui/Exceptions.h"
#include "production/BillPDConFr.h"
#include "production/ProductionForms.h"

#include <QScopeGuard>

namespace {

// Works the real TBillPDCon form through its click handlers and checks the outcome twice, in the
// form's SQLPD list and in the server's tables. Both tests play the same scene: while the count's
// zdrbh is Y004 the click must raise an error, and once it is SYSTEM the same click must go
// through.
class StockCountConsole : public billtest::BillWindow
{
protected:
    void SetUp() override
    {
        billtest::BillWindow::SetUp();
        // The lookup by class name below relies on this registration.
        RegisterProductionForms();
        const TFormClass *cls = FindFormClass(QStringLiteral("TBillPDCon"));
        ASSERT_NE(cls, nullptr);
        // A form of another class casts to null, and the assertion that follows then keeps the
        // test body from running.
        console.reset(qobject_cast<TBillPDCon *>(CreateFormOfClass(*cls, nullptr)));
        ASSERT_NE(console, nullptr);
    }
    void TearDown() override
    {
        // Members outlive TearDown, so without this reset the form would still exist while the
        // base fixture is being taken down.
        console.reset();
        billtest::BillWindow::TearDown();
    }

    static double number(const QString &sql) { return GetSQLValue(sql).toDouble(); }

    std::unique_ptr<TBillPDCon> console;
};

}  // namespace

TEST_F(StockCountConsole, EndsOnlyItsOwnersCountAndMovesTheStockByTheCountedLosses)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    ASSERT_TRUE(console->SQLPD->Active());
    ASSERT_EQ(console->SQLPD->RecordCount(), 1);
    EXPECT_EQ(console->SQLPD->FieldByName(QStringLiteral("Ckbh")).asString(), QStringLiteral("CK03"));
    const QString count = console->SQLPD->FieldByName(QStringLiteral("IdenGuid")).asString();
    // A line with a nonzero loss is needed, or ending the count would leave this product's stock
    // unchanged and prove nothing. With no ORDER BY the server may return any such line.
    const QString firstCounted =
        GetSQLValue(QStringLiteral("SELECT TOP 1 m.Hpbh FROM PDBillMx m JOIN PDBill b ON b.IdenGuid = m.BillGuid "
                                   "WHERE b.PDIdenGuid = :P1 AND m.S_SLLoss <> 0"),
                    {count}, QStringLiteral("Hpbh"))
            .toString();
    ASSERT_FALSE(firstCounted.isEmpty());
    // Summed, since one product may have several Inventory rows in the warehouse.
    const QString stock = QStringLiteral("SELECT sum(S_KCSL) AS V FROM Inventory WHERE Ckbh = 'CK03' AND Hpbh = '%1'").arg(firstCounted);
    const double before = number(stock);

    // Another user's count stays open.
    ExecSQL(QStringLiteral("UPDATE PD SET zdrbh = 'Y004' WHERE IdenGuid = :P1"), {count});
    EXPECT_FALSE(billtest::Raised([&] { console->QmBtnPdEndClick(console->QmBtnPdEnd); }).isEmpty());
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) AS V FROM PD WHERE IsPdEnd = 0")), 1);

    ExecSQL(QStringLiteral("UPDATE PD SET zdrbh = 'SYSTEM' WHERE IdenGuid = :P1"), {count});
    EXPECT_EQ(billtest::Raised([&] { console->QmBtnPdEndClick(console->QmBtnPdEnd); }), QString());
    EXPECT_EQ(console->SQLPD->RecordCount(), 0) << "an ended count leaves the list";
    // A loss of 1 lowers the stock by one: 12 before would be 11 now.
    EXPECT_DOUBLE_EQ(number(stock), before - 1);
}

// Only its owner cancels a running count; cancelled, the count, its bills and
// its book stock are gone.
TEST_F(StockCountConsole, CancelsOnlyItsOwnersCountWithItsBills)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const QString count = QStringLiteral("{5C0A7E11-0000-4000-8000-000000000001}");
    // The key column is a parameter because the count's key is IdenGuid in PD, PDIdenGuid in
    // PDBill and BillGuid in PDInvenMx.
    auto rows = [&count](const char *table, const char *key) {
        return number(QStringLiteral("SELECT COUNT(*) AS V FROM %1 WHERE %2 = '%3'").arg(QLatin1String(table), QLatin1String(key), count));
    };
    // Set up before the insert, so the rows also go when an ASSERT leaves the test early. After a
    // successful cancel the deletes match nothing.
    const auto drop = qScopeGuard([&count] {
        ExecSQL(QStringLiteral("DELETE FROM PDBill WHERE PDIdenGuid = :P1\r\nDELETE FROM PDInvenMx WHERE BillGuid = :P2\r\n"
                               "DELETE FROM PD WHERE IdenGuid = :P3"),
                {count, count, count});
    });
    ExecSQL(QStringLiteral("INSERT INTO PD (IdenGuid, Ckbh, NDate, zdrbh) VALUES (:P1, 'CK01', '2026-12-01', 'Y004')\r\n"
                           "INSERT INTO PDBill (PDIdenGuid, Ckbh) VALUES (:P2, 'CK01')\r\n"
                           "INSERT INTO PDInvenMx (BillGuid, Ckbh, Hpbh, S_KCSL) VALUES (:P3, 'CK01', 'HP001', 4)"),
            {count, count, count});
    // The row was inserted behind the open list, which must be read again before Locate can find
    // it.
    console->RefreshPD();
    ASSERT_TRUE(console->SQLPD->Locate(QStringLiteral("IdenGuid"), db::Variant(count)));

    EXPECT_FALSE(billtest::Raised([&] { console->QmBtnPDCancelClick(console->QmBtnPDCancel); }).isEmpty())
        << "another user's count";
    EXPECT_EQ(rows("PD", "IdenGuid"), 1);
    EXPECT_EQ(rows("PDBill", "PDIdenGuid"), 1);

    ExecSQL(QStringLiteral("UPDATE PD SET zdrbh = 'SYSTEM' WHERE IdenGuid = :P1"), {count});
    // Selects the count again, so the second click does not depend on where the refused one left
    // the cursor.
    ASSERT_TRUE(console->SQLPD->Locate(QStringLiteral("IdenGuid"), db::Variant(count)));
    EXPECT_EQ(billtest::Raised([&] { console->QmBtnPDCancelClick(console->QmBtnPDCancel); }), QString());
    EXPECT_EQ(rows("PD", "IdenGuid"), 0);
    EXPECT_EQ(rows("PDBill", "PDIdenGuid"), 0);
    EXPECT_EQ(rows("PDInvenMx", "BillGuid"), 0);
    EXPECT_FALSE(console->SQLPD->Locate(QStringLiteral("IdenGuid"), db::Variant(count))) << "a cancelled count leaves the list";
}
