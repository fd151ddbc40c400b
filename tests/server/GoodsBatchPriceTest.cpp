// The goods list's batch price step against the real larksrv, with the
// outcome of every unit and goods record worked out here from the rows as they
// stood: a list holding most goods and one holding a few (the server walks the
// tables for the one and looks the keys up for the other) must end alike.
#include "BillClient.h"
#include "support/ServerSuite.h"

#include "platform/db/Field.h"
#include "platform/remote/RemoteTestSupport.h"

#include <QHash>
#include <QSet>

using namespace larktest;

namespace {

// One server is started for the whole suite rather than for each test. A failed start shows as
// port 0, which the tests check before they connect.
class GoodsBatchPrice : public ServerSuite {
protected:
    static void SetUpTestSuite()
    {
        remotetest::ensureApp();
        startSuiteServer();
    }
};

// A row of HpdanUnit as read before the step. The test then overwrites target with the price it
// expects, while source keeps the old value even when both are the same column.
struct Unit {
    QString goods;
    bool base;
    double source, target;
};

// A record of Hpdan as it stood before the step; unlike a unit's, its target is never overwritten,
// so it serves to tell whether the price changes.
struct Goods {
    double target, cost;
    int stopUse;
};

struct Case {
    const char *name;
    const char *target, *source, *op;
    double operand;
    int decimals;
    int listed;  // goods listed: > 0 the first n, < 0 all but the last -n
    // The expected result before rounding, worked out apart from op and operand; a new case must
    // keep the three in agreement.
    double (*step)(double source);
};

}  // namespace

TEST_F(GoodsBatchPrice, EveryUnitOfTheListedGoodsAndTheirRecordsOnly)
{
    ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
    BillClient c(port);
    // A goods record out of use keeps its cost price.
    c.execute(QStringLiteral("UPDATE Hpdan SET StopUse = 1 WHERE Hpbh IN (SELECT Hpbh FROM Hpdan ORDER BY IdenCol LIMIT 2)"));
    // The cases run in this order on the same tables, with nothing put back between them, so the
    // rows are read afresh for each one.
    const Case cases[] = {
        {"sale price from purchase price, most goods", "d_sj0", "d_jh", "*", 1.5, 2, -3, [](double s) { return s * 1.5; }},
        {"sale price from purchase price, a few goods", "D_SJ0", "D_JH", "*", 1.25, 2, 4, [](double s) { return s * 1.25; }},
        {"member price lowered below 0 stays", "d_sjmember", "d_sj0", "-", 1e6, 2, -1, [](double s) { return s - 1e6; }},
        {"purchase price raised, most goods", "d_jh", "d_jh", "+", 1.005, 2, -2, [](double s) { return s + 1.005; }},
        {"purchase price divided, a few goods", "d_jh", "d_jh", "/", 3, 3, 5, [](double s) { return s / 3; }},
        {"division by 0 changes nothing", "d_sj1", "d_sj0", "/", 0, 2, -1, [](double) { return 0.0; }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Upper case for the comparisons with D_JH below; the server gets the names as the case
        // spells them.
        const QString target = QString::fromLatin1(k.target).toUpper(), source = QString::fromLatin1(k.source).toUpper();
        QStringList order;
        QHash<QString, Goods> goods;
        for (const auto &r : c.select(QStringLiteral("SELECT IdenGuid, %1, Cost_Price, StopUse FROM Hpdan ORDER BY IdenCol")
                                          .arg(target))
                 .rows) {
            order << r[0].toString();
            goods.insert(r[0].toString(), {r[1].toDouble(), r[2].toDouble(), r[3].toInt()});
        }
        QHash<QString, Unit> units;
        for (const auto &r : c.select(QStringLiteral("SELECT IdenGuid, HPIdenGuid, UnitBasic, %1, %2 FROM HpdanUnit")
                                          .arg(source, target))
                 .rows)
            units.insert(r[0].toString(), {r[1].toString(), r[2].toBool(), r[3].toDouble(), r[4].toDouble()});
        // With 10 goods, -3 gives the first 7 and 4 gives the first 4.
        const QStringList listed = k.listed > 0 ? order.mid(0, k.listed) : order.mid(0, order.size() + k.listed);
        const QSet<QString> isListed(listed.begin(), listed.end());
        // Keys as the list may hold them: in small letters, one twice.
        QStringList sent = listed;
        // The first key is among those lowered, and the one appended below is its original
        // spelling, so the repeated key differs from its twin in case.
        for (int i = 0; i < sent.size(); i += 3)
            sent[i] = sent[i].toLower();
        sent << listed.front();

        // 17 significant digits carry a double through text unchanged, so the server reckons with
        // the same operand as the step function here.
        const db::DataPacket answer = c.select(QStringLiteral("Execute QmHpdanAdjustPrice '%1', '%2', '%3', %4, %5, '%6'")
                                                   .arg(QLatin1String(k.target), QLatin1String(k.source), QLatin1String(k.op))
                                                   .arg(k.operand, 0, 'g', 17)
                                                   .arg(k.decimals)
                                                   .arg(sent.join(u';')));
        int listedUnits = 0;
        QHash<QString, double> basePrice;
        for (auto it = units.begin(); it != units.end(); ++it) {
            if (!isListed.contains(it->goods))
                continue;
            ++listedUnits;
            // A purchase price of 10 divided by 3 at 3 decimals gives 3.333. A result of 0 or less
            // leaves the old price, which is how the cases lowering below 0 and dividing by 0 end.
            const double step = db::roundToScale(k.step(it->source), k.decimals);
            if (step > 0)
                it->target = step;
            // The basic unit's price is the one the goods record takes over. It is noted even when
            // the step left it alone, so a record that differed from its basic unit is expected to
            // fall in line with it.
            if (it->base)
                basePrice.insert(it->goods, it->target);
        }
        ASSERT_EQ(answer.rows.size(), 1u);
        // Counts units whose price stayed as well, and those of the key sent twice only once.
        EXPECT_EQ(answer.rows[0][0].toInt(), listedUnits) << "the unit rows of the listed goods";

        // A new purchase price of the goods record carries to its further
        // units by their rate: those are the goods record's to say.
        for (const auto &r : c.select(QStringLiteral("SELECT IdenGuid, %1 FROM HpdanUnit").arg(target)).rows) {
            const Unit &u = units[r[0].toString()];
            // Only further units of listed goods are passed over; basic units, and all units of
            // goods not listed, are still compared.
            if (target == QLatin1String("D_JH") && !u.base && isListed.contains(u.goods))
                continue;
            EXPECT_DOUBLE_EQ(r[1].toDouble(), u.target) << qPrintable(r[0].toString());
        }
        for (const auto &r : c.select(QStringLiteral("SELECT IdenGuid, %1, Cost_Price FROM Hpdan").arg(target)).rows) {
            const QString key = r[0].toString();
            const Goods &g = goods[key];
            // Goods not listed have no entry in basePrice and must keep their price. A record at
            // 10 whose basic unit now stands at 15 must show 15.
            const bool changes = basePrice.contains(key) && basePrice[key] != g.target;
            EXPECT_DOUBLE_EQ(r[1].toDouble(), changes ? basePrice[key] : g.target) << qPrintable(key);
            // The cost price follows only a purchase price that really changes, and only for goods
            // in use. The two put out of use above come first by IdenCol, the end from which the
            // lists are taken, so a list of 5 holds both.
            const bool costToo = changes && target == QLatin1String("D_JH") && g.stopUse == 0;
            EXPECT_DOUBLE_EQ(r[2].toDouble(), costToo ? basePrice[key] : g.cost) << qPrintable(key);
        }
    }
}

TEST_F(GoodsBatchPrice, ABadPriceOrStepChangesNothing)
{
    ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
    BillClient c(port);
    // A key that exists, so that a refusal below comes from the other arguments and not from an
    // empty list.
    const QString keys = c.select(QStringLiteral("SELECT IdenGuid FROM Hpdan")).rows[0][0].toString();
    // The whole column joined into one text, so that a change to a single unit's price shows.
    const QString before = c.select(QStringLiteral("SELECT group_concat(D_SJ0) FROM HpdanUnit")).rows[0][0].toString();
    // Each set has one bad part: the target column, the operator, then the source column. The
    // prices are compared after each, as a step could write rows before it fails.
    for (const char *args : {"'Cost_Price', 'd_jh', '*', 2, 2", "'d_sj0', 'd_jh', '%', 2, 2", "'d_sj0', 'Hpmc', '*', 2, 2"}) {
        EXPECT_ANY_THROW(c.select(QStringLiteral("Execute QmHpdanAdjustPrice %1, '%2'").arg(QLatin1String(args), keys))) << args;
        EXPECT_EQ(c.select(QStringLiteral("SELECT group_concat(D_SJ0) FROM HpdanUnit")).rows[0][0].toString(), before) << args;
    }
}
