/*
 * Checks program startup from the files on disk to the global session state. StartupTest gives
 * each test a program folder and a home folder of its own; the tests write ini or message cache
 * files, call QmPubUtilsInitialize and look at MyLocale, LocalIni, MessageDataSet and MyMsg. As
 * that state is global, a test that starts up twice calls QmPubUtilsFinalize in between. The
 * remaining tests cover the choice of the program folder, the text form of fonts, and a run of the
 * real program up to a cancelled login.
 */
#include "support/TestPaths.h"
#include "TestApp.h"

#include "core/QmEncryUtils.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsSys.h"
#include "core/QmVCLFonts.h"
#include "platform/db/DataPacket.h"
#include "platform/io/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A program folder of its own and a home of its own for the per-user folders.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureTestApp();
        savedHome = qgetenv("HOME");
        savedConfig = qgetenv("XDG_CONFIG_HOME");
        // Both variables have to point into the temporary home before startup, because the
        // per-user fallback folders are expected there.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
        QDir(prog.path()).mkpath(QStringLiteral("bin"));
        programFile = prog.filePath(QStringLiteral("bin/lark"));
        // Drops what an earlier test may have left: an ini that is still open would be kept
        // instead of choosing one for this folder.
        QmPubUtilsFinalize();
    }
    void TearDown() override
    {
        QmPubUtilsFinalize();
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }
    void write(const QString &rel, const QByteArray &data)
    {
        QFile f(prog.filePath(rel));
        // The folder in rel must exist already, since open does not create it. A failed assert
        // leaves only this helper, and the test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    QTemporaryDir prog, home;
    QByteArray savedHome, savedConfig;
    QString programFile;
};

} // namespace

TEST_F(StartupTest, FillsTheSessionRecordInOrder)
{
    QmPubUtilsInitialize(programFile);
    EXPECT_EQ(MyLocale.AppPath, prog.filePath(QStringLiteral("bin/")));
    EXPECT_EQ(MyLocale.TempPath, prog.filePath(QStringLiteral("bin/LarkTmp/")));
    EXPECT_TRUE(QFileInfo(MyLocale.TempPath).isDir());
    EXPECT_TRUE(MyLocale.isOnline);
    EXPECT_TRUE(MyLocale.LoginUserID.isEmpty());
    EXPECT_FALSE(MyLocale.ComputerName.isEmpty());
    EXPECT_EQ(MyLocale.FormatSettings.ShortDateFormat, QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(MyLocale.FormatSettings.LongTimeFormat, QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(MyLocale.FormatSettings.DateSeparator, u'-');
    const int langs[] = {2052, 1028, 1033, 1036, 3076, 4100};
    EXPECT_NE(std::find(std::begin(langs), std::end(langs), MyLocale.LangID), std::end(langs));
    EXPECT_EQ(AccountDateMax, EmptyDate());
    // No message table: keys are shown as they are, MyMsg holds the keys.
    EXPECT_FALSE(MessageDataSet.Active());
    EXPECT_EQ(MyMsg.Log_Qty, QStringLiteral("QmBillData_Log_Qty"));

    ASSERT_TRUE(LocalIni);
    EXPECT_EQ(LocalIni->fileName(), prog.filePath(QStringLiteral("bin/LarkLocal.Ini")));
    // A second open keeps the first file.
    OpenLocalIni(QStringLiteral("Other"));
    EXPECT_EQ(LocalIni->fileName(), prog.filePath(QStringLiteral("bin/LarkLocal.Ini")));
}

TEST_F(StartupTest, ChoosesTheIniFile)
{
    write(QStringLiteral("bin/lark.Ini"), "[Local]\nBillRagAlign=3\n");
    QmPubUtilsInitialize(programFile);
    EXPECT_EQ(LocalIni->fileName(), prog.filePath(QStringLiteral("bin/lark.Ini")));
    // Section names are matched without regard to case, and 3 differs from the default 2, so the
    // value must come from the file.
    EXPECT_EQ(LocalIni->readInteger(QStringLiteral("local"), QStringLiteral("BillRagAlign"), 2), 3);
    EXPECT_EQ(EncryDefaultKey(), BuiltInEncryKey);
    QmPubUtilsFinalize();

    write(QStringLiteral("bin/lark.Ini"), "[Local]\nEncryKey=Abcde\n");
    QmPubUtilsInitialize(programFile);
    EXPECT_EQ(EncryDefaultKey(), QStringLiteral("Abcde"));
    QmPubUtilsFinalize();
    // The key from the ini lasts only until the finalize, which puts the built-in one back.
    EXPECT_EQ(EncryDefaultKey(), BuiltInEncryKey);

    // A read-only program ini is passed over (root may write anyway, so only when that holds).
    QFile::setPermissions(prog.filePath(QStringLiteral("bin/lark.Ini")), QFileDevice::ReadOwner);
    if (!IsFileWritable(prog.filePath(QStringLiteral("bin/lark.Ini")))) {
        QmPubUtilsInitialize(programFile);
        EXPECT_EQ(LocalIni->fileName(), prog.filePath(QStringLiteral("bin/LarkLocal.Ini")));
        QmPubUtilsFinalize();
    }
    QFile::setPermissions(prog.filePath(QStringLiteral("bin/lark.Ini")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A program ini that cannot be written (here: a folder of that name) is passed over.
    QFile::remove(prog.filePath(QStringLiteral("bin/lark.Ini")));
    QDir(prog.path()).mkpath(QStringLiteral("bin/lark.Ini"));
    QmPubUtilsInitialize(programFile);
    EXPECT_EQ(LocalIni->fileName(), prog.filePath(QStringLiteral("bin/LarkLocal.Ini")));
}

TEST_F(StartupTest, ReadOnlyProgramFolderFallsBackToPerUserFolders)
{
    // A folder that cannot be created or written, even by root.
    QmPubUtilsInitialize(QStringLiteral("/proc/lark-no-such-folder/lark"));
    // The ini lands in a lark folder under the XDG_CONFIG_HOME that SetUp has set.
    EXPECT_EQ(LocalIni->fileName(), home.path() + QStringLiteral("/.config/lark/LarkLocal.Ini"));
    LocalIni->writeString(QStringLiteral("Local"), QStringLiteral("LastHostName"), QStringLiteral("srv"));
    EXPECT_TRUE(QFileInfo::exists(LocalIni->fileName()));
    EXPECT_TRUE(MyLocale.TempPath.endsWith(QStringLiteral("/LarkTmp/")));
    EXPECT_TRUE(MyLocale.TempPath.startsWith(home.path()));
    EXPECT_TRUE(QFileInfo(MyLocale.TempPath).isDir());
}

TEST_F(StartupTest, CorruptMessageCacheFallsBackToKeys)
{
    QDir(prog.path()).mkpath(QStringLiteral("bin/Resource"));
    write(QStringLiteral("bin/Resource/QmMessages.cds"), QByteArray("\x96\x19\xE0\xBD\x01", 5));
    QmPubUtilsInitialize(programFile);
    // Startup goes on without a message table when the cache cannot be decoded, and GetLangText
    // then returns the key it was given.
    EXPECT_FALSE(MessageDataSet.Active());
    EXPECT_EQ(GetLangText(QStringLiteral("Infomain_Exit")), QStringLiteral("Infomain_Exit"));
}

TEST_F(StartupTest, ReadsTheXmlFormOfTheCacheToo)
{
    db::DataPacket p;
    for (const char *name : {"ObjID", "ObjC2052"}) {
        db::FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = db::FieldType::WideString;
        f.size = 200;
        p.fields.append(f);
    }
    p.rows.push_back({db::Variant("SysLogin_Title"), db::Variant("登录")});
    QDir(prog.path()).mkpath(QStringLiteral("bin/Resource"));
    write(QStringLiteral("bin/Resource/QmMessages.cds"), db::encodePacketXml(p));
    QmPubUtilsInitialize(programFile);
    ASSERT_TRUE(MessageDataSet.Active());
    // The table has no ObjC1033 column, so the lookup for language 1033 ends at the ObjC2052 text.
    SetLanguageID(1033);
    EXPECT_EQ(GetLangText(QStringLiteral("SysLogin_Title")), QStringLiteral("登录"));
}

TEST_F(StartupTest, LoadsTheCachedMessageTable)
{
    db::DataPacket p;
    for (const char *name : {"ObjID", "ObjC2052", "ObjC1033", "ObjC1036"}) {
        db::FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = db::FieldType::WideString;
        f.size = 200;
        p.fields.append(f);
    }
    // Values follow the order of the fields above: key, 2052, 1033, 1036. A null Variant stands
    // for a text that is not translated.
    p.rows.push_back({db::Variant("Infomain_Exit"), db::Variant("确定退出%s吗?"), db::Variant("Quit %s?"), db::Variant()});
    p.rows.push_back({db::Variant("#QmBtnSave"), db::Variant("保存"), db::Variant("Save"), db::Variant("Enregistrer")});
    p.rows.push_back({db::Variant("QmBillData_Log_Qty"), db::Variant("数量:%s"), db::Variant(), db::Variant()});
    const QByteArray bytes = db::encodePacket(p);
    QDir(prog.path()).mkpath(QStringLiteral("bin/Resource"));
    write(QStringLiteral("bin/Resource/QmMessages.cds"), bytes);

    QmPubUtilsInitialize(programFile);
    ASSERT_TRUE(MessageDataSet.Active());
    SetLanguageID(2052);
    EXPECT_EQ(GetLangTextFmt(QStringLiteral("Infomain_Exit"), {QStringLiteral("Lark")}), QStringLiteral("确定退出Lark吗?"));
    EXPECT_EQ(MyMsg.Log_Qty, QStringLiteral("数量:%s"));
    SetLanguageID(1036);
    // MessageList is filled for the language that is current at the call, so the load comes after
    // SetLanguageID.
    LoadMessageList();
    EXPECT_EQ(MessageList.Value(QStringLiteral("#QmBtnSave")), QStringLiteral("Enregistrer"));
    // The 1036 text of this row is null. The fallback is the 2052 column, not the filled 1033 one,
    // and GetLangText leaves %s in place.
    EXPECT_EQ(GetLangText(QStringLiteral("Infomain_Exit")), QStringLiteral("确定退出%s吗?"));
    QmPubUtilsFinalize();

    // A truncated cache and a packet of another table both leave keys shown.
    write(QStringLiteral("bin/Resource/QmMessages.cds"), bytes.left(bytes.size() - 7));
    QmPubUtilsInitialize(programFile);
    EXPECT_FALSE(MessageDataSet.Active());
    QmPubUtilsFinalize();
    // This packet is well formed but has no ObjID field, and the error text has to name the field
    // that is missing.
    db::DataPacket other;
    db::FieldDef code;
    code.name = QStringLiteral("Code");
    other.fields.append(code);
    write(QStringLiteral("bin/Resource/QmMessages.cds"), db::encodePacket(other));
    QString error;
    EXPECT_FALSE(LoadMessageCache(prog.filePath(QStringLiteral("bin/Resource/QmMessages.cds")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ObjID")));
    EXPECT_FALSE(MessageDataSet.Active());
}

TEST(AppPath, BuildFoldersAndWebServerHost)
{
    // The two build folders are cut off: Win32/Debug/lark and Win32/Release/lark both lead to the
    // folder that holds Win32.
    EXPECT_EQ(DecideAppPath(QStringLiteral("/opt/lark/Win32/Debug/lark")), QStringLiteral("/opt/lark/"));
    EXPECT_EQ(DecideAppPath(QStringLiteral("/opt/lark/Win32/Release/lark")), QStringLiteral("/opt/lark/"));
    EXPECT_EQ(DecideAppPath(QStringLiteral("/opt/lark/lark")), QStringLiteral("/opt/lark/"));
    // For this host program the path goes up from bin and web to /srv and then into LarkSrv. The
    // name is in capitals here.
    EXPECT_EQ(DecideAppPath(QStringLiteral("/srv/web/bin/HTTPD.EXE")), QStringLiteral("/srv/LarkSrv/"));
}

TEST(Fonts, TextFormRoundTrips)
{
    TFontInfo f;
    f.Name = QStringLiteral("微软雅黑");
    f.Charset = 134;
    f.Size = 10;
    f.Bold = true;
    f.StrikeOut = true;
    f.Color = clRed;
    // The order is name in quotes, charset, size, styles joined by a bar, colour. The last
    // argument adds the colour, and clRed is written by name.
    const QString text = FontToStr(f, true);
    EXPECT_EQ(text, QStringLiteral("\"微软雅黑\", 134, 10, [Bold|Strikeout], [clRed]"));
    TFontInfo back;
    FontFromStr(text, back, true);
    EXPECT_EQ(FontToStr(back, true), text);

    TFontInfo plain;
    plain.Name = QStringLiteral("Tahoma");
    plain.Italic = true;
    plain.Color = 0x123456;
    // Charset and size were not set, so 1 and 10 are the defaults of TFontInfo.
    EXPECT_EQ(FontToStr(plain, false), QStringLiteral("\"Tahoma\", 1, 10, [Italic]"));
    // This colour is written as $ and eight hex digits: 0x123456 gives $00123456.
    EXPECT_EQ(FontToStr(plain, true), QStringLiteral("\"Tahoma\", 1, 10, [Italic], [$00123456]"));
    TFontInfo back2;
    FontFromStr(FontToStr(plain, true), back2, true);
    EXPECT_EQ(back2.Color, 0x123456u);
    TFontInfo back3;
    FontFromStr(FontToStr(plain, false), back3, false);
    EXPECT_TRUE(back3.Italic);
    EXPECT_EQ(back3.Name, QStringLiteral("Tahoma"));

    // Errors leave the font partly set and raise nothing.
    TFontInfo partial;
    partial.Size = 99;
    // Reading goes from left to right and stops at x, where a charset number is due. Arial is
    // stored by then, 12 is not reached, and Size keeps the 99 that was set to show this.
    FontFromStr(QStringLiteral("\"Arial\", x, 12"), partial, true);
    EXPECT_EQ(partial.Name, QStringLiteral("Arial"));
    EXPECT_EQ(partial.Size, 99);
    FontFromStr(QString(), partial, true);
    FontFromStr(QStringLiteral("\""), partial, true);
}

TEST(Program, StartsToTheLoginAndEndsWhenItIsCancelled)
{
    const QString exe = (larktest::binaryDir() + QStringLiteral("/app/lark"));
    if (!QFileInfo::exists(exe))
        GTEST_SKIP() << "lark not built";
    QTemporaryDir dir;
    for (const char *language : {"en_US", "zh_CN", "ja_JP"}) {
        const QString log = dir.filePath(QString::fromLatin1(language));
        QProcess p;
        // The child gets the full environment of the test plus four settings. They pick the
        // language, name a log file, cancel the login and use Qt's offscreen platform, which needs
        // no display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(language));
        env.insert(QStringLiteral("LARK_MSGBOX_LOG"), log);
        env.insert(QStringLiteral("LARK_LOGIN_SCRIPT"), QStringLiteral("cancel"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(exe, {});
        // waitForFinished is false after 30 seconds and also when the program fails to start.
        ASSERT_TRUE(p.waitForFinished(30000)) << language;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << language;
        EXPECT_EQ(p.exitCode(), 0) << language;
    }
}
