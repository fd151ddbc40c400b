#pragma once
// A client as the program makes it, for the benches that go through the
// real larksrv: the data layer's connection over a counting channel,
// logged in as SYSTEM on the demo account set.

#include "core/QmApplyUpdatesFx.h"
#include "core/SysDataFx.h"
#include "support/CountingChannel.h"

struct BenchClient {
    TSysData sysData;
    larktest::CountingChannel channel{QStringLiteral("BenchChannel")};

    explicit BenchClient(int port)
    {
        channel.setTarget(QStringLiteral("127.0.0.1"), port);
        sysData.BindChannelHandlers(&channel);
        sysData.RODataSnapConnection.SetChannel(&channel);
        LoginSrvProxy = CoQmLoginSrv::Create(&sysData.ROMessage, &channel);
        InstallQmApplyUpdates();
        LoginSrvProxy->Login(QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString(), QString(),
                             QStringLiteral("LARKERP"), QStringLiteral("bench"), QString());
    }
    ~BenchClient() { LoginSrvProxy.reset(); }
};
