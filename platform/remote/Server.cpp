/*
 * Takes encoded requests from the TCP and HTTP listeners, runs the registered handler or job for
 * each, and hands the encoded answer to a reply callback. A request enters at handle, which
 * recognises repeats by client and request id, then passes through start to execute, where route,
 * login and parameters are checked and the thread is chosen. The maps of sessions, cached answers
 * and queues have no locks, so workers and jobs post their results back to the server's thread as
 * queued calls. A timer ends idle sessions and drops old answers.
 */
#include "platform/remote/Server.h"
#include "platform/remote/ThreadTurns.h"

#include "platform/remote/Frame.h"
#include "platform/remote/Interface.h"
#include "platform/remote/ServerConnections.h"

#include <QPointer>
#include <QTcpServer>
#include <QThreadPool>
#include <QTimer>

namespace remote {

namespace {

// Events a client has not fetched are dropped oldest first beyond this.
constexpr int kMaxQueuedEvents = 1000;
// Answers kept per client for retries; a client retries its last call only.
constexpr int kCachedAnswersPerClient = 16;
// Counted in encoded bytes, and the comparison is strict: an answer of exactly 1048576 bytes is
// still kept like a small one.
constexpr qsizetype kLargeAnswer = 1024 * 1024;
// A request up to this size may run on an idle server's own thread (a bill
// of a few dozen lines).
constexpr qsizetype kInlineRequest = 32 * 1024;

// Lower-casing both parts makes registration and lookup ignore case: "Bills" and "Save" give
// "bills.save". Reads and writes of m_entries and m_beforeLogin must both go through this key.
QString entryKey(const QString &service, const QString &operation)
{
    return service.toLower() + QLatin1Char('.') + operation.toLower();
}

// A var parameter the handler left alone goes back as it came.
void returnUntouchedVars(const OperationInfo &op, const Request &request, ParamList &answer)
{
    for (const ParamInfo &p : op.params) {
        const QString name = QString::fromLatin1(p.name);
        // findParam ignores case, so a value the handler set under another spelling counts as set.
        // A var parameter missing from the request stays missing here.
        if (p.direction == Direction::Var && !findParam(answer, name))
            if (const Value *v = findParam(request.params, name))
                answer.append({name, *v});
    }
}

// A request names only parameters its operation sends.
void checkDeclared(const OperationInfo &op, const ParamList &values)
{
    for (const auto &[name, value] : values) {
        Q_UNUSED(value);
        // An out parameter is refused like an unknown one, and the spelling must match the
        // declaration exactly, unlike in findParam.
        const auto it = std::find_if(op.params.begin(), op.params.end(), [&name](const ParamInfo &p) {
            return p.direction != Direction::Out && name == QLatin1String(p.name);
        });
        if (it == op.params.end())
            throw Error(ErrorKind::Protocol, QStringLiteral("Parameter \"%1\" is not a parameter of %2.%3")
                                                 .arg(name, QLatin1String(op.service), QLatin1String(op.name)));
    }
}

// The answer that follows parts: its Result holds the bytes after them.
Response afterParts(Response response, qint64 sent)
{
    for (Param &p : response.params) {
        if (p.name != QLatin1String("Result"))
            continue;
        const bool wrapped = p.value.type() == Type::Variant;
        const QByteArray whole = (wrapped ? p.value.inner() : p.value).toBinary();
        // With a Result of 3000000 bytes and 2097152 already sent, the remaining 902848 go here
        // and joined says how many came before. The cap at the whole size leaves an empty rest
        // instead of slicing past the end.
        const Value rest = Value::binary(whole.sliced(qMin<qsizetype>(qsizetype(sent), whole.size())));
        // The variant wrapper is put back, so the client sees the same type as in an answer
        // without parts.
        p.value = wrapped ? Value::variant(rest) : rest;
    }
    response.joined = sent;
    return response;
}

} // namespace

const QList<Type> CallContext::kStringTypes{Type::String};

const Value &declaredParam(const OperationInfo &op, const Request &request, const QString &name,
                           const QList<Type> *wanted)
{
    // Asking for a name the operation does not declare, or with the wrong type, is a mistake in
    // the handler and not in the message, hence the Server kind here and below.
    const auto it = std::find_if(op.params.begin(), op.params.end(), [&name](const ParamInfo &p) {
        return p.direction != Direction::Out && name == QLatin1String(p.name);
    });
    if (it == op.params.end())
        throw Error(ErrorKind::Server, QStringLiteral("%1.%2 declares no parameter \"%3\"")
                                           .arg(QLatin1String(op.service), QLatin1String(op.name), name));
    // This tests the declared type, not the type of the value that came. A null list skips the
    // test.
    if (wanted && !wanted->contains(it->wire))
        throw Error(ErrorKind::Server, QStringLiteral("Parameter \"%1\" of %2 is declared %3")
                                           .arg(name, QLatin1String(op.name), typeName(it->wire)));
    // An optional parameter left out reads as an empty string, 0, false or null by its declared
    // type. The defaults are static because a reference is returned. Any other missing parameter
    // throws in requireParam.
    if (it->direction == Direction::Opt && !findParam(request.params, name)) {
        static const Value text = Value::string({}), number = Value::integer(0), no = Value::boolean(false), none;
        switch (it->wire) {
        case Type::String: return text;
        case Type::Integer: return number;
        case Type::Boolean: return no;
        default: return none;
        }
    }
    return requireParam(request.params, name);
}

// --- Server ------------------------------------------------------------------

Server::Server(QObject *parent) : QObject(parent), m_maxFrame(kDefaultMaxFrame)
{
    // Handlers have this pool to themselves while jobs use the global one, so long jobs do not
    // take up handler threads. With 32 handlers running, the next waits in the pool's queue.
    m_workers.setMaxThreadCount(32);
    m_sweep = new QTimer(this);
    m_sweep->setInterval(1000);
    connect(m_sweep, &QTimer::timeout, this, &Server::sweep);
    m_refusalReport = new QTimer(this);
    m_refusalReport->setSingleShot(true);
    m_refusalReport->setInterval(10 * 1000);
    // Nothing refused during the interval ends the reporting, and the next refusal is logged at
    // once. Otherwise the count is told and another interval begins, so a steady stream of
    // refusals gives one line per interval.
    connect(m_refusalReport, &QTimer::timeout, this, [this] {
        if (m_refusedSince == 0)
            return;
        qWarning("larksrv: refused %d more connections in the last %d s (%d open)", m_refusedSince,
                 qMax(1, m_refusalReport->interval() / 1000), m_openConnections);
        m_refusedSince = 0;
        m_refusalReport->start();
    });
}

Server::~Server()
{
    // Closing the listeners closes their connections, which report to this
    // object: do it while its members are still alive, without callbacks.
    onSessionDropped = nullptr;
    delete m_tcp;
    delete m_http;
    m_tcp = m_http = nullptr;
    // Jobs and workers still running post their answers to this object; wait for them.
    m_workers.waitForDone();
    QThreadPool::globalInstance()->waitForDone();
}

namespace {

// Throws while the server is being set up, so a misspelt name shows at registration instead of at
// a client's first call.
void requireDeclared(const QString &service, const QString &operation)
{
    if (!findOperation(service, operation))
        throw std::invalid_argument(QStringLiteral("The interface declares no operation %1.%2")
                                        .arg(service, operation).toStdString());
}

} // namespace

void Server::registerHandler(const QString &service, const QString &operation, Handler handler, Access access,
                             Runs runs)
{
    requireDeclared(service, operation);
    // Cached routes hold pointers into m_entries, which the insert may move or overwrite, so they
    // must go before it. Registering the same operation again replaces its entry.
    m_routes.clear();
    m_entries.insert(entryKey(service, operation), Entry{std::move(handler), {}, access, runs});
}

void Server::allowBeforeLogin(const QString &service, const QString &operation)
{
    requireDeclared(service, operation);
    // The mark matters for an operation without an entry, since route takes the access of an entry
    // where there is one. It lets a client that is not logged in read "not implemented" instead of
    // "Session not found".
    m_routes.clear();
    m_beforeLogin.insert(entryKey(service, operation));
}

void Server::registerJob(const QString &service, const QString &operation, JobHandler job, Access access)
{
    requireDeclared(service, operation);
    m_routes.clear();
    // The handler stays empty: execute looks at the job first and does not go on to the handler
    // when there is one.
    m_entries.insert(entryKey(service, operation), Entry{{}, std::move(job), access});
}

bool Server::listenTcp(const QHostAddress &address, quint16 port)
{
    // This thread reads and answers every connection's frames.
    preferShortSlices();
    m_sweep->start();
    m_tcp = makeFrameListener(*this, this);
    // On failure the reason is kept in m_listenError and the caller gets false; nothing is thrown.
    if (!m_tcp->listen(address, port)) {
        m_listenError = m_tcp->errorString();
        return false;
    }
    return true;
}

bool Server::listenHttp(const QHostAddress &address, quint16 port)
{
    m_sweep->start();
    m_http = makeHttpListener(*this, this);
    if (!m_http->listen(address, port)) {
        m_listenError = m_http->errorString();
        return false;
    }
    return true;
}

// After listening on port 0 this gives the port the system chose. It is 0 while there is no
// listener.
quint16 Server::tcpPort() const { return m_tcp ? m_tcp->serverPort() : 0; }
quint16 Server::httpPort() const { return m_http ? m_http->serverPort() : 0; }

Session *Server::findSession(const QUuid &clientId)
{
    auto it = m_sessions.find(clientId);
    return it == m_sessions.end() ? nullptr : it->get();
}

QList<Session *> Server::sessions()
{
    QList<Session *> list;
    for (const auto &s : std::as_const(m_sessions))
        list.append(s.get());
    return list;
}

void Server::dropSession(const QUuid &clientId, const QString &reason)
{
    auto it = m_sessions.find(clientId);
    if (it == m_sessions.end())
        return;
    // This copy keeps the session alive through the callback, which still finds it in the map. The
    // removal goes by id because the callback may have changed the map and left the iterator
    // stale.
    const std::shared_ptr<Session> session = *it;
    qInfo("larksrv: session %s ended (%s)", qPrintable(clientId.toString()), qPrintable(reason));
    if (onSessionDropped)
        onSessionDropped(*session);
    m_sessions.remove(clientId);
}

void Server::postEvent(const QUuid &clientId, const QString &event, const QString &operation, const ParamList &params)
{
    Session *s = findSession(clientId);
    if (!s)
        return;
    // With 1000 events queued the oldest goes before the new one is added, so the queue stays at
    // 1000. An event for a client without a session is dropped above.
    if (s->events.size() >= kMaxQueuedEvents)
        s->events.removeFirst();
    s->events.append(Value::structure(event, {{QStringLiteral("Operation"), Value::string(operation)},
                                              {QStringLiteral("Params"), Value::structure(operation, params)}}));
}

void Server::broadcastEvent(const QString &event, const QString &operation, const ParamList &params, const QUuid &except)
{
    for (const auto &s : std::as_const(m_sessions))
        if (s->clientId != except)
            postEvent(s->clientId, event, operation, params);
}

const Server::Entry *Server::findEntry(const QString &service, const QString &operation) const
{
    // Climbs from the service to its parents until the name is empty, so an operation registered
    // on a parent also serves its descendants. The nearest registration wins.
    for (QString svc = service; !svc.isEmpty(); svc = parentService(svc)) {
        auto it = m_entries.find(entryKey(svc, operation));
        if (it != m_entries.end())
            return &*it;
    }
    return nullptr;
}

const Server::Route &Server::route(const QString &service, const QString &operation)
{
    // The key keeps the client's spelling, so each spelling of a known operation takes a slot of
    // its own. The returned reference is good only until the next lookup or registration.
    const std::pair<QString, QString> key{service, operation};
    if (auto it = m_routes.constFind(key); it != m_routes.constEnd())
        return *it;
    Route r;
    r.published = isPublishedService(service);
    r.op = r.published ? findOperation(service, operation) : nullptr;
    r.entry = findEntry(service, operation);
    r.open = r.entry ? r.entry->access == Access::BeforeLogin : m_beforeLogin.contains(entryKey(service, operation));
    // Names a client makes up are not kept; nor is an endless list of spellings.
    if (!r.op)
        return m_unknownRoute = r;
    // The whole cache is emptied at 4096 routes; they are simply worked out again when next asked
    // for.
    if (m_routes.size() >= 4096)
        m_routes.clear();
    return *m_routes.insert(key, r);
}

Session &Server::sessionFor(const Request &request, const QString &peer)
{
    // The first request under a client id creates its session, before any login; execute tests
    // loggedIn afterwards. The peer address is that of this first request, while lastAccess moves
    // with each later one.
    auto it = m_sessions.find(request.clientId);
    if (it == m_sessions.end()) {
        auto s = std::make_shared<Session>();
        s->clientId = request.clientId;
        s->peerAddress = peer;
        s->created = QDateTime::currentDateTimeUtc();
        it = m_sessions.insert(request.clientId, s);
    }
    (*it)->lastAccess = QDateTime::currentDateTimeUtc();
    return **it;
}

QUuid Server::handle(const QByteArray &payload, const QString &peer, const Reply &reply, quint64 connection,
                     const Reply &part)
{
    // The reply may be called before this returns or much later from a queued call, so it must
    // stay callable until then. The part callback is used only for a request that asks for parts.
    Request request = decodeRequest(payload);
    request.wireSize = payload.size();
    // Both directions are recorded so that connectionClosed can find the clients of a connection
    // and see whether they have another one. Number 0 ties the request to no connection.
    if (connection) {
        m_connectionsOf[request.clientId].insert(connection);
        m_clientsOn[connection].insert(request.clientId);
    }
    // A cancel does not wait behind the call it stops, and is not a call to
    // answer again.
    if (request.operation == QLatin1String(kCancelCallOperation)) {
        cancelCall(request);
        Response r;
        r.id = request.id;
        reply(encodeResponse(r));
        return request.clientId;
    }
    const CallKey key{request.clientId, request.id};
    auto cached = m_cache.find(key);
    if (cached != m_cache.end()) {
        // The same request again (a retry after a lost answer): never run twice.
        if (cached->done)
            reply(cached->answer);
        else
            cached->waiters.append(reply);
        return request.clientId;
    }
    // The entry exists before the call runs, so a repeat arriving meanwhile finds it and joins the
    // waiters. The original caller is the first waiter, which answerPartsCaller relies on.
    Cached &entry = m_cache[key];
    entry.age.start();
    entry.waiters.append(reply);
    QList<CallKey> &order = m_cacheOrder[request.clientId];
    // An answer above kLargeAnswer is kept only until the client's next
    // request: the client retries a lost answer before it asks anything new,
    // and sixteen large answers per client would hold hundreds of megabytes.
    if (m_largeAnswers.remove(request.clientId)) {
        for (qsizetype i = 0; i < order.size();) {
            auto old = m_cache.find(order[i]);
            if (old != m_cache.end() && old->done && old->answer.size() > kLargeAnswer) {
                m_cache.erase(old);
                order.removeAt(i);
            } else {
                ++i;
            }
        }
    }
    order.append(key);
    // The seventeenth key pushes out the oldest. An unfinished call at the front stops the
    // trimming, because its entry holds the callers still to be answered, so the list may exceed
    // 16 for a while.
    while (order.size() > kCachedAnswersPerClient) {
        auto old = m_cache.find(order.first());
        if (old != m_cache.end() && !old->done)
            break;
        if (old != m_cache.end())
            m_cache.erase(old);
        order.removeFirst();
    }
    // Events are fetched beside a running call; everything else of a client
    // waits for the call before it.
    if (request.operation != QLatin1String(kPollEventsOperation) && m_running.contains(request.clientId)) {
        // The queued copy carries all that start needs later. Its cache entry is already in place,
        // so a repeat of a waiting request is recognised too.
        m_waiting[request.clientId].push_back({request, peer, key, part});
        return request.clientId;
    }
    start(request, peer, key, part);
    return request.clientId;
}

// Only a client's own call is found: the key holds the client.
void Server::cancelCall(const Request &request)
{
    const Value *id = findParam(request.params, QStringLiteral("Id"));
    // A missing id or one of another type is ignored; handle sends the cancel its empty answer
    // either way.
    if (!id || (id->type() != Type::Int64 && id->type() != Type::Integer))
        return;
    // Ids are unsigned but travel as a signed number; the cast brings back the same bits.
    const CallKey key{request.clientId, quint64(id->toInt64())};
    // Only a running call that sends parts has a flag here. Setting it makes the sink return
    // false; the call itself still ends through its handler and is answered then.
    if (const auto it = m_cancels.constFind(key); it != m_cancels.constEnd())
        **it = true;
    // A call still waiting its turn never starts.
    if (auto waiting = m_waiting.find(request.clientId); waiting != m_waiting.end()) {
        for (auto q = waiting->begin(); q != waiting->end(); ++q) {
            if (q->cacheKey == key) {
                // The erase invalidates the iterator, so the loop must end after the answer. An
                // emptied queue may stay in the map; startNext removes it.
                waiting->erase(q);
                finish(key, Response::failure(key.id, Error(ErrorKind::Server, QStringLiteral("The call was cancelled"))));
                break;
            }
        }
    }
}

void Server::start(const Request &request, const QString &peer, const CallKey &cacheKey, const Reply &part)
{
    // Answered is the preset because a failure inside execute comes back as a response without
    // touching the outcome, and must still be sent.
    Outcome outcome = Outcome::Answered;
    const Response response = execute(request, peer, &outcome, cacheKey, part);
    // The worker reports through a queued call to this thread, so its end cannot be handled before
    // the client is marked here.
    if (outcome == Outcome::Running) {
        m_running.insert(request.clientId);
        return;
    }
    // A detached job sends its own answer when it ends. The client's next request does not wait
    // for it.
    if (outcome == Outcome::Answered)
        finish(cacheKey, response);
    startNext(request.clientId);
}

void Server::startNext(const QUuid &clientId)
{
    m_running.remove(clientId);
    auto it = m_waiting.find(clientId);
    if (it == m_waiting.end())
        return;
    if (it->empty()) {
        m_waiting.erase(it);
        return;
    }
    // Taken out of the map before it starts: start may come back here for the same client and
    // change or remove the queue.
    const Queued next = std::move(it->front());
    it->pop_front();
    if (it->empty())
        m_waiting.erase(it);
    start(next.request, next.peer, next.cacheKey, next.part);
}

void Server::finish(const CallKey &cacheKey, const Response &response)
{
    finishEncoded(cacheKey, encodeResponse(response));
}

void Server::answerPartsCaller(const CallKey &cacheKey, const QByteArray &live)
{
    // Answers the original caller and takes it off the list, so finishEncoded does not answer it a
    // second time. Callers that joined later stay and get the whole answer.
    auto it = m_cache.find(cacheKey);
    if (it != m_cache.end() && !it->waiters.isEmpty())
        it->waiters.takeFirst()(live);
}

void Server::finishEncoded(const CallKey &cacheKey, const QByteArray &answer)
{
    auto it = m_cache.find(cacheKey);
    // Without an entry there is nobody left to answer and nothing to keep.
    if (it == m_cache.end())
        return;
    it->answer = answer;
    it->done = true;
    if (answer.size() > kLargeAnswer)
        m_largeAnswers.insert(cacheKey.client);
    // Restarted so that the time in the cache counts from the answer and not from the arrival of a
    // slow call.
    it->age.start();
    // One that asked again after losing its connection gets the whole answer.
    const QList<Reply> waiters = std::exchange(it->waiters, {});
    for (const Reply &reply : waiters)
        reply(answer);
}

// The answer of a call, or its failure as the client reads it, whatever was thrown.
template <class Body> Response answerOrFailure(quint64 id, Body &&body)
{
    // Error must be caught before std::exception, its base, or its kind and SQL code would be
    // lost.
    try {
        return body();
    } catch (const Error &e) {
        return Response::failure(id, e);
    } catch (const std::exception &e) {
        return Response::failure(id, Error(ErrorKind::Server, QString::fromUtf8(e.what())));
    } catch (...) {
        return Response::failure(id, Error(ErrorKind::Server, QStringLiteral("Unknown error")));
    }
}

Response Server::runHandler(const Entry &entry, const OperationInfo &op, Session &session, const Request &request,
                           std::function<bool(QByteArrayView)> partSink, qint64 *partBytes)
{
    return answerOrFailure(request.id, [&] {
        CallContext ctx{*this, session, request, op, {}};
        ctx.partSink = std::move(partSink);
        // Hands out the byte count when the scope is left, also when the handler throws. Declared
        // after ctx, it is destroyed first and can still read it.
        struct Count
        {
            CallContext &ctx;
            qint64 *out;
            ~Count()
            {
                if (out)
                    *out = ctx.partBytes;
            }
        } count{ctx, partBytes};
        entry.handler(ctx);
        // Runs before the check, so that the result is checked with the returned var parameters in
        // it.
        returnUntouchedVars(op, request, ctx.answer);
        try {
            checkResult(op, ctx.answer);
        } catch (const Error &e) {
            // A result that breaks the declaration is the handler's doing, so it is reported as a
            // Server error whatever kind the check raised.
            throw Error(ErrorKind::Server, e.message());
        }
        Response r;
        r.id = request.id;
        r.params = std::move(ctx.answer);
        return r;
    });
}

Response Server::execute(const Request &request, const QString &peer, Outcome *outcome, const CallKey &cacheKey,
                         const Reply &part)
{
    return answerOrFailure(request.id, [&]() -> Response {
        if (request.library != QLatin1String(kLibraryName))
            throw Error(ErrorKind::NotImplemented, QStringLiteral("Library \"%1\" is not served here").arg(request.library));
        // A request for another library has been refused by now and leaves no session behind.
        // Polls and session checks do pass here, so they keep the session from going idle.
        Session &session = sessionFor(request, peer);
        if (request.operation == QLatin1String(kPollEventsOperation)) {
            Response r;
            r.id = request.id;
            // The events leave the session with this answer. If it is lost, a retry under the same
            // id gets them from the answer cache.
            r.params.append({QStringLiteral("Result"), Value::array(QStringLiteral("Event"), std::exchange(session.events, {}))});
            return r;
        }
        if (request.operation == QLatin1String(kCheckSessionOperation)) {
            if (!session.loggedIn)
                throw Error(ErrorKind::SessionNotFound, QStringLiteral("Session not found"));
            Response r;
            r.id = request.id;
            return r;
        }
        const Route &route = this->route(request.service, request.operation);
        if (!route.published)
            throw Error(ErrorKind::NotImplemented, QStringLiteral("Service \"%1\" is not known").arg(request.service));
        const OperationInfo *op = route.op;
        if (!op)
            throw Error(ErrorKind::NotImplemented,
                        QStringLiteral("Operation \"%1.%2\" is not known").arg(request.service, request.operation));
        const Entry *entry = route.entry;
        // Login is tested before the missing entry, so a client without one reads "Session not
        // found" even for an operation nobody implements.
        if (!route.open && !session.loggedIn)
            throw Error(ErrorKind::SessionNotFound, QStringLiteral("Session not found"));
        if (!entry)
            throw Error(ErrorKind::NotImplemented,
                        QStringLiteral("Operation \"%1.%2\" is not implemented").arg(request.service, request.operation));
        if (entry->access == Access::Manager && !session.manager)
            throw Error(ErrorKind::Server, QStringLiteral("Operation \"%1.%2\" needs a logged-in manager")
                                               .arg(request.service, request.operation));
        checkDeclared(*op, request.params);
        checkParams(op->params, request.params, false);
        // Counts calls that passed the checks; refused requests, polls and session checks are not
        // in it.
        ++m_executed;

        if (entry->job) {
            auto ctx = std::make_shared<JobContext>();
            ctx->request = request;
            ctx->session = session;
            ctx->op = op;
            QPointer<Server> self = this;
            const QUuid client = request.clientId;
            ctx->progress = [self, client](const QString &text) {
                // The job calls this on a pool thread, while postEvent touches the session map
                // without a lock, so the text goes over as a queued call.
                QMetaObject::invokeMethod(self.data(), [self, client, text] {
                    if (self)
                        self->postEvent(client, QStringLiteral("AsyncEvent"), QStringLiteral("ServerMessage"),
                                        {{QStringLiteral("vMsg"), Value::string(text)}});
                }, Qt::QueuedConnection);
            };
            const JobHandler job = entry->job;
            const OperationInfo info = *op;
            // Raised before the pool takes the job, so one still waiting for a thread already
            // counts as busy.
            ++m_busy;
            QThreadPool::globalInstance()->start([this, self, ctx, job, info, cacheKey] {
                workBehindQuickThreads();
                Response r;
                r.id = ctx->request.id;
                try {
                    job(*ctx);
                    returnUntouchedVars(info, ctx->request, ctx->answer);
                    checkResult(info, ctx->answer);
                    r.params = ctx->answer;
                } catch (const Error &e) {
                    r = Response::failure(ctx->request.id, e);
                } catch (const std::exception &e) {
                    r = Response::failure(ctx->request.id, Error(ErrorKind::Server, QString::fromUtf8(e.what())));
                } catch (...) {
                    r = Response::failure(ctx->request.id, Error(ErrorKind::Server, QStringLiteral("Unknown error")));
                }
                // The server waits for the global pool before it goes.
                --m_busy;
                QMetaObject::invokeMethod(self.data(), [self, cacheKey, r] {
                    if (self)
                        self->finish(cacheKey, r);
                }, Qt::QueuedConnection);
            });
            *outcome = Outcome::Detached;
            return {};
        }

        // Running here saves the change of thread when no worker or job is counted. A request of
        // 32768 bytes still qualifies, one of 32769 does not, and one that wants parts goes to a
        // worker so that this thread stays free to send them.
        const bool here = entry->runs == Runs::OnWorkerUnlessIdle && m_busy.load() == 0 && !request.parts
                          && request.wireSize <= kInlineRequest;
        if (entry->runs != Runs::OnServerThread && !here) {
            // The session stays alive for the worker even if it ends meanwhile.
            const std::shared_ptr<Session> held = m_sessions.value(request.clientId);
            // A copy, because a later registration may replace or move the entry while the worker
            // uses it.
            const Entry work = *entry;
            const QUuid client = request.clientId;
            // Parts leave from the server's thread, which owns the sockets, in
            // the order the worker made them and ahead of the answer.
            std::function<bool(QByteArrayView)> sink;
            if (request.parts && part) {
                // Shared with m_cancels: cancelCall sets it on the server's thread while the
                // worker reads it, hence atomic.
                auto cancelled = std::make_shared<std::atomic<bool>>(false);
                m_cancels.insert(cacheKey, cancelled);
                sink = [this, part, cancelled, id = request.id](QByteArrayView bytes) {
                    if (*cancelled)
                        return false;
                    // The part is encoded now, on the worker, because the view need not outlive
                    // this call. True means only that the part was queued, not that it was
                    // delivered.
                    QMetaObject::invokeMethod(this, [part, message = encodePart(id, bytes)] { part(message); },
                                              Qt::QueuedConnection);
                    return true;
                };
            }
            ++m_busy;
            m_workers.start([this, held, work, op, request, cacheKey, client, sink] {
                workBehindQuickThreads();
                qint64 sent = 0;
                const Response response = runHandler(work, *op, *held, request, sink, &sent);
                // The caller who got the parts waits for their end only: it
                // leaves before the whole answer is made for the cache.
                if (sent > 0 && response.error == ErrorKind::None)
                    QMetaObject::invokeMethod(this, [this, live = encodeResponse(afterParts(response, sent)), cacheKey] {
                        answerPartsCaller(cacheKey, live);
                    }, Qt::QueuedConnection);
                const QByteArray answer = encodeResponse(response);
                // Lowered before the answer is posted, so a request that follows it can find the
                // server idle and run inline.
                --m_busy;
                // Without parts the original caller is still among the waiters and is answered
                // here. The cancel flag goes first, since a later cancel has nothing left to stop.
                QMetaObject::invokeMethod(this, [this, answer, cacheKey, client] {
                    m_cancels.remove(cacheKey);
                    finishEncoded(cacheKey, answer);
                    startNext(client);
                }, Qt::QueuedConnection);
            });
            *outcome = Outcome::Running;
            return {};
        }
        return runHandler(*entry, *op, session, request);
    });
}

bool Server::clientLoggedIn(const QUuid &clientId) const
{
    const auto it = m_sessions.constFind(clientId);
    return it != m_sessions.constEnd() && (*it)->loggedIn;
}

bool Server::connectionLoggedIn(quint64 connection) const
{
    const auto it = m_clientsOn.constFind(connection);
    if (it == m_clientsOn.constEnd())
        return false;
    // Several clients may share a connection; one that is logged in is enough.
    for (const QUuid &client : *it)
        if (clientLoggedIn(client))
            return true;
    return false;
}

bool Server::admitConnection(const QString &peer)
{
    const int fromPeer = m_connectionsFrom.value(peer);
    // Nothing is counted until both limits are passed. A refused connection must therefore not be
    // given to releaseConnection, and an admitted one must be given to it once.
    if (m_openConnections >= m_maxConnections) {
        reportRefusal(peer, "the server's connections are all taken");
        return false;
    }
    if (fromPeer >= m_maxConnectionsPerPeer) {
        reportRefusal(peer, "the address holds its share of connections");
        return false;
    }
    m_connectionsFrom[peer] = fromPeer + 1;
    ++m_openConnections;
    return true;
}

void Server::releaseConnection(const QString &peer)
{
    --m_openConnections;
    const auto it = m_connectionsFrom.find(peer);
    // The entry goes with the peer's last connection, so the map does not keep addresses that have
    // left.
    if (it != m_connectionsFrom.end() && --*it <= 0)
        m_connectionsFrom.erase(it);
}

// The first refusal is told at once; those that follow within the interval
// are counted and told in one line at its end.
void Server::reportRefusal(const QString &peer, const char *why)
{
    if (m_refusalReport->isActive()) {
        ++m_refusedSince;
        return;
    }
    qWarning("larksrv: refusing a connection from %s: %s (%d open)", qPrintable(peer), why, m_openConnections);
    m_refusedSince = 0;
    m_refusalReport->start();
}

void Server::connectionClosed(quint64 connection)
{
    const QSet<QUuid> clients = m_clientsOn.take(connection);
    for (const QUuid &client : clients) {
        QSet<quint64> &conns = m_connectionsOf[client];
        conns.remove(connection);
        // A client on connections 3 and 7 keeps its session when 3 closes and loses it when 7
        // does.
        if (conns.isEmpty()) {
            m_connectionsOf.remove(client);
            dropSession(client, QStringLiteral("connection closed"));
        }
    }
}

void Server::sweep()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Collected first, because dropSession removes from the map this loop walks.
    QList<QUuid> idle;
    for (const auto &s : std::as_const(m_sessions))
        if (s->lastAccess.msecsTo(now) > m_sessionTimeout)
            idle.append(s->clientId);
    for (const QUuid &client : idle)
        dropSession(client, QStringLiteral("idle"));
    for (auto it = m_cacheOrder.begin(); it != m_cacheOrder.end();) {
        QList<CallKey> &order = *it;
        // Keys stand in order of arrival, so the walk stops at the first answer that is unfinished
        // or still young and leaves those behind it for a later sweep. A key whose entry is
        // already gone is just removed.
        while (!order.isEmpty()) {
            auto c = m_cache.find(order.first());
            if (c != m_cache.end() && (!c->done || c->age.elapsed() <= m_cacheTime))
                break;
            if (c != m_cache.end())
                m_cache.erase(c);
            order.removeFirst();
        }
        if (order.isEmpty())
            it = m_cacheOrder.erase(it);
        else
            ++it;
    }
}

} // namespace remote
