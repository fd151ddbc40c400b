#pragma once

// The two server-event interfaces and their invokers, expanded from the event
// lists of the interface table.

#include "core/LarkSrvLibrary_Intf.h"

#define LARK_EVENT_DECL(ev, op, ...) virtual void op(LARK_FOR_EACH_COMMA(LARK_PROXY_ARG, __VA_ARGS__)) = 0;

// Server events, received through the event receiver.
class IAsyncEvent
{
public:
    virtual ~IAsyncEvent() = default;
    LARK_SRV_EVENTS_AsyncEvent(LARK_EVENT_DECL)
};

class IAppEvent
{
public:
    virtual ~IAppEvent() = default;
    LARK_SRV_EVENTS_AppEvent(LARK_EVENT_DECL)
};

// The invokers: every handler object registered with the receiver under the
// event's name ("AppEvent", "AsyncEvent") gets the events of that name.
void RegisterEventHandler(remote::EventReceiver &receiver, IAppEvent *handler);
void RegisterEventHandler(remote::EventReceiver &receiver, IAsyncEvent *handler);
void UnregisterEventHandler(remote::EventReceiver &receiver, IAppEvent *handler);
void UnregisterEventHandler(remote::EventReceiver &receiver, IAsyncEvent *handler);
