// Several clients at once against one larksrv, each on its own connection:
// they save, edit, audit, void, delete and settle bills on the same goods and
// partners while another reads. No update is lost (the figures are what all
// the bills that stand move), every bill number is given once, a client sees
// nothing but the system's own refusals, nobody waits forever, and every
// state a reader catches is whole. A client cut off in the middle of its save,
// and a server stopped in the middle of one, leave the bill all there or not
// at all.
#include "PostingSequences.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <iostream>
#include <mutex>

using namespace postingtest;

namespace {

class ConcurrentClients : public larktest::FreshServerTest {
protected:
    std::function<void(const QString &)> prepareData() const override { return addSequenceFirm; }
    void SetUp() override
    {
        remotetest::ensureApp();
        FreshServerTest::SetUp();
    }

    // Bill numbers given more than once, by table.
    QStringList repeatedNumbers(Ledgers &books)
    {
        QStringList out;
        for (const Family &f : families())
            for (const auto &r : books.select(QStringLiteral("SELECT BillNo, count(*) FROM %1 WHERE BillNo <> '' "
                                                             "GROUP BY BillNo HAVING count(*) > 1")
                                                  .arg(QLatin1String(f.table))))
                out << QStringLiteral("%1 %2 x%3").arg(QLatin1String(f.table), r[0], r[1]);
        return out;
    }
};

// One client's share of the work: its own bills, settlements of anyone's.
struct Worker {
    int id;
    unsigned seed;
    quint16 port;
    std::vector<Doc> docs;
    QStringList faults;
    int refused = 0, saved = 0;

    void run(int operations)
    {
        std::mt19937 rng(seed);
        BillMaker make(rng);
        BillClient c(port);
        // What it looks up, it reads through the server as a window does.
        make.serialsIn = [&c](const QString &ck) {
            QStringList out;
            for (const auto &r : c.select(QStringLiteral("SELECT Barcode1 FROM InvenSil WHERE Hpbh = 'TS01' AND InvState = 0 %1")
                                              .arg(ck.isEmpty() ? QString() : QStringLiteral("AND Ckbh = '%1'").arg(ck)))
                                     .rows)
                out << r[0].toString();
            return out;
        };
        make.advanceOf = [&c](const QString &ledger, const QString &partner) {
            return c.number(QStringLiteral("SELECT coalesce(sum(J_JEWF), 0) FROM %1 WHERE ItemBh = '%2' AND NoType = 1")
                                .arg(ledger, partner));
        };
        for (int op = 0; op < operations; ++op) {
            const int roll = make.pick(100);
            std::vector<Doc *> mine;
            for (Doc &d : docs)
                if (d.bill.saved && !d.deleted)
                    mine.push_back(&d);
            Doc *target = nullptr;
            std::function<void()> change;
            if (roll < 45 || mine.size() < 3) {
                static const std::vector<const char *> kinds{"XS", "JH", "XSTH", "JHTH", "ZC", "PS", "ZZ", "XSAdj", "EarnOther"};
                docs.push_back(make.make(familyNamed(make.any(kinds))));
                target = &docs.back();
                change = [&c, target] { c.save(target->bill); };
            } else if (roll < 55) {
                // A receipt of what a customer owes, whoever sold it: read,
                // then settled, while others may settle the same.
                const QString partner = make.chance(0.5) ? QStringLiteral("TK01") : QStringLiteral("TK02");
                std::vector<std::pair<QString, double>> items;
                const db::DataPacket open = c.select(QStringLiteral("SELECT IdenGuid, J_JEWF FROM Khysmx WHERE ItemBh = '%1' "
                                                                    "AND NoType = 0 AND BillType <> 0 AND J_JEWF > 0.05")
                                                         .arg(partner));
                if (!open.rows.empty()) {
                    const auto &r = open.rows[size_t(make.pick(int(open.rows.size())))];
                    items.push_back({r[0].toString(), r[1].toDouble()});
                }
                if (items.empty())
                    continue;
                docs.push_back(make.make(familyNamed("XSSK"), items, partner));
                target = &docs.back();
                change = [&c, target] { c.save(target->bill); };
            } else if (roll < 70) {
                target = make.any(mine);
                if (target->lines().empty() || target->family->shape != Family::Goods)
                    continue;
                if (code(valueOf(target->lines().front(), "Hpbh").toString()) == QLatin1String("TS01"))
                    continue;
                const QString key = valueOf(target->lines().front(), "IdenGuid").toString();
                const double q = 1 + make.pick(9), p = make.price();
                const QString lines = target->bill.table + QStringLiteral("Mx");
                change = [&c, target, key, lines, q, p] {
                    c.edit(target->bill, lines, key,
                           {{"S_SLUnit", q}, {"S_SL", q}, {"J_JE", q * p}, {"J_JEZK", q * p}, {"J_JEHS", q * p}});
                };
            } else if (roll < 80) {
                target = make.any(mine);
                if (target->bill.audited)
                    continue;
                change = [&c, target] { c.audit(target->bill); };
            } else if (roll < 90) {
                target = make.any(mine);
                if (target->bill.voided)
                    continue;
                change = [&c, target] { c.voidBill(target->bill); };
            } else {
                target = make.any(mine);
                change = [&c, target] {
                    c.remove(target->bill);
                    target->deleted = true;
                };
            }
            const Bill kept = target->bill;
            const bool keptDeleted = target->deleted;
            const bool isNew = !kept.saved;
            QString message;
            try {
                change();
            } catch (const remote::Error &e) {
                message = e.message().isEmpty() ? QStringLiteral("(error without text)") : e.message();
            }
            if (message.isEmpty()) {
                saved += isNew ? 1 : 0;
                continue;
            }
            ++refused;
            target->bill = kept;
            target->deleted = keptDeleted;
            if (!isOwnRefusal(message))
                faults << QStringLiteral("client %1, %2 of %3: %4").arg(id).arg(isNew ? "save" : "change", kept.table, message);
        }
    }
};

TEST_F(ConcurrentClients, SavesOnTheSameGoodsAndPartnersLoseNothing)
{
    const QByteArray given = qgetenv("LARK_SEED");
    const unsigned seed = given.isEmpty() ? std::random_device{}() : given.toUInt();
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " (LARK_SEED repeats it)");
    Ledgers books(server->dataDir());
    const Figures start = readFigures(books);
    constexpr int kClients = 6, kOperations = 50;
    std::vector<Worker> workers;
    for (int i = 0; i < kClients; ++i)
        workers.push_back({i, seed + unsigned(i), port, {}, {}});
    // A reader that checks every state it catches while the others write.
    std::atomic<bool> writing{true};
    QStringList caught;
    int looks = 0;
    auto reader = std::async(std::launch::async, [&] {
        Ledgers own(server->dataDir());
        BillClient c(port);
        while (writing) {
            ++looks;
            c.number(QStringLiteral("SELECT sum(S_KCSL) FROM Inventory WHERE Hpbh = 'TP01'"));
            const QStringList faults = own.check() + serialFaults(own);
            if (!faults.isEmpty()) {
                caught = faults;
                return;
            }
        }
    });
    std::vector<std::future<void>> running;
    for (Worker &w : workers)
        running.push_back(std::async(std::launch::async, [&w] { w.run(kOperations); }));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    for (auto &r : running)
        if (r.wait_until(deadline) != std::future_status::ready) {
            std::cerr << "seed " << seed << ": the clients did not finish; a save waits forever\n";
            std::abort();
        }
    writing = false;
    reader.wait();

    EXPECT_TRUE(caught.isEmpty()) << "a reader caught a state that does not hold:\n" << caught.join(u'\n').toStdString();
    std::vector<Doc> all;
    int saved = 0, refused = 0;
    for (Worker &w : workers) {
        EXPECT_TRUE(w.faults.isEmpty()) << w.faults.join(u'\n').toStdString();
        saved += w.saved;
        refused += w.refused;
        for (Doc &d : w.docs)
            all.push_back(d);
    }
    EXPECT_GT(saved, kClients * kOperations / 4);
    const QStringList faults = books.check() + serialFaults(books);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    Figures expected = start;
    for (Doc &d : all)
        if (d.posted())
            addMoves(d, expected);
    const QStringList off = differences(expected, readFigures(books));
    EXPECT_TRUE(off.isEmpty()) << off.join(u'\n').toStdString();
    const QStringList repeated = repeatedNumbers(books);
    EXPECT_TRUE(repeated.isEmpty()) << repeated.join(u'\n').toStdString();
    std::cerr << "seed " << seed << ": " << saved << " bills saved, " << refused << " refusals, " << looks
              << " checks while writing\n";
}

// The client a test cuts off: saves one long bill of its own when asked to
// by the test below, and does nothing otherwise.
TEST(ConcurrentClientsChild, SavesOneLongBill)
{
    const QByteArray port = qgetenv("LARK_CHILD_PORT");
    if (port.isEmpty())
        GTEST_SKIP() << "run by ConcurrentClients.AClientCutOffMidSaveLeavesTheBillWholeOrAbsent";
    remotetest::ensureApp();
    BillClient c(quint16(port.toUInt()));
    Bill b = newBill("BillXS", "XS", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}, {"AccName", "现金"}, {"J_FkJEPay", 100.0}});
    b.keyed(QString::fromLatin1(qgetenv("LARK_CHILD_BILL")));
    for (int i = 0; i < 400; ++i) {
        b.line(goods(i % 2 ? "TP01" : "TR01", 1, 2));
        if (i % 2 == 0)
            b.rag("01", "S", 1);
    }
    c.save(b);
}

// Starts the client below on its long sale, keyed Guid.
bool startLongSave(QProcess &child, quint16 port, const QString &guid)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LARK_CHILD_PORT"), QString::number(port));
    env.insert(QStringLiteral("LARK_CHILD_BILL"), guid);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ConcurrentClientsChild.SavesOneLongBill")});
    return child.waitForStarted(10000);
}

// A long sale whose client is killed at some moment of its call, and the
// whole: the bill is all there, posted, or not there at all.
TEST_F(ConcurrentClients, AClientCutOffMidSaveLeavesTheBillWholeOrAbsent)
{
    Ledgers books(server->dataDir());
    const Figures start = readFigures(books);
    int whole = 0, absent = 0;
    for (int delay : {0, 40, 80, 120, 200, 300, 500, 5000}) {
        const QString guid = larktest::newGuid();
        QProcess child;
        ASSERT_TRUE(startLongSave(child, port, guid));
        if (!child.waitForFinished(delay)) {
            child.kill();
            child.waitForFinished(5000);
        }
        // The server finishes or drops what it was given; wait until it is done.
        QThread::msleep(300);
        BillClient c(port);
        c.number(QStringLiteral("SELECT 1"));
        const double lines = books.number(QStringLiteral("SELECT count(*) FROM XSMx WHERE BillGuid = '%1'").arg(guid));
        const double header = books.number(QStringLiteral("SELECT count(*) FROM XS WHERE IdenGuid = '%1'").arg(guid));
        const double steps = books.number(QStringLiteral("SELECT count(*) FROM lark_posting WHERE BillGuid = '%1' AND Kind = 'I'").arg(guid));
        if (header == 0) {
            EXPECT_EQ(lines, 0) << "after " << delay << " ms";
            EXPECT_EQ(steps, 0) << "after " << delay << " ms";
            ++absent;
        } else {
            EXPECT_EQ(lines, 400) << "after " << delay << " ms";
            EXPECT_EQ(steps, 400) << "after " << delay << " ms";
            ++whole;
        }
        const QStringList faults = books.check();
        EXPECT_TRUE(faults.isEmpty()) << "after " << delay << " ms:\n" << faults.join(u'\n').toStdString();
    }
    // The one left long enough is saved.
    EXPECT_GE(whole, 1);
    // What stands moved the stock as its lines say: 200 each of TP01 and TR01 per bill.
    Figures expected = start;
    expected[stockKey(QStringLiteral("CK01"), QStringLiteral("TP01"))] -= 200 * whole;
    expected[stockKey(QStringLiteral("CK01"), QStringLiteral("TR01"))] -= 200 * whole;
    expected[QStringLiteral("size TR01 01/S@CK01")] -= 200 * whole;
    expected[QStringLiteral("due TK01")] += (800 - 100) * whole;
    expected[QStringLiteral("account 现金")] += 100 * whole;
    const QStringList off = differences(expected, readFigures(books));
    EXPECT_TRUE(off.isEmpty()) << off.join(u'\n').toStdString();
    std::cerr << whole << " saved whole, " << absent << " not saved\n";
}

// The server stopped dead in the middle of a long save: started again on
// its files, it holds the bill whole or not at all, and every balance holds.
TEST_F(ConcurrentClients, AServerStoppedMidSaveComesBackWhole)
{
    Ledgers books(server->dataDir());
    for (int delay : {30, 90, 200}) {
        const QString guid = larktest::newGuid();
        QProcess child;
        ASSERT_TRUE(startLongSave(child, port, guid));
        child.waitForFinished(delay);
        server->stop();
        child.waitForFinished(10000);
        ASSERT_EQ(server->start(), QString());
        port = server->tcpPort();
        BillClient c(port);
        EXPECT_EQ(c.number(QStringLiteral("SELECT count(*) FROM XS WHERE IdenGuid = '%1'").arg(guid))
                      * 400,
                  c.number(QStringLiteral("SELECT count(*) FROM XSMx WHERE BillGuid = '%1'").arg(guid)))
            << "after " << delay << " ms";
        const QStringList faults = books.check();
        EXPECT_TRUE(faults.isEmpty()) << "after " << delay << " ms:\n" << faults.join(u'\n').toStdString();
    }
}

}  // namespace
