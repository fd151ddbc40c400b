/*
 * Takes, queries, cancels and refunds payments through one of two services, chosen by the pay
 * type. An operation writes its request as "name=value" text joined by "&"; the text overload of
 * Execute signs it, and the list overload posts it and sorts the reply into ReturnCode,
 * ResultCode, ReturnMsg and RespList. Set the pay type before an operation, since it decides the
 * address, the signature and the body format. Each post overwrites the reply members, so read them
 * before the next request.
 */
#include "core/QmSPayApi.h"

#include "core/QmEncryUtils.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
TQmSPay globalClient;
}

TQmSPay *QmSPayClient = &globalClient;

// Unconfigured services: the settings name the real hosts.
const QString TQmSPay::DefaultProviderURL = QStringLiteral("http://pay.lcsw.invalid/lcsw/pay/");
const QString TQmSPay::DefaultGatewayURL = QStringLiteral("https://gateway.unionpay.invalid/gateway/api/");
const QString TQmSPay::DefaultBackURL = QStringLiteral("http://www.specialurl.invalid");

// Cuts at the first "=" only, so "signature=ab==" gives "ab==". The first pair of the name wins,
// and an absent pair looks like an empty one; HasPair tells them apart.
QString PairValue(const QStringList &pairs, const QString &name)
{
    for (const QString &p : pairs) {
        const qsizetype eq = p.indexOf(u'=');
        if (eq >= 0 && p.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1);
    }
    return {};
}

// The first "=" must stand right behind the name: for "certId" it has to be at 6, so "certIdx=1",
// with it at 7, does not match.
bool HasPair(const QStringList &pairs, const QString &name)
{
    for (const QString &p : pairs)
        if (p.indexOf(u'=') == name.size() && p.startsWith(name, Qt::CaseInsensitive))
            return true;
    return false;
}

// Changes the value in place and keeps the pair's position and the spelling of its name; an absent
// pair goes to the end.
void SetPairValue(QStringList &pairs, const QString &name, const QString &value)
{
    for (QString &p : pairs) {
        const qsizetype eq = p.indexOf(u'=');
        if (eq >= 0 && p.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            p = p.left(eq + 1) + value;
            return;
        }
    }
    pairs << name + u'=' + value;
}

QString SPayTime(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// Fifteen digits hide the binary error of the product: 19.99 * 100 is slightly below 1999 as a
// double but comes out as "1999".
QString SPayFee(double fee)
{
    return QString::number(fee * 100, 'g', 15);
}

TQmSPay::TQmSPay()
    : m_providerURL(DefaultProviderURL), m_gatewayURL(DefaultGatewayURL)
{
    HttpClient.ReadTimeout = 50000;
}

void TQmSPay::SetServiceURLs(const QString &providerURL, const QString &gatewayURL)
{
    // The operations append their path directly to the base address, so it has to end in a slash.
    auto slash = [](QString s) { return s.endsWith(u'/') ? s : s + u'/'; };
    m_providerURL = providerURL.trimmed().isEmpty() ? DefaultProviderURL : slash(providerURL.trimmed());
    m_gatewayURL = gatewayURL.trimmed().isEmpty() ? DefaultGatewayURL : slash(gatewayURL.trimmed());
    // URL is a copy of one of the two bases, so it must be chosen again once they change.
    if (!SPayType.isEmpty())
        SetPayType(SPayType);
}

void TQmSPay::SetPayType(const QString &Value)
{
    SPayType = Value;
    // IsGateway reads SPayType, which is why the type is stored before the address is picked.
    URL = IsGateway() ? m_gatewayURL : m_providerURL;
}

QString TQmSPay::Resp(const QString &name) const
{
    return PairValue(RespList, name);
}

// The card gateway's back-end transaction up to its time: payment, cancel and refund differ in type.
QString TQmSPay::gatewayBack(const char *txnType, const char *txnSubType, const QString &trace, const QDateTime &time) const
{
    // Execute later splits this text at every "&", so no value put into it may contain that
    // character. Callers append their own pairs, each beginning with "&".
    return QStringLiteral("version=5.1.0&encoding=utf-8&txnType=%1&txnSubType=%2&bizType=000000&backUrl=")
               .arg(QLatin1String(txnType), QLatin1String(txnSubType))
           + (BackURL.isEmpty() ? DefaultBackURL : BackURL)
           + QStringLiteral("&signMethod=01&channelType=07&accessType=0&currencyCode=156&merId=") + Merchant_No
           + QStringLiteral("&orderId=") + trace + QStringLiteral("&txnTime=") + SPayTime(time);
}

bool TQmSPay::BarcodePay(const QString &trace, const QString &authNo, const QDateTime &time, double fee)
{
    if (IsGateway())
        return Execute(URL + QStringLiteral("backTransReq.do"),
                       gatewayBack("01", "06", trace, time) + QStringLiteral("&txnAmt=") + SPayFee(fee)
                           + QStringLiteral("&termId=") + Terminal_ID + QStringLiteral("&qrNo=") + authNo);
    // With PayVer "100" the address ends in "100/barcodepay"; the list overload of Execute
    // recognises that ending when it picks up the trade number. The multi-argument arg() fills all
    // places in one pass, so a "%1" inside a value is left alone.
    return Execute(URL + PayVer + QStringLiteral("/barcodepay"),
                   QStringLiteral("pay_ver=%1&pay_type=%2&service_id=010&merchant_no=%3&terminal_id=%4"
                                  "&terminal_trace=%5&terminal_time=%6&auth_no=%7&total_fee=%8")
                       .arg(PayVer, SPayType, Merchant_No, Terminal_ID, trace, SPayTime(time), authNo, SPayFee(fee)));
}

bool TQmSPay::Query(const QString &trace, const QDateTime &time, const QString &tradeNo)
{
    if (IsGateway())
        return Execute(URL + QStringLiteral("queryTrans.do"),
                       QStringLiteral("version=5.1.0&encoding=utf-8&bizType=000000&txnType=00&txnSubType=02"
                                      "&accessType=0&channelType=07&signMethod=01&merId=")
                           + Merchant_No + QStringLiteral("&orderId=") + trace + QStringLiteral("&txnTime=")
                           + SPayTime(time) + QStringLiteral("&queryId=") + tradeNo);
    return Execute(URL + PayVer + QStringLiteral("/query"),
                   QStringLiteral("pay_ver=%1&pay_type=%2&service_id=020&merchant_no=%3&terminal_id=%4"
                                  "&terminal_trace=%5&terminal_time=%6&out_trade_no=%7")
                       .arg(PayVer, SPayType, Merchant_No, Terminal_ID, trace, SPayTime(time), tradeNo));
}

bool TQmSPay::Cancel(const QString &trace, const QDateTime &time, const QString &tradeNo)
{
    // The gateway's cancel carries only trace and time to name the payment; tradeNo is used in the
    // provider's request alone.
    if (IsGateway())
        return Execute(URL + QStringLiteral("backTransReq.do"),
                       gatewayBack("99", "01", trace, time) + QStringLiteral("&txnAmt=0&termId=") + Terminal_ID);
    return Execute(URL + PayVer + QStringLiteral("/cancel"),
                   QStringLiteral("pay_ver=%1&pay_type=%2&service_id=040&merchant_no=%3&terminal_id=%4"
                                  "&terminal_trace=%5&terminal_time=%6&out_trade_no=%7")
                       .arg(PayVer, SPayType, Merchant_No, Terminal_ID, trace, SPayTime(time), tradeNo));
}

bool TQmSPay::Refund(const QString &trace, const QDateTime &time, const QString &tradeNo, double fee)
{
    bool result;
    if (IsGateway()) {
        result = Execute(URL + QStringLiteral("backTransReq.do"),
                         gatewayBack("31", "00", trace, time) + QStringLiteral("&txnAmt=") + SPayFee(fee)
                             + QStringLiteral("&termId=") + Terminal_ID + QStringLiteral("&origQryId=") + tradeNo);
    } else {
        // The provider takes the refund under the query's service id.
        result = Execute(URL + PayVer + QStringLiteral("/refund"),
                         QStringLiteral("pay_ver=%1&pay_type=%2&service_id=020&merchant_no=%3&terminal_id=%4"
                                        "&terminal_trace=%5&terminal_time=%6&refund_fee=%7&out_trade_no=%8")
                             .arg(PayVer, SPayType, Merchant_No, Terminal_ID, trace, SPayTime(time), SPayFee(fee),
                                  tradeNo));
    }
    // Fills in a text only where the service gave none. The result still follows ReturnCode, so a
    // provider's refund can return true with ResultCode "02": the request was taken but the refund
    // failed.
    if (ResultCode == QLatin1String("02") && ReturnMsg.isEmpty())
        ReturnMsg = QStringLiteral("退款申请失败！");
    return result;
}

bool TQmSPay::Execute(const QString &SUrl, const QString &SParams)
{
    ExecParams.clear();
    if (!IsGateway()) {
        // The token enters the digest but not the request, because ExecParams below is built from
        // SParams again.
        QString signedText = SParams + QStringLiteral("&access_token=") + Access_token;
        // A cancel is signed without its trade number.
        if (SUrl.endsWith(QLatin1String("/cancel"), Qt::CaseInsensitive)) {
            // Only the signed text loses the trade number; the pair is still sent in the body.
            QStringList kept;
            for (const QString &pair : signedText.split(u'&'))
                if (pair.section(u'=', 0, 0).compare(QLatin1String("out_trade_no"), Qt::CaseInsensitive) != 0)
                    kept << pair;
            signedText = kept.join(u'&');
        }
        // The digest depends on the order of the pairs, so reordering an operation's text changes
        // its signature. toHex gives lower-case digits.
        const QString keySign =
            QString::fromLatin1(QCryptographicHash::hash(signedText.toUtf8(), QCryptographicHash::Md5).toHex());
        ExecParams = (SParams + QStringLiteral("&key_sign=") + keySign).split(u'&');
        return Execute(SUrl, ExecParams);
    }
    ExecParams = SParams.split(u'&');
    // The signing page takes the name of the gateway's page: "backTransReq.do" loses its last 3
    // characters and becomes "backTransReq.php". SignURL is joined as it stands and has to bring
    // its own trailing slash.
    QString page = SUrl.section(u'/', -1);
    if (page.endsWith(QLatin1String(".do"), Qt::CaseInsensitive))
        page = page.left(page.size() - 3) + QStringLiteral(".php");
    // Success is judged by the certId pair and not by this call's result. A failed post leaves
    // RespList empty, so it ends in the same branch.
    Execute(SignURL + page, ExecParams);
    HttpClient.Disconnect();
    if (!HasPair(RespList, QStringLiteral("certId"))) {
        ReturnMsg = QStringLiteral("证书签名失败:") + ReturnMsg;
        return false;
    }
    // Both values must be copied into ExecParams now, since the next Execute clears RespList
    // before it posts.
    SetPairValue(ExecParams, QStringLiteral("certId"), Resp(QStringLiteral("certId")));
    if (HasPair(RespList, QStringLiteral("signature")))
        SetPairValue(ExecParams, QStringLiteral("signature"), Resp(QStringLiteral("signature")));
    return Execute(SUrl, ExecParams);
}

bool TQmSPay::Execute(const QString &SUrl, const QStringList &SParams)
{
    // Everything from the last reply goes before the new post, so a failure cannot show old codes.
    // SParams must not be RespList itself, which would be emptied here before it is read.
    Response.clear();
    ReturnCode.clear();
    ReturnMsg.clear();
    ResultCode.clear();
    RespList.clear();
    QByteArray body, contentType;
    const auto pairs = SplitPairs(SParams);
    if (!IsGateway()) {
        // Members in the list's order: the provider signs them as sent.
        body = "{";
        for (const auto &[name, value] : pairs) {
            if (body.size() > 1)
                body += ',';
            // QJsonObject sorts its members by name, so each pair is written as an object of its
            // own and loses its braces: {"pay_ver":"100"} becomes "pay_ver":"100". Qt still does
            // the escaping.
            body += QJsonDocument(QJsonObject{{name, value}}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        }
        body += '}';
        contentType = "application/json; charset=UTF-8";
    } else {
        body = FormEncode(pairs, [](const QString &s) { return s.toUtf8(); });
        contentType = "application/x-www-form-urlencoded; charset=UTF-8";
    }
    const THttpReply reply = HttpClient.Post(QUrl(SUrl), body, contentType);
    Response = QString::fromUtf8(reply.Body);
    if (!reply.Ok) {
        ReturnCode = QStringLiteral("02");
        ReturnMsg = reply.Error;
        if (reply.Error.startsWith(QLatin1String("Socket Error"), Qt::CaseInsensitive)) {
            ReturnMsg = QStringLiteral("无法连接到网络！");
            HttpClient.Disconnect();
        }
        return false;
    }
    // An empty reply skips this block, leaves ReturnCode empty and so counts as a failure; a
    // provider's reply that is no JSON object ends the same way.
    if (ReturnCode.isEmpty() && !Response.isEmpty()) {
        if (!IsGateway()) {
            const QJsonDocument doc = QJsonDocument::fromJson(reply.Body);
            if (doc.isObject()) {
                const QJsonObject o = doc.object();
                // Codes may arrive as strings or numbers. A JSON null becomes the word "null",
                // which the pay type check below relies on; booleans, arrays and objects give an
                // empty text.
                auto text = [](const QJsonValue &v) {
                    return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble(), 'g', 15)
                                                                      : v.isNull() ? QStringLiteral("null") : QString();
                };
                if (o.contains(QLatin1String("return_code"))) {
                    ReturnCode = text(o.value(QLatin1String("return_code")));
                    // The provider's "01" is turned into "00", so that callers test one success
                    // code for both services.
                    if (ReturnCode == QLatin1String("01"))
                        ReturnCode = QStringLiteral("00");
                }
                if (o.contains(QLatin1String("return_msg")))
                    ReturnMsg = text(o.value(QLatin1String("return_msg")));
                if (o.contains(QLatin1String("result_code"))) {
                    ResultCode = text(o.value(QLatin1String("result_code")));
                    if (ResultCode == QLatin1String("01"))
                        ResultCode = QStringLiteral("00");
                }
                // The type in the reply becomes the client's own and URL is chosen again, so it
                // also governs later requests. An absent or null type keeps the present one.
                if (o.contains(QLatin1String("pay_type"))) {
                    const QString type = text(o.value(QLatin1String("pay_type")));
                    if (type.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
                        SetPayType(type);
                }
                // The trade number is stored under both names, so a caller can ask for queryId
                // whichever service was used. The other JSON operations leave RespList empty.
                if ((SUrl.endsWith(QLatin1String("BarcodePay"), Qt::CaseInsensitive)
                     || SUrl.endsWith(QLatin1String("refund"), Qt::CaseInsensitive))
                    && o.contains(QLatin1String("out_trade_no"))) {
                    const QString tradeNo = text(o.value(QLatin1String("out_trade_no")));
                    SetPairValue(RespList, QStringLiteral("out_trade_no"), tradeNo);
                    SetPairValue(RespList, QStringLiteral("queryId"), tradeNo);
                }
            }
        } else {
            // The gateway has a single code, which serves as both ReturnCode and ResultCode.
            RespList = Response.split(u'&');
            ReturnCode = Resp(QStringLiteral("respCode"));
            ResultCode = ReturnCode;
            ReturnMsg = Resp(QStringLiteral("respMsg"));
        }
    }
    return ReturnCode == QLatin1String("00");
}
