// The production task detail against a real larksrv with the demo firm: one
// column per work process in use, numbered in their order, empty where a
// task has no result in that process.

#include "QueryWindowSupport.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "platform/db/Field.h"
#include "platform/grid/GridColumn.h"
#include "queries/QyPDMachiningMxFr.h"

#include <QUuid>
#include <tuple>

using qtest::QueryWindows;

// The expected columns are worked out from the process table itself, so the test follows whatever
// processes the demo data holds instead of a fixed number.
TEST_F(QueryWindows, TheTaskDetailHasAColumnPerProcessInUse)
{
    // A task nobody has reported on yet.
    ExecSQL(QStringLiteral("INSERT INTO PDMachining (IdenGuid, BillNo, NDate, Ckbh, Hpbh, S_SL, ISOK) "
                           "VALUES ('{0F5E3C2A-53AB-4C53-9D0E-5300000000A1}', 'RW209901010001', '2099-01-01', 'CK01', 'HP155', 5, 1)"));
    auto *q = qobject_cast<TQyPDMachiningMx *>(QmQueryByName(QStringLiteral("QyPDMachiningMx"), nullptr, 6));
    ASSERT_TRUE(q);
    TDataSetQm &rows = *q->SqlQmQuery;
    ASSERT_TRUE(rows.Active());
    // StopUse=0 is what counts as in use here. The count must be above zero, because otherwise the
    // loop at the end would check nothing and still pass.
    const int processes = GetSQLValue(QStringLiteral("SELECT count(*) FROM Item_WorkProc WHERE StopUse=0"), {}, QString()).toInt();
    ASSERT_GT(processes, 0);
    const QString first = GetSQLValue(QStringLiteral("SELECT ItemName FROM Item_WorkProc WHERE StopUse=0"), {}, QString()).toString();
    const int c = q->DBGridQm1->columnOfField(QStringLiteral("S_SLPass001"));
    ASSERT_GE(c, 0);
    // The title is a fixed group text, a bar, and then the process's ItemName.
    EXPECT_EQ(q->DBGridQm1->column(c).title, QStringLiteral("工序完成情况|") + first);
    // The number is padded to three digits, so with 4 processes S_SLPass004 must exist and
    // S_SLPass005 must not. Checking both sides of the end pins the count exactly.
    EXPECT_TRUE(rows.FindField(QStringLiteral("S_SLPass%1").arg(processes, 3, 10, QLatin1Char('0'))));
    EXPECT_FALSE(rows.FindField(QStringLiteral("S_SLPass%1").arg(processes + 1, 3, 10, QLatin1Char('0'))));
    // A task without results shows empty cells, not 0.
    q->QmBtnRefresh->click();
    // FieldByName reads the current row, so the cursor has to stand on the new task before the
    // loop. A failed Locate ends the test rather than checking another task's cells.
    ASSERT_TRUE(rows.Locate(QStringLiteral("BillNo"), db::Variant(QStringLiteral("RW209901010001"))));
    for (int n = 1; n <= processes; ++n)
        EXPECT_TRUE(rows.FieldByName(QStringLiteral("S_SLPass%1").arg(n, 3, 10, QLatin1Char('0'))).isNull()) << n;
}

TEST_F(QueryWindows, TheTaskProgressListsTheTasksInForce)
{
    // A task saved, one kept as a draft and one voided: only the saved one
    // is a task in force whose progress the workshop follows.
    for (const auto &[no, isOk, voided] : {std::tuple{"RW209902010001", 1, ""}, std::tuple{"RW209902010002", 0, ""},
                                           std::tuple{"RW209902010003", 1, "SYSTEM"}})
        ExecSQL(QStringLiteral("INSERT INTO PDMachining (IdenGuid, BillNo, NDate, Ckbh, Hpbh, S_SL, ISOK, UserVoid) "
                               "VALUES ('%1', '%2', '2099-02-01', 'CK01', 'HP155', 5, %3, '%4')")
                    .arg(QUuid::createUuid().toString().toUpper(), QLatin1String(no))
                    .arg(isOk)
                    .arg(QLatin1String(voided)));
    auto *q = qobject_cast<TQyPDMachiningMx *>(QmQueryByName(QStringLiteral("QyPDMachiningMx"), nullptr, 6));
    ASSERT_TRUE(q);
    q->QmBtnRefresh->click();
    TDataSetQm &rows = *q->SqlQmQuery;
    ASSERT_TRUE(rows.Active());
    // The saved task is looked for first: an empty result would fail here, so the two misses below
    // cannot pass just because nothing was listed.
    EXPECT_TRUE(rows.Locate(QStringLiteral("BillNo"), db::Variant(QStringLiteral("RW209902010001"))));
    EXPECT_FALSE(rows.Locate(QStringLiteral("BillNo"), db::Variant(QStringLiteral("RW209902010002")))) << "a draft";
    EXPECT_FALSE(rows.Locate(QStringLiteral("BillNo"), db::Variant(QStringLiteral("RW209902010003")))) << "a voided task";
}

TEST(QyPDMachiningMx, ProcessMarkers)
{
    // Both markers are written as SQL comments, one in the select list and one after the table.
    // Without processes they vanish, but their line breaks stay.
    const QString sql = QStringLiteral("SELECT a, --CommandWorkProc1\r\nb FROM PDMachining\r\n--CommandWorkProc2\r\nWHERE 1=1");
    EXPECT_EQ(FillWorkProcessMarkers(sql, {}), QStringLiteral("SELECT a, \r\nb FROM PDMachining\r\n\r\nWHERE 1=1"));
    const QString two = FillWorkProcessMarkers(sql, {{QStringLiteral("P01"), QStringLiteral("下料")}, {QStringLiteral("P'2"), QStringLiteral("车")}});
    // The first marker becomes column names only, with a comma after the last one so that the
    // following b still parses.
    EXPECT_TRUE(two.startsWith(QStringLiteral("SELECT a, S_SLPass001,S_SLPass002,\r\nb FROM")));
    // The CASE expressions behind those names come from the second marker. Their ELSE is Null, not
    // 0, which leaves cells without a result empty, and the quote in P'2 is doubled.
    EXPECT_TRUE(two.contains(QStringLiteral("PDMachiningProc.WorkProcBh='P''2' then  PDMachiningProc.S_SLPass ELSE Null END) AS S_SLPass002")));
    EXPECT_TRUE(two.contains(QStringLiteral("ON PDMachining.IdenGuid =PdMachiningProc.BillGuid")));
}
