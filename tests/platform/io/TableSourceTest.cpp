/*
 * Checks that workbooks and text files come back as typed tables, and that the callers' SELECT
 * statements run on them. Tests build their input in a temporary folder with libxlsxwriter, a
 * Python script, raw bytes or hand-written XML parts, open it through openTableSource, and read a
 * sheet or file by name. The cell helper turns a value into text, so one comparison covers both
 * value and NULL. The goods rows are shared: the new and the old workbook formats are held to the
 * same expectations, apart from booleans.
 */
#include "platform/io/Gbk.h"
#include "platform/io/TableSource.h"
#include "platform/io/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// The file is closed when f goes out of scope, so it can be opened for reading right after the
// call. A failed ASSERT ends this helper only, not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Cells as the test reads them back: text, shortest numbers, dates as yyyy-MM-dd.
QString cell(const db::DataPacket &p, size_t row, const char *column)
{
    const int c = p.fieldIndex(QString::fromUtf8(column));
    // The index is -1 for an unknown column and would turn into a huge number in the cast below.
    // The marker text makes the comparison fail with a readable message instead.
    if (c < 0)
        return QStringLiteral("<no column>");
    const db::Variant &v = p.rows.at(row).at(size_t(c));
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.type() == db::VarType::DateTime)
        return v.toQDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    // Fifteen significant digits print a 13-digit barcode such as 6923456000018 in full, without
    // an exponent, and still show 12.5 and 3 in their short form.
    if (v.type() == db::VarType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    if (v.type() == db::VarType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

// The goods rows every workbook kind holds (goodsBook and its .xls twin):
// two sheets, six typed columns, empty cells as NULL. FreeXL reports the
// booleans of an .xls as integers, so there they read 1 and 0.
void expectGoodsRows(io::TableSource &source, bool booleansAsNumbers = false)
{
    // Sheet names are listed in workbook order and without the "$" suffix, while the read below
    // uses the suffix and must reach the same sheet.
    EXPECT_EQ(source.tableNames(), (QStringList{QStringLiteral("商品"), QStringLiteral("Sheet2")}));
    const db::DataPacket p = source.readTable(QStringLiteral("商品$"));
    // These two ASSERTs guard the fixed indexes used further down. They return from this helper,
    // not from the calling test.
    ASSERT_EQ(p.rows.size(), 2u);
    ASSERT_EQ(p.fields.size(), 6);
    EXPECT_EQ(p.fields[2].type, db::FieldType::Float);
    EXPECT_EQ(p.fields[3].type, db::FieldType::DateTime);
    EXPECT_EQ(p.fields[4].type, booleansAsNumbers ? db::FieldType::Float : db::FieldType::Boolean);
    // "<null>" marks the two cells that are never written: the last column of the first row and
    // the date of the second.
    QStringList expected[] = {
        {"HP001", "农夫山泉", "12.5", "2026-03-15", "true", "<null>"},
        {"6923456000032", "康师傅, \"冰红茶\"", "3", "<null>", "false", "末列"},
    };
    if (booleansAsNumbers) {
        expected[0][4] = QStringLiteral("1");
        expected[1][4] = QStringLiteral("0");
    }
    const char *cols[] = {"Hpbh", "名称", "S_SLUnit", "日期", "赠品", "备注"};
    for (size_t r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(cell(p, r, cols[c]), expected[r][c]) << r << " " << cols[c];
}

// Gives each test its own folder, removed with the fixture, so fixed file names cannot clash
// between tests.
class TableSourceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    // A workbook of goods rows: code, name, quantity, date, flag, an empty cell.
    QString goodsBook(const char *name, bool inlineStrings)
    {
        const QString file = path(name);
        lxw_workbook_options options{};
        // In constant memory mode libxlsxwriter puts strings into the cells instead of the shared
        // string table, which gives the reader the other storage form. That mode also needs cells
        // written row by row, as is done below.
        options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
        lxw_workbook *wb = workbook_new_opt(file.toUtf8().constData(), &options);
        lxw_worksheet *ws = workbook_add_worksheet(wb, "商品");
        lxw_format *date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        const char *heads[] = {"Hpbh", "名称", "S_SLUnit", "日期", "赠品", "备注"};
        for (int c = 0; c < 6; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), heads[c], nullptr);
        worksheet_write_string(ws, 1, 0, "HP001", nullptr);
        worksheet_write_string(ws, 1, 1, "农夫山泉", nullptr);
        worksheet_write_number(ws, 1, 2, 12.5, nullptr);
        lxw_datetime d{2026, 3, 15, 0, 0, 0};
        // A workbook stores a date as a plain number, and only the number format marks it as a
        // date. Without the format argument the column would hold ordinary numbers.
        worksheet_write_datetime(ws, 1, 3, &d, date);
        worksheet_write_boolean(ws, 1, 4, 1, nullptr);
        // The barcode is written as a string, so the column holds text in both rows. Column 3 is
        // skipped in this row and column 5 in the one before; those are the empty cells the shared
        // check expects.
        worksheet_write_string(ws, 2, 0, "6923456000032", nullptr);
        worksheet_write_string(ws, 2, 1, "康师傅, \"冰红茶\"", nullptr);
        worksheet_write_number(ws, 2, 2, 3, nullptr);
        worksheet_write_boolean(ws, 2, 4, 0, nullptr);
        worksheet_write_string(ws, 2, 5, "末列", nullptr);
        workbook_add_worksheet(wb, "Sheet2");
        // The file is written only by this call, which also frees the workbook. EXPECT is used
        // because ASSERT cannot return from a function that has a result.
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return file;
    }
};

TEST_F(TableSourceTest, WorkbooksComeBackWithNamesTypesAndEmptyCells)
{
    for (bool inlineStrings : {false, true}) {
        SCOPED_TRACE(inlineStrings ? "inline strings" : "shared strings");
        const QString file = goodsBook(inlineStrings ? "inline.xlsx" : "shared.xlsx", inlineStrings);
        // The temporary source lives until the end of this full expression, so the reference stays
        // valid for the whole check.
        expectGoodsRows(*io::openTableSource(file));
    }
}

// The same goods rows in the old binary workbook format, written by Debian's
// xlwt (python3-xlwt): strings, numbers, a formatted date, booleans, an
// empty cell and a second sheet.
TEST_F(TableSourceTest, OldBinaryWorkbooksComeBackLikeNewOnes)
{
    const QString file = path("goods.xls");
    const QString script = QStringLiteral(R"py(
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('商品')
for c, h in enumerate(['Hpbh', '名称', 'S_SLUnit', '日期', '赠品', '备注']):
    ws.write(0, c, h)
date = xlwt.easyxf(num_format_str='yyyy-mm-dd')
ws.write(1, 0, 'HP001'); ws.write(1, 1, '农夫山泉'); ws.write(1, 2, 12.5)
ws.write(1, 3, datetime.date(2026, 3, 15), date); ws.write(1, 4, True)
ws.write(2, 0, '6923456000032'); ws.write(2, 1, '康师傅, "冰红茶"'); ws.write(2, 2, 3)
ws.write(2, 4, False); ws.write(2, 5, '末列')
wb.add_sheet('Sheet2')
wb.save(sys.argv[1])
)py");
    QProcess py;
    // The script goes in as one argument without a shell, so its quotes need no escaping. With -c,
    // the file path after it arrives as sys.argv[1].
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    // This is false when Python cannot be started or runs longer than 30 seconds. A missing xlwt
    // module shows up in the exit code instead, with Python's own message printed.
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();

    auto source = io::openTableSource(file);
    expectGoodsRows(*source, true);
    // The callers' SQL runs on it as on a new workbook.
    const db::DataPacket one = io::queryTable(*source, QStringLiteral("SELECT * FROM [商品$] WHERE Hpbh='HP001'"));
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(cell(one, 0, "名称"), QStringLiteral("农夫山泉"));
}

TEST_F(TableSourceTest, HeaderlessSheetsNameTheirColumnsAndMixedColumnsFollowTheMode)
{
    const QString file = path("mixed.xlsx");
    lxw_workbook *wb = workbook_new(file.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    // Column one holds a number and then a text, column two only numbers. The same file is read
    // twice below, with different rules for the mixed column.
    worksheet_write_number(ws, 0, 0, 6923456000018, nullptr);
    worksheet_write_number(ws, 0, 1, 5, nullptr);
    worksheet_write_string(ws, 1, 0, "HP002", nullptr);
    worksheet_write_number(ws, 1, 1, 7, nullptr);
    workbook_close(wb);

    io::SourceOptions text;
    // Without a header the first row is data, which is why two rows are expected and the columns
    // get the names F1, F2 and so on.
    text.header = false;
    text.mode.mixedAsText = true;
    db::DataPacket p = io::openTableSource(file, text)->readTable(QStringLiteral("Sheet1"));
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.fields[0].name, QStringLiteral("F1"));
    EXPECT_EQ(p.fields[0].type, db::FieldType::WideString);
    // Turned into text, the number must keep all 13 digits and not become an exponent form.
    EXPECT_EQ(cell(p, 0, "F1"), QStringLiteral("6923456000018"));
    EXPECT_EQ(cell(p, 1, "F1"), QStringLiteral("HP002"));
    // Text mode affects only columns that really mix types; one with nothing but numbers stays
    // Float.
    EXPECT_EQ(p.fields[1].type, db::FieldType::Float);

    // Without the text mode the first row decides and a text there reads NULL.
    io::SourceOptions guess = text;
    guess.mode = {1, false};
    p = io::openTableSource(file, guess)->readTable(QStringLiteral("Sheet1"));
    // The number in row one makes the column Float, and "HP002" has no value of that type.
    EXPECT_EQ(p.fields[0].type, db::FieldType::Float);
    EXPECT_EQ(cell(p, 1, "F1"), QStringLiteral("<null>"));
}

TEST_F(TableSourceTest, TextInGbkAndUtf8ReadsTheSame)
{
    // The quoted name contains a comma, so splitting at each comma would shift the quantity into a
    // fourth cell.
    const QString text = QStringLiteral("Hpbh,名称,S_SLUnit\r\nHP001,\"农夫山泉, 550ml\",5\r\nHP002,冰红茶,2.5\r\n");
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {
        {"utf8.csv", text.toUtf8()},
        {"bom.csv", "\xEF\xBB\xBF" + text.toUtf8()},
        {"gbk.csv", io::toGb18030(text)},
    };
    // The reader is given no encoding; it has to work it out from the bytes, with or without a
    // byte order mark.
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        writeFile(path(f.name), f.bytes);
        // A text file holds a single table, addressed here by its own file name.
        const db::DataPacket p = io::openTableSource(path(f.name))->readTable(QString::fromUtf8(f.name));
        ASSERT_EQ(p.rows.size(), 2u);
        EXPECT_EQ(cell(p, 0, "名称"), QStringLiteral("农夫山泉, 550ml"));
        EXPECT_EQ(cell(p, 1, "名称"), QStringLiteral("冰红茶"));
        EXPECT_EQ(p.fields[2].type, db::FieldType::Float);
        EXPECT_EQ(cell(p, 1, "S_SLUnit"), QStringLiteral("2.5"));
    }
}

TEST_F(TableSourceTest, SchemaIniDescribesFixedAndDelimitedFiles)
{
    // Both columns are 20 characters wide. The code is padded to 20, so the quantity starts at
    // offset 20; the second line ends right after "12" and must still be read.
    writeFile(path("ck.txt"), QByteArray("6923456000018       3                   \r\nHP002               12\r\n"));
    // Widths of 6, 15 and 5 place the cells at offsets 0, 6 and 21, with no separator between
    // "000001" and "HP001".
    writeFile(path("Database.txt"), QByteArray("000001HP001          5    \r\n"));
    writeFile(path("plain.txt"), QByteArray("Hpbh,S_SLUnit\r\n00123,5\r\n"));
    // The description sits in the same folder as the data, with one section for each file name.
    // The open calls below pass only the data file's path, so the source has to find it there.
    writeFile(path("Schema.ini"), QByteArray("[ck.txt]\r\nFormat=FixedLength\r\nColNameHeader=False\r\nImportMixedTypes=Text\r\n"
                                             "Col1=Hpbh Text Width 20\r\nCol2=S_SLUnit Text Width 20\r\n"
                                             "[Database.txt]\r\nFormat=FixedLength\r\nColNameHeader=False\r\n"
                                             "Col1=ID Text Width 6\r\nCol2=Hpbh Text Width 15\r\nCol3=S_SLUnit Text Width 5\r\n"
                                             "[plain.txt]\r\nFormat=Delimited(,)\r\nColNameHeader=True\r\nImportMixedTypes=Text\r\n"));
    db::DataPacket p = io::openTableSource(path("ck.txt"))->readTable(QStringLiteral("ck.txt"));
    ASSERT_EQ(p.rows.size(), 2u);
    // The padding blanks are trimmed from the cell.
    EXPECT_EQ(cell(p, 0, "Hpbh"), QStringLiteral("6923456000018"));
    EXPECT_EQ(cell(p, 0, "S_SLUnit"), QStringLiteral("3"));
    EXPECT_EQ(cell(p, 1, "S_SLUnit"), QStringLiteral("12"));
    p = io::openTableSource(path("Database.txt"))->readTable(QStringLiteral("Database.txt"));
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(cell(p, 0, "ID"), QStringLiteral("000001"));
    EXPECT_EQ(cell(p, 0, "Hpbh"), QStringLiteral("HP001"));
    EXPECT_EQ(cell(p, 0, "S_SLUnit"), QStringLiteral("5"));
    // Every column as text: a code keeps its leading zeros.
    p = io::openTableSource(path("plain.txt"))->readTable(QStringLiteral("plain.txt"));
    EXPECT_EQ(cell(p, 0, "Hpbh"), QStringLiteral("00123"));
}

TEST_F(TableSourceTest, TheSqlOfTheCallersRunsOnASheet)
{
    auto source = io::openTableSource(goodsBook("q.xlsx", false));
    db::DataPacket p = io::queryTable(*source, QStringLiteral("SELECT * FROM [商品$]"));
    EXPECT_EQ(p.rows.size(), 2u);
    // Keywords in lower case are accepted, and the comparison ignores case: 'hp001' finds the row
    // stored as HP001.
    p = io::queryTable(*source, QStringLiteral("select Hpbh, S_SLUnit from [商品$] where Hpbh='hp001'"));
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.fields.size(), 2);
    EXPECT_EQ(cell(p, 0, "S_SLUnit"), QStringLiteral("12.5"));
    // The unquoted 3 is compared as a number with the Float column, and only the second goods row
    // matches.
    p = io::queryTable(*source, QStringLiteral("SELECT * FROM [商品$] WHERE S_SLUnit=3"));
    ASSERT_EQ(p.rows.size(), 1u);
    // A completely empty sheet is a table with no rows, not an error.
    EXPECT_EQ(io::queryTable(*source, QStringLiteral("SELECT * FROM [Sheet2$]")).rows.size(), 0u);
    writeFile(path("g.csv"), "Hpbh,S_SLUnit\r\nHP001,1\r\nhp001,2\r\nHP002,3\r\n");
    p = io::queryTable(*io::openTableSource(path("g.csv")), QStringLiteral("SELECT Hpbh FROM [g.csv] GROUP BY Hpbh"));
    // Grouping ignores case too: HP001 and hp001 fall into one group, which leaves HP002 as the
    // second row.
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(cell(p, 1, "Hpbh"), QStringLiteral("HP002"));
    // Statements other than SELECT and unknown table names are both reported as TableError.
    EXPECT_THROW(io::queryTable(*source, QStringLiteral("DELETE FROM [商品$]")), io::TableError);
    EXPECT_THROW(io::queryTable(*source, QStringLiteral("SELECT * FROM [nope]")), io::TableError);
}

TEST_F(TableSourceTest, BadFilesGiveAMessageThatSaysWhatIsWrong)
{
    // The file starts with the zip signature but has no archive behind it, so a look at the first
    // bytes alone would accept it.
    writeFile(path("damaged.xlsx"), QByteArray("PK\x03\x04 this is not really a zip file"));
    // An Office workbook with a password is stored in a compound file instead of a zip, and this
    // is the signature of such a file, padded to 512 bytes.
    writeFile(path("locked.xlsx"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));
    writeFile(path("damaged.xls"), QByteArray(700, 'x'));
    writeFile(path("damaged.mdb"), QByteArray(700, 'x'));
    // Adds a NUL after both capital H letters. The length 2 is needed, since otherwise the literal
    // would end at its NUL and nothing would change.
    writeFile(path("utf16.txt"), QStringLiteral("Hpbh\r\nHP001\r\n").toUtf8().replace("H", QByteArray("H\0", 2)));
    // 0x81 cannot begin a UTF-8 character, and the space after it cannot complete a GBK one, so
    // neither reading fits.
    writeFile(path("binary.txt"), QByteArray("\x81\x20\xFF\xFE\x80", 5));
    const struct {
        const char *file;
        const char *says;
    } cases[] = {
        {"damaged.xlsx", "not a workbook or is damaged"}, {"locked.xlsx", "protected by a password"},
        {"damaged.xls", "not a workbook or is damaged"},  {"damaged.mdb", "not an Access database"},
        {"utf16.txt", "unknown encoding"},                {"binary.txt", "unknown encoding"},
        {"missing.xlsx", "does not exist"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        try {
            auto source = io::openTableSource(path(c.file));
            // Opening, listing and reading share one try block, so the error may come from
            // whichever step notices the damage. value(0) gives an empty name when there are no
            // tables, where an index would be out of range.
            source->readTable(source->tableNames().value(0));
            // Records the failure without leaving the loop, so the remaining files are still
            // tried.
            ADD_FAILURE() << "no error";
        } catch (const io::TableError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.says))) << e.message().toStdString();
        }
    }
}

// Cells as other writers than ours store them: elements under a namespace
// prefix, texts in runs with phonetic guides, inline and formula texts,
// errors, the 1904 date system, cells and rows without references.
TEST_F(TableSourceTest, EveryKindOfCellReadsAsItsValue)
{
    const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    // Cells without a reference take the place after the one before: "NoRef" follows G1 and so
    // lands in column H, as does the 7 below it. The row without a number follows row 2 and
    // becomes row 3. Row 5 has only a styled empty cell and must not add a data row. The I2 cell
    // claims to be a number by having no type, yet holds "n/a", which has to come back as text.
    const QByteArray sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><x:worksheet xmlns:x=\"" + ns + "\"><x:sheetData>"
        "<x:row r=\"1\">"
        "<x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" t=\"s\"><x:v>1</x:v></x:c>"
        "<x:c r=\"C1\" t=\"inlineStr\"><x:is><x:t>Inline</x:t></x:is></x:c><x:c r=\"D1\" t=\"str\"><x:v>Formula</x:v></x:c>"
        "<x:c r=\"E1\" t=\"str\"><x:v>Flag</x:v></x:c><x:c r=\"F1\" t=\"str\"><x:v>Error</x:v></x:c>"
        "<x:c r=\"G1\" t=\"str\"><x:v>Date</x:v></x:c><x:c t=\"str\"><x:v>NoRef</x:v></x:c>"
        "<x:c r=\"I1\" t=\"str\"><x:v>Odd</x:v></x:c></x:row>"
        "<x:row r=\"2\">"
        "<x:c r=\"A2\" t=\"s\"><x:v>2</x:v></x:c><x:c r=\"B2\"><x:v>12.5</x:v></x:c>"
        "<x:c r=\"C2\" t=\"inlineStr\"><x:is><x:r><x:t>红</x:t></x:r><x:r><x:rPr><x:b/></x:rPr><x:t xml:space=\"preserve\">茶 </x:t></x:r></x:is></x:c>"
        "<x:c r=\"D2\" t=\"str\"><x:f>A2&amp;\"!\"</x:f><x:v>a&lt;b</x:v></x:c><x:c r=\"E2\" t=\"b\"><x:v>1</x:v></x:c>"
        "<x:c r=\"F2\" t=\"e\"><x:v>#DIV/0!</x:v></x:c><x:c r=\"G2\" s=\"1\"><x:v>44634</x:v></x:c>"
        "<x:c><x:v>7</x:v></x:c><x:c r=\"I2\"><x:v>n/a</x:v></x:c></x:row>"
        "<x:row><x:c r=\"A3\" t=\"s\"><x:v>3</x:v></x:c><x:c r=\"B3\" s=\"1\"/><x:c r=\"E3\" t=\"b\"><x:v>0</x:v></x:c></x:row>"
        "<x:row r=\"5\"><x:c r=\"A5\" s=\"1\"/></x:row>"
        "</x:sheetData></x:worksheet>";
    // Cells of type "s" refer to these entries by position, from 0. Entry 2 joins its two runs
    // into 康师傅 and must leave out the phonetic "kang"; entry 3 must be unescaped to A&B.
    const QByteArray strings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + ns + "\">"
        "<si><t>Code</t></si><si><t>Price</t></si>"
        "<si><r><t>康</t></r><r><t>师傅</t></r><rPh sb=\"0\" eb=\"1\"><t>kang</t></rPh></si>"
        "<si><t>A&amp;B</t></si></sst>";
    // A cell's s="1" picks the second xf, whose format 164 is a date pattern. That is all that
    // makes G2 a date; B2 has no style and stays a number.
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + ns + "\">"
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
    // With date1904 set, day 0 is 1904-01-01, so 44634 means 2026-03-15. Counted in the 1900
    // system the same number would give 2022-03-14, 1462 days earlier.
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + ns + "\" xmlns:r=\""
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr date1904=\"1\"/>"
        "<sheets><sheet name=\"Kinds\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // The sheet list carries only the id rId1; this part maps it to the sheet's path, which is
    // relative to the xl folder.
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const QString file = path("kinds.xlsx");
    // The archive has no [Content_Types].xml, so the reader must find its parts without one.
    io::writeZipArchive(file, {{QStringLiteral("xl/workbook.xml"), workbook},
                               {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
                               {QStringLiteral("xl/styles.xml"), styles},
                               {QStringLiteral("xl/sharedStrings.xml"), strings},
                               {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});

    const db::DataPacket p = io::openTableSource(file)->readTable(QStringLiteral("Kinds"));
    ASSERT_EQ(p.fields.size(), 9);
    // Only rows 2 and 3 count as data: row 1 gives the names, row 4 is absent and row 5 has no
    // values.
    ASSERT_EQ(p.rows.size(), 2u);
    const struct {
        const char *column;
        db::FieldType type;
        const char *first, *second;
    } cases[] = {
        {"Code", db::FieldType::WideString, "康师傅", "A&B"},
        {"Price", db::FieldType::Float, "12.5", "<null>"},
        {"Inline", db::FieldType::WideString, "红茶 ", "<null>"},
        {"Formula", db::FieldType::WideString, "a<b", "<null>"},
        {"Flag", db::FieldType::Boolean, "true", "false"},
        {"Error", db::FieldType::WideString, "<null>", "<null>"},
        {"Date", db::FieldType::DateTime, "2026-03-15", "<null>"},
        {"NoRef", db::FieldType::Float, "7", "<null>"},
        {"Odd", db::FieldType::WideString, "n/a", "<null>"},
    };
    // A column with nothing but an error value has no type to go by and comes back as WideString
    // with NULLs. For the formula cell the stored result a<b is read, not the formula.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(p.fields[p.fieldIndex(QString::fromUtf8(c.column))].type, c.type);
        EXPECT_EQ(cell(p, 0, c.column), QString::fromUtf8(c.first));
        EXPECT_EQ(cell(p, 1, c.column), QString::fromUtf8(c.second));
    }

    // A damaged part says which one it is.
    io::writeZipArchive(file, {{QStringLiteral("xl/workbook.xml"), workbook},
                               {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
                               {QStringLiteral("xl/worksheets/sheet1.xml"), sheet.left(sheet.size() / 2)}});
    // The archive now holds the first half of the sheet's XML and neither styles nor shared
    // strings. The message must still name the sheet, not one of the absent parts.
    try {
        io::openTableSource(file)->readTable(QStringLiteral("Kinds"));
        ADD_FAILURE() << "no error";
    } catch (const io::TableError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("is damaged: xl/worksheets/sheet1.xml"))) << e.message().toStdString();
    }
}

TEST_F(TableSourceTest, ASheetWithoutHeaderRowIsRefusedAndALargeOneComesBackWhole)
{
    const QString blank = path("blankhead.xlsx");
    lxw_workbook *wb = workbook_new(blank.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    // Only A2 is filled, so the header row is blank while data follows. Unlike a wholly empty
    // sheet, this is refused, because there are no names for the columns.
    worksheet_write_string(ws, 1, 0, "HP001", nullptr);
    workbook_close(wb);
    EXPECT_THROW(io::openTableSource(blank)->readTable(QStringLiteral("Sheet1")), io::TableError);

    const QString big = path("big.xlsx");
    lxw_workbook_options options{};
    // Keeps the writer from holding all 100000 rows in memory, on condition that the rows are
    // written in ascending order, as the loop does.
    options.constant_memory = LXW_TRUE;
    wb = workbook_new_opt(big.toUtf8().constData(), &options);
    ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 0, 0, "Hpbh", nullptr);
    worksheet_write_string(ws, 0, 1, "S_SLUnit", nullptr);
    for (lxw_row_t r = 1; r <= 100000; ++r) {
        // The codes repeat, running from HP001 to HP151: r = 150 gives HP151 and r = 151 starts
        // again at HP001. The temporary byte array lives until the call returns, so the pointer is
        // valid throughout it.
        worksheet_write_string(ws, r, 0, QStringLiteral("HP%1").arg(r % 151 + 1, 3, 10, QLatin1Char('0')).toUtf8().constData(), nullptr);
        worksheet_write_number(ws, r, 1, r, nullptr);
    }
    workbook_close(wb);
    const db::DataPacket p = io::openTableSource(big)->readTable(QStringLiteral("Sheet1"));
    ASSERT_EQ(p.rows.size(), 100000u);
    // Index 99999 is the last data row, written with r = 100000; finding that value there shows
    // that no row was dropped or shifted on the way.
    EXPECT_EQ(cell(p, 99999, "S_SLUnit"), QStringLiteral("100000"));
}

}  // namespace
