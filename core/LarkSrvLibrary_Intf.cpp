/*
 * Generates the bodies of the client proxies from operation lists, so that a call becomes a named
 * parameter list sent to the server. A synchronous method packs its inputs, calls invoke, copies
 * the output parameters back and returns the answer's "Result". The asynchronous proxies split
 * this: Invoke_ methods send every parameter, and Retrieve_ methods, generated for QmDASrv
 * operations that have a result, read it later.
 */
#include "core/LarkSrvLibrary_Intf.h"

namespace {

// The tag selects both the C++ type and the conversion, while the parameter is looked up by name
// and not by position.
template <class Tag>
typename remote::TypeMap<Tag>::Cpp readParam(const remote::ParamList &params, const char *name)
{
    return remote::TypeMap<Tag>::from(remote::requireParam(params, QString::fromLatin1(name)));
}

template <class Tag>
typename remote::TypeMap<Tag>::Cpp readResult(const remote::ParamList &answer)
{
    // For an operation without a result the other branch is discarded at compile time, so no
    // "Result" is looked up or converted.
    if constexpr (std::is_void_v<typename remote::TypeMap<Tag>::Cpp>)
        return;
    else
        return readParam<Tag>(answer, "Result");
}

} // namespace

// Each parameter arrives as a bracketed triple (dir, T, name). Writing p right after
// LARK_PROXY_PUT_I turns those brackets into its argument list, and dir then picks the macro for
// that direction.
#define LARK_PROXY_PUT(p) LARK_PROXY_PUT_I p
#define LARK_PROXY_PUT_I(dir, T, name) LARK_PROXY_PUT_##dir(T, name)
// The name sent is the spelling of the parameter in the operation list, so renaming it there
// changes what goes to the server.
#define LARK_PROXY_PUT_In(T, name) lark_params_.append({QStringLiteral(#name), ::remote::TypeMap<::remote::t::T>::to(name)});
#define LARK_PROXY_PUT_Var(T, name) LARK_PROXY_PUT_In(T, name)
// An Out parameter adds nothing to the request; it is filled from the answer.
#define LARK_PROXY_PUT_Out(T, name)
// A blank optional parameter stays at home: a server from before it knows no such parameter.
#define LARK_PROXY_PUT_Opt(T, name) if (!(name == LARK_CPP(T){})) { LARK_PROXY_PUT_In(T, name) }

#define LARK_PROXY_GET(p) LARK_PROXY_GET_I p
#define LARK_PROXY_GET_I(dir, T, name) LARK_PROXY_GET_##dir(T, name)
// In and Opt parameters expand to nothing on the way back, so they keep the caller's value.
#define LARK_PROXY_GET_In(T, name)
// Assigns to the method's own parameter, which reaches the caller when that parameter is a
// reference.
#define LARK_PROXY_GET_Var(T, name) name = readParam<::remote::t::T>(lark_answer_, #name);
#define LARK_PROXY_GET_Out(T, name) LARK_PROXY_GET_Var(T, name)
#define LARK_PROXY_GET_Opt(T, name)

// For parameters (In, String, A) and (Out, Integer, B) the body appends A, invokes the operation
// by its name, assigns B and then returns the result. The outputs are read before the return
// because nothing after it would run. No parameter may be called lark_params_ or lark_answer_, as
// the body declares both.
#define LARK_PROXY_DEF(svc, op, R, ...)                                                      \
    LARK_CPP(R) T##svc##_Proxy::op(LARK_FOR_EACH_COMMA(LARK_PROXY_ARG, __VA_ARGS__))         \
    {                                                                                        \
        ::remote::ParamList lark_params_;                                                    \
        LARK_FOR_EACH(LARK_PROXY_PUT, __VA_ARGS__)                                           \
        const ::remote::ParamList lark_answer_ = invoke(#op, std::move(lark_params_));       \
        LARK_FOR_EACH(LARK_PROXY_GET, __VA_ARGS__)                                           \
        return readResult<::remote::t::R>(lark_answer_);                                     \
    }

// Each list applies the macro it is given to its operations, so an operation added to a list gets
// its proxy body here without further code.
LARK_SRV_OPS_QmRemoteDataModule(LARK_PROXY_DEF)
LARK_SRV_OPS_AppServer(LARK_PROXY_DEF)
LARK_SRV_OPS_QmDBSrv(LARK_PROXY_DEF)
LARK_SRV_OPS_QmLoginSrv(LARK_PROXY_DEF)
LARK_SRV_OPS_QmChatSrv(LARK_PROXY_DEF)
LARK_SRV_OPS_QmDASrv(LARK_PROXY_DEF)
LARK_SRV_OPS_QmDMSrv(LARK_PROXY_DEF)

#define LARK_ASYNC_PUT(p) LARK_ASYNC_PUT_I p
#define LARK_ASYNC_PUT_I(dir, T, name) lark_params_.append({QStringLiteral(#name), ::remote::TypeMap<::remote::t::T>::to(name)});

#define LARK_INVOKE_DEF(svc, op, R, ...)                                                     \
    void T##svc##_AsyncProxy::Invoke_##op(LARK_FOR_EACH_COMMA(LARK_ASYNC_ARG, __VA_ARGS__))  \
    {                                                                                        \
        ::remote::ParamList lark_params_;                                                    \
        LARK_FOR_EACH(LARK_ASYNC_PUT, __VA_ARGS__)                                           \
        invokeAsync(#op, std::move(lark_params_));                                           \
    }

#define LARK_RETRIEVE_DEF(svc, op, R, ...) LARK_RETRIEVE_DEF_##R(svc, op, R)
#define LARK_RETRIEVE_DEF_None(svc, op, R)
#define LARK_RETRIEVE_DEF_ANY(svc, op, R)                                                    \
    LARK_CPP(R) T##svc##_AsyncProxy::Retrieve_##op()                                         \
    {                                                                                        \
        return readResult<::remote::t::R>(retrieve(#op));                                    \
    }
#define LARK_RETRIEVE_DEF_String LARK_RETRIEVE_DEF_ANY
#define LARK_RETRIEVE_DEF_Boolean LARK_RETRIEVE_DEF_ANY
#define LARK_RETRIEVE_DEF_Integer LARK_RETRIEVE_DEF_ANY
#define LARK_RETRIEVE_DEF_DateTime LARK_RETRIEVE_DEF_ANY
#define LARK_RETRIEVE_DEF_Binary LARK_RETRIEVE_DEF_ANY
#define LARK_RETRIEVE_DEF_Variant LARK_RETRIEVE_DEF_ANY

LARK_SRV_OPS_QmRemoteDataModule(LARK_INVOKE_DEF)
LARK_SRV_OPS_QmDASrv(LARK_INVOKE_DEF)
LARK_SRV_OPS_QmDASrv(LARK_RETRIEVE_DEF)
