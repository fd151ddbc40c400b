// Random sequences of saves, edits, audits, un-audits, voids and deletes of
// the bills that post, against the real larksrv: after every step the rows
// posting writes agree with the journals, with what the posted bills move,
// and a bill that no longer posts leaves nothing; a refused step changes
// nothing. A failure prints the run's random start value; LARK_SEED repeats
// a run from it and LARK_STEPS lengthens it.
#include "PostingSequences.h"

#include <QScopeGuard>

#include <iostream>

using namespace postingtest;

namespace {

// Fixture of the random run. It hands addSequenceFirm to the base class as the preparation of the
// firm's data, and the test then talks to the server through the port and data folder it inherits.
class PostingSequenceTest : public larktest::FreshServerTest {
protected:
    std::function<void(const QString &)> prepareData() const override { return addSequenceFirm; }
    void SetUp() override
    {
        // Stays ahead of the base SetUp, so that what the base starts finds the application
        // already in place.
        remotetest::ensureApp();
        FreshServerTest::SetUp();
    }
};

// An unset or empty LARK_SEED draws a start value from the system. Text that is not a decimal
// number reads as 0, so a mistyped value runs with start value 0 and not with a random one.
unsigned seedOf()
{
    const QByteArray given = qgetenv("LARK_SEED");
    return given.isEmpty() ? std::random_device{}() : given.toUInt();
}

// Reads like seedOf: unset or empty gives the fallback, and text that is not a number gives 0,
// with which the loop takes no step at all.
int stepsOf(int fallback)
{
    const QByteArray given = qgetenv("LARK_STEPS");
    return given.isEmpty() ? fallback : given.toInt();
}

// The bill as saved to post at once (no draft).
Bill posting(Bill b)
{
    // The bill carries the flag twice, as a member and as the ISOK header value, and both have to
    // agree. The loop changes an ISOK value that is already in the header; it does not add one.
    b.isOk = true;
    for (auto &[name, value] : b.header)
        if (qstrcmp(name, "ISOK") == 0)
            value = true;
    return b;
}

// The posted figures the run expects, from the figures at its start.
Figures expectedOf(const Figures &start, std::vector<Doc> &docs)
{
    // Works on a copy of the start figures and adds the moves of the bills that are posted now.
    // The result rests on the present state of the bills and not on the path there: a bill that
    // was audited, edited and voided counts as it stands at the end.
    Figures f = start;
    for (Doc &d : docs)
        if (d.posted())
            addMoves(d, f);
    return f;
}

// Each turn picks a change and wraps it in a function without running it, keeps a copy of the
// model, runs the change, and then compares the database with the model. A turn that finds no
// fitting bill continues: it uses up its step number and skips the checks.
TEST_F(PostingSequenceTest, RandomBillsKeepEveryBalanceEqualToItsMovements)
{
    const unsigned seed = seedOf();
    // The maker holds this one generator, and the choices below are drawn through the maker.
    // Adding, removing or reordering a draw shifts the choices after it, so an old start value
    // then leads to a different run.
    std::mt19937 rng(seed);
    BillMaker make(rng);
    BillClient admin(port);
    // A clerk who may not take stock below zero.
    BillClient clerk(port, QStringLiteral("0001"));
    // Opened on the server's data folder, so the checks look at the stored rows themselves and not
    // at what a client is told.
    Ledgers books(server->dataDir());
    // Asserted before the first step, so that a fault in the prepared data is not blamed on a
    // random bill.
    ASSERT_TRUE(books.check().isEmpty()) << books.check().join(u'\n').toStdString();
    // The prepared data may hold balances that no Doc stands for; expectedOf adds the moves of the
    // run's bills on top of these.
    const Figures start = readFigures(books);
    // Adding to this vector can move its elements, so a pointer to a Doc holds only until the next
    // push_back. The steps therefore take target after adding their bill and do not carry it into
    // the next step.
    std::vector<Doc> docs;
    int refused = 0, planned = 0;
    QStringList log;
    // Runs when the test's scope ends, also after a break or an early return. It prints at most
    // twelve entries: with 40 in the log it starts at index 28, with 5 it starts at 0.
    const auto trail = qScopeGuard([&] {
        if (::testing::Test::HasFailure())
            std::cerr << "seed " << seed << " (LARK_SEED=" << seed << " repeats the run); last steps:\n"
                      << log.mid(std::max<qsizetype>(0, log.size() - 12)).join(u'\n').toStdString() << "\n";
    });

    // Bills of a family whose open item is still open, with what is open.
    auto openItems = [&](char partnerKind, QString &partner) {
        // An empty result has two causes: no posted bill of that partner kind, which leaves
        // partner unchanged, or no row taken. Callers have to test the items and not the partner.
        std::vector<std::pair<QString, double>> items;
        std::vector<Doc *> candidates;
        for (Doc &d : docs)
            if (d.posted() && d.family->partner == partnerKind && d.family->shape != Family::Settle)
                candidates.push_back(&d);
        if (candidates.empty())
            return items;
        partner = make.any(candidates)->header("ItemBh");
        const QString table = partnerKind == 'K' ? QStringLiteral("Khysmx") : QStringLiteral("Gysyfmx");
        // Open amounts of 0.05 or less are passed over. The fixed order matters because each row
        // can cost a draw: a row is taken with a chance of 0.7, and once two are taken the size
        // test stops further draws.
        for (const auto &r : books.select(QStringLiteral("SELECT IdenGuid, J_JEWF FROM %1 WHERE ItemBh = '%2' AND NoType = 0 "
                                                         "AND J_JEWF > 0.05 AND BillType <> 0 ORDER BY IdenCol")
                                              .arg(table, partner)))
            if (items.size() < 2 && make.chance(0.7))
                items.push_back({r[0], r[1].toDouble()});
        return items;
    };
    // The maker gets its lookups as callbacks on books, so a bill is built from the rows stored at
    // that moment. An empty warehouse code drops the warehouse condition and searches all of them.
    make.serialsIn = [&](const QString &ck) {
        QStringList out;
        for (const auto &r : books.select(QStringLiteral("SELECT Barcode1 FROM InvenSil WHERE Hpbh = 'TS01' AND InvState = 0 %1")
                                              .arg(ck.isEmpty() ? QString() : QStringLiteral("AND Ckbh = '%1'").arg(ck))))
            out << r[0];
        return out;
    };
    // The sum over no rows is NULL in SQL; coalesce turns it into 0 for a partner without such
    // rows. NoType 1 here keeps these rows apart from the NoType 0 rows that openItems reads.
    make.advanceOf = [&](const QString &ledger, const QString &partner) {
        return books.number(QStringLiteral("SELECT coalesce(sum(J_JEWF), 0) FROM %1 WHERE ItemBh = '%2' AND NoType = 1")
                                .arg(ledger, partner));
    };
    // Finds a posted bill's line for a new line to link to and returns its guid, or an empty
    // string if there is none. The order of the tests counts: an XS line linked through
    // LinkXSBillGuid has to find an XS bill, and the later test for XS would send it to XSOrder.
    make.lineOf = [&](const char *table, const char *column) {
        const bool consignment = qstrcmp(column, "LinkXSBillGuid") == 0;
        const char *source = qstrcmp(table, "XSTH") == 0 ? "XS"
                             : qstrcmp(table, "JHTH") == 0 ? "JH"
                             : consignment                 ? "XS"
                             : qstrcmp(table, "XS") == 0   ? "XSOrder"
                                                           : "JHOrder";
        // Bills without lines are left out, since a line is picked by index below. For a
        // consignment link the source's header must also have IsDepute 1.
        std::vector<Doc *> sources;
        for (Doc &d : docs)
            if (d.posted() && qstrcmp(d.family->table, source) == 0 && !d.lines().empty()
                && (!consignment || valueOf(d.bill.header, "IsDepute").toInt() == 1))
                sources.push_back(&d);
        if (sources.empty())
            return QString();
        Doc *d = make.any(sources);
        return valueOf(d->lines()[size_t(make.pick(int(d->lines().size())))], "IdenGuid").toString();
    };
    // Voided and unposted bills stay in the choice, so the steps also meet bills in awkward
    // states; deleted ones and those whose save was refused do not. Gives null when nothing is
    // saved yet, and the callers then skip the step.
    auto savedDoc = [&]() -> Doc * {
        std::vector<Doc *> saved;
        for (Doc &d : docs)
            if (d.bill.saved && !d.deleted)
                saved.push_back(&d);
        return saved.empty() ? nullptr : make.any(saved);
    };

    const int steps = stepsOf(300);
    for (int step = 0; step < steps; ++step) {
        // Taken before the change, as the state a refused step has to leave behind.
        const QByteArray before = books.digest();
        // The roll runs from 0 to 99: below 40 a new bill, then up to 60 an edit, 70 an audit, 78
        // an un-audit, 86 a void, 94 a delete, 97 a count, and the last three a planned refusal.
        // While there are fewer than five bills the roll is overridden: a roll of 80 with three
        // bills still saves a new one.
        const int roll = make.pick(100);
        // The planned refusals are the administrator's, so that nothing else refuses first.
        const bool byClerk = roll < 94 && make.chance(0.25);
        BillClient &c = byClerk ? clerk : admin;
        Doc *target = nullptr;
        QString what;
        // The change to make; Expected is the refusal it must meet, if any.
        std::function<void()> change;
        // Stays empty for an ordinary step, which may succeed or be refused by the server's own
        // rules. Text in it makes the step a planned refusal, and success is then the failure.
        QString expected;
        if (roll < 40 || docs.size() < 5) {
            const Family &f = make.any(families());
            QString partner;
            std::vector<std::pair<QString, double>> items;
            if (f.shape == Family::Settle && make.chance(0.25)) {
                // Deposits on orders.
                const char *orders = f.partner == 'K' ? "XSOrder" : "JHOrder";
                // At most two posted orders, each taken with a chance of one half and paired with
                // a random amount to pay on it.
                std::vector<std::pair<QString, double>> paidOn;
                for (Doc &d : docs)
                    if (d.posted() && qstrcmp(d.family->table, orders) == 0 && paidOn.size() < 2 && make.chance(0.5))
                        paidOn.push_back({d.bill.guid, make.price()});
                if (paidOn.empty())
                    continue;
                partner = QString::fromLatin1(f.partner == 'K' ? "TK01" : "TG01");
                docs.push_back(make.deposit(f, partner, paidOn));
            } else {
                if (f.shape == Family::Settle) {
                    items = openItems(f.partner, partner);
                    if (items.empty())
                        continue;
                }
                // Families other than Settle arrive here with no items and an empty partner.
                docs.push_back(make.make(f, items, partner));
            }
            target = &docs.back();
            what = QStringLiteral("save %1").arg(QLatin1String(f.table));
            change = [&c, target] { c.save(target->bill); };
        } else if (roll < 60) {
            target = savedDoc();
            if (!target || target->lines().empty())
                continue;
            // A reference into the bill, used to choose the new values. The change itself captures
            // copies of the key and the values, not this reference.
            Values &line = target->lines()[size_t(make.pick(int(target->lines().size())))];
            const QString key = valueOf(line, "IdenGuid").toString();
            const QString lines = target->bill.table + QStringLiteral("Mx");
            Values after;
            switch (target->family->shape) {
            // The continue in this case leaves the switch and goes on with the next step of the
            // loop.
            case Family::Goods: {
                // A serial line keeps as many as it has numbers.
                if (code(valueOf(line, "Hpbh").toString()) == QLatin1String("TS01"))
                    continue;
                // Quantity 1 to 9. Both quantity fields get the same number and the three amounts
                // the same product: 4 at 2.50 gives 10 in each. Families that count stock get the
                // quantities without amounts.
                const double q = 1 + make.pick(9), p = make.price();
                after = {{"S_SLUnit", q}, {"S_SL", q}};
                if (target->family->stock != Family::Count)
                    after.insert(after.end(), {{"J_JE", q * p}, {"J_JEZK", q * p}, {"J_JEHS", q * p}});
                break;
            }
            // A tenth of a random price, in whole cents: 12.34 becomes 123.4, rounds to 123 and
            // gives 1.23.
            case Family::Settle: after = {{"J_FKJE", std::round(make.price() * 10) / 100}}; break;
            default: after = {{"J_JE", make.price()}}; break;
            }
            // With a chance of 0.3 the bill's header gets another warehouse and the line values
            // prepared above go unused. Families without stock and transfers are left out and get
            // the line edit.
            if (target->family->stock != Family::NoStock && target->family->stock != Family::Transfer && make.chance(0.3)) {
                what = QStringLiteral("move %1 %2 to another warehouse").arg(target->bill.table, target->header("BillNo"));
                const QString ck = make.warehouse();
                change = [&c, target, ck] { c.editHeader(target->bill, {{"Ckbh", ck}}); };
            } else {
                what = QStringLiteral("edit a line of %1").arg(target->bill.table);
                change = [&c, target, lines, key, after] { c.edit(target->bill, lines, key, after); };
            }
        } else if (roll < 70) {
            target = savedDoc();
            // Rules out just a repeated audit. Whether a void or draft bill may be audited is left
            // to the server, and its refusal is judged below like any other.
            if (!target || target->bill.audited)
                continue;
            what = QStringLiteral("audit %1").arg(target->bill.table);
            change = [&c, target] { c.audit(target->bill); };
        } else if (roll < 78) {
            target = savedDoc();
            if (!target || !target->bill.audited)
                continue;
            what = QStringLiteral("un-audit %1").arg(target->bill.table);
            change = [&c, target] { c.unaudit(target->bill); };
        } else if (roll < 86) {
            target = savedDoc();
            if (!target || target->bill.voided)
                continue;
            what = QStringLiteral("void %1").arg(target->bill.table);
            change = [&c, target] { c.voidBill(target->bill); };
        } else if (roll < 94) {
            target = savedDoc();
            if (!target)
                continue;
            what = QStringLiteral("delete %1").arg(target->bill.table);
            change = [&c, target] {
                c.remove(target->bill);
                // Reached only if the removal did not throw, so the model does not lose a bill the
                // server kept.
                target->deleted = true;
            };
        } else if (roll < 97) {
            // A count of a warehouse: started, its bill saved, ended.
            const QString ck = kWarehouses[make.pick(kWarehouses.size())];
            // If the count cannot be started, the step is dropped before a bill is made, and it
            // does not count among the refusals.
            if (!larktest::failureMessage([&] {
                     admin.execute(QStringLiteral("Execute QmExecute 'QmPDInvenStart', '%1', '2026-12-14 10:00:00', 'SYSTEM'").arg(ck));
                 }).isEmpty())
                continue;
            // The start makes the count's row on the server; its guid is read back because the
            // count bill and the end of the count both need it.
            const db::DataPacket open = admin.select(QStringLiteral("SELECT IdenGuid FROM PD WHERE Ckbh = '%1' AND IsPdEnd = 0").arg(ck));
            EXPECT_EQ(open.rows.size(), 1u);
            // The row is read next, so the loop has to stop here without one. A break still
            // reaches the summary after the loop, which a fatal assertion would skip.
            if (open.rows.size() != 1)
                break;
            const QString count = open.rows[0][0].toString();
            docs.push_back(make.countBill(ck, count));
            target = &docs.back();
            what = QStringLiteral("count %1").arg(ck);
            // The refused in this function is the message of the failed save, not the counter
            // outside. The message is held back until the count has ended, then thrown again so
            // that the step is treated as a refused one.
            change = [&admin, target, count] {
                // The count ends whether its bill was taken or not.
                const QString refused = larktest::failureMessage([&] { admin.save(target->bill); });
                admin.execute(QStringLiteral("Execute QmExecute 'QmPDInvenEnd', '%1'").arg(count));
                target->countEnded = true;
                if (!refused.isEmpty())
                    throw remote::Error(remote::ErrorKind::Server, refused);
            };
        } else {
            // What the rules must refuse.
            ++planned;
            if (make.chance(0.5)) {
                docs.push_back({&familyNamed("XS"), sale()});
                docs.back().bill.line(goods("TP01", 1, 1)).line(goods("NOPE", 1, 1));
                expected = QStringLiteral("第2行: 货品NOPE不存在");
                what = QStringLiteral("save a sale of unknown goods");
            } else {
                QString partner;
                auto items = openItems('K', partner);
                if (items.empty()) {
                    // Nothing is open to overpay, so this step does not count as a planned
                    // refusal.
                    --planned;
                    continue;
                }
                items.resize(1);
                docs.push_back(make.make(familyNamed("XSSK"), items, partner));
                // Set to post at once, so that the overpayment meets the posting rules in this
                // very save.
                docs.back().bill = posting(docs.back().bill);
                Values &l = docs.back().lines().front();
                // Pays one more than is open: an item with 50 open gets 51.
                for (auto &[n, v] : l)
                    if (qstrcmp(n, "J_FKJE") == 0)
                        v = items[0].second + 1;
                expected = QStringLiteral("的结算金额超过了未结金额");
                what = QStringLiteral("settle more than is open");
            }
            target = &docs.back();
            change = [&c, target] { c.save(target->bill); };
        }
        // The model's state before, to go back to when refused.
        const Bill kept = target->bill;
        // The deleted mark belongs to the Doc and not to its Bill, so the copy of the bill does
        // not cover it.
        const bool keptDeleted = target->deleted;
        log << QStringLiteral("%1: %2 %3%4").arg(step).arg(what, target->bill.guid, byClerk ? QStringLiteral(" by the clerk") : QString());
        // Read before the change, for the clerk's comparison of stock before and after.
        const auto stockBefore = books.select(QStringLiteral("SELECT Ckbh, Hpbh, Scpc, Scpc2, S_KCSL FROM Inventory ORDER BY rowid"));
        // The change runs here. An empty message means it was accepted.
        const QString message = larktest::failureMessage(change);
        if (!message.isEmpty()) {
            ++refused;
            // The client may have altered the bill before the server refused, so the model goes
            // back to its copy; otherwise the figures expected below would include a change that
            // did not happen.
            target->bill = kept;
            target->deleted = keptDeleted;
            log.back() += QStringLiteral(" refused: ") + message;
            if (qEnvironmentVariableIsSet("LARK_VERBOSE"))
                std::cerr << log.back().toStdString() << "\n";
            // A planned refusal has to carry its expected text. An unplanned one has to be a
            // message isOwnRefusal recognizes, so an unrelated error does not pass as a rule.
            if (!expected.isEmpty())
                EXPECT_TRUE(message.contains(expected)) << "step " << step << ": " << message.toStdString();
            else
                EXPECT_TRUE(isOwnRefusal(message)) << "step " << step << " " << what.toStdString() << ": "
                                                   << message.toStdString();
            EXPECT_EQ(books.digest(), before) << "step " << step << ": the refused " << what.toStdString() << " left changes";
        } else {
            EXPECT_TRUE(expected.isEmpty()) << "step " << step << ": " << what.toStdString() << " was not refused";
            // The clerk takes no stock below zero (nor further below).
            if (byClerk) {
                // Keyed by warehouse, goods and the two Scpc columns, in lower case, so that codes
                // differing only in case meet.
                QMap<QString, double> was;
                for (const auto &r : stockBefore)
                    was[r.mid(0, 4).join(u'/').toLower()] = r[4].toDouble();
                for (const auto &r : books.select(QStringLiteral("SELECT Ckbh, Hpbh, Scpc, Scpc2, S_KCSL FROM Inventory"))) {
                    // A stock row that was not there before counts as 0. From 2 to -1 fails and so
                    // does -1 to -2, while -3 to -2 passes: still below zero, but not further. The
                    // margin is half a unit of the fourth decimal place.
                    const double now = r[4].toDouble(), then = was.value(r.mid(0, 4).join(u'/').toLower());
                    EXPECT_FALSE(now < -0.00005 && now < then - 0.00005)
                        << "step " << step << ": the clerk's " << what.toStdString() << " took " << r.mid(0, 4).join(u'/').toStdString()
                        << " from " << then << " to " << now;
                }
            }
        }
        // The bill of a planned refusal was added last in this step, so it is the one taken off.
        // An ordinary bill refused on saving stays in the list, where savedDoc passes it over.
        if (!expected.isEmpty() && !target->bill.saved)
            docs.pop_back();

        const QStringList faults = books.check();
        EXPECT_TRUE(faults.isEmpty()) << "step " << step << " " << what.toStdString() << ":\n"
                                      << faults.join(u'\n').toStdString();
        // Stock on hand carries its moving-average cost (a value below zero,
        // left by goods that went out below zero, has none that means much).
        // Each sale takes its value out rounded to the cent while the cost
        // keeps four places, so the value left drifts from quantity times
        // cost by up to half a cent a sale until goods come in again: the
        // remainder is judged in money, not per unit, where one unit left
        // after a few sales would show the whole drift.
        for (const auto &r : books.select(QStringLiteral("SELECT Ckbh, Hpbh, Scpc, S_KCSL, J_KCJE, Cost_Price FROM Inventory "
                                                         "WHERE S_KCSL > 0 AND J_KCJE >= 0 AND abs(Cost_Price * S_KCSL - J_KCJE) > max(0.05, 0.01 * S_KCSL) "
                                                         "AND Hpbh IN ('TP01', 'TP02', 'TM01', 'TR01', 'TA01', 'TS01')")))
        {
            // The limit is the larger of 0.05 and one cent per unit: 0.05 up to 5 units, 2.00 at
            // 200 units.
            ADD_FAILURE() << "step " << step << " " << what.toStdString() << ": cost of " << r.join(u' ').toStdString();
            if (qEnvironmentVariableIsSet("LARK_VERBOSE"))
                for (const auto &j : books.select(QStringLiteral("SELECT p.rowid, p.BillGuid, p.Kind, p.Ckbh, p.Hpbh, p.Qty, p.Amount FROM lark_posting p "
                                                                 "WHERE p.Kind = 'I' AND p.Hpbh IN (SELECT Hpbh FROM lark_posting WHERE BillGuid = '%1') "
                                                                 "ORDER BY p.rowid").arg(target->bill.guid)))
                    std::cerr << "  " << j.join(u' ').toStdString() << "\n";
        }
        const QStringList serials = serialFaults(books);
        EXPECT_TRUE(serials.isEmpty()) << "step " << step << " " << what.toStdString() << ": " << serials.join(u'\n').toStdString();
        // Prints the serial goods' journals and rows when a check so far has failed. The
        // comparison of figures comes after it.
        if (::testing::Test::HasFailure() && qEnvironmentVariableIsSet("LARK_VERBOSE")) {
            for (const auto &r : books.select(QStringLiteral("SELECT p.rowid, p.BillGuid, p.Kind, p.Target, p.Ckbh, p.LinkGuid, p.Qty, p.Flag "
                                                             "FROM lark_posting p WHERE p.Hpbh = 'TS01' AND p.Kind IN ('S', 'I') ORDER BY p.rowid")))
                std::cerr << "journal " << r.join(u' ').toStdString() << "\n";
            for (const auto &r : books.select(QStringLiteral("SELECT IdenGuid, Ckbh, Barcode1, InvState, LinkGuid FROM InvenSil WHERE Hpbh = 'TS01'")))
                std::cerr << "serial " << r.join(u' ').toStdString() << "\n";
            // Follows the LinkGuid of serial rows with InvState 0 to XSTHSil, and from there to
            // the journal rows of the bills they belong to; the next query prints those bills'
            // lines.
            for (const auto &r : books.select(QStringLiteral("SELECT p.rowid, p.BillGuid, p.Kind, p.Hpbh, p.Ckbh, p.LinkGuid, p.Qty, p.Flag FROM lark_posting p "
                                                             "WHERE p.BillGuid IN (SELECT BillGuid FROM XSTHSil WHERE IdenGuid IN "
                                                             "(SELECT LinkGuid FROM InvenSil WHERE InvState = 0 AND Hpbh = 'TS01'))")))
                std::cerr << "owner " << r.join(u' ').toStdString() << "\n";
            for (const auto &r : books.select(QStringLiteral("SELECT m.BillGuid, m.Hpbh, m.S_SL, m.Ckbh FROM XSTHMx m WHERE m.BillGuid IN (SELECT BillGuid FROM XSTHSil WHERE IdenGuid IN "
                                                             "(SELECT LinkGuid FROM InvenSil WHERE InvState = 0 AND Hpbh = 'TS01'))")))
                std::cerr << "owner line " << r.join(u'|').toStdString() << "\n";
            for (const char *t : {"XS", "XSTH", "JH", "JHTH", "ZC"})
                for (const auto &r : books.select(QStringLiteral("SELECT s.IdenGuid, s.Barcode1, h.IdenGuid, h.ISOK, h.IsAuditing, h.UserVoid, h.Ckbh, m.Ckbh "
                                                                 "FROM %1Sil s JOIN %1Mx m ON m.IdenGuid = s.BillMxGuid JOIN %1 h ON h.IdenGuid = s.BillGuid").arg(QLatin1String(t))))
                    std::cerr << "serial row of " << t << " " << r.join(u' ').toStdString() << "\n";
        }
        // Computed anew from the start figures after each step, so an edit, void or delete needs
        // no reverse booking in the model.
        const QStringList off = differences(expectedOf(start, docs), readFigures(books));
        EXPECT_TRUE(off.isEmpty()) << "step " << step << " " << what.toStdString() << ":\n" << off.join(u'\n').toStdString();
        // Runs at steps 9, 19, 29 and so on and at the last one, since it asks the database once
        // for each bill that does not post.
        if (step % 10 == 9 || step == steps - 1) {
            // A bill that does not post has nothing posted.
            for (Doc &d : docs) {
                if (d.posted())
                    continue;
                const QString g = d.bill.guid;
                // Adds four counts so that one number tells all: the two journals are searched by
                // BillGuid, the two partner ledgers by IdenGuid, and the sum has to be 0.
                const double left = books.number(QStringLiteral("SELECT (SELECT count(*) FROM lark_posting WHERE BillGuid = '%1') "
                                                                "+ (SELECT count(*) FROM lark_account_posting WHERE BillGuid = '%1') "
                                                                "+ (SELECT count(*) FROM Khysmx WHERE IdenGuid = '%1') "
                                                                "+ (SELECT count(*) FROM Gysyfmx WHERE IdenGuid = '%1')")
                                                     .arg(g));
                EXPECT_EQ(left, 0) << "step " << step << ": " << d.bill.table.toStdString() << " " << g.toStdString()
                                   << (d.deleted ? " deleted" : d.bill.voided ? " void" : " not posted") << " left rows";
            }
        }
        // Stops at the first failing step, so the printed trail ends with the step that broke
        // something and later steps do not repeat the same fault.
        if (::testing::Test::HasFailure())
            break;
    }
    // Also printed after a failing run. The query groups without a row to count just as well:
    // group_concat still returns one row, so the first cell exists. The coalesce keeps a kind
    // without a target from turning into NULL.
    std::cerr << "seed " << seed << ": " << docs.size() << " bills, " << refused << " refused (" << planned
              << " planned); posted steps by kind: "
              << books.select(QStringLiteral("SELECT group_concat(k || ' ' || n, ', ') FROM (SELECT Kind || coalesce(Target, '') AS k, "
                                             "count(*) AS n FROM lark_posting WHERE Kind IN ('O', 'K', 'S') GROUP BY 1)"))[0][0].toStdString()
              << "\n";
}

}  // namespace
