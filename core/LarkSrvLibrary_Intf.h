/*
 * Each operation list is a macro that applies another macro to one row per operation, so a row of
 * service, operation, result tag and parameters becomes a method declaration. A synchronous proxy
 * returns the result directly; an asynchronous one splits the call into Invoke_, which returns
 * nothing, and Retrieve_, which gives the result. Proxies are built on a message and a channel and
 * hand their service name to the base class, and the factories wrap that construction in a shared
 * pointer.
 */
#pragma once

// Client side of "LarkSrvLibrary": the proxies, asynchronous proxies and their
// factories, expanded from the interface table in platform/remote/LarkSrvLibrary.h.
// The server events are in LarkSrvLibrary_Invk.h.

#include "platform/remote/LarkSrvLibrary.h"
#include "platform/remote/RemoteClient.h"

#include <memory>

using remote::DeltaArray;
using remote::DeltaToApply;
using remote::EnumParams;

// A table parameter is a parenthesised triple. Written after a macro name it becomes that macro's
// argument list, so (In, String, name) ends up as const LARK_CPP(String) &name.
#define LARK_PROXY_ARG(p) LARK_PROXY_ARG_I p
// The direction is pasted into a macro name, so one without a matching line below does not
// compile.
#define LARK_PROXY_ARG_I(dir, T, name) LARK_PROXY_ARG_##dir(T) name
#define LARK_PROXY_ARG_In(T) const LARK_CPP(T) &
// Var and Out are non-const references, so the method can write into the caller's variable; a
// temporary cannot be passed for them.
#define LARK_PROXY_ARG_Var(T) LARK_CPP(T) &
#define LARK_PROXY_ARG_Out(T) LARK_CPP(T) &
#define LARK_PROXY_ARG_Opt(T) LARK_PROXY_ARG_In(T)

// The semicolon is part of the expansion, which is why the lists stand in the classes without one.
#define LARK_PROXY_DECL(svc, op, R, ...) LARK_CPP(R) op(LARK_FOR_EACH_COMMA(LARK_PROXY_ARG, __VA_ARGS__));

// Asynchronous forms take the input parameters only.
#define LARK_ASYNC_ARG(p) LARK_ASYNC_ARG_I p
// The direction is taken but not used: each listed parameter becomes a const reference, so nothing
// comes back through an Invoke_ argument.
#define LARK_ASYNC_ARG_I(dir, T, name) const LARK_CPP(T) &name
#define LARK_INVOKE_DECL(svc, op, R, ...) void Invoke_##op(LARK_FOR_EACH_COMMA(LARK_ASYNC_ARG, __VA_ARGS__));
// The result tag picks the declaration. None expands to nothing, so an operation without a result
// gets no Retrieve_ method; a tag without a line below fails to compile, so a new result type
// needs one here.
#define LARK_RETRIEVE_DECL(svc, op, R, ...) LARK_RETRIEVE_DECL_##R(op)
#define LARK_RETRIEVE_DECL_None(op)
#define LARK_RETRIEVE_DECL_String(op) QString Retrieve_##op();
#define LARK_RETRIEVE_DECL_Boolean(op) bool Retrieve_##op();
#define LARK_RETRIEVE_DECL_Integer(op) int Retrieve_##op();
#define LARK_RETRIEVE_DECL_DateTime(op) double Retrieve_##op();
#define LARK_RETRIEVE_DECL_Binary(op) QByteArray Retrieve_##op();
#define LARK_RETRIEVE_DECL_Variant(op) remote::Value Retrieve_##op();


class TQmRemoteDataModule_Proxy : public remote::ProxyBase
{
public:
    // The service name is a parameter so that derived proxies can reuse this constructor with
    // their own.
    TQmRemoteDataModule_Proxy(remote::BinMessage *message, remote::ClientChannel *channel,
                              const QString &service = QStringLiteral("QmRemoteDataModule"))
        : ProxyBase(message, channel, service) {}
    LARK_SRV_OPS_QmRemoteDataModule(LARK_PROXY_DECL)
};

// The provider operations that serve the client datasets.
class TAppServer_Proxy : public remote::ProxyBase
{
public:
    using ProxyBase::ProxyBase;
    LARK_SRV_OPS_AppServer(LARK_PROXY_DECL)
};

// This proxy builds on the provider operations, unlike the ones generated below, so it does not
// convert to IQmRemoteDataModule.
class TQmDBSrv_Proxy : public TAppServer_Proxy
{
public:
    TQmDBSrv_Proxy(remote::BinMessage *message, remote::ClientChannel *channel)
        : TAppServer_Proxy(message, channel, QStringLiteral("QmDBSrv")) {}
    LARK_SRV_OPS_QmDBSrv(LARK_PROXY_DECL)
};

// The class name and the service name both come from svc: QmChatSrv gives TQmChatSrv_Proxy with
// the service "QmChatSrv". Renaming an entry therefore changes the name handed to the base too.
#define LARK_DERIVED_PROXY(svc)                                                                  \
    class T##svc##_Proxy : public TQmRemoteDataModule_Proxy                                      \
    {                                                                                            \
    public:                                                                                      \
        T##svc##_Proxy(remote::BinMessage *message, remote::ClientChannel *channel)              \
            : TQmRemoteDataModule_Proxy(message, channel, QStringLiteral(#svc)) {}               \
        LARK_SRV_OPS_##svc(LARK_PROXY_DECL)                                                      \
    };

LARK_DERIVED_PROXY(QmLoginSrv)
LARK_DERIVED_PROXY(QmChatSrv)
LARK_DERIVED_PROXY(QmDASrv)
LARK_DERIVED_PROXY(QmDMSrv)
#undef LARK_DERIVED_PROXY

class TQmRemoteDataModule_AsyncProxy : public remote::AsyncProxyBase
{
public:
    TQmRemoteDataModule_AsyncProxy(remote::BinMessage *message, remote::ClientChannel *channel,
                                   const QString &service = QStringLiteral("QmRemoteDataModule"))
        : AsyncProxyBase(message, channel, service) {}
    LARK_SRV_OPS_QmRemoteDataModule(LARK_INVOKE_DECL)
};

class TQmDASrv_AsyncProxy : public TQmRemoteDataModule_AsyncProxy
{
public:
    TQmDASrv_AsyncProxy(remote::BinMessage *message, remote::ClientChannel *channel)
        : TQmRemoteDataModule_AsyncProxy(message, channel, QStringLiteral("QmDASrv")) {}
    // The same list is expanded twice, once for the Invoke_ half and once for the Retrieve_ half.
    // The operations inherited from the base have only the first.
    LARK_SRV_OPS_QmDASrv(LARK_INVOKE_DECL)
    LARK_SRV_OPS_QmDASrv(LARK_RETRIEVE_DECL)
};

// The service interfaces are the proxies themselves; callers hold them shared.
using IQmRemoteDataModule = TQmRemoteDataModule_Proxy;
using IQmDBSrv = TQmDBSrv_Proxy;
using IQmLoginSrv = TQmLoginSrv_Proxy;
using IQmChatSrv = TQmChatSrv_Proxy;
using IQmDASrv = TQmDASrv_Proxy;
using IQmDMSrv = TQmDMSrv_Proxy;
using IQmRemoteDataModule_Async = TQmRemoteDataModule_AsyncProxy;
using IQmDASrv_Async = TQmDASrv_AsyncProxy;

// Every Create call builds a new proxy. The interface must have a constructor taking just a
// message and a channel.
#define LARK_FACTORY(name, iface)                                                                    \
    struct name                                                                                      \
    {                                                                                                \
        static std::shared_ptr<iface> Create(remote::BinMessage *aMessage,                           \
                                             remote::ClientChannel *aTransportChannel)               \
        {                                                                                            \
            return std::make_shared<iface>(aMessage, aTransportChannel);                             \
        }                                                                                            \
    };

LARK_FACTORY(CoQmDBSrv, IQmDBSrv)
LARK_FACTORY(CoQmLoginSrv, IQmLoginSrv)
LARK_FACTORY(CoQmChatSrv, IQmChatSrv)
LARK_FACTORY(CoQmDASrv, IQmDASrv)
LARK_FACTORY(CoQmDASrv_Async, IQmDASrv_Async)
#undef LARK_FACTORY
