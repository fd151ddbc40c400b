// The clients of the outside services (scan-to-pay, SMS gateway, marketplace)
// against services of our own on loopback that check each request as the
// real ones would: members and pairs, their order, the encoding, the
// signature, and answer with the replies and failures the clients must read.
#include "core/TestApp.h"

#include "core/QmPPApi.h"
#include "core/QmSMSApi.h"
#include "core/QmSPayApi.h"
#include "platform/ui/Exceptions.h"
#include "support/FakeWebService.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

using larktest::FakeWebService;
using larktest::WebAnswer;
using larktest::WebRequest;

namespace {

using larktest::decodeAs;

// One fixed moment for the calls below. It goes out as 20261215103000 in terminal_time, so the
// digests written out in the tests stay the same on each run.
const QDateTime kTime(QDate(2026, 12, 15), QTime(10, 30, 0));

// ---- scan-to-pay, aggregated provider --------------------------------------

class SPayProvider : public ::testing::Test
{
protected:
    // The service's sockets need the application's event loop.
    static void SetUpTestSuite() { ensureTestApp(); }
    // Runs before each test on a new fixture, so no request, signature or reply is carried from
    // one test to the next.
    void SetUp() override
    {
        // The first address is the aggregated provider's, the second the card gateway's. The
        // gateway test further down fills them the other way round.
        client.SetServiceURLs(web.url(QStringLiteral("/lcsw/pay/")), QString());
        client.SetPayType(QStringLiteral("000"));
        client.Merchant_No = QStringLiteral("M1");
        client.Terminal_ID = QStringLiteral("T1");
        client.Access_token = QStringLiteral("tok");
        client.HttpClient.ReadTimeout = 10000;
        // The provider checks key_sign over the members as sent, the token
        // last (without the trade number on a cancel), then answers.
        web.handler = [this](const WebRequest &r) {
            // The values come from the parsed object and their order from the raw text. A member
            // that is not a JSON string reads as empty here, so an amount sent as a number would
            // not match its signature.
            const QJsonObject o = QJsonDocument::fromJson(r.body).object();
            QStringList pairs;
            const QStringList keys = memberOrder(r.body);
            for (const QString &k : keys)
                if (k != QLatin1String("key_sign") && !(r.path.endsWith("/cancel") && k == QLatin1String("out_trade_no")))
                    pairs << k + u'=' + o.value(k).toString();
            // The token joins the pairs only here. It is not a member of the request, so the
            // service has to know it on its own.
            pairs << QStringLiteral("access_token=tok");
            // The digest is compared as lowercase hex, which is what toHex gives, so a client that
            // signed in capitals would be refused.
            const QString expected = QString::fromLatin1(
                QCryptographicHash::hash(pairs.join(u'&').toUtf8(), QCryptographicHash::Md5).toHex());
            // Kept before the comparison, so that a test can hold a refused signature against its
            // own digest too.
            signatures << o.value(QLatin1String("key_sign")).toString();
            if (o.value(QLatin1String("key_sign")).toString() != expected)
                return WebAnswer{R"({"return_code":"02","return_msg":"签名错误"})", "application/json"};
            // The handler reads the reply at the moment of the request, so a test may set it at
            // any time before its call.
            return WebAnswer{reply, "application/json"};
        };
    }
    // QJsonObject sorts its keys: the order is read from the text itself.
    static QStringList memberOrder(const QByteArray &json)
    {
        // Suits the flat, compact JSON the client writes. Members of a nested object would be
        // listed as well, and a space before the colon would hide a member.
        QStringList keys;
        static const QRegularExpression member(QStringLiteral(R"re("(\w+)":)re"));
        for (const QRegularExpressionMatch &m : member.globalMatch(QString::fromUtf8(json)))
            keys << m.captured(1);
        return keys;
    }

    // Declared before the client, so the client is destroyed first, while the service still
    // exists.
    FakeWebService web;
    TQmSPay client;
    QByteArray reply;
    // The key_sign of each request that reached the signing handler, in order of arrival.
    QStringList signatures;
};

TEST_F(SPayProvider, APaymentIsSignedWithTheTokenWhichIsNeverSent)
{
    // The reply has no queryId. The trade number comes as out_trade_no, and the client has to give
    // it out under the other name.
    reply = R"({"return_code":"01","return_msg":"支付成功","result_code":"01","pay_type":"010","out_trade_no":"T900"})";
    EXPECT_TRUE(client.BarcodePay(QStringLiteral("202612150001"), QStringLiteral("134567890123456789"), kTime, 12.5));
    ASSERT_EQ(web.requests.size(), 1);
    const WebRequest &r = web.requests[0];
    EXPECT_EQ(r.path, "/lcsw/pay/100/barcodepay");
    EXPECT_TRUE(r.headers.value("content-type").startsWith("application/json"));
    // The order matters as much as the names, since the signature is made over the pairs in the
    // order they are sent.
    EXPECT_EQ(memberOrder(r.body),
              QStringList({"pay_ver", "pay_type", "service_id", "merchant_no", "terminal_id", "terminal_trace",
                           "terminal_time", "auth_no", "total_fee", "key_sign"}));
    EXPECT_FALSE(r.body.contains("tok"));
    // MD5 of "pay_ver=100&pay_type=000&service_id=010&merchant_no=M1&terminal_id=T1&terminal_trace=202612150001
    // &terminal_time=20261215103000&auth_no=134567890123456789&total_fee=1250&access_token=tok"
    EXPECT_EQ(signatures.value(0), QStringLiteral("86d76c30f8f2ac1a16ae3d8e86c7594c"));
    // The provider's "01" for success becomes the client's "00", in both codes.
    EXPECT_EQ(client.ReturnCode, QStringLiteral("00"));
    EXPECT_EQ(client.ResultCode, QStringLiteral("00"));
    EXPECT_EQ(client.ReturnMsg, QStringLiteral("支付成功"));
    EXPECT_EQ(client.Resp(QStringLiteral("queryId")), QStringLiteral("T900"));
    // The type named in the reply takes the place of the "000" set in SetUp.
    EXPECT_EQ(client.PayType(), QStringLiteral("010"));
}

TEST_F(SPayProvider, ACancelIsSignedWithoutItsTradeNumber)
{
    // The pay type here is the four-letter string "null", not a JSON null. The client must keep
    // the type it was given.
    reply = R"({"return_code":"01","return_msg":"撤销成功","result_code":"01","pay_type":"null"})";
    EXPECT_TRUE(client.Cancel(QStringLiteral("202612150001"), kTime, QStringLiteral("T900")));
    ASSERT_EQ(web.requests.size(), 1);
    EXPECT_EQ(web.requests[0].path, "/lcsw/pay/100/cancel");
    // The trade number still goes in the body, though the signature leaves it out.
    EXPECT_TRUE(web.requests[0].body.contains(R"("out_trade_no":"T900")"));
    EXPECT_EQ(signatures.value(0), QStringLiteral("1c6deef07bb81a77261df55208078574"));
    EXPECT_EQ(client.PayType(), QStringLiteral("000"));  // "null" names no type
}

// One client serves all the cases, so anything left over from the reply before would show. After
// "refused" has set "02", the page that is not JSON must leave both codes and the message empty.
TEST_F(SPayProvider, RepliesAndFailuresAsTheClientReadsThem)
{
    struct Case
    {
        const char *name;
        QByteArray reply;
        bool result;
        const char *returnCode;
        const char *resultCode;
        const char *message;
    };
    // A true result only means that the provider took the call. A payment still waiting returns
    // true with ResultCode "03", and a refused refund returns true with "02", so the outcome has
    // to be read from ResultCode. The last reply has no return_msg, and the message expected there
    // is the client's own.
    const Case cases[] = {
        {"waiting", R"({"return_code":"01","return_msg":"等待用户付款","result_code":"03"})", true, "00", "03", "等待用户付款"},
        {"refused", R"({"return_code":"02","return_msg":"余额不足"})", false, "02", "", "余额不足"},
        {"not json", "<html>busy</html>", false, "", "", ""},
        {"refund refused silently", R"({"return_code":"01","result_code":"02"})", true, "00", "02", "退款申请失败！"},
    };
    for (const Case &c : cases) {
        reply = c.reply;
        // The start of the case's name picks the method: "refund" calls Refund and anything else
        // calls Query. Renaming a case can therefore change what it tests.
        const bool result = QByteArray(c.name).startsWith("refund")
                                ? client.Refund(QStringLiteral("202612150002"), kTime, QStringLiteral("T900"), 3)
                                : client.Query(QStringLiteral("202612150002"), kTime, QStringLiteral("T900"));
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(client.ReturnCode, QLatin1String(c.returnCode)) << c.name;
        EXPECT_EQ(client.ResultCode, QLatin1String(c.resultCode)) << c.name;
        EXPECT_EQ(client.ReturnMsg, QString::fromUtf8(c.message)) << c.name;
    }
}

TEST_F(SPayProvider, NoAnswerInTimeAndNoServiceAreFailures)
{
    web.handler = [](const WebRequest &) { return WebAnswer{{}, {}, 200, true}; };
    // Cut from the 10000 of SetUp, so that the test does not sit through the full wait for an
    // answer that does not come.
    client.HttpClient.ReadTimeout = 300;
    EXPECT_FALSE(client.Query(QStringLiteral("202612150003"), kTime, QStringLiteral("T900")));
    // No answer reads as "02", the same code as a refusal, while an answer that cannot be parsed
    // leaves the code empty.
    EXPECT_EQ(client.ReturnCode, QStringLiteral("02"));
    EXPECT_TRUE(client.ResultCode.isEmpty());

    // Listening on port 0 lets the system pick a free port. Once the socket is closed nothing
    // listens there, so the connection is refused at once instead of running into the timeout.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    client.SetServiceURLs(QStringLiteral("http://127.0.0.1:%1/lcsw/pay/").arg(port), QString());
    EXPECT_FALSE(client.BarcodePay(QStringLiteral("202612150004"), QStringLiteral("134567890123456789"), kTime, 1));
    EXPECT_EQ(client.ReturnCode, QStringLiteral("02"));
    // No reply was received, so this text comes from the client itself.
    EXPECT_EQ(client.ReturnMsg, QStringLiteral("无法连接到网络！"));
}

// ---- scan-to-pay, card gateway ---------------------------------------------

TEST(SPayGateway, TheRemoteSignatureGoesWithTheCallOrNothingIsSent)
{
    // This test has no fixture, so it must create the application itself before the two services
    // open their sockets.
    ensureTestApp();
    FakeWebService signer, gateway;
    // Captured by reference: turning it to true later changes the signer's next answer without a
    // new handler.
    bool withCert = false;
    signer.handler = [&](const WebRequest &) {
        return WebAnswer{withCert ? QByteArray("certId=77&signature=c2ln") : QByteArray("error=nocert")};
    };
    // The gateway accepts a call only when the certificate number and the signature given by the
    // signer arrive with it, which shows that the client passed both on.
    gateway.handler = [](const WebRequest &r) {
        const auto pairs = larktest::formPairs(r.body, [](const QByteArray &b) { return QString::fromUtf8(b); });
        const bool ok = larktest::pairOf(pairs, QStringLiteral("certId")) == QLatin1String("77")
                        && larktest::pairOf(pairs, QStringLiteral("signature")) == QLatin1String("c2ln");
        return WebAnswer{ok ? QByteArray("respCode=00&respMsg=成功&queryId=Q1") : QByteArray("respCode=11&respMsg=验签失败")};
    };
    TQmSPay client;
    client.SetServiceURLs(QString(), gateway.url(QStringLiteral("/gateway/api/")));
    client.SetPayType(QStringLiteral("987"));
    client.SignURL = signer.url(QStringLiteral("/sign/"));
    client.Merchant_No = QStringLiteral("M9");
    client.Terminal_ID = QStringLiteral("T9");

    // The signer answers with an error and no certId or signature. The call must stop there, with
    // the reason in ReturnMsg and the gateway untouched.
    EXPECT_FALSE(client.BarcodePay(QStringLiteral("202612150005"), QStringLiteral("6221234567890123456"), kTime, 8));
    EXPECT_TRUE(client.ReturnMsg.startsWith(QStringLiteral("证书签名失败:")));
    EXPECT_EQ(gateway.requests.size(), 0);

    withCert = true;
    EXPECT_TRUE(client.BarcodePay(QStringLiteral("202612150005"), QStringLiteral("6221234567890123456"), kTime, 8));
    // One request to the signer for each of the two payments, the failed one included. The second
    // is the one whose signature was used.
    ASSERT_EQ(signer.requests.size(), 2);
    EXPECT_EQ(signer.requests[1].path, "/sign/backTransReq.php");
    ASSERT_EQ(gateway.requests.size(), 1);
    // Signer and gateway are asked for the same page name, with .php on the signer and .do on the
    // gateway.
    EXPECT_EQ(gateway.requests[0].path, "/gateway/api/backTransReq.do");
    const auto sent = larktest::formPairs(gateway.requests[0].body, [](const QByteArray &b) { return QString::fromUtf8(b); });
    // The amount goes in cents: 8 becomes 800.
    EXPECT_EQ(larktest::pairOf(sent, QStringLiteral("txnAmt")), QStringLiteral("800"));
    EXPECT_EQ(larktest::pairOf(sent, QStringLiteral("qrNo")), QStringLiteral("6221234567890123456"));
    EXPECT_EQ(larktest::pairOf(sent, QStringLiteral("orderId")), QStringLiteral("202612150005"));
    EXPECT_EQ(client.ResultCode, QStringLiteral("00"));
    EXPECT_EQ(client.Resp(QStringLiteral("queryId")), QStringLiteral("Q1"));
}

// ---- SMS gateway -----------------------------------------------------------

class SMSGateway : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureTestApp(); }
    // The base address ends in a slash and the client adds the page name to it. A gateway that
    // fails is asked up to three times, so the read timeout is kept short.
    void SetUp() override
    {
        sms.URL = web.url(QStringLiteral("/sms/"));
        sms.UserName = QStringLiteral("shop");
        sms.CorpID = QStringLiteral("88");
        sms.Password = QStringLiteral("pw");
        sms.UserSign = QStringLiteral("【百灵】");
        sms.FHttp.ReadTimeout = 2000;
    }
    FakeWebService web;
    TQmSMSJM sms;
};

// The body is decoded as GB2312 before it is compared, so text sent in another encoding would not
// match. The names are checked in order and as a full list, so an extra field fails the test as
// well.
TEST_F(SMSGateway, AMessageGoesAsAGb2312FormWithTheAccountAndTheSignature)
{
    web.handler = [](const WebRequest &) {
        return WebAnswer{QByteArray("<returnsms><returnstatus>Success</returnstatus></returnsms>")};
    };
    sms.SendSMS(QStringLiteral("13900001111,13900002222"), QStringLiteral("您的订单已发货"));
    ASSERT_EQ(web.requests.size(), 1);
    const WebRequest &r = web.requests[0];
    EXPECT_EQ(r.path, "/sms/smsGBK.aspx");
    EXPECT_EQ(r.headers.value("content-type"), "text/html;charset=gb2312");
    const auto pairs = larktest::formPairs(r.body, [](const QByteArray &b) { return decodeAs("GB2312", b); });
    QStringList names;
    for (const auto &p : pairs)
        names << p.first;
    EXPECT_EQ(names, QStringList({"mobile", "content", "sendTime", "action", "extno", "UserID", "account", "password"}));
    // The signature is appended to the caller's text with nothing between them.
    EXPECT_EQ(larktest::pairOf(pairs, QStringLiteral("content")), QStringLiteral("您的订单已发货【百灵】"));
    EXPECT_EQ(larktest::pairOf(pairs, QStringLiteral("mobile")), QStringLiteral("13900001111,13900002222"));
    EXPECT_EQ(larktest::pairOf(pairs, QStringLiteral("UserID")), QStringLiteral("88"));
    // The parameters are gone after a send, so the next message starts with an empty list.
    EXPECT_TRUE(sms.ExecParams.isEmpty());
}

// Covers both kinds of failure: an HTTP error, and a reply with status 200 whose text reports a
// failure. The first try gets the 503, the second and third get "Faild", and only then is the
// exception raised.
TEST_F(SMSGateway, TriesThreeTimesThenRaisesTheGatewaysFailure)
{
    int calls = 0;
    web.handler = [&](const WebRequest &) {
        ++calls;
        if (calls == 1)
            return WebAnswer{"busy", "text/plain", 503};
        return WebAnswer{QByteArray("<returnsms><returnstatus>Faild</returnstatus><message>")
                         + QStringLiteral("余额不足").toUtf8() + "</message></returnsms>"};
    };
    try {
        sms.SendSMS(QStringLiteral("13900001111"), QStringLiteral("测试"));
        FAIL() << "no error";
    } catch (const ui::Exception &e) {
        // The exception carries the gateway's reply as text, from the last try.
        EXPECT_TRUE(e.message().contains(QStringLiteral("<returnstatus>Faild</returnstatus>")));
    }
    EXPECT_EQ(calls, 3);
    // The parameters are cleared after a failure too, or they would get into the next message.
    EXPECT_TRUE(sms.ExecParams.isEmpty());

    // A failure that passes: the second try goes through.
    calls = 0;
    web.handler = [&](const WebRequest &) {
        return ++calls == 1 ? WebAnswer{"busy", "text/plain", 503} : WebAnswer{"<returnstatus>Success</returnstatus>"};
    };
    // No exception may come out of this call. The reply also has no outer returnsms element, so
    // success is read from the status tag alone.
    sms.SendSMS(QStringLiteral("13900001111"), QStringLiteral("测试"));
    EXPECT_EQ(calls, 2);
}

TEST_F(SMSGateway, RemainingCountAndNothingSentWithoutAnAccount)
{
    // Captured by reference, so the second count is asked with the same handler and a different
    // answer.
    QByteArray answer = "<returnsms><overage>1234</overage></returnsms>";
    web.handler = [&](const WebRequest &) { return WebAnswer{answer}; };
    EXPECT_EQ(sms.RemainCount(), 1234);
    const auto pairs = larktest::formPairs(web.requests.last().body, [](const QByteArray &b) { return decodeAs("GB2312", b); });
    EXPECT_EQ(larktest::pairOf(pairs, QStringLiteral("action")), QStringLiteral("overage"));
    answer = "<returnsms><overage>many</overage></returnsms>";
    // A count that is not a number gives 0 and raises nothing, so 0 can mean an unreadable answer
    // as well as an empty account.
    EXPECT_EQ(sms.RemainCount(), 0);

    sms.UserName.clear();
    // The two counts above have already made requests, so the send is measured against this number
    // and not against zero.
    const qsizetype before = web.requests.size();
    // Without a user name the send returns quietly, with no request and no exception. The caller
    // gets no sign that nothing was sent.
    sms.SendSMS(QStringLiteral("13900001111"), QStringLiteral("测试"));
    EXPECT_EQ(web.requests.size(), before);
}

// Dashes and spaces may stand inside a number, yet two numbers with only a space between them are
// still split. Length alone is not enough: 0571-8888666 has eleven digits like a mobile number and
// is left out, and 1390000111 with ten is dropped. The results are joined by commas, the form
// SendSMS is given above.
TEST(SMSText, MobileNumbersInFreeText)
{
    const struct
    {
        const char *text;
        const char *mobiles;
    } cases[] = {
        {"13900001111", "13900001111"},
        {"139-0000-1111 139 0000 2222", "13900001111,13900002222"},
        {"13900001111,0571-88886666,13900002222", "13900001111,13900002222"},
        {"0571-8888666,139-0000-1111", "13900001111"},
        {"1390000111", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractMobiles(QString::fromUtf8(c.text)), QString::fromUtf8(c.mobiles)) << c.text;
}

// ---- marketplace -------------------------------------------------------------

TEST(PPApi, TheSignatureOverTheSortedPairsAsWorkedByHand)
{
    TQmPPApi api;
    // The pairs are given out of order on purpose. The signed text starts with the method and the
    // encoded path with its query, but not the host. The pairs follow sorted and encoded, so the
    // space in "D 1" becomes %20.
    QStringList params = {"uin=42", "appOAuthID=app1", "accessToken=tk", "secretOAuthKey=sec", "dealCode=D 1",
                          "charset=gbk", "format=json", "pureData=1", "randomValue=482163975201436", "timeStamp=1700000000"};
    // "POST&%2Fdeal%2FgetDealDetail.xhtml%3Fcharset%3Dgbk&accessToken%3Dtk%26appOAuthID%3Dapp1%26charset%3Dgbk
    //  %26dealCode%3DD%201%26format%3Djson%26pureData%3D1%26randomValue%3D482163975201436%26secretOAuthKey%3Dsec
    //  %26timeStamp%3D1700000000%26uin%3D42" under HMAC-SHA1 with "sec&"
    EXPECT_EQ(api.GetApiSign(QStringLiteral("http://api.x/deal/getDealDetail.xhtml?charset=gbk"), params, QStringLiteral("sec&")),
              QStringLiteral("MRb66hJy3PJdqpuDCQJtRwMdyaI="));
    // The caller's own list has been sorted in place, so its order after the call is the order
    // that was signed.
    EXPECT_EQ(params.first(), QStringLiteral("accessToken=tk"));
    QStringList none = params;
    // An address without a scheme gives an empty signature rather than an exception.
    EXPECT_EQ(api.GetApiSign(QStringLiteral("no-scheme"), none, QStringLiteral("sec&")), QString());
}

TEST(PPApi, ACallCarriesItsCredentialsInGbkSignedAndSuccessIsReadByItsTag)
{
    ensureTestApp();
    FakeWebService web;
    QByteArray answer = R"({"errorCode":0,"dealState":"DS_WAIT_SELLER_DELIVERY"})";
    QString signError;
    // The marketplace recomputes the signature over what arrived.
    web.handler = [&](const WebRequest &r) {
        // An empty text means that the signature matched. It is kept in a variable and checked
        // after the call, outside the handler.
        signError = larktest::marketplaceSignError(r, "sec");
        return WebAnswer{answer};
    };
    TQmPPApi api;
    api.uin = QStringLiteral("42");
    api.appOAuthID = QStringLiteral("app1");
    api.accessToken = QStringLiteral("tk");
    api.appOAuthkey = QStringLiteral("sec");
    const QString url = web.url(QStringLiteral("/deal/sellerConsignDealItem.xhtml?charset=gbk"));
    // The parameters come as one string split at semicolons. The caller's uin differs from the one
    // set on the object, to show below which of the two wins.
    EXPECT_EQ(api.Execute(url, QStringLiteral("charset=gbk;sellerUin=42;uin=own;dealCode=D1;logisticsName=顺丰速运")),
              QString::fromUtf8(answer));
    EXPECT_TRUE(signError.isEmpty()) << signError.toStdString();
    ASSERT_EQ(web.requests.size(), 1);
    EXPECT_EQ(web.requests[0].headers.value("content-type"), "text/html;charset=gbk");
    const auto pairs = larktest::formPairs(web.requests[0].body, [](const QByteArray &b) { return decodeAs("GBK", b); });
    EXPECT_EQ(larktest::pairOf(pairs, QStringLiteral("logisticsName")), QStringLiteral("顺丰速运"));
    EXPECT_EQ(larktest::pairOf(pairs, QStringLiteral("uin")), QStringLiteral("own"));  // the caller's stays
    EXPECT_EQ(larktest::pairOf(pairs, QStringLiteral("secretOAuthKey")), QStringLiteral("sec"));
    EXPECT_EQ(larktest::pairOf(pairs, QStringLiteral("pureData")), QStringLiteral("1"));
    // The random value is the class's fixed constant, the same one that stands in the signature
    // test above.
    EXPECT_EQ(larktest::pairOf(pairs, QStringLiteral("randomValue")), TQmPPApi::RandomValue);

    // Success is found by its place in the text, not by parsing the reply. An errorCode of 0
    // counts when it is the first JSON member, but the same member after "x" is read as a failure.
    const struct
    {
        QByteArray reply;
        bool ok;
    } tags[] = {{"<xml><errorCode>0</errorCode></xml>", true},
                {R"({"errorCode":0,"x":1})", true},
                {R"({"x":1,"errorCode":0})", false},
                {R"({"errorCode":12,"errorMessage":"x"})", false}};
    for (const auto &t : tags) {
        answer = t.reply;
        bool ok = true;
        try {
            api.Execute(url, QStringLiteral("dealCode=D1"));
        } catch (const ui::Exception &e) {
            ok = false;
            // The message is the whole reply, unchanged, so the caller can find the marketplace's
            // error code and text in it.
            EXPECT_EQ(e.message(), QString::fromUtf8(t.reply));
        }
        EXPECT_EQ(ok, t.ok) << t.reply.constData();
    }
}

}  // namespace
