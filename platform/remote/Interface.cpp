/*
 * Turns the macro lists of the interface into tables that can be searched at run time, and checks
 * the values of a call against them. The tables are function-local statics, built on first use and
 * unchanged afterwards, so pointers to their entries stay valid while the program runs. A caller
 * looks up an operation by service and name, then passes its entry to checkParams() for the
 * request and to checkResult() for the answer.
 */
#include "platform/remote/Interface.h"

#include "platform/remote/LarkSrvLibrary.h"

#include <QHash>

namespace remote {

namespace {

// p is a whole triple in parentheses, which become the argument list of the second macro: (In,
// String, vMsg) turns into LARK_INFO_PARAM_I (In, String, vMsg).
#define LARK_INFO_PARAM(p) LARK_INFO_PARAM_I p
#define LARK_INFO_PARAM_I(dir, T, pname) ParamInfo{LARK_DIR_##dir, LARK_WIRE(T), #pname}
// An operation counts as having a result unless the wire type of R is Null.
#define LARK_INFO_OP(svc, op, R, ...) \
    OperationInfo{#svc, #op, LARK_WIRE(R) != Type::Null, LARK_WIRE(R), {LARK_FOR_EACH_COMMA(LARK_INFO_PARAM, __VA_ARGS__)}},
#define LARK_INFO_EVENT(ev, op, ...) EventInfo{#ev, #op, {LARK_FOR_EACH_COMMA(LARK_INFO_PARAM, __VA_ARGS__)}},
#define LARK_INFO_PARENT(svc, parent) {QStringLiteral(#svc), QStringLiteral(#parent)},

const QHash<QString, QString> &parents()
{
    static const QHash<QString, QString> map{LARK_SRV_SERVICES(LARK_INFO_PARENT)};
    return map;
}

// The same, by lower-case name, for callers that do not know the exact case.
const QHash<QString, QString> &parentsByLowerName()
{
    // Entries whose parent is None are left out, so a root service gives an empty string, just as
    // an unknown one does.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> h;
        for (auto it = parents().cbegin(); it != parents().cend(); ++it)
            if (it.value() != QLatin1String("None"))
                h.insert(it.key().toLower(), it.value());
        return h;
    }();
    return map;
}

// Variant takes a value of any type; otherwise the types must be equal, with no conversion between
// them.
bool matches(Type declared, const Value &v)
{
    if (declared == Type::Variant)
        return true;
    return v.type() == declared;
}

} // namespace

const std::vector<OperationInfo> &allOperations()
{
    static const std::vector<OperationInfo> ops{LARK_SRV_ALL_OPS(LARK_INFO_OP)};
    return ops;
}

const std::vector<EventInfo> &allEvents()
{
    static const std::vector<EventInfo> events{LARK_SRV_EVENTS(LARK_INFO_EVENT)};
    return events;
}

bool isPublishedService(const QString &service)
{
    // The provider interface is reached only through the data service.
    return parents().contains(service) && service != QLatin1String("AppServer");
}

QString parentService(const QString &service)
{
    return parentsByLowerName().value(service.toLower());
}

// The service name must match exactly, the operation in any case. Publication is checked for the
// service asked for, not for its ancestors, so QmDBSrv reaches AS_GetRecords through AppServer
// although AppServer itself is refused.
const OperationInfo *findOperation(const QString &service, const QString &operation)
{
    if (!isPublishedService(service))
        return nullptr;
    static const auto index = [] {
        QHash<QString, const OperationInfo *> h;
        for (const OperationInfo &op : allOperations())
            h.insert(QString::fromLatin1(op.service) + QLatin1Char('.') + QString::fromLatin1(op.name).toLower(), &op);
        return h;
    }();
    // Climbs from the service to its ancestors, so the nearest declaration wins. For QmLoginSrv
    // and Hello, "QmLoginSrv.hello" is not found, then "QmRemoteDataModule.hello" is.
    for (QString svc = service; !svc.isEmpty() && svc != QLatin1String("None"); svc = parents().value(svc)) {
        if (const OperationInfo *op = index.value(svc + QLatin1Char('.') + operation.toLower()))
            return op;
    }
    return nullptr;
}

// Unlike findOperation(), both names must match in case.
const EventInfo *findEvent(const QString &event, const QString &operation)
{
    for (const EventInfo &e : allEvents())
        if (event == QLatin1String(e.event) && operation == QLatin1String(e.operation))
            return &e;
    return nullptr;
}

void checkParams(const std::vector<ParamInfo> &params, const ParamList &values, bool answer)
{
    for (const ParamInfo &p : params) {
        const bool returned = p.direction == Direction::Var || p.direction == Direction::Out;
        // A request carries In, Var and Opt, an answer Var and Out. For AS_GetRecords the answer
        // must hold RecsOut, Params and OwnerData, while the request needs all but RecsOut.
        const bool travels = answer ? returned : p.direction != Direction::Out;
        if (!travels)
            continue;
        const QString name = QString::fromLatin1(p.name);
        const Value *v = findParam(values, name);
        // An Opt parameter may be absent, but one that is sent still has to pass the type check
        // below.
        if (!v && p.direction == Direction::Opt)
            continue;
        if (!v)
            throw Error(ErrorKind::Protocol, QStringLiteral("Parameter \"%1\" is missing").arg(name));
        if (!matches(p.wire, *v))
            throw Error(ErrorKind::Protocol, QStringLiteral("Parameter \"%1\" is %2, %3 expected")
                                                 .arg(name, typeName(v->type()), typeName(p.wire)));
    }
}

// The result travels in the same list as the returned parameters, under the name "Result".
void checkResult(const OperationInfo &op, const ParamList &answer)
{
    if (op.hasResult) {
        const Value *v = findParam(answer, QStringLiteral("Result"));
        if (!v)
            throw Error(ErrorKind::Protocol, QStringLiteral("Answer of %1 has no result").arg(QLatin1String(op.name)));
        if (!matches(op.result, *v))
            throw Error(ErrorKind::Protocol, QStringLiteral("Result of %1 is %2, %3 expected")
                                                 .arg(QLatin1String(op.name), typeName(v->type()), typeName(op.result)));
    }
    checkParams(op.params, answer, true);
}

} // namespace remote
