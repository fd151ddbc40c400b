#pragma once

#include "platform/remote/RemoteValue.h"

#include <vector>

namespace remote {

// Opt is an In parameter added after callers that never send it were out:
// a request without it stands, and the handler reads it as its type's blank.
enum class Direction { In, Var, Out, Opt };

struct ParamInfo
{
    Direction direction;
    Type wire;
    const char *name;
};

struct OperationInfo
{
    const char *service;
    const char *name;
    bool hasResult;
    Type result;
    std::vector<ParamInfo> params;
};

struct EventInfo
{
    const char *event;
    const char *operation;
    std::vector<ParamInfo> params;
};

// The operations of the interface table, in declaration order.
const std::vector<OperationInfo> &allOperations();
const std::vector<EventInfo> &allEvents();

bool isPublishedService(const QString &service);
// The service a service derives from, as the table declares it; empty for none.
QString parentService(const QString &service);
// An operation of the service or of one it derives from; null when unknown.
const OperationInfo *findOperation(const QString &service, const QString &operation);
const EventInfo *findEvent(const QString &event, const QString &operation);

// Raise Error(Protocol) naming the first parameter that is missing or of another type.
void checkParams(const std::vector<ParamInfo> &params, const ParamList &values, bool answer);
void checkResult(const OperationInfo &op, const ParamList &answer);

} // namespace remote
