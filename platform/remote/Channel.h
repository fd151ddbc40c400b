#pragma once

#include "platform/remote/Message.h"

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QEventLoop;

namespace remote {

// One GUID per client process, stable across reconnects: the server keys the
// session by it and the business data keys per-client rows by its text.
QUuid processClientId();

struct Locator
{
    QString host;
    int port = 0;
    QString targetUrl;
    bool enabled = true;
};

// One locator per host of a "a; b" list, trimmed, in list order, with the
// HTTP target "http://host:port/bin".
QList<Locator> locatorsFromHostList(const QString &hostList, int port);

// A request on its way; completed from the channel's worker thread.
class PendingCall
{
public:
    PendingCall(Request request, QByteArray encoded)
        : request(std::move(request)), encoded(std::move(encoded)) {}

    const Request request;
    const QByteArray encoded;

    bool isDone() const;
    // Blocks the calling thread's caller, not its painting: a short wait on the
    // condition (unless the channel already waited), then a local event loop
    // that excludes user input.
    void wait(bool shortWait = true);
    void complete(Response response);
    Response response() const;

    // For a call that takes its answer in parts (request.parts), set before
    // it is sent: each part as it comes, and the answer, on the thread that
    // reads them, in that order.
    std::function<void(const QByteArray &part)> onPart;
    std::function<void(const Response &answer)> onComplete;
    // The count of progress() calls, and a wait until it passes `seen` or
    // the call is done.
    unsigned progressCount() const;
    void progress();
    void waitProgress(unsigned seen);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    unsigned m_progress = 0;
    Response m_response;
    QPointer<QEventLoop> m_loop;
};

using PendingPtr = std::shared_ptr<PendingCall>;

// The client side of a connection: locators with fail-over, calls answered
// in the order they were made, request time-out, and the two handlers that may translate, retry or
// log in again. The network itself runs on a worker thread of the subclass.
class ClientChannel : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(ClientChannel &channel, Error &error, bool &retry)>;

    explicit ClientChannel(const QString &name, QObject *parent = nullptr);
    ~ClientChannel() override;

    // Locators are tried in order from the current one; a failed one passes to the next.
    void setLocators(const QList<Locator> &locators);
    QList<Locator> locators() const;
    void clearLocators() { setLocators({}); }
    int currentLocator() const;
    void setCurrentLocator(int index);
    void setTarget(const QString &host, int port);
    QString targetHost() const;
    int targetPort() const;

    int requestTimeout() const { return m_requestTimeout; }
    void setRequestTimeout(int ms) { m_requestTimeout = ms; }
    qint64 maxPackageSize() const { return m_maxPackageSize; }
    void setMaxPackageSize(qint64 bytes) { m_maxPackageSize = bytes; }
    int connectTimeout() const { return m_connectTimeout; }
    void setConnectTimeout(int ms) { m_connectTimeout = ms; }
    bool autoReconnect() const { return m_autoReconnect; }
    void setAutoReconnect(bool on) { m_autoReconnect = on; }
    int probeFrequency() const { return m_probeFrequency; }
    void setProbeFrequency(int ms) { m_probeFrequency = ms; }

    QUuid clientId() const { return m_clientId; }
    void setClientId(const QUuid &id) { m_clientId = id; }

    // Failure and exception translation (may ask to retry the same request).
    Handler onException;
    // The server no longer knows this client's session (may log in again and retry).
    Handler onLoginNeeded;

    // Sends the request and waits for its answer; returns "Result" and the var
    // parameters, or raises Error after the handlers had their say.
    ParamList call(Request request);
    // Sends and waits without the handlers.
    Response exchange(Request request);
    // Sends without waiting: the asynchronous proxies' invoke.
    PendingPtr post(Request request);
    // Sends a call that takes its answer in parts, the handlers of the call
    // already set on it; the caller waits with waitProgress.
    void postParts(const PendingPtr &call);
    // Waits for the call's next progress or its end, as a blocking call waits.
    void waitProgress(const PendingPtr &call, unsigned seen);
    // Stops following a call: what still comes of it is dropped, and the
    // server is asked to stop it.
    void abandon(const PendingPtr &call);
    // A call of the request with its id and client, as post() would send it.
    PendingPtr prepare(Request request) const;
    // Turns a completed call's answer into parameters or an Error.
    static ParamList unwrap(const Response &response);
    // A caller waits for an answer (perhaps a call made inside another's wait).
    bool isWaiting() const { return m_waits > 0; }
    // Closes the connection; the next call opens it again.
    virtual void disconnectChannel() = 0;

protected:
    // Hands the call to the worker thread; the worker completes it.
    virtual void transmit(const PendingPtr &call) = 0;
    // A channel may wait the first milliseconds its own way; true when the call is done.
    virtual bool waitDirect(const PendingPtr &, int) { return false; }
    // Told before a call that the caller will wait for is sent.
    virtual void beginWait() {}
    // The call is no longer followed: its parts and answer are dropped.
    virtual void forget(const PendingPtr &) {}
    void waitFor(const PendingPtr &call);
    QList<Locator> snapshotLocators(int *current) const;
    // The request's message, checked against the size limit; written into
    // *buffer (and shared with it) when one is given.
    QByteArray encodeChecked(const Request &request, QByteArray *buffer = nullptr) const;
    void setCurrentFromWorker(int index);

private:
    bool claimSession();

    mutable std::mutex m_locatorMutex;
    QList<Locator> m_locators;
    int m_current = 0;
    int m_requestTimeout = 600000;
    int m_connectTimeout = 10000;
    qint64 m_maxPackageSize = 20971520;
    bool m_autoReconnect = true;
    int m_probeFrequency = 60000;
    QUuid m_clientId;
    int m_waits = 0;
    QByteArray m_encodeBuffer;
};

class TcpWorker;

// Length-prefixed frames over one persistent socket, answers matched by id.
class TcpChannel : public ClientChannel
{
    Q_OBJECT
public:
    explicit TcpChannel(const QString &name, QObject *parent = nullptr);
    ~TcpChannel() override;
    void disconnectChannel() override;

protected:
    void transmit(const PendingPtr &call) override;
    bool waitDirect(const PendingPtr &call, int ms) override;
    void beginWait() override;
    void forget(const PendingPtr &call) override;

private:
    friend class TcpWorker;
    std::unique_ptr<TcpWorker> m_worker;
};

class HttpWorker;

// One POST to "<locator URL>" (path "/bin") per request, on persistent HTTP/1.1 connections.
class HttpChannel : public ClientChannel
{
    Q_OBJECT
public:
    explicit HttpChannel(const QString &name, QObject *parent = nullptr);
    ~HttpChannel() override;
    void disconnectChannel() override;

protected:
    void transmit(const PendingPtr &call) override;

private:
    friend class HttpWorker;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    HttpWorker *m_worker;
};

} // namespace remote
