/*
 * Turns lines written to a local socket into call events. LocalSocketSource accepts clients, reads
 * each complete line, has parseLine split it into code and text, and emits event() for the result.
 * Lines over the length limit are dropped without ending the connection. The number lookup form is
 * a separate step, numberOfCall, which the receiver of an event has to apply itself.
 */
#include "platform/callerid/CallerIdSource.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

namespace callerid {

namespace {
constexpr qsizetype kLongestLine = 64;
}

Source::~Source() = default;

LocalSocketSource::LocalSocketSource(QObject *parent) : Source(parent) {}

LocalSocketSource::~LocalSocketSource() = default;

bool LocalSocketSource::listen(const QString &name)
{
    // A repeated call replaces the former server. Its client sockets are its children and go with
    // it.
    delete m_server;
    m_server = new QLocalServer(this);
    // Only this user's programs may report calls.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // A socket file left by a program that ended without closing it.
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) {
            m_error = m_server->errorString();
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting clients, so the queue is emptied.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Data may have arrived before readyRead was connected, and no further signal would
            // announce it.
            readFrom(socket);
        }
    });
    return true;
}

QString LocalSocketSource::serverName() const
{
    return m_server ? m_server->fullServerName() : QString();
}

void LocalSocketSource::readFrom(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        // The two extra bytes leave room for a CR LF ending. A line of 200 bytes plus its newline
        // is read as 66 bytes here, then skipped in pieces of 64, 64 and 7.
        const QByteArray raw = socket->readLine(kLongestLine + 2);
        if (!raw.endsWith('\n')) {
            // Too long for a call: skip to the end of that line.
            while (socket->bytesAvailable() > 0 && !socket->readLine(kLongestLine).endsWith('\n')) {
            }
            continue;
        }
        int code = 0;
        QString text;
        if (parseLine(QString::fromUtf8(raw).trimmed(), code, text))
            emit event(code, text);
    }
    if (!socket->canReadLine() && socket->bytesAvailable() > kLongestLine)
        socket->readAll();
}

QString defaultSocketName()
{
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return QStringLiteral("lark-callerid-") + (user.isEmpty() ? QStringLiteral("default") : user);
}

bool parseLine(const QString &line, int &code, QString &text)
{
    static const QRegularExpression withCode(QStringLiteral("^(\\d{1,3})\\s+(\\S.*)$"));
    if (line.isEmpty())
        return false;
    // A leading number counts as a code only if it is a known one. "21 5550" gives code 21 and
    // text "5550", while "139 1234 5678" has the unknown code 139 and is taken whole as an
    // incoming call.
    const auto m = withCode.match(line);
    const int given = m.hasMatch() ? m.captured(1).toInt() : 0;
    if (given == DeviceFault || given == IncomingCall || given == DeviceLost) {
        code = given;
        text = m.captured(2).trimmed();
        return true;
    }
    code = IncomingCall;
    text = line;
    return true;
}

QString numberOfCall(const QString &reported)
{
    const QString n = reported.trimmed();
    // "013912345678" becomes "13912345678", while "01012345678" stays as it is.
    if (n.startsWith(QLatin1String("01")) && !n.startsWith(QLatin1String("010")))
        return n.mid(1);
    return n;
}

}  // namespace callerid
