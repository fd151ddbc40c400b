/*
 * Saves server settings as a compressed text file, reads them back and turns the lines into a
 * connection target, checking the bytes on disk as well as the values returned. Three helpers
 * bypass the code under test: two move raw bytes and one builds zlib streams, so a fault shared by
 * saving and loading cannot hide itself. Tests that touch the disk use a temporary folder of their
 * own and depend on no other test. The last two cases are pure lookups, from user text to a file
 * name and from a channel name to a port.
 */
#include "platform/io/Gbk.h"
#include "platform/ui/Exceptions.h"
#include "shell/QmServerFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// A failed open is reported but does not stop the test, since the fatal ASSERT macros cannot be
// used in a function that returns a value; the caller then gets an empty array.
QByteArray readAll(const QString &name)
{
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// ASSERT_TRUE requires the void return type and leaves just this helper, so the calling test goes
// on after a failed open. The data reaches the disk when f is destroyed on return.
void writeAll(const QString &name, const QByteArray &data)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A zlib stream made by the library itself, as another program writes it.
QByteArray zlibOf(const QByteArray &data)
{
    // compressBound gives the worst-case length. compress2 then overwrites size with the real one,
    // and the resize below trims the unused tail, which would otherwise break byte comparisons.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    // The level matters: the round-trip test compares whole files with this output, so the saver
    // has to compress to the same bytes.
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), Z_DEFAULT_COMPRESSION);
    out.resize(qsizetype(size));
    return out;
}

} // namespace

TEST(QmServerFile, WritesOneZlibStreamOfBomTextWithCrLfAndReadsItBack)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("总部.cfg"));
    const QStringList lines{QStringLiteral("10.0.0.1; 10.0.0.2"), QStringLiteral("ROIndyHTTPChannel"),
                            QStringLiteral("8029"), QStringLiteral("总部")};
    SaveServerFile(name, lines);
    const QByteArray raw = readAll(name);
    // The mark comes once at the start, and each line, the last one included, ends with CR LF.
    EXPECT_EQ(raw, zlibOf(QByteArray("\xEF\xBB\xBF") + QStringLiteral("10.0.0.1; 10.0.0.2\r\nROIndyHTTPChannel\r\n8029\r\n总部\r\n").toUtf8()));
    EXPECT_EQ(LoadServerFile(name), lines);

    // Reading and writing again gives the same bytes.
    SaveServerFile(name, LoadServerFile(name));
    EXPECT_EQ(readAll(name), raw);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files) == QStringList{QStringLiteral("总部.cfg")});
}

TEST(QmServerFile, ReadsGbkTextWithoutMarkAndEmptyLastLine)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("old.cfg"));
    // Four line ends give four entries: the last CR LF closes the empty company line and does not
    // begin a fifth.
    writeAll(name, zlibOf(io::toGbk(QStringLiteral("服务器一;127.0.0.1\r\nROSynaSuperTCPChannel\r\n8035\r\n\r\n"))));
    const QStringList lines = LoadServerFile(name);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("服务器一;127.0.0.1"), QStringLiteral("ROSynaSuperTCPChannel"),
                                  QStringLiteral("8035"), QString()}));
    // The port is taken from the third line and the company from the fourth, which may be empty
    // but must be present.
    const TServerTarget t = ServerTargetFromLines(lines, name);
    EXPECT_EQ(t.Port, 8035);
    EXPECT_EQ(t.Company, QString());
}

TEST(QmServerFile, MissingFileIsEmptyAndDamagedFilesAreErrors)
{
    QTemporaryDir dir;
    EXPECT_TRUE(LoadServerFile(dir.filePath(QStringLiteral("none.cfg"))).isEmpty());

    const QString bad = dir.filePath(QStringLiteral("bad.cfg"));
    writeAll(bad, "this is not zlib");
    EXPECT_THROW(LoadServerFile(bad), ui::Exception);
    const QByteArray good = zlibOf("a\r\nb\r\n1\r\n\r\n");
    // A zlib stream ends with a four-byte checksum. Cutting three bytes leaves the compressed data
    // whole but the checksum incomplete, so this passes only if the loader insists on a finished
    // stream.
    writeAll(bad, good.left(good.size() - 3));
    EXPECT_THROW(LoadServerFile(bad), ui::Exception);

    // In turn: three lines instead of four, a port that is no number, a port of zero, and one
    // above 65535.
    const struct
    {
        QStringList lines;
    } rows[] = {{{QStringLiteral("h"), QStringLiteral("c"), QStringLiteral("80")}},
                {{QStringLiteral("h"), QStringLiteral("c"), QStringLiteral("x"), QString()}},
                {{QStringLiteral("h"), QStringLiteral("c"), QStringLiteral("0"), QString()}},
                {{QStringLiteral("h"), QStringLiteral("c"), QStringLiteral("70000"), QString()}}};
    for (const auto &r : rows)
        EXPECT_THROW(ServerTargetFromLines(r.lines, bad), ui::Exception) << r.lines.join(u'|').toStdString();
}

TEST(QmServerFile, FailedWriteKeepsTheOldFile)
{
    // A name at the length limit leaves no room for the temporary file beside
    // it, so the write fails whatever the rights of the user.
    QTemporaryDir dir;
    const QString name = dir.filePath(QString(251, u'n') + ServerFileExt);
    const QStringList old{QStringLiteral("a"), QStringLiteral("ROSynaSuperTCPChannel"), QStringLiteral("1"), QString()};
    {
        // Written directly, because SaveServerFile cannot succeed under this name. The inner block
        // closes the file before it is read back.
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(zlibOf(EncodeServerText(old)));
    }
    const QByteArray before = readAll(name);
    EXPECT_THROW(SaveServerFile(name, {QStringLiteral("b")}), ui::Exception);
    EXPECT_EQ(readAll(name), before);
    // Hidden files are counted too, so a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(QmServerFile, NamesFromUserTextStayInTheFolder)
{
    const QString folder = QStringLiteral("/srv/lark");
    const struct
    {
        const char *name;
        const char *file;
    } rows[] = {
        {"10.0.0.1;10.0.0.2", "/srv/lark/10.0.0.1.cfg"},
        {"  acme  ", "/srv/lark/acme.cfg"},
        {"../../etc/passwd", "/srv/lark/___.._etc_passwd.cfg"},
        {".hidden", "/srv/lark/_hidden.cfg"},
        {"a\\b", "/srv/lark/a_b.cfg"},
    };
    // Only the text before the first semicolon counts, with blanks trimmed. Slashes, backslashes
    // and leading dots become underscores, while later dots stay: in "../../etc/passwd" the first
    // three characters turn into "___" and the second ".." is kept.
    for (const auto &r : rows)
        EXPECT_EQ(ServerFileNameFor(folder, QString::fromUtf8(r.name)), QString::fromUtf8(r.file)) << r.name;
    // Nothing usable is left of these: the part before the semicolon is blank, or the name is made
    // of dots alone.
    for (const char *bad : {"", " ; x", "..", "."})
        EXPECT_THROW(ServerFileNameFor(folder, QString::fromUtf8(bad)), ui::Exception) << bad;
}

TEST(QmServerFile, ChannelPorts)
{
    EXPECT_EQ(ServerChannelPort(QStringLiteral("ROSynaSuperTCPChannel")), 8035);
    EXPECT_EQ(ServerChannelPort(QStringLiteral("ROSuperTCPChannel")), 8025);
    EXPECT_EQ(ServerChannelPort(QStringLiteral("ROIndyTCPChannel")), 8020);
    EXPECT_EQ(ServerChannelPort(QStringLiteral("ROIndyHTTPChannel")), 8029);
    // An unknown channel gives 0, a value ServerTargetFromLines refuses as a port.
    EXPECT_EQ(ServerChannelPort(QStringLiteral("Other")), 0);
}
