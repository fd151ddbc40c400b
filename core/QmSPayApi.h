#pragma once

#include "core/QmHttpPost.h"

#include <QDateTime>
#include <QStringList>

// The client of the scan-to-pay services. Pay type "987" speaks to the bank
// card gateway (form posts signed by the merchant's remote signing service);
// every other pay type to the aggregated provider (JSON signed with an MD5
// over the pairs and the merchant's access token). Each operation answers
// whether the service took the request (return code "00") and leaves the
// codes, the message and the reply's pairs for the caller.
class TQmSPay
{
public:
    TQmSPay();
    virtual ~TQmSPay() = default;

    THttpPost HttpClient;
    QString URL;
    QString BackURL;
    QString Ckbh;
    QString AccName;
    QString SignURL;
    QString PayVer = QStringLiteral("100");
    QString SPayType;
    QString Merchant_No;
    QString Terminal_ID;
    QString Access_token;
    QString Response;
    QString ReturnCode;
    QString ReturnMsg;
    QString ResultCode;
    QStringList RespList;   // name=value
    QString ExecURL;
    QStringList ExecParams; // name=value

    // The base addresses of both services (account settings); each keeps the
    // built-in one while its setting is empty.
    void SetServiceURLs(const QString &providerURL, const QString &gatewayURL);
    const QString &PayType() const { return SPayType; }
    void SetPayType(const QString &Value);

    bool BarcodePay(const QString &STerminal_Trace, const QString &SAuth_no, const QDateTime &FTime, double FFee);
    bool Query(const QString &STerminal_Trace, const QDateTime &FTerminal_Time, const QString &Sout_trade_no);
    bool Cancel(const QString &STerminal_Trace, const QDateTime &FTerminal_Time, const QString &Sout_trade_no);
    bool Refund(const QString &STerminal_Trace, const QDateTime &FTerminal_Time, const QString &Sout_trade_no,
                double FFee);
    bool Execute(const QString &SUrl, const QString &SParams);
    bool Execute(const QString &SUrl, const QStringList &SParams);

    // The value of a reply pair, '' when absent.
    QString Resp(const QString &name) const;
    bool IsGateway() const { return SPayType.compare(QLatin1String("987"), Qt::CaseInsensitive) == 0; }

    static const QString DefaultProviderURL;
    static const QString DefaultGatewayURL;
    static const QString DefaultBackURL;

private:
    QString gatewayBack(const char *txnType, const char *txnSubType, const QString &trace, const QDateTime &time) const;
    QString m_providerURL;
    QString m_gatewayURL;
};

// The one client of the program.
extern TQmSPay *QmSPayClient;

// Pairs of a name=value list.
QString PairValue(const QStringList &pairs, const QString &name);
bool HasPair(const QStringList &pairs, const QString &name);
void SetPairValue(QStringList &pairs, const QString &name, const QString &value);
// The request's texts of time and amount: 14 digits, and the cents as the
// shortest decimal text.
QString SPayTime(const QDateTime &t);
QString SPayFee(double fee);
