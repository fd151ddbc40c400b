// The shared services against the real larksrv: a data folder made by
// --init, a login as SYSTEM, then the session loaders, the bill-number map,
// the dictionary companions, the options written back and the log.
#include "TestApp.h"

#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmQueryExp.h"
#include "core/SysChangOpDateFr.h"
#include "core/SysDataFx.h"
#include "core/SysDataSets.h"
#include "core/QmVCLUtils.h"
#include "core/SysPublicFx.h"
#include "platform/ui/MessageBox.h"
#include "support/ClientSession.h"
#include "support/NeighbourClasses.h"
#include "support/TestQueryWindow.h"
#include "support/ServerSuite.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QDateTimeEdit>
#include <QLabel>
#include <QTest>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTimer>

namespace {

// Gives each test a fresh SYSTEM session on one server that the whole suite shares. SetUp resets
// the process-wide objects but not the database, so a test has to remove or put back rows that
// could change the result of another.
class SysPublicFixture : public larktest::ServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        // Widgets can only be built once an application object exists, so it comes before anything
        // else the suite starts.
        ensureTestApp();
        startSuiteServer();
    }

    void SetUp() override
    {
        // A failed ASSERT here makes googletest skip the test body, but TearDown still runs, with
        // sysData still null.
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        // The two objects are then overwritten with default-constructed ones, so a setting such as
        // RgCkbh1 changed by one test does not reach the next.
        QmApplicationInitialize();
        *QmApplication = TQmApplication();
        *QmPower = TQmPower();
        sysData = larktest::LoginAsSystem(port);
        // Fixed login arguments in place of a real command line or dialog. The log test relies on
        // the TESTPC given here, because it looks for that host name in the row written.
        sysData->hooks.LoginArgs = [] {
            return TLoginArgs{QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString(), QString(),
                              QStringLiteral("LARKERP"), QStringLiteral("TESTPC"), QString()};
        };
        MyLocale.AccountVersion = QStringLiteral("2019-12-10");
        // The working date has a time of day on purpose: a test can tell a date left alone (09:30)
        // from one that was set again.
        MyLocale.LoginDate = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
        VerName = QStringLiteral("LARKERP");
        larktest::RegisterNeighbourFormClasses();
        // Records every box and answers OK at once, since a real modal box would block the run.
        // Texts are trimmed, so comparisons ignore outer blanks and line ends.
        previousBox = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            boxes << r.text.trimmed();
            return ui::IDOK;
        });
    }

    void TearDown() override
    {
        // The handler installed in SetUp captures this fixture, so it must be gone before the
        // fixture is destroyed.
        ui::setMessageBoxHandler(previousBox);
        larktest::CloseClientSession(sysData);
    }

    // Gives SYSTEM the right to open one module; tests call it before they ask for that module's
    // window. The row is not removed afterwards.
    static void grant(const QString &moduleKey)
    {
        ExecSQL(QStringLiteral("INSERT INTO UserPower (UserID, ModuleKey_, PowerID, IsChecked) VALUES "
                               "('SYSTEM', :P1, 'acOpen', 1)"),
                {db::Variant(moduleKey)});
    }

    TSysData *sysData = nullptr;
    ui::MessageBoxHandler previousBox;
    QStringList boxes;
};

} // namespace

TEST_F(SysPublicFixture, LoadersFillTheSessionFromTheSeededAccountSet)
{
    TSysPublic *pub = CreateSysPublic();
    // A second call returns the same object, so every caller shares one set of loaded lists and
    // options.
    EXPECT_EQ(CreateSysPublic(), pub);
    EXPECT_EQ(pub->objectName(), QStringLiteral("SysPublic"));
    pub->QmOpenDefaultData();
    pub->QmGetItemDefaultOption();

    EXPECT_EQ(MyLocale.AppTitle, QStringLiteral("演示帐套"));
    EXPECT_EQ(MyLocale.AccountCorpName, QStringLiteral("演示公司"));
    EXPECT_TRUE(pub->DeCloseAppAsk);
    const TQmApplication &app = *QmApplication;
    EXPECT_DOUBLE_EQ(app.QmDeTaxRate, 13.0);
    EXPECT_EQ(app.QmDeTaxRateType, QStringLiteral("增值税"));
    EXPECT_TRUE(app.QmRepeatedEnable);
    EXPECT_EQ(app.QmDeXsFkfs, QStringLiteral("现金"));
    EXPECT_EQ(app.PiBillNDateMax, 30);
    EXPECT_EQ(app.PiQmBrowBillOfDays, 6) << "seven days back means six before today";
    EXPECT_EQ(app.PiUseSerialLen, 0) << "the demo barcodes carry no serial number at their end";
    EXPECT_DOUBLE_EQ(app.PiUseSerialRate, 1.0);
    EXPECT_FALSE(app.PiQmBillImageLive) << "an option without a row takes its default";
    EXPECT_EQ(app.QmDeCkbh, QStringLiteral("CK01"));
    EXPECT_FALSE(app.PiUseBarcodeExt);
    // With no row in QmBalance both limits stay empty, and the working date keeps the value from
    // SetUp, time included.
    EXPECT_EQ(AccountDateMin, EmptyDate());
    EXPECT_EQ(AccountDateMax, EmptyDate());
    EXPECT_EQ(MyLocale.LoginDate, QDateTime(QDate(2026, 12, 14), QTime(9, 30)));

    // The lookup lists carry their empty choice; the type box ends with one.
    TDataSetQm *users = SysDataSet(QStringLiteral("SqlUserInfo"));
    EXPECT_TRUE(users->Locate(QStringLiteral("UserID"), db::Variant(QString())));
    EXPECT_TRUE(users->Locate(QStringLiteral("UserID"), db::Variant(QStringLiteral("SYSTEM"))));
    // An ASSERT, because the next line indexes the last entry by count - 1.
    ASSERT_GT(pub->DBComboBoxXSType->count(), 1);
    EXPECT_EQ(pub->DBComboBoxXSType->itemText(pub->DBComboBoxXSType->count() - 1), QString());
    // One key belongs to each entry of the box, the empty last one included; a differing size
    // would shift or lose keys.
    EXPECT_EQ(pub->XSTypeKeyItems.size(), pub->DBComboBoxXSType->count());

    // A closing date moves the working date forward to it.
    ExecSQL(QStringLiteral("INSERT INTO QmBalance (NDate) VALUES ('2026-12-31')"));
    // Running the second loader alone is enough to pick up the new row. The working date of 14
    // December lies before the closing date of 31 December, so it becomes 31 December.
    pub->QmGetItemDefaultOption();
    EXPECT_EQ(AccountDateMax.date(), QDate(2026, 12, 31));
    EXPECT_EQ(MyLocale.LoginDate.date(), QDate(2026, 12, 31));
    // Removed again, because any later load in this suite would otherwise find a closing date and
    // move its working date.
    ExecSQL(QStringLiteral("DELETE FROM QmBalance"));
}

TEST_F(SysPublicFixture, RestrictedUserGetsHisFirstWarehouse)
{
    TSysPublic *pub = CreateSysPublic();
    // A semicolon-separated list of warehouse codes, of which the first is the one tried as
    // default. W01 is not in CkType yet, so the first load falls back to CK01.
    QmApplication->RgCkbh1 = QStringLiteral("W01;W02");
    pub->QmOpenDefaultData();
    pub->QmGetItemDefaultOption();
    EXPECT_EQ(QmApplication->QmDeCkbh, QStringLiteral("CK01")) << "an unknown first warehouse gives the default";

    ExecSQL(QStringLiteral("INSERT INTO CkType (Key_, Text) VALUES ('W01', 'W01')"));
    // The list is unchanged; only the new CkType row makes W01 a known code, so this load accepts
    // it.
    pub->QmGetItemDefaultOption();
    EXPECT_EQ(QmApplication->QmDeCkbh, QStringLiteral("W01"));
    ExecSQL(QStringLiteral("DELETE FROM CkType WHERE Key_='W01'"));

    // The text before the first semicolon is empty here. The load throws; it neither moves on to
    // W02 nor falls back to CK01.
    QmApplication->RgCkbh1 = QStringLiteral(";W02");
    EXPECT_ANY_THROW(pub->QmGetItemDefaultOption());
}

TEST_F(SysPublicFixture, BillNumbersOpenTheirDocumentWindows)
{
    TSysPublic *pub = CreateSysPublic();
    grant(QStringLiteral("009NOther-001MBillXS-"));
    grant(QStringLiteral("009NOther-001MBillPOSPS-"));
    SysDataSet(QStringLiteral("SqlBillID"))->Open();

    // An empty number and an unknown prefix both give a null class, not an exception, so callers
    // must test the result.
    EXPECT_EQ(pub->QmBillNo2Class(QString()), nullptr);
    EXPECT_EQ(pub->QmBillNo2Class(QStringLiteral("ZZ20261214001")), nullptr);

    // The prefix is matched without regard to case: xs finds the same kind as XS.
    const TFormClass *xs = pub->QmBillNo2Class(QStringLiteral("xs20261214001"));
    ASSERT_TRUE(xs);
    EXPECT_EQ(xs->ClassName, QStringLiteral("TBillXS"));
    // QmBillNo2Class only names the class; the window itself is made by GetForm, under the name
    // passed to it.
    TQmForm *xsForm = QmApplication->GetForm(xs, QStringLiteral("BillXS"));
    ASSERT_TRUE(xsForm) << "opened under its class's own name";
    EXPECT_TRUE(xsForm->InheritsFrom(QStringLiteral("TQmBillData")));

    // Class and window name can differ: the prefix PS leads to TBillPosBill, while the window and
    // its right go by BillPOSPS.
    const TFormClass *pos = pub->QmBillNo2Class(QStringLiteral("PS20261214001"));
    ASSERT_TRUE(pos);
    EXPECT_EQ(pos->ClassName, QStringLiteral("TBillPosBill"));
    EXPECT_TRUE(QmApplication->GetForm(pos, QStringLiteral("BillPOSPS")));

    // A bill kind without a window in this program.
    PendingBillNo.clear();
    // PendingBillNo is shared state, emptied just before this call. A kind that cannot be opened
    // must leave it empty, or the number would wait for a window that never comes.
    EXPECT_EQ(pub->QmBillNo2Class(QStringLiteral("GZ20261214001")), nullptr);
    EXPECT_TRUE(PendingBillNo.isEmpty());

    xsForm->Free();

    // One list class serves every simple list under its own name.
    grant(QStringLiteral("009NOther-001MItem_Color-"));
    TQmForm *colours = pub->QmItemByName(QStringLiteral("Item_Color"), 6);
    ASSERT_TRUE(colours);
    EXPECT_EQ(colours->ClassName(), QStringLiteral("TQmItemData"));
    EXPECT_EQ(colours->Name(), QStringLiteral("Item_Color"));
    // The name is compared without regard to case, so item_color returns the very same window
    // object and no second one is made.
    EXPECT_EQ(pub->QmItemByName(QStringLiteral("item_color"), 6), colours) << "an open list is brought forward";
    colours->Free();
}

TEST_F(SysPublicFixture, CompanionsFollowTheAliasAndOptionsSaveAtOnce)
{
    // Declared before the data sets that name it as owner, so it outlives them: locals are
    // destroyed in reverse order.
    QObject form;
    TDataSetQm ds(&form, QStringLiteral("SqlItem"));
    ds.setQmAlias(QStringLiteral("CkType"));
    // The first call opens the companion with the dictionary rows of the current alias, 5 for
    // CkType; later calls return the same object.
    TDataSetQm *stru = ds.StruField();
    ASSERT_TRUE(stru->Active());
    EXPECT_EQ(stru->RecordCount(), 5);
    EXPECT_EQ(ds.StruField(), stru) << "open companions are reused";
    // The field name is looked up without regard to case: the column is Text, the lookup asks for
    // text.
    EXPECT_EQ(ds.GetStruFieldCaption(QStringLiteral("text")), QStringLiteral("名称"));
    EXPECT_EQ(ds.StruFilter()->RecordCount(), 2);

    ds.setQmAlias(QStringLiteral("Item_Color"));
    EXPECT_FALSE(stru->Active()) << "a new alias closes the field rows";
    // The next call after an alias change loads the rows of the new alias, so the count goes from
    // 5 to 2.
    EXPECT_EQ(ds.StruField()->RecordCount(), 2);
    EXPECT_EQ(ds.GetStruFieldCaption(QStringLiteral("ColorName")), QStringLiteral("颜色"));

    // An alias without dictionary rows: an empty companion, captions from the data.
    ds.setQmAlias(QStringLiteral("NoSuchSet"));
    EXPECT_TRUE(ds.StruField()->IsEmpty());
    // Neither the dictionary nor the data set has a field of this name, so the caption is empty.
    EXPECT_EQ(ds.GetStruFieldCaption(QStringLiteral("Anything")), QString());

    // Options: saved on the server, visible in the cache at once.
    TDataSetQm *cache = SysDataSet(QStringLiteral("SqlAccountOption"));
    // Opened before the options are written; a SetOption that wrote only to the server would leave
    // these loaded rows stale and fail the reads below.
    cache->Open();
    SetOption(QStringLiteral("BillXS.DBGridQm1.FrozenCols"), QStringLiteral("2"), QStringLiteral("SYSTEM"));
    EXPECT_EQ(GetOptionInt(QStringLiteral("BillXS.DBGridQm1.FrozenCols"), QStringLiteral("SYSTEM"), 0), 2);
    // An option belongs to a name and a user together. The value 2 was saved for SYSTEM, so asking
    // without a user finds nothing and returns the default, -1.
    EXPECT_EQ(GetOptionInt(QStringLiteral("BillXS.DBGridQm1.FrozenCols"), {}, -1), -1);
    SetOption(QStringLiteral("CloseAppAsk"), QStringLiteral("0"));
    // The default passed is true, so false can only come from the stored 0.
    EXPECT_FALSE(GetOptionBool(QStringLiteral("CloseAppAsk"), {}, true));
    // Reads the table directly, to show that the value reached the server and not just the cache.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName=:P1 AND zdrbh=:P2"),
                          {db::Variant(QStringLiteral("BillXS.DBGridQm1.FrozenCols")),
                           db::Variant(QStringLiteral("SYSTEM"))},
                          QString())
                  .toString(),
              QStringLiteral("2"));
    // Switched on again, because the database outlives this test and the loader test expects the
    // question on closing to be enabled.
    SetOption(QStringLiteral("CloseAppAsk"), QStringLiteral("1"));

    // The query set's SQL and the operation log.
    TDataSetQm users(&form, QStringLiteral("SqlUsers"));
    users.setQmAlias(QStringLiteral("UserInfo"));
    // The text is found through the alias UserInfo, not through the data set's own name SqlUsers.
    EXPECT_EQ(GetDBSetSQL(&users), QStringLiteral("SELECT UserID, UserName FROM UserInfo"));
    WriteSysLog(QStringLiteral("选项已保存"), QStringLiteral("Option"), QStringLiteral("AccountOption"));
    // WriteSysLog is given neither user nor host; both must come from the login. The count of
    // exactly 1 also rules out a doubled entry.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT COUNT(*) AS N FROM QmSysLog WHERE LogDesc=:P1 AND UserID='SYSTEM' "
                                         "AND HostName='TESTPC' AND LogType='Option' AND LogTime IS NOT NULL"),
                          {db::Variant(QStringLiteral("选项已保存"))}, QStringLiteral("N"))
                  .toInt(),
              1);
}

TEST_F(SysPublicFixture, QueryNamesResolveThroughTheQuerySets)
{
    grant(QStringLiteral("009NOther-001MUserInfo-"));
    PendingFormCaption.clear();
    // An unknown query name gives null and opens no window.
    EXPECT_EQ(QmQueryByName(QStringLiteral("NoSuchQuery")), nullptr);
    TQmForm *q = QmQueryByName(QStringLiteral("UserInfo"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->ClassName(), QStringLiteral("TQmQuery"));
    EXPECT_EQ(q->Caption(), QStringLiteral("操作员"));
    q->Free();
}

TEST_F(SysPublicFixture, AQueryOpenedWithConditionsRunsWithThem)
{
    grant(QStringLiteral("009NOther-001MCkType-"));
    // Declared ahead of the guard below, so it is still in place when the guard frees the window
    // at the end of the test.
    const larktest::TestQueryWindow queryWindow;
    // The caller's conditions: warehouse codes beginning "CK0", branch shops excluded by the extra WHERE text.
    TDataSetQm conditions(nullptr, QStringLiteral("Conditions"));
    conditions.setQmAlias(QStringLiteral("CkType"));
    // LikeLeft compares the beginning of the value, so CK0 matches CK01 and CK03 but not W01.
    conditions.UpdateStruFilter(QStringLiteral("Key_"), QStringLiteral("CK0"), QString(), QStringLiteral("LikeLeft"), false, 0);
    TQmQueryExp given;
    // Only a pointer to the filter rows is handed over; conditions owns them and therefore has to
    // stay alive while the query uses them.
    given.StruFilter = conditions.StruFilter();
    TQmForm *q = QmQueryByName(QStringLiteral("CkType"), &given, 6, QStringLiteral("CkType.CkType<>11"));
    ASSERT_TRUE(q);
    // Frees the window on every way out, including the early return of a failed ASSERT.
    const auto freeWindow = qScopeGuard([q] { q->Free(); });
    TDataSetQm *rows = larktest::TestQueryWindow::Rows(q);
    ASSERT_TRUE(rows && rows->Active());
    // Without this check an empty result would let the loop below pass with nothing examined.
    EXPECT_GT(rows->RecordCount(), 0);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        EXPECT_TRUE(rows->GetFieldValue(QStringLiteral("Key_")).toString().startsWith(QStringLiteral("CK0")));
        EXPECT_NE(rows->GetFieldValue(QStringLiteral("CkType")).toInt(), 11);
    }
    const int all = GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM CkType"), {}, QStringLiteral("N")).toInt();
    EXPECT_LT(rows->RecordCount(), all) << "the conditions left some warehouses out";
    // Opened again by name, the window already open runs with the new conditions.
    TQmForm *again = QmQueryByName(QStringLiteral("CkType"), nullptr, 6, QStringLiteral("CkType.CkType=11"));
    // Because the window is the same one, the pointer in rows is still valid and now shows the
    // second run.
    EXPECT_EQ(again, q);
    // Exactly CK03, which the first run had left out. Had the old text stayed in force beside the
    // new one, type <>11 and type =11 together would give no row at all.
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->GetFieldValue(QStringLiteral("Key_")).toString(), QStringLiteral("CK03"));
}

TEST_F(SysPublicFixture, WorkingDateMovesAtMostThirtyTwoDays)
{
    // Set by hand, since this test runs no loader; it is the lowest date the third case may end
    // on.
    AccountDateMax = QDateTime(QDate(2026, 12, 10), QTime(0, 0));
    const QDateTime start(QDate(2026, 12, 14), QTime(9, 30));
    // From 14 December 17 days lead to the 31st and 15 more to 15 January, 32 in all; the 16th
    // makes 33. 1 December is accepted too, but raised to the closing date of 10 December.
    const struct
    {
        QDate wanted;
        bool accepted;
        QDate result;
    } cases[] = {
        {QDate(2027, 1, 15), true, QDate(2027, 1, 15)},   // 32 days ahead
        {QDate(2027, 1, 16), false, QDate(2026, 12, 14)}, // 33 days ahead
        {QDate(2026, 12, 1), true, QDate(2026, 12, 10)},  // before the closing date
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wanted.toString(Qt::ISODate).toStdString());
        // An accepted case moves the working date, so each case starts again from the same one;
        // otherwise the distances would be counted from the previous result.
        MyLocale.LoginDate = start;
        boxes.clear();
        // The time of 15:00 is later than the 09:30 of the start, so the first case is 32 days and
        // 5.5 hours away. It must still pass, because only calendar days count.
        EXPECT_EQ(TSysChangOpDate::ApplyWorkDate(QDateTime(c.wanted, QTime(15, 0))), c.accepted);
        EXPECT_EQ(MyLocale.LoginDate.date(), c.result);
        // Accepted or refused, the user gets exactly one message; the ASSERT also protects the
        // index on the next line.
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], c.accepted ? QStringLiteral("设置工作日期完成,以后默认以此做为单据日期")
                                       : QStringLiteral("调整日期的间隔不能太大,如果确实需要,请您校准电脑的系统时间!"));
        // A date taken as asked is stored at midnight, dropping the 15:00. The refused case and
        // the one raised to the closing date are left out of this check.
        if (c.accepted && c.result == c.wanted) {
            EXPECT_EQ(MyLocale.LoginDate.time(), QTime(0, 0));
        }
    }
    // SetUp does not reset this global, so the closing date would otherwise stay in force for
    // later tests.
    AccountDateMax = EmptyDate();
}

// The working-date window as the clerk uses it: a date typed into the picker
// and 确定 pressed with the keyboard, 32 days ahead of a working date that has
// a time of day taken and 33 refused; the desktop's date settings open from
// the label where this desktop has them, and where it has none the label is
// only a label.
TEST_F(SysPublicFixture, TheWorkingDateWindowTakesTypedDatesAndOpensTheDesktopsDateSettings)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray path = qgetenv("PATH");
    // PATH belongs to the whole process and is changed below; the guard restores it, and the
    // closing date, even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([path] {
        qputenv("PATH", path);
        AccountDateMax = EmptyDate();
    });
    AccountDateMax = QDateTime(QDate(2026, 12, 10), QTime(0, 0));

    // No date panel on this desktop.
    qputenv("PATH", QFile::encodeName(bin.path()));
    {
        // Built while PATH holds nothing but an empty folder, and destroyed at the end of the
        // block, before the panel program is written there.
        std::unique_ptr<TSysChangOpDate> dialog(CreateForm(new TSysChangOpDate));
        EXPECT_EQ(dialog->QmLabel1->text(), QStringLiteral("如果是电脑系统日期异常，"));
        EXPECT_EQ(dialog->QmLabel2->text(), QStringLiteral("调整电脑系统日期"));
        EXPECT_FALSE(dialog->QmLabel2->textInteractionFlags().testFlag(Qt::LinksAccessibleByKeyboard));
    }

    // A desktop whose panel is a program of the path: it is run with the page
    // of the date and time.
    const QString called = bin.filePath(QStringLiteral("called.txt"));
    {
        QFile panel(bin.filePath(QStringLiteral("gnome-control-center")));
        ASSERT_TRUE(panel.open(QIODevice::WriteOnly));
        // The script writes its arguments to called.txt, where the test can read them. It works
        // with the reduced PATH because /bin/sh is named in full and echo is built into the shell.
        panel.write("#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(called) + "'\n");
        // Closing flushes the script and releases the file; Linux refuses to execute a file that
        // is still open for writing.
        panel.close();
        // Without the execute permission the file would not count as a program on the path.
        panel.setPermissions(panel.permissions() | QFileDevice::ExeOwner);
    }
    std::unique_ptr<TSysChangOpDate> dialog(CreateForm(new TSysChangOpDate));
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    // Tests for the words only, since a label with a link may hold markup around them; the plain
    // label above is compared in full.
    EXPECT_TRUE(dialog->QmLabel2->text().contains(QStringLiteral("调整电脑系统日期")));
    ASSERT_TRUE(dialog->QmLabel2->textInteractionFlags().testFlag(Qt::LinksAccessibleByKeyboard));
    // Clicks and key presses need an active window, so the test stops here if the dialog does not
    // get that far.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // The link clicked where its text stands.
    const QFontMetrics metrics(dialog->QmLabel2->font());
    // The width of the first two characters falls inside the eight-character text, at half the
    // label's height. A click beside the text would miss the link.
    const QPoint onText(metrics.horizontalAdvance(QStringLiteral("调整")), dialog->QmLabel2->height() / 2);
    QTest::mouseClick(dialog->QmLabel2, Qt::LeftButton, {}, onText);
    // Returns empty bytes until the script has created the file; trimming removes the newline that
    // echo adds.
    const auto calledWith = [&called] {
        QFile f(called);
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    };
    // The panel runs as a process of its own, so its output is polled for up to 20 seconds. The
    // result of the wait is not used: the ASSERT that follows reports what was actually written.
    QTest::qWaitFor([&] { return calledWith() == QByteArray("datetime"); }, 20000);
    ASSERT_EQ(calledWith(), QByteArray("datetime"));

    // Days are counted by the calendar, not by elapsed hours: midnight of 16 January is only 32
    // days and 6.25 hours after 17:45 on 14 December, yet it must be refused as 33 days.
    const struct
    {
        const char *typed;
        bool accepted;
        QDate result;
    } cases[] = {
        {"2027-01-16", false, QDate(2026, 12, 14)},  // 33 days ahead
        {"2027-01-15", true, QDate(2027, 1, 15)},    // 32 days ahead, whatever the time of the working date
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        MyLocale.LoginDate = QDateTime(QDate(2026, 12, 14), QTime(17, 45));
        // One dialog serves both cases, so picker and working date are both set back before
        // typing.
        dialog->DBDateTimeEditEh1->setDateTime(MyLocale.LoginDate);
        boxes.clear();
        QDateTimeEdit *picker = dialog->DBDateTimeEditEh1;
        // Entered by Tab, the year is selected; each full section moves on.
        picker->setFocus(Qt::TabFocusReason);
        // The dashes are left out, so 2027-01-16 is typed as 20270116: four digits fill the year,
        // two the month and two the day.
        QTest::keyClicks(picker, QString::fromLatin1(c.typed).remove(u'-'));
        // Checked before OK is pressed, so that a typing problem is not mistaken for a wrong
        // decision about the date.
        EXPECT_EQ(picker->date().toString(QStringLiteral("yyyy-MM-dd")), QLatin1String(c.typed));
        dialog->QmBtnOk->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog->QmBtnOk, Qt::Key_Space);
        // Compares date and time together: a refusal must leave even the 17:45 untouched, while an
        // accepted date is stored at midnight.
        EXPECT_EQ(MyLocale.LoginDate, QDateTime(c.result, c.accepted ? QTime(0, 0) : QTime(17, 45)));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], c.accepted ? QStringLiteral("设置工作日期完成,以后默认以此做为单据日期")
                                       : QStringLiteral("调整日期的间隔不能太大,如果确实需要,请您校准电脑的系统时间!"));
    }
}

namespace {

// A tips host that displays nothing: it keeps each tip as title|text and hands out a real timer,
// so a test can read what was shown and which interval was set.
class RecordingTips : public TQmToolTipsHost
{
public:
    QWidget *Window() override { return &window; }
    QTimer *Timer() override { return &timer; }
    void SetTips(const QString &title, const QString &text, TNotifyEvent) override { shown << title + u'|' + text; }
    void LayOut() override {}
    QWidget window;
    QTimer timer;
    QStringList shown;
};

} // namespace

TEST(SysPublic, ServerEventsShowTheMessageAndTheLoginNotice)
{
    ensureTestApp();
    TSysPublic *pub = CreateForm(new TSysPublic);
    QList<ui::MessageBoxRequest> boxes;
    const auto previous = ui::setMessageBoxHandler([&](const ui::MessageBoxRequest &r) {
        boxes << r;
        return ui::IDOK;
    });
    pub->ServerMessage(QStringLiteral("ADMIN"), QStringLiteral("请保存单据"), QStringLiteral("{guid}"));
    // The handler writes into the local list boxes, so it is replaced before the first ASSERT that
    // could leave the test.
    ui::setMessageBoxHandler(previous);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text.trimmed(), QStringLiteral("From:ADMIN\r\n\r\n请保存单据"));
    // The mask keeps only the icon bits, so the choice of buttons does not affect the comparison.
    EXPECT_EQ(boxes[0].flags & 0xF0, ui::MB_ICONERROR);

    auto *tips = new RecordingTips;
    // Every request for a tips host gets this same object, so all tips end up in one list.
    SetQmToolTipsFactory([tips](QWidget *) { return tips; });
    pub->UserLogin(QStringLiteral("U01"));
    pub->UserLogout(QStringLiteral("U01"));
    // One entry for two events: logging in shows a tip, logging out does not. The bar at the end
    // is the separator before an empty text.
    EXPECT_EQ(tips->shown, QStringList{QStringLiteral("Login:U01|")});
    // In milliseconds, so the tip's timer is set to four seconds.
    EXPECT_EQ(tips->timer.interval(), 4000);

    // The shared components other windows find by name.
    for (const char *name : {"EditCut1", "WindowClose1", "DBComboBoxXSType", "SqlSelectUnit", "SqlQmModule"})
        EXPECT_TRUE(pub->findChild<QObject *>(QString::fromLatin1(name))) << name;
    EXPECT_EQ(pub->SqlSelectUnit->QmAlias(), QStringLiteral("PosHpunitSelect"));
    EXPECT_EQ(pub->EditCopy1->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    EXPECT_EQ(pub->SaveDialog1Filter.count(u'|'), 9);
    delete pub;
}

namespace {

// Answers every request with the same packet, whatever the SQL text and parameters, so a data set
// can be opened without a server.
class Rows : public db::DataProvider
{
public:
    explicit Rows(db::DataPacket p) : packet(std::move(p)) {}
    db::DataPacket getRecords(const QString &, const std::vector<db::Param> &) override { return packet; }
    db::DataPacket packet;
};

db::FieldDef field(const char *name, db::FieldType type, int size = 0)
{
    db::FieldDef d;
    d.name = QString::fromLatin1(name);
    d.type = type;
    d.size = size;
    return d;
}

} // namespace

TEST(SysPublic, AuditingMarksEveryRowAndPutsFiltersBack)
{
    ensureTestApp();
    TSysPublic *pub = CreateForm(new TSysPublic);
    QObject form;
    // Builds an opened data set whose row i holds {Gi}, Hi and a false ISOK. The values of a row
    // must stand in the order of the field list, since they are matched by position.
    auto make = [&](const char *name, int rows) {
        db::DataPacket p{{field("IdenGuid", db::FieldType::String, 38), field("Hpbh", db::FieldType::String, 20),
                          field("ISOK", db::FieldType::Boolean)},
                         {}};
        for (int i = 0; i < rows; ++i)
            p.rows.push_back({db::Variant(QStringLiteral("{G%1}").arg(i)), db::Variant(QStringLiteral("H%1").arg(i)),
                              db::Variant(false)});
        auto *ds = new TDataSetQm(&form, QString::fromLatin1(name));
        // The provider has to be set before Open, which takes its rows from it.
        ds->setProvider(std::make_shared<Rows>(p));
        ds->Open();
        return ds;
    };
    TDataSetQm *master = make("SqlMaster", 1);
    TDataSetQm *detail = make("SqlDetail", 3);
    TDataSetQm *rag = make("SqlRag", 4);
    // Leaves 1 of 4 rows visible. Auditing must reach the three hidden ones as well and then put
    // this same filter back.
    rag->FilterEnable(QStringLiteral("Hpbh='H1'"));
    // Moves off the first row, so the check after auditing can tell a restored position from a
    // cursor left at either end of a walk that was not undone.
    detail->Locate(QStringLiteral("IdenGuid"), db::Variant(QStringLiteral("{G2}")));

    pub->QmBillAuditing(master, detail, {master, detail, rag});
    EXPECT_EQ(master->State(), db::DataSetState::Edit) << "the caller saves the header";
    EXPECT_TRUE(master->GetFieldValue(QStringLiteral("ISOK")).toBool());
    // Marking walks through all detail rows, yet the cursor must stand on the row where the user
    // left it.
    EXPECT_EQ(detail->GetFieldValue(QStringLiteral("IdenGuid")).toString(), QStringLiteral("{G2}"));
    EXPECT_TRUE(rag->Filtered());
    EXPECT_EQ(rag->Filter(), QStringLiteral("Hpbh='H1'"));
    // The filter has to go before the loop, or only the row H1 would be examined and an unmarked
    // hidden row would go unnoticed.
    rag->FilterDisable();
    for (TDataSetQm *ds : {detail, rag})
        for (ds->First(); !ds->Eof(); ds->Next())
            EXPECT_TRUE(ds->GetFieldValue(QStringLiteral("ISOK")).toBool()) << ds->Name().toStdString();
    delete pub;
}
