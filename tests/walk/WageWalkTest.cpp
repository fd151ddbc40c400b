// A worker's pieces and the month's wage by keys alone. On a process report
// Alt+G goes to the process, typed and Enter (its piece and time rates come
// with it); F2, the worker, his work group and his good pieces, each with
// Enter; F8 saves. On a new wage sheet the meal allowance is Tabbed to and
// typed; Alt+G "生成基本工资", yes to its questions (no department:
// everybody); Alt+J "引入奖罚", Alt+W "引入计件计时工资"; Alt+S saves.
// The server holds the report's line with its pay, and the worker's wage
// line with his pieces, their pay, and the gross and net pay they make.

#include "BillSteps.h"

using namespace walk;

namespace {

class WageWalk : public BillSteps
{
};

TEST_F(WageWalk, AWorkersPiecesReportedAndHisWageWorkedOutOnTheMonthsSheet)
{
    QString fault;
    TQmBillData *report = newBill(QStringLiteral("NBillPePieceRate"), &fault);
    ASSERT_TRUE(report) << fault.toStdString();
    auto *process = ui::FindChildByName<QWidget>(report, QStringLiteral("DBEditWorkProc"));
    ASSERT_TRUE(process);
    Press(Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(inside(process)) << "Alt+G put the keyboard on " << Describe(QApplication::focusWidget()).toStdString();
    Type(QStringLiteral("P02"));
    Press(Qt::Key_Return);
    WaitForServer();
    EXPECT_EQ(text(*report->SqlMaster, "WorkProcBh"), QStringLiteral("P02"));
    EXPECT_EQ(report->SqlMaster->FieldByName(QStringLiteral("D_WorkPiece")).asFloat(), 5) << "the process's piece rate";
    // W008 has no report of the demo's: what the sheet takes is this one's.
    line(report, {"W008", "WG02", "10"});
    ASSERT_TRUE(save(report)) << problems.join(u'\n').toStdString();
    const QString reportNo = text(*report->SqlMaster, "BillNo");
    closeWindows();
    {
        StoredRows db(dbFile());
        const auto rows = db.rows(QStringLiteral("SELECT h.WorkProcBh AS proc, h.ISOK AS ok, h.J_jePaySum AS total, m.WorkerBh AS worker, "
                                                 "m.WorkGroupBh AS grp, m.S_SLPass AS pass, m.D_WorkPiece AS rate, m.J_JEPiece AS piece, "
                                                 "m.J_JEPay AS pay FROM PePiecerate h JOIN PePiecerateMx m ON m.BillGuid = h.IdenGuid "
                                                 "WHERE h.BillNo = ?"),
                                  {reportNo});
        ASSERT_EQ(rows.size(), 1) << db.error().toStdString();
        const auto &r = rows.first();
        EXPECT_EQ(r.value("proc"), QStringLiteral("P02"));
        EXPECT_EQ(r.value("worker"), QStringLiteral("W008"));
        EXPECT_EQ(r.value("grp"), QStringLiteral("WG02"));
        EXPECT_EQ(r.value("pass").toDouble(), 10);
        EXPECT_EQ(r.value("rate").toDouble(), 5);
        EXPECT_EQ(r.value("piece").toDouble(), 50);
        EXPECT_EQ(r.value("pay").toDouble(), 50);
        EXPECT_EQ(r.value("total").toDouble(), 50);
        EXPECT_NE(r.value("ok").toInt(), 0) << "a saved report pays";
    }

    TQmBillData *sheet = newBill(QStringLiteral("NBillPeWage"), &fault);
    ASSERT_TRUE(sheet) << fault.toStdString();
    auto *subsidy = ui::FindChildByName<QWidget>(sheet, QStringLiteral("DBEditSubsidy"));
    auto *generate = ui::FindChildByName<QAbstractButton>(sheet, QStringLiteral("QmBtn1"));
    auto *rewards = ui::FindChildByName<QAbstractButton>(sheet, QStringLiteral("QmBtn2"));
    auto *pieces = ui::FindChildByName<QAbstractButton>(sheet, QStringLiteral("QmBtn3"));
    ASSERT_TRUE(subsidy && generate && rewards && pieces);
    ASSERT_TRUE(tabTo(subsidy)) << problems.join(u'\n').toStdString();
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(QStringLiteral("15"));
    const QStringList asked = answering({QStringLiteral("没有选择部门"), QStringLiteral("将按员工资料生成")}, {}, [&] {
        Press(Qt::Key_G, Qt::AltModifier);
        WaitUntil([&] { return sheet->SqlDetail->RecordCount() > 0; }, 10000);
        WaitForServer();
    });
    EXPECT_EQ(asked.size(), 2) << asked.join(u'|').toStdString();
    EXPECT_EQ(text(*sheet->SqlMaster, "FSubsidy").toDouble(), 15) << "the allowance typed";
    ASSERT_TRUE(sheet->SqlDetail->Locate(QStringLiteral("Rybh"), db::Variant(QStringLiteral("W008"))))
        << "no line for W008 among " << sheet->SqlDetail->RecordCount();
    // The month's rewards (W008 has none) and his pieces. A button clicks
    // a moment after its key: the next key waits for its work.
    Press(Qt::Key_J, Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([rewards] { return !rewards->isDown(); }, 5000));
    WaitForServer();
    Press(Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(pieces->isDown() || pieces->hasFocus()) << "Alt+W is not its button's";
    WaitUntil([&] {
        return sheet->SqlDetail->Locate(QStringLiteral("Rybh"), db::Variant(QStringLiteral("W008")))
               && sheet->SqlDetail->FieldByName(QStringLiteral("ADDPieceRate")).asFloat() != 0;
    }, 10000);
    ASSERT_TRUE(save(sheet)) << problems.join(u'\n').toStdString();
    const QString sheetNo = text(*sheet->SqlMaster, "BillNo");
    closeWindows();

    StoredRows db(dbFile());
    const auto rows = db.rows(QStringLiteral("SELECT m.ADDS_SL AS qty, m.ADDPieceRate AS piece, m.addBasicWage AS basic, "
                                             "m.addAllDayBonus AS bonus, m.addSubsidy AS subsidy, m.AddJ_JETime AS time, "
                                             "m.YfPaySum AS gross, m.DeductSum AS deducted, m.SfPaySum AS net "
                                             "FROM PeWage h JOIN PeWageMx m ON m.BillGuid = h.IdenGuid "
                                             "WHERE h.BillNo = ? AND m.Rybh = 'W008'"),
                              {sheetNo});
    ASSERT_EQ(rows.size(), 1) << db.error().toStdString();
    const auto &w = rows.first();
    EXPECT_EQ(w.value("qty").toDouble(), 10);
    EXPECT_EQ(w.value("piece").toDouble(), 50);
    EXPECT_EQ(w.value("basic").toDouble(), 2700);
    const double gross = w.value("basic").toDouble() + w.value("bonus").toDouble() + w.value("subsidy").toDouble()
                         + w.value("piece").toDouble() + w.value("time").toDouble();
    EXPECT_DOUBLE_EQ(w.value("gross").toDouble(), gross) << "the pieces' pay is in the gross pay";
    EXPECT_DOUBLE_EQ(w.value("net").toDouble(), gross - w.value("deducted").toDouble());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
