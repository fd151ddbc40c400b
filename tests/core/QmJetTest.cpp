/*
 * Checks the path from a csv or xlsx file to readable rows, and the creation of tables in a new
 * database file. OpenExcelOrTextFile fills in the connection string and the SELECT, and OpenSource
 * then reads the rows. BuildCreateTableSQL turns field definitions into a statement in one of two
 * dialects, and TQmJet runs such statements and queries. Files live in temporary directories that
 * go away with the test.
 */
#include "TestApp.h"

#include "core/QmJet.h"
#include "platform/db/ClientDataSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// Writes the bytes unchanged, without text mode, so CR LF stays as given; the file is closed when
// the function returns. A failed ASSERT leaves only this helper, and the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(QmJet, TextAndWorkbookConnectionsKeepTheirFormAndReadTheirRows)
{
    ensureTestApp();
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("a.csv"));
    writeFile(csv, "HP001,5\r\nHP002,3\r\n");
    // A leftover Schema.ini that declares a header row. The open call must remove it, or HP001
    // could be taken for a column name; with it gone both lines count as data and the columns are
    // named F1 and up.
    writeFile(dir.filePath(QStringLiteral("Schema.ini")), "[a.csv]\r\nColNameHeader=True\r\n");
    TQmFileConnection connection;
    TQmFileDataSet data;
    EXPECT_EQ(OpenExcelOrTextFile(connection, &data, csv, false), csv);
    EXPECT_EQ(connection.ConnectionString,
              QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + dir.path()
                  + QStringLiteral(";Extended Properties=\"Text;IMEX=1;HDR=NO\";Persist Security Info=False"));
    EXPECT_FALSE(connection.LoginPrompt);
    EXPECT_EQ(data.CommandText, QStringLiteral("SELECT * FROM [a.csv]"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Schema.ini"))));
    data.OpenSource();
    ASSERT_EQ(data.RecordCount(), 2);
    EXPECT_EQ(data.FieldByName(QStringLiteral("F1")).asString(), QStringLiteral("HP001"));

    const QString book = dir.filePath(QStringLiteral("b.xlsx"));
    lxw_workbook *wb = workbook_new(book.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "清单");
    worksheet_write_string(ws, 0, 0, "Hpbh", nullptr);
    worksheet_write_string(ws, 1, 0, "HP009", nullptr);
    // Closing is what writes the workbook to disk and frees it, so it has to come before the file
    // is opened below.
    workbook_close(wb);
    // The same connection and data set are used again, so the workbook's settings must replace
    // those of the text file. The sheet name becomes the table name, and the first row names the
    // columns.
    OpenExcelOrTextFile(connection, &data, book, false);
    EXPECT_TRUE(connection.ConnectionString.contains(QStringLiteral("Data Source=") + book + QStringLiteral(";Extended Properties=\"Excel 8.0;IMEX=1;HDR=YES\"")));
    EXPECT_EQ(data.CommandText, QStringLiteral("SELECT * FROM [清单]"));
    data.OpenSource();
    EXPECT_EQ(data.FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("HP009"));

    // A cancelled file choice changes nothing.
    connection.FileChoice.open = [](const QString &) { return QString(); };
    // With an empty path the file is asked for through FileChoice.open, which here returns an
    // empty name as a cancel does.
    EXPECT_EQ(OpenExcelOrTextFile(connection, &data, QString(), false), QString());
    EXPECT_EQ(data.CommandText, QStringLiteral("SELECT * FROM [清单]"));
}

TEST(QmJet, CreateTableStatementsForBothDialects)
{
    ensureTestApp();
    db::ClientDataSet ds;
    // The size is stored as the scale too, so a BCD field made with 4 and 18 comes out as
    // numeric(18, 4).
    auto def = [](const char *name, db::FieldType type, int size = 0, int precision = 0) {
        db::FieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = type;
        d.size = size;
        d.precision = precision;
        d.scale = size;
        return d;
    };
    ds.FieldDefs = {def("IdenCol", db::FieldType::Integer), def("Hpbh", db::FieldType::WideString, 30),
                    def("BZ", db::FieldType::WideString, 200), def("D_DJ", db::FieldType::BCD, 4, 18),
                    def("IdenGuid", db::FieldType::Guid, 38), def("LinkGuid", db::FieldType::Guid, 38)};
    ds.CreateDataSet();
    EXPECT_EQ(BuildCreateTableSQL(ds, QStringLiteral("T1"), false, QStringLiteral("Chinese_PRC_CI_AS")),
              QStringLiteral("CREATE TABLE T1(\t[IdenCol] Autoincrement(1,1) Primary Key  NOT NULL ,\r\n"
                             "\t[Hpbh] [nvarchar](30) Collate Chinese_PRC_CI_AS  NOT NULL ,\r\n"
                             "\t[BZ] [nvarchar](200) Collate Chinese_PRC_CI_AS  NOT NULL ,\r\n"
                             "\t[D_DJ] numeric(18, 4)  NOT NULL ,\r\n"
                             "\t[IdenGuid] uniqueidentifier  NOT NULL ,\r\n"
                             "\t[LinkGuid] uniqueidentifier) ON [PRIMARY]"));
    // In this dialect the collation and the NOT NULL parts are gone, a text of 30 becomes
    // Char(30), one of 200 becomes Text, and the BCD field becomes Float.
    EXPECT_EQ(BuildCreateTableSQL(ds, QStringLiteral("T1"), true, QString()),
              QStringLiteral("CREATE TABLE T1(\t[IdenCol] Autoincrement(1,1) Primary Key,\r\n\t[Hpbh] Char(30),\r\n"
                             "\t[BZ] Text,\r\n\t[D_DJ] Float,\r\n\t[IdenGuid] uniqueidentifier,\r\n\t[LinkGuid] uniqueidentifier)"));
}

TEST(QmJet, ANewDatabaseTakesTablesAndRows)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Barcode.mdb"));
    CreateJetDatabase(file);
    // Declared after the directory, so it is destroyed before the directory is removed.
    TQmJet jet(file);
    jet.Execute(QStringLiteral("CREATE TABLE T1(\t[IdenCol] Autoincrement(1,1) Primary Key,\r\n\t[Hpbh] Char(30))"));
    // IdenCol is left out so that the database numbers the row itself, starting at 1.
    jet.Execute(QStringLiteral("INSERT INTO T1(Hpbh) VALUES ('HP001')"));
    const db::DataPacket p = jet.Open(QStringLiteral("SELECT IdenCol, Hpbh FROM T1"));
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0][1].toString(), QStringLiteral("HP001"));
    EXPECT_EQ(p.rows[0][0].toDouble(), 1);
}

}  // namespace
