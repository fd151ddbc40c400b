// A goods coupon at the till, by keyboard alone: the account's option
// "扫描时识别单品券" turned on in the options window (Ctrl+Tab to its page,
// Space, Alt+O, Escape); the coupon's code typed into the
// scan bar rings up the goods it is for with the coupon on the line; Alt+K
// opens the checkout, the amount due typed and Alt+O saves. The server
// holds the line with the coupon's number, and the coupon is used.

#include "BillSteps.h"

#include "core/QmPrint.h"
#include "documents/BillCheckoutFr.h"
#include "documents/QmBillDataFx.h"
#include "platform/io/IniFile.h"

using namespace walk;

namespace {

class CouponWalk : public BillSteps
{
};

TEST_F(CouponWalk, ACouponScannedAtTheTillIsSoldAndUsed)
{
    ASSERT_TRUE(tickOption(QStringLiteral("扫描时识别单品券"))) << problems.join(u'\n').toStdString();

    LocalIni->writeString(QStringLiteral("Local"), QStringLiteral("ReceiptPrinter"),
                          QStringLiteral("file:") + prog->filePath(QStringLiteral("till.prn")));
    RawReceiptPrinter.Target.clear();
    QString fault;
    TQmBillData *till = newBill(QStringLiteral("NBillPosBill"), &fault);
    ASSERT_TRUE(till) << fault.toStdString();
    Type(QStringLiteral("J880001"));
    Press(Qt::Key_Return);
    WaitForServer();
    ASSERT_EQ(till->SqlDetail->RecordCount(), 1) << "the coupon rang up no line: " << shown->all().join(u'|').toStdString();
    EXPECT_EQ(text(*till->SqlDetail, "Hpbh"), QStringLiteral("HP001"));
    const double due = till->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();

    const Checkout checkout = payAtCheckout(due);
    ASSERT_TRUE(checkout.came) << "Alt+K opened no checkout window";
    ASSERT_TRUE(savedWithNumber(till)) << "the receipt was not saved: " << shown->all().join(u'|').toStdString();

    StoredRows db(dbFile());
    const QString guid = text(*till->SqlMaster, "IdenGuid");
    const QList<StoredRows::Row> lines = db.rows(QStringLiteral("SELECT Hpbh, ShopDisID FROM PSMx WHERE BillGuid=?"), {guid});
    ASSERT_EQ(lines.size(), 1) << db.error().toStdString();
    EXPECT_EQ(lines.first().value(QStringLiteral("hpbh")), QStringLiteral("HP001"));
    EXPECT_EQ(lines.first().value(QStringLiteral("shopdisid")), QStringLiteral("Q0001"));
    EXPECT_EQ(db.value(QStringLiteral("SELECT StopUse FROM QmCoupon WHERE CouponCode='J880001'")), QStringLiteral("6"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
