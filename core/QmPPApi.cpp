/*
 * Signs and posts one request to the marketplace and checks its reply. Execute completes the
 * caller's name=value pairs with credentials, time stamp and format, has GetApiSign sort and sign
 * them, puts the signature in front and posts the form. The reply is decoded in the request's
 * character set, kept in Response and either returned or raised as an error. The credential fields
 * must be filled before the call unless the caller passes those pairs himself.
 */
#include "core/QmPPApi.h"

#include "core/QmAccountOption.h"
#include "core/QmSPayApi.h"
#include "platform/io/Gbk.h"
#include "platform/ui/Exceptions.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QTimeZone>
#include <algorithm>

const QString TQmPPApi::RandomValue = QStringLiteral("482163975201436");

TQmPPApi::TQmPPApi(const QString &vCharSet, const QString &vFormat) : CharSet(vCharSet), Format(vFormat)
{
    FHttp.ReadTimeout = 5000;
}

QString TQmPPApi::BaseURL()
{
    // One trailing slash is dropped, so a path that begins with "/" can be appended to the result.
    const QString url = GetOptionStr(QStringLiteral("PPApiURL")).trimmed();
    return url.isEmpty() ? QStringLiteral("http://api.paipai.invalid") : (url.endsWith(u'/') ? url.chopped(1) : url);
}

bool TQmPPApi::GetUrlPath(const QString &Url, QString &Path)
{
    const qsizetype scheme = Url.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return false;
    const qsizetype slash = Url.indexOf(u'/', scheme + 3);
    if (slash < 0)
        return false;
    Path = Url.mid(slash);
    return true;
}

QByteArray TQmPPApi::HmacSHA1(const QByteArray &Text, const QByteArray &Key)
{
    return QMessageAuthenticationCode::hash(Text, Key, QCryptographicHash::Sha1);
}

QString TQmPPApi::GetApiSign(const QString &vUrl, QStringList &Params, const QString &Key) const
{
    // Sorts the caller's own list, so the pairs are also sent in the order in which they were
    // signed.
    std::sort(Params.begin(), Params.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QString path;
    if (!GetUrlPath(vUrl, path))
        return {};
    auto encode = [](const QString &s) { return s.toUtf8().toPercentEncoding(" ").replace(' ', '+'); };
    QByteArray params = encode(Params.join(u'&'));
    // A real plus or asterisk is already "%2B" or "%2A" here, so each "+" left stands for a blank:
    // "a=x y" ends up as "a%3Dx%20y".
    params.replace("+", "%20").replace("*", "%2A");
    const QByteArray text = "POST&" + encode(path) + '&' + params;
    return QString::fromLatin1(HmacSHA1(text, Key.toLatin1()).toBase64());
}

QString TQmPPApi::Execute(const QString &vUrl, QStringList vParams)
{
    QString result;
    auto has = [&](const QString &name) { return HasPair(vParams, name); };
    const std::pair<QString, QString> credentials[] = {{QStringLiteral("uin"), uin},
                                                       {QStringLiteral("appOAuthID"), appOAuthID},
                                                       {QStringLiteral("accessToken"), accessToken},
                                                       {QStringLiteral("secretOAuthKey"), appOAuthkey}};
    for (const auto &[name, value] : credentials)
        if (!has(name))
            vParams << name + u'=' + value;
    // The marketplace's clock runs on Beijing time read as UTC.
    const QDateTime now = QDateTime::currentDateTime();
    // On a machine set to Beijing time, 20:00 read as UTC less 28800 seconds is 12:00 UTC, the
    // true Unix time.
    const qint64 stamp = QDateTime(now.date(), now.time(), QTimeZone::utc()).toSecsSinceEpoch() - 8 * 3600;
    SetPairValue(vParams, QStringLiteral("timeStamp"), QString::number(stamp));
    SetPairValue(vParams, QStringLiteral("randomValue"), RandomValue);
    SetPairValue(vParams, QStringLiteral("format"), Format);
    SetPairValue(vParams, QStringLiteral("charset"), CharSet);
    if (Format.compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
        SetPairValue(vParams, QStringLiteral("pureData"), QStringLiteral("1"));
    // The signature covers the pairs as they stand now, so a pair added or changed after this line
    // would not match it. The key ends in "&" even though nothing follows it.
    const QString sign = GetApiSign(vUrl, vParams, appOAuthkey + u'&');
    vParams.prepend(QStringLiteral("sign=") + sign);

    const bool gbk = CharSet.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0
                     && CharSet.compare(QLatin1String("utf8"), Qt::CaseInsensitive) != 0;
    const auto pairs = SplitPairs(vParams);
    const THttpReply reply = FHttp.Post(QUrl(vUrl), FormEncode(pairs, gbk ? io::toGbk : [](const QString &s) {
                                            return s.toUtf8();
                                        }),
                                        "text/html;charset=" + CharSet.toLatin1());
    if (!reply.Ok)
        throw ui::Exception(reply.Error);
    Response = gbk ? io::fromGbk(reply.Body) : QString::fromUtf8(reply.Body);
    result = Response;
    // Success is recognised by the exact text, in the XML or the JSON form; a blank after the
    // colon would already count as failure.
    if (!Response.contains(QLatin1String("<errorCode>0</errorCode>")) && !Response.contains(QLatin1String("\"errorCode\":0,")))
        throw ui::Exception(Response);
    return result;
}

QString TQmPPApi::Execute(const QString &vUrl, const QString &vParams)
{
    return Execute(vUrl, vParams.split(u';'));
}
