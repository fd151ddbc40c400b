#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// The reply of one blocking HTTP post.
struct THttpReply
{
    bool Ok = false;       // an answer came (any HTTP status)
    bool Unreachable = false;  // no connection or no answer in time
    int Status = 0;
    QByteArray Body;
    QString Error;
};

// The HTTP client of the web services (payment, SMS, marketplace): one post
// at a time on the GUI thread, which waits in a local loop that takes no user
// input, for the answer or the read time-out. https addresses go through
// Qt's TLS backend.
class THttpPost
{
public:
    THttpPost();
    ~THttpPost();
    THttpPost(const THttpPost &) = delete;
    THttpPost &operator=(const THttpPost &) = delete;

    int ReadTimeout = 50000;
    THttpReply Post(const QUrl &url, const QByteArray &body, const QByteArray &contentType);
    // Drops the kept connections, so the next post opens a new one.
    void Disconnect();

private:
    QNetworkAccessManager *m_net = nullptr;
};

// The pairs of a list of name=value lines.
QList<std::pair<QString, QString>> SplitPairs(const QStringList &lines);

// name=value pairs as a URL-encoded form: every byte outside the unreserved
// set percent-encoded, space as "+", the text first put in the given bytes.
QByteArray FormEncode(const QList<std::pair<QString, QString>> &pairs, QByteArray (*toBytes)(const QString &));
