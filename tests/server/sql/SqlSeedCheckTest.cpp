#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

// The initial-data tables as shipped inside the server: one header line of
// distinct column names, the same number of cells on every row, LF line ends.
// (Whether the table and its columns exist is checked by loading them.)
TEST(SqlSeedCheck, SeedFilesAreWellFormed)
{
    QDirIterator it(QStringLiteral(":/larksrv/seed"), QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".txt")))
            continue;
        ++files;
        SCOPED_TRACE(path.toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        EXPECT_FALSE(raw.contains('\r')) << "CR in a seed file";
        EXPECT_TRUE(raw.endsWith('\n')) << "no line end after the last row";
        int width = -1;
        int lineNo = 0;
        for (const QString &line : QString::fromUtf8(raw).split(u'\n')) {
            ++lineNo;
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const QStringList cells = line.split(u'\t');
            if (width < 0) {
                width = int(cells.size());
                QSet<QString> names;
                for (const QString &c : cells) {
                    EXPECT_FALSE(c.trimmed().isEmpty()) << "empty column name";
                    EXPECT_FALSE(names.contains(c.toLower())) << "column twice: " << c.toStdString();
                    names.insert(c.toLower());
                }
                continue;
            }
            EXPECT_EQ(cells.size(), width) << "line " << lineNo;
        }
        EXPECT_GT(width, 0) << "no header line";
    }
    EXPECT_GT(files, 0);
}
