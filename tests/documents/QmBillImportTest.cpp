/*
 * Runs a bill form against real files in a temporary directory: workbooks and text files go in as
 * bill lines, and a CSV and a printed receipt come out. The fixture opens the form and swaps its
 * error display for a callback that stores what would have been shown. Tests reach the file
 * dialogs the same way, through replaceable functions on the form, so no window waits for a user.
 * Results are read back from the detail dataset, or from the bytes written to disk, decoded as
 * GBK.
 */
#include "support/Workbook.h"
#include "BillWindowSupport.h"

#include "core/QmFieldSetup.h"
#include "core/QmJet.h"
#include "core/QmPrint.h"
#include "documents/QmBillImport.h"
#include "platform/io/Gbk.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>


using namespace billtest;

namespace {

// The ASSERT leaves just this helper, so a test goes on after a failed open. The file is closed
// when f goes out of scope, which puts the bytes on disk before the import reads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so an output that was not written fails in the
// caller's comparison.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBook(const QString &path, const QList<QStringList> &rows)
{
    testbook::writeBook(path, rows, "导入");
}

using Lines = QList<QPair<QString, double>>;
using Errors = QList<QPair<QString, int>>;

class BillImport : public BillWindow
{
protected:
    void SetUp() override
    {
        BillWindow::SetUp();
        // The captions of the data dictionary, which the export reads.
        QmFieldSetupInitialize();
        open();
        // Replaces the error display. NRows is the number of lines a code made: 0 for NOSUCH,
        // which matched nothing, and 2 for HP006, which stood in two rows. Both lists grow with
        // each import until a test clears them.
        form->ShowImportErrors = [this](db::ClientDataSet &errors, const QString &caption) {
            captions << caption;
            for (errors.First(); !errors.Eof(); errors.Next())
                shownErrors << qMakePair(errors.FieldByName(QStringLiteral("Barcode")).asString(),
                                         errors.FieldByName(QStringLiteral("NRows")).asInteger());
        };
        typeInto("DBEditItembh", QStringLiteral("G001"));
    }
    void TearDown() override
    {
        BillWindow::TearDown();
        DataSetFieldInitEvent = nullptr;
    }

    // Walks the dataset itself, so the cursor ends behind the last line and a caller that needs a
    // certain record must position it again.
    Lines lines() const
    {
        Lines out;
        TDataSetQm *D = form->SqlDetail;
        for (D->First(); !D->Eof(); D->Next())
            out << qMakePair(D->FieldByName(QStringLiteral("Hpbh")).asString(), D->FieldByName(QStringLiteral("S_SLUnit")).asFloat());
        return out;
    }
    QString file(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Members are built before SetUp runs, so message boxes are already answered with yes while
    // the form opens.
    BoxAnswers boxes{ui::IDYES};
    QTemporaryDir dir;
    QStringList captions;
    Errors shownErrors;
};

TEST_F(BillImport, EveryFileKindMakesItsLinesAndListsTheRowsThatMadeNoneOrMoreThanOne)
{
    // The rows carry facts beyond their numbers. 6923456000032 arrives as HP002, so a barcode is
    // turned into its article number. The second HP006 has a wide space before it and a plain one
    // after it and still matches. The merge workbook has no quantity column, hence one HP089 line
    // of quantity 0 with a row count of 2.
    const struct {
        const char *name;
        int kind;
        QByteArray bytes;  // empty: a workbook of `book`
        QList<QStringList> book;
        Lines lines;
        Errors errors;
    } cases[] = {
        {"goods.xlsx", 5, {},
         {{"Hpbh", "S_SLUnit", "D_DJ"}, {"HP001", "5", "2.5"}, {"6923456000032", "3", "4"}, {"NOSUCH", "1", "1"}},
         {{"HP001", 5}, {"HP002", 3}}, {{"NOSUCH", 0}}},
        {"rk.txt", 2, "HP003               4                   \r\nHP004               2\r\n", {},
         {{"HP003", 4}, {"HP004", 2}}, {}},
        {"Database.txt", 1, "000001HP005          7    \r\n", {}, {{"HP005", 7}}, {}},
        {"scan.txt", 3, io::toGb18030(QStringLiteral("HP006,6\r\n　HP006 ,1\r\n")), {}, {{"HP006", 6}, {"HP006", 1}},
         {{"HP006", 2}}},
        {"lines.csv", 5, QStringLiteral("Hpbh,S_SLUnit,BZ_JHMX\r\nHP007,2,\"含,逗号\"\r\n").toUtf8(), {}, {{"HP007", 2}}, {}},
        // Colour/size articles of one unit and price merge into one line.
        {"merge.xlsx", 5, {}, {{"Hpbh", "D_DJ"}, {"HP089", "20"}, {"HP089", "20"}}, {{"HP089", 0}}, {{"HP089", 2}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Imports add to the lines already on the bill, so the previous case has to be emptied out
        // first, together with what the callback recorded.
        form->QmBillDeleAll();
        captions.clear();
        shownErrors.clear();
        const QString path = file(c.name);
        if (c.bytes.isEmpty())
            writeBook(path, c.book);
        else
            writeFile(path, c.bytes);
        EXPECT_EQ(QmBillImportFileKind(path), c.kind);
        form->QmBillImportADO(path);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(shownErrors, c.errors);
        // The caption is compared just for cases that expect errors; for the others the empty
        // shownErrors is the check.
        if (!c.errors.isEmpty()) {
            EXPECT_EQ(captions, QStringList{QStringLiteral("重复或异常数据")});
        }
    }
    // The remark with its comma reached the line whole.
    form->QmBillDeleAll();
    // The file is still there from the loop. Importing it last also matters for Schema.ini, whose
    // first section is expected to be that of lines.csv although other text files came from the
    // same directory.
    form->QmBillImportADO(file("lines.csv"));
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("BZ_JHMX")).asString(), QStringLiteral("含,逗号"));
    // The layout written beside the text file.
    EXPECT_EQ(QString::fromUtf8(readFile(file("Schema.ini"))).split(QStringLiteral("\r\n")).mid(0, 3),
              (QStringList{QStringLiteral("[lines.csv]"), QStringLiteral("Format=Delimited(,)"), QStringLiteral("ColNameHeader=True")}));
}

TEST_F(BillImport, BadFilesAddNoLineAndSayWhy)
{
    // One line stands on the bill beforehand, so the check in the loop notices lines lost as well
    // as lines added.
    addLine(QStringLiteral("HP001"), 1);
    writeFile(file("broken.xlsx"), "not a workbook");
    writeBook(file("nocode.xlsx"), {{"数目", "D_DJ"}, {"3", "1"}});
    // The length is given because a zero byte would end a plain C string. After mid(2) the file
    // holds just the bytes 00 81.
    writeFile(file("odd.txt"), QByteArray("\xFF\xFE\x00\x81", 4).mid(2));
    const struct {
        const char *name;
        const char *says;
    } cases[] = {
        {"broken.xlsx", "not a workbook or is damaged"},
        {"nocode.xlsx", "字段没有对应的数据!"},
        {"odd.txt", "unknown encoding"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Caught by hand because the message text is compared too. ADD_FAILURE does not return, so
        // the remaining files are still tried.
        try {
            form->QmBillImportADO(file(c.name));
            ADD_FAILURE() << "no error";
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.says))) << e.what();
        }
        EXPECT_EQ(lines(), (Lines{{QStringLiteral("HP001"), 1}}));
    }
    // A cancelled file choice changes nothing.
    form->FileChoice.open = [](const QString &) { return QString(); };
    // An empty path makes the import ask through FileChoice.open, and an empty answer means the
    // user cancelled.
    form->QmBillImportADO(QString());
    EXPECT_EQ(form->SqlDetail->RecordCount(), 1);
}

TEST_F(BillImport, ABillImportsFromAWorkbookAndATextFileExportsItsCsvAndPrintsAReceipt)
{
    writeBook(file("in.xlsx"), {{"Hpbh", "S_SLUnit", "D_DJ"}, {"HP001", "5", "2.5"}});
    writeFile(file("in.txt"), "HP002,3\r\n");
    form->QmBillImportADO(file("in.xlsx"));
    form->FileChoice.open = [this](const QString &filter) {
        EXPECT_EQ(filter, QStringLiteral("Excel&Text File(*.xls;*.xlsx;*.txt;*.csv)|*.xls;*.xlsx;*.txt;*.csv"));
        return file("in.txt");
    };
    form->QmBillImportADO(QString());
    ASSERT_EQ(lines(), (Lines{{QStringLiteral("HP001"), 5}, {QStringLiteral("HP002"), 3}}));

    // The export: the bill number names the file; Chinese Excel reads GB18030.
    QString proposed;
    form->FileChoice.save = [&](const QString &p) {
        proposed = p;
        return file("out.csv");
    };
    form->PopupOperation->findChild<QAction *>(QStringLiteral("NBillExport"))->trigger();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("NEW.csv"))) << proposed.toStdString();
    QStringList csv = io::fromGbk(readFile(file("out.csv"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);

    // One header and two lines; the indexing below depends on this, so a wrong count ends the test
    // here.
    ASSERT_EQ(csv.size(), 3);
    const QStringList head = csv[0].split(u',');
    EXPECT_EQ(head.value(0), QStringLiteral("Hpbh"));
    // Columns with a caption of the dictionary, the line's unit quantity not among them.
    EXPECT_EQ(head, QStringList({"Hpbh", "HpUnitName", "D_DJ", "ZK", "TaxRate", "J_JE", "J_JEHS"}));
    // The amount is found by its heading, not by a fixed position. For HP001 it is 5 × 2.5 = 12.5.
    const qsizetype amount = head.indexOf(QStringLiteral("J_JE"));
    EXPECT_EQ(csv[1].split(u',').value(0), QStringLiteral("HP001"));
    EXPECT_DOUBLE_EQ(csv[1].split(u',').value(amount).toDouble(), 12.5);

    // A bill of a "…Depure" form asks, and yes writes quantities and amounts negated.
    const QString name = form->objectName();
    // The export decides by the form's object name, so the name is changed for one export and put
    // back afterwards.
    form->setObjectName(name + QStringLiteral("Depure"));
    {
        // A second answerer in its own scope, so texts holds the question of this export alone.
        // The save callback set above still applies, so out.csv is overwritten.
        BoxAnswers yes(ui::IDYES);
        form->QmBillExport();
        EXPECT_EQ(yes.texts, QStringList{QStringLiteral("数量金额导出成正数,是否继续？")});
    }
    form->setObjectName(name);
    csv = io::fromGbk(readFile(file("out.csv"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The amount changes sign while the unit price keeps its own, 2.5.
    EXPECT_DOUBLE_EQ(csv[1].split(u',').value(amount).toDouble(), -12.5);
    EXPECT_DOUBLE_EQ(csv[1].split(u',').value(head.indexOf(QStringLiteral("D_DJ"))).toDouble(), 2.5);

    // The receipt of the bill through the layout of the POS options.
    const QString receipt = file("receipt.prn");
    // Sends the raw print data to a file. The printer object is not part of the fixture, so the
    // target is cleared right after printing.
    RawReceiptPrinter.Target = QStringLiteral("file:") + receipt;
    form->QmBillDirectPrint();
    RawReceiptPrinter.Target.clear();
    const QStringList printed = io::fromGbk(readFile(receipt)).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(printed.contains(QStringLiteral("单号:NEW"))) << printed.join(u'\n').toStdString();
    // A digit followed by "> " starts each printed bill line, and the bill has two.
    EXPECT_EQ(printed.filter(QRegularExpression(QStringLiteral("^\\d> "))).size(), 2) << printed.join(u'\n').toStdString();
    EXPECT_FALSE(form->QmBillLogText().isEmpty());
}

}  // namespace
