// The report templates of a window on a real larksrv: the manager copies a
// template, makes it the default, exports it and imports it into the account
// set's own templates, prints it to PDF and reads the text back; refuses a
// damaged file whole. The barcode label bill opens from its command and prints
// its labels, each with a barcode that reads back as its goods' code.

#include "QueryWindowSupport.h"

#include "components/buttons/QmBtn.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsSys.h"
#include "core/SysPublicReport.h"
#include "platform/report/BarcodeEncoder.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportModel.h"
#include "queries/BillJHPrintFr.h"
#include "queries/SysReportManFr.h"
#include "shell/InfoMainCommands.h"
#include "support/SessionValues.h"

#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <zint.h>

#include <map>
#include <set>

namespace {

using namespace report;

db::FieldDef def(const char *name, db::FieldType type, int size = 0)
{
    db::FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.size = size;
    return f;
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ReportTemplates : public qtest::QueryWindows
{
protected:
    void SetUp() override
    {
        qtest::QueryWindows::SetUp();
        larktest::ChangeLocale([&](TMyLocale &l) { l.TempPath = tempDir.path() + u'/'; });
        larktest::ChangeLocale([&](TMyLocale &l) { l.AccountCachePath = tempDir.path() + QStringLiteral("/LarkData/"); });
        RptVerName.clear();
        // The label bill's lines take the user's warehouse, as after the login.
        larktest::ChangeSettings([](TQmAppSettings &s) {
            s.PiUseSelfReportStyle = false;
            s.QmDeCkbh = QStringLiteral("CK01");
        });
        for (const char *name : {"SqlCkType", "SqlSales"})
            if (TDataSetQm *ds = SysDataSet(QLatin1String(name)); ds && !ds->Active())
                ds->Open();
        rpt = QmApplication->Services().CreateReport();
        owner.setObjectName(QStringLiteral("BillTestMan"));
        lines = new TDataSetQm(&owner, QStringLiteral("SqlDetail"));
        db::DataPacket d;
        d.fields = {def("Hpbh", db::FieldType::String, 20), def("Hpmc", db::FieldType::WideString, 40)};
        for (int i = 1; i <= 3; ++i)
            d.rows.push_back({db::Variant(QStringLiteral("HP00%1").arg(i)), db::Variant(QStringLiteral("货品%1").arg(i))});
        lines->SetData(d);
        rpt->RMDBDetail.dataSet = lines;
        rpt->RMDBMaster.dataSet = nullptr;
        // Whatever designer a step opens is closed as a user closes it.
        designerCloser = new QTimer(&owner);
        designerCloser->setInterval(20);
        QObject::connect(designerCloser, &QTimer::timeout, designerCloser, [this] {
            if (auto *d = qobject_cast<ReportDesigner *>(QApplication::activeModalWidget())) {
                ++designers;
                d->reject();
            }
        });
        designerCloser->start();
    }

    void TearDown() override
    {
        delete designerCloser;
        TSysReportMan::FileDialogHook = nullptr;
        rpt->RMDBDetail.dataSet = nullptr;
        rpt->RMReportQm1.PrintFileName.clear();
        for (const char *db : {"AccMaster", "LarkData"})
            ExecSQL(QStringLiteral("DELETE FROM %1.dbo.QmSysReport WHERE RptType='BillTestMan'").arg(QLatin1String(db)));
        larktest::ChangeSettings([](TQmAppSettings &s) { s.PiUseSelfReportStyle = false; });
        qtest::QueryWindows::TearDown();
    }

    static void putTemplate(const QString &name, const QString &marker)
    {
        ReportTemplate t;
        ReportPage p;
        Band title = makeBand(BandKind::Title, QStringLiteral("Title"), 10);
        title.objects.push_back(memoObject(QStringLiteral("Caption"), QRectF(0, 0, 120, 8), marker));
        p.bands.push_back(title);
        Band band = makeBand(BandKind::MasterData, QStringLiteral("Lines"), 8, QStringLiteral("SqlDetail"));
        band.objects.push_back(memoObject(QStringLiteral("Goods"), QRectF(0, 0, 120, 8), QStringLiteral("[SqlDetail.\"Hpbh\"] [SqlDetail.\"Hpmc\"]")));
        p.bands.push_back(band);
        t.pages.push_back(p);
        QByteArray bytes = t.save();
        CompressStream(bytes);
        ExecSQL(QStringLiteral("INSERT INTO AccMaster.dbo.QmSysReport (RptType, RptName, RptDefa, RptLangId, RptVerName, RptMemo2) "
                               "VALUES ('BillTestMan', :P1, 1, 0, '', :P2)"),
                {db::Variant(name), db::Variant(bytes)});
    }

    TSysReportMan *manager()
    {
        PendingFormName = QStringLiteral("SysReportMan");
        auto *man = CreateForm(new TSysReportMan(nullptr));
        man->ReportType = QStringLiteral("BillTestMan");
        man->ReportTitle = QStringLiteral("测试单");
        man->OpenTemplates();
        return man;
    }

    static QStringList names(TSysReportMan *man)
    {
        QStringList out;
        for (man->SQLDataSet->First(); !man->SQLDataSet->Eof(); man->SQLDataSet->Next())
            out << man->SQLDataSet->GetFieldValue(QStringLiteral("RptName")).toString();
        return out;
    }

    static QStringList defaults(const char *db)
    {
        TDataSetQm q;
        OpenSQL(QStringLiteral("SELECT RptName FROM %1.dbo.QmSysReport WHERE RptType='BillTestMan' and RptDefa=1").arg(QLatin1String(db)), &q);
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.GetFieldValue(QStringLiteral("RptName")).toString();
        return out;
    }

    // A label bill opened by its command, filled with the goods and their
    // label counts and saved; nullptr (and a failure) when that went wrong.
    TBillJHPrint *labelBill(std::initializer_list<std::pair<const char *, int>> goods)
    {
        const TMainCommand *command = FindMainCommand(QStringLiteral("NBillJHPrint"));
        if (!command || !OpenMainCommand(*command))
            return nullptr;
        auto *bill = qobject_cast<TBillJHPrint *>(QmApplication->GetForm(nullptr, QStringLiteral("BillJHPrint")));
        if (!bill) {
            ADD_FAILURE() << "the command opened no label bill";
            return nullptr;
        }
        if (bill->SqlMaster->State() == db::DataSetState::Browse)
            bill->QmBtnNewBillClick(bill->QmBtnNewBill);
        TDataSetQm *D = bill->SqlDetail;
        for (const auto &[hpbh, labels] : goods) {
            D->Append();
            D->FieldByName(QStringLiteral("Hpbh")).setText(QLatin1String(hpbh));
            if (D->State() == db::DataSetState::Browse)
                D->Edit();
            D->FieldByName(QStringLiteral("Ckbh")).setValue(QStringLiteral("CK01"));
            D->FieldByName(QStringLiteral("S_SLUnit")).setValue(labels);
            D->Post();
        }
        bill->QmBtnSave->click();
        if (bill->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().isEmpty()) {
            ADD_FAILURE() << "the label bill was not saved: " << boxes.join(u'\n').toStdString();
            return nullptr;
        }
        return bill;
    }

    QTemporaryDir tempDir;
    TSysPublicReport *rpt = nullptr;
    QWidget owner;
    TDataSetQm *lines = nullptr;
    QTimer *designerCloser = nullptr;
    int designers = 0;
};

TEST_F(ReportTemplates, ACopyMadeDefaultTravelsToAnotherStoreAndPrints)
{
    putTemplate(QStringLiteral("出货格式"), QStringLiteral("出货格式一"));
    std::unique_ptr<TSysReportMan> man(manager());
    ASSERT_EQ(names(man.get()), QStringList{QStringLiteral("出货格式")});

    // Copying the same template twice: " Copy", then " Copy" twice.
    for (int i = 0; i < 2; ++i) {
        man->SQLDataSet->Locate(QStringLiteral("RptName"), db::Variant(QStringLiteral("出货格式")));
        man->NStyleCopyClick();
    }
    EXPECT_EQ(designers, 2);
    EXPECT_EQ(names(man.get()), (QStringList{QStringLiteral("出货格式"), QStringLiteral("出货格式 Copy"), QStringLiteral("出货格式 Copy Copy")}));

    // One default per type.
    ASSERT_TRUE(man->SQLDataSet->Locate(QStringLiteral("RptName"), db::Variant(QStringLiteral("出货格式 Copy"))));
    man->SQLDataSet->Edit();
    man->SQLDataSet->FieldByName(QStringLiteral("RptDefa")).setValue(db::Variant(true));
    man->SQLDataSet->Post();
    EXPECT_EQ(defaults("AccMaster"), QStringList{QStringLiteral("出货格式 Copy")});
    EXPECT_EQ(man->SQLDataSet->GetFieldValue(QStringLiteral("RptName")).toString(), QStringLiteral("出货格式 Copy"));
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT RptEditName FROM AccMaster.dbo.QmSysReport WHERE RptType='BillTestMan' and RptName=:P1"),
                          {db::Variant(QStringLiteral("出货格式 Copy"))}, QString())
                  .toString(),
              QStringLiteral("SYSTEM"));

    // Exported, then imported into the account set's own templates.
    const QString file = tempDir.filePath(QStringLiteral("出货格式 Copy.rmf"));
    TSysReportMan::FileDialogHook = [file](const QString &, bool) { return file; };
    man->QmBtnExportClick();
    ASSERT_TRUE(QFile::exists(file));
    man.reset();
    larktest::ChangeSettings([](TQmAppSettings &s) { s.PiUseSelfReportStyle = true; });
    man.reset(manager());
    EXPECT_TRUE(names(man.get()).isEmpty());
    man->NStyleImportClick();
    EXPECT_EQ(names(man.get()), QStringList{QStringLiteral("出货格式 Copy")});
    EXPECT_EQ(designers, 3);
    // The same name again is refused and nothing changes.
    EXPECT_ANY_THROW(man->ImportFile(file));
    EXPECT_EQ(names(man.get()).size(), 1);

    // Printed to PDF with the imported template; the text reads back.
    const QString pdf = tempDir.filePath(QStringLiteral("out.pdf"));
    rpt->RMReportQm1.PrintFileName = pdf;
    man->SQLDataSet->First();
    man->QmBtnPreviewClick(0);
    ASSERT_TRUE(QFile::exists(pdf));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("出货格式一"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("HP003 货品3"))) << text.toStdString();
}

// A truncated file, one of another format: refused with the file named, no row.
TEST_F(ReportTemplates, ADamagedTemplateFileIsRefusedWhole)
{
    putTemplate(QStringLiteral("出货格式"), QStringLiteral("出货格式一"));
    std::unique_ptr<TSysReportMan> man(manager());
    const QString good = tempDir.filePath(QStringLiteral("good.rmf"));
    TSysReportMan::FileDialogHook = [good](const QString &, bool) { return good; };
    man->QmBtnExportClick();
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    struct Bad {
        const char *name;
        QByteArray content;
    };
    const Bad cases[] = {{"截断.rmf", bytes.left(bytes.size() / 2)}, {"其他格式.rmf", QByteArray("TPF0\x0bTRMReport", 15)}, {"空.rmf", {}}};
    for (const Bad &c : cases) {
        const QString file = tempDir.filePath(QString::fromUtf8(c.name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.content);
        out.close();
        try {
            man->ImportFile(file);
            ADD_FAILURE() << c.name << " was taken";
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(file)) << e.what();
        }
    }
    man->RefreshAndLocate(QString());
    EXPECT_EQ(names(man.get()), QStringList{QStringLiteral("出货格式")});
    EXPECT_EQ(designers, 0);
}

TEST_F(ReportTemplates, DeletingAsksFirst)
{
    putTemplate(QStringLiteral("出货格式"), QStringLiteral("出货格式一"));
    std::unique_ptr<TSysReportMan> man(manager());
    ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
        boxes << r.text;
        return ui::IDYES;
    });
    man->QmBtnDeleClick();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.last().trimmed(), QStringLiteral("是否删除出货格式 这个报表?"));
    man->RefreshAndLocate(QString());
    EXPECT_EQ(names(man.get()).size(), 0);
}

}  // namespace

namespace {

// The lengths of the alternating dark and light runs over x = from..to-1,
// from the first dark one on.
std::vector<int> runsOf(const std::function<bool(int)> &dark, int from, int to)
{
    std::vector<int> runs;
    bool inDark = true;
    int len = 0;
    for (int x = from; x < to; ++x) {
        const bool d = dark(x);
        if (runs.empty() && len == 0 && !d)
            continue;
        if (d == inDark) {
            ++len;
        } else {
            runs.push_back(len);
            inDark = d;
            len = 1;
        }
    }
    if (len && inDark)
        runs.push_back(len);
    return runs;
}

// The runs, in modules, of the symbol libzint makes of Code: what a scanner
// reads from a correct print of it.
std::vector<int> zintRuns(int symbology, const QString &code)
{
    zint_symbol *sym = ZBarcode_Create();
    sym->symbology = symbology;
    const QByteArray data = code.toLatin1();
    std::vector<int> runs;
    if (ZBarcode_Encode(sym, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size())) < ZINT_ERROR) {
        const int row = sym->rows - 1;
        runs = runsOf([sym, row](int x) { return ((sym->encoded_data[row][x >> 3] >> (x & 7)) & 1) != 0; }, 0, sym->width);
    }
    ZBarcode_Delete(sym);
    return runs;
}

// The runs of one line of a page image across a barcode, in modules of the
// width the whole symbol gives.
std::vector<int> imageRuns(const QImage &img, int y, int x0, int x1, int modules)
{
    const std::vector<int> px = runsOf([&img, y](int x) { return qGray(img.pixel(x, y)) < 128; }, x0, x1);
    int total = 0;
    for (int p : px)
        total += p;
    std::vector<int> out;
    const double module = modules > 0 ? double(total) / modules : 1;
    for (int p : px)
        out.push_back(std::max(1, int(std::lround(p / module))));
    return out;
}

}  // namespace

// 100 labels of three goods from a saved label bill, to PDF: every label's
// text and its barcode read back as the goods' code.
TEST_F(ReportTemplates, HundredLabelsOfThreeGoodsReadBackAsTheirCodes)
{
    TBillJHPrint *bill = labelBill({{"HP001", 40}, {"HP002", 35}, {"HP003", 25}});
    ASSERT_NE(bill, nullptr);

    rpt->RMDBDetail.dataSet = bill->SqlDetail;
    bill->QmBtnPrintClick(bill->QmBtnPrint);
    rpt->PMenuPrint->hide();
    const QString pdf = tempDir.filePath(QStringLiteral("labels.pdf"));
    rpt->RMReportQm1.PrintFileName = pdf;
    rpt->QmReportExecute(0, QStringLiteral("条码标签"), -1);
    ASSERT_TRUE(QFile::exists(pdf));

    // What the labels carry, from the prepared pages.
    QStringList codes;
    for (const LaidPage &page : rpt->RMReportQm1.prepared().pages)
        codes << page.textsOf(QStringLiteral("Barcode1"));
    ASSERT_EQ(codes.size(), 100);
    // Each line's labels carry the barcode of the line's unit.
    std::map<QString, int> expected;
    TDataSetQm *D = bill->SqlDetail;
    for (D->First(); !D->Eof(); D->Next())
        expected[GetSQLValue(QStringLiteral("SELECT HpdanUnit.UnitBarcode FROM HpdanUnit INNER JOIN Hpdan ON Hpdan.IdenGuid=HpdanUnit.HpIdenGuid "
                                            "WHERE Hpdan.Hpbh=:P1 and HpdanUnit.UnitName=:P2"),
                             {D->GetFieldValue(QStringLiteral("Hpbh")), D->GetFieldValue(QStringLiteral("HpUnitName"))}, QString())
                     .toString()] = D->GetFieldValue(QStringLiteral("S_SLUnit")).toInt();
    ASSERT_EQ(expected.size(), 3u);
    std::map<QString, int> printed;
    for (const QString &c : codes)
        ++printed[c];
    EXPECT_EQ(printed, expected);

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString text = pdfText(pdf);
    for (const auto &[code, n] : expected)
        EXPECT_EQ(text.count(code), n) << code.toStdString();

    // The bars of the first page, read from its image, are libzint's symbol of
    // the code printed under them (zbarimg, when installed, reads them too).
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        return;
    QProcess ppm;
    ppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QStringLiteral("1"),
                                           QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf,
                                           tempDir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(ppm.waitForFinished(60000));
    const QString pageImage = tempDir.filePath(QStringLiteral("page.png"));
    QImage img(pageImage);
    ASSERT_FALSE(img.isNull());
    const LaidPage &first = rpt->RMReportQm1.prepared().pages.front();
    const double pxPerMm = img.width() / first.size.width();
    int checked = 0;
    std::set<QString> onPage;
    for (const Primitive &p : first.items) {
        if (p.kind != Primitive::Barcode)
            continue;
        const std::vector<QRectF> bars = barcodeBars(p.bars, p.modules, p.modulesRect);
        if (bars.empty())
            continue;
        double left = 1e9, right = -1e9, top = 0, bottom = 0;
        for (const QRectF &b : bars) {
            left = std::min(left, b.left());
            right = std::max(right, b.right());
            top = b.top();
            bottom = b.bottom();
        }
        const std::vector<int> want = zintRuns(BARCODE_EANX, p.text);
        int modules = 0;
        for (int r : want)
            modules += r;
        const int y = int((top + (bottom - top) * 0.3) * pxPerMm);
        const std::vector<int> got = imageRuns(img, y, int((left - 1) * pxPerMm), int((right + 1) * pxPerMm), modules);
        EXPECT_EQ(got, want) << p.text.toStdString();
        ++checked;
        onPage.insert(QStringLiteral("EAN-13:") + p.text);
    }
    EXPECT_GT(checked, 0);
    // zbarimg tells a code once however often the page carries it.
    if (!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) {
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), pageImage});
        ASSERT_TRUE(zbar.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(std::set<QString>(lines.begin(), lines.end()), onPage);
    }
}

// The units' template prints, under each line, a label for every unit of its
// goods; the unit data set is the report's only while the bill is active.
TEST_F(ReportTemplates, TheUnitsTemplatePrintsEveryUnitOfEachLine)
{
    TBillJHPrint *bill = labelBill({{"HP001", 1}, {"HP002", 1}});
    ASSERT_NE(bill, nullptr);
    bill->QmBtnPrintClick(bill->QmBtnPrint);
    rpt->PMenuPrint->hide();
    rpt->RMReportQm1.PrintFileName = tempDir.filePath(QStringLiteral("units.pdf"));
    rpt->QmReportExecute(0, QStringLiteral("多单位条码"), -1);
    EXPECT_TRUE(bill->SQLUnitPrint);
    QStringList units;
    for (const LaidPage &page : rpt->RMReportQm1.prepared().pages)
        units << page.textsOf(QStringLiteral("MemoUnit"));
    // HP001 comes by the bottle and by the case of 24, HP002 likewise: base unit first.
    EXPECT_EQ(units, (QStringList{QStringLiteral("瓶"), QStringLiteral("箱"), QStringLiteral("瓶"), QStringLiteral("箱")}));
    bill->FormDeactivate(bill);
    EXPECT_EQ(rpt->RMReportQm1.findLink(QStringLiteral("SQLUnit")), nullptr);
}
