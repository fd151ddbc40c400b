// A sales order of the demo firm's goods on a real larksrv: lines priced from
// the goods' unit rows, quantities in packing units, the line handler once
// per user change, the header totals, and the bill saved and read back; and
// a line's warehouse checked against the account set's warehouses.

#include "BillTestSupport.h"

#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsNum.h"
#include "core/SysDataSets.h"
#include "platform/ui/Exceptions.h"
#include "support/ClientServerSuite.h"

#include <gtest/gtest.h>

using namespace billtest;

namespace {

// Drives a sales order through a live server and checks it against figures worked out in the test
// itself. Both cases build the counting bill, give the detail its link field and query, then open
// the master on an empty result, so the rows they append belong to a new bill. In the first case
// amounts run from a goods row into the line fields, on into the header sums, and through the save
// into the database. The second case covers a refused line value and what remains after it. The
// fixture adds nothing to its base class, so each test has to do its own set-up in that order.
class BillServer : public larktest::ClientServerSuite
{
};

TEST_F(BillServer, DemoGoodsOrderAddsUpAndSaves)
{
    // Two ordinary goods in their packing unit (rate above 1).
    TDataSetQm units;
    // An exception from this query skips the test, while a query that succeeds with fewer than two
    // rows fails it at the assertion below.
    try {
        OpenSQL(QStringLiteral("select Hpbh, UnitName, UnitRate, D_SJ1 from HpdanEx where HpCalcTypeBase<>3 and "
                               "BarcodeType=9 and UnitRate>1 and D_SJ1>0 order by Hpbh"),
                &units);
    } catch (const std::exception &e) {
        GTEST_SKIP() << "no demo goods in this account set: " << e.what();
    }
    ASSERT_GE(units.RecordCount(), 2);

    std::unique_ptr<TCountingBill> form(CreateForm(new TCountingBill));
    TQmBillEngine &engine = form->Engine();
    // Nothing here opens the detail directly, yet it must be active once the master is open, so
    // its link field and query text have to be in place first.
    form->SqlDetail->setQmMasterKeyField(QStringLiteral("BillGuid"));
    form->SqlDetail->SetCommandText(QStringLiteral("select * from XSOrderMx where BillGuid=:IdenGuid"));
    // The condition is false for every row, so this brings the columns of the table but no
    // existing orders.
    form->SqlMaster->SQLGet(QStringLiteral("select * from XSOrder where 1=0"));
    ASSERT_TRUE(form->SqlDetail->Active());
    ASSERT_TRUE(form->Features().FCalcTax);
    ASSERT_TRUE(form->Features().FCalcZk);
    engine.PriceType.Setup(QStringLiteral("XSOrder"), true);
    engine.PriceType.Value = QStringLiteral("1");

    form->SqlMaster->Append();
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    form->SqlMaster->FieldByName(QStringLiteral("BillNo")).setValue(QStringLiteral("T-BILL-1"));
    // The tax settings go into the header before any line exists, because each appended line is
    // expected to start with the header's rate of 13.
    form->SqlMaster->FieldByName(QStringLiteral("TaxType")).setValue(2);
    form->SqlMaster->FieldByName(QStringLiteral("TaxRate")).setValue(13.0);

    double expectedJe = 0, expectedHs = 0;
    int line = 0;
    for (units.First(); !units.Eof(); units.Next(), ++line) {
        if (line == 2)
            break;
        const QString hpbh = units.FieldByName(QStringLiteral("Hpbh")).asString();
        const QString unit = units.FieldByName(QStringLiteral("UnitName")).asString();
        const double rate = units.FieldByName(QStringLiteral("UnitRate")).asFloat();
        const double price = units.FieldByName(QStringLiteral("D_SJ1")).asFloat();

        form->SqlDetail->Append();
        EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("TaxRate")).asFloat(), 13);
        form->SqlDetail->FieldByName(QStringLiteral("Hpbh")).setValue(hpbh);
        form->SqlDetail->FieldByName(QStringLiteral("HpUnitName")).setValue(unit);
        // Clearing at this point drops the calls caused by the goods code and unit name, so the
        // map compared below covers only the rate, price, quantity and discount.
        form->changes.clear();
        form->SqlDetail->FieldByName(QStringLiteral("HpUnitRate")).setValue(rate);
        // The goods row is loaded by hand before the price event runs; the D_DJ expected
        // afterwards is the D_SJ1 of this same goods and unit.
        OpenSQL(QStringLiteral("Select * From HpdanEx Where Hpbh =:P1 and UnitName=:P2"), TVarArray{hpbh, unit},
                engine.CurrentGoods);
        form->BillEvent->OnBillGetPrice(form->SqlDetail);
        form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(3.0);
        form->SqlDetail->FieldByName(QStringLiteral("ZK")).setValue(90.0);
        // The whole map is compared, so a handler run twice for one field fails, and so does an
        // entry for a calculated field such as S_SL or J_JE.
        EXPECT_EQ(form->changes, (std::map<QString, int>{{QStringLiteral("HpUnitRate"), 1},
                                                         {QStringLiteral("D_DJ"), 1},
                                                         {QStringLiteral("S_SLUnit"), 1},
                                                         {QStringLiteral("ZK"), 1}}));
        EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("D_DJ")).asFloat(), price);
        EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("S_SL")).asFloat(), RoundDec(3 * rate, 4));
        // Each step rounds to cents before the next one uses it. With a price of 9.99, three packs
        // give 29.97, the 90 percent discount gives 26.97 (from 26.973), the tax is 3.51 (from
        // 3.5061), and the line total is 30.48.
        const double je = RoundDec(3 * price, 2);
        const double jezk = RoundDec(je * 0.9, 2);
        const double se = RoundDec(jezk * 0.13, 2);
        EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("J_JE")).asFloat(), je);
        EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("J_JEHS")).asFloat(), jezk + se);
        expectedJe += je;
        expectedHs += jezk + se;
        form->SqlDetail->Post();
    }

    EXPECT_NEAR(form->SqlMaster->FieldByName(QStringLiteral("J_JESUM")).asFloat(), expectedJe, 1e-9);
    EXPECT_NEAR(form->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat(), expectedHs, 1e-9);
    EXPECT_TRUE(form->QmBillCheckChang());

    form->SqlMaster->ApplyUpdatesEx();
    const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    // This reads the stored rows by key instead of asking the open data sets, so it proves what
    // the save wrote.
    EXPECT_NEAR(GetSQLValue(QStringLiteral("select sum(J_JEHS) as S from XSOrderMx where BillGuid=:P1"), {guid},
                            QStringLiteral("S"))
                    .toDouble(),
                expectedHs, 1e-9);
    EXPECT_NEAR(GetSQLValue(QStringLiteral("select J_JEHSSUM from XSOrder where IdenGuid=:P1"), {guid},
                            QStringLiteral("J_JEHSSUM"))
                    .toDouble(),
                expectedHs, 1e-9);
    // The same check returned true before the save; it must turn false once the updates are
    // applied.
    EXPECT_FALSE(form->QmBillCheckChang());
}

TEST_F(BillServer, ALineTakesOnlyAWarehouseThatExists)
{
    larktest::OpenMessageTable();
    SysDataSet(QStringLiteral("SqlCkType"))->Open();
    std::unique_ptr<TCountingBill> form(CreateForm(new TCountingBill));
    form->SqlDetail->setQmMasterKeyField(QStringLiteral("BillGuid"));
    form->SqlDetail->SetCommandText(QStringLiteral("select * from XSOrderMx where BillGuid=:IdenGuid"));
    form->SqlMaster->SQLGet(QStringLiteral("select * from XSOrder where 1=0"));
    form->SqlMaster->Append();
    form->SqlDetail->Append();
    // The reference is kept across the refused assignment, so the last check looks at the same
    // field of the same line.
    db::Field &ckbh = form->SqlDetail->FieldByName(QStringLiteral("Ckbh"));
    ckbh.setValue(QStringLiteral("CK02"));
    EXPECT_EQ(ckbh.asString(), QStringLiteral("CK02"));
    // The refusal arrives as an exception out of setValue, so the failure line is reached only
    // when the value was accepted. An exception of another type is not caught here and fails the
    // test.
    try {
        ckbh.setValue(QStringLiteral("CK99"));
        ADD_FAILURE() << "an unknown warehouse was taken";
    } catch (const ui::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("仓库编号[CK99]不存在!"));
    }
    EXPECT_EQ(ckbh.asString(), QStringLiteral("CK02")) << "the line keeps its warehouse";
    MessageDataSet.Close();
}

}  // namespace
