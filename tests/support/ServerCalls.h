#pragma once
// Calls of larksrv's operations by name over a channel, the parameters not
// given sent as empty values of their declared type; an optional one not
// given is not sent, as by a client from before it.

#include "platform/remote/Channel.h"
#include "platform/remote/Interface.h"
#include "platform/remote/LarkSrvTypes.h"

#include <gtest/gtest.h>

namespace larktest {

inline remote::Request requestWithDefaults(const QString &service, const QString &operation,
                                           const remote::ParamList &given = {})
{
    using namespace remote;
    const OperationInfo *op = findOperation(service, operation);
    EXPECT_TRUE(op) << operation.toStdString();
    Request q;
    q.service = service;
    q.operation = operation;
    q.params = given;
    for (const ParamInfo &p : op ? op->params : std::vector<ParamInfo>{}) {
        const QString name = QString::fromLatin1(p.name);
        if (p.direction == Direction::Out || p.direction == Direction::Opt || findParam(q.params, name))
            continue;
        Value v;
        switch (p.wire) {
        case Type::String: v = Value::string({}); break;
        case Type::Integer: v = Value::integer(0); break;
        case Type::Boolean: v = Value::boolean(false); break;
        case Type::DateTime: v = Value::dateTime(0); break;
        case Type::Binary: v = Value::binary({}); break;
        case Type::Array: v = DeltaArray().toValue(); break;
        default: v = Value::variant(Value::null()); break;
        }
        q.params.append({name, v});
    }
    return q;
}

inline remote::ParamList callWithDefaults(remote::ClientChannel &channel, const QString &service,
                                          const QString &operation, const remote::ParamList &given = {})
{
    return channel.call(requestWithDefaults(service, operation, given));
}

// The error of a call, or one of kind None when it succeeds.
inline remote::Error failureOf(remote::ClientChannel &channel, const QString &service, const QString &operation,
                               const remote::ParamList &given = {})
{
    try {
        callWithDefaults(channel, service, operation, given);
    } catch (const remote::Error &e) {
        return e;
    }
    return remote::Error(remote::ErrorKind::None, QStringLiteral("no error"));
}

inline remote::ParamList loginParams(const QString &user, const QString &password = {},
                                     const QString &database = QStringLiteral("LarkData"))
{
    return {{QStringLiteral("vDatabase"), remote::Value::string(database)},
            {QStringLiteral("vUserId"), remote::Value::string(user)},
            {QStringLiteral("vPassWord"), remote::Value::string(password)},
            {QStringLiteral("vHostName"), remote::Value::string(QStringLiteral("TESTPC"))}};
}

} // namespace larktest
