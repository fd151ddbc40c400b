// A member's sale at the till with a goods coupon, paid in cash with change,
// by keyboard alone: the coupons' option turned on in the options window;
// on a new receipt Alt+G to the member box, the card typed and Enter; the
// coupon's code and a barcode typed into the scan bar, each with Enter;
// Alt+K opens the checkout, a round sum above what is due typed as the cash
// tendered and Alt+O saves. The server holds the receipt for the member
// with both lines, the coupon on its line and used, and the cash line with
// what was tendered, what went to the receipt and the change given back.

#include "BillSteps.h"

#include "core/QmPrint.h"
#include "platform/io/IniFile.h"

#include <cmath>

using namespace walk;

namespace {

class TillWalk : public BillSteps
{
};

TEST_F(TillWalk, AMembersSaleWithACouponPaidInCashWithChange)
{
    ASSERT_TRUE(tickOption(QStringLiteral("扫描时识别单品券"))) << problems.join(u'\n').toStdString();
    LocalIni->writeString(QStringLiteral("Local"), QStringLiteral("ReceiptPrinter"),
                          QStringLiteral("file:") + prog->filePath(QStringLiteral("till.prn")));
    RawReceiptPrinter.Target.clear();

    QString fault;
    TQmBillData *till = newBill(QStringLiteral("NBillPosBill"), &fault);
    ASSERT_TRUE(till) << fault.toStdString();
    Press(Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), till->findChild<QWidget *>(QStringLiteral("DBEditVipCard")))
        << "Alt+G put the keyboard on " << Describe(QApplication::focusWidget()).toStdString();
    Type(QStringLiteral("V0002"));
    Press(Qt::Key_Return);
    WaitForServer();
    EXPECT_EQ(QApplication::focusWidget(), till->EditBar)
        << "Enter after the card left the keyboard on " << Describe(QApplication::focusWidget()).toStdString();
    for (const char *code : {"J880001", "6923456000032"}) {
        Type(QLatin1String(code));
        Press(Qt::Key_Return);
        WaitForServer();
    }
    ASSERT_EQ(till->SqlDetail->RecordCount(), 2) << shown->all().join(u'|').toStdString();
    const double due = till->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();
    ASSERT_GT(due, 0);
    const double tendered = std::ceil(due / 10) * 10 + 50;

    const Checkout checkout = payAtCheckout(tendered);
    ASSERT_TRUE(checkout.came) << "Alt+K opened no checkout window";
    EXPECT_TRUE(checkout.keyboard) << "the checkout came without the keyboard";
    ASSERT_TRUE(savedWithNumber(till)) << "the receipt was not saved: " << problems.join(u'|').toStdString()
                                       << shown->all().join(u'|').toStdString();
    const QString guid = text(*till->SqlMaster, "IdenGuid");

    StoredRows db(dbFile());
    const auto receipt = db.rows(QStringLiteral("SELECT ItemBh AS card, J_JEHSSUM AS due, J_JEWF AS open FROM PS WHERE IdenGuid = ?"),
                                 {guid});
    ASSERT_EQ(receipt.size(), 1) << db.error().toStdString();
    EXPECT_EQ(receipt.first().value("card"), QStringLiteral("V0002"));
    EXPECT_NEAR(receipt.first().value("due").toDouble(), due, 0.005);
    EXPECT_NEAR(receipt.first().value("open").toDouble(), 0, 0.005);
    EXPECT_EQ(db.value(QStringLiteral("SELECT group_concat(Hpbh || '/' || ShopDisID, ',') FROM (SELECT Hpbh, ShopDisID FROM PSMx "
                                      "WHERE BillGuid = ? ORDER BY Hpbh)"),
                       {guid}),
              QStringLiteral("HP001/Q0001,HP002/"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT StopUse FROM QmCoupon WHERE CouponCode = 'J880001'")), QStringLiteral("6"));
    const auto cash = db.rows(QStringLiteral("SELECT J_Gat AS tendered, J_Pay AS paid, J_Back AS back FROM BillAcc WHERE BillGuid = ?"),
                              {guid});
    ASSERT_EQ(cash.size(), 1) << db.error().toStdString();
    EXPECT_NEAR(cash.first().value("tendered").toDouble(), tendered, 0.005);
    EXPECT_NEAR(cash.first().value("paid").toDouble(), due, 0.005);
    EXPECT_NEAR(cash.first().value("back").toDouble(), tendered - due, 0.005) << "the change given back";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
