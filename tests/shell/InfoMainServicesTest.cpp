// The main window's services on the real larksrv: the resource export writes
// the cached tables the program starts with.
#include "ShellTestApp.h"

#include "core/QmMessages.h"
#include "core/SysPublicFx.h"
#include "platform/db/ClientDataSet.h"
#include "support/ClientSession.h"
#include "support/LarkServerProcess.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(InfoMainServicesOnServer, ResourceExportWritesTheCachedTables)
{
    ensureShellApp();
    larktest::LarkServerProcess server;
    ASSERT_TRUE(server.initAndStart().isEmpty());
    TSysData *sysData = larktest::LoginAsSystem(server.tcpPort());
    QTemporaryDir program;
    const QString savedPath = MyLocale.AppPath;
    MyLocale.AppPath = program.path() + u'/';

    const QString folder = infomain::ExportResources();
    EXPECT_EQ(QDir(folder).canonicalPath(), QDir(program.filePath(QStringLiteral("Resource"))).canonicalPath());
    // The message file is one the start-up loads, with the account set's rows.
    ASSERT_TRUE(LoadMessageCache(program.filePath(QStringLiteral("Resource/QmMessages.cds"))));
    ASSERT_NE(MessageDataSet.Find(QStringLiteral("SysLogin_ValidPassword")), nullptr);
    EXPECT_FALSE(MessageDataSet.Find(QStringLiteral("SysLogin_ValidPassword"))->ObjC1028.isEmpty());
    db::ClientDataSet captions;
    captions.LoadFromFile(program.filePath(QStringLiteral("Resource/QmFormData.cds")));
    EXPECT_TRUE(captions.FindField(QStringLiteral("FormClass")));
    EXPECT_FALSE(captions.IsEmpty());

    MessageDataSet.Close();
    MyLocale.AppPath = savedPath;
    larktest::CloseClientSession(sysData);
}
