// Piece reports, the month's wage sheet and the wage items on a real larksrv
// with the demo workshop: the figures are worked by hand below.

#include "ProductionSupport.h"

#include "production/BillPDMachiningFr.h"
#include "production/BillPePieceRateFr.h"
#include "production/BillPeRewardFr.h"
#include "production/BillPeWageFr.h"
#include "production/SysSetWageItemFr.h"
#include "masterdata/Item_RydanFr.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "platform/grid/DataGrid.h"
#include "production/WageRules.h"
#include "documents/QmItemDataFx.h"

using namespace prodtest;

namespace {

// Checks the wage arithmetic without a server. The tests below rest on the same rules, so a
// failure here explains a wrong figure on the sheet.
TEST(WageRules, LineSumsAndProRating)
{
    struct Case
    {
        std::vector<std::pair<QString, double>> values;
        double gross, deductions, net;
    };
    // The prefix of the field name picks the side, in whatever case it is written: addBasicWage,
    // ADDPieceRate and AddField01 all add. In the first case 2727.27 + 300 + 0.1 + 0.2 = 3027.57
    // gross, less 100.05 leaves 2927.52. The second case has ADDS_SL and AddS_SLTime, which begin
    // like pay but must be left out, or a count of pieces would be paid as money.
    const Case cases[] = {
        {{{"addBasicWage", 2727.27}, {"addSubsidy", 300}, {"ADDPieceRate", 0.1}, {"AddField01", 0.2}, {"DecField01", 100.05}},
         3027.57, 100.05, 2927.52},
        // The quantities are no pay; a line of deductions only pays less than nothing.
        {{{"ADDS_SL", 100}, {"AddS_SLTime", 8}, {"DecAbsence", 50}, {"DecField02", 0.01}}, 0, 50.01, -50.01},
    };
    for (const Case &c : cases) {
        const wage::WageSums s = wage::SumWageLine(c.values);
        EXPECT_DOUBLE_EQ(s.gross, c.gross);
        EXPECT_DOUBLE_EQ(s.deductions, c.deductions);
        EXPECT_DOUBLE_EQ(s.net, c.net);
    }
    // 3000 / 22 × 20 = 2727.2727…, which is rounded to two places.
    EXPECT_DOUBLE_EQ(wage::ProRatedBasicWage(3000, 22, 20, 2), 2727.27);
    EXPECT_EQ(wage::DaysInMonth(2028, 2), 29);
    // Lost pieces count as worked: 8 + 1 + 1 + 0 = 10. What is paid is a separate matter, as the
    // report test below shows.
    EXPECT_DOUBLE_EQ(wage::PiecesWorked(8, 1, 1, 0), 10);
    EXPECT_DOUBLE_EQ(wage::Pay(8, 2, 2), 16);
    // 3 × 0.335 = 1.005 must go up to 1.01. A double cannot hold 1.005 exactly, so this case
    // guards the rounding of halves.
    EXPECT_DOUBLE_EQ(wage::Pay(3, 0.335, 2), 1.01);
}

// Fixture for the tests that work through the real windows. Its helper fills in a piece report but
// does not save it, so that each test decides whether to save, to expect a refusal or to add lines
// of its own.
class WagesServer : public ProductionServer
{
protected:
    // A report on the demo task's first process (下料, 3.5 a piece) for the workers and their pieces.
    TBillPePieceRate *report(const std::vector<std::tuple<const char *, double, double, double>> &lines)
    {
        auto *form = open<TBillPePieceRate>("NBillPePieceRate", "BillPePieceRate");
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // pointer. So the failure is recorded here, null is returned, and the caller must assert
        // on the result before using it.
        EXPECT_NE(form, nullptr);
        if (!form)
            return nullptr;
        // A dataset of its own holds the selected process row and is handed to the form as the
        // picker's choice. It is taken before any line is added, because the lines get their rates
        // from the process.
        TDataSetQm proc(nullptr, QStringLiteral("TaskProcess"));
        selection(proc, "PDMachiningProcSelect", QStringLiteral("PDMachiningProc.WorkProcBh='P01'"));
        EXPECT_FALSE(proc.IsEmpty());
        form->TakeTaskProcess(proc);
        TDataSetQm *D = form->SqlDetail;
        // Each tuple is worker, good pieces, lost pieces and hours. An empty list gives a report
        // that has its process but no lines.
        for (const auto &[worker, pass, lose, hours] : lines) {
            D->Append();
            form->Lines.WorkerBh->setValue(QString::fromLatin1(worker));
            form->Lines.S_SLPass->setValue(pass);
            form->Lines.S_SLLose->setValue(lose);
            form->Lines.S_SLTime->setValue(hours);
            D->Post();
        }
        return form;
    }
};

TEST_F(WagesServer, PieceReportsMakeTheMonthsWageSheet)
{
    // Message boxes are answered with Yes, so no window waits for a user, and their texts are kept
    // for the checks further down.
    billtest::BoxAnswers boxes(ui::IDYES);
    // W001 makes 8 good and 1 lost at 3.5 with 2 hours at 3 an hour; W005 makes 13 good.
    TBillPePieceRate *r = report({{"W001", 8, 1, 2}, {"W005", 13, 0, 0}});
    ASSERT_NE(r, nullptr);
    TDataSetQm *D = r->SqlDetail;
    ASSERT_TRUE(D->Locate(QStringLiteral("WorkerBh"), db::Variant(QStringLiteral("W001"))));
    // The 8 good and 1 lost pieces make 9 worked, but only the good ones are paid: 8 × 3.5 = 28.
    // With 2 × 3 = 6 for the hours the line comes to 34. The fields read the current row, so the
    // Locate above has to come first.
    EXPECT_DOUBLE_EQ(r->Lines.S_SLUnit.num(), 9);
    EXPECT_DOUBLE_EQ(r->Lines.J_JEPiece.num(), 28);
    EXPECT_DOUBLE_EQ(r->Lines.J_JETime.num(), 6);
    EXPECT_DOUBLE_EQ(r->Lines.J_JEPay.num(), 34);
    r->QmBtnSave->click();
    // The report's date is kept as text to date the second wage sheet below, so that both sheets
    // fall in the same month.
    const QString month = r->Head.NDate->asString();
    // W005 earns 13 × 3.5 = 45.5, so the report's total is 79.5. The query names no bill: it
    // relies on this being the report with a process link that it finds.
    EXPECT_EQ(value(QStringLiteral("SELECT J_jePaySum AS V FROM PePiecerate WHERE LinkPDProcGuid IS NOT NULL")), 34 + 45.5);
    // The task's process row knows what was reported against it.
    EXPECT_EQ(value(QStringLiteral("SELECT S_SLPass AS V FROM PDMachiningProc WHERE WorkProcBh='P01'")), 21);
    // 8 + 13 = 21 good pieces at 3.5 make 73.5. The hourly pay is not part of this sum. Both
    // figures are totals on the process row, so another report saved against P01 would change
    // them.
    EXPECT_EQ(value(QStringLiteral("SELECT J_JEPiece AS V FROM PDMachiningProc WHERE WorkProcBh='P01'")), 73.5);
    // The report's task lists the report under the process.
    PendingBillNo = r->Head.LinkPDMachBillNo.text();
    // The bill number set just above has to be in place before the window opens, for that is how
    // the window comes up on the report's task.
    auto *task = open<TBillPDMachining>("NBillPdMachining", "BillPDMachining");
    ASSERT_NE(task, nullptr);
    ASSERT_EQ(task->Head.BillNo.text(), r->Head.LinkPDMachBillNo.text());
    if (!task->SqlProc->Active())
        task->SqlProc->Open();
    ASSERT_TRUE(task->SqlProc->Locate(QStringLiteral("WorkProcBh"), db::Variant(QStringLiteral("P01"))));
    // The handler is called directly so that the report lines are read for P01, now the current
    // process. It should find two, one for W001 and one for W005.
    task->SqlProcAfterScroll(*task->SqlProc);
    EXPECT_EQ(task->SQLPEPieceRateMx->RecordCount(), 2);
    EXPECT_EQ(task->DBGridReport->columnOfField(QStringLiteral("WorkerMc")) >= 0, true);

    auto *sheet = open<TBillPeWage>("NBillPeWage", "BillPeWage");
    ASSERT_NE(sheet, nullptr);
    TDataSetQm *M = sheet->SqlMaster;
    if (M->State() == db::DataSetState::Browse)
        M->Edit();
    sheet->Head.FOnDuty->setValue(22);
    sheet->Head.FSubsidy->setValue(15);
    sheet->Head.FAllDayBonus->setValue(200);
    sheet->ChooseDepartment(QStringLiteral("006-"));
    // The header is posted before the workers are generated, so that the button works on the
    // department, days and bonus just entered.
    M->Post();
    sheet->QmBtn1Click(sheet->QmBtn1);
    TDataSetQm *W = sheet->SqlDetail;
    EXPECT_EQ(W->RecordCount(), 4);  // the four workers of the wood shop
    // W002 joined mid-month: 20 of 22 days.
    ASSERT_TRUE(W->Locate(QStringLiteral("Rybh"), db::Variant(QStringLiteral("W001"))));
    // The days and the deduction are entered on the generated row and posted, so the later import
    // has to keep them and add to them.
    W->Edit();
    sheet->Lines.OnDuty->setValue(22);
    sheet->Lines.DecField01->setValue(310.45);
    W->Post();
    ASSERT_TRUE(W->Locate(QStringLiteral("Rybh"), db::Variant(QStringLiteral("W002"))));
    W->Edit();
    // Half of the 22 days: the basic wage and the subsidy are both cut to 11 days, while the bonus
    // of 200 stays whole.
    sheet->Lines.OnDuty->setValue(11);
    W->Post();
    // Brings in the month's piece and time pay from the saved report. It can only fill workers
    // already on the sheet, so it follows the generation above.
    sheet->QmBtn3Click(sheet->QmBtn3);
    // By hand: W001 3000 + 200 + 22 × 15 + 28 piece + 6 time = 3564, less 310.45 = 3253.55.
    ASSERT_TRUE(W->Locate(QStringLiteral("Rybh"), db::Variant(QStringLiteral("W001"))));
    EXPECT_DOUBLE_EQ(sheet->Lines.ADDPieceRate.num(), 28);
    EXPECT_DOUBLE_EQ(sheet->Lines.AddJ_JETime.num(), 6);
    EXPECT_DOUBLE_EQ(sheet->Lines.YfPaySum.num(), 3564);
    EXPECT_DOUBLE_EQ(sheet->Lines.DeductSum.num(), 310.45);
    EXPECT_DOUBLE_EQ(sheet->Lines.SfPaySum.num(), 3253.55);
    // W002: 2800 / 22 × 11 = 1400, 200 bonus, 11 × 15 = 165: 1765.
    ASSERT_TRUE(W->Locate(QStringLiteral("Rybh"), db::Variant(QStringLiteral("W002"))));
    EXPECT_DOUBLE_EQ(sheet->Lines.addBasicWage.num(), 1400);
    EXPECT_DOUBLE_EQ(sheet->Lines.SfPaySum.num(), 1765);
    sheet->QmBtnSave->click();
    EXPECT_EQ(value(QStringLiteral("SELECT SfPaySum AS V FROM PeWageMx WHERE Rybh='W001'")), 3253.55);

    // The month again, for the same department: refused, nothing generated.
    sheet->QmBtnNewBillClick(sheet->QmBtnNewBill);
    sheet->ChooseDepartment(QStringLiteral("006-"));
    sheet->Head.NDate->setAsString(month);
    M->Post();
    // Cleared so that the last text can only come from the click that follows.
    boxes.texts.clear();
    sheet->QmBtn1Click(sheet->QmBtn1);
    EXPECT_EQ(sheet->SqlDetail->RecordCount(), 0);
    // An assertion rather than an expectation, because last() on an empty list is not allowed.
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.last().contains(QStringLiteral("不能重复录入"))) << boxes.texts.last().toStdString();
    // The refusal names the month it found, not its bare places.
    const QDate day = QDate(1899, 12, 30).addDays(qint64(sheet->Head.NDate->asDateTime()));
    // The field counts days from 30 December 1899, hence the conversion above. The month is
    // written without a leading zero, so March 2024 reads 2024年3月.
    EXPECT_TRUE(boxes.texts.last().startsWith(QStringLiteral("%1年%2月").arg(day.year()).arg(day.month())))
        << boxes.texts.last().toStdString();
}

TEST_F(WagesServer, ABadReportIsRefusedWhole)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // A worker who left before the report's day.
    ASSERT_NO_THROW(ExecSQL(QStringLiteral("UPDATE Rydan SET StopUse=1, StopDate='2020-01-01' WHERE Rybh='W003'")));
    // Compared with the count after each attempt, so the test holds whatever reports are already
    // stored, and a header left behind by a refused save would show.
    const double before = value(QStringLiteral("SELECT COUNT(*) AS V FROM PePiecerate"));
    // Two reasons for refusal: W003 has left, by the update above, and W001 reports a negative
    // quantity. The last item is a piece of the message each must give.
    for (const auto &[worker, pass, expected] : {std::tuple{"W003", 5.0, "离职"}, std::tuple{"W001", -2.0, "负数"}}) {
        TBillPePieceRate *r = report({{worker, pass, 0, 0}});
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(error([&] { r->QmBtnSave->click(); }).contains(QString::fromUtf8(expected))) << worker;
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM PePiecerate")), before);
        // The refused report still holds its bad line. Deleting the window drops it before the
        // next case opens a report.
        delete r;
    }
}

TEST_F(WagesServer, ARenamedWageItemShowsOnTheSheetAndAnUnnamedOneIsOff)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *items = CreateForm(new TSysSetWageItem());
    // The window is not shown here, so its show handler is called by hand before the list of items
    // is used.
    items->FormShow(items);
    TDataSetQm *add = items->SqlAdd;
    ASSERT_EQ(add->RecordCount(), 10);
    // One item is given a new name and the other an empty one, which is how an item is switched
    // off.
    for (const auto &[item, caption] : {std::pair{"AddField03", "夜班补贴"}, std::pair{"AddField01", ""}}) {
        ASSERT_TRUE(add->Locate(QStringLiteral("Col_Name"), db::Variant(QString::fromLatin1(item))));
        add->Edit();
        add->FieldByName(QStringLiteral("col_captionuser")).setAsString(QString::fromUtf8(caption));
        add->Post();
    }
    items->QmBtnOkClick(items->QmBtnOk);
    delete items;
    // A column name cannot be bound as a parameter, so it is put into the text, while the item's
    // code goes in as P1.
    auto stored = [this](const char *item, const char *field) {
        return GetSQLValue(QStringLiteral("SELECT %1 FROM QmDBSetStru WHERE DBName='PeWageMx' AND Col_Name=:P1").arg(QLatin1String(field)),
                           {QString::fromLatin1(item)}, QLatin1String(field));
    };
    EXPECT_EQ(stored("AddField03", "Col_CaptionUser").toString(), QStringLiteral("夜班补贴"));
    EXPECT_FALSE(stored("AddField01", "Col_VisibleSys").toBool());
    // The sheet shows the item by its new name under "应发".
    auto *sheet = open<TBillPeWage>("NBillPeWage", "BillPeWage");
    ASSERT_NE(sheet, nullptr);
    // Looked up by field, not position, as switched-off items can shift the columns. The part of
    // the title before the bar is the group heading.
    const int c = sheet->DBGridQm1->columnOfField(QStringLiteral("AddField03"));
    ASSERT_GE(c, 0);
    EXPECT_EQ(sheet->DBGridQm1->column(c).title, QStringLiteral("应发|夜班补贴"));
}

TEST_F(WagesServer, StaffStopOnTheWorkingDayAndTakeSeveralTitles)
{
    auto *staff = open<TItem_Rydan>("NItem_Rydan", "Item_Rydan");
    ASSERT_NE(staff, nullptr);
    TDataSetQm *S = staff->SqlItem;
    ASSERT_TRUE(S->Locate(QStringLiteral("Rybh"), db::Variant(QStringLiteral("W004"))));
    S->Edit();
    S->FieldByName(QStringLiteral("StopUse")).setValue(true);
    // Ticking the stop flag alone fills in the date, from the login date of the session and not
    // from the clock.
    EXPECT_EQ(S->FieldByName(QStringLiteral("StopDate")).asDateTime(), db::Variant::fromDateTime(MyLocale.LoginDate).toDouble());
    S->Post();
    // The picker offers the titles in use; the checked ones end each with ";".
    QStringList offered;
    // Stands in for the picker dialog: it notes the titles offered and answers with two of them.
    // The answer has no closing semicolon, so the one expected in the field below must be added by
    // the window.
    staff->PickValues = [&offered](TDataSetQm *values) {
        for (values->First(); !values->Eof(); values->Next())
            offered << values->FieldByName(QStringLiteral("ItemBh")).asString();
        return QStringLiteral("助理工程师;工程师");
    };
    staff->DBGridQm1EditButtonClick(QStringLiteral("JobTitle"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("助理工程师"), QStringLiteral("工程师"), QStringLiteral("会计师")}));
    EXPECT_EQ(S->FieldByName(QStringLiteral("JobTitle")).asString(), QStringLiteral("助理工程师;工程师;"));
    // Leaving the row stores it; the documents' staff follow.
    S->First();
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT JobTitle FROM Rydan WHERE Rybh='W004'"), {}, QStringLiteral("JobTitle")).toString(), QStringLiteral("助理工程师;工程师;"));
    // The flag must reach RydanMx as well as Rydan, since it is stored in both.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT StopUse FROM RydanMx WHERE Rybh='W004'"), {}, QStringLiteral("StopUse")).toBool(), true);
}

// The month's sheet of the wood shop is saved by the test above: this one
// makes it again, from a server of its own.
class WageRewardServer : public ServerPerTest
{
};

TEST_F(WageRewardServer, RewardsGoToTheirItemsAndAnAbsenceCostsTheBonus)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *bill = open<TBillPeReward>("NBillPeReward", "BillPeReward");
    ASSERT_NE(bill, nullptr);
    // Only the reward items ("*") are offered, under the side they go to.
    const int c = bill->DBGridQm1->columnOfField(QStringLiteral("RewardType"));
    ASSERT_GE(c, 0);
    const grid::GridColumn *type = &bill->DBGridQm1->column(c);
    // The two lists go together by position: the user sees the text, and the field stores the wage
    // item's name from the same place in the key list.
    EXPECT_EQ(type->pickList, (QStringList{QStringLiteral("[应发]奖金*"), QStringLiteral("[应扣]罚款*")}));
    EXPECT_EQ(type->keyList, (QStringList{QStringLiteral("AddField02"), QStringLiteral("DecField02")}));
    TDataSetQm *D = bill->SqlDetail;
    // DecAbsence is not among the offered keys, so it is set directly on the field. It is there to
    // show what an absence does to the bonus.
    for (const auto &[who, item, amount] : {std::tuple{"W001", "AddField02", 100.5}, std::tuple{"W002", "DecAbsence", 50.0}}) {
        D->Append();
        bill->Lines.Rybh->setValue(QString::fromLatin1(who));
        bill->Lines.RewardType->setValue(QString::fromLatin1(item));
        bill->Lines.J_JE->setValue(amount);
        D->Post();
    }
    // Saved before the wage sheet imports rewards, as the import reads stored bills.
    bill->QmBtnSave->click();

    auto *sheet = open<TBillPeWage>("NBillPeWage", "BillPeWage");
    ASSERT_NE(sheet, nullptr);
    sheet->ChooseDepartment(QStringLiteral("006-"));
    sheet->Head.FAllDayBonus->setValue(200);
    // First the workers are generated, then the rewards are brought in to their rows.
    sheet->QmBtn1Click(sheet->QmBtn1);
    sheet->QmBtn2Click(sheet->QmBtn2);
    TDataSetQm *W = sheet->SqlDetail;
    ASSERT_TRUE(W->Locate(QStringLiteral("Rybh"), db::Variant(QStringLiteral("W001"))));
    EXPECT_DOUBLE_EQ(sheet->Lines.AddField02.num(), 100.5);
    // A reward leaves the full attendance bonus alone: W001 keeps 200. The absence of W002 deducts
    // 50 and also takes the bonus to 0, though the deductions count only the 50.
    EXPECT_DOUBLE_EQ(sheet->Lines.addAllDayBonus.num(), 200);
    ASSERT_TRUE(W->Locate(QStringLiteral("Rybh"), db::Variant(QStringLiteral("W002"))));
    EXPECT_DOUBLE_EQ(sheet->Lines.DecAbsence.num(), 50);
    EXPECT_DOUBLE_EQ(sheet->Lines.addAllDayBonus.num(), 0);
    EXPECT_DOUBLE_EQ(sheet->Lines.DeductSum.num(), 50);
}

// December's sheet of the assembly shop on the demo firm's own December:
// its process report (W005 12 good and 2 hours, W007 9 good at 5 a piece and
// 4 an hour) and its rewards (a bonus of 80 for W005, a fine of 20 for W007)
// come in through "引入奖罚" and "引入计件计时工资", pressed by key, and
// the sheet saved by Alt+S keeps them.
TEST_F(WageRewardServer, TheMonthsRewardsAndPieceWorkComeIntoTheSheet)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *sheet = open<TBillPeWage>("NBillPeWage", "BillPeWage");
    ASSERT_NE(sheet, nullptr);
    // The window must be active before keys are sent, or they would not reach its fields.
    keys::activate(sheet);
    keys::typeOver(sheet->DBDateTimeEditNDate, QStringLiteral("2026-12-16"));
    ASSERT_EQ(sheet->Head.NDate->asString().left(7), QStringLiteral("2026-12"));
    sheet->ChooseDepartment(QStringLiteral("007-"));
    keys::typeOver(sheet->DBEditAllDayBonus, QStringLiteral("200"));
    keys::typeOver(sheet->DBEditSubsidy, QStringLiteral("15"));
    // Focus and the space bar press a button as a keyboard user would, so the handler runs through
    // the real key path and not by a direct call.
    auto pressButton = [](QWidget *button) {
        button->setFocus(Qt::TabFocusReason);
        keys::press(Qt::Key_Space);
    };
    pressButton(sheet->QmBtn1);
    TDataSetQm *W = sheet->SqlDetail;
    ASSERT_EQ(W->RecordCount(), 4) << boxes.texts.join(u'|').toStdString();
    // Moves the sheet to the worker's row and reads one field. A worker who is not found gives -1,
    // which matches none of the expected values, not even the zeros.
    auto pay = [W](const char *who, const char *field) {
        return W->Locate(QStringLiteral("Rybh"), db::Variant(QLatin1String(who))) ? W->FieldByName(QLatin1String(field)).asFloat() : -1.0;
    };
    // Taken after generation and before both imports, so the differences below contain only what
    // the imports added.
    const double grossBefore5 = pay("W005", "YfPaySum"), grossBefore7 = pay("W007", "YfPaySum");
    pressButton(sheet->QmBtn2);
    pressButton(sheet->QmBtn3);
    // W005: 12 × 5 = 60 for pieces and 2 × 4 = 8 for hours. W007: 9 × 5 = 45. The zeros for W006
    // and W008 show that nothing spills over to workers without a report or a reward.
    const struct
    {
        const char *who, *field;
        double value;
    } expected[] = {
        {"W005", "AddField02", 80}, {"W005", "ADDS_SL", 12},     {"W005", "ADDPieceRate", 60}, {"W005", "AddS_SLTime", 2},
        {"W005", "AddJ_JETime", 8}, {"W007", "DecField02", 20},  {"W007", "ADDS_SL", 9},       {"W007", "ADDPieceRate", 45},
        {"W006", "ADDPieceRate", 0}, {"W008", "AddField02", 0},
    };
    for (const auto &e : expected)
        EXPECT_DOUBLE_EQ(pay(e.who, e.field), e.value) << e.who << ' ' << e.field;
    // The bonus of 80 and the pay of 60 and 8 raise the gross by 148. The 12 pieces and 2 hours
    // are quantities and add nothing.
    EXPECT_DOUBLE_EQ(pay("W005", "YfPaySum") - grossBefore5, 80 + 60 + 8);
    // The fine of 20 does not lower the gross; it appears among the deductions only.
    EXPECT_DOUBLE_EQ(pay("W007", "YfPaySum") - grossBefore7, 45);
    EXPECT_DOUBLE_EQ(pay("W007", "DeductSum"), 20);
    // The condition passed along tells when the save is done: the header is then no longer a new
    // row.
    keys::pressAlt(Qt::Key_S, [sheet] { return !sheet->HeaderIsNewRow(); });
    ASSERT_FALSE(sheet->HeaderIsNewRow()) << boxes.texts.join(u'|').toStdString();
    const QString key = sheet->Head.IdenGuid.text();
    // The same figures are read back from the table by bill and worker. An item without a value
    // may be stored as null, so coalesce makes it comparable with 0.
    for (const auto &e : expected)
        EXPECT_EQ(value(QStringLiteral("SELECT coalesce(%1, 0) AS V FROM PeWageMx WHERE BillGuid=:P1 AND Rybh=:P2").arg(QLatin1String(e.field)),
                        {key, QString::fromLatin1(e.who)}),
                  e.value)
            << e.who << ' ' << e.field;
}

TEST_F(WagesServer, AWorkerTypedByCodeBringsHisNameAndHisOwnTimeRate)
{
    // A report with no lines, as this test enters the workers through the select box.
    TBillPePieceRate *r = report({});
    ASSERT_NE(r, nullptr);
    TDataSetQm *D = r->SqlDetail;
    struct Case
    {
        const char *worker, *name;
        double timeRate;
    };
    // The process pays 3 an hour; a worker's own rate replaces it, a rate of 0 does not.
    for (const Case &c : {Case{"W002", "吴海涛", 18}, Case{"W004", "冯志刚", 3}}) {
        D->Append();
        // Goes through the select box as typing does, which fills in the name and the rate from
        // the code.
        r->QmSelectBoxWorkerbh->FSetText(*r->Lines.WorkerBh, QString::fromLatin1(c.worker));
        EXPECT_EQ(r->Lines.WorkerName.text(), QString::fromUtf8(c.name));
        EXPECT_DOUBLE_EQ(r->Lines.D_WorkTime.num(), c.timeRate) << c.worker;
        D->Post();
    }
}

}  // namespace

// "计件工种" and "计价工序" open their lists from the main window; a piece
// rate changed in the priced processes is the rate the process report offers.
TEST_F(WagesServer, TheWageListsOpenFromTheMainWindow)
{
    struct Case {
        const char *item, *list, *key, *field;
        int rows;
    };
    // The number of priced processes is counted from the database, without those marked IsOutProc,
    // so the case does not depend on how many the demo data has.
    const Case cases[] = {
        {"NItem_PeWorkType", "PeWorkType", "WG02", "ItemName", 3},
        {"NPeWorkingProcedure", "PeWorkingProcedure", "P01", "D_WorkPiece",
         GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM Item_WorkProc WHERE IsOutProc=0"), {}, QStringLiteral("N")).toInt()},
    };
    for (const Case &c : cases) {
        // Adds the menu item to any failure message, since both cases run through the same lines.
        SCOPED_TRACE(c.item);
        auto *list = open<TQmItemData>(c.item, c.list);
        ASSERT_NE(list, nullptr);
        TDataSetQm *S = list->SqlItem;
        ASSERT_TRUE(S->Active());
        EXPECT_EQ(S->RecordCount(), c.rows);
        ASSERT_TRUE(S->Locate(QStringLiteral("ItemBh"), db::Variant(QString::fromLatin1(c.key))));
        EXPECT_TRUE(S->FindField(QLatin1String(c.field)));
    }
    // Fetches the window the loop has opened, by its form name, instead of opening it again.
    auto *prices = qobject_cast<TQmItemData *>(QmApplication->GetForm(nullptr, QStringLiteral("PeWorkingProcedure")));
    ASSERT_NE(prices, nullptr);
    TDataSetQm *S = prices->SqlItem;
    ASSERT_TRUE(S->Locate(QStringLiteral("ItemBh"), db::Variant(QStringLiteral("P01"))));
    S->Edit();
    S->FieldByName(QStringLiteral("D_WorkPiece")).setValue(3.75);
    S->Post();
    // Leaving the row stores it.
    S->Last();
    // The price is read from PeWorkProcedure by process code, which shows that the edit reached
    // the stored table and not just the list.
    EXPECT_DOUBLE_EQ(GetSQLValue(QStringLiteral("SELECT D_WorkPiece AS V FROM PeWorkProcedure WHERE WorkProcBh='P01'"), {},
                                 QStringLiteral("V")).toDouble(),
                     3.75);
}
