// The main window's services on the real larksrv: the resource export writes
// the cached tables the program starts with; the refresh drops the goods
// dialogs.
#include "ShellTestApp.h"

#include "components/pickers/SelectFormFr.h"
#include "components/pickers/SelectItemFr.h"
#include "core/QmMessages.h"
#include "core/SysPublicFx.h"
#include "platform/db/ClientDataSet.h"
#include "support/ClientServerSuite.h"

#include <QAction>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class InfoMainServicesOnServer : public larktest::ClientServerSuite
{
protected:
    void SetUp() override
    {
        ensureShellApp();
        ClientServerSuite::SetUp();
    }
};

}  // namespace

TEST_F(InfoMainServicesOnServer, ResourceExportWritesTheCachedTables)
{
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
}

// "刷新缓冲数据" (Ctrl+R) logs the session in again and drops the goods
// dialogs kept hidden for their next run, so that they read their rows
// afresh; the other selection dialogs stay.
TEST_F(InfoMainServicesOnServer, RefreshDropsTheHiddenGoodsDialogs)
{
    sysData->hooks.LoginArgs = [] {
        return TLoginArgs{QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString(), QString(),
                          QStringLiteral("LARKERP"), QStringLiteral("TESTPC"), QString()};
    };
    RegisterAllForms();
    QPointer<TInfoMain> main = CreateInfoMain();
    QAction *refresh = main->Item(QStringLiteral("NRefreshCache"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));

    QPointer<TSelectForm> goods = SelectFormOf(QStringLiteral("HpdanSelect"), &SelectItemFormClass());
    QPointer<TSelectForm> partners = SelectFormOf(QStringLiteral("KhdanSelect"));
    ASSERT_TRUE(goods && partners);
    refresh->trigger();
    EXPECT_TRUE(waitFor([&] { return goods.isNull(); })) << "the goods dialog keeps the old rows";
    EXPECT_FALSE(partners.isNull());

    delete partners.data();
    delete main.data();
}
