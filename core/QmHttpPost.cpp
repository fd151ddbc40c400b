/*
 * Sends a body by HTTP POST, blocks until an answer, an error or the time-out, and sorts the
 * outcome into THttpReply. SplitPairs turns name=value lines into pairs, and FormEncode turns
 * pairs into a body that Post can send. The posts of one THttpPost share its network manager,
 * whose kept connections Disconnect drops.
 */
#include "core/QmHttpPost.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

THttpPost::THttpPost() : m_net(new QNetworkAccessManager) {}

THttpPost::~THttpPost()
{
    delete m_net;
}

void THttpPost::Disconnect()
{
    m_net->clearConnectionCache();
}

THttpReply THttpPost::Post(const QUrl &url, const QByteArray &body, const QByteArray &contentType)
{
    THttpReply result;
    if (!url.isValid() || url.host().isEmpty()) {
        result.Unreachable = true;
        result.Error = QStringLiteral("Socket Error: no address");
        return result;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // A redirect is not followed: a 302 comes back as Status 302 with Ok set.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_net->post(request, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    // The abort makes the reply emit finished, which ends the loop. The timer starts only once, so
    // ReadTimeout covers the whole exchange.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(ReadTimeout);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.Body = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    // Tested first, because the abort leaves an error on the reply that would read as a socket
    // error.
    if (timedOut) {
        result.Unreachable = true;
        result.Error = QStringLiteral("Read timed out");
    } else if (error != QNetworkReply::NoError && result.Status == 0) {
        // No HTTP answer at all: the transport failed.
        result.Unreachable = true;
        result.Error = QStringLiteral("Socket Error: ") + reply->errorString();
    } else if (error != QNetworkReply::NoError) {
        // An HTTP error such as 404 keeps Status and Body but leaves Ok false.
        result.Error = QStringLiteral("HTTP/1.1 %1 %2").arg(result.Status).arg(
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else {
        result.Ok = true;
    }
    reply->deleteLater();
    return result;
}

QByteArray FormEncode(const QList<std::pair<QString, QString>> &pairs, QByteArray (*toBytes)(const QString &))
{
    QByteArray out;
    for (const auto &[name, value] : pairs) {
        if (!out.isEmpty())
            out += '&';
        // Space is left out of the encoding and then made "+"; a real plus is %2B by then, so "a
        // b+c" gives "a+b%2Bc".
        out += toBytes(name).toPercentEncoding(" ").replace(' ', '+');
        out += '=';
        out += toBytes(value).toPercentEncoding(" ").replace(' ', '+');
    }
    return out;
}

QList<std::pair<QString, QString>> SplitPairs(const QStringList &lines)
{
    QList<std::pair<QString, QString>> pairs;
    for (const QString &p : lines) {
        const qsizetype eq = p.indexOf(u'=');
        // Only the first "=" splits: "a=b=c" gives "a" and "b=c". Without one the whole line is
        // the name.
        pairs.append({eq < 0 ? p : p.left(eq), eq < 0 ? QString() : p.mid(eq + 1)});
    }
    return pairs;
}
