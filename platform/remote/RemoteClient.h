#pragma once

#include "platform/remote/Channel.h"

#include <QHash>
#include <QTimer>

namespace remote {

// The binary message object shared by the proxies of one connection. It names
// the client to the server; the namespaces are kept for the callers that set them.
class BinMessage
{
public:
    QUuid GetClientID() const { return processClientId(); }
    QString namespaces;
};

// Base of the generated proxies: turns an operation into one blocking call.
class ProxyBase
{
public:
    ProxyBase(BinMessage *message, ClientChannel *channel, QString service)
        : m_message(message), m_channel(channel), m_service(std::move(service)) {}
    virtual ~ProxyBase() = default;

    const QString &serviceName() const { return m_service; }
    ClientChannel *channel() const { return m_channel; }
    BinMessage *message() const { return m_message; }

protected:
    ParamList invoke(const char *operation, ParamList params) const;

private:
    BinMessage *m_message;
    ClientChannel *m_channel;
    QString m_service;
};

// Base of the asynchronous proxies: one pending request at a time.
class AsyncProxyBase : public ProxyBase
{
public:
    using ProxyBase::ProxyBase;

    bool AnswerReceived() const { return m_pending && m_pending->isDone(); }
    quint64 MessageID() const { return m_pending ? m_pending->request.id : 0; }
    bool Busy() const { return m_pending && !m_pending->isDone(); }

protected:
    void invokeAsync(const char *operation, ParamList params);
    // "Result" and the var parameters of the stored answer; raises the
    // library's errors for another operation or a missing answer.
    ParamList retrieve(const char *operation);

private:
    PendingPtr m_pending;
};

// Polls the server for events every interval and hands each to the handler
// registered under its event name, on the thread that owns the receiver.
class EventReceiver : public QObject
{
public:
    using Handler = std::function<void(const QString &operation, const ParamList &params)>;

    explicit EventReceiver(QObject *parent = nullptr);

    void setChannel(ClientChannel *channel) { m_channel = channel; }
    ClientChannel *channel() const { return m_channel; }
    QString serviceName = QStringLiteral("QmLoginSrv");
    void setInterval(int ms) { m_timer.setInterval(ms); }
    int interval() const { return m_timer.interval(); }

    void setActive(bool active);
    bool isActive() const { return m_timer.isActive(); }
    // Every handler registered for an event name gets each event of that name;
    // `owner` tells the registrations apart.
    void registerHandler(const QString &event, const void *owner, Handler handler);
    void unregisterHandler(const QString &event, const void *owner);
    bool hasHandlers() const { return !m_handlers.isEmpty(); }
    // One poll now; returns the number of events delivered.
    int poll();

private:
    ClientChannel *m_channel = nullptr;
    QTimer m_timer;
    struct Registration
    {
        const void *owner;
        Handler handler;
    };
    QHash<QString, QList<Registration>> m_handlers;
    bool m_warned = false;
};

} // namespace remote
