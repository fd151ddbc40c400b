/*
 * Prints shop receipts from in-memory datasets to a temporary file and compares what is read back
 * with the expected lines or bytes. The fixture fills the bill header, its lines, their
 * colour/size rows and the shop options, then gives the printer layout strings in which @ names a
 * value and # marks a gap. Whole receipts go through QmDirectPrintPosBill, while
 * QmDirectPrintExpString expands one layout string and returns it. Receipts are appended to the
 * same file, so a test that must see later ones alone removes it first.
 */
#include "support/TestPaths.h"
#include "TestApp.h"

#include "core/QmPrint.h"
#include "platform/db/ClientDataSet.h"
#include "platform/io/Gbk.h"
#include "platform/ui/MessageBox.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

db::FieldDef def(const char *name, db::FieldType type, int size = 0)
{
    db::FieldDef d;
    d.name = QString::fromLatin1(name);
    d.type = type;
    d.size = size;
    return d;
}

void row(db::ClientDataSet &ds, std::initializer_list<std::pair<const char *, db::Variant>> values)
{
    ds.Append();
    for (const auto &[name, value] : values)
        ds.FieldByName(QLatin1String(name)).setValue(value);
    ds.Post();
}

const auto S = db::FieldType::WideString;
const auto F = db::FieldType::Float;

// A retail bill of two lines, the first of a colour/size article, paid by card
// and by phone, that earned points; the receipt goes to a file.
class ReceiptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApp();
        option.FieldDefs = {def("BillTitle1", S, 50), def("BillTitle2", S, 50), def("BillTitle3", S, 50),
                            def("IsZoomTitle", db::FieldType::Boolean), def("BillFoot1", S, 50), def("BillFoot2", S, 50),
                            def("BillFoot3", S, 50), def("BillFoot4", S, 50), def("PrintBlankBrow", db::FieldType::Integer)};
        option.CreateDataSet();
        // BillTitle3 and BillFoot2 to BillFoot4 get no value and leave no line on the expected
        // receipt. PrintBlankBrow of 2 becomes the two empty lines after the footer.
        row(option, {{"BillTitle1", QStringLiteral("乐客超市")}, {"BillTitle2", QStringLiteral("欢迎光临")},
                     {"IsZoomTitle", false}, {"BillFoot1", QStringLiteral("谢谢惠顾")}, {"PrintBlankBrow", 2}});
        header.FieldDefs = {def("BillNo", S, 30), def("J_JEHSSUM", F), def("J_FkLos", F), def("S_SLSUM", F), def("JF", F),
                            def("JFDec9", F), def("J_JFDis9", F), def("Jf", F), def("JfDec", F), def("J_Bank", F),
                            def("J_IDCard", F), def("J_WXPay", F), def("J_Card", F)};
        header.CreateDataSet();
        // The figures agree with the two lines: 70.0 + 1.8 = 71.8, and less the 1.8 in J_FkLos
        // that leaves the 70.0 paid as 50.0 and 20.0.
        row(header, {{"BillNo", QStringLiteral("0000-XS20260101")}, {"J_JEHSSUM", 71.8}, {"J_FkLos", 1.8}, {"S_SLSUM", 3.0},
                     {"JF", 10.0}, {"JFDec9", 0.0}, {"Jf", 10.0}, {"JfDec", 0.0}, {"J_Bank", 50.0}, {"J_IDCard", 0.0},
                     {"J_WXPay", 20.0}, {"J_Card", 0.0}});
        lines.FieldDefs = {def("IdenGuid", S, 10), def("Hpmc", S, 50), def("S_SL", F), def("D_DJ", F), def("ZK", F), def("J_JE", F)};
        lines.CreateDataSet();
        row(lines, {{"IdenGuid", QStringLiteral("L1")}, {"Hpmc", QStringLiteral("纯棉T恤")}, {"S_SL", 2.0}, {"D_DJ", 35.0},
                    {"ZK", 0.0}, {"J_JE", 70.0}});
        // ZK works as a percentage: 2.0 at 90 gives 1.8, and the price prints as 2/90. A ZK of 0,
        // as in the first line, prints the price alone.
        row(lines, {{"IdenGuid", QStringLiteral("L2")}, {"Hpmc", QStringLiteral("农夫山泉")}, {"S_SL", 1.0}, {"D_DJ", 2.0},
                    {"ZK", 90.0}, {"J_JE", 1.8}});
        rag.FieldDefs = {def("BillMxGuid", S, 10), def("ColorName", S, 20), def("SizeName", S, 20), def("S_SL", F)};
        rag.CreateDataSet();
        // The blank after the colour is trimmed in print.
        row(rag, {{"BillMxGuid", QStringLiteral("L1")}, {"ColorName", QStringLiteral("红 ")}, {"SizeName", QStringLiteral("M")}, {"S_SL", 1.0}});
        row(rag, {{"BillMxGuid", QStringLiteral("L1")}, {"ColorName", QStringLiteral("红")}, {"SizeName", QStringLiteral("L")}, {"S_SL", 1.0}});
        // A row with quantity 0 is left off the receipt.
        row(rag, {{"BillMxGuid", QStringLiteral("L1")}, {"ColorName", QStringLiteral("蓝")}, {"SizeName", QStringLiteral("M")}, {"S_SL", 0.0}});
        // The colour/size rows follow the current line, as the bill's do.
        lines.AfterScroll = [this](db::DataSet &) {
            // For L2 this filter leaves no rows, so the second line prints without colour and
            // size.
            rag.setFilter(QStringLiteral("BillMxGuid='%1'").arg(lines.FieldByName(QStringLiteral("IdenGuid")).asString()));
            rag.setFiltered(true);
        };

        printer.SqlPosOption = &option;
        printer.Target = QStringLiteral("file:") + file();
        printer.FLineCharNum = 32;
        printer.FPageHeader1 = QStringLiteral("单号:@BillNo");
        printer.FPageHeader3 = QStringLiteral("品名  数量  单价  金额");
        printer.FDataBand1 = QStringLiteral("@ID @Hpmc");
        // For the first line this gives 数量2 with three blanks (8 columns), 单价35 (6), 13 blanks and
        // 70.00 (5), 32 in all, a Chinese character counting as two. The last value is pushed to
        // the right edge, so the blanks before it absorb a longer price.
        printer.FDataBand2 = QStringLiteral("数量@S_SL#单价@D_DJ#@J_JE");
        // J_JEHSSUM prints with J_FkLos taken off: 71.8 - 1.8 = 70.00.
        printer.FDataSum1 = QStringLiteral("合计:@J_JEHSSUM");
        printer.FDataSum2 = QStringLiteral("@J_FkLos");
        printer.FDataSum3 = QStringLiteral("件数@S_SLSUM");
    }

    QString file() const { return dir.filePath(QStringLiteral("receipt.prn")); }
    QStringList printed() const
    {
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList l = io::fromGbk(f.readAll()).split(QStringLiteral("\r\n"));
        // A file ending in a line break leaves one empty piece after the split. Just that piece is
        // dropped, which keeps blank lines printed by the receipt itself.
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }

    // Members are destroyed in reverse order, so the printer goes before the option set it points
    // to, and the folder goes last.
    QTemporaryDir dir;
    db::ClientDataSet option, header, lines, rag;
    TQmPrint printer;
};

// The lines start filtered to L2, yet both must be printed, so the filter may not limit the
// receipt and has to be in force again afterwards.
TEST_F(ReceiptTest, ABillWithColourSizeRowsPointsAndPaymentsPrintsLineByLine)
{
    lines.setFilter(QStringLiteral("IdenGuid='L2'"));
    lines.setFiltered(true);
    printer.QmDirectPrintPosBill(header, lines, &rag, QString(), 120, 0, true);

    const QString rule(32, u'-');
    // ESC @ resets an ESC/POS printer and GS V cuts the paper; line breaks set them apart from the
    // text, so they count as lines here. @BillNo in a layout loses the 0000- prefix.
    const QStringList expected{
        QStringLiteral("\x1B@"),
        QString(14, u' ') + QStringLiteral("乐客超市"),
        QStringLiteral("欢迎光临"),
        QStringLiteral("单号:XS20260101"),
        QStringLiteral("品名  数量  单价  金额"),
        rule,
        QStringLiteral("1> 纯棉T恤"),
        QStringLiteral("数量2   单价35") + QString(13, u' ') + QStringLiteral("70.00"),
        QStringLiteral("  颜色:红 尺码:M    1"),
        QStringLiteral("  颜色:红 尺码:L    1"),
        QStringLiteral("2> 农夫山泉"),
        QStringLiteral("数量1   单价2/90") + QString(12, u' ') + QStringLiteral("1.80"),
        rule,
        QStringLiteral("合计:70.00"),
        QStringLiteral("整单优惠:1.80"),
        QStringLiteral("件数") + QString(27, u' ') + QStringLiteral("3"),
        QStringLiteral("本单积分增加:10"),
        QStringLiteral("累积积分:120"),
        QStringLiteral("银行卡支付:50.00"),
        QStringLiteral("微信支付:20.00"),
        QStringLiteral("会员卡余额:0.00"),
        QStringLiteral("谢谢惠顾"),
        QString(),
        QString(),
        QStringLiteral("\x1B@"),
        QStringLiteral("\x1DV") + QChar(1),
    };
    const QStringList got = printed();
    // Running to the longer list reports surplus text as well as missing text, since value() gives
    // an empty string past the end.
    for (qsizetype i = 0; i < std::max(expected.size(), got.size()); ++i)
        EXPECT_EQ(got.value(i), expected.value(i)) << "line " << i;
    // The filter of the lines is as it was.
    EXPECT_TRUE(lines.Filtered());
    EXPECT_EQ(lines.RecordCount(), 1);
}

TEST_F(ReceiptTest, WithoutTheBillNumberInTheLayoutTheFooterNamesItAndNoBalanceLine)
{
    printer.FPageHeader1.clear();
    // A null colour/size set leaves out the 颜色 rows, and with 0, -1 and false as the last
    // arguments the points total and the card balance are absent too.
    printer.QmDirectPrintPosBill(header, lines, nullptr, QString(), 0, -1, false);
    const QStringList got = printed();
    // The footer keeps the 0000- prefix. On a list, contains() matches a whole line, so the checks
    // below join the lines to search for part of one.
    EXPECT_TRUE(got.contains(QStringLiteral("NO:0000-XS20260101")));
    EXPECT_FALSE(got.join(u'\n').contains(QStringLiteral("会员卡余额")));
    EXPECT_FALSE(got.join(u'\n').contains(QStringLiteral("颜色")));
    EXPECT_FALSE(got.join(u'\n').contains(QStringLiteral("累积积分")));
}

TEST_F(ReceiptTest, LayoutLinesPadLabelsToTheirColumnsAndAlignNumbersRight)
{
    // The header has no such field, so @itemmc is taken from this member, although the case
    // differs.
    printer.Itemmc = QStringLiteral("张三");
    // A number goes to the right edge when it ends the layout and no colon precedes it: 4 + 23 + 5
    // = 32 columns for 应收. A colon before it or text after it keeps it in place. With # behind it,
    // XS20260101 is cut to XS20260, and an unknown field empties the whole line.
    const struct {
        const char *layout;
        QString printed;
    } cases[] = {
        {"会员:@itemmc", QStringLiteral("会员:张三")},
        {"应收:@J_JEHSSUM", QStringLiteral("应收:70.00")},
        {"应收@J_JEHSSUM", QStringLiteral("应收") + QString(23, u' ') + QStringLiteral("70.00")},
        {"@J_JEHSSUM 元", QStringLiteral("70.00 元")},
        {"a####x", QStringLiteral("a   x")},
        {"单价 #x", QStringLiteral("单价 x")},
        {"@BillNo#x", QStringLiteral("XS20260x")},
        {"@NoSuchField!", QString()},
        {"@J_Bank", QString(27, u' ') + QStringLiteral("50.00")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(printer.QmDirectPrintExpString(QString::fromUtf8(c.layout), header), c.printed) << c.layout;
}

// The layout a new account set starts with keeps a discounted price and the
// line's amount apart on 58 mm paper, and names the discounts and the cash.
TEST_F(ReceiptTest, TheShippedLayoutFitsADiscountedLineOnItsPaper)
{
    QFile seed((larktest::sourceDir() + QStringLiteral("/server/seed/account/PosBillPages.txt")));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    QStringList rows = QString::fromUtf8(seed.readAll()).split(u'\n');
    // Dropping comment and blank lines leaves the column names in rows[0] and the first record in
    // rows[1].
    rows.removeIf([](const QString &r) { return r.startsWith(u'#') || r.trimmed().isEmpty(); });
    ASSERT_GE(rows.size(), 2);
    const QStringList names = rows[0].split(u'\t'), values = rows[1].split(u'\t');
    // An unknown name gives index -1, for which value() returns an empty string instead of
    // failing.
    auto layout = [&](const char *name) { return values.value(names.indexOf(QLatin1String(name))); };
    printer.FLineCharNum = layout("LineCharNum").toInt();

    db::ClientDataSet line;
    line.FieldDefs = {def("S_SLUnit", F), def("HpUnitName", S, 10), def("D_DJ", F), def("ZK", F), def("J_JE", F)};
    line.CreateDataSet();
    row(line, {{"S_SLUnit", 12.0}, {"HpUnitName", QStringLiteral("瓶")}, {"D_DJ", 1234.56}, {"ZK", 95.0}, {"J_JE", 14074.0}});
    const QString printedLine = printer.QmDirectPrintExpString(layout("DataBand2"), line);
    EXPECT_EQ(printedLine, QStringLiteral("12瓶      1234.56/95    14074.00"));
    // The width is measured in columns: 瓶 takes two, so these 31 characters fill 32.
    EXPECT_EQ(AnsiLength(printedLine), printer.FLineCharNum);
    EXPECT_EQ(AnsiLength(layout("PageHeader3")), printer.FLineCharNum);

    db::ClientDataSet sums;
    sums.FieldDefs = {def("S_SLSUM", F), def("J_JEZKESUM", F), def("J_JEHSSUM", F), def("J_FkLos", F), def("j_Cash", F)};
    sums.CreateDataSet();
    // The total is again printed less J_FkLos: 14074.0 - 0.5 = 14073.50.
    row(sums, {{"S_SLSUM", 12.0}, {"J_JEZKESUM", 740.74}, {"J_JEHSSUM", 14074.0}, {"J_FkLos", 0.5}, {"j_Cash", 14100.0}});
    EXPECT_EQ(printer.QmDirectPrintExpString(layout("DataSum1"), sums), QStringLiteral("数量:12  折扣优惠:740.74"));
    EXPECT_EQ(printer.QmDirectPrintExpString(layout("DataSum2"), sums), QStringLiteral("合计:14073.50  整单优惠:0.50"));
    EXPECT_EQ(printer.QmDirectPrintExpString(layout("DataSum3"), sums), QStringLiteral("现金:14100.00"));
}

// A till prints receipt after receipt with one layout: the second comes out
// byte for byte as the first, and a layout changed in between is the one
// the next receipt follows.
TEST_F(ReceiptTest, ReceiptsInARowPrintTheSameBytesAndFollowAChangedLayout)
{
    auto bytes = [this] {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    printer.QmDirectPrintPosBill(header, lines, &rag, QString(), 120, 0, true);
    const QByteArray first = bytes();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(first.contains(io::toGb18030(QStringLiteral("数量2   单价35") + QString(13, u' ') + QStringLiteral("70.00\r\n"))));
    printer.QmDirectPrintPosBill(header, lines, &rag, QString(), 120, 0, true);
    // The second receipt is appended, so two equal receipts make the file the first one twice.
    EXPECT_EQ(bytes(), first + first);

    // Without this the earlier receipts would stay in the file, and the last check would still
    // find their 数量2.
    QFile::remove(file());
    printer.FDataBand2 = QStringLiteral("@S_SL x @D_DJ#@J_JE");
    printer.QmDirectPrintPosBill(header, lines, &rag, QString(), 120, 0, true);
    const QString changed = io::fromGbk(bytes());
    EXPECT_TRUE(changed.contains(QStringLiteral("\r\n2 x 35") + QString(21, u' ') + QStringLiteral("70.00\r\n"))) << changed.toStdString();
    EXPECT_FALSE(changed.contains(QStringLiteral("数量2")));
}

TEST_F(ReceiptTest, NoPrinterShowsTheSystemsMessageAndPrintsNothing)
{
    QStringList boxes;
    // The handler answers in place of a dialog, so nothing waits for a user. It refers to the
    // local list and must be replaced before the test ends.
    const auto previous = ui::setMessageBoxHandler([&](const ui::MessageBoxRequest &r) {
        boxes << r.text;
        return ui::IDOK;
    });
    printer.Target = QStringLiteral("file:") + dir.filePath(QStringLiteral("no/such/folder/receipt.prn"));
    printer.QmDirectPrintPosBill(header, lines, &rag, QString(), 0, 0, false);
    ui::setMessageBoxHandler(previous);
    ASSERT_EQ(boxes.size(), 1);
    // The text after the line break comes from the system and can differ, so just the start is
    // compared.
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("硬字库打印失败!\n"))) << boxes[0].toStdString();
    // The next receipt starts with its header again.
    EXPECT_FALSE(printer.IsPrintHeader);
}

}  // namespace

// A layout kept from one receipt to the next reads each receipt's own lines:
// lines opened again with their columns in another order, or another set of
// lines, print their own figures.
TEST_F(ReceiptTest, AKeptLayoutReadsTheLinesItIsGiven)
{
    printer.FDataBand1 = QStringLiteral("@Hpmc");
    printer.FDataBand2 = QStringLiteral("@S_SL x @D_DJ#@J_JE");
    printer.QmDirectPrintPosBill(header, lines, &rag, QString(), 120, 0, false);
    ASSERT_TRUE(printed().contains(QStringLiteral("2 x 35") + QString(21, u' ') + QStringLiteral("70.00")));

    auto lineOf = [](db::ClientDataSet &ds, std::initializer_list<db::FieldDef> defs, double qty, double price) {
        // The set is closed before its columns change, then created anew with one row. Without a
        // ZK column the price prints with no slash.
        ds.Close();
        ds.FieldDefs = defs;
        ds.CreateDataSet();
        row(ds, {{"IdenGuid", QStringLiteral("L9")}, {"Hpmc", QStringLiteral("矿泉水")}, {"S_SL", qty}, {"D_DJ", price},
                 {"J_JE", qty * price}});
    };
    // D_DJ moves from the fourth column to the second and J_JE from the sixth to the first, so
    // positions remembered from the first receipt would fetch wrong values. IdenGuid stays because
    // the fixture's AfterScroll handler reads it.
    lineOf(lines, {def("J_JE", F), def("D_DJ", F), def("S_SL", F), def("Hpmc", S, 50), def("IdenGuid", S, 10)}, 3, 4);
    db::ClientDataSet other;
    lineOf(other, {def("IdenGuid", S, 10), def("S_SL", F), def("Hpmc", S, 50), def("D_DJ", F), def("J_JE", F)}, 5, 6);
    QFile::remove(file());
    printer.QmDirectPrintPosBill(header, lines, nullptr, QString(), 120, 0, false);
    printer.QmDirectPrintPosBill(header, other, nullptr, QString(), 120, 0, false);
    const QStringList receipts = printed();
    EXPECT_TRUE(receipts.contains(QStringLiteral("3 x 4") + QString(22, u' ') + QStringLiteral("12.00"))) << receipts.join(u'|').toStdString();
    EXPECT_TRUE(receipts.contains(QStringLiteral("5 x 6") + QString(22, u' ') + QStringLiteral("30.00"))) << receipts.join(u'|').toStdString();
    EXPECT_FALSE(receipts.join(u'|').contains(QStringLiteral("2 x 35")));
}
