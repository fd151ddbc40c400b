#pragma once
// A web service of our own on loopback, standing in for an outside one: each
// request (method, path, headers, raw body) goes to the test's handler, whose
// answer is sent back; an answer marked Silent is never sent, so the client's
// read time-out runs out. Lives in the test's thread: the client's blocking
// post waits in a local event loop, which serves this server too.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMessageAuthenticationCode>
#include <QStringList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <functional>

#include <iconv.h>

namespace larktest {

struct WebRequest
{
    QByteArray method;
    QByteArray path;  // with its query string
    QHash<QByteArray, QByteArray> headers;  // lower-case names
    QByteArray body;
};

struct WebAnswer
{
    QByteArray body;
    QByteArray contentType = "text/plain; charset=utf-8";
    int status = 200;
    bool silent = false;
};

class FakeWebService : public QObject
{
public:
    std::function<WebAnswer(const WebRequest &)> handler;
    QList<WebRequest> requests;

    FakeWebService()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }

private:
    void read(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        WebRequest r;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = r.headers.value("content-length").toLongLong();
        if (buffer.size() - end - 4 < length)
            return;
        r.body = buffer.mid(end + 4, length);
        m_buffers.remove(s);
        requests << r;
        const WebAnswer a = handler ? handler(r) : WebAnswer{};
        if (a.silent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + (a.status == 200 ? " OK" : " Error")
                         + "\r\nContent-Type: " + a.contentType + "\r\nContent-Length: "
                         + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body;
        s->write(out);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// name=value pairs of a URL-encoded form, decoded from the given bytes.
inline QList<std::pair<QString, QString>> formPairs(const QByteArray &body,
                                                    const std::function<QString(const QByteArray &)> &decode)
{
    QList<std::pair<QString, QString>> out;
    for (const QByteArray &p : body.split('&')) {
        if (p.isEmpty())
            continue;
        const qsizetype eq = p.indexOf('=');
        QByteArray n = eq < 0 ? p : p.left(eq), v = eq < 0 ? QByteArray() : p.mid(eq + 1);
        n.replace('+', ' ');
        v.replace('+', ' ');
        out.append({decode(QByteArray::fromPercentEncoding(n)), decode(QByteArray::fromPercentEncoding(v))});
    }
    return out;
}

// The service's own reading of GB2312 and GBK bytes (iconv, not the client's code).
inline QString decodeAs(const char *charset, const QByteArray &bytes)
{
    iconv_t cd = iconv_open("UTF-8", charset);
    QByteArray out(bytes.size() * 4 + 4, '\0');
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size()), outLeft = size_t(out.size());
    char *o = out.data();
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1))
        return QStringLiteral("<not %1>").arg(QLatin1String(charset));
    out.resize(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

inline QString pairOf(const QList<std::pair<QString, QString>> &pairs, const QString &name)
{
    for (const auto &[n, v] : pairs)
        if (n == name)
            return v;
    return {};
}

// The marketplace's check of a call as it arrived: "sign" first, then the
// Base64 HMAC-SHA1 under "secret&" of "POST&" + the path + "&" + the other
// pairs sorted without case, each part percent-encoded. '' when it holds.
inline QString marketplaceSignError(const WebRequest &r, const QByteArray &secret)
{
    auto pairs = formPairs(r.body, [](const QByteArray &b) { return decodeAs("GBK", b); });
    if (pairs.isEmpty() || pairs.first().first != QLatin1String("sign"))
        return QStringLiteral("sign not first");
    const QString sign = pairs.takeFirst().second;
    QStringList lines;
    for (const auto &[n, v] : pairs)
        lines << n + u'=' + v;
    std::sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const QByteArray toSign = "POST&" + QByteArray(r.path).toPercentEncoding() + '&' + lines.join(u'&').toUtf8().toPercentEncoding();
    if (sign.toLatin1() != QMessageAuthenticationCode::hash(toSign, secret + '&', QCryptographicHash::Sha1).toBase64())
        return QStringLiteral("bad signature");
    return {};
}

}  // namespace larktest
