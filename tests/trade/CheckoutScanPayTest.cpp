// Scan-to-pay inside the settlement window of a sales delivery, against a
// payment service of our own on loopback: the scanned code is charged, the
// mobile line takes the amount, and the settlement is saved with the bill,
// its journal row linked to the saved line.
#include "SalesTestSupport.h"

#include "core/QmEncryUtils.h"
#include "core/QmSPayApi.h"
#include "documents/ScanPayPanel.h"
#include "support/FakeWebService.h"

#include <QDialog>
#include <QLineEdit>

using namespace salestest;
using larktest::FakeWebService;
using larktest::WebAnswer;
using larktest::WebRequest;

namespace {

// Three steps nest here: the click on QmBtnCash brings up the settlement window, the onCheckout
// callback clicks its scan button, and the timer fills in the pop-up that follows. Timer and
// callback are therefore set up before that first click.
TEST_F(SalesServer, TheSettlementWindowTakesAScanToPayPayment)
{
    FakeWebService service;
    double charged = 0;
    // Requests other than the charge get a bare success, so charged stays 0 unless /barcodepay is
    // called.
    service.handler = [&](const WebRequest &r) {
        if (!r.path.endsWith("/barcodepay"))
            return WebAnswer{R"({"return_code":"01","result_code":"01"})", "application/json"};
        // The fee travels as a quoted string in hundredths: from "total_fee":"1250" the two cuts
        // leave 1250, which gives 12.5. A body without the field gives 0, which fails the
        // comparison with total.
        charged = QString::fromUtf8(r.body).section(QStringLiteral("\"total_fee\":\""), 1).section(u'"', 0, 0).toDouble() / 100;
        return WebAnswer{R"({"return_code":"01","return_msg":"支付成功","result_code":"01","out_trade_no":"W77"})",
                         "application/json"};
    };
    // The token is encrypted with the merchant number as second argument, so M8 must be the same
    // in both places.
    ExecSQL(QStringLiteral("UPDATE Item_Account SET Merchant_No=:P1, Terminal_ID=:P2, Access_token=:P3 WHERE AccType=8"),
            {QStringLiteral("M8"), QStringLiteral("T8"), EncryStr(QStringLiteral("tok8"), QStringLiteral("M8"))});
    // An open shared dataset could still hold the account rows read before the UPDATE.
    if (TDataSetQm *shared = SysDataSet(QStringLiteral("SqlAccount")); shared && shared->Active())
        shared->Close();
    QmSPayClient->SetServiceURLs(service.url(QStringLiteral("/lcsw/pay/")), QString());
    QmSPayClient->AccName.clear();
    // Runs on a failed ASSERT too, and before service is destroyed, as it is declared later.
    const auto restore = qScopeGuard([] {
        QmSPayClient->SetServiceURLs(QString(), QString());
        QmSPayClient->AccName.clear();
    });

    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openByCommand("NBillXs", "BillXS");
    ASSERT_NE(form, nullptr);
    salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
    form->EditBar->setText(QStringLiteral("6923456000018"));
    form->QmBillEditBarEnter();
    const double total = form->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();
    ASSERT_GT(total, 0);

    // In the pop-up, the customer's code is scanned.
    auto *scanner = new QTimer(qApp);
    scanner->setInterval(20);
    QObject::connect(scanner, &QTimer::timeout, scanner, [scanner] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *popup = qobject_cast<QDialog *>(w); popup && popup->isVisible())
                if (auto *panel = popup->findChild<TScanPayPanel *>(); panel && panel->isVisible()) {
                    // Stopped before the key press, so that a tick during the payment can't scan
                    // the code a second time.
                    scanner->stop();
                    scanner->deleteLater();
                    panel->DBEditPaycode->setText(QStringLiteral("134567890123456789"));
                    panel->DBEditPaycodeKeyPress(Qt::Key_Return);
                    return;
                }
    });
    QString error;
    onCheckout([&](TBillCheckout &w) {
        scanner->start();
        // An exception must not pass through Qt's event handling, so its text is kept for the
        // assertion below and the window is cancelled.
        try {
            w.QmBtnSPayForm->click();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            w.QmBtnCancel->click();
        }
    });
    form->QmBtnCash->click();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_DOUBLE_EQ(charged, total);

    const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    EXPECT_TRUE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().startsWith(QStringLiteral("XS")));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_Gat AS V FROM BillAcc WHERE BillGuid=:P1 AND AccName=:P2"),
                           {guid, QStringLiteral("微信收款")}),
                     total);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM XS WHERE IdenGuid=:P1"), {guid}), 0);
    // EXISTS counts payment rows rather than joined pairs; a payment saved twice, or one whose
    // LinkGuid matches no BillAcc row of this bill, makes the count differ from 1.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM QmPayment P WHERE P.PayState='00' AND P.out_trade_no='W77' "
                                   "AND EXISTS (SELECT 1 FROM BillAcc A WHERE A.IdenGuid=P.LinkGuid AND A.BillGuid=:P1)"),
                    {guid}),
              1);
}

}  // namespace
