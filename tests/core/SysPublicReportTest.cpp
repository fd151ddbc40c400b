// The report services against the real larksrv: templates stored in the
// catalogue, the local cache, the print menu, a run's values and the designer
// save round trip.
#include "support/TestPaths.h"
#include "TestApp.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsSys.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/MessageBox.h"
#include "support/ClientSession.h"
#include "support/ServerSuite.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace report;

}  // namespace

// A window that owns the datasets a report prints, of the bill windows' class.
class TQmBillData : public QWidget
{
    Q_OBJECT
public:
    // The object name is the report type under which putTemplate stores its templates. The test of
    // the seeded template changes the name to reach another type.
    TQmBillData() { setObjectName(QStringLiteral("BillTestRpt")); }
};

namespace {

// Shortens the field lists below. The size matters for string types and stays 0 for the others.
db::FieldDef def(const char *name, db::FieldType type, int size = 0)
{
    db::FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.size = size;
    return f;
}

// Builds a small template with a title band and one detail band that repeats for the rows of
// SqlDetail. The field objects are named after their fields, so a test can collect a column's
// printed texts by field name.
ReportTemplate lineTemplate(const QString &marker)
{
    ReportTemplate t;
    ReportPage p;
    Band title;
    title.kind = BandKind::Title;
    title.name = QStringLiteral("Title");
    ReportObject caption;
    caption.name = QStringLiteral("Caption");
    caption.rect = QRectF(0, 0, 100, 8);
    // The marker leads the caption and shows which template was printed. With "A" the result is "A
    // 百灵贸易 第1页 共1页".
    caption.text = marker + QStringLiteral(" [公司名称] [页码]");
    title.objects.push_back(caption);
    p.bands.push_back(title);
    Band lines;
    lines.kind = BandKind::DetailData;
    lines.name = QStringLiteral("Lines");
    lines.dataSet = QStringLiteral("SqlDetail");
    lines.height = 6;
    // Hpbh is an ordinary column; the other three are those that the masking test expects to be
    // blanked or set to zero.
    const char *fields[] = {"Hpbh", "D_JH", "GysMaster", "D_SJ0"};
    for (int i = 0; i < 4; ++i) {
        ReportObject o;
        o.name = QString::fromUtf8(fields[i]);
        // Four columns of width 40 end at 160, where the Pack object below begins.
        o.rect = QRectF(i * 40, 0, 40, 6);
        o.text = QStringLiteral("[SqlDetail.\"%1\"]").arg(o.name);
        lines.objects.push_back(o);
    }
    ReportObject pack;
    pack.name = QStringLiteral("Pack");
    pack.rect = QRectF(160, 0, 30, 6);
    // Splits a quantity into packs and single pieces at 12 to a pack: 13 gives one pack and one
    // piece, "1件1个".
    pack.text = QStringLiteral("[QmGetUnitPack('件*个','1*12',SqlDetail.\"S_SL\",0)]");
    lines.objects.push_back(pack);
    p.bands.push_back(lines);
    t.pages.push_back(p);
    return t;
}

// Gives each test a logged-in session, a new report object and a window with a master and a detail
// dataset. Templates go into the server's catalogue under a type of their own, which TearDown
// empties again. The server itself is shared by the suite.
class SysPublicReportFixture : public larktest::ServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        ensureTestApp();
        startSuiteServer();
    }

    void SetUp() override
    {
        // A port of 0 means that the server did not start; stopping here shows its error instead
        // of a failed login.
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        // The two assignments after this put fresh values into the existing objects, so rights
        // changed by one test do not reach the next.
        QmApplicationInitialize();
        *QmApplication = TQmApplication();
        *QmPower = TQmPower();
        QmApplication->PrViewCostPrice = true;
        sysData = larktest::LoginAsSystem(port);
        // The trailing slash is needed, because cache paths are made by appending to this value,
        // as in TempPath + "AccMaster/".
        MyLocale.TempPath = tempDir.path() + u'/';
        MyLocale.AccountCachePath = tempDir.path() + QStringLiteral("/LarkData/");
        MyLocale.LangID = 2052;
        MyLocale.AccountCorpName = QStringLiteral("百灵贸易");
        RptVerName.clear();
        // The message table is global and may still be open from an earlier test, so it is loaded
        // just when needed.
        if (!MessageDataSet.Active())
            ASSERT_TRUE(LoadMessageCache((larktest::binaryDir() + QStringLiteral("/app/Resource/QmMessages.cds"))));
        LoadMessageList();
        CreateSysPublic();
        rpt = QmApplication->Services().CreateReport();
        // Keeps message boxes from blocking the run: the text is noted in boxes and the reply
        // comes from answer, which a test may change.
        previousBox = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            boxes << r.text.trimmed();
            return answer;
        });
        // The window is the owner of both datasets, so they are not deleted by hand. Their names
        // are what template expressions such as SqlDetail."Hpbh" refer to.
        master = new TDataSetQm(&window, QStringLiteral("SqlMaster"));
        detail = new TDataSetQm(&window, QStringLiteral("SqlDetail"));
        db::DataPacket m;
        m.fields = {def("BillNo", db::FieldType::String, 20), def("PrintCount", db::FieldType::Integer)};
        // A print count of 0 lets a report run without the question asked for a bill printed
        // before.
        m.rows.push_back({db::Variant("XS-1"), db::Variant(0)});
        master->SetData(m);
        db::DataPacket d;
        d.fields = {def("Hpbh", db::FieldType::String, 20), def("D_JH", db::FieldType::Float), def("GysMaster", db::FieldType::WideString, 20),
                    def("D_SJ0", db::FieldType::Float), def("S_SL", db::FieldType::Float), def("IdenGuid", db::FieldType::String, 38)};
        // Quantities are 13, 26 and 39, which are one, two and three packs of 12 with as many
        // single pieces left over.
        for (int i = 1; i <= 3; ++i)
            d.rows.push_back({db::Variant(QStringLiteral("H%1").arg(i)), db::Variant(8.5), db::Variant("甲厂"), db::Variant(20.0),
                              db::Variant(13.0 * i), db::Variant(QStringLiteral("{G%1}").arg(i))});
        detail->SetData(d);
        rpt->RMDBMaster.dataSet = master;
        rpt->RMDBDetail.dataSet = detail;
    }

    void TearDown() override
    {
        // The order matters: the handler that captures this fixture goes first, the datasets are
        // detached before the report object is deleted, and the session closes last because the
        // DELETE still needs it.
        ui::setMessageBoxHandler(previousBox);
        rpt->RMDBMaster.dataSet = nullptr;
        rpt->RMDBDetail.dataSet = nullptr;
        ExecSQL(QStringLiteral("DELETE FROM AccMaster.dbo.QmSysReport WHERE RptType='BillTestRpt'"));
        delete QmApplication->Services().Report();
        larktest::CloseClientSession(sysData);
    }

    // Stores a template as the catalogue holds it, saved and then compressed in place. A langId of
    // 0 puts it in the menu under language 2052, while one with 1033 is not shown there to an
    // ordinary user. Binding the values as parameters lets the compressed bytes pass unchanged.
    static void putTemplate(const QString &name, bool defa, const ReportTemplate &t, const QString &editTime = QStringLiteral("2026-12-01 10:00:00"),
                            int langId = 0)
    {
        QByteArray bytes = t.save();
        CompressStream(bytes);
        ExecSQL(QStringLiteral("INSERT INTO AccMaster.dbo.QmSysReport (RptType, RptName, RptDefa, RptLangId, RptVerName, RptEditTime, RptMemo2) "
                               "VALUES ('BillTestRpt', :P1, :P2, :P3, '', :P4, :P5)"),
                {db::Variant(name), db::Variant(defa), db::Variant(langId), db::Variant(editTime), db::Variant(bytes)});
    }

    // Runs `check` on the modal window of that name once it shows, then closes
    // it. The timer keeps looking: server calls before the window run event
    // loops of their own, where a one-shot look would come too early.
    void whenShown(const char *name, std::function<void(QWidget *)> check)
    {
        // The window owns the timer, so a timer whose window did not show goes away with the
        // fixture. Set this up before the call that opens the window, because that call does not
        // return until the window closes.
        auto *timer = new QTimer(&window);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, name, check] {
            QWidget *w = QApplication::activeModalWidget();
            // Other modal windows are passed over, and the timer looks again at its next tick.
            if (!w || w->objectName() != QLatin1String(name))
                return;
            // Stopped before the check runs, since the check may process events and would
            // otherwise be entered a second time. deleteLater is used because the timer is still
            // delivering its signal.
            timer->stop();
            timer->deleteLater();
            check(w);
            // The cast requires the named window to be a QDialog. Accepting it lets the blocked
            // call return to the test.
            static_cast<QDialog *>(w)->accept();
        });
        timer->start();
    }

    QTemporaryDir tempDir;
    TSysData *sysData = nullptr;
    TSysPublicReport *rpt = nullptr;
    TQmBillData window;
    TDataSetQm *master = nullptr;
    TDataSetQm *detail = nullptr;
    ui::MessageBoxHandler previousBox;
    QStringList boxes;
    int answer = ui::IDYES;
};

// With six templates for the language, five appear in the menu itself and the sixth goes under
// "more".
TEST_F(SysPublicReportFixture, PrintMenuListsFiveTemplatesAndTheRestUnderMore)
{
    // The third template is the default, so that the default is not simply the first in the list.
    for (int i = 1; i <= 6; ++i)
        putTemplate(QStringLiteral("格式%1").arg(i), i == 3, lineTemplate(QString::number(i)));
    putTemplate(QStringLiteral("English"), false, lineTemplate(QStringLiteral("E")), QStringLiteral("2026-12-01 10:00:00"), 1033);
    rpt->QmPrintConPopup(nullptr);
    QStringList top;
    bool afterSeparator = false;
    for (QAction *a : rpt->PMenuPrint->actions()) {
        // The flag is updated after this test, so the separator itself is not collected. The entry
        // of the "more" submenu is left out too.
        if (afterSeparator && a != rpt->NReportMore->menuAction())
            top << a->text();
        afterSeparator = afterSeparator || a == rpt->NPMenuPrintSepar2;
    }
    EXPECT_EQ(top, (QStringList{"&1.格式1", "&2.格式2", "&3.格式3", "&4.格式4", "&5.格式5"}));
    ASSERT_EQ(rpt->NReportMore->actions().size(), 1);
    EXPECT_EQ(rpt->NReportMore->actions()[0]->text(), QStringLiteral("&6.格式6"));
    // Numbering runs on from the main menu, so the first entry under "more" is number 6.
    EXPECT_EQ(rpt->NReportMore->actions()[0]->objectName(), QStringLiteral("UserRpt6"));
    EXPECT_TRUE(rpt->NReportMore->menuAction()->isVisible());
    EXPECT_EQ(rpt->NReportPrint->toolTip(), QStringLiteral("格式3")) << "the default template names the first items";

    // A second pop-up replaces the items; SYSDEV sees every language.
    MyLocale.LoginUserID = QStringLiteral("sysdev");
    rpt->QmPrintConPopup(nullptr);
    // Seven templates less the five in the main menu leave two. Leftovers from the first pop-up
    // would make it more, so this also shows that old items are removed.
    EXPECT_EQ(rpt->NReportMore->actions().size(), 2);
    // Goes back to the ordinary user for the rest of the test.
    MyLocale.LoginUserID = QStringLiteral("SYSTEM");

    // Two false arguments hide the design, manager and both Excel items. With the first argument
    // true and the export flag set, the design item and the second Excel item are back.
    rpt->QmReportSetPower(false, false);
    EXPECT_FALSE(rpt->NReportDesi->isVisible());
    EXPECT_FALSE(rpt->NReportManager->isVisible());
    EXPECT_FALSE(rpt->NReportExcel1->isVisible());
    EXPECT_FALSE(rpt->NReportExcel2->isVisible());
    QmApplication->PrQmIsAllowExportExcel = true;
    rpt->QmReportSetPower(true, false);
    EXPECT_TRUE(rpt->NReportDesi->isVisible());
    EXPECT_TRUE(rpt->NReportExcel2->isVisible());
}

TEST_F(SysPublicReportFixture, CacheServesAnUnchangedTemplateWithoutItsBytes)
{
    putTemplate(QStringLiteral("出货单"), true, lineTemplate(QStringLiteral("A")));
    // Measures what the server sent for the template in the last fetch. A null field counts as 0,
    // which tells a cache hit apart from a download.
    auto memoBytes = [this] {
        db::Field &f = SysPublic->SqlRptDesi->FieldByName(QStringLiteral("RptMemo2"));
        return f.isNull() ? 0 : int(f.value().toBytes().size());
    };
    // The empty name asks for the default template, which is the one stored above.
    const std::optional<QByteArray> first = rpt->QmReportGet(QStringLiteral("BillTestRpt"), QString(), false, false);
    ASSERT_TRUE(first);
    EXPECT_GT(memoBytes(), 100);
    const QString cache = rpt->ReportCacheFile(QStringLiteral("BillTestRpt"), QStringLiteral("出货单"));
    EXPECT_TRUE(cache.startsWith(MyLocale.TempPath + QStringLiteral("AccMaster/")));
    // The cache file carries the template's RptEditTime from the catalogue, not the time at which
    // it was written.
    EXPECT_EQ(QFileInfo(cache).lastModified(), QDateTime(QDate(2026, 12, 1), QTime(10, 0)));

    const std::optional<QByteArray> second = rpt->QmReportGet(QStringLiteral("BillTestRpt"), QString(), false, false);
    ASSERT_TRUE(second);
    EXPECT_EQ(memoBytes(), 0) << "the server sends nothing for an unchanged template";
    // The bytes are complete although the row brought none, so they came from the cache file.
    EXPECT_EQ(*second, *first);

    ExecSQL(QStringLiteral("UPDATE AccMaster.dbo.QmSysReport SET RptEditTime='2026-12-02 08:00:00' WHERE RptType='BillTestRpt'"));
    ASSERT_TRUE(rpt->QmReportGet(QStringLiteral("BillTestRpt"), QStringLiteral("出货单"), false, false));
    EXPECT_GT(memoBytes(), 100) << "a newer template comes again";

    // The file goes first, so that the cache cannot answer for the emptied template. A template
    // without content and an unknown name both give an empty optional.
    QFile::remove(cache);
    ExecSQL(QStringLiteral("UPDATE AccMaster.dbo.QmSysReport SET RptMemo2=NULL WHERE RptType='BillTestRpt'"));
    EXPECT_FALSE(rpt->QmReportGet(QStringLiteral("BillTestRpt"), QStringLiteral("出货单"), false, false));
    EXPECT_FALSE(rpt->QmReportGet(QStringLiteral("BillTestRpt"), QStringLiteral("没有"), false, false));
}

TEST_F(SysPublicReportFixture, PreviewMasksCostAndSupplierForAUserWithoutTheRights)
{
    putTemplate(QStringLiteral("出货单"), true, lineTemplate(QStringLiteral("A")));
    // PrViewCostPrice is a permission, so false masks. The two settings after it hide something,
    // so true masks.
    QmApplication->PrViewCostPrice = false;
    QmApplication->PrHideSupplier = true;
    QmPower->D_SJ0 = true;
    // Moves off the first row, so the check after the run can tell whether the position was
    // restored.
    detail->setRecNo(2);
    QStringList texts;
    whenShown("ReportPreview", [&](QWidget *) {
        // The laid-out page is read while the preview is open. textsOf gives one text for each
        // printed row, so each detail column adds three.
        const LaidPage &page = rpt->RMReportQm1.prepared().pages.at(0);
        texts << page.textsOf(QStringLiteral("D_JH")) << page.textsOf(QStringLiteral("GysMaster")) << page.textsOf(QStringLiteral("D_SJ0"))
              << page.textsOf(QStringLiteral("Caption")) << page.textsOf(QStringLiteral("Pack"));
        EXPECT_TRUE(IsReportPrinting == false);
    });
    rpt->QmReportExecute(1, QString());
    // Masked numbers print as "0" and the masked supplier as an empty text, although the rows hold
    // 8.5, 20.0 and 甲厂. The pack texts come from 13, 26 and 39 and are not masked.
    EXPECT_EQ(texts, (QStringList{"0", "0", "0", "", "", "", "0", "0", "0", "A 百灵贸易 第1页 共1页", "1件1个", "2件2个", "3件3个"}));
    EXPECT_EQ(detail->RecNo(), 2) << "the run leaves the window's row where it was";
    EXPECT_FALSE(SysPublic->SqlRptDesi->Active());

    // A bill printed before asks first; "no" prints nothing.
    master->Edit();
    // Raises the print count to 2, and the question must then name that number.
    master->FieldByName(QStringLiteral("PrintCount")).setValue(db::Variant(2));
    master->Post();
    answer = ui::IDNO;
    boxes.clear();
    rpt->QmReportExecute(1, QString());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(u'2')) << boxes[0].toStdString();
    // No whenShown is waiting here, so a preview opening in spite of "no" would keep the call from
    // returning.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Changes a caption in the designer, saves it and reads it back from the catalogue, checking the
// editor's name and the edit time written along with it.
TEST_F(SysPublicReportFixture, DesignerSavesThroughTheRowWithItsStamps)
{
    putTemplate(QStringLiteral("出货单"), true, lineTemplate(QStringLiteral("A")));
    whenShown("ReportDesigner", [&](QWidget *w) {
        auto *d = static_cast<ReportDesigner *>(w);
        // Selects the object that is read back below as the first one in the first band.
        d->select(0, 0);
        d->setProperty(QStringLiteral("Text"), QStringLiteral("改过的标题"));
        // The refused save comes first, and the ordinary save after it must still work.
        EXPECT_FALSE(d->save(true)) << "save-as is refused";
        EXPECT_TRUE(d->save(false));
    });
    // Mode 5 opens the designer, where mode 1 opens the preview. The call returns once whenShown
    // has closed the window.
    rpt->QmReportExecute(5, QString());
    const db::Variant editName = GetSQLValue(QStringLiteral("SELECT RptEditName FROM AccMaster.dbo.QmSysReport WHERE RptType='BillTestRpt'"));
    EXPECT_EQ(editName.toString(), QStringLiteral("SYSTEM"));
    const std::optional<QByteArray> back = rpt->QmReportGet(QStringLiteral("BillTestRpt"), QStringLiteral("出货单"), false, false);
    ASSERT_TRUE(back);
    EXPECT_EQ(ReportTemplate::load(*back).pages.at(0).bands.at(0).objects.at(0).text, QStringLiteral("改过的标题"));
    EXPECT_EQ(ReportTemplate::load(*back).copyright, QStringLiteral("2019-12-10"));
    // The edit time was set by the save, so it is read from the catalogue instead of being
    // compared with a fixed value. The cache file must carry the same time.
    const QDateTime stamped = GetSQLValue(QStringLiteral("SELECT RptEditTime FROM AccMaster.dbo.QmSysReport WHERE RptType='BillTestRpt'")).toQDateTime();
    EXPECT_EQ(QFileInfo(rpt->ReportCacheFile(QStringLiteral("BillTestRpt"), QStringLiteral("出货单"))).lastModified(), stamped);
}

TEST_F(SysPublicReportFixture, SeededSalesDeliveryNoteRendersToPdf)
{
    // The demo account set's own template, fetched from the catalogue.
    auto *xs = new TDataSetQm(&window, QStringLiteral("SqlMasterXS"));
    auto *xsMx = new TDataSetQm(&window, QStringLiteral("SqlDetailXS"));
    db::DataPacket m;
    m.fields = {def("BillNo", db::FieldType::String, 20), def("NDate", db::FieldType::DateTime), def("ItemBh", db::FieldType::String, 20),
                def("Itemmc", db::FieldType::WideString, 60), def("Ckmc", db::FieldType::WideString, 40), def("YwName", db::FieldType::WideString, 20),
                def("zdrmc", db::FieldType::WideString, 20)};
    m.rows.push_back({db::Variant("XS202612140001"), db::Variant::fromDate(QDate(2026, 12, 14)), db::Variant("K001"), db::Variant("北京百货"),
                      db::Variant("总仓"), db::Variant("王五"), db::Variant("系统管理员")});
    xs->SetData(m);
    db::DataPacket d;
    d.fields = {def("Hpbh", db::FieldType::String, 20), def("Hpmc", db::FieldType::WideString, 60), def("Ggxh", db::FieldType::WideString, 40),
                def("HpUnitName", db::FieldType::WideString, 10), def("S_SLUnit", db::FieldType::Float), def("D_DJZK", db::FieldType::Float),
                def("J_JEZK", db::FieldType::Float)};
    // The amounts are 25.5 times 1 to 40. Their sum is 25.5 * 820 = 20910, which the text must
    // show as 20,910.00 and also in Chinese capital numerals.
    for (int i = 1; i <= 40; ++i)
        d.rows.push_back({db::Variant(QStringLiteral("HP%1").arg(i, 3, 10, QLatin1Char('0'))), db::Variant(QStringLiteral("纯棉衬衫%1").arg(i)),
                          db::Variant("1*12"), db::Variant("件"), db::Variant(double(i)), db::Variant(25.5), db::Variant(25.5 * i)});
    xsMx->SetData(d);
    // Selects the seeded template by its type. TearDown deletes rows of BillTestRpt alone, so the
    // seeded one stays.
    window.setObjectName(QStringLiteral("BillXS"));
    rpt->RMDBMaster.dataSet = xs;
    rpt->RMDBDetail.dataSet = xsMx;
    const QString pdf = tempDir.filePath(QStringLiteral("xs.pdf"));
    int pages = 0;
    whenShown("ReportPreview", [&](QWidget *w) {
        pages = int(rpt->RMReportQm1.prepared().pages.size());
        EXPECT_TRUE(static_cast<ReportPreview *>(w)->saveTo(pdf));
    });
    rpt->QmReportExecute(1, QString());
    // The count is set in the preview's check, so it would still be 0 if the preview had not
    // appeared.
    ASSERT_EQ(pages, 2);
    QProcess proc;
    // Needs the pdftotext tool on the search path; without it the process does not start and the
    // wait below fails. The final "-" sends the text to standard output.
    proc.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(proc.waitForFinished(30000));
    const QString text = QString::fromUtf8(proc.readAllStandardOutput());
    // Samples from the header, the last detail row, the totals and both page footers, so a missing
    // band or second page shows up.
    for (const QString &s : {QStringLiteral("百灵贸易"), QStringLiteral("销售出货单"), QStringLiteral("XS202612140001"), QStringLiteral("北京百货"), QStringLiteral("业务员:王五"),
                             QStringLiteral("纯棉衬衫40"), QStringLiteral("20,910.00"), QStringLiteral("贰万零玖佰壹拾元整"), QStringLiteral("第1页 共2页"),
                             QStringLiteral("第2页 共2页")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
}

}  // namespace

#include "SysPublicReportTest.moc"
