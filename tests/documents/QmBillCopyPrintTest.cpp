// Copy and printing of a purchase receipt on a real larksrv with the demo
// firm: a copy of an audited bill made by another user is a clean new bill
// whose rows point to each other under new keys; every print counts once on
// the server and the user's print limit refuses the next; old templates are
// brought up to date when they are loaded.

#include "BillWindowSupport.h"

#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "platform/report/ReportModel.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

using namespace billtest;

namespace {

// Enters supplier G001 and two lines into the bill the form holds, saves it through the button and
// returns the number found in the header afterwards. The form must already hold an empty new bill:
// a second call without pressing the new-bill button first would work on the bill just saved.
QString savedReceipt(BillWindow &, TBillStockPlain *form)
{
    BoxAnswers yes(ui::IDYES);
    auto *item = form->findChild<TDBEditQm *>(QStringLiteral("DBEditItembh"));
    item->setText(QStringLiteral("G001"));
    // A plain setText leaves a Qt line edit unmodified, so the flag is set by hand to make the
    // text count as typed when UpdateData runs.
    item->setModified(true);
    item->UpdateData();
    for (const char *code : {"HP001", "HP002"}) {
        TDataSetQm *D = form->SqlDetail;
        D->Append();
        D->FieldByName(QStringLiteral("Hpbh")).setText(QLatin1String(code));
        D->FieldByName(QStringLiteral("S_SLUnit")).setValue(3.0);
        D->FieldByName(QStringLiteral("D_DJ")).setValue(4.0);
        D->Post();
    }
    form->QmBtnSave->click();
    return form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
}

TEST_F(BillWindow, CopyOfAnAuditedBillOfAnotherMakerIsACleanNewBill)
{
    open();
    const QString number = savedReceipt(*this, form);
    // The header key is taken now because the form will hold the copy, under another key, when the
    // two are compared.
    const QString source = header("IdenGuid");
    {
        BoxAnswers yes(ui::IDYES);
        form->QmBillAuditAction(form->QmBtnAuditing);
    }
    // Made by another user, numbered, printed and with a remark.
    changeBill(number, {{"zdrbh", db::Variant(QStringLiteral("0001"))}, {"zdrmc", db::Variant(QStringLiteral("王小丽"))},
                        {"UseNo", db::Variant(QStringLiteral("U-77"))}, {"PrintCount", db::Variant(2)},
                        {"BZ_jh", db::Variant(QStringLiteral("抄这一句"))}});
    {
        // The remark and the other changed values were written for the bill number; cancelling
        // makes the form take them up, so the copy starts from them and not from what was on
        // screen before.
        BoxAnswers yes(ui::IDYES);
        form->QmBtnCancelClick(nullptr);
    }
    // Keys of the source lines, kept to show later that the copy reuses none of them.
    std::vector<QString> sourceLines;
    for (form->SqlDetail->First(); !form->SqlDetail->Eof(); form->SqlDetail->Next())
        sourceLines.push_back(form->SqlDetail->FieldByName(QStringLiteral("IdenGuid")).asString());
    const int billsBefore = GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM JH"), {}, QStringLiteral("N")).toInt();

    QAction *copy = form->PopupOperation->findChild<QAction *>(QStringLiteral("NBillCopy"));
    {
        // Declining the question leaves the source current and untouched.
        BoxAnswers no(ui::IDNO);
        form->QmBillCopy(copy);
        EXPECT_EQ(header("BillNo"), number);
    }
    {
        BoxAnswers yes(ui::IDYES);
        form->QmBillCopy(copy);
    }
    EXPECT_EQ(header("BillNo"), QStringLiteral("NEW"));
    EXPECT_NE(header("IdenGuid"), source);
    EXPECT_FALSE(form->SqlMaster->FieldByName(QStringLiteral("IsAuditing")).asBoolean());
    // The audit filled the first of these and changeBill the second, so empty values here mean the
    // copy dropped them.
    for (const char *field : {"AssessorBh", "UseNo"})
        EXPECT_TRUE(header(field).isEmpty()) << field;
    // The source stood at 2 prints.
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("PrintCount")).asInteger(), 0);
    // The source now names 0001 as its maker; the copy belongs to the user of this session
    // instead.
    EXPECT_EQ(header("zdrbh"), QStringLiteral("SYSTEM"));
    EXPECT_EQ(header("zdrmc"), QStringLiteral("系统管理员"));
    EXPECT_EQ(header("ItemBh"), QStringLiteral("G001"));
    // Unlike the maker, use number and print count, the remark is content and is carried over.
    EXPECT_EQ(header("BZ_jh"), QStringLiteral("抄这一句"));
    // The message key is compared, not the caption, so the check does not depend on the language
    // shown.
    EXPECT_EQ(form->QmLabelState->property("StateKey").toString(), QStringLiteral("QmBillData_StateNewBill"));
    // Stops the test here, since the loop below would pass without checking anything if the copy
    // had no lines.
    ASSERT_EQ(form->SqlDetail->RecordCount(), 2);
    for (form->SqlDetail->First(); !form->SqlDetail->Eof(); form->SqlDetail->Next()) {
        const QString line = form->SqlDetail->FieldByName(QStringLiteral("IdenGuid")).asString();
        EXPECT_FALSE(line.isEmpty());
        EXPECT_EQ(std::count(sourceLines.begin(), sourceLines.end(), line), 0);
        // The header key already differs from the source's, so this shows the lines hang on the
        // copy and not on the audited bill.
        EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("BillGuid")).asString(), header("IdenGuid"));
    }
    // Nothing reached the server; saving the copy gives it a number of its own.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM JH"), {}, QStringLiteral("N")).toInt(), billsBefore);
    {
        BoxAnswers yes(ui::IDYES);
        form->QmBtnSave->click();
    }
    EXPECT_NE(header("BillNo"), number);
    EXPECT_TRUE(header("BillNo").startsWith(QStringLiteral("JH")));
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM JHMx WHERE BillGuid=:P1"), {header("IdenGuid")}, QStringLiteral("N")).toInt(), 2);
    // The source is looked up by its old number: copying and saving must leave its audit in place.
    EXPECT_TRUE(GetSQLValue(QStringLiteral("SELECT IsAuditing AS V FROM JH WHERE BillNo=:P1"), {number}, QStringLiteral("V")).toBool());
}

TEST_F(BillWindow, EveryPrintCountsOnceAndTheLimitRefusesTheNext)
{
    open();
    savedReceipt(*this, form);
    {
        BoxAnswers yes(ui::IDYES);
        // Gives the second savedReceipt an empty form. The first receipt stays on the server as a
        // bill that must not appear in the printout.
        form->QmBtnNewBill->click();
    }
    const QString number = savedReceipt(*this, form);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
    // With a limit of 2 the loop below uses up both prints and the one after it must fail.
    larktest::ChangeSettings([](TQmAppSettings &a) {
        a.PiQmBillF9Print = true;
        a.RgBillPrintQty = 2;
    });
    // Reads the server's table and not the open form, so the loop can check that the two agree.
    auto count = [&] {
        return GetSQLValue(QStringLiteral("SELECT PrintCount AS N FROM JH WHERE BillNo=:P1"), {number}, QStringLiteral("N")).toInt();
    };
    auto logs = [&] {
        return GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM QmSysLog WHERE BillNo=:P1 AND LogType='BillPrint'"), {number},
                           QStringLiteral("N"))
            .toInt();
    };
    // The printer is a PDF file.
    QmApplication->Services().CreateReport(SysPublic)->RMReportQm1.PrintFileName = pdf;
    // After the first pass the server's count, the log rows and the form's field are each 1, after
    // the second each 2; a print counted twice or not shown in the form fails at once.
    for (int printed = 1; printed <= 2; ++printed) {
        BoxAnswers yes(ui::IDYES);
        form->QmBtnPrintClick(nullptr);
        EXPECT_EQ(count(), printed);
        EXPECT_EQ(logs(), printed);
        EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("PrintCount")).asInteger(), printed);
    }
    EXPECT_TRUE(QFile::exists(pdf));
    QProcess text;
    // The dash sends the extracted text to standard output. The pdftotext program must be
    // installed, or the test stops at the wait below.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(number));
    // The bill alone, not the other bills of the window's list.
    TDataSetQm others;
    OpenSQL(QStringLiteral("SELECT BillNo FROM JH WHERE BillNo<>:P1"), {number}, &others);
    for (others.First(); !others.Eof(); others.Next())
        EXPECT_FALSE(printed.contains(others.FieldByName(QStringLiteral("BillNo")).asString())) << others.FieldByName(QStringLiteral("BillNo")).asString().toStdString();
    {
        BoxAnswers yes(ui::IDYES);
        EXPECT_ANY_THROW(form->QmBtnPrintClick(nullptr));
    }
    // The refused print must not raise the count to 3.
    EXPECT_EQ(count(), 2);
    // The report object and the settings outlive this window, so both are put back for the tests
    // that follow.
    QmApplication->Services().Report()->RMReportQm1.PrintFileName.clear();
    larktest::ChangeSettings([](TQmAppSettings &a) {
        a.PiQmBillF9Print = false;
        a.RgBillPrintQty = 0;
    });
}

// Needs no window or server: each case builds a template with a single memo and passes it straight
// to the upgrade.
TEST(BillTemplateUpgrade, OldTemplatesOfANewerAccountSetAreRewrittenOnce)
{
    auto templateOf = [](const QString &date, const QString &text) {
        report::ReportTemplate t;
        t.copyright = date;
        t.pages.emplace_back();
        report::Band band = report::makeBand(report::BandKind::DetailData, QStringLiteral("BandLines"), 7, QStringLiteral("SqlDetail"));
        band.objects.push_back(report::memoObject(QStringLiteral("Memo1"), {0, 0, 40, 6}, text));
        t.pages.back().bands.push_back(band);
        return t;
    };
    // A template is rewritten when it is dated 2018-09-07 or has no date, and the account set is
    // of 2019-01-01. One day later, or with an account set of 2018-01-01, it stays as it is. The
    // lower-case name in the first case shows that case is ignored, and _Col1 becomes _Col01 while
    // _Col12 keeps its two digits.
    struct Case
    {
        const char *what;
        const char *date;
        const char *version;
        const char *text;
        bool upgraded;
        const char *after;
    } cases[] = {
        {"old template, new account set", "2018-09-07", "2019-01-01", "[SqlDetail.\"qmgetunitpack\"]", true, "[SqlDetail.\"GetUnitText\"]"},
        {"undated template", "", "2019-01-01", "[SqlDetail.\"QmGetUnitSl\"] [SqlDetail.\"QmGetUnitPrice\"]", true,
         "[SqlDetail.\"GetUnitValue\"] [SqlDetail.\"GetUnitPrice\"]"},
        {"size columns", "2017-01-01", "2019-01-01", "[SqlRagCross.\"_Col1\"] [SqlRagCross.\"_Col12\"]", true,
         "[SqlRagCross.\"_Col01\"] [SqlRagCross.\"_Col12\"]"},
        {"current template", "2018-09-08", "2019-01-01", "[SqlDetail.\"QmGetUnitPack\"]", false, "[SqlDetail.\"QmGetUnitPack\"]"},
        {"old account set", "2018-09-07", "2018-01-01", "[SqlDetail.\"QmGetUnitPack\"]", false, "[SqlDetail.\"QmGetUnitPack\"]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        report::ReportTemplate t = templateOf(QString::fromLatin1(c.date), QString::fromUtf8(c.text));
        EXPECT_EQ(QmBillTemplateUpgrade(t, QString::fromLatin1(c.version)), c.upgraded);
        // Checked for the refused cases too, where the text must come back unchanged.
        EXPECT_EQ(t.pages[0].bands[0].objects[0].text, QString::fromUtf8(c.after));
        if (c.upgraded) {
            // The new stamp is later than 2018-09-08, the date that already counts as current,
            // which is why a second call has nothing to do.
            EXPECT_EQ(t.copyright, QStringLiteral("2019-12-11"));
            // Once rewritten it is current.
            EXPECT_FALSE(QmBillTemplateUpgrade(t, QString::fromLatin1(c.version)));
        }
    }
}

}  // namespace
