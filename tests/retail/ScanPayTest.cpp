// Scan-to-pay against a payment service of our own on loopback and the real
// larksrv: the state machine as a table of the service's replies and what
// the journal (QmPayment) and the settlement make of them; a payment whose
// till stopped between acceptance and its first query is settled once at
// the next start.
#include "retail/RetailSuite.h"

#include "core/QmEncryUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmSPayApi.h"
#include "components/buttons/QmBtn.h"
#include "documents/ScanPayPanel.h"
#include "retail/QmUniPayFr.h"
#include "support/FakeWebService.h"
#include "support/WhenShown.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <map>

using namespace retailtest;
using larktest::FakeWebService;
using larktest::WebAnswer;
using larktest::WebRequest;

namespace {

const QString kCode = QStringLiteral("134567890123456789");

// The aggregated provider as the till meets it: checks the merchant and the
// signature, keeps each payment by its trace, answers from a script.
struct Provider
{
    FakeWebService web;
    QByteArray pay;                 // the answer to a payment
    std::vector<QByteArray> polls;  // answers to the queries, in turn (the last repeats)
    QByteArray cancel = R"({"return_code":"01","return_msg":"撤销成功","result_code":"01"})";
    bool silent = false;
    int queries = 0;
    std::map<QString, int> refunds;  // by trade number

    Provider()
    {
        web.handler = [this](const WebRequest &r) {
            const QJsonObject o = QJsonDocument::fromJson(r.body).object();
            if (o.value(QLatin1String("merchant_no")).toString() != QLatin1String("M8")
                || o.value(QLatin1String("key_sign")).toString().size() != 32 || r.body.contains("tok8"))
                return json(R"({"return_code":"02","return_msg":"商户或签名错误"})");
            if (silent)
                return WebAnswer{{}, {}, 200, true};
            if (r.path.endsWith("/barcodepay"))
                return json(pay);
            if (r.path.endsWith("/query")) {
                const size_t at = size_t(queries++);
                return json(polls.empty() ? QByteArray(R"({"return_code":"01","result_code":"01"})")
                                          : polls[std::min(at, polls.size() - 1)]);
            }
            if (r.path.endsWith("/cancel"))
                return json(cancel);
            if (r.path.endsWith("/refund")) {
                ++refunds[o.value(QLatin1String("out_trade_no")).toString()];
                return json(R"({"return_code":"01","return_msg":"退款成功","result_code":"01","out_trade_no":"R1"})");
            }
            return WebAnswer{"no such page", "text/plain", 404};
        };
    }
    static WebAnswer json(const QByteArray &body) { return WebAnswer{body, "application/json"}; }
};

class ScanPay : public RetailSuite
{
protected:
    void SetUp() override
    {
        RetailSuite::SetUp();
        provider = std::make_unique<Provider>();
        // The store's scan-to-pay account, its token kept scrambled.
        ExecSQL(QStringLiteral("UPDATE Item_Account SET Merchant_No=:P1, Terminal_ID=:P2, Access_token=:P3 WHERE AccType=8"),
                {QStringLiteral("M8"), QStringLiteral("T8"), EncryStr(QStringLiteral("tok8"), QStringLiteral("M8"))});
        if (TDataSetQm *shared = SysDataSet(QStringLiteral("SqlAccount")); shared && shared->Active())
            shared->Close();
        client = std::make_unique<TQmSPay>();
        client->SetServiceURLs(provider->web.url(QStringLiteral("/lcsw/pay/")), QString());
        client->HttpClient.ReadTimeout = 3000;
        LoadSPayAccount(*client, QStringLiteral("01"), *QmApplication->Session());
    }
    void TearDown() override
    {
        client.reset();
        provider.reset();
        RetailSuite::TearDown();
    }

    std::unique_ptr<TScanPayPanel> panel(const QString &link, double amount, const QString &who)
    {
        auto p = std::make_unique<TScanPayPanel>();
        p->Client = client.get();
        p->FirstInterval = 5;
        p->Zdrbh = who;
        p->Ckbh = QStringLiteral("01");
        p->OnPaid = [this](double a) { booked.push_back(a); };
        p->Open(link, amount);
        return p;
    }
    static void scan(TScanPayPanel &p, const QString &code)
    {
        p.DBEditPaycode->setText(code);
        p.DBEditPaycodeKeyPress(Qt::Key_Return);
    }
    static QString state(const QString &link, const char *field)
    {
        return GetSQLValue(QStringLiteral("SELECT %1 FROM QmPayment WHERE LinkGuid=:P1 AND J_JE>0").arg(QLatin1String(field)),
                           {link}, QString())
            .toString();
    }
    static int cancelled(const QString &link)
    {
        return int(value(QStringLiteral("SELECT COUNT(*) FROM QmPayment WHERE LinkGuid=:P1 AND J_JE>0 AND PayCancel<>0"), {link}));
    }
    static int rows(const QString &link)
    {
        return int(value(QStringLiteral("SELECT COUNT(*) FROM QmPayment WHERE LinkGuid=:P1"), {link}));
    }

    std::unique_ptr<Provider> provider;
    std::unique_ptr<TQmSPay> client;
    std::vector<double> booked;
};

TEST_F(ScanPay, TheAccountOfTheWarehouseIsLoadedWithItsTokenUnscrambled)
{
    EXPECT_EQ(client->AccName, QStringLiteral("微信收款"));
    EXPECT_EQ(client->PayType(), QStringLiteral("000"));
    EXPECT_EQ(client->Merchant_No, QStringLiteral("M8"));
    EXPECT_EQ(client->Access_token, QStringLiteral("tok8"));
}

TEST_F(ScanPay, RepliesOfTheServiceMakeTheJournalAndTheSettlement)
{
    struct Case
    {
        const char *name;
        QByteArray pay;
        std::vector<QByteArray> polls;
        bool silent;
        const char *payState;  // of the attempt in the journal
        bool paid;             // the settlement takes the amount
        int queries;
        bool tradeNo;          // the journal keeps the service's trade number
    };
    const QByteArray waiting = R"({"return_code":"01","return_msg":"等待用户付款","result_code":"03"})";
    const QByteArray done = R"({"return_code":"01","return_msg":"支付成功","result_code":"01"})";
    const Case cases[] = {
        {"paid at once", R"({"return_code":"01","return_msg":"支付成功","result_code":"01","out_trade_no":"A1"})", {}, false,
         "00", true, 0, true},
        {"pending x3 then paid", R"({"return_code":"01","return_msg":"等待用户付款","result_code":"03","out_trade_no":"A2"})",
         {waiting, waiting, done}, false, "00", true, 3, true},
        {"failed", R"({"return_code":"02","return_msg":"余额不足"})", {}, false, "", false, 0, false},
        {"timeout", {}, {}, true, "", false, 0, false},
        {"pending until the cashier decides", R"({"return_code":"01","result_code":"03","out_trade_no":"A5"})", {waiting},
         false, "03", false, 6, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        provider->pay = c.pay;
        provider->polls = c.polls;
        provider->silent = c.silent;
        provider->queries = 0;
        client->HttpClient.ReadTimeout = c.silent ? 300 : 3000;
        booked.clear();
        const QString link = NewGuid();
        auto p = panel(link, 12.5, QStringLiteral("T1"));
        scan(*p, kCode);
        QTest::qWaitFor([&] { return !p->SPayTimer->isActive(); }, 5000);
        EXPECT_EQ(rows(link), 1);
        EXPECT_EQ(state(link, "PayState"), QLatin1String(c.payState));
        EXPECT_EQ(!state(link, "out_trade_no").isEmpty(), c.tradeNo);
        EXPECT_FALSE(state(link, "BillNo").isEmpty());
        EXPECT_NE(state(link, "BillNo"), QStringLiteral("NEW"));
        EXPECT_EQ(booked.size(), c.paid ? 1u : 0u);
        if (c.paid)
            EXPECT_DOUBLE_EQ(booked.front(), 12.5);
        EXPECT_EQ(provider->queries, c.queries);
        // No answer or a refusal leaves the code box open for another scan.
        EXPECT_EQ(p->DBEditPaycode->isReadOnly(), c.tradeNo);
        if (QByteArray(c.name).startsWith("pending until")) {
            EXPECT_TRUE(p->QmBtnSPayment->isEnabled());
            EXPECT_TRUE(p->QmBtnSPayCancel->isEnabled());
            // The cashier cancels: the attempt is closed as cancelled.
            p->QmBtnSPayCancelClick();
            EXPECT_EQ(state(link, "PayState"), QStringLiteral("02"));
            EXPECT_EQ(cancelled(link), 1);
            EXPECT_FALSE(p->DBEditPaycode->isReadOnly());
        }
    }
}

TEST_F(ScanPay, ShortCodesAndASecondEnterStartNothing)
{
    provider->pay = R"({"return_code":"01","result_code":"03","out_trade_no":"B1"})";
    provider->polls = {R"({"return_code":"01","result_code":"03"})"};
    const QString link = NewGuid();
    auto p = panel(link, 5, QStringLiteral("T1"));
    p->FirstInterval = 60000;
    scan(*p, kCode.left(17));
    EXPECT_EQ(p->QmLabelPayState->text(), QStringLiteral("无效条码，请重新扫描！"));
    EXPECT_EQ(rows(link), 0);
    scan(*p, kCode);
    ASSERT_TRUE(p->SPayTimer->isActive());
    p->DBEditPaycode->setReadOnly(false);
    scan(*p, kCode);
    EXPECT_EQ(rows(link), 1);
    // Reopened, the waiting attempt is resumed with its code box locked.
    auto again = panel(link, 5, QStringLiteral("T1"));
    EXPECT_TRUE(again->DBEditPaycode->isReadOnly());
    EXPECT_EQ(again->SPayTradeNo, QStringLiteral("B1"));
    EXPECT_TRUE(again->QmBtnSPayment->isEnabled());
    p->SPayTimer->stop();
}

// The till stops after the service accepted the payment and before any
// query; at the next start the payment, which the customer completed and no
// saved line holds, is refunded, and a second start refunds nothing more.
TEST_F(ScanPay, APaymentLeftBetweenAcceptAndPollIsSettledOnceAfterARestart)
{
    provider->pay = R"({"return_code":"01","return_msg":"等待用户付款","result_code":"03","out_trade_no":"K1"})";
    const QString link = NewGuid();
    {
        auto p = panel(link, 30, QStringLiteral("KILL"));
        p->FirstInterval = 60000;
        scan(*p, kCode);
        ASSERT_TRUE(p->SPayTimer->isActive());
    }  // the till is gone: no query was made
    client.reset();
    EXPECT_EQ(provider->queries, 0);
    EXPECT_EQ(state(link, "PayState"), QStringLiteral("03"));

    provider->polls = {R"({"return_code":"01","return_msg":"支付成功","result_code":"01"})"};
    TQmSPay restarted;
    restarted.SetServiceURLs(provider->web.url(QStringLiteral("/lcsw/pay/")), QString());
    EXPECT_EQ(SettleOpenPayments(restarted, QStringLiteral("KILL"), *QmApplication->Session()), 1);
    EXPECT_EQ(provider->refunds[QStringLiteral("K1")], 1);
    EXPECT_EQ(cancelled(link), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM QmPayment WHERE LinkGuid=:P1 AND J_JE<0"), {link}), 1);

    TQmSPay again;
    again.SetServiceURLs(provider->web.url(QStringLiteral("/lcsw/pay/")), QString());
    EXPECT_EQ(SettleOpenPayments(again, QStringLiteral("KILL"), *QmApplication->Session()), 0);
    EXPECT_EQ(provider->refunds[QStringLiteral("K1")], 1);
}

// A payment whose settlement line was saved is the bill's: nothing is refunded.
TEST_F(ScanPay, ASavedLineKeepsItsPayment)
{
    provider->pay = R"({"return_code":"01","return_msg":"支付成功","result_code":"01","out_trade_no":"S1"})";
    const QString link = NewGuid();
    auto p = panel(link, 9, QStringLiteral("SAVED"));
    scan(*p, kCode);
    ASSERT_EQ(booked.size(), 1u);
    ExecSQL(QStringLiteral("INSERT INTO BillAcc (BillGuid, AccName, J_Gat, IdenGuid) VALUES (:P1, :P2, 9, :P3)"),
            {NewGuid(), QStringLiteral("微信收款"), link});
    EXPECT_EQ(SettleOpenPayments(*client, QStringLiteral("SAVED"), *QmApplication->Session()), 0);
    EXPECT_TRUE(provider->refunds.empty());
}

// The top-up window of a till, with the shared payment client pointed at
// the provider: F9 pays the amount by scan, the code is scanned in the
// payment dialog as it shows.
std::unique_ptr<TItem_KhVipCardsOut> scanPayTopUp(const QString &payURL, const char *card, const char *amount)
{
    QmSPayClient->SetServiceURLs(payURL, QString());
    QmSPayClient->HttpClient.ReadTimeout = 3000;
    QmSPayClient->AccName.clear();
    std::unique_ptr<TItem_KhVipCardsOut> w(CreateForm(new TItem_KhVipCardsOut));
    w->SetMode(TItem_KhVipCardsOut::Refill);
    w->show();
    lookUpCard(*w, QLatin1String(card));
    w->DBEditJ_JESave->setText(QLatin1String(amount));
    larktest::whenShown<TQmUniPay>(
        [](TQmUniPay &d) {
            d.QmPanelSPay->DBEditPaycode->setText(kCode);
            d.QmPanelSPay->DBEditPaycodeKeyPress(Qt::Key_Return);
        },
        // Shown once the line's journal is read and the code box opened.
        [](TQmUniPay &d) { return d.QmPanelSPay->QmLabelPayState->text() == QStringLiteral("扫码收款"); });
    return w;
}

QString topUpOf(const QString &tradeNo)
{
    return GetSQLValue(QStringLiteral("SELECT LinkGuid FROM QmPayment WHERE out_trade_no=:P1 AND J_JE>0"), {tradeNo}, QString())
        .toString();
}

int topUpRows(const QString &link)
{
    return int(value(QStringLiteral("SELECT COUNT(*) FROM KHVIPSave WHERE IdenGuid=:P1"), {link}));
}

TEST_F(ScanPay, ATopUpPaidByScanIsTheTopUpsOwnPayment)
{
    provider->pay = R"({"return_code":"01","return_msg":"支付成功","result_code":"01","out_trade_no":"V1"})";
    const double before = value(QStringLiteral("SELECT J_VIPAdd FROM Khdan WHERE ItemBh='V0001'"));
    Boxes boxes;
    const auto w = scanPayTopUp(provider->web.url(QStringLiteral("/lcsw/pay/")), "V0001", "30");
    press(w.get(), "QmBtnSPay");
    const QString link = topUpOf(QStringLiteral("V1"));
    ASSERT_FALSE(link.isEmpty()) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(topUpRows(link), 1);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT AccName FROM KHVIPSave WHERE IdenGuid=:P1"), {link}, QStringLiteral("AccName")).toString(),
              QStringLiteral("微信收款"));
    EXPECT_NEAR(value(QStringLiteral("SELECT J_VIPAdd FROM Khdan WHERE ItemBh='V0001'")) - before, 30, 0.001);
    // The payment is the top-up's: a restart gives nothing back.
    EXPECT_EQ(SettleOpenPayments(*client, MyLocale.LoginUserID, *QmApplication->Session()), 0);
    EXPECT_TRUE(provider->refunds.empty());
}

// The till of the test below, run as a process of its own: it tops up by
// scan and waits in the payment dialog for the customer until it is killed.
TEST(ScanPayTill, DISABLED_TopUpWaitingForTheCustomer)
{
    const quint16 serverPort = quint16(qEnvironmentVariableIntValue("LARK_TILL_SERVER_PORT"));
    ASSERT_NE(serverPort, 0);
    ensureTestApp();
    RegisterRetailForms();
    RetailSuite::openSession(serverPort);
    Boxes boxes;
    const auto w = scanPayTopUp(qEnvironmentVariable("LARK_TILL_PAY_URL"), "V0001", "40");
    // The service is the other process's, answering between its own queries:
    // on a busy machine an answer may take longer than a till would wait, and
    // the payment would then fail instead of waiting for the customer.
    QmSPayClient->HttpClient.ReadTimeout = 60000;
    press(w.get(), "QmBtnSPay");
    ADD_FAILURE() << "the till was to be stopped while the payment waited: " << boxes.texts.join(u'|').toStdString();
}

TEST_F(ScanPay, ATopUpWhoseTillStopsBetweenPayAndSaveIsRefundedOnce)
{
    provider->pay = R"({"return_code":"01","return_msg":"等待用户付款","result_code":"03","out_trade_no":"V2"})";
    provider->polls = {R"({"return_code":"01","return_msg":"等待用户付款","result_code":"03"})"};
    const double before = value(QStringLiteral("SELECT J_VIPJE FROM Khdan WHERE ItemBh='V0001'"));
    QProcess till;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LARK_TILL_SERVER_PORT"), QString::number(port));
    env.insert(QStringLiteral("LARK_TILL_PAY_URL"), provider->web.url(QStringLiteral("/lcsw/pay/")));
    till.setProcessEnvironment(env);
    till.setProcessChannelMode(QProcess::MergedChannels);
    till.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
               {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=ScanPayTill.DISABLED_TopUpWaitingForTheCustomer")});
    const auto end = qScopeGuard([&] {
        till.kill();
        till.waitForFinished(10000);
    });
    // The service took the payment and the journal keeps it: the till stops.
    QTest::qWaitFor([&] { return !topUpOf(QStringLiteral("V2")).isEmpty() || till.state() == QProcess::NotRunning; }, 120000);
    till.kill();
    ASSERT_TRUE(till.waitForFinished(10000));
    const QString link = topUpOf(QStringLiteral("V2"));
    ASSERT_FALSE(link.isEmpty()) << till.readAll().toStdString();
    EXPECT_EQ(topUpRows(link), 0);
    EXPECT_NEAR(value(QStringLiteral("SELECT J_VIPJE FROM Khdan WHERE ItemBh='V0001'")), before, 0.001);

    // The customer paid after all; the next start gives it back, once.
    provider->polls = {R"({"return_code":"01","return_msg":"支付成功","result_code":"01"})"};
    TQmSPay restarted;
    restarted.SetServiceURLs(provider->web.url(QStringLiteral("/lcsw/pay/")), QString());
    EXPECT_EQ(SettleOpenPayments(restarted, MyLocale.LoginUserID, *QmApplication->Session()), 1);
    EXPECT_EQ(provider->refunds[QStringLiteral("V2")], 1);
    TQmSPay again;
    again.SetServiceURLs(provider->web.url(QStringLiteral("/lcsw/pay/")), QString());
    EXPECT_EQ(SettleOpenPayments(again, MyLocale.LoginUserID, *QmApplication->Session()), 0);
    EXPECT_EQ(provider->refunds[QStringLiteral("V2")], 1);
    EXPECT_EQ(topUpRows(link), 0);
}

}  // namespace
