/*
 * Exercises the INI reader and writer against real files in a temporary folder that each test gets
 * for itself. Tests write through one object and then check by reading back, by opening a second
 * object on the same path, or by comparing the raw bytes of the file. Between them they cover
 * exact round trips, matching that ignores case, immediate writes that leave other lines alone,
 * defaults for missing or malformed values, GBK input, and errors for input that cannot be stored.
 */
#include "platform/io/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Binary mode keeps the CRLF pairs, so the comparison is byte for byte. A file that cannot be
// opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The data is on disk when this returns, because the QFile destructor flushes and closes. A failed
// ASSERT leaves only this helper; the calling test goes on.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class IniFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("lark.Ini")); }
};

TEST_F(IniFileTest, AwkwardValuesRoundTripExactly)
{
    io::IniFile ini(path());
    const QString values[] = {
        QStringLiteral("800,600"),
        QStringLiteral("\"微软雅黑\", 134, 10, [Bold|Italic], [clWindowText]"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("a=b;c [d] \"e\""),
        QStringLiteral("\"quoted whole\""),
        QString(),
        QStringLiteral("繁體 ü €"),
    };
    int i = 0;
    for (const QString &v : values)
        ini.writeString(QStringLiteral("Form.Test"), QStringLiteral("Key%1").arg(i++), v);

    // A second object on the same path has to take the values from the file, not from anything the
    // writing object may remember.
    io::IniFile reread(path());
    i = 0;
    // The default "?" equals none of the stored values, so a lost key is told apart from the
    // stored empty string.
    for (const QString &v : values)
        EXPECT_EQ(reread.readString(QStringLiteral("Form.Test"), QStringLiteral("Key%1").arg(i++), QStringLiteral("?")), v)
            << "value " << i - 1;
}

TEST_F(IniFileTest, SectionsAndKeysIgnoreCaseAndKeepTheirSpelling)
{
    io::IniFile ini(path());
    ini.writeString(QStringLiteral("Local"), QStringLiteral("LastHostName"), QStringLiteral("one"));
    // This replaces the first value instead of adding an entry: one section and one key remain,
    // spelled as they were first written.
    ini.writeString(QStringLiteral("local"), QStringLiteral("LASTHOSTNAME"), QStringLiteral("two"));
    EXPECT_EQ(ini.readString(QStringLiteral("LOCAL"), QStringLiteral("lasthostname")), QStringLiteral("two"));
    EXPECT_EQ(ini.sections(), QStringList{QStringLiteral("Local")});
    EXPECT_EQ(ini.keys(QStringLiteral("local")), QStringList{QStringLiteral("LastHostName")});
}

TEST_F(IniFileTest, WritesReachTheFileAtOnceAndKeepOtherLines)
{
    writeAll(path(), "; kept comment\r\n[Local]\r\nBillRagAlign=3\r\n\r\n[Other]\r\nX=1\r\n");
    io::IniFile ini(path());
    EXPECT_EQ(ini.readInteger(QStringLiteral("Local"), QStringLiteral("BillRagAlign"), 2), 3);
    // The new key goes directly after the last key of its section, before the blank line that
    // separates it from the next one.
    ini.writeInteger(QStringLiteral("Local"), QStringLiteral("UserDefaultUILanguage"), 1033);
    EXPECT_EQ(readAll(path()),
              QByteArray("; kept comment\r\n[Local]\r\nBillRagAlign=3\r\nUserDefaultUILanguage=1033\r\n\r\n"
                         "[Other]\r\nX=1\r\n"));

    // Another writer's change is seen by the next read.
    io::IniFile other(path());
    other.writeString(QStringLiteral("Other"), QStringLiteral("X"), QStringLiteral("2"));
    EXPECT_EQ(ini.readString(QStringLiteral("Other"), QStringLiteral("X")), QStringLiteral("2"));
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsCreatedOnFirstWrite)
{
    io::IniFile ini(path());
    EXPECT_EQ(ini.readString(QStringLiteral("Local"), QStringLiteral("LastHostName"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Local"), QStringLiteral("BillRagAlign"), 2), 2);
    // Reading alone must not create the file; only the write below does.
    EXPECT_FALSE(QFile::exists(path()));
    ini.writeBool(QStringLiteral("Local"), QStringLiteral("QmWarningHintAutoShow"), false);
    EXPECT_TRUE(QFile::exists(path()));
    // The default is the opposite of the stored value, so false can only come from the file.
    EXPECT_FALSE(ini.readBool(QStringLiteral("Local"), QStringLiteral("QmWarningHintAutoShow"), true));
}

TEST_F(IniFileTest, LegacyGbkFileKeepsItsTexts)
{
    // C9 opens a two-byte UTF-8 sequence but CF cannot continue one, so these bytes are not valid
    // UTF-8.
    writeAll(path(), "[Local]\r\nMainTitle=\xC9\xCF\xBA\xA3\xC9\xCC\xC3\xB3\r\n");
    io::IniFile ini(path());
    EXPECT_EQ(ini.readString(QStringLiteral("Local"), QStringLiteral("MainTitle")), QStringLiteral("上海商贸"));
    ini.writeString(QStringLiteral("Local"), QStringLiteral("LastHostName"), QStringLiteral("srv"));
    // The write must not garble the old title. The test leaves open which encoding the file has
    // afterwards.
    EXPECT_EQ(ini.readString(QStringLiteral("Local"), QStringLiteral("MainTitle")), QStringLiteral("上海商贸"));
}

TEST_F(IniFileTest, NonNumberReadsAsDefault)
{
    io::IniFile ini(path());
    ini.writeString(QStringLiteral("Local"), QStringLiteral("BillRagAlign"), QStringLiteral("left"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Local"), QStringLiteral("BillRagAlign"), 2), 2);
}

TEST_F(IniFileTest, UnstorableInputAndUnwritableFileRaiseClearErrors)
{
    io::IniFile ini(path());
    // A line break would split the entry over two lines, and a key holding "=" would read back as
    // key "a" with value "b=v".
    EXPECT_THROW(ini.writeString(QStringLiteral("Local"), QStringLiteral("K"), QStringLiteral("a\nb")), io::IniError);
    EXPECT_THROW(ini.writeString(QStringLiteral("Local"), QStringLiteral("a=b"), QStringLiteral("v")), io::IniError);
    EXPECT_THROW(ini.writeString(QString(), QStringLiteral("k"), QStringLiteral("v")), io::IniError);

    // Reading from a folder that does not exist counts as a missing file and gives the default;
    // only the write raises an error, and it must name the file.
    io::IniFile nowhere(dir.filePath(QStringLiteral("missing/folder/x.Ini")));
    EXPECT_EQ(nowhere.readString(QStringLiteral("Local"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    try {
        nowhere.writeString(QStringLiteral("Local"), QStringLiteral("K"), QStringLiteral("v"));
        FAIL() << "write to a missing folder must fail";
    } catch (const io::IniError &e) {
        EXPECT_NE(std::string(e.what()).find("x.Ini"), std::string::npos);
    }
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection)
{
    io::IniFile ini(path());
    ini.writeString(QStringLiteral("A"), QStringLiteral("k1"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("A"), QStringLiteral("k2"), QStringLiteral("2"));
    ini.writeString(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("3"));
    // Deletion and erasing also match without regard to case, and must leave the neighbouring key
    // and section B untouched.
    ini.deleteKey(QStringLiteral("a"), QStringLiteral("K1"));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("A"), QStringLiteral("k1")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("A"), QStringLiteral("k2")));
    ini.eraseSection(QStringLiteral("a"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("A")));
    EXPECT_EQ(ini.readString(QStringLiteral("B"), QStringLiteral("k")), QStringLiteral("3"));
}

} // namespace
