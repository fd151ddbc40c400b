#include <gtest/gtest.h>

#include <QProcess>

TEST(ServerStart, VersionExitsCleanly)
{
    QProcess srv;
    srv.start(QStringLiteral(LARKSRV_PATH), {QStringLiteral("--version")});
    ASSERT_TRUE(srv.waitForFinished(10000));
    EXPECT_EQ(srv.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(srv.exitCode(), 0);
    EXPECT_TRUE(srv.readAllStandardOutput().startsWith("larksrv "));
}
