// The grid export of the print menu: files as the grid shows its rows, the
// workbook's title rows and merges, the barcode-label counts.
#include "TestApp.h"

#include "core/QmApplicationFx.h"
#include "core/QmGridExport.h"
#include "core/SysPublicReport.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/grid/DataGrid.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A bar in a column title separates levels, so the deepest title, with three parts, sets the
// number of title rows.
TEST(GridExport, TitleLevelsMergeEqualNeighboursAndShortTitlesDownwards)
{
    const QStringList titles{QStringLiteral("编号"), QStringLiteral("金额|本币"), QStringLiteral("金额|外币"), QStringLiteral("数量|库存|可用"),
                             QStringLiteral("数量|库存|占用"), QStringLiteral("备注")};
    EXPECT_EQ(GridTitleRows(titles), 3);
    // Each merge reads first row, first column, last row, last column, text, counted from 0. The
    // one-level title in column 0 runs down rows 0 to 2, while its two-level neighbours share row
    // 0 over columns 1 and 2. Single cells, such as the third-level titles, give no merge.
    const std::vector<TTitleMerge> expected{
        {0, 0, 2, 0, QStringLiteral("编号")}, {0, 1, 0, 2, QStringLiteral("金额")}, {0, 3, 0, 4, QStringLiteral("数量")},
        {0, 5, 2, 5, QStringLiteral("备注")}, {1, 1, 2, 1, QStringLiteral("本币")}, {1, 2, 2, 2, QStringLiteral("外币")},
        {1, 3, 1, 4, QStringLiteral("库存")},
    };
    EXPECT_EQ(GridTitleMerges(titles), expected);
    EXPECT_TRUE(GridTitleMerges({QStringLiteral("A"), QStringLiteral("B")}).empty());
}

TEST(GridExport, FilesHoldTheVisibleColumnsOfEveryRow)
{
    ensureTestApp();
    // The data set, the source and the grid are declared in this order because each one points to
    // the one before; destruction runs in reverse, so the grid goes first.
    db::ClientDataSet ds;
    db::DataPacket p;
    db::FieldDef a, b, c;
    a.name = QStringLiteral("Hpbh");
    a.type = db::FieldType::String;
    a.size = 20;
    b.name = QStringLiteral("Hpmc");
    b.type = db::FieldType::WideString;
    b.size = 40;
    c.name = QStringLiteral("J_JE");
    c.type = db::FieldType::Float;
    p.fields = {a, b, c};
    // The comma inside the first name is there to force quoting in the CSV file.
    p.rows = {{db::Variant("H1"), db::Variant("衬衫, 白"), db::Variant(12.5)}, {db::Variant("H2"), db::Variant("帽子"), db::Variant(3.0)}};
    ds.SetData(p);
    // The cursor starts on the second row so that the check after the exports can tell a restored
    // position from one left at the first row.
    ds.setRecNo(2);
    db::DataSource src;
    src.setDataSet(&ds);
    grid::DataGrid g;
    g.setDataSource(&src);
    std::vector<grid::GridColumn> cols(3);
    cols[0].fieldName = QStringLiteral("Hpbh");
    cols[0].title = QStringLiteral("商品|编号");
    cols[1].fieldName = QStringLiteral("Hpmc");
    cols[1].title = QStringLiteral("商品|名称");
    cols[2].fieldName = QStringLiteral("J_JE");
    cols[2].title = QStringLiteral("金额");
    // The hidden column must be missing from the titles and from the rows of the files.
    cols[2].visible = false;
    g.setColumns(cols);
    QTemporaryDir dir;
    const struct {
        TGridExportType type;
        const char *expected;
    } cases[] = {
        {TGridExportType::Text, "商品 编号\t商品 名称\r\nH1\t衬衫, 白\r\nH2\t帽子\r\n"},
        {TGridExportType::Csv, "\xEF\xBB\xBF商品 编号,商品 名称\r\nH1,\"衬衫, 白\"\r\nH2,帽子\r\n"},
    };
    // Text and CSV are compared byte for byte: the title's bar becomes a space, lines end in CR
    // LF, and only the CSV begins with the UTF-8 byte order mark. The file is read without text
    // mode, so line ends are not translated.
    for (const auto &c : cases) {
        const QString name = dir.filePath(QStringLiteral("g.") + GridExportExtension(c.type));
        ExportGridToFile(g, name, c.type);
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(c.expected)) << name.toStdString();
    }
    // These formats are only sampled: a minimum size for each, plus one known cell for HTML and
    // RTF.
    for (TGridExportType t : {TGridExportType::Html, TGridExportType::Rtf, TGridExportType::Excel}) {
        const QString name = dir.filePath(QStringLiteral("g.") + GridExportExtension(t));
        ExportGridToFile(g, name, t);
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray body = f.readAll();
        EXPECT_GT(body.size(), 40) << name.toStdString();
        if (t == TGridExportType::Html)
            EXPECT_TRUE(body.contains("<td>衬衫, 白</td>"));
        if (t == TGridExportType::Rtf)
            EXPECT_TRUE(body.contains("\\intbl H2\\cell"));
    }
    EXPECT_EQ(ds.RecNo(), 2) << "the grid's row stays where it was";
    EXPECT_THROW(ExportGridToFile(g, dir.filePath(QStringLiteral("no/such/dir/g.txt")), TGridExportType::Text), std::exception);
}

TEST(BarcodeLabels, CountsAndSerialSuffixes)
{
    // With the flag set, the number after the star is the pack size and a part pack still needs a
    // label: 25 / 12 gives 3, 24 / 12 gives 2. Without the flag each piece counts, so 25 stays 25.
    // With an empty text 7.9 is cut to 7.
    const struct {
        double qty;
        const char *ggxh;
        bool byGgxh;
        int labels;
    } counts[] = {{25, "1*12", true, 3}, {25, "1*12", false, 25}, {24, "1*12", true, 2}, {7.9, "", true, 7}, {5, "1*1", true, 5}, {0, "1*6", true, 0}};
    for (const auto &c : counts)
        EXPECT_EQ(BarcodeLabelCount(c.qty, QString::fromUtf8(c.ggxh), c.byGgxh), c.labels) << c.qty << ' ' << c.ggxh;
    // The last argument is the serial's width: 17 in four digits is appended as 0017, and a width
    // of 0 appends nothing.
    EXPECT_EQ(BarcodeWithSerial(QStringLiteral("690123"), 17, 4), QStringLiteral("6901230017"));
    EXPECT_EQ(BarcodeWithSerial(QStringLiteral("690123"), 17, 0), QStringLiteral("690123"));
}

}  // namespace
