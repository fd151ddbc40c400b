#pragma once

// The interface of "LarkSrvLibrary": every service, operation and parameter in
// declaration order. Client proxies, asynchronous proxies, the server's
// parameter checks and the event invokers are all expanded from these lists,
// so the two ends cannot drift. Adding an operation is one OP line in the list
// of its service.
//
// OP(service, operation, result type, (direction, type, name)...)
//   directions: In (const), Var (sent and returned), Out (returned only),
//               Opt (In that an older caller does not send)
//   types: String, AnsiString, Integer, Boolean, DateTime, Binary, Variant,
//          DeltaArrayType, EnumParamsType; result None for a procedure

#include "platform/remote/LarkSrvTypes.h"

// S(service, parent service or None)
#define LARK_SRV_SERVICES(S)            \
    S(QmRemoteDataModule, None)         \
    S(AppServer, None)                  \
    S(QmDBSrv, AppServer)               \
    S(QmLoginSrv, QmRemoteDataModule)   \
    S(QmChatSrv, QmRemoteDataModule)    \
    S(QmDASrv, QmRemoteDataModule)      \
    S(QmDMSrv, QmRemoteDataModule)

#define LARK_SRV_OPS_QmRemoteDataModule(OP) \
    OP(QmRemoteDataModule, Hello, None)

// The provider interface that serves the client datasets; data packets travel as binary inside the variants.
#define LARK_SRV_OPS_AppServer(OP) \
    OP(AppServer, AS_ApplyUpdates, Variant, (In, String, ProviderName), (In, Variant, Delta), (In, Integer, MaxErrors), (Out, Integer, ErrorCount), (Var, Variant, OwnerData)) \
    OP(AppServer, AS_GetRecords, Variant, (In, String, ProviderName), (In, Integer, Count), (Out, Integer, RecsOut), (In, Integer, Options), (In, String, CommandText), (Var, Variant, Params), (Var, Variant, OwnerData)) \
    OP(AppServer, AS_DataRequest, Variant, (In, String, ProviderName), (In, Variant, Data)) \
    OP(AppServer, AS_GetProviderNames, Variant) \
    OP(AppServer, AS_GetParams, Variant, (In, String, ProviderName), (Var, Variant, OwnerData)) \
    OP(AppServer, AS_RowRequest, Variant, (In, String, ProviderName), (In, Variant, Row), (In, Integer, RequestType), (Var, Variant, OwnerData)) \
    OP(AppServer, AS_Execute, None, (In, String, ProviderName), (In, String, CommandText), (Var, Variant, Params), (Var, Variant, OwnerData))

// ApplyUpdates and ApplyUpdatesEx answer the identities the server numbered
// the new rows with, ApplyUpdatesEx also the number it gave a new bill
// (db::encodeAppliedValues). ApplyUpdatesExec runs the named server procedure
// (no arguments) after the changes, in their transaction, before it commits. GetBillNo tells the next number of a bill kind;
// TakeBillNo keeps it for the caller, so no other bill is saved with it.
// ApplyUpdatesEx's vRecheck names the checks the bill's window passed without
// asking, for the server to hold again in the save's transaction (a save it
// refuses writes nothing); a caller that sends none is not checked.
#define LARK_SRV_OPS_QmDBSrv(OP) \
    OP(QmDBSrv, ApplyUpdates, Binary, (In, DeltaArrayType, vDeltaArray)) \
    OP(QmDBSrv, ApplyUpdatesExec, Binary, (In, DeltaArrayType, vDeltaArray), (In, String, vProcName)) \
    OP(QmDBSrv, ApplyUpdatesEx, Binary, (In, DeltaArrayType, vDeltaArray), (In, String, vBillName), (In, String, vBillGuid), (In, String, vBillNo), (In, String, vItemBh), (In, String, vCkbh), (In, String, vBillTitle), (Opt, String, vRecheck)) \
    OP(QmDBSrv, FilePut, None, (In, String, vFileName), (In, Binary, vFileStream), (In, DateTime, vFileAge)) \
    OP(QmDBSrv, FileGet, DateTime, (In, String, vFileName), (In, DateTime, vFileAge), (Var, Binary, vFileBinary)) \
    OP(QmDBSrv, GetFileAge, DateTime, (In, String, vFileName)) \
    OP(QmDBSrv, GetServerTime, DateTime) \
    OP(QmDBSrv, GetOptionValue, String, (In, String, vOptionName), (In, String, vUserID)) \
    OP(QmDBSrv, GetMDFDBName, String, (In, String, vPrimaryFile)) \
    OP(QmDBSrv, GetUserClient, Binary, (In, String, vCompany)) \
    OP(QmDBSrv, GetHpdanUnit, Binary, (In, String, Ckbh), (In, String, Hpbh), (In, String, HpUnitName)) \
    OP(QmDBSrv, GetBillNo, String, (In, String, BillName), (In, String, BillTable), (In, DateTime, NDate), (In, String, ItemBh), (In, String, Ckbh), (In, Integer, TaxType)) \
    OP(QmDBSrv, TakeBillNo, String, (In, String, BillName), (In, String, BillTable), (In, DateTime, NDate), (In, String, ItemBh), (In, String, Ckbh), (In, Integer, TaxType)) \
    OP(QmDBSrv, GetBillInven, Binary, (In, String, Ckbh), (In, String, Hpbh)) \
    OP(QmDBSrv, GetBillInvenRag, Binary, (In, String, Ckbh), (In, String, Hpbh), (In, String, ColorBh)) \
    OP(QmDBSrv, QmBillAuditing, None, (In, String, vBillGuid), (In, String, vTableList), (In, String, vFormCaption)) \
    OP(QmDBSrv, QueryMetaData, Binary, (In, String, vCommandText)) \
    OP(QmDBSrv, QueryStruField, Binary, (In, String, vAlias), (In, String, vVerName), (In, Integer, vLangId), (Var, String, vCommandText)) \
    OP(QmDBSrv, QueryStruFilter, Binary, (In, String, vAlias), (In, String, vVerName), (In, Integer, vLangId)) \
    OP(QmDBSrv, Log, None, (In, String, vLogDesc), (In, String, vLogType), (In, String, vLogModule), (In, String, vBillNo), (In, String, vLinkGuid)) \
    OP(QmDBSrv, TaskLog, None, (In, String, vLogDesc), (In, String, vLogType), (In, String, vLogModule), (In, String, vBillNo), (In, String, vLinkGuid), (In, String, vActionTask)) \
    OP(QmDBSrv, TestDelay, String, (In, String, vMsg)) \
    OP(QmDBSrv, AccountSyncData, None, (In, Boolean, CheckTime)) \
    OP(QmDBSrv, AccountSyncBill, None, (In, Boolean, CheckTime)) \
    OP(QmDBSrv, AccountSyncBDTXSOrder, None, (In, DateTime, FLastTime)) \
    OP(QmDBSrv, AccountSyncMyShopXSOrder, None) \
    OP(QmDBSrv, AccountSyncMyShopHpdan, None, (In, String, SHpbh)) \
    OP(QmDBSrv, AccountSyncMyShopInven, None, (In, String, SHpbh)) \
    OP(QmDBSrv, AccountSyncMyShop, None)

#define LARK_SRV_OPS_QmLoginSrv(OP) \
    OP(QmLoginSrv, AccountCreate, None, (In, String, vDBName), (In, String, vAccName), (In, String, vCompany), (In, String, vVerName), (In, String, vCompanyID)) \
    OP(QmLoginSrv, AccountCreateEx, None, (In, String, SDBName), (In, String, SAccName), (In, String, SCompany), (In, String, SVerName), (In, String, SCompanyID), (In, DateTime, StartDate)) \
    OP(QmLoginSrv, DataBaseInit, String, (In, String, vPath)) \
    OP(QmLoginSrv, LoginInit, Boolean, (In, String, vHostName), (In, DateTime, vHostVer)) \
    OP(QmLoginSrv, LoginCheck, Boolean, (In, String, vDatabase), (In, String, vHostName), (In, String, vVerName), (In, DateTime, vVerDate)) \
    OP(QmLoginSrv, Login, String, (In, String, vDatabase), (In, String, vUserId), (In, String, vPassWord), (In, String, vCompany), (In, String, vVerName), (In, String, vHostName), (In, String, vHostID)) \
    OP(QmLoginSrv, LoginEx, String, (In, String, vDatabase), (In, String, vUserId), (In, String, vPassWord), (In, String, vCompany), (In, String, vVerName), (In, DateTime, vVerDate), (In, String, vHostName), (In, String, vHostID)) \
    OP(QmLoginSrv, Logout, None) \
    OP(QmLoginSrv, GetAccountInfo, Binary, (In, String, vVerName), (In, String, vCompany)) \
    OP(QmLoginSrv, GetAccountVer, String, (In, String, vDBName)) \
    OP(QmLoginSrv, GetUserinfo, Binary, (In, String, vDBName)) \
    OP(QmLoginSrv, GetDate, DateTime) \
    OP(QmLoginSrv, GetDataBaseFileName, String, (In, String, vDBName)) \
    OP(QmLoginSrv, GetServiceFileName, String) \
    OP(QmLoginSrv, TestSQLConnection, Boolean, (In, String, vProvider), (In, String, vHostName), (In, String, vLoginName), (In, String, vPassword)) \
    OP(QmLoginSrv, TestDelay, String, (In, String, vMsg)) \
    OP(QmLoginSrv, TestDelay2, String, (In, String, vMsg)) \
    OP(QmLoginSrv, TestSession, Variant)

#define LARK_SRV_OPS_QmChatSrv(OP) \
    OP(QmChatSrv, Talk, None, (In, String, vUserTo), (In, String, vMsg))

#define LARK_SRV_OPS_QmDASrv(OP) \
    OP(QmDASrv, AccountUpdate, Boolean, (In, String, vDBName), (In, String, vVerName), (In, Boolean, vBackUp), (In, Boolean, vReIndex)) \
    OP(QmDASrv, AccountSync, None, (In, String, SDBName), (In, Boolean, AResync)) \
    OP(QmDASrv, DatabaseRestore, String, (In, String, vDBName), (In, String, vFileName), (In, String, vPath)) \
    OP(QmDASrv, DatabaseBackup, String, (In, String, vDBName), (In, String, vFileName), (In, Boolean, vBackupSys)) \
    OP(QmDASrv, DatabaseDrop, None, (In, String, vDBName)) \
    OP(QmDASrv, DatabaseDetach, None, (In, String, vDBName)) \
    OP(QmDASrv, DatabaseAttach, None, (In, String, DBName), (In, String, FileNames))

#define LARK_SRV_OPS_QmDMSrv(OP) \
    OP(QmDMSrv, ServerStart, None) \
    OP(QmDMSrv, ServerStop, None) \
    OP(QmDMSrv, ServerActive, Boolean) \
    OP(QmDMSrv, ServerState, String) \
    OP(QmDMSrv, ServerReset, None, (In, String, vParam))

// Server events: EV(event name, operation, (In, type, name)...)
#define LARK_SRV_EVENTS_AsyncEvent(EV) \
    EV(AsyncEvent, ServerMessage, (In, String, vMsg))

#define LARK_SRV_EVENTS_AppEvent(EV) \
    EV(AppEvent, ServerMessage, (In, String, vUserFrom), (In, String, vMsg), (In, AnsiString, vIdenGuid)) \
    EV(AppEvent, UserLogin, (In, String, vUserID)) \
    EV(AppEvent, UserLogout, (In, String, vUserID))

#define LARK_SRV_EVENTS(EV) LARK_SRV_EVENTS_AsyncEvent(EV) LARK_SRV_EVENTS_AppEvent(EV)

#define LARK_SRV_ALL_OPS(OP)             \
    LARK_SRV_OPS_QmRemoteDataModule(OP)  \
    LARK_SRV_OPS_AppServer(OP)           \
    LARK_SRV_OPS_QmDBSrv(OP)             \
    LARK_SRV_OPS_QmLoginSrv(OP)          \
    LARK_SRV_OPS_QmChatSrv(OP)           \
    LARK_SRV_OPS_QmDASrv(OP)             \
    LARK_SRV_OPS_QmDMSrv(OP)

// --- Expansion helpers -------------------------------------------------------

#define LARK_PARENS ()
#define LARK_EXPAND(...) LARK_EXPAND4(LARK_EXPAND4(LARK_EXPAND4(LARK_EXPAND4(__VA_ARGS__))))
#define LARK_EXPAND4(...) LARK_EXPAND3(LARK_EXPAND3(LARK_EXPAND3(LARK_EXPAND3(__VA_ARGS__))))
#define LARK_EXPAND3(...) LARK_EXPAND2(LARK_EXPAND2(LARK_EXPAND2(LARK_EXPAND2(__VA_ARGS__))))
#define LARK_EXPAND2(...) LARK_EXPAND1(LARK_EXPAND1(LARK_EXPAND1(LARK_EXPAND1(__VA_ARGS__))))
#define LARK_EXPAND1(...) __VA_ARGS__

// macro(item) for every item.
#define LARK_FOR_EACH(macro, ...) __VA_OPT__(LARK_EXPAND(LARK_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define LARK_FOR_EACH_HELPER(macro, a1, ...) macro(a1) __VA_OPT__(LARK_FOR_EACH_AGAIN LARK_PARENS(macro, __VA_ARGS__))
#define LARK_FOR_EACH_AGAIN() LARK_FOR_EACH_HELPER

// The same, with commas between the expansions.
#define LARK_FOR_EACH_COMMA(macro, ...) __VA_OPT__(LARK_EXPAND(LARK_FOR_EACH_COMMA_HELPER(macro, __VA_ARGS__)))
#define LARK_FOR_EACH_COMMA_HELPER(macro, a1, ...) macro(a1) __VA_OPT__(, LARK_FOR_EACH_COMMA_AGAIN LARK_PARENS(macro, __VA_ARGS__))
#define LARK_FOR_EACH_COMMA_AGAIN() LARK_FOR_EACH_COMMA_HELPER

#define LARK_CPP(T) ::remote::TypeMap<::remote::t::T>::Cpp
#define LARK_WIRE(T) ::remote::TypeMap<::remote::t::T>::wire

#define LARK_DIR_In ::remote::Direction::In
#define LARK_DIR_Var ::remote::Direction::Var
#define LARK_DIR_Out ::remote::Direction::Out
#define LARK_DIR_Opt ::remote::Direction::Opt
