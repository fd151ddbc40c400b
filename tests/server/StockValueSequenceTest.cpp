// Random sequences of the bills that move stock and its value (receipts,
// goods borrowed in, material returns, production and outsourcing receipts,
// sales returns with a cost of their own or none, deliveries, purchase
// returns, till receipts, losses, requisitions, transfers, assemblies,
// splits, cost adjustments and counts), saved, audited, un-audited, edited, voided
// and deleted, by a clerk who may not take stock below zero and by the
// administrator, who may, against the real larksrv. The test keeps its own moving average of every warehouse's goods:
// what each step moves at the average or at its own value, what taking a
// bill back leaves, the value set right where a quantity no longer carries
// it, and the changes it must refuse. At the end every bill still posted is
// taken back and posted again. After every step the stock rows, their
// average costs and what each bill's journal holds are the model's, and a
// refused step changes nothing. LARK_SEED repeats a run, LARK_STEPS
// lengthens it.
#include "PostingFirm.h"
#include "PostingLedgers.h"

#include "server/rules/stock/PostingBooks.h"

#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>

using namespace postingtest;

namespace {

// How a family moves stock, as far as the model values it.
struct Kind {
    const char *billName, *table;
    enum Way { In, Out, Transfer, Assembly, Split, Revalue, Count } way;
    char partner;  // 'K' customer, 'G' supplier, 0 none
};

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> k = {
        {"BillJH", "JH", Kind::In, 'G'},
        {"BillIvBorrowIn", "IvBorrowIn", Kind::In, 0},
        {"BillDrawReHp", "DrawReHp", Kind::In, 0},
        {"BillPdMachStock", "PDMachStock", Kind::In, 0},
        {"BillCsMachStock", "CsMachStock", Kind::In, 'G'},
        {"BillXSTH", "XSTH", Kind::In, 'K'},
        {"BillXS", "XS", Kind::Out, 'K'},
        {"BillJHTH", "JHTH", Kind::Out, 'G'},
        {"BillPOSPS", "PS", Kind::Out, 0},
        {"BillDisCard", "DisCard", Kind::Out, 0},
        {"BillDrawHp", "DrawHp", Kind::Out, 0},
        {"BillZC", "ZC", Kind::Transfer, 0},
        {"BillZZ", "ZZ", Kind::Assembly, 0},
        {"BillCf", "CF", Kind::Split, 0},
        {"BillPdAdjustPrice", "PdAdjustPrice", Kind::Revalue, 0},
    };
    return k;
}

// A count's bill: its gains and losses move the stock once its count ends,
// whatever its own state.
const Kind kCountKind{"BillPDBILL", "PDBill", Kind::Count, 0};

const QStringList kStores{QStringLiteral("CK01"), QStringLiteral("CK02")};
const QStringList kGoods{QStringLiteral("TV01"), QStringLiteral("TV02")};
// The product the assemblies make and the splits take apart.
const QString kAssembled = QStringLiteral("TA01");

// Every family posts once audited; TV01 and TV02 have stock and a cost of
// their own, TA01 neither.
void addValueFirm(const QString &dataDir)
{
    addTestFirm(dataDir);
    auto acc = sql::AccountSet::open(dataDir, QStringLiteral("LarkData"), sql::standardProcedures());
    QStringList names;
    for (const Kind &k : kinds())
        names << QStringLiteral("'%1'").arg(QLatin1String(k.billName));
    for (const QString &sql : {
             QStringLiteral("INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, Cost_Price) VALUES ('TV01', '测试估值货品', '个', 4)"),
             QStringLiteral("INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, Cost_Price) VALUES ('TV02', '测试估值材料', '个', 2.5)"),
             QStringLiteral("INSERT INTO InventoryQc (Ckbh, Hpbh, S_KCQC, D_DJ, J_JE) VALUES ('CK01', 'TV01', 40, 5, 200)"),
             QStringLiteral("INSERT INTO InventoryQc (Ckbh, Hpbh, S_KCQC, D_DJ, J_JE) VALUES ('CK02', 'TV02', 30, 3.3333, 100)"),
             QStringLiteral("UPDATE No_BillID SET BillOkLevel = 1 WHERE BillName IN (%1)").arg(names.join(u',')),
             QStringLiteral("UPDATE QmAccountOption SET OptionValue = '0' WHERE OptionName = 'AllowMinusStock'"),
         })
        acc->execNative(sql);
}

double money(double v)
{
    return std::round(v * 100 + (v < 0 ? -1e-7 : 1e-7)) / 100;
}

// The stock rows round as SQLite rounds.
double cost4(double v)
{
    return sql::sqlRound(v, 4);
}

double cents(double v)
{
    return sql::sqlRound(v, 2);
}

using Key = std::pair<QString, QString>;  // warehouse, goods

struct Row {
    bool exists = false;
    double qty = 0, value = 0, cost = 0;
};

// One step of a bill's posting: its row, quantity and the value it moved;
// `line` the line it belongs to (-1 the header's product).
struct Step {
    Key key;
    double qty = 0, amount = 0, amount2 = 0;
    bool own = false;  // a value of its own, not the average's
    bool setRight = false;
    int line = -1;
};

struct Line {
    QString guid, hpbh, store;  // store: the line's own warehouse, '' the header's
    double qty = 0, price = 0;
    // Sales returns: the cost price and the cost amount the line states, and
    // for a line without them the cost per unit it first came back at, in
    // the warehouse of its goods then.
    double cost = 0, costAmount = 0;
    std::optional<std::pair<Key, double>> kept = {};
    // Cost adjustments: the book value the line was entered against; counts:
    // the book quantity (qty is then the gain or loss, price its cost).
    double book = 0;
    double amount() const { return money(qty * price); }
};

struct Doc {
    const Kind *kind = nullptr;
    Bill bill;
    QDate day;
    QString store, to;  // the header's warehouse, the receiving or product warehouse
    double productQty = 0;
    std::vector<Line> lines;
    bool saved = false, audited = false, voided = false, deleted = false;
    bool ended = false;  // a count's bill: its count ended
    std::vector<Step> steps;  // what it posted, in order
    bool posted() const { return saved && (kind->way == Kind::Count ? ended : audited) && !voided && !deleted; }
};

// The books as the model keeps them.
class Books {
public:
    std::map<Key, Row> rows;
    std::map<QString, double> goodsCost;
    // Return lines posted again at the cost they first came back at.
    int keptAgain = 0;
    // The user may take stock below zero: nothing is refused for it.
    bool belowZero = false;

    // Posts the change of one bill: what it posted is taken back, and it
    // posts again when it is posted now. False when the change must be
    // refused (stock below zero); the books are then as they were.
    bool change(Doc &d, std::vector<Doc> &all)
    {
        const std::map<Key, Row> before = rows;
        const std::vector<Step> was = d.steps;
        const std::vector<Line> lines = d.lines;
        m_moved.clear();
        m_lowered.clear();
        m_takenBack.clear();
        m_refused = false;
        for (auto s = d.steps.rbegin(); s != d.steps.rend(); ++s)
            undo(*s);
        d.steps.clear();
        if (d.posted())
            post(d);
        for (const auto &[key, qty] : m_lowered)
            if (rows[key].qty < -0.00005 && rows[key].qty < qty - 0.00005)
                m_refused = true;
        m_refused = m_refused && !belowZero;
        if (m_refused) {
            rows = before;
            d.steps = was;
            d.lines = lines;
            return false;
        }
        setRight(d, all);
        return true;
    }

private:
    std::set<Key> m_moved;
    std::map<Key, double> m_lowered;
    std::vector<Step> m_takenBack;
    bool m_refused = false;

    double lastCost(const Row &r, const QString &hpbh) { return r.exists && r.cost > 0.00005 ? r.cost : std::max(goodsCost[hpbh], 0.0); }

    void book(const Key &k, double qty, double value)
    {
        Row &r = rows[k];
        if (!r.exists) {
            r = {true, qty, value, qty != 0 ? std::fabs(cost4(value / qty)) : 0};
            return;
        }
        const double q = r.qty + qty, v = r.value + value;
        if (q > 0 && qty >= 0 && v >= 0)
            r.cost = cost4(v / q);
        r.qty = q;
        r.value = cents(v);
    }

    void undo(const Step &s)
    {
        m_moved.insert(s.key);
        Row &r = rows[s.key];
        if (s.qty > 0 && !m_lowered.count(s.key))
            m_lowered[s.key] = r.exists ? r.qty : 0;
        if (s.qty > 0 && s.own && !s.setRight)
            m_takenBack.push_back(s);
        if (!r.exists)
            return;
        const double q = r.qty - s.qty, v = r.value - s.amount;
        if ((q > 0 && v >= 0) || (q < 0 && v < 0))
            r.cost = cost4(v / q);
        r.qty = q;
        r.value = cents(v);
    }

    // Moves Qty of a row, in at its own value or at the average; the value moved.
    double move(Doc &d, int line, const Key &k, double qty, std::optional<double> valueIn)
    {
        m_moved.insert(k);
        const Row r = rows[k];
        double value, rebuilt = 0;
        if (qty > 0 && valueIn) {
            value = money(*valueIn);
            const auto same = std::find_if(m_takenBack.begin(), m_takenBack.end(), [&](const Step &s) {
                return s.line == line && s.key == k && std::fabs(s.qty - qty) < 0.00005 && std::fabs(s.amount - s.amount2 - value) < 0.005;
            });
            if (same != m_takenBack.end()) {
                rebuilt = same->amount2;
                m_takenBack.erase(same);
            } else if (r.exists && r.qty < 0.00005) {
                const double after = r.qty + qty;
                const double target = after >= 0.00005 ? money(value * after / qty) : after > -0.00005 ? 0 : money(after * lastCost(r, k.second));
                rebuilt = money(money(target - r.value) - value);
            }
        } else if (qty < 0 && r.exists && std::fabs(r.qty + qty) < 0.00005) {
            value = -r.value;
        } else {
            value = money(qty * lastCost(r, k.second));
        }
        book(k, qty, money(value + rebuilt));
        if (qty < 0 && (r.exists ? r.qty : 0) + qty < -0.00005)
            m_refused = true;
        d.steps.push_back({k, qty, money(value + rebuilt), rebuilt, qty > 0 && valueIn.has_value(), false, line});
        return value;
    }

    void post(Doc &d)
    {
        const Kind &kind = *d.kind;
        const QString productStore = d.to.isEmpty() ? d.store : d.to;
        double split = 0, left = 0, weights = 0;
        int parts = 0;
        if (kind.way == Kind::Split) {
            split = left = -move(d, -1, {productStore, kAssembled}, -d.productQty, std::nullopt);
            bool byAmount = false;
            for (const Line &l : d.lines)
                byAmount = byAmount || l.amount() != 0;
            for (const Line &l : d.lines) {
                weights += byAmount ? l.amount() : l.qty;
                parts += l.qty != 0;
            }
            for (Line &l : d.lines)
                l.book = byAmount ? l.amount() : l.qty;  // its weight
        }
        double assembled = 0;
        for (int i = 0; i < int(d.lines.size()); ++i) {
            Line &l = d.lines[size_t(i)];
            const Key k{l.store.isEmpty() ? d.store : l.store, l.hpbh};
            if (kind.way == Kind::Revalue) {
                const double v = money(l.price - l.book);
                if (std::fabs(v) >= 0.005) {
                    m_moved.insert(k);
                    book(k, 0, v);
                    d.steps.push_back({k, 0, v, 0, true, false, i});
                }
                continue;
            }
            if (std::fabs(l.qty) < 0.00005)
                continue;
            switch (kind.way) {
            case Kind::In: {
                std::optional<double> valueIn = l.amount();
                if (qstrcmp(kind.table, "XSTH") == 0)
                    valueIn = l.costAmount != 0      ? std::optional<double>(l.costAmount)
                              : l.cost != 0          ? std::optional<double>(money(l.qty * l.cost))
                              : l.kept && l.kept->first == k ? std::optional<double>(money(l.qty * l.kept->second))
                                                     : std::nullopt;
                keptAgain += l.costAmount == 0 && l.cost == 0 && l.kept && l.kept->first == k;
                const double v = move(d, i, k, l.qty, valueIn);
                // A return without a cost keeps the one it came back at.
                if (!valueIn && std::fabs(v) >= 0.005) {
                    l.kept = {k, cost4(v / l.qty)};
                    d.steps.back().own = true;
                }
                break;
            }
            case Kind::Out:
                move(d, i, k, -l.qty, std::nullopt);
                break;
            case Kind::Transfer: {
                const double v = move(d, i, k, -l.qty, std::nullopt);
                move(d, i, {d.to, l.hpbh}, l.qty, -v);
                break;
            }
            case Kind::Assembly:
                assembled -= move(d, i, k, -l.qty, std::nullopt);
                break;
            case Kind::Split: {
                const double share = --parts == 0 ? left : weights == 0 ? 0 : money(split * l.book / weights);
                left = money(left - share);
                move(d, i, k, l.qty, share);
                break;
            }
            case Kind::Count:
                // A gain comes in at the count's cost, a loss goes out at the average.
                move(d, i, k, l.qty, l.qty > 0 ? std::optional<double>(l.amount()) : std::nullopt);
                break;
            case Kind::Revalue:
                break;
            }
        }
        if (kind.way == Kind::Assembly)
            move(d, -1, {productStore, kAssembled}, d.productQty, assembled);
    }

    // A row whose quantity no longer carries its value is set to its
    // quantity at its cost, by a step of a bill that moves it: the changed
    // one when it does, else the latest by date.
    void setRight(Doc &d, std::vector<Doc> &all)
    {
        for (const Key &k : m_moved) {
            Row &r = rows[k];
            if (!r.exists)
                continue;
            const bool none = std::fabs(r.qty) < 0.00005;
            if (!(none && std::fabs(r.value) >= 0.005) && !(r.qty > 0 && r.value < 0) && !(r.qty < 0 && !none && r.value > 0))
                continue;
            const double fix = money((none ? 0 : money(r.qty * lastCost(r, k.second))) - r.value);
            const auto moves = [&](const Doc &o) {
                return std::any_of(o.steps.begin(), o.steps.end(), [&](const Step &s) { return s.key == k; });
            };
            Doc *owner = moves(d) ? &d : nullptr;
            if (!owner)
                for (Doc &o : all)
                    if (&o != &d && moves(o)
                        && (!owner || o.day > owner->day || (o.day == owner->day && o.bill.guid < owner->bill.guid)))
                        owner = &o;
            if (!owner)
                continue;
            auto at = std::find_if(owner->steps.rbegin(), owner->steps.rend(), [&](const Step &s) { return s.key == k; }).base();
            const int line = std::prev(at)->line;
            while (at != owner->steps.end() && at->line == line)
                ++at;
            owner->steps.insert(at, {k, 0, fix, 0, true, true, line});
            book(k, 0, fix);
        }
    }
};

class StockValueSequence : public larktest::FreshServerTest {
protected:
    std::function<void(const QString &)> prepareData() const override { return addValueFirm; }
    void SetUp() override
    {
        remotetest::ensureApp();
        FreshServerTest::SetUp();
    }
};

// A run of the sequence by User, who may take stock below zero or not.
void runSequence(quint16 port, const QString &dataDir, const QString &user, bool belowZero)
{
    const QByteArray given = qgetenv("LARK_SEED");
    const unsigned seed = given.isEmpty() ? std::random_device{}() : given.toUInt();
    const QByteArray length = qgetenv("LARK_STEPS");
    const int steps = length.isEmpty() ? 500 : length.toInt();
    std::mt19937 rng(seed);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };

    BillClient clerk(port, user);
    Ledgers ledgers(dataDir);
    Books model;
    model.belowZero = belowZero;
    const QString ours = QStringLiteral("('TV01', 'TV02', 'TA01')");
    for (const auto &r : ledgers.select(QStringLiteral("SELECT Ckbh, Hpbh, S_KCSL, J_KCJE, Cost_Price FROM Inventory WHERE Hpbh IN %1").arg(ours)))
        model.rows[{r[0], r[1]}] = {true, r[2].toDouble(), r[3].toDouble(), r[4].toDouble()};
    std::vector<Doc> docs;
    docs.reserve(size_t(steps) + 1);
    std::set<QDate> days;
    QStringList log;
    int refused = 0, applied = 0, belowSeen = 0;
    const auto trail = qScopeGuard([&] {
        if (::testing::Test::HasFailure())
            std::cerr << "seed " << seed << " (LARK_SEED=" << seed << " repeats the run); last steps:\n"
                      << log.mid(std::max<qsizetype>(0, log.size() - 12)).join(u'\n').toStdString() << "\n";
    });

    const auto stockOf = [&](const QString &store, const QString &goods) {
        const auto it = model.rows.find({store, goods});
        return it == model.rows.end() ? 0.0 : it->second.qty;
    };
    // A new bill of a family, its lines as its window fills them.
    const auto make = [&](const Kind &kind) {
        Doc d;
        d.kind = &kind;
        // A day of its own, in no order: the value set right on a row goes to
        // the latest bill by date that moves it.
        do
            d.day = QDate(2027, 3, 1).addDays(pick(400 + 2 * steps));
        while (!days.insert(d.day).second);
        d.store = kStores[pick(2)];
        Values header{{"Ckbh", d.store}};
        if (kind.partner)
            header.push_back({"ItemBh", kind.partner == 'K' ? "TK01" : "TG01"});
        if (kind.way == Kind::Transfer || kind.way == Kind::Assembly || kind.way == Kind::Split) {
            d.to = kind.way == Kind::Transfer ? kStores[d.store == kStores[0] ? 1 : 0] : kStores[pick(2)];
            header.push_back({"Ckbhto", d.to});
        }
        if (kind.way == Kind::Assembly || kind.way == Kind::Split) {
            d.productQty = 1 + pick(3);
            header.push_back({"Hpbh", kAssembled});
            header.push_back({"S_SLUnit", d.productQty});
            header.push_back({"S_SL", d.productQty});
        }
        if (qstrcmp(kind.table, "XSTH") == 0 || qstrcmp(kind.table, "JHTH") == 0)
            header.push_back({"NoType", 2});
        d.bill = dated(newBill(kind.billName, kind.table, header), d.day);
        for (int n = 1 + pick(2), i = 0; i < n; ++i) {
            Line l{larktest::newGuid(), kGoods[pick(2)], chance(0.2) ? kStores[pick(2)] : QString(), double(1 + pick(6)), (50 + pick(900)) / 100.0};
            if (kind.way == Kind::Transfer)
                l.store.clear();
            const QString store = l.store.isEmpty() ? d.store : l.store;
            // Mostly what the warehouse has, now and then all of it, or more.
            if (kind.way == Kind::Out || kind.way == Kind::Transfer || kind.way == Kind::Assembly) {
                const double held = std::floor(stockOf(store, l.hpbh));
                if (held >= 1 && chance(0.2))
                    l.qty = held;
                else if (chance(0.75))
                    l.qty = std::max(1.0, std::min(l.qty, std::floor(held / 2)));
            }
            Values more{{"Ckbh", l.store}};
            if (kind.way == Kind::Revalue) {
                // The window shows the stock's quantity and book value and
                // takes the new value.
                const auto row = model.rows.find({store, l.hpbh});
                if (row == model.rows.end() || row->second.qty <= 0)
                    continue;
                l.qty = row->second.qty;
                l.book = row->second.value;
                l.price = money(l.book * (0.7 + pick(60) / 100.0));  // the new amount
                d.lines.push_back(l);
                d.bill.line({{"Hpbh", l.hpbh}, {"HpUnitName", "个"}, {"HpUnitRate", 1.0}, {"Ckbh", l.store}, {"S_SLUnit", l.qty},
                             {"S_SL", l.qty}, {"D_DJ", cost4(l.price / l.qty)}, {"J_JE", l.price}, {"J_JECost", l.book}},
                            l.guid);
                continue;
            }
            if (qstrcmp(kind.table, "XSTH") == 0) {
                // The cost the window gave it (the average when the goods
                // were entered), as its price only, or none at all (half
                // of them).
                const int mode = pick(4);
                if (mode < 2) {
                    const auto row = model.rows.find({store, l.hpbh});
                    l.cost = row != model.rows.end() && row->second.cost > 0 ? row->second.cost : model.goodsCost[l.hpbh];
                }
                if (mode == 0)
                    l.costAmount = money(l.qty * l.cost);
                more.push_back({"D_COST_PRICE", l.cost});
                more.push_back({"J_JECost", l.costAmount});
                more.push_back({"J_JEML", money(l.amount() - l.costAmount)});
            }
            if (qstrcmp(kind.table, "CsMachStock") == 0)
                more.push_back({"J_Inven", l.amount()});
            d.lines.push_back(l);
            Values v{{"Hpbh", l.hpbh}, {"HpUnitName", "个"}, {"HpUnitRate", 1.0}, {"S_SLUnit", l.qty}, {"S_SL", l.qty},
                     {"D_DJ", l.price}, {"J_JE", l.amount()}, {"J_JEZK", l.amount()}, {"J_JEHS", l.amount()}};
            for (auto &m : more)
                v.push_back(std::move(m));
            d.bill.line(std::move(v), l.guid);
        }
        return d;
    };
    const auto goodsCosts = [&] {
        for (const auto &r : ledgers.select(QStringLiteral("SELECT Hpbh, Cost_Price FROM Hpdan WHERE Hpbh IN %1").arg(ours)))
            model.goodsCost[r[0]] = r[1].toDouble();
    };
    // What the server holds against the model: every row, and each bill's journal.
    const auto compare = [&](const QString &what) {
        std::map<Key, Row> shown;
        for (const auto &r : ledgers.select(QStringLiteral("SELECT Ckbh, Hpbh, S_KCSL, J_KCJE, Cost_Price FROM Inventory WHERE Hpbh IN %1").arg(ours)))
            shown[{r[0], r[1]}] = {true, r[2].toDouble(), r[3].toDouble(), r[4].toDouble()};
        for (const auto &[key, row] : model.rows) {
            const Row s = shown[key];
            EXPECT_NEAR(s.qty, row.qty, 0.00005) << what.toStdString() << " stock " << key.second.toStdString() << '@' << key.first.toStdString();
            EXPECT_NEAR(s.value, row.value, 0.005) << what.toStdString() << " value " << key.second.toStdString() << '@' << key.first.toStdString();
            EXPECT_NEAR(s.cost, row.cost, 0.00005) << what.toStdString() << " cost " << key.second.toStdString() << '@' << key.first.toStdString();
        }
        for (const auto &[key, row] : shown)
            EXPECT_TRUE(model.rows.count(key)) << what.toStdString() << " a row the model has not: " << key.second.toStdString();
        std::map<std::pair<QString, Key>, double> journal;
        for (const auto &r : ledgers.select(QStringLiteral("SELECT p.BillGuid, p.Ckbh, p.Hpbh, total(p.Amount) FROM lark_posting p WHERE p.Kind = 'I' "
                                                           "AND p.Hpbh IN %1 GROUP BY p.BillGuid, p.Ckbh, p.Hpbh")
                                                .arg(ours)))
            journal[{r[0].toUpper(), {r[1], r[2]}}] = r[3].toDouble();
        std::map<std::pair<QString, Key>, double> kept;
        for (const Doc &d : docs)
            for (const Step &s : d.steps)
                kept[{d.bill.guid.toUpper(), s.key}] += s.amount;
        for (const auto &[key, amount] : kept)
            EXPECT_NEAR(journal[key], amount, 0.005) << what.toStdString() << " journal of " << key.first.toStdString() << " on "
                                                     << key.second.second.toStdString() << '@' << key.second.first.toStdString();
        for (const auto &[key, amount] : journal)
            EXPECT_TRUE(kept.count(key) || std::fabs(amount) < 0.005) << what.toStdString() << " a journal the model has not";
    };

    // Takes one change to the server and the model: a change the model
    // refuses must be refused and change nothing, any other is taken and
    // leaves the books as the model has them. False ends the run.
    const auto runStep = [&](int step, Doc *d, QString what, const std::function<void()> &act,
                             const std::function<void()> &undoModel) {
        what = QStringLiteral("step %1: %2 %3 %4 (%5)").arg(step).arg(what, QLatin1String(d->kind->table), d->bill.guid, d->day.toString(Qt::ISODate));
        log << what;
        const QByteArray before = ledgers.digest();
        const bool takes = model.change(*d, docs);
        const QString failure = larktest::failureMessage(act);
        if (!takes) {
            undoModel();
            ++refused;
            EXPECT_FALSE(failure.isEmpty()) << what.toStdString() << ": the change takes stock below zero and must be refused";
            if (failure.isEmpty())
                return false;
            EXPECT_EQ(ledgers.digest(), before) << what.toStdString() << ": a refused change changes nothing";
            if (what.contains(QLatin1String(": save ")))
                docs.pop_back();
            return true;
        }
        EXPECT_EQ(failure, QString()) << what.toStdString();
        if (!failure.isEmpty())
            return false;
        ++applied;
        compare(what);
        belowSeen += std::any_of(model.rows.begin(), model.rows.end(), [](const auto &r) { return r.second.qty < 0; });
        // A return that came without a cost kept the one it came back at;
        // its line keeps the cost the window gave it.
        if (qstrcmp(d->kind->table, "XSTH") == 0 && d->posted())
            for (const Line &l : d->lines) {
                const double stored = clerk.number(QStringLiteral("SELECT J_JECost FROM XSTHMx WHERE IdenGuid = '%1'").arg(l.guid));
                EXPECT_NEAR(stored, l.costAmount, 0.005) << what.toStdString() << " the return line's cost";
            }
        return !::testing::Test::HasFailure();
    };

    for (int step = 0; step < steps && !::testing::Test::HasFailure(); ++step) {
        goodsCosts();
        std::vector<Doc *> live;
        for (Doc &d : docs)
            if (d.saved && !d.deleted)
                live.push_back(&d);
        Doc *d = nullptr;
        QString what;
        std::function<void()> act;
        std::function<void()> undoModel;  // the model's side, when the change is refused
        const int roll = pick(100);
        if (!live.empty() && roll < 4) {
            // A count of a warehouse: started, its bill saved, ended.
            const QString ck = kStores[pick(2)];
            QDate day;
            do
                day = QDate(2027, 3, 1).addDays(pick(400 + 2 * steps));
            while (!days.insert(day).second);
            if (!larktest::failureMessage([&] {
                     clerk.execute(QStringLiteral("Execute QmExecute 'QmPDInvenStart', '%1', '%2 18:00:00', '%3'")
                                       .arg(ck, day.toString(Qt::ISODate), user));
                 }).isEmpty())
                continue;  // a count of the warehouse is open
            const QString count = clerk.select(QStringLiteral("SELECT IdenGuid FROM PD WHERE Ckbh = '%1' AND IsPdEnd = 0").arg(ck))
                                      .rows[0][0]
                                      .toString();
            Doc c;
            c.kind = &kCountKind;
            c.day = day;
            c.store = ck;
            c.bill = dated(newBill("BillPDBILL", "PDBill", {{"Ckbh", ck}, {"PDIdenGuid", count}, {"PdBillNo", "NEW"}}), day);
            for (int n = 1 + pick(2), i = 0; i < n; ++i) {
                const QString hpbh = kGoods[pick(2)];
                const auto row = model.rows.find({ck, hpbh});
                const double book = row == model.rows.end() ? 0 : std::max(0.0, std::floor(row->second.qty));
                const double cost = row != model.rows.end() && row->second.cost > 0 ? row->second.cost : model.goodsCost[hpbh];
                Line l{larktest::newGuid(), hpbh, QString(), double(pick(6) - 3 + (pick(2) ? 0 : 5)), cost};
                l.book = book;
                c.lines.push_back(l);
                c.bill.line({{"Ckbh", ck}, {"Hpbh", hpbh}, {"HpUnitName", "个"}, {"HpUnitRate", 1.0}, {"S_SLUnit", book + l.qty},
                             {"S_SL", book + l.qty}, {"S_KCSL", book}, {"D_COST_PRICE", cost}, {"S_SLLoss", l.qty},
                             {"J_JELoss", l.amount()}},
                            l.guid);
            }
            docs.push_back(std::move(c));
            d = &docs.back();
            d->saved = d->ended = true;
            what = QStringLiteral("count");
            // The count ends whether its bill was taken or not.
            act = [&clerk, d, count] {
                clerk.save(d->bill);
                clerk.execute(QStringLiteral("Execute QmExecute 'QmPDInvenEnd', '%1'").arg(count));
            };
            undoModel = [d] { d->ended = false; };
        } else if (live.empty() || roll < 30) {
            // Sales returns three times as often: theirs are the most ways to a value.
            const int n = int(kinds().size());
            const int at = pick(n + 2);
            const auto returns = std::find_if(kinds().begin(), kinds().end(), [](const Kind &k) { return qstrcmp(k.table, "XSTH") == 0; });
            docs.push_back(make(at >= n ? *returns : kinds()[size_t(at)]));
            d = &docs.back();
            if (d->lines.empty()) {
                docs.pop_back();
                continue;
            }
            what = QStringLiteral("save");
            act = [&clerk, d] { clerk.save(d->bill); };
            d->saved = true;
            undoModel = [d] { d->saved = false; };
        } else {
            // Half the time one of the latest bills, as a clerk goes back to
            // what was just entered: audited, taken back, corrected.
            const int recent = std::min(4, int(live.size()));
            d = chance(0.5) ? live[live.size() - 1 - size_t(pick(recent))] : live[size_t(pick(int(live.size())))];
            if (d->voided && roll < 90)
                continue;
            if (d->voided) {
                what = QStringLiteral("delete");
                act = [&clerk, d] { clerk.remove(d->bill); };
                d->deleted = true;
                undoModel = [d] { d->deleted = false; };
            } else if (roll < 55 && !d->audited) {
                what = QStringLiteral("audit");
                act = [&clerk, d] { clerk.audit(d->bill); };
                d->audited = true;
                undoModel = [d] { d->audited = false; };
            } else if (roll < 70 && d->audited) {
                what = QStringLiteral("un-audit");
                act = [&clerk, d] { clerk.unaudit(d->bill); };
                d->audited = false;
                undoModel = [d] { d->audited = true; };
            } else if (roll < 84 && d->kind->way != Kind::Revalue) {
                // A line's quantity changed in the window: its amounts, and a
                // return's cost at the cost price it holds, follow.
                const size_t at = size_t(pick(int(d->lines.size())));
                Line &l = d->lines[at];
                const Line was = l;
                // Another quantity: the same one sends the server nothing.
                while (l.qty == was.qty)
                    l.qty = d->kind->way == Kind::Count ? pick(7) - 3 : 1 + pick(6);
                Values change{{"S_SLUnit", l.qty}, {"S_SL", l.qty}, {"J_JE", l.amount()}, {"J_JEZK", l.amount()}, {"J_JEHS", l.amount()}};
                if (d->kind->way == Kind::Count)
                    change = {{"S_SLUnit", l.book + l.qty}, {"S_SL", l.book + l.qty}, {"S_SLLoss", l.qty}, {"J_JELoss", l.amount()}};
                if (qstrcmp(d->kind->table, "CsMachStock") == 0)
                    change.push_back({"J_Inven", l.amount()});
                if (qstrcmp(d->kind->table, "XSTH") == 0 && l.cost != 0) {
                    l.costAmount = money(l.qty * l.cost);
                    change.push_back({"J_JECost", l.costAmount});
                    change.push_back({"J_JEML", money(l.amount() - l.costAmount)});
                }
                what = QStringLiteral("edit");
                act = [&clerk, d, change, guid = l.guid] { clerk.edit(d->bill, d->bill.table + QStringLiteral("Mx"), guid, change); };
                undoModel = [d, at, was] { d->lines[at] = was; };
            } else if (roll < 92) {
                what = QStringLiteral("void");
                act = [&clerk, d] { clerk.voidBill(d->bill); };
                d->voided = true;
                undoModel = [d] { d->voided = false; };
            } else {
                what = QStringLiteral("delete");
                act = [&clerk, d] { clerk.remove(d->bill); };
                d->deleted = true;
                undoModel = [d] { d->deleted = false; };
            }
        }
        if (!runStep(step, d, what, act, undoModel))
            break;
    }
    // At the end every bill saved and not voided is audited (when it is
    // not), taken back and posted again, in no order: each posts at the
    // averages of the books as they are then, a return without a cost at
    // the one it first came back at.
    std::vector<Doc *> standing;
    for (Doc &d : docs)
        if (d.saved && !d.deleted && !d.voided)
            standing.push_back(&d);
    std::shuffle(standing.begin(), standing.end(), rng);
    int step = steps;
    const auto audit = [&](Doc *d) {
        goodsCosts();
        d->audited = true;
        return runStep(step++, d, QStringLiteral("audit"), [&clerk, d] { clerk.audit(d->bill); }, [d] { d->audited = false; });
    };
    for (Doc *d : standing) {
        if (::testing::Test::HasFailure())
            break;
        if (!d->audited) {
            if (!audit(d))
                break;
            if (!d->audited)
                continue;  // refused: it stays as it was
        }
        goodsCosts();
        d->audited = false;
        if (!runStep(step++, d, QStringLiteral("un-audit"), [&clerk, d] { clerk.unaudit(d->bill); }, [d] { d->audited = true; }))
            break;
        if (!d->audited && !audit(d))
            break;
    }
    EXPECT_GT(std::count_if(docs.begin(), docs.end(), [](const Doc &d) { return d.kind->way == Kind::Count && d.ended; }), 1)
        << "counts ended";
    EXPECT_GT(applied, steps / 2) << "changes taken";
    if (belowZero) {
        EXPECT_EQ(refused, 0) << "changes refused";
        EXPECT_GT(belowSeen, steps / 20) << "steps that leave stock below zero";
    } else {
        EXPECT_GT(refused, 0) << "changes refused";
        EXPECT_EQ(belowSeen, 0) << "steps that leave stock below zero";
    }
    EXPECT_GT(model.keptAgain, 0) << "returns posted again at the cost they first came back at";
    EXPECT_TRUE(ledgers.check().isEmpty()) << ledgers.check().join(u'\n').toStdString();
}

}  // namespace

// A clerk who may not take stock below zero: what would is refused.
TEST_F(StockValueSequence, EveryStepMovesTheValueTheModelGivesIt)
{
    runSequence(port, server->dataDir(), QStringLiteral("0001"), false);
}

// The administrator, who may: goods go out at the last average of stock at
// or below zero, and goods coming in make up the shortage first.
TEST_F(StockValueSequence, StockBelowZeroMovesTheValueTheModelGivesIt)
{
    runSequence(port, server->dataDir(), QStringLiteral("SYSTEM"), true);
}
