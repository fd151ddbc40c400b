// Barcode labels of a purchase receipt on a real larksrv with the demo firm:
// a template with a barcode object prints one label per unit of every line
// (or of the current line) to a PDF read back with pdftotext; without a
// target dataset the labels go to the database file label programs read.

#include "BillWindowSupport.h"

#include "core/QmJet.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsSys.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "platform/report/ReportModel.h"
#include "support/SessionValues.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace billtest;

namespace {

// One label a band: the goods code beside its barcode.
report::ReportTemplate labelTemplate()
{
    report::ReportTemplate t;
    t.title = QStringLiteral("条码标签");
    t.pages.emplace_back();
    t.pages.back().paperSize = {60, 40};
    report::Band band = report::makeBand(report::BandKind::MasterData, QStringLiteral("BandLabel"), 16, QStringLiteral("SqlBarcode"));
    band.objects.push_back(report::memoObject(QStringLiteral("Memo1"), {0, 0, 40, 5}, QStringLiteral("标签:[SqlBarcode.\"Hpbh\"]")));
    report::ReportObject code;
    code.kind = report::ObjectKind::Barcode;
    code.name = QStringLiteral("Barcode1");
    code.rect = {0, 6, 40, 9};
    code.text = QStringLiteral("[SqlBarcode.\"Hpbh\"]");
    code.showBarcodeText = false;
    band.objects.push_back(code);
    t.pages.back().bands.push_back(band);
    return t;
}

class BarcodeLabels : public BillWindow
{
protected:
    // The labels are filled into the shared services' barcode dataset, as
    // after a login.
    void SetUp() override
    {
        BillWindow::SetUp();
        CreateSysPublic();
    }

    // The label template becomes the window's default one for the test.
    void useLabelTemplate(const QString &type)
    {
        m_type = type;
        TDataSetQm defaults;
        OpenSQL(QStringLiteral("SELECT RptName FROM AccMaster.dbo.QmSysReport WHERE RptType=:P1 AND RptDefa=1"), {type}, &defaults);
        for (defaults.First(); !defaults.Eof(); defaults.Next())
            m_defaults << defaults.FieldByName(QStringLiteral("RptName")).asString();
        QByteArray bytes = labelTemplate().save();
        CompressStream(bytes);
        ExecSQL(QStringLiteral("UPDATE AccMaster.dbo.QmSysReport SET RptDefa=0 WHERE RptType=:P1 AND RptDefa=1"), {type});
        ExecSQL(QStringLiteral("INSERT INTO AccMaster.dbo.QmSysReport (RptType, RptName, RptDefa, RptLangId, RptVerName, RptEditTime, RptMemo2) "
                               "VALUES (:P1, :P2, 1, 0, '', '2026-12-01 10:00:00', :P3)"),
                {db::Variant(type), db::Variant(QStringLiteral("条码标签")), db::Variant(bytes)});
    }

    void TearDown() override
    {
        if (!m_type.isEmpty()) {
            ExecSQL(QStringLiteral("DELETE FROM AccMaster.dbo.QmSysReport WHERE RptType=:P1 AND RptName=:P2"),
                    {m_type, QStringLiteral("条码标签")});
            for (const QString &name : m_defaults)
                ExecSQL(QStringLiteral("UPDATE AccMaster.dbo.QmSysReport SET RptDefa=1 WHERE RptType=:P1 AND RptName=:P2"),
                        {m_type, name});
        }
        if (QmApplication->Services().Report())
            QmApplication->Services().Report()->RMReportQm1.PrintFileName.clear();
        larktest::ChangeSettings([](TQmAppSettings &a) { a.PiQmBillF9Print = false; });
        BillWindow::TearDown();
        SysPublicFinalize();
    }

    // Prints the bill on its default template into a PDF; the labels
    // question answered with Answer. The PDF's text.
    QString printLabels(int answer)
    {
        const QString pdf = m_dir.filePath(QStringLiteral("labels%1.pdf").arg(++m_prints));
        QmApplication->Services().CreateReport(SysPublic)->RMReportQm1.PrintFileName = pdf;
        larktest::ChangeSettings([](TQmAppSettings &a) { a.PiQmBillF9Print = true; });
        {
            // The labels question gets Answer; printing the bill again, yes.
            const ui::MessageBoxHandler previous = ui::setMessageBoxHandler([answer](const ui::MessageBoxRequest &r) {
                return r.text.contains(QStringLiteral("条码")) ? answer : int(ui::IDYES);
            });
            const auto restore = qScopeGuard([previous] { ui::setMessageBoxHandler(previous); });
            form->QmBtnPrintClick(nullptr);
        }
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        if (!text.waitForFinished(20000))
            return QString();
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    // A receipt of HP001 × 3 and HP002 × 2, saved; its number.
    QString savedReceipt()
    {
        BoxAnswers yes(ui::IDYES);
        typeInto("DBEditItembh", QStringLiteral("G001"));
        addLine(QStringLiteral("HP001"), 3, 4);
        addLine(QStringLiteral("HP002"), 2, 4);
        form->QmBtnSave->click();
        return header("BillNo");
    }

    QTemporaryDir m_dir;
    QString m_type;
    QStringList m_defaults;
    int m_prints = 0;
};

TEST_F(BarcodeLabels, OneLabelPerUnitOfEveryLineOrOfTheCurrentLine)
{
    open();
    const QString number = savedReceipt();
    ASSERT_FALSE(number.isEmpty());
    useLabelTemplate(form->objectName());

    // "Yes": every line's goods.
    QString printed = printLabels(ui::IDYES);
    EXPECT_EQ(printed.count(QStringLiteral("标签:HP001")), 3) << printed.toStdString();
    EXPECT_EQ(printed.count(QStringLiteral("标签:HP002")), 2) << printed.toStdString();

    // "No": the current line's alone, whichever it is.
    printed = printLabels(ui::IDNO);
    const qsizetype first = printed.count(QStringLiteral("标签:HP001")), second = printed.count(QStringLiteral("标签:HP002"));
    EXPECT_TRUE((first == 3 && second == 0) || (first == 0 && second == 2)) << printed.toStdString();

    // Each print is logged with the bill's quantity and amount.
    TDataSetQm log;
    OpenSQL(QStringLiteral("SELECT LogDesc FROM QmSysLog WHERE BillNo=:P1 AND LogType='BillPrint'"), {number}, &log);
    ASSERT_EQ(log.RecordCount(), 2);
    EXPECT_TRUE(log.FieldByName(QStringLiteral("LogDesc")).asString().endsWith(form->QmBillLogText()))
        << log.FieldByName(QStringLiteral("LogDesc")).asString().toStdString();
}

TEST_F(BarcodeLabels, WithoutATargetTheLabelsGoToTheLabelDatabase)
{
    open();
    ASSERT_FALSE(savedReceipt().isEmpty());
    const QString savedTemp = MyLocale.TempPath;
    larktest::ChangeLocale([&](TMyLocale &l) { l.TempPath = m_dir.path() + u'/'; });
    const QString file = m_dir.filePath(QStringLiteral("Barcode.mdb"));
    // An old file of other labels goes.
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old labels");
    }
    {
        BoxAnswers ok(ui::IDOK);
        QmApplication->Services().CreateReport(SysPublic)->QmBillExportBarcode(form->SqlMaster, form->SqlDetail, QString(), nullptr);
    }
    larktest::ChangeLocale([&](TMyLocale &l) { l.TempPath = savedTemp; });
    TQmJet labels(file);
    const db::DataPacket rows = labels.Open(QStringLiteral("SELECT Hpbh, HpUnitName, S_SLUnit FROM vSeBarcode ORDER BY Hpbh"));
    ASSERT_EQ(rows.rows.size(), 5u);
    EXPECT_EQ(rows.rows[0][0].toString(), QStringLiteral("HP001"));
    EXPECT_EQ(rows.rows[2][0].toString(), QStringLiteral("HP001"));
    EXPECT_EQ(rows.rows[3][0].toString(), QStringLiteral("HP002"));
    EXPECT_FALSE(rows.rows[0][1].toString().isEmpty());
    EXPECT_EQ(rows.rows[4][2].toDouble(), 2);
}

}  // namespace
