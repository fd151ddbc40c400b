#pragma once

// A client logged in to a larksrv as SYSTEM on "LarkData", the way the login
// leaves the data layer: channel, proxies, session record and data access.
// Header-only, for the test executables that link core.

#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/SysDataFx.h"
#include "core/SysDataSets.h"
#include "core/SysPublicFx.h"

namespace larktest {

// A channel of the caller's (one that counts requests, say) replaces the
// data module's own; the caller deletes it after CloseClientSession.
inline TSysData *LoginAsSystem(quint16 port, remote::ClientChannel *channel = nullptr)
{
    auto *sysData = new TSysData;
    remote::ClientChannel *ch = channel ? channel : sysData->ROSuperTCPChannel;
    ch->setTarget(QStringLiteral("127.0.0.1"), port);
    sysData->BindChannelHandlers(ch);
    sysData->RODataSnapConnection.SetChannel(ch);
    LoginSrvProxy = CoQmLoginSrv::Create(&sysData->ROMessage, ch);
    DBSrvProxy = CoQmDBSrv::Create(&sysData->ROMessage, ch);
    LoginSrvProxy->Login(QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString(), QString(),
                         QStringLiteral("LARKERP"), QStringLiteral("TESTPC"), QString());
    MyLocale.AccountDataBase = QStringLiteral("LarkData");
    MyLocale.LoginUserID = QStringLiteral("SYSTEM");
    MyLocale.isOnline = true;
    // The account set's version decides how rights rows are read, as at login.
    MyLocale.AccountVersion =
        GetSQLValue(QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName='SysVersion'"), {},
                    QString())
            .toString()
            .trimmed()
            .left(10);
    // The snapshot the windows' rules read, as the login leaves it.
    if (QmApplication)
        QmApplication->RenewSession();
    return sysData;
}

// A fresh application object and a SYSTEM session whose saves go through the
// one-call apply, as a document window finds them after the login.
inline TSysData *StartClientSession(quint16 port, remote::ClientChannel *channel = nullptr)
{
    QmApplicationInitialize();
    *QmApplication = TQmApplication();
    TSysData *sysData = LoginAsSystem(port, channel);
    InstallQmApplyUpdates();
    return sysData;
}

// The account's message table, as the login loads it after connecting.
inline void OpenMessageTable()
{
    TDataSetQm messages;
    OpenSQL(QStringLiteral("SELECT * FROM QmMessages"), &messages);
    QList<TMessageRow> rows;
    for (messages.First(); !messages.Eof(); messages.Next())
        rows.append({messages.GetFieldValue(QStringLiteral("ObjID")).toString(),
                     messages.GetFieldValue(QStringLiteral("ObjC2052")).toString(),
                     messages.GetFieldValue(QStringLiteral("ObjC1033")).toString(),
                     messages.GetFieldValue(QStringLiteral("ObjC1036")).toString(), QString()});
    MessageDataSet.Open(rows);
}

// Undoes LoginAsSystem and whatever the shared services opened on top of it.
inline void CloseClientSession(TSysData *&sysData)
{
    delete SysPublic;
    FreeSysDataSets();
    delete sysData;
    sysData = nullptr;
    MyLocale.AccountDataBase.clear();
    MyLocale.LoginUserID.clear();
}

}  // namespace larktest
