// A run of 100,000 member cards made by the card generator end to end (the
// member rows read, the numbers and skip rules, the rows appended, the one
// apply over loopback to the real larksrv and its write) against SQLite
// inserting the same rows by one prepared statement in one transaction, in
// the same run on the same account set.

#include "platform/remote/EventLoop.h"
#include "../BenchClient.h"
#include "../BenchQuick.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "retail/NumberRun.h"
#include "server/sql/Procedures.h"
#include "server/store/AccountSet.h"
#include "support/LarkServerProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Card numbers are six digits wide in both runOf and rawInsert, so a count above 1,000,000 would
// outgrow that width.
const int kCards = BenchSize(100000, 500);
const int kRuns = BenchSize(3, 1);

// Takes its own copy, so sorting leaves the caller's run order alone. The list must not be empty;
// an even count gives the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// With no WHERE clause this reads the whole table, so each later run also loads the rows both
// earlier writers left behind.
const char *kRows = "SELECT ItemBh, ItemType, VIPBegin, VIPEnd, VIPType, J_VIPQC, J_VIPJE, VIPKeys, PriceTypeJH, PriceTrace FROM Khdan";

TCardRun runOf(const QString &prefix)
{
    TCardRun run;
    run.Prefix = prefix;
    run.First = QStringLiteral("000000");
    // The last number is inclusive: 100,000 cards run from 000000 to 099999.
    run.Last = QString::number(kCards - 1).rightJustified(6, u'0');
    // With every rule off the run is expected to keep all its numbers, which main checks against
    // kCards.
    run.Rules = TSkipRules{false, false, false, false, false, false};
    run.Begin = 46000;
    run.End = 53300;
    run.CardType = QStringLiteral("普通卡");
    run.Opening = 100;
    return run;
}

// The same rows written straight into Khdan.
double rawInsert(sqlite3 *db, const QString &prefix)
{
    QElapsedTimer t;
    t.start();
    // One transaction around the loop keeps SQLite from committing each insert separately; the
    // clock covers it from BEGIN through COMMIT.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Khdan (ItemBh, ItemType, VIPBegin, VIPEnd, VIPType, J_VIPQC, J_VIPJE, VIPKeys, PriceTypeJH, "
                       "PriceTrace, IdenGuid) VALUES (?1, 8, '2025-12-09 00:00:00', '2045-12-09 00:00:00', '普通卡', 100, 100, "
                       "'', 21, 200, ?2)",
                       -1, &st, nullptr);
    for (int i = 0; i < kCards; ++i) {
        const QByteArray no = RunNumber(prefix, i, 6).toUtf8();
        const QByteArray guid = QUuid::createUuid().toString().toUpper().toUtf8();
        // Both byte arrays die at the end of the pass, so SQLite is told to keep its own copy.
        sqlite3_bind_text(st, 1, no.constData(), int(no.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, guid.constData(), int(guid.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        // A stepped statement must be reset before it can be bound again for the next card.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(remote::withQtEventLoop(argc), argv);
    larktest::LarkServerProcess server;
    const QString data = server.dataDir();
    if (const QString error = server.initAndStart(); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QmApplicationInitialize();
    BenchClient client(server.tcpPort());
    client.channel.setRequestTimeout(600000);
    // Opens the server's own data directory from this process, so the raw inserts reach the same
    // table without passing through the server.
    auto acc = sql::AccountSet::open(data, QStringLiteral("LarkData"), sql::standardProcedures());
    std::vector<double> generated, raw;
    for (int run = 0; run < kRuns; ++run) {
        // A prefix per run and per writer (B0, R0, B1, ...) keeps the card numbers apart and lets
        // the final count find them.
        const QString prefix = QStringLiteral("B%1").arg(run);
        TDataSetQm cards(nullptr, QStringLiteral("SQLCards"));
        QElapsedTimer t;
        t.start();
        cards.SQLGet(QString::fromLatin1(kRows));
        const int written = GenerateMemberCards(cards, runOf(prefix), {});
        generated.push_back(double(t.nsecsElapsed()) / 1e6);
        // A short run would set unequal work against the raw insert, so the benchmark stops.
        if (written != kCards) {
            std::fprintf(stderr, "the run wrote %d cards, not %d\n", written, kCards);
            return 1;
        }
        raw.push_back(rawInsert(acc->handle(), QStringLiteral("R%1").arg(run)));
    }
    const int stored = acc->selectNative(QStringLiteral("SELECT count(*) FROM Khdan WHERE ItemBh LIKE 'R%' OR ItemBh LIKE 'B%'"))
                           .rows[0][0]
                           .toInt();
    // Two writers over three runs of 100,000 make 600,000 rows; more is accepted, since the
    // patterns also match other cards starting with these letters.
    if (stored < 2 * kCards * kRuns) {
        std::fprintf(stderr, "%d cards stored\n", stored);
        return 1;
    }
    std::printf("card generator, %d cards in one run, median %.1f ms\n", kCards, median(generated));
    std::printf("the same rows by one prepared statement, median %.1f ms\n", median(raw));
    std::printf("ratio: %.2f\n", median(generated) / median(raw));
    return 0;
}
