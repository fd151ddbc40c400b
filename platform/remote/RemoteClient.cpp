/*
 * Turns named service operations into requests on a client channel, either blocking or posted with
 * the answer fetched later, and polls the server for events. The proxies share one request
 * builder: invoke returns the answer itself, while invokeAsync stores a pending call whose
 * operation retrieve must name again once it is done. The event receiver runs on a timer and hands
 * each event to the handlers registered under its type name. Without a channel the proxies raise a
 * connection error, while a poll just returns 0.
 */
#include "platform/remote/RemoteClient.h"

#include <exception>

namespace remote {

namespace {

Request makeRequest(const QString &service, const char *operation, ParamList params)
{
    Request q;
    q.service = service;
    q.operation = QString::fromLatin1(operation);
    q.params = std::move(params);
    return q;
}

[[noreturn]] void noChannel()
{
    throw Error(ErrorKind::Connection, QStringLiteral("No connection available"));
}

} // namespace

ParamList ProxyBase::invoke(const char *operation, ParamList params) const
{
    if (!m_channel)
        noChannel();
    if (m_message)
        m_message->namespaces = QStringLiteral("LarkSrvLibrary;RODataSnap");
    return m_channel->call(makeRequest(m_service, operation, std::move(params)));
}

void AsyncProxyBase::invokeAsync(const char *operation, ParamList params)
{
    if (!channel())
        noChannel();
    if (message())
        message()->namespaces = QStringLiteral("LarkSrvLibrary;RODataSnap");
    // The new call replaces the one held before, whose answer retrieve can then no longer reach.
    m_pending = channel()->post(makeRequest(serviceName(), operation, std::move(params)));
}

ParamList AsyncProxyBase::retrieve(const char *operation)
{
    const QString op = QString::fromLatin1(operation);
    // After invokeAsync("A"), retrieve("B") raises an error naming B and A; with nothing posted
    // the second name is empty.
    if (!m_pending || m_pending->request.operation != op)
        throw Error(ErrorKind::Protocol, QStringLiteral("Call to Retrieve_%1 does not match previous call to Invoke_%2.")
                                             .arg(op, m_pending ? m_pending->request.operation : QString()));
    if (!m_pending->isDone())
        throw Error(ErrorKind::Protocol, QStringLiteral("Answer for %1 has not been received yet.").arg(op));
    const Response answer = m_pending->response();
    // Only a lost session gets a second try: if the login hook sets retry, the same request goes
    // out as a blocking call and its result is returned, while m_pending keeps the first answer.
    // Otherwise unwrap handles the stored answer.
    if (answer.error == ErrorKind::SessionNotFound && channel()->onLoginNeeded) {
        Error error(answer.error, answer.errorText);
        bool retry = false;
        channel()->onLoginNeeded(*channel(), error, retry);
        if (retry) {
            Request again = m_pending->request;
            return channel()->call(again);
        }
    }
    return ClientChannel::unwrap(answer);
}

EventReceiver::EventReceiver(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
}

void EventReceiver::registerHandler(const QString &event, const void *owner, Handler handler)
{
    QList<Registration> &list = m_handlers[event];
    // One registration per owner and event: registering again swaps the handler in place and keeps
    // its turn in the calling order.
    for (Registration &r : list)
        if (r.owner == owner) {
            r.handler = std::move(handler);
            return;
        }
    list.append({owner, std::move(handler)});
}

void EventReceiver::unregisterHandler(const QString &event, const void *owner)
{
    auto it = m_handlers.find(event);
    if (it == m_handlers.end())
        return;
    it->removeIf([owner](const Registration &r) { return r.owner == owner; });
    // An empty list left behind would make hasHandlers report true, since it only asks whether the
    // hash is empty.
    if (it->isEmpty())
        m_handlers.erase(it);
}

void EventReceiver::setActive(bool active)
{
    if (active)
        m_timer.start();
    else
        m_timer.stop();
}

int EventReceiver::poll()
{
    // A tick that finds a call waiting skips rather than deepen the wait: the
    // events keep for the next tick.
    if (!m_channel || m_channel->isWaiting())
        return 0;
    Request q;
    q.service = serviceName;
    q.operation = QString::fromLatin1(kPollEventsOperation);
    QList<Value> events;
    try {
        const ParamList answer = ClientChannel::unwrap(m_channel->exchange(q));
        events = requireParam(answer, QStringLiteral("Result")).toArray().items;
        // A poll that works rearms the warning, so a run of failed ticks logs one line rather than
        // one per tick.
        m_warned = false;
    } catch (const Error &e) {
        // The next tick tries again; the user hears of a lost server from the next real call.
        if (!m_warned)
            qWarning("remote: event poll failed: %s", e.what());
        m_warned = true;
        return 0;
    }
    int delivered = 0;
    // A handler that raises does not cost the events after it; the first
    // error goes on to the caller once all are delivered.
    std::exception_ptr firstError;
    for (const Value &event : events) {
        try {
            const StructData &s = event.toStruct();
            // A copy: a handler may unregister itself while it runs.
            const QList<Registration> handlers = m_handlers.value(s.typeName);
            if (handlers.isEmpty())
                continue;
            const QString op = requireParam(s.fields, QStringLiteral("Operation")).toString();
            const ParamList params = requireParam(s.fields, QStringLiteral("Params")).toStruct().fields;
            for (const Registration &r : handlers) {
                try {
                    r.handler(op, params);
                } catch (...) {
                    // Caught per handler, so the other handlers of the same event still run and a
                    // handler's own Error is not reported below as a dropped event.
                    if (!firstError)
                        firstError = std::current_exception();
                }
            }
            // Counts events, not handler calls: of three events, one without handlers and one that
            // cannot be read, the result is 1.
            ++delivered;
        } catch (const Error &e) {
            qWarning("remote: event dropped: %s", e.what());
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
    return delivered;
}

} // namespace remote
