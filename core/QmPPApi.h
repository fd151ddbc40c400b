#pragma once

#include "core/QmHttpPost.h"

#include <QStringList>

// The online marketplace's open API: a form post per call, in the request's
// character set, carrying the seller's credentials, a time stamp and an
// HMAC-SHA1 signature over the sorted pairs. Created per use.
class TQmPPApi
{
public:
    explicit TQmPPApi(const QString &vCharSet = QStringLiteral("gbk"), const QString &vFormat = QStringLiteral("json"));

    QString uin;
    QString appOAuthID;
    QString accessToken;
    QString appOAuthkey;
    THttpPost FHttp;
    QString CharSet;
    QString Format;
    QString Response;

    // Raises with the reply's text unless it reports success.
    QString Execute(const QString &vUrl, QStringList vParams);
    QString Execute(const QString &vUrl, const QString &vParams);
    QString GetApiSign(const QString &vUrl, QStringList &Params, const QString &Key) const;

    static bool GetUrlPath(const QString &Url, QString &Path);
    static QByteArray HmacSHA1(const QByteArray &Text, const QByteArray &Key);
    // The marketplace's base address: the option "PPApiURL", else a built-in
    // one that names no real host.
    static QString BaseURL();
    static const QString RandomValue;
};
