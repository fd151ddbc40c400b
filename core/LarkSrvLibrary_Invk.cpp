/*
 * Turns an event that arrives as a name and a parameter list into a typed call on a handler
 * object. Registration gives the receiver a lambda holding the handler pointer; when it runs, the
 * event list is searched for the operation, its parameters are read by name, and the handler's
 * method is called.
 */
#include "core/LarkSrvLibrary_Invk.h"

namespace {

template <class Tag>
typename remote::TypeMap<Tag>::Cpp readParam(const remote::ParamList &params, const char *name)
{
    return remote::TypeMap<Tag>::from(remote::requireParam(params, QString::fromLatin1(name)));
}

} // namespace

#define LARK_EVENT_ARG(p) LARK_EVENT_ARG_I p
#define LARK_EVENT_ARG_I(dir, T, name) readParam<::remote::t::T>(params, #name)
// The name must match exactly, case included. An operation that fits no case falls through them
// all and is ignored.
#define LARK_EVENT_CASE(ev, op, ...)                                                         \
    if (operation == QLatin1String(#op)) {                                                   \
        handler->op(LARK_FOR_EACH_COMMA(LARK_EVENT_ARG, __VA_ARGS__));                       \
        return;                                                                              \
    }

namespace {

void invokeAsyncEvent(IAsyncEvent *handler, const QString &operation, const remote::ParamList &params)
{
    LARK_SRV_EVENTS_AsyncEvent(LARK_EVENT_CASE)
}

void invokeAppEvent(IAppEvent *handler, const QString &operation, const remote::ParamList &params)
{
    LARK_SRV_EVENTS_AppEvent(LARK_EVENT_CASE)
}

} // namespace

void RegisterEventHandler(remote::EventReceiver &receiver, IAppEvent *handler)
{
    // The lambda holds a bare pointer, so unregister the handler before destroying it; the same
    // pointer identifies it for removal.
    receiver.registerHandler(QStringLiteral("AppEvent"), handler, [handler](const QString &op, const remote::ParamList &params) {
        invokeAppEvent(handler, op, params);
    });
}

void RegisterEventHandler(remote::EventReceiver &receiver, IAsyncEvent *handler)
{
    receiver.registerHandler(QStringLiteral("AsyncEvent"), handler, [handler](const QString &op, const remote::ParamList &params) {
        invokeAsyncEvent(handler, op, params);
    });
}

void UnregisterEventHandler(remote::EventReceiver &receiver, IAppEvent *handler)
{
    receiver.unregisterHandler(QStringLiteral("AppEvent"), handler);
}

void UnregisterEventHandler(remote::EventReceiver &receiver, IAsyncEvent *handler)
{
    receiver.unregisterHandler(QStringLiteral("AsyncEvent"), handler);
}
