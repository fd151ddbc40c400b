// The data management window and the message text editor against a real
// larksrv: what each job asks, the backup it names, what it takes, and what
// a refused job leaves.
#include "admin/AdminSuite.h"
#include "admin/DataAdvFr.h"
#include "admin/Item_ConstsFr.h"
#include "core/QmFormClasses.h"
#include "core/QmMessages.h"
#include "platform/remote/Channel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "support/ServerCalls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QUuid>

namespace {

using larktest::ShownBoxes;
using DataAdv = larktest::AdminSuite;
using DataAdvPrecision = larktest::AdminSuite;
// Emptying takes the suite's account set: a server of its own.
using DataAdvEmptying = larktest::AdminSuite;
using DataAdvClosingOff = larktest::AdminSuite;
using MessageTexts = larktest::AdminSuite;

// The class is looked up by name among those RegisterAdminForms registered in the suite's set-up;
// the result is dereferenced at once, so the name must be known. FormShow is called by hand
// because the window is not shown, and the returned pointer ends it with Free().
std::unique_ptr<TDataAdv, void (*)(TDataAdv *)> openDataAdv()
{
    auto *form = static_cast<TDataAdv *>(CreateFormOfClass(*FindFormClass(QStringLiteral("TDataAdv")), nullptr));
    form->FormShow(form);
    return {form, [](TDataAdv *f) { f->Free(); }};
}

// Quantities, prices and amounts as they stand; the unit rates get six decimals.
void typePrecision(TDataAdv &window)
{
    // Seven boxes: a length and a number of decimals each for sl, dj and je, and decimals alone
    // for the unit rate. A saved precision is later expected to leave seven options, so a box
    // added here changes that count too.
    const struct {
        const char *edit, *value;
    } edits[] = {{"DBEDITNum_length_sl", "18"}, {"DBEDITNum_Deci_sl", "4"}, {"DBEDITNum_length_dj", "18"},
                 {"DBEDITNum_Deci_dj", "4"},    {"DBEDITNum_length_je", "18"}, {"DBEDITNum_Deci_je", "2"},
                 {"DBEDITNum_Deci_UnitRate", "6"}};
    // The result of findChild is used without a test, so every name in the table must be a box of
    // the window.
    for (const auto &e : edits)
        window.findChild<QLineEdit *>(QLatin1String(e.edit))->setText(QLatin1String(e.value));
}

int serverCount(const QString &sql)
{
    return GetSQLValue(sql, QString()).toInt();
}

TEST_F(DataAdv, ClearingWithEveryChoiceKeptAsksAndRunsNothing)
{
    auto window = openDataAdv();
    // Answers Yes, so that a question asked by mistake would be recorded and let the job run, and
    // the checks below would show both.
    ShownBoxes boxes(ui::IDYES);
    window->QmBtnClearClick();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(window->LastBackup.isEmpty());
}

TEST_F(DataAdv, ClearingOldOrdersNamesItsBackupAndTakesTheChosenOnes)
{
    // The account set starts at the end of November: the orders before are old.
    ExecSQL(QStringLiteral("Insert INTO QmBalance(NDate) Values(:P1)"), {db::Variant(QStringLiteral("2026-12-09"))});
    // Counted before anything is cleared; the counts after it are built from this one, the
    // executed orders and the later ones.
    const int old = serverCount(QStringLiteral("Select count(*) From XSOrder Where NDate < '2026-12-09'"));
    // An order later bills took lines from stays.
    const int executed = serverCount(QStringLiteral("Select count(*) From XSOrder b Where NDate < '2026-12-09' and exists "
                                                    "(Select 1 From XSOrderMx m Where m.BillGuid = b.IdenGuid and m.S_JHSL <> 0)"));
    const int later = serverCount(QStringLiteral("Select count(*) From XSOrder Where NDate >= '2026-12-09'"));
    const int purchase = serverCount(QStringLiteral("Select count(*) From JHOrder"));
    // At least one old order must be free to go, or the clearing would have nothing to take and
    // the final count would prove nothing.
    ASSERT_GT(old, executed);
    auto window = openDataAdv();
    // Only the sales order choice is changed, so the purchase orders, counted above, must be
    // untouched at the end.
    window->DBComboBoxXSOrder->setCurrentIndex(3);
    {
        // Asked No: nothing happens.
        ShownBoxes boxes(ui::IDNO);
        window->QmBtnClearClick();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("清除全部的销售订单")));
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("清除2026-12-09之前的数据"))) << boxes.texts[0].toStdString();
        // Old and later orders together are the whole table, so the sum shows that No removed
        // none.
        EXPECT_EQ(serverCount(QStringLiteral("Select count(*) From XSOrder")), old + later);
    }
    ShownBoxes boxes(ui::IDYES);
    window->QmBtnClearClick();
    // The question comes first and the closing message second; the second has to name the backup.
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_FALSE(window->LastBackup.isEmpty());
    EXPECT_TRUE(boxes.texts[1].contains(window->LastBackup));
    // LastBackup is a bare file name; the file lies in the Backup folder of the server's data
    // directory.
    EXPECT_TRUE(QFileInfo::exists(server->dataDir() + QStringLiteral("/Backup/") + window->LastBackup));
    // With 10 old orders, 2 of them executed, and 5 later ones, 5 + 2 = 7 stay.
    EXPECT_EQ(serverCount(QStringLiteral("Select count(*) From XSOrder")), later + executed);
    EXPECT_EQ(serverCount(QStringLiteral("Select count(*) From JHOrder")), purchase);
}

TEST_F(DataAdvClosingOff, ClosingOffAtAPeriodEndTakesTheOlderBillsAndKeepsTheStock)
{
    // Two closing dates are needed: the first is the account set's start and cannot be closed off
    // at, the second is the period end that can.
    ExecSQL(QStringLiteral("Insert INTO QmBalance(NDate) Values(:P1)"), {db::Variant(QStringLiteral("2026-01-01"))});
    ExecSQL(QStringLiteral("Insert INTO QmBalance(NDate) Values(:P1)"), {db::Variant(QStringLiteral("2026-11-26"))});
    // Rounded to four decimals, so that the tiny differences of adding floating-point numbers in
    // another order do not count as changed stock.
    const QString stock = QStringLiteral("Select round(sum(S_KCSL), 4) From Inventory");
    const double before = GetSQLValue(stock, QString()).toDouble();
    const QString old = QStringLiteral("Select count(*) From XS Where NDate < '2026-11-26'");
    const int oldBills = serverCount(old);
    // Without older bills the later check for fewer of them could not hold.
    ASSERT_GT(oldBills, 0);
    auto window = openDataAdv();
    window->PageControl1->setCurrentIndex(0);
    {
        // The account set's start is refused.
        window->DBLookupNDate->setCurrentIndex(window->DBLookupNDate->findText(QStringLiteral("2026-01-01")));
        // The answer is Yes, so what stops the job is the refusal and not a No from the user.
        ShownBoxes boxes(ui::IDYES);
        EXPECT_THROW(window->QmBtnBalanceClick(), std::exception);
        EXPECT_EQ(serverCount(old), oldBills);
    }
    window->DBLookupNDate->setCurrentIndex(window->DBLookupNDate->findText(QStringLiteral("2026-11-26")));
    // findText gives -1 for a missing date, so an index above 0 shows that the date was found and
    // is not the first entry.
    ASSERT_GT(window->DBLookupNDate->currentIndex(), 0);
    ShownBoxes boxes(ui::IDYES);
    window->QmBtnBalanceClick();
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].contains(window->LastBackup));
    // Asks for fewer older bills and not for none, so some may stay behind.
    EXPECT_LT(serverCount(old), oldBills);
    EXPECT_DOUBLE_EQ(GetSQLValue(stock, QString()).toDouble(), before);
    // The two dates inserted above have become one, as the closed period no longer has a start of
    // its own.
    EXPECT_EQ(serverCount(QStringLiteral("Select count(*) From QmBalance")), 1);
    // The closing dates are read again: the new start is the only one.
    EXPECT_EQ(window->DBLookupNDate->count(), 2);
}

TEST_F(DataAdvEmptying, EmptyingKeepsTheStockAsOpeningAndStartsTheAccountSetAnew)
{
    const QString stock = QStringLiteral("Select round(sum(S_KCSL), 4) From Inventory");
    // Compared twice after the emptying: with the stock itself and with the opening stock it is
    // turned into.
    const double before = GetSQLValue(stock, QString()).toDouble();
    ASSERT_GT(serverCount(QStringLiteral("Select count(*) From XS")), 0);
    auto window = openDataAdv();
    window->PageControl1->setCurrentIndex(2);
    // The new start of the account set; at the end it must be the one row in QmBalance.
    window->DateTimePicker1->setDate(QDate(2027, 1, 1));
    {
        // Asked No: nothing happens.
        ShownBoxes boxes(ui::IDNO);
        window->QmBtnEmptyClick();
        EXPECT_GT(serverCount(QStringLiteral("Select count(*) From XS")), 0);
    }
    ShownBoxes boxes(ui::IDYES);
    window->QmBtnEmptyClick();
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].contains(window->LastBackup));
    EXPECT_EQ(serverCount(QStringLiteral("Select count(*) From XS")), 0);
    // The lines left in Khysmx must all have their guid in khdanQc, so none from another source
    // remains.
    EXPECT_EQ(serverCount(QStringLiteral("Select count(*) From Khysmx Where IdenGuid Not In (Select IdenGuid From khdanQc)")), 0);
    EXPECT_DOUBLE_EQ(GetSQLValue(stock, QString()).toDouble(), before);
    // The old stock total must reappear as the opening quantity: S_KCQC in InventoryQc adds up to
    // what S_KCSL in Inventory gave before.
    EXPECT_DOUBLE_EQ(GetSQLValue(QStringLiteral("Select round(sum(S_KCQC), 4) From InventoryQc"), QString()).toDouble(), before);
    EXPECT_EQ(serverCount(QStringLiteral("Select count(*) From QmBalance")), 1);
    EXPECT_EQ(serverCount(QStringLiteral("Select count(*) From QmBalance Where NDate = '2027-01-01'")), 1);
}

TEST_F(DataAdv, TheBoxesOfTheEmptyingPageFollowWhatIsKept)
{
    auto window = openDataAdv();
    // The first two values are what the test ticks, the other four what the window must then show.
    struct Case {
        bool base, goods;
        bool goodsEnabled, bomTicked, bomEnabled, accTicked;
    };
    // Without the base data, ticked goods do not count: their box is disabled, and the Bom and
    // Acc1 boxes are off. With the base data but no goods, Acc1 is ticked and Bom is off and
    // disabled. With both, all are on.
    const Case cases[] = {
        {false, true, false, false, false, false},
        {true, false, true, false, false, true},
        {true, true, true, true, true, true},
    };
    for (const Case &c : cases) {
        // Setting a box in code does not send the clicked signal, so the handler is called by hand
        // with the box as its sender. The base box comes first, as it decides whether the goods
        // box is enabled. The window is kept between the cases, so each one starts from the state
        // the last one left.
        window->CheckBoxBase->setChecked(c.base);
        window->CheckBoxKeepClick(window->CheckBoxBase);
        window->CheckBoxHpdan->setChecked(c.goods);
        window->CheckBoxKeepClick(window->CheckBoxHpdan);
        EXPECT_EQ(window->CheckBoxHpdan->isEnabled(), c.goodsEnabled);
        EXPECT_EQ(window->CheckBoxBom->isChecked(), c.bomTicked);
        EXPECT_EQ(window->CheckBoxBom->isEnabled(), c.bomEnabled);
        EXPECT_EQ(window->CheckBoxAcc1->isChecked(), c.accTicked);
    }
    window->PageControl1->setCurrentIndex(2);
    EXPECT_EQ(window->DateTimePicker1->date(), QDate(QDate::currentDate().year(), 1, 1));
}

TEST_F(DataAdvPrecision, APrecisionTheDataDoesNotFitChangesNothingAndKeepsTheProgram)
{
    // Kept as text and without rounding, so even a change in the last decimals would show.
    const QString before = GetSQLValue(QStringLiteral("Select sum(S_KCSL) From Inventory"), QString()).toString();
    auto window = openDataAdv();
    window->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("DBEDITNum_Deci_sl"))->text(), QStringLiteral("0"));
    // A length of 3 with 2 decimals is the setting the stored quantities do not fit; the other
    // boxes keep what the window showed.
    window->findChild<QLineEdit *>(QStringLiteral("DBEDITNum_length_sl"))->setText(QStringLiteral("3"));
    window->findChild<QLineEdit *>(QStringLiteral("DBEDITNum_Deci_sl"))->setText(QStringLiteral("2"));
    // The flag belongs to the whole program, so it is cleared first; what is read afterwards then
    // comes from this save.
    ui::clearTerminated();
    EXPECT_ANY_THROW(window->QmBtnSaveNumClick());
    // A successful save ends the program, so a refused one must leave the flag unset.
    EXPECT_FALSE(ui::terminated());
    EXPECT_TRUE(window->LastBackup.isEmpty()) << "refused before anything was copied or changed";
    // The options are written by a successful save, and the tests of this suite share one server,
    // so this test has to run before those that save.
    EXPECT_EQ(serverCount(QStringLiteral("select count(*) from qmaccountoption  where OptionName like   'num_%'")), 0);
    EXPECT_EQ(GetSQLValue(QStringLiteral("Select sum(S_KCSL) From Inventory"), QString()).toString(), before);
}

// While another user works in the account set the precision stays: the
// server refuses before anything is copied or changed, and once that user has
// logged out the same change goes through.
TEST_F(DataAdvPrecision, AnotherUserLoggedInStopsAPrecisionChange)
{
    // A second session beside the suite's own, with its own channel and client id. It logs in as
    // SYSTEM as well, so the server has to tell the users apart by session and not by name.
    auto other = std::make_unique<remote::TcpChannel>(QStringLiteral("tcp"));
    other->setTarget(QStringLiteral("127.0.0.1"), port);
    other->setClientId(QUuid::createUuid());
    // Called by service and method name over the other channel, which leaves LoginSrvProxy and the
    // suite's own session alone.
    larktest::callWithDefaults(*other, QStringLiteral("QmLoginSrv"), QStringLiteral("Login"),
                               larktest::loginParams(QStringLiteral("SYSTEM")));
    // Joins the definitions of all tables into one text, so any changed column type shows as a
    // difference without naming the columns.
    auto columns = [] {
        return GetSQLValue(QStringLiteral("SELECT group_concat(sql, '|') FROM sqlite_master WHERE type='table'"), QString()).toString();
    };
    const QString before = columns();
    auto window = openDataAdv();
    window->PageControl1->setCurrentIndex(1);
    typePrecision(*window);
    ui::clearTerminated();
    try {
        window->QmBtnSaveNumClick();
        ADD_FAILURE() << "changed while another user was logged in";
    } catch (...) {
        // The current exception is available only inside the handler, so its text is taken here.
        // The text must ask for the other users to log out, which tells this refusal from any
        // other failure.
        const QString error = ui::exceptionText(std::current_exception());
        EXPECT_TRUE(error.contains(QStringLiteral("其他用户退出"))) << error.toStdString();
    }
    EXPECT_FALSE(ui::terminated());
    EXPECT_TRUE(window->LastBackup.isEmpty());
    EXPECT_EQ(columns(), before);
    // Still before the first successful save on this server, so no precision option may exist.
    EXPECT_EQ(serverCount(QStringLiteral("select count(*) from qmaccountoption  where OptionName like   'num_%'")), 0);

    // Once the other session is gone, the same window saves the values still in its boxes; they
    // are not typed again.
    larktest::callWithDefaults(*other, QStringLiteral("QmLoginSrv"), QStringLiteral("Logout"));
    ShownBoxes boxes;
    window->QmBtnSaveNumClick();
    EXPECT_TRUE(ui::terminated());
    // Cleared again, so that a later test does not find the program already ended.
    ui::clearTerminated();
    EXPECT_NE(columns(), before);
}

TEST_F(DataAdvPrecision, ASavedPrecisionChangesTheColumnsAndEndsTheProgram)
{
    auto window = openDataAdv();
    window->PageControl1->setCurrentIndex(1);
    typePrecision(*window);
    ui::clearTerminated();
    ShownBoxes boxes;
    window->QmBtnSaveNumClick();
    EXPECT_TRUE(ui::terminated());
    ui::clearTerminated();
    // The save asks no question first; the one box is the message shown once it is done.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], GetLangText(QStringLiteral("DataAdv4")));
    EXPECT_FALSE(window->LastBackup.isEmpty());
    // One option for each of the seven boxes typePrecision fills.
    EXPECT_EQ(serverCount(QStringLiteral("select count(*) from qmaccountoption  where OptionName like   'num_%'")), 7);
    TDataSetQm lines;
    OpenSQL(QStringLiteral("Select HpUnitRate, S_SL From XSMx"), &lines);
    // The scale is read from the columns of a fresh query: 6 as typed for the unit rate and 4 as
    // typed for the sl decimals.
    EXPECT_EQ(lines.FieldByName(QStringLiteral("HpUnitRate")).scale(), 6);
    EXPECT_EQ(lines.FieldByName(QStringLiteral("S_SL")).scale(), 4);
}

TEST_F(MessageTexts, TheTraditionalTextFollowsTheSimplifiedOneAndShowsAtOnce)
{
    // Set before the form is created, which is when the name is needed.
    PendingFormName = QStringLiteral("Item_Consts");
    auto *list = CreateForm(new TItem_Consts);
    list->show();
    // Lets the event loop run for a moment, so that work queued by showing the window is done
    // before the list is checked.
    QTest::qWait(10);
    ASSERT_TRUE(list->SqlItem->Active());
    if (!list->DBCheckBoxEditState->isChecked())
        list->DBCheckBoxEditState->click();
    // Refers to the list's own data set, so it must not be used after the form is freed at the
    // end.
    TDataSetQm &rows = *list->SqlItem;
    // Makes this message the current row; all the edits below go to it.
    ASSERT_TRUE(rows.Locate(QStringLiteral("ObjID"), db::Variant(QStringLiteral("DataAdv16"))));
    // Editing the traditional or the English text changes nothing else.
    rows.Edit();
    rows.FieldByName(QStringLiteral("ObjC1028")).setAsString(QStringLiteral("手寫的"));
    rows.FieldByName(QStringLiteral("ObjC1033")).setAsString(QStringLiteral("Done."));
    // The conversion runs one way: writing the other two texts leaves the simplified one as it
    // was.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("ObjC2052")).asString(), QStringLiteral("数据处理完成！"));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("ObjC1028")).asString(), QStringLiteral("手寫的"));
    // The simplified text replaces the hand-made traditional one.
    rows.FieldByName(QStringLiteral("ObjC2052")).setAsString(QStringLiteral("数据已经处理"));
    // Checked before Post, as the conversion happens when the field changes and not when the row
    // is saved.
    EXPECT_EQ(rows.FieldByName(QStringLiteral("ObjC1028")).asString(), QStringLiteral("數據已經處理"));
    rows.Post();
    // The session's language is 2052, so the lookup gives the simplified text, and it must be the
    // new one right after Post without logging in again.
    EXPECT_EQ(GetLangText(QStringLiteral("DataAdv16")), QStringLiteral("数据已经处理"));
    rows.First();
    // Read from the table after the list has left the row, so it shows what was stored and not
    // what the list holds.
    EXPECT_EQ(GetSQLValue(QStringLiteral("Select ObjC1028 From QmMessages Where ObjID='DataAdv16'"), QString()).toString(),
              QStringLiteral("數據已經處理"));
    list->Free();
}

}  // namespace
