// A large query read as the server makes it: the window shows the first rows
// while the rest is still made and travelling, takes every row in the end,
// keeps its order and totals, and a close or a refresh in the middle stops
// the read cleanly. Against the real larksrv on loopback.

#include "QueryWindowSupport.h"

#include "components/buttons/QmBtn.h"

#include "server/sql/SqlEngine.h"
#include "server/store/AccountSet.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPointer>

namespace {

using namespace qtest;

constexpr int kRows = 200000;
const char *kAlias = "QyRowsInBlocks";

// About 150 bytes a row: the answer is well over the channel's frame cap.
QString textOf(int n)
{
    return QStringLiteral("%1:").arg(n, 7, 10, QLatin1Char('0')) + QString(140, QChar(u'a' + n % 26));
}

class QueryRowsInBlocks : public QueryWindows
{
protected:
    static void SetUpTestSuite()
    {
        larktest::EnsureWidgetApplication();
        startSuiteServer([](const QString &data) {
            sql::SqlEngine engine(data);
            auto account = engine.account(QStringLiteral("LarkData"));
            account->execNative(QStringLiteral("CREATE TABLE BlockRows (n int PRIMARY KEY, t nvarchar(200), q numeric(18,2))"));
            account->execNative(QStringLiteral(
                "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %1) "
                "INSERT INTO BlockRows (n, t, q) SELECT n, printf('%07d:', n) || "
                "replace(hex(zeroblob(70)), '00', char(97 + n % 26) || char(97 + n % 26)), n % 7 FROM c").arg(kRows));
            int id = 0;
            for (const char *column : {"n", "t", "q"})
                account->execNative(QStringLiteral("INSERT INTO QmDBSetStru (DBName, Col_ID, Col_Name, Col_Caption, "
                                                   "Col_Caption1033, Col_Caption1036, Col_Width) VALUES (?, ?, ?, ?, ?, ?, 80)"),
                                    {db::Variant(QLatin1String(kAlias)), db::Variant(++id), db::Variant(QLatin1String(column)),
                                     db::Variant(QLatin1String(column)), db::Variant(QLatin1String(column)),
                                     db::Variant(QLatin1String(column))});
            account->execNative(QStringLiteral("INSERT INTO QmDBSetInfo (DbName, DBCaption, DBCaption1033, DBCaption1036, DBSQL) "
                                               "VALUES (?, '分块', 'Blocks', 'Blocs', "
                                               "'SELECT BlockRows.n, BlockRows.t, BlockRows.q FROM BlockRows')"),
                                {db::Variant(QLatin1String(kAlias))});
        });
        RegisterQueryForms();
        larktest::RegisterNeighbourFormClasses();
    }

    // The window as the program opens a query of its own, without a module's rights.
    static TQmQuery *openRows() { return query(QmQueryByName(QLatin1String(kAlias), nullptr, 0)); }

    // Every row there once, in the order the key gives.
    static void expectAllRows(TDataSetQm *ds, bool descending)
    {
        ASSERT_EQ(ds->RecordCount(), kRows);
        // The walk does not scroll the grid row by row.
        db::ControlsDisabler quiet(*ds);
        int wrong = 0;
        ds->First();
        for (int i = 0; i < kRows && !ds->Eof(); ++i, ds->Next()) {
            const int n = descending ? kRows - i : i + 1;
            if (ds->FieldByName(QStringLiteral("n")).asInteger() != n
                || ds->FieldByName(QStringLiteral("t")).asString() != textOf(n))
                ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
};

TEST_F(QueryRowsInBlocks, TheFirstRowsShowBeforeTheLastArriveAndEveryRowComesInOrder)
{
    TQmQuery *q = openRows();
    ASSERT_NE(q, nullptr);
    TDataSetQm *ds = q->SqlQmQuery;
    // The window is open with rows in its grid, and more are on their way.
    ASSERT_TRUE(ds->Active());
    const int first = ds->RecordCount();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, kRows);
    EXPECT_TRUE(ds->Reading());
    EXPECT_EQ(q->DBGridQm1->model()->rowCount(), first);
    QString ended = QStringLiteral("<not yet>");
    ds->AfterRead = [&ended](db::ClientDataSet &, const QString &error) { ended = error; };
    // A sort asked for while rows still arrive holds for the rows that follow.
    ds->AddIndex({QStringLiteral("ByNDown"), QStringLiteral("n"), QStringLiteral("n")});
    ds->setIndexName(QStringLiteral("ByNDown"));
    ds->WaitForRows();
    EXPECT_FALSE(ds->Reading());
    EXPECT_EQ(ended, QString());
    EXPECT_EQ(q->DBGridQm1->model()->rowCount(), kRows);
    expectAllRows(ds, true);
    // Quick search and totals see the last rows as well as the first.
    db::LocateOptions none;
    EXPECT_TRUE(ds->Locate(QStringLiteral("n"), {db::Variant(kRows - 1)}, none));
    const db::Aggregate &sum = ds->AddAggregate(QStringLiteral("SumQ"), QStringLiteral("SUM(q)"));
    ds->setAggregatesActive(true);
    double expected = 0;
    for (int n = 1; n <= kRows; ++n)
        expected += n % 7;
    EXPECT_DOUBLE_EQ(sum.value().toDouble(), expected);
    // The session goes on.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT COUNT(*) AS N FROM BlockRows"), {}, QString()).toInt(), kRows);
}

TEST_F(QueryRowsInBlocks, ARefreshWhileRowsArriveStartsOverRatherThanAddingToThem)
{
    TQmQuery *q = openRows();
    ASSERT_NE(q, nullptr);
    TDataSetQm *ds = q->SqlQmQuery;
    ASSERT_TRUE(ds->Reading());
    q->QmBtnRefresh->click();
    // A timer's refresh while the new read runs is no second run.
    q->DBCheckBoxAutoRef->setChecked(true);
    q->TimerAutoRefTimer(nullptr);
    ds->WaitForRows();
    expectAllRows(ds, false);
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 300)
        QApplication::processEvents();
    EXPECT_EQ(ds->RecordCount(), kRows);
}

TEST_F(QueryRowsInBlocks, ClosingTheWindowWhileRowsArriveStopsTheReadAndTheSessionGoesOn)
{
    QPointer<TQmQuery> q = openRows();
    ASSERT_TRUE(q);
    ASSERT_TRUE(q->SqlQmQuery->Reading());
    delete q.data();
    // What was still on its way finds no window and no dataset.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 300)
        QApplication::processEvents();
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT MAX(n) AS N FROM BlockRows"), {}, QString()).toInt(), kRows);
    // The next window reads every row again.
    TQmQuery *again = openRows();
    ASSERT_NE(again, nullptr);
    again->SqlQmQuery->WaitForRows();
    expectAllRows(again->SqlQmQuery, false);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

}  // namespace
