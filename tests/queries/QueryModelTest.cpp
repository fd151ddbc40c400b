// The query windows against a model of their own, over a seeded random
// sequence of bills written through the data layer as the bill windows save
// them: receipts, purchase returns, deliveries (consignment among them),
// sales returns, transfers, losses, material requisitions and returns,
// production and outsourcing receipts, till receipts, assemblies and splits,
// counts ended or left open, adjustments of what customers owe and of what
// is owed to suppliers, customer receipts settling deliveries and supplier
// payments settling receipts; saved or as drafts, audited once or twice,
// un-audited, voided, deleted and edited after save, each family posting on
// the audit its level asks for; goods kept by colour and size, by batch and
// by serial number among them. The test keeps what each posted bill moves
// (the stock per goods, warehouse, colour/size, batch and serial number, the
// sales per goods, customer, salesman and day, the purchases per goods, what
// customers owe and what is owed to suppliers, and of one goods the moving
// average cost and the value of every step, worked out by itself) and checks
// the stock movement summary, the goods ledger, the current stock detail
// with its batches, the serial window, the sales details and summaries (by
// period and by salesman among them), the purchase details, the recent sales
// and purchases, the partner statements, the document centre and the quick
// warnings' counts of the day's sales and purchases, for periods before,
// around, inside and after the bills, opening rows included.

#include "QueryWindowSupport.h"

#include "platform/db/Field.h"
#include "components/buttons/QmBtn.h"
#include "components/buttons/QmSPBtnDate.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmLabelSearch.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "queries/BillCenterFr.h"
#include "queries/QyHpSerialFr.h"
#include "queries/QyInventoryMxFr.h"
#include "queries/QyStockFr.h"

#include <QScopeGuard>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <random>

namespace {

const QStringList kGoods = {QStringLiteral("HP001"), QStringLiteral("HP002"), QStringLiteral("HP003"), QStringLiteral("HP004"),
                            QStringLiteral("HP005")};
const QStringList kStores = {QStringLiteral("CK01"), QStringLiteral("CK02")};
const QStringList kCustomers = {QStringLiteral("K001"), QStringLiteral("K002"), QStringLiteral("K003")};
const QStringList kSuppliers = {QStringLiteral("G001"), QStringLiteral("G002")};
const QStringList kSaleTypes = {QStringLiteral("01"), QStringLiteral("02"), QString()};
// The salesmen the sales bills name.
const QStringList kSalesmen = {QStringLiteral("Y002"), QStringLiteral("Y003"), QStringLiteral("Y004")};
constexpr int kDays = 90;
// A goods the sequence sells without a category.
const QString kUntyped = QStringLiteral("HP005");
// A goods kept per colour and size.
const QString kRagGoods = QStringLiteral("HP089");
// A goods kept by batch, and one kept by serial number.
const QString kBatchGoods = QStringLiteral("HP083");
const QString kSerialGoods = QStringLiteral("HP099");
const QStringList kBatches = {QStringLiteral("P2701"), QStringLiteral("P2702")};
// A goods that only the bills the model values itself move.
const QString kCostGoods = QStringLiteral("HP006");

// The families of the sequence: header table, bill kind, the confirmation
// level it runs under, and how a line moves stock (+1 in, -1 out, 0 a
// transfer out of the header's warehouse into its receiving one); an
// assembly brings its header's product into the receiving warehouse, a
// split takes it out of there (product -line sign). An adjustment of what a
// partner owes (kMoney) moves no goods: its lines are plain amounts.
constexpr int kMoney = 9;
struct Family
{
    const char *table, *billName;
    int kind, level, stock;
    char partner;  // 'K' customer, 'G' supplier, 0 none
    bool product = false;
};
const Family kFamilies[] = {
    {"JH", "BillJH", 1, 1, 1, 'G'},   {"JHTH", "BillJHTH", 2, 2, -1, 'G'}, {"XS", "BillXS", 3, 0, -1, 'K'},
    {"XSTH", "BillXSTH", 4, 1, 1, 'K'}, {"ZC", "BillZC", 14, 1, 0, 0},     {"DisCard", "BillDisCard", 26, 0, -1, 0},
    {"DrawHp", "BillDrawHp", 91, 1, -1, 0},          {"DrawReHp", "BillDrawReHp", 92, 0, 1, 0},
    {"PDMachStock", "BillPdMachStock", 93, 1, 1, 0}, {"PS", "BillPOSPS", 6, 0, -1, 0},
    {"ZZ", "BillZZ", 30, 1, -1, 0, true},            {"CF", "BillCf", 31, 0, 1, 0, true},
    {"XSAdj", "BillXSAdj", 20, 1, kMoney, 'K'},      {"JHAdj", "BillJHAdj", 21, 0, kMoney, 'G'},
    {"CsMachStock", "BillCsMachStock", 95, 1, 1, 'G'},
};
// A stock count's bill: its lines gain (lose) their S_SLLoss once the count
// it belongs to has ended, whatever its own state.
const Family kCount = {"PDBill", "BillPDBILL", 29, 0, 1, 0};

struct Line
{
    QString guid, hpbh;
    double qty, price;
    bool arrived = true;  // a transfer's line in its receiving warehouse
    // Of a colour/size goods: its colours and sizes with their quantities.
    std::vector<std::tuple<QString, QString, double>> rag = {};
    // Of a batch goods its batch, of a serial goods its serial numbers.
    QString batch = {};
    QStringList serials = {};
    double amount() const { return std::round(qty * price * 100) / 100; }
};

struct Bill
{
    const Family *family;
    QString guid, no, store, to, partner, saleType, salesman;
    QDate day;
    int level = 0;  // the confirmation level its kind runs under
    bool saved = true, audited = false, audited2 = false, voided = false, deleted = false, consignment = false, ended = false;
    std::vector<Line> lines;
    Line product;  // of an assembly or a split

    bool posted() const
    {
        if (family == &kCount)
            return !deleted && !voided && ended;
        return !deleted && !voided && saved && (level < 1 || audited) && (level < 2 || audited2);
    }
    bool is(const char *table) const { return qstrcmp(family->table, table) == 0; }
};

QString quoted(const QString &s)
{
    return u'\'' + s + u'\'';
}

QString newGuid()
{
    return QUuid::createUuid().toString().toUpper();
}

// A customer's receipt settling part of a delivery, or a payment to a
// supplier settling part of a purchase receipt (table JHFK).
struct Receipt
{
    QString table, guid, partner;
    QDate day;
    QString settles;  // the bill it settles
    double amount;
    bool voided = false, deleted = false;
    bool posted() const { return !voided && !deleted; }
};

class QueryModel : public qtest::QueryWindows
{
protected:
    std::mt19937 random{78};
    // The first day of the sequence's bills and the start of their numbers.
    QDate first;
    QString prefix;
    int levelsOn = 0;
    bool receivedApart = false;  // transfers are received in a second step
    std::vector<Bill> bills;
    std::vector<Receipt> receipts;
    // Opening items of what partners owe (or are owed), on their days; the
    // partners of the statements, one with opening items only among them.
    struct Opening
    {
        QString partner;
        QDate day;
        double amount;
    };
    std::vector<Opening> openings;
    QStringList allCustomers, allSuppliers;
    int refused = 0;
    QStringList refusals;
    // What stood before the sequence (every earlier bill is dated before it).
    std::map<std::pair<QString, QString>, double> baseStock;
    std::map<QString, double> baseDue;

    // The openings draw from a sequence of their own, so that the bills'
    // stay as they were.
    std::mt19937 openingRandom{7801};
    int pick(int n) { return int(random() % unsigned(n)); }
    int pickOpening(int n) { return int(openingRandom() % unsigned(n)); }
    // The salesmen too, so that the bills' draws stay as they were.
    std::mt19937 staffRandom{7803};

    // Runs a change as the data layer sends it; false when the server refused it.
    bool run(const QString &sql)
    {
        try {
            ExecSQL(sql);
            return true;
        } catch (const std::exception &e) {
            ++refused;
            if (refusals.size() < 40)
                refusals << QString::fromUtf8(e.what());
            return false;
        }
    }

    void addBill(int n)
    {
        Bill b;
        b.family = &kFamilies[pick(int(std::size(kFamilies)))];
        b.level = levelsOn ? b.family->level : 0;
        b.guid = newGuid();
        b.no = prefix + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
        b.day = first.addDays(pick(kDays));
        b.store = kStores[pick(2)];
        b.to = b.is("ZC") || b.family->product ? kStores[b.store == kStores[0] ? 1 : 0] : QString();
        b.partner = b.family->partner == 'K' ? kCustomers[pick(3)] : b.family->partner == 'G' ? kSuppliers[pick(2)] : QString();
        b.saleType = b.is("XS") || b.is("XSTH") ? kSaleTypes[pick(3)] : QString();
        b.salesman = b.is("XS") || b.is("XSTH") ? kSalesmen[int(staffRandom() % 3u)] : QString();
        b.saved = pick(6) != 0;
        b.consignment = b.is("XS") && pick(8) == 0;
        for (int i = 0, count = 1 + pick(3); i < count; ++i)
            b.lines.push_back(b.family->stock == kMoney ? Line{newGuid(), QString(), 1, (pick(4) == 0 ? -1 : 1) * (100 + pick(50000)) / 100.0}
                                                        : Line{newGuid(), kGoods[pick(int(kGoods.size()))], double(1 + pick(20)),
                                                               (100 + pick(2000)) / 100.0});
        if (b.is("ZC") && receivedApart)
            for (Line &l : b.lines)
                l.arrived = pick(3) != 0;
        if (b.family->product)
            b.product = {QString(), kGoods[pick(int(kGoods.size()))], double(1 + pick(5)), 0};
        QString sql = QStringLiteral("INSERT INTO %1 (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK%2%3%4%5) VALUES (%6, %7, %8, %9, %10, %11")
                          .arg(QLatin1String(b.family->table),
                               b.is("ZC") ? QStringLiteral(", Ckbhto")
                               : b.family->product ? QStringLiteral(", Ckbhto, Hpbh, HpUnitName, UnitRate, S_SLUnit, S_SL")
                                                   : QString(),
                               b.partner.isEmpty() ? QString() : QStringLiteral(", ItemBh"),
                               b.is("XS") || b.is("XSTH") ? QStringLiteral(", SaleType, Ywbh") : QString(),
                               b.is("XS") ? QStringLiteral(", IsDepute") : b.is("XSTH") || b.is("JHTH") ? QStringLiteral(", NoType") : QString(),
                               quoted(b.guid), quoted(b.no), quoted(b.day.toString(Qt::ISODate) + QStringLiteral(" 10:00:00")))
                          .arg(b.family->kind)
                          .arg(quoted(b.store), b.saved ? QStringLiteral("1") : QStringLiteral("0"));
        if (b.is("ZC"))
            sql += u',' + quoted(b.to);
        else if (b.family->product)
            sql += QStringLiteral(",%1,%2,'瓶',1,%3,%3").arg(quoted(b.to), quoted(b.product.hpbh)).arg(b.product.qty);
        if (!b.partner.isEmpty())
            sql += u',' + quoted(b.partner);
        if (b.is("XS") || b.is("XSTH"))
            sql += u',' + quoted(b.saleType) + u',' + quoted(b.salesman);
        if (b.is("XS"))
            sql += b.consignment ? QStringLiteral(",1") : QStringLiteral(",0");
        else if (b.is("XSTH") || b.is("JHTH"))
            sql += QStringLiteral(",1");  // owed less, not paid back
        sql += QStringLiteral(");\r\n");
        for (const Line &l : b.lines)
            sql += lineInsert(b, l);
        if (run(sql + totalUpdate(b)))
            bills.push_back(std::move(b));
    }

    // The header's total of its lines, as the window writes it with them (of
    // the families whose header keeps one).
    static QString totalUpdate(const Bill &b)
    {
        if (!(b.is("JH") || b.is("JHTH") || b.is("XS") || b.is("XSTH") || b.is("ZC") || b.is("PS")))
            return {};
        double total = 0;
        for (const Line &l : b.lines)
            total += l.amount();
        return QStringLiteral("UPDATE %1 SET J_JEHSSUM=%2 WHERE IdenGuid=%3;\r\n")
            .arg(QLatin1String(b.family->table))
            .arg(money(total), 0, 'f', 2)
            .arg(quoted(b.guid));
    }

    QString lineInsert(const Bill &b, const Line &l) const
    {
        if (b.family->stock == kMoney)
            return QStringLiteral("INSERT INTO %1Mx (IdenGuid, BillGuid, ItemBh, J_JE) VALUES (%2, %3, %4, %5);\r\n")
                .arg(QLatin1String(b.family->table), quoted(l.guid), quoted(b.guid), quoted(b.partner))
                .arg(l.amount(), 0, 'f', 2);
        // An outsourced product comes in at the stock value its receipt states.
        const bool outsourced = b.is("CsMachStock");
        return QStringLiteral("INSERT INTO %1Mx (IdenGuid, BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, %2S_SLUnit, S_SL, D_DJ, J_JE, J_JEZK, "
                              "J_JEHS) VALUES (%3, %4, %5, '瓶', 1, %6, %7%8, %8, %9, %10, %10, %10);\r\n")
            .arg(QLatin1String(b.family->table),
                 b.is("ZC") ? QStringLiteral("Ckbhto, IsReceive, ") : outsourced ? QStringLiteral("J_Inven, ") : QString(), quoted(l.guid),
                 quoted(b.guid), quoted(l.hpbh), quoted(b.store),
                 b.is("ZC")   ? quoted(b.to) + (l.arrived ? QStringLiteral(",1,") : QStringLiteral(",0,"))
                 : outsourced ? QString::number(l.amount(), 'f', 2) + u','
                              : QString())
            .arg(l.qty)
            .arg(l.price)
            .arg(l.amount(), 0, 'f', 2);
    }

    // A receipt of part of a posted delivery (a payment of part of a posted
    // purchase receipt), on its day or later.
    void addReceipt(int n, const char *table = "XSSK")
    {
        const bool payment = qstrcmp(table, "JHFK") == 0;
        std::vector<const Bill *> open;
        for (const Bill &b : bills)
            if (b.is(payment ? "JH" : "XS") && b.posted() && !b.consignment)
                open.push_back(&b);
        if (open.empty())
            return;
        const Bill &b = *open[size_t(pick(int(open.size())))];
        double total = 0;
        for (const Line &l : b.lines)
            total += l.amount();
        Receipt r{QLatin1String(table), newGuid(), b.partner, b.day.addDays(pick(15)), b.guid, std::round(total * (1 + pick(4)) * 10) / 100};
        if (run(QStringLiteral("INSERT INTO %8 (IdenGuid, BillNo, NDate, ItemBh, ISOK) VALUES (%1, %2, %3, %4, 1);\r\n"
                               "INSERT INTO %8Mx (BillGuid, ItemBh, JHNO, JHNOID, J_FKJE, NoType) VALUES (%1, %4, %5, %6, %7, 0);")
                    .arg(quoted(r.guid))
                    .arg(quoted(prefix + (payment ? QStringLiteral("F") : QStringLiteral("S")) + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'))))
                    .arg(quoted(r.day.toString(Qt::ISODate) + QStringLiteral(" 11:00:00")), quoted(r.partner), quoted(b.no), quoted(b.guid))
                    .arg(r.amount, 0, 'f', 2)
                    .arg(r.table)))
            receipts.push_back(r);
    }

    // A count of a warehouse on a day of the sequence, as the count console
    // runs it: started, its bill of gains and losses saved, then ended (or
    // left open: then its bill moves nothing).
    void addCount(int n, const QString &store, bool end)
    {
        Bill b;
        b.family = &kCount;
        b.guid = newGuid();
        b.no = prefix + QStringLiteral("PD%1").arg(n);
        b.day = first.addDays(pick(kDays));
        b.store = store;
        const QString time = quoted(b.day.toString(Qt::ISODate) + QStringLiteral(" 18:00:00"));
        if (!run(QStringLiteral("Execute QmExecute 'QmPDInvenStart', %1, %2, 'SYSTEM'").arg(quoted(store), time)))
            return;
        const QString count =
            GetSQLValue(QStringLiteral("SELECT IdenGuid FROM PD WHERE Ckbh=:P1 AND IsPdEnd=0"), {db::Variant(store)}, QString()).toString();
        QString sql = QStringLiteral("INSERT INTO PDBill (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK, PDIdenGuid, PdBillNo) "
                                     "VALUES (%1, %2, %3, 29, %4, 1, %5, 'NEW');\r\n")
                          .arg(quoted(b.guid), quoted(b.no), time, quoted(store), quoted(count));
        for (const QString &goods : {kGoods[pick(int(kGoods.size()))], kGoods[pick(int(kGoods.size()))]}) {
            if (std::any_of(b.lines.begin(), b.lines.end(), [&](const Line &l) { return l.hpbh == goods; }))
                continue;
            const Line l{newGuid(), goods, double(pick(2) == 0 ? -1 - pick(5) : 1 + pick(5)), 0};
            b.lines.push_back(l);
            sql += QStringLiteral("INSERT INTO PDBillMx (IdenGuid, BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, S_SLLoss, "
                                  "J_JELoss) VALUES (%1, %2, %3, '瓶', 1, %4, 0, 0, %5, 0);\r\n")
                       .arg(quoted(l.guid), quoted(b.guid), quoted(goods), quoted(store))
                       .arg(l.qty);
        }
        if (!run(sql))
            return;
        b.ended = end && run(QStringLiteral("Execute QmExecute 'QmPDInvenEnd', %1").arg(quoted(count)));
        bills.push_back(std::move(b));
    }

    // Opening items as the opening windows enter them: an opening balance of
    // a partner of the sequence and of a new one that has nothing else, for
    // a customer and a supplier, on days of the sequence; and opening stock
    // of a goods in a warehouse, which stands before every bill.
    void addOpenings()
    {
        for (const char *kind : {"Kh", "Gys"}) {
            const bool customer = qstrcmp(kind, "Kh") == 0;
            const QString only = (customer ? QStringLiteral("KO") : QStringLiteral("GO")) + prefix;
            ExecSQL(QStringLiteral("INSERT INTO %1dan (ItemBh, Itemmc) VALUES (%2, %3)").arg(QLatin1String(kind), quoted(only), quoted(only)));
            (customer ? allCustomers : allSuppliers) << only;
            for (const QString &partner : {only, customer ? kCustomers[0] : kSuppliers[0]}) {
                const Opening o{partner, first.addDays(pickOpening(kDays)), (1000 + pickOpening(90000)) / 100.0};
                if (run(QStringLiteral("INSERT INTO %1danQc (GysIdenGuid, NDate, NType, J_JE, J_JEHS, J_JEWF) "
                                       "SELECT IdenGuid, %2, 0, %3, %3, %3 FROM %1dan WHERE ItemBh=%4")
                            .arg(QLatin1String(kind), quoted(o.day.toString(Qt::ISODate) + QStringLiteral(" 09:00:00")))
                            .arg(o.amount, 0, 'f', 2)
                            .arg(quoted(partner))))
                    openings.push_back(o);
            }
        }
        EXPECT_EQ(openings.size(), 4u) << "the opening items are entered; refused: " << refusals.join(u'|').toStdString();
        const QString store = kStores[pickOpening(2)], goods = kGoods[pickOpening(int(kGoods.size()))];
        const double qty = 1 + pickOpening(30), price = (100 + pickOpening(2000)) / 100.0;
        if (run(QStringLiteral("INSERT INTO InventoryQc (Ckbh, Hpbh, HpUnitName, S_KCQC, D_DJ, J_JE) VALUES (%1, %2, '瓶', %3, %4, %5)")
                    .arg(quoted(store), quoted(goods))
                    .arg(qty)
                    .arg(price)
                    .arg(std::round(qty * price * 100) / 100, 0, 'f', 2)))
            baseStock[{store, goods}] += qty;
        else
            ADD_FAILURE() << "the opening stock is entered: " << refusals.join(u'|').toStdString();
    }

    // Bills of a colour/size goods, each line with its colours and sizes, of
    // the families that keep them, posted on their save or their audit.
    std::mt19937 ragRandom{7802};
    int pickRag(int n) { return int(ragRandom() % unsigned(n)); }
    std::map<std::tuple<QString, QString, QString>, double> baseRag;
    void addRagBills()
    {
        static const int families[] = {0, 2, 3, 4, 5};  // receipts, deliveries, sales returns, transfers, losses
        static const std::pair<const char *, const char *> sizes[] = {{"01", "S"}, {"01", "M"}, {"02", "M"}};
        for (int n = 0; n < 14; ++n) {
            Bill b;
            b.family = &kFamilies[families[pickRag(int(std::size(families)))]];
            b.level = levelsOn ? b.family->level : 0;
            b.guid = newGuid();
            b.no = prefix + QStringLiteral("R%1").arg(n, 2, 10, QLatin1Char('0'));
            b.day = first.addDays(pickRag(kDays));
            b.store = kStores[pickRag(2)];
            b.to = b.is("ZC") ? kStores[b.store == kStores[0] ? 1 : 0] : QString();
            b.partner = b.family->partner == 'K' ? kCustomers[pickRag(3)] : b.family->partner == 'G' ? kSuppliers[pickRag(2)] : QString();
            Line l{newGuid(), kRagGoods, 0, (100 + pickRag(2000)) / 100.0};
            for (const auto &[color, size] : sizes)
                if (const double q = pickRag(4); q > 0) {
                    l.rag.emplace_back(QLatin1String(color), QLatin1String(size), q);
                    l.qty += q;
                }
            if (l.qty == 0)
                continue;
            b.lines.push_back(l);
            // A return is owed less, not paid back, as in the sequence.
            QString sql = QStringLiteral("INSERT INTO %1 (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK%2%3) VALUES (%4, %5, %6, %7, %8, 1")
                              .arg(QLatin1String(b.family->table),
                                   b.is("ZC")     ? QStringLiteral(", Ckbhto")
                                   : b.is("XS")   ? QStringLiteral(", IsDepute")
                                   : b.is("XSTH") ? QStringLiteral(", NoType")
                                                  : QString(),
                                   b.partner.isEmpty() ? QString() : QStringLiteral(", ItemBh"), quoted(b.guid), quoted(b.no),
                                   quoted(b.day.toString(Qt::ISODate) + QStringLiteral(" 12:00:00")))
                              .arg(b.family->kind)
                              .arg(quoted(b.store));
            if (b.is("ZC"))
                sql += u',' + quoted(b.to);
            else if (b.is("XS"))
                sql += QStringLiteral(",0");
            else if (b.is("XSTH"))
                sql += QStringLiteral(",1");
            if (!b.partner.isEmpty())
                sql += u',' + quoted(b.partner);
            sql += QStringLiteral(");\r\n") + lineInsert(b, l);
            for (const auto &[color, size, q] : l.rag)
                sql += QStringLiteral("INSERT INTO %1Rag (BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL) VALUES (%2, %3, %4, %5, %6, %7, %8);\r\n")
                           .arg(QLatin1String(b.family->table), quoted(b.guid), quoted(l.guid), quoted(l.hpbh), quoted(b.store), quoted(color),
                                quoted(size))
                           .arg(q);
            if (!run(sql))
                continue;
            if (b.level >= 1)
                b.audited = run(QStringLiteral("UPDATE %1 SET IsAuditing=1, AssessorBh='SYSTEM' WHERE IdenGuid=%2")
                                    .arg(QLatin1String(b.family->table), quoted(b.guid)));
            bills.push_back(std::move(b));
        }
    }

    // A saved bill's header of a receipt, delivery, sales return, transfer
    // or loss, at Time on its day.
    static QString headerInsert(const Bill &b, const char *time)
    {
        QString sql = QStringLiteral("INSERT INTO %1 (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK%2%3%4) VALUES (%5, %6, %7, %8, %9, 1")
                          .arg(QLatin1String(b.family->table),
                               b.is("ZC")     ? QStringLiteral(", Ckbhto")
                               : b.is("XS")   ? QStringLiteral(", IsDepute")
                               : b.is("XSTH") ? QStringLiteral(", NoType")
                                              : QString(),
                               b.partner.isEmpty() ? QString() : QStringLiteral(", ItemBh"),
                               b.salesman.isEmpty() ? QString() : QStringLiteral(", Ywbh"), quoted(b.guid), quoted(b.no),
                               quoted(b.day.toString(Qt::ISODate) + u' ' + QLatin1String(time)))
                          .arg(b.family->kind)
                          .arg(quoted(b.store));
        if (b.is("ZC"))
            sql += u',' + quoted(b.to);
        else if (b.is("XS"))
            sql += QStringLiteral(",0");
        else if (b.is("XSTH"))
            sql += QStringLiteral(",1");  // owed less, not paid back
        if (!b.partner.isEmpty())
            sql += u',' + quoted(b.partner);
        if (!b.salesman.isEmpty())
            sql += u',' + quoted(b.salesman);
        return sql + QStringLiteral(");\r\n");
    }

    // Bills of the goods kept by batch and of the one kept by serial number,
    // of the families that keep them, posted on their save or their audit,
    // some voided after: a batch line names its batch; a serial line its
    // numbers, new ones on a receipt, ones in stock where they leave from on
    // a delivery or a transfer, ones sold on a sales return.
    std::mt19937 trackRandom{7804};
    int pickTracked(int n) { return int(trackRandom() % unsigned(n)); }
    std::map<std::pair<QString, QString>, double> baseBatch;  // warehouse, batch
    std::map<QString, QString> baseSerials;                  // serial: its warehouse, '' gone out
    void addTrackedBills()
    {
        static const int batchFamilies[] = {0, 0, 2, 3, 4, 5};  // receipts (twice as often), deliveries, sales returns, transfers, losses
        static const int serialFamilies[] = {0, 0, 2, 3, 4};    // the families that name serial numbers
        int made = 0;
        for (int n = 0; n < 40; ++n) {
            const bool serial = n % 2 != 0;
            Bill b;
            b.family = &kFamilies[serial ? serialFamilies[pickTracked(int(std::size(serialFamilies)))]
                                         : batchFamilies[pickTracked(int(std::size(batchFamilies)))]];
            b.level = levelsOn ? b.family->level : 0;
            b.guid = newGuid();
            b.no = prefix + QStringLiteral("T%1").arg(n, 2, 10, QLatin1Char('0'));
            b.day = first.addDays(pickTracked(kDays));
            b.store = kStores[pickTracked(2)];
            b.to = b.is("ZC") ? kStores[b.store == kStores[0] ? 1 : 0] : QString();
            b.partner = b.family->partner == 'K' ? kCustomers[pickTracked(3)] : b.family->partner == 'G' ? kSuppliers[pickTracked(2)] : QString();
            b.salesman = b.is("XS") || b.is("XSTH") ? kSalesmen[pickTracked(3)] : QString();
            Line l{newGuid(), serial ? kSerialGoods : kBatchGoods, 0, (100 + pickTracked(5000)) / 100.0};
            if (serial) {
                const std::map<QString, QString> at = serialsNow();
                QStringList can;
                for (const auto &[number, where] : at)
                    if (b.is("XSTH") ? where.isEmpty() : where == b.store)
                        can << number;
                if (b.is("JH"))
                    for (int i = 0, count = 1 + pickTracked(3); i < count; ++i)
                        l.serials << QStringLiteral("SN") + prefix + QStringLiteral("%1%2").arg(n, 2, 10, QLatin1Char('0')).arg(i);
                else
                    for (int i = 0, count = 1 + pickTracked(2); i < count && !can.isEmpty(); ++i)
                        l.serials << can.takeAt(pickTracked(int(can.size())));
                if (l.serials.isEmpty())
                    continue;
                l.qty = double(l.serials.size());
            } else {
                l.batch = kBatches[pickTracked(2)];
                l.qty = 1 + pickTracked(8);
            }
            b.lines.push_back(l);
            QString sql = headerInsert(b, "14:00:00") + lineInsert(b, l) + totalUpdate(b);
            if (!l.batch.isEmpty())
                sql += QStringLiteral("UPDATE %1Mx SET Scpc=%2 WHERE IdenGuid=%3;\r\n").arg(QLatin1String(b.family->table), quoted(l.batch), quoted(l.guid));
            for (const QString &number : l.serials)
                sql += QStringLiteral("INSERT INTO %1Sil (BillGuid, BillMxGuid, Hpbh, Ckbh, Barcode1, S_SL) VALUES (%2, %3, %4, %5, %6, 1);\r\n")
                           .arg(QLatin1String(b.family->table), quoted(b.guid), quoted(l.guid), quoted(l.hpbh), quoted(b.store), quoted(number));
            if (!run(sql))
                continue;
            if (b.level >= 1)
                b.audited = run(QStringLiteral("UPDATE %1 SET IsAuditing=1, AssessorBh='SYSTEM' WHERE IdenGuid=%2")
                                    .arg(QLatin1String(b.family->table), quoted(b.guid)));
            made += b.posted() ? 1 : 0;
            bills.push_back(std::move(b));
        }
        EXPECT_GT(made, 15) << "batch and serial bills post; refused: " << refusals.join(u'|').toStdString();
        // Some voided after: a serial a later bill moved refuses it.
        for (int i = 0; i < 6; ++i) {
            std::vector<Bill *> tracked;
            for (Bill &b : bills)
                if (b.no.startsWith(prefix + u'T') && b.posted())
                    tracked.push_back(&b);
            Bill &b = *tracked[size_t(pickTracked(int(tracked.size())))];
            if (run(QStringLiteral("UPDATE %1 SET UserVoid='SYSTEM' WHERE IdenGuid=%2").arg(QLatin1String(b.family->table), quoted(b.guid))))
                b.voided = true;
        }
    }

    // ---- the moving average, as the model keeps it

    // Money and average costs rounded half away from zero on their decimal
    // digits (a double a hair below the half still rounds up).
    static double money(double v) { return std::round(v * 100 + (v < 0 ? -1e-7 : 1e-7)) / 100; }
    static double cost4(double v) { return std::round(v * 10000 + (v < 0 ? -1e-5 : 1e-5)) / 10000; }

    // A warehouse's stock of the cost goods: quantity, value, average cost.
    struct CostRow
    {
        bool exists = false;
        double qty = 0, value = 0, cost = 0;
    };
    std::map<QString, CostRow> costRows, baseCostRows;
    double listCost = 0;  // the goods' own cost, where a warehouse has none
    // What each posted bill moved of the cost goods: its warehouse, quantity,
    // value, and the summary's column it shows in (none for a receipt's
    // value or a correction). A correction of a warehouse's value is a step
    // of the bill it is booked on.
    struct CostStep
    {
        QString bill, store;
        double qty, value;
        QString column;
    };
    std::vector<CostStep> costSteps;
    std::map<QString, int> postedAt;  // bill: when it posted (last)
    int postings = 0, corrections = 0, correctionsSeen = 0;

    double lastCost(const CostRow &r) const { return r.exists && r.cost > 0.00005 ? r.cost : std::max(listCost, 0.0); }

    // Goods in at Value (their own), or out at the average when Value is none.
    static double moveCost(CostRow &r, double qty, std::optional<double> valueIn, double fallback)
    {
        double value;
        if (qty > 0 && valueIn) {
            value = money(*valueIn);
            // Coming in on a shortage, they make it up first: what is left
            // is worth what they came in at.
            if (r.exists && r.qty < 0.00005) {
                const double after = r.qty + qty;
                const double target = after >= 0.00005 ? money(value * after / qty) : after > -0.00005 ? 0 : money(after * fallback);
                value = money(value + money(money(target - r.value) - value));
            }
        } else if (qty < 0 && r.exists && std::fabs(r.qty + qty) < 0.00005) {
            value = -r.value;  // the last of the stock takes the rest of its value
        } else {
            value = money(qty * fallback);
        }
        if (!r.exists) {
            r = {true, qty, value, qty != 0 ? std::fabs(cost4(value / qty)) : 0};
            return value;
        }
        const double q = r.qty + qty, v = r.value + value;
        if (q > 0 && qty >= 0 && v >= 0)
            r.cost = cost4(v / q);
        r.qty = q;
        r.value = money(v);
        return value;
    }

    // The steps of a bill of the cost goods as it posts.
    void postCost(const Bill &b)
    {
        postedAt[b.guid] = ++postings;
        for (const Line &l : b.lines) {
            if (l.hpbh != kCostGoods)
                continue;
            CostRow &from = costRows[b.store];
            if (b.is("JH")) {
                costSteps.push_back({b.guid, b.store, l.qty, moveCost(from, l.qty, l.amount(), lastCost(from)), QString()});
            } else {
                const double out = moveCost(from, -l.qty, std::nullopt, lastCost(from));
                costSteps.push_back({b.guid, b.store, -l.qty, out,
                                     b.is("XS") ? QStringLiteral("J_JECost_XS") : b.is("ZC") ? QStringLiteral("J_JECost_ZCDec")
                                                                                              : QStringLiteral("J_JECost_Discard")});
                if (b.is("ZC")) {
                    CostRow &to = costRows[b.to];
                    costSteps.push_back({b.guid, b.to, l.qty, moveCost(to, l.qty, -out, lastCost(to)), QStringLiteral("J_JECost_ZCAdd")});
                }
            }
        }
    }

    // A bill taken back takes back what it moved, its corrections with it;
    // a warehouse left with a value its quantity does not carry is set right
    // (its quantity at its average, nothing when none is left) by a step of
    // the latest bill that moves it there, by date and then by posting, so
    // that its value on every earlier day stays what it was.
    void unpostCost(const Bill &b)
    {
        std::set<QString> touched;
        for (auto it = costSteps.rbegin(); it != costSteps.rend(); ++it) {
            if (it->bill != b.guid)
                continue;
            CostRow &r = costRows[it->store];
            const double q = r.qty - it->qty, v = r.value - it->value;
            if ((q > 0 && v >= 0) || (q < 0 && v < 0))
                r.cost = cost4(v / q);
            r.qty = q;
            r.value = money(v);
            touched.insert(it->store);
        }
        std::erase_if(costSteps, [&](const CostStep &s) { return s.bill == b.guid; });
        postedAt.erase(b.guid);
        for (const QString &store : touched) {
            CostRow &r = costRows[store];
            const bool none = std::fabs(r.qty) < 0.00005;
            if (!(none && std::fabs(r.value) >= 0.005) && !(r.qty > 0 && r.value < 0) && !(r.qty < 0 && !none && r.value > 0))
                continue;
            const double fix = money((none ? 0 : money(r.qty * lastCost(r))) - r.value);
            const Bill *owner = nullptr;
            for (const CostStep &s : costSteps)
                if (s.store == store) {
                    const Bill &o = billOf(s.bill);
                    if (!owner || std::pair{o.day, postedAt.at(o.guid)} > std::pair{owner->day, postedAt.at(owner->guid)})
                        owner = &o;
                }
            if (!owner)
                continue;
            // It shows with the owner's step there, and is its last step.
            ++corrections;
            QString column;
            for (const CostStep &c : costSteps)
                if (c.bill == owner->guid && c.store == store)
                    column = c.column;
            costSteps.push_back({owner->guid, store, 0, fix, column});
            postedAt[owner->guid] = ++postings;
            if (r.qty > 0 && r.value + fix >= 0)
                r.cost = cost4((r.value + fix) / r.qty);
            r.value = money(r.value + fix);
        }
    }

    const Bill &billOf(const QString &guid) const
    {
        return *std::find_if(bills.begin(), bills.end(), [&](const Bill &b) { return b.guid == guid; });
    }

    // The value of the cost goods in a warehouse at the start of Day.
    double costWorth(const QString &store, const QDate &day) const
    {
        double v = baseCostRows.count(store) ? baseCostRows.at(store).value : 0;
        for (const CostStep &s : costSteps)
            if (s.store == store && billOf(s.bill).day < day)
                v += s.value;
        return v;
    }

    // Receipts, deliveries, losses and transfers of the cost goods on days of
    // the sequence in no order, each valued by the model as it posts; a
    // receipt in each warehouse on the first day stands throughout; then
    // some bills voided or deleted after later ones posted.
    std::mt19937 costRandom{7805};
    int pickCost(int n) { return int(costRandom() % unsigned(n)); }
    void addCostBills()
    {
        static const int families[] = {0, 0, 2, 2, 4, 5};  // receipts, deliveries, transfers, losses
        for (int n = 0; n < 34; ++n) {
            Bill b;
            b.family = &kFamilies[n < 2 ? 0 : families[pickCost(int(std::size(families)))]];
            b.level = levelsOn ? b.family->level : 0;
            b.guid = newGuid();
            b.no = prefix + QStringLiteral("C%1").arg(n, 2, 10, QLatin1Char('0'));
            b.day = n < 2 ? first : first.addDays(pickCost(kDays));
            b.store = n < 2 ? kStores[n] : kStores[pickCost(2)];
            b.to = b.is("ZC") ? kStores[b.store == kStores[0] ? 1 : 0] : QString();
            b.partner = b.family->partner == 'K' ? kCustomers[pickCost(3)] : b.family->partner == 'G' ? kSuppliers[pickCost(2)] : QString();
            b.salesman = b.is("XS") ? kSalesmen[pickCost(3)] : QString();
            b.lines.push_back({newGuid(), kCostGoods, double(n < 2 ? 8 : 1 + pickCost(12)), (100 + pickCost(900)) / 100.0});
            if (!run(headerInsert(b, "15:00:00") + lineInsert(b, b.lines.front()) + totalUpdate(b)))
                continue;
            if (b.level >= 1)
                b.audited = run(QStringLiteral("UPDATE %1 SET IsAuditing=1, AssessorBh='SYSTEM' WHERE IdenGuid=%2")
                                    .arg(QLatin1String(b.family->table), quoted(b.guid)));
            if (b.posted())
                postCost(b);
            bills.push_back(std::move(b));
        }
        for (int i = 0; i < 10; ++i) {
            std::vector<Bill *> taken;
            for (Bill &b : bills)
                if (b.no.startsWith(prefix + u'C') && b.posted() && b.day > first)
                    taken.push_back(&b);
            if (taken.empty())
                break;
            Bill &b = *taken[size_t(pickCost(int(taken.size())))];
            const QString table = QLatin1String(b.family->table), key = quoted(b.guid);
            const bool drop = i % 2 != 0;
            if (run(drop ? QStringLiteral("DELETE FROM %1Mx WHERE BillGuid=%2;\r\nDELETE FROM %1 WHERE IdenGuid=%2;").arg(table, key)
                         : QStringLiteral("UPDATE %1 SET UserVoid='SYSTEM' WHERE IdenGuid=%2").arg(table, key))) {
                (drop ? b.deleted : b.voided) = true;
                unpostCost(b);
            }
        }
    }

    // Where each serial number of the serial goods is after the posted
    // bills, in the order they were written ('' gone out).
    std::map<QString, QString> serialsNow() const
    {
        std::map<QString, QString> at = baseSerials;
        for (const Bill &b : bills)
            if (b.posted())
                for (const Line &l : b.lines)
                    for (const QString &number : l.serials)
                        at[number] = b.is("ZC") ? b.to : b.family->stock > 0 ? b.store : QString();
        return at;
    }

    // Stock of a batch of the batch goods in a warehouse after every bill.
    double batchStock(const QString &store, const QString &batch) const
    {
        double q = baseBatch.count({store, batch}) ? baseBatch.at({store, batch}) : 0;
        for (const Bill &b : bills)
            if (b.posted())
                for (const Line &l : b.lines)
                    if (l.hpbh == kBatchGoods && l.batch == batch)
                        q += moved(b, l, store);
        return q;
    }

    // Stock of a colour and size of a goods in a warehouse at the start of Day.
    double ragStock(const QString &store, const QString &color, const QString &size, const QDate &day) const
    {
        double q = baseRag.count({store, color, size}) ? baseRag.at({store, color, size}) : 0;
        for (const Bill &b : bills)
            if (b.posted() && b.day < day)
                for (const Line &l : b.lines)
                    for (const auto &[c, z, n] : l.rag)
                        if (c == color && z == size)
                            q += moved(b, Line{l.guid, l.hpbh, n, 0}, store);
        return q;
    }

    // A delivery of a goods marked not to be stocked (a service), posted: its
    // line is a sale, and no movement of stock.
    QString service;
    void addServiceSale()
    {
        service = QStringLiteral("SV") + prefix;
        ExecSQL(QStringLiteral("INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, IsNotCalcStock) VALUES (%1, %1, '瓶', 1)").arg(quoted(service)));
        Bill b;
        b.family = &kFamilies[2];
        b.guid = newGuid();
        b.no = prefix + QStringLiteral("SV");
        b.day = first.addDays(pickOpening(kDays));
        b.store = kStores[0];
        b.partner = kCustomers[1];
        b.lines.push_back({newGuid(), service, double(1 + pickOpening(9)), 25});
        if (!run(QStringLiteral("INSERT INTO XS (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK, ItemBh, SaleType, IsDepute) "
                                "VALUES (%1, %2, %3, 3, %4, 1, %5, '', 0);\r\n")
                     .arg(quoted(b.guid), quoted(b.no), quoted(b.day.toString(Qt::ISODate) + QStringLiteral(" 10:00:00")), quoted(b.store),
                          quoted(b.partner))
                 + lineInsert(b, b.lines.front()))) {
            ADD_FAILURE() << "the service is sold: " << refusals.join(u'|').toStdString();
            return;
        }
        bills.push_back(std::move(b));
    }

    // One change to a bill already there, as a clerk makes it.
    void change()
    {
        if (!receipts.empty() && pick(8) == 0) {
            Receipt &r = receipts[size_t(pick(int(receipts.size())))];
            if (r.deleted)
                return;
            const bool drop = pick(2) == 0;
            if (run(drop ? QStringLiteral("DELETE FROM %2Mx WHERE BillGuid=%1;\r\nDELETE FROM %2 WHERE IdenGuid=%1;").arg(quoted(r.guid), r.table)
                         : QStringLiteral("UPDATE %2 SET UserVoid='SYSTEM' WHERE IdenGuid=%1").arg(quoted(r.guid), r.table)))
                (drop ? r.deleted : r.voided) = true;
            return;
        }
        std::vector<Bill *> live;
        for (Bill &b : bills)
            if (!b.deleted)
                live.push_back(&b);
        if (live.empty())
            return;
        Bill &b = *live[size_t(pick(int(live.size())))];
        const QString table = QLatin1String(b.family->table), key = quoted(b.guid);
        // Audits come more often than the rest, as in an office.
        static const int kOps[] = {0, 1, 1, 1, 2, 2, 3, 4, 5, 6, 6};
        switch (kOps[pick(int(std::size(kOps)))]) {
        case 0:  // a draft saved
            if (run(QStringLiteral("UPDATE %1 SET ISOK=1 WHERE IdenGuid=%2").arg(table, key)))
                b.saved = true;
            break;
        case 1:  // audited
            if (!b.voided && run(QStringLiteral("UPDATE %1 SET IsAuditing=1, AssessorBh='SYSTEM' WHERE IdenGuid=%2").arg(table, key)))
                b.audited = true;
            break;
        case 2:  // audited the second time (the first audit and the second one together where it has none yet)
            if (!b.voided
                && run(QStringLiteral("UPDATE %1 SET IsAuditing=1, AssessorBh='SYSTEM', AssessorBh2='SYSTEM' WHERE IdenGuid=%2").arg(table, key)))
                b.audited = b.audited2 = true;
            break;
        case 3:  // the audit taken back
            if (!b.voided && run(QStringLiteral("UPDATE %1 SET IsAuditing=0, AssessorBh='', AssessorBh2='' WHERE IdenGuid=%2").arg(table, key)))
                b.audited = b.audited2 = false;
            break;
        case 4:  // voided
            if (run(QStringLiteral("UPDATE %1 SET UserVoid='SYSTEM' WHERE IdenGuid=%2").arg(table, key)))
                b.voided = true;
            break;
        case 5:  // deleted
            if (run(QStringLiteral("DELETE FROM %1Mx WHERE BillGuid=%2;\r\nDELETE FROM %1 WHERE IdenGuid=%2;").arg(table, key)))
                b.deleted = true;
            break;
        default: {  // a line's quantity edited after the save, or a line added
            if (b.voided || b.family->stock == kMoney)
                break;
            if (pick(3) == 0) {
                const Line l{newGuid(), kGoods[pick(int(kGoods.size()))], double(1 + pick(20)), (100 + pick(2000)) / 100.0};
                Bill after = b;
                after.lines.push_back(l);
                if (run(lineInsert(b, l) + totalUpdate(after)))
                    b.lines.push_back(l);
                break;
            }
            const size_t at = size_t(pick(int(b.lines.size())));
            Line &l = b.lines[at];
            const double qty = 1 + pick(25);
            const Line edited{l.guid, l.hpbh, qty, l.price};
            Bill after = b;
            after.lines[at].qty = qty;
            if (run(QStringLiteral("UPDATE %1Mx SET S_SL=%2, S_SLUnit=%2, J_JE=%3, J_JEZK=%3, J_JEHS=%3 WHERE IdenGuid=%4;\r\n")
                        .arg(table)
                        .arg(qty)
                        .arg(edited.amount(), 0, 'f', 2)
                        .arg(quoted(l.guid))
                    + totalUpdate(after)))
                l.qty = qty;
            break;
        }
        }
    }

    // ---- the model's figures

    // Stock of a goods in a warehouse at the start of Day.
    double stock(const QString &store, const QString &goods, const QDate &day) const
    {
        double q = baseStock.count({store, goods}) ? baseStock.at({store, goods}) : 0;
        for (const Bill &b : bills)
            if (b.posted() && b.day < day)
                eachMove(b, [&](const Line &l) {
                    if (l.hpbh == goods)
                        q += moved(b, l, store);
                });
        return q;
    }

    // The lines of a bill that move stock, and its product.
    template <class F>
    static void eachMove(const Bill &b, F &&f)
    {
        for (const Line &l : b.lines)
            f(l);
        if (b.family->product)
            f(b.product);
    }

    static double moved(const Bill &b, const Line &l, const QString &store)
    {
        if (b.family->stock == kMoney || l.hpbh.startsWith(QLatin1String("SV")))
            return 0;
        if (&l == &b.product)
            return b.to == store ? -b.family->stock * l.qty : 0;
        if (b.family->stock == 0)
            return (b.store == store ? -l.qty : 0) + (b.to == store && l.arrived ? l.qty : 0);
        return b.store == store ? b.family->stock * l.qty : 0;
    }

    // The posted lines of Table in [From, To] for a goods in a warehouse ('' any).
    template <class F>
    void eachLine(const char *table, const QDate &from, const QDate &to, F &&f) const
    {
        for (const Bill &b : bills)
            if (b.posted() && b.is(table) && b.day >= from && b.day <= to)
                for (const Line &l : b.lines)
                    f(b, l);
    }

    // What the partner owes (or is owed) at the start of Day.
    double due(const QString &partner, const QDate &day) const
    {
        double d = baseDue.count(partner) ? baseDue.at(partner) : 0;
        for (const Bill &b : bills)
            if (b.posted() && b.partner == partner && b.day < day && !b.consignment)
                for (const Line &l : b.lines)
                    d += (b.is("XSTH") || b.is("JHTH") ? -1 : 1) * l.amount();
        for (const Receipt &r : receipts)
            if (r.posted() && r.partner == partner && r.day < day)
                d -= r.amount;
        for (const Opening &o : openings)
            if (o.partner == partner && o.day < day)
                d += o.amount;
        return d;
    }

    // The value of a goods in a warehouse at the start of Day as the books
    // have it: what it is worth now less what the sequence's bills of Day or
    // later moved, each by the value its posting recorded (the average cost
    // of the moment it posted; the model keeps which bills posted and when,
    // the posting keeps the averages).
    std::map<std::tuple<QString, QString, QString>, double> bookMoves;
    std::map<std::pair<QString, QString>, double> worthNow;
    void readBooks()
    {
        bookMoves.clear();
        worthNow.clear();
        TDataSetQm rows(nullptr, QStringLiteral("Books"));
        rows.SQLGet(QStringLiteral("SELECT BillGuid, Ckbh, Hpbh, SUM(Amount) AS V FROM lark_posting WHERE Kind='I' GROUP BY BillGuid, Ckbh, Hpbh"));
        for (rows.First(); !rows.Eof(); rows.Next())
            bookMoves[{rows.GetFieldValue(QStringLiteral("BillGuid")).toString().toUpper(), rows.GetFieldValue(QStringLiteral("Ckbh")).toString(),
                       rows.GetFieldValue(QStringLiteral("Hpbh")).toString()}] = rows.GetFieldValue(QStringLiteral("V")).toDouble();
        rows.SQLGet(QStringLiteral("SELECT Ckbh, Hpbh, SUM(J_KCJE) AS V FROM Inventory GROUP BY Ckbh, Hpbh"));
        for (rows.First(); !rows.Eof(); rows.Next())
            worthNow[{rows.GetFieldValue(QStringLiteral("Ckbh")).toString(), rows.GetFieldValue(QStringLiteral("Hpbh")).toString()}] =
                rows.GetFieldValue(QStringLiteral("V")).toDouble();
    }
    double worthOn(const QString &store, const QString &goods, const QDate &day) const
    {
        double v = worthNow.count({store, goods}) ? worthNow.at({store, goods}) : 0;
        for (const Bill &b : bills)
            if (b.day >= day) {
                const auto it = bookMoves.find({b.guid.toUpper(), store, goods});
                if (it != bookMoves.end()) {
                    EXPECT_TRUE(b.posted()) << "only a posted bill moves value: " << b.no.toStdString();
                    v -= it->second;
                }
            }
        return v;
    }

    // The open items that stood before the sequence: partner, the day they
    // fall due, what is open of them.
    std::vector<std::tuple<bool, QString, QDate, double>> baseItems;
    double agedBefore(const char *sale, const QString &partner, const QDate &to, int band) const
    {
        double open = 0;
        const bool customer = qstrcmp(sale, "XS") == 0;
        for (const auto &[ofCustomer, who, day, left] : baseItems) {
            if (who != partner || day > to || ofCustomer != customer)
                continue;
            const qint64 age = day.daysTo(to.addDays(1));
            open += (age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3) == band ? left : 0;
        }
        return open;
    }

    void readBase()
    {
        baseItems.clear();
        baseRag.clear();
        {
            TDataSetQm rows(nullptr, QStringLiteral("Rag"));
            rows.SQLGet(QStringLiteral("SELECT Ckbh, ColorBh, SizeBh, SUM(S_KCSL) AS Q FROM InventoryRag WHERE Hpbh=%1 GROUP BY Ckbh, ColorBh, SizeBh")
                            .arg(quoted(kRagGoods)));
            for (rows.First(); !rows.Eof(); rows.Next())
                baseRag[{rows.GetFieldValue(QStringLiteral("Ckbh")).toString(), rows.GetFieldValue(QStringLiteral("ColorBh")).toString(),
                         rows.GetFieldValue(QStringLiteral("SizeBh")).toString()}] = rows.GetFieldValue(QStringLiteral("Q")).toDouble();
        }
        baseBatch.clear();
        baseSerials.clear();
        baseCostRows.clear();
        costSteps.clear();
        postedAt.clear();
        corrections = 0;
        {
            TDataSetQm rows(nullptr, QStringLiteral("Cost"));
            rows.SQLGet(QStringLiteral("SELECT Ckbh, S_KCSL, J_KCJE, Cost_Price FROM Inventory WHERE Hpbh=%1").arg(quoted(kCostGoods)));
            for (rows.First(); !rows.Eof(); rows.Next())
                baseCostRows[rows.GetFieldValue(QStringLiteral("Ckbh")).toString()] = {
                    true, rows.GetFieldValue(QStringLiteral("S_KCSL")).toDouble(), rows.GetFieldValue(QStringLiteral("J_KCJE")).toDouble(),
                    rows.GetFieldValue(QStringLiteral("Cost_Price")).toDouble()};
            costRows = baseCostRows;
            listCost = GetSQLValue(QStringLiteral("SELECT Cost_Price FROM Hpdan WHERE Hpbh=:P1"), {db::Variant(kCostGoods)}, QString()).toDouble();
        }
        {
            TDataSetQm rows(nullptr, QStringLiteral("Batches"));
            rows.SQLGet(QStringLiteral("SELECT Ckbh, Scpc, SUM(S_KCSL) AS Q FROM Inventory WHERE Hpbh=%1 GROUP BY Ckbh, Scpc").arg(quoted(kBatchGoods)));
            for (rows.First(); !rows.Eof(); rows.Next())
                baseBatch[{rows.GetFieldValue(QStringLiteral("Ckbh")).toString(), rows.GetFieldValue(QStringLiteral("Scpc")).toString()}] =
                    rows.GetFieldValue(QStringLiteral("Q")).toDouble();
            rows.SQLGet(QStringLiteral("SELECT Barcode1, Ckbh, InvState FROM InvenSil WHERE Hpbh=%1").arg(quoted(kSerialGoods)));
            for (rows.First(); !rows.Eof(); rows.Next())
                baseSerials[rows.GetFieldValue(QStringLiteral("Barcode1")).toString()] =
                    rows.GetFieldValue(QStringLiteral("InvState")).toInt() == 0 ? rows.GetFieldValue(QStringLiteral("Ckbh")).toString() : QString();
        }
        for (const char *items : {"Khysmx", "Gysyfmx"}) {
            TDataSetQm rows(nullptr, QStringLiteral("Items"));
            rows.SQLGet(QStringLiteral("SELECT ItemBh, coalesce(EndDate, NDate) AS Due, J_JEWF FROM %1 WHERE NoType=0").arg(QLatin1String(items)));
            for (rows.First(); !rows.Eof(); rows.Next())
                baseItems.emplace_back(qstrcmp(items, "Khysmx") == 0, rows.GetFieldValue(QStringLiteral("ItemBh")).toString(),
                                       rows.GetFieldValue(QStringLiteral("Due")).toQDate(),
                                       rows.GetFieldValue(QStringLiteral("J_JEWF")).toDouble());
        }
        TDataSetQm rows(nullptr, QStringLiteral("Base"));
        rows.SQLGet(QStringLiteral("SELECT Ckbh, Hpbh, SUM(S_KCSL) AS Q FROM Inventory GROUP BY Ckbh, Hpbh"));
        for (rows.First(); !rows.Eof(); rows.Next())
            baseStock[{rows.GetFieldValue(QStringLiteral("Ckbh")).toString(), rows.GetFieldValue(QStringLiteral("Hpbh")).toString()}] =
                rows.GetFieldValue(QStringLiteral("Q")).toDouble();
        for (const QString &k : kCustomers)
            baseDue[k] = GetSQLValue(QStringLiteral("SELECT J_DueSUM FROM KhdanEx WHERE ItemBh=:P1"), {db::Variant(k)}, QString()).toDouble();
        for (const QString &g : kSuppliers)
            baseDue[g] = GetSQLValue(QStringLiteral("SELECT J_DueSUM FROM GysdanEx WHERE ItemBh=:P1"), {db::Variant(g)}, QString()).toDouble();
    }

    static void levels(int on)
    {
        for (const Family &f : kFamilies)
            ExecSQL(QStringLiteral("UPDATE No_BillID SET BillOkLevel=%1 WHERE BillName='%2'").arg(on ? f.level : 0).arg(QLatin1String(f.billName)));
    }

    static QString range(const QDate &from, const QDate &to) { return from.toString(Qt::ISODate) + u'=' + to.toString(Qt::ISODate); }

    static double number(TDataSetQm &r, const char *column)
    {
        const db::Field *f = r.FindField(QLatin1String(column));
        return f ? f->asFloat() : 0;
    }

    // Runs a sequence from Start with the audit levels on (off), its bills
    // numbered from Numbers, and checks every window against it.
    void check(int on, const QDate &start, const QString &numbers)
    {
        SCOPED_TRACE(on ? "posting on audit" : "posting on save");
        first = start;
        prefix = numbers;
        bills.clear();
        receipts.clear();
        openings.clear();
        allCustomers = kCustomers;
        allSuppliers = kSuppliers;
        refusals.clear();
        refused = 0;
        baseStock.clear();
        baseDue.clear();
        readBase();
        levels(on);
        levelsOn = on;
        // Posting on save, transfers are received in a second step.
        receivedApart = !on;
        ExecSQL(QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName='QmBillZCUseReceive' AND zdrbh=''"));
        if (receivedApart)
            ExecSQL(QStringLiteral("INSERT INTO QmAccountOption (OptionName, OptionValue, zdrbh) VALUES ('QmBillZCUseReceive', '1', '')"));
        addOpenings();
        for (int n = 0; n < 180; ++n) {
            addBill(n);
            if (n % 2)
                change();
        }
        for (int i = 0; i < 220; ++i) {
            change();
            if (i % 4 == 0)
                addReceipt(i);
            if (i % 4 == 2)
                addReceipt(i, "JHFK");
        }
        addServiceSale();
        addRagBills();
        addTrackedBills();
        addCostBills();
        addCount(1, kStores[0], true);
        addCount(2, kStores[1], true);
        addCount(3, kStores[1], false);
        EXPECT_EQ(std::count_if(bills.begin(), bills.end(), [](const Bill &b) { return b.family == &kCount && b.posted(); }), 2)
            << "both ended counts post; refused: " << refusals.join(QStringLiteral(" | ")).toStdString();
        int posted = 0;
        for (const Bill &b : bills)
            posted += b.posted() ? 1 : 0;
        ASSERT_GT(posted, 15) << "the sequence posts enough to check; refused: " << refused << ' '
                              << refusals.join(QStringLiteral(" | ")).toStdString();
        for (const Family &f : kFamilies)
            EXPECT_TRUE(std::any_of(bills.begin(), bills.end(), [&](const Bill &b) { return b.family == &f && b.posted(); }))
                << "the sequence posts a bill of " << f.table << "; refused: " << refusals.join(QStringLiteral(" | ")).toStdString();
        int received = 0;
        for (const Receipt &r : receipts)
            received += r.posted() ? 1 : 0;
        EXPECT_GT(received, 3) << "the sequence settles enough to check";
        SCOPED_TRACE(QStringLiteral("%1 bills, %2 posted, %3 receipts standing, %4 changes refused: %5")
                         .arg(bills.size())
                         .arg(posted)
                         .arg(received)
                         .arg(refused)
                         .arg(refusals.join(QStringLiteral(" | ")))
                         .toStdString());

        // What the movement summary gave each goods in each warehouse (the
        // value at the start and at the end of each period), for the windows
        // that show the same figures.
        std::map<std::tuple<QDate, QDate, QString, QString>, std::pair<double, double>> worth;
        const QDate last = first.addDays(kDays - 1);
        const std::pair<QDate, QDate> periods[] = {
            {first.addDays(-31), first.addDays(-1)},   // before every bill
            {first.addDays(-10), first.addDays(20)},   // around the first
            {first.addDays(30), first.addDays(44)},    // inside
            {last.addDays(-15), last.addDays(15)},       // around the last
            {last.addDays(1), last.addDays(30)},         // after every bill
            {first.addDays(-60), QDate(2099, 12, 31)},    // everything since the sequence before
        };

        readBooks();
        // The stock movement summary, per warehouse: balances and movements.
        ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET Col_Text='2027-04-01=2027-04-30' WHERE DBName='QyStock' AND Col_Field='A.NDate'"));
        auto *summary = qobject_cast<TQyStock *>(QmQueryByName(QStringLiteral("QyStock"), nullptr, 6));
        ASSERT_TRUE(summary);
        for (const auto &[from, to] : periods)
            for (const QString &store : kStores) {
                SCOPED_TRACE((QStringLiteral("QyStock ") + store + u' ' + range(from, to)).toStdString());
                setRow(summary, "A.NDate", range(from, to));
                setRow(summary, "B.Ckbh", store);
                setRow(summary, "Hpdan.Hpbh", QStringLiteral("HP00"));
                summary->QmQueryExp->DoExecute(nullptr);
                TDataSetQm &r = *summary->SqlQmQuery;
                for (const QString &goods : kGoods) {
                    SCOPED_TRACE(goods.toStdString());
                    ASSERT_TRUE(r.Locate(QStringLiteral("Hpbh"), db::Variant(goods)));
                    EXPECT_NEAR(number(r, "S_KCSLBe"), stock(store, goods, from), 1e-6);
                    EXPECT_NEAR(number(r, "S_KCSLNOW"), stock(store, goods, to.addDays(1)), 1e-6);
                    // Worth what the books had on the day: the value each bill
                    // moved there, by the bill's date.
                    EXPECT_NEAR(number(r, "S_KCJEBe"), worthOn(store, goods, from), 0.005) << "opening value";
                    EXPECT_NEAR(number(r, "S_KCJENow"), worthOn(store, goods, to.addDays(1)), 0.005) << "closing value";
                    worth[{from, to, store, goods}] = {number(r, "S_KCJEBe"), number(r, "S_KCJENow")};
                    // The summary's column of each family's lines (and of its product).
                    static const std::map<QString, std::pair<const char *, const char *>> columns = {
                        {QStringLiteral("JH"), {"JH", nullptr}},         {QStringLiteral("JHTH"), {"JHTH", nullptr}},
                        {QStringLiteral("XS"), {"XS", nullptr}},         {QStringLiteral("XSTH"), {"XSTH", nullptr}},
                        {QStringLiteral("DisCard"), {"Discard", nullptr}}, {QStringLiteral("DrawHp"), {"DrawHp", nullptr}},
                        {QStringLiteral("DrawReHp"), {"DrawreHp", nullptr}}, {QStringLiteral("PDMachStock"), {"PDMachStock", nullptr}},
                        {QStringLiteral("PS"), {"POS", nullptr}},        {QStringLiteral("ZZ"), {"ZZDec", "ZZAdd"}},
                        {QStringLiteral("CF"), {"CFAdd", "CFDec"}},      {QStringLiteral("CsMachStock"), {"CsMachStock", nullptr}},
                    };
                    std::map<QString, double> kinds;
                    double received = 0;
                    for (const Family &f : kFamilies)
                        eachLine(f.table, from, to, [&](const Bill &b, const Line &l) {
                            if (l.hpbh == goods && b.is("ZC")) {
                                kinds[QStringLiteral("ZCDec")] += b.store == store ? l.qty : 0;
                                kinds[QStringLiteral("ZCAdd")] += b.to == store && l.arrived ? l.qty : 0;
                            } else if (l.hpbh == goods && b.store == store) {
                                kinds[QLatin1String(columns.at(QLatin1String(f.table)).first)] += l.qty;
                                if (b.is("JH"))
                                    received += l.amount();
                            }
                        });
                    for (const Bill &b : bills)
                        if (b.family->product && b.posted() && b.day >= from && b.day <= to && b.product.hpbh == goods && b.to == store)
                            kinds[QLatin1String(columns.at(QLatin1String(b.family->table)).second)] += b.product.qty;
                    for (const char *kind : {"JH", "JHTH", "XS", "XSTH", "ZCDec", "ZCAdd", "Discard", "DrawHp", "DrawreHp", "PDMachStock",
                                             "POS", "ZZAdd", "ZZDec", "CFAdd", "CFDec", "CsMachStock"}) {
                        const QString column = QStringLiteral("S_SL_") + QLatin1String(kind);
                        ASSERT_TRUE(r.FindField(column)) << kind;
                        EXPECT_NEAR(number(r, column.toLatin1().constData()), kinds[QLatin1String(kind)], 1e-6) << kind;
                    }
                    EXPECT_NEAR(number(r, "J_JEZK_JH"), received, 0.005);
                    // The value each kind moved adds up from the opening value
                    // to the closing one (a receipt's column is what was paid:
                    // its value in the books is what it made up of a shortage
                    // besides, which the closing value carries).
                    double movedValue = 0;
                    for (const auto &[kind, sign] : std::initializer_list<std::pair<const char *, int>>{
                             {"J_JECost_XS", -1}, {"J_JECost_XSTH", 1}, {"J_JECost_Discard", -1}, {"J_JECost_ZCDec", -1},
                             {"J_JECost_ZCAdd", 1}, {"J_JELoss_PD", 1}, {"J_JE_ZZAdd", 1}, {"J_JECost_ZZDec", -1}, {"J_JE_CFAdd", 1},
                             {"J_JECost_CFDec", -1}, {"J_JECost_POS", -1}, {"J_JECost_DrawHp", -1}, {"J_JECost_DrawreHp", 1},
                             {"J_JE_PDMachStock", 1}, {"J_JE_CsMachStock", 1}}) {
                        ASSERT_TRUE(r.FindField(QLatin1String(kind))) << kind;
                        movedValue += sign * number(r, kind);
                    }
                    if (kinds[QStringLiteral("JH")] == 0 && kinds[QStringLiteral("JHTH")] == 0)
                        EXPECT_NEAR(number(r, "S_KCJEBe") + movedValue, number(r, "S_KCJENow"), 0.02) << "values add up";
                    double counted = 0;
                    for (const Bill &b : bills)
                        if (b.family == &kCount && b.posted() && b.store == store && b.day >= from && b.day <= to)
                            for (const Line &l : b.lines)
                                counted += l.hpbh == goods ? l.qty : 0;
                    EXPECT_NEAR(number(r, "S_SLLoss_PD"), counted, 1e-6);
                }
            }

        // The goods the model values itself: its value at the start and the
        // end of each period, and the cost of what left in it by kind, to
        // the cent.
        for (const auto &[from, to] : periods)
            for (const QString &store : kStores) {
                SCOPED_TRACE((QStringLiteral("QyStock moving average ") + store + u' ' + range(from, to)).toStdString());
                setRow(summary, "A.NDate", range(from, to));
                setRow(summary, "B.Ckbh", store);
                setRow(summary, "Hpdan.Hpbh", kCostGoods);
                summary->QmQueryExp->DoExecute(nullptr);
                TDataSetQm &r = *summary->SqlQmQuery;
                ASSERT_TRUE(r.Locate(QStringLiteral("Hpbh"), db::Variant(kCostGoods)));
                EXPECT_NEAR(number(r, "S_KCSLBe"), stock(store, kCostGoods, from), 1e-6);
                EXPECT_NEAR(number(r, "S_KCJEBe"), costWorth(store, from), 0.005) << "opening value";
                EXPECT_NEAR(number(r, "S_KCJENow"), costWorth(store, to.addDays(1)), 0.005) << "closing value";
                std::map<QString, double> cost;
                for (const CostStep &c : costSteps)
                    if (c.store == store && !c.column.isEmpty() && billOf(c.bill).day >= from && billOf(c.bill).day <= to)
                        cost[c.column] += c.column == QLatin1String("J_JECost_ZCAdd") ? c.value : -c.value;
                for (const char *column : {"J_JECost_XS", "J_JECost_Discard", "J_JECost_ZCDec", "J_JECost_ZCAdd"})
                    EXPECT_NEAR(number(r, column), cost[QLatin1String(column)], 0.005) << column;
            }
        correctionsSeen += corrections;

        // The colour/size summary of the colour/size goods: per colour and
        // size its balances and what each family moved of it.
        ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET Col_Text='2027-04-01=2027-04-30' WHERE DBName='QyStockRag' AND Col_Field='A.NDate'"));
        auto *rag = qobject_cast<TQyStock *>(QmQueryByName(QStringLiteral("QyStockRag"), nullptr, 6));
        ASSERT_TRUE(rag);
        int ragMoves = 0;
        for (const auto &[from, to] : periods)
            for (const QString &store : kStores) {
                SCOPED_TRACE((QStringLiteral("QyStockRag ") + store + u' ' + range(from, to)).toStdString());
                setRow(rag, "A.NDate", range(from, to));
                setRow(rag, "B.Ckbh", store);
                setRow(rag, "Hpdan.Hpbh", kRagGoods);
                rag->QmQueryExp->DoExecute(nullptr);
                TDataSetQm &r = *rag->SqlQmQuery;
                std::map<std::pair<QString, QString>, std::map<QString, double>> shown;
                for (r.First(); !r.Eof(); r.Next()) {
                    auto &row = shown[{r.GetFieldValue(QStringLiteral("ColorBh")).toString(), r.GetFieldValue(QStringLiteral("SizeBh")).toString()}];
                    for (const char *column : {"S_KCSLBe", "S_KCSLNOW", "S_SL_JH", "S_SL_XS", "S_SL_XSTH", "S_SL_ZCDec", "S_SL_ZCAdd", "S_SL_Discard"})
                        row[QLatin1String(column)] += number(r, column);
                }
                for (const auto &[color, size] : {std::pair{"01", "S"}, std::pair{"01", "M"}, std::pair{"02", "M"}}) {
                    SCOPED_TRACE(std::string(color) + '/' + size);
                    const QString c = QLatin1String(color), z = QLatin1String(size);
                    std::map<QString, double> kinds;
                    for (const Bill &b : bills)
                        if (b.posted() && b.day >= from && b.day <= to)
                            for (const Line &l : b.lines)
                                for (const auto &[lc, lz, n] : l.rag) {
                                    if (lc != c || lz != z)
                                        continue;
                                    if (b.is("ZC")) {
                                        kinds[QStringLiteral("S_SL_ZCDec")] += b.store == store ? n : 0;
                                        kinds[QStringLiteral("S_SL_ZCAdd")] += b.to == store ? n : 0;
                                    } else if (b.store == store) {
                                        kinds[QStringLiteral("S_SL_") + (b.is("DisCard") ? QStringLiteral("Discard") : QLatin1String(b.family->table))] += n;
                                    }
                                }
                    auto &row = shown[{c, z}];
                    EXPECT_NEAR(row[QStringLiteral("S_KCSLBe")], ragStock(store, c, z, from), 1e-6);
                    EXPECT_NEAR(row[QStringLiteral("S_KCSLNOW")], ragStock(store, c, z, to.addDays(1)), 1e-6);
                    for (const char *column : {"S_SL_JH", "S_SL_XS", "S_SL_XSTH", "S_SL_ZCDec", "S_SL_ZCAdd", "S_SL_Discard"}) {
                        EXPECT_NEAR(row[QLatin1String(column)], kinds[QLatin1String(column)], 1e-6) << column;
                        ragMoves += kinds[QLatin1String(column)] != 0;
                    }
                }
            }
        EXPECT_GT(ragMoves, 5) << "colour/size movements to check";

        // The goods ledger of a goods in a warehouse: its opening row, one row
        // per posted line, and the running stock.
        TQmQuery *ledger = open("QyInvenFlow");
        ASSERT_TRUE(ledger);
        for (const auto &[from, to] : periods)
            for (const QString &store : kStores)
                for (const QString &goods : {kGoods[0], kGoods[3]}) {
                    SCOPED_TRACE((QStringLiteral("QyInvenFlow ") + store + u' ' + goods + u' ' + range(from, to)).toStdString());
                    setRow(ledger, "InvenFlow.Hpbh", goods);
                    setRow(ledger, "InvenFlow.Ckbh", store);
                    setRow(ledger, "InvenFlow.NDate", range(from, to));
                    ledger->QmQueryExp->DoExecute(nullptr);
                    TDataSetQm &r = *ledger->SqlQmQuery;
                    int rows = 0;
                    double opening = 0, net = 0, openingValue = 0, netValue = 0;
                    for (r.First(); !r.Eof(); r.Next()) {
                        if (number(r, "BillType") == 0) {
                            opening += number(r, "S_SL");
                            openingValue += number(r, "J_JE");
                        } else {
                            ++rows;
                            net += number(r, "S_SL");
                            netValue += number(r, "J_JE");
                            EXPECT_TRUE(r.GetFieldValue(QStringLiteral("BillNo")).toString().startsWith(prefix));
                        }
                    }
                    int lines = 0;
                    double moves = 0;
                    for (const Bill &b : bills)
                        if (b.posted() && b.day >= from && b.day <= to)
                            eachMove(b, [&](const Line &l) {
                                const bool here = &l == &b.product ? b.to == store
                                                  : b.is("ZC")          ? b.store == store || (b.to == store && l.arrived)
                                                                        : b.store == store;
                                if (l.hpbh == goods && here) {
                                    lines += b.is("ZC") ? (b.store == store) + (b.to == store && l.arrived) : 1;
                                    moves += moved(b, l, store);
                                }
                            });
                    EXPECT_NEAR(opening, stock(store, goods, from), 1e-6);
                    // Its values are those of the movement summary.
                    const auto [valueBefore, valueAfter] = worth.at({from, to, store, goods});
                    EXPECT_NEAR(openingValue, valueBefore, 0.005) << "opening value";
                    EXPECT_NEAR(openingValue + netValue, valueAfter, 0.005) << "closing value";
                    EXPECT_EQ(rows, lines);
                    EXPECT_NEAR(net, moves, 1e-6);
                }

        // The service moves no stock: the ledger lists nothing of it.
        for (const QString &store : kStores) {
            setRow(ledger, "InvenFlow.Hpbh", service);
            setRow(ledger, "InvenFlow.Ckbh", store);
            setRow(ledger, "InvenFlow.NDate", range(first.addDays(-60), QDate(2099, 12, 31)));
            ledger->QmQueryExp->DoExecute(nullptr);
            TDataSetQm &r = *ledger->SqlQmQuery;
            for (r.First(); !r.Eof(); r.Next())
                EXPECT_EQ(number(r, "BillType"), 0) << "the ledger lists a move of " << service.toStdString() << " in " << store.toStdString() << ": "
                                                    << r.GetFieldValue(QStringLiteral("BillNo")).toString().toStdString();
        }

        // The sales details and summaries: posted deliveries (no consignment),
        // less posted returns where the summary is net of them.
        TQmQuery *details = open("QyXSMX");
        TQmQuery *plain = open("QyXSHZ");
        TQmQuery *types = open("QyXsSumSaleType");
        TQmQuery *customers = open("QyXsGroupHpTypeSum");
        ASSERT_TRUE(details && plain && types && customers);
        for (const auto &[from, to] : periods) {
            SCOPED_TRACE((QStringLiteral("sales ") + range(from, to)).toStdString());
            std::map<QString, double> soldQty, soldAmount, netQty, netAmount, byCustomerQty, byCustomerAmount;
            for (const char *table : {"XS", "XSTH"})
                eachLine(table, from, to, [&](const Bill &b, const Line &l) {
                    if (b.consignment)
                        return;
                    const double sign = b.is("XS") ? 1 : -1;
                    if (b.is("XS")) {
                        soldQty[l.hpbh] += l.qty;
                        soldAmount[l.hpbh] += l.amount();
                    }
                    netQty[l.hpbh] += sign * l.qty;
                    netAmount[l.hpbh] += sign * l.amount();
                    byCustomerQty[b.partner] += sign * l.qty;
                    byCustomerAmount[b.partner] += sign * l.amount();
                });
            setRow(details, "XSAll.NDate", range(from, to));
            details->QmQueryExp->DoExecute(nullptr);
            std::map<QString, double> shownQty, shownAmount;
            TDataSetQm &d = *details->SqlQmQuery;
            for (d.First(); !d.Eof(); d.Next()) {
                shownQty[d.GetFieldValue(QStringLiteral("Hpbh")).toString()] += number(d, "S_SL");
                shownAmount[d.GetFieldValue(QStringLiteral("Hpbh")).toString()] += number(d, "J_JEHS");
            }
            setRow(plain, "XSAll.NDate", range(from, to));
            plain->QmQueryExp->DoExecute(nullptr);
            setRow(types, "XSAll.NDate", range(from, to));
            types->QmQueryExp->DoExecute(nullptr);
            for (const QString &goods : kGoods) {
                SCOPED_TRACE(goods.toStdString());
                EXPECT_NEAR(shownQty[goods], soldQty[goods], 1e-6) << "QyXSMX";
                EXPECT_NEAR(shownAmount[goods], soldAmount[goods], 0.005) << "QyXSMX";
                TDataSetQm &p = *plain->SqlQmQuery;
                const bool inPlain = p.Locate(QStringLiteral("Hpbh"), db::Variant(goods));
                EXPECT_NEAR(inPlain ? number(p, "S_SL") : 0, soldQty[goods], 1e-6) << "QyXSHZ";
                EXPECT_NEAR(inPlain ? number(p, "J_JEHS") : 0, soldAmount[goods], 0.005) << "QyXSHZ";
                TDataSetQm &t = *types->SqlQmQuery;
                const bool inTypes = t.Locate(QStringLiteral("Hpbh"), db::Variant(goods));
                EXPECT_NEAR(inTypes ? number(t, "S_SL") : 0, netQty[goods], 1e-6) << "QyXsSumSaleType";
                EXPECT_NEAR(inTypes ? number(t, "J_JE") : 0, netAmount[goods], 0.005) << "QyXsSumSaleType";
            }
            setRow(customers, "XsAllDetail.NDate", range(from, to));
            customers->QmQueryExp->DoExecute(nullptr);
            for (const QString &k : kCustomers) {
                TDataSetQm &c = *customers->SqlQmQuery;
                const bool in = c.Locate(QStringLiteral("itembh"), db::Variant(k));
                EXPECT_NEAR(in ? number(c, "s_sl") : 0, byCustomerQty[k], 1e-6) << "QyXsGroupHpTypeSum " << k.toStdString();
                EXPECT_NEAR(in ? number(c, "j_jehs") : 0, byCustomerAmount[k], 0.005) << "QyXsGroupHpTypeSum " << k.toStdString();
            }
        }

        // The sales by goods category, by customer category and by day: the
        // same posted sales, net of the posted returns, whatever they group
        // by (a goods without a category in a row of its own), and by goods
        // category the stock held beside them.
        TQmQuery *byGoodsType = open("QyXSSumLbtypehp");
        TQmQuery *byCustomerType = open("QyXSSUMLbTypeKh");
        TQmQuery *byDay = open("QyXsGroupHpTypeByNDateSum");
        ASSERT_TRUE(byGoodsType && byCustomerType && byDay);
        double heldNow = 0;
        {
            std::set<std::pair<QString, QString>> keys;
            for (const auto &[key, q] : baseStock)
                keys.insert(key);
            for (const QString &store : kStores)
                for (const QString &goods : kGoods)
                    keys.insert({store, goods});
            // Every goods a bill moved, where it has no stock row before.
            for (const Bill &b : bills)
                eachMove(b, [&](const Line &l) {
                    for (const QString &store : kStores)
                        keys.insert({store, l.hpbh});
                });
            for (const auto &[store, goods] : keys)
                heldNow += stock(store, goods, QDate(2099, 1, 1));
        }
        int untypedRows = 0, dayRows = 0;
        for (const auto &[from, to] : periods) {
            SCOPED_TRACE((QStringLiteral("sales by kind ") + range(from, to)).toStdString());
            double soldQty = 0, soldAmount = 0, backQty = 0, backAmount = 0, untypedQty = 0, untypedAmount = 0;
            std::map<QString, std::pair<double, double>> daily;
            for (const char *table : {"XS", "XSTH"})
                eachLine(table, from, to, [&](const Bill &b, const Line &l) {
                    if (b.consignment)
                        return;
                    const double sign = b.is("XS") ? 1 : -1;
                    (b.is("XS") ? soldQty : backQty) += l.qty;
                    (b.is("XS") ? soldAmount : backAmount) += l.amount();
                    daily[b.day.toString(Qt::ISODate)].first += sign * l.qty;
                    daily[b.day.toString(Qt::ISODate)].second += sign * l.amount();
                    if (l.hpbh == kUntyped || l.hpbh == service) {  // neither has a category
                        untypedQty += sign * l.qty;
                        untypedAmount += sign * l.amount();
                    }
                });
            const auto total = [](TQmQuery *q, const char *column) {
                double sum = 0;
                TDataSetQm &r = *q->SqlQmQuery;
                for (r.First(); !r.Eof(); r.Next())
                    sum += number(r, column);
                return sum;
            };
            setRow(byGoodsType, "XSALL.NDate", range(from, to));
            byGoodsType->QmQueryExp->DoExecute(nullptr);
            EXPECT_NEAR(total(byGoodsType, "S_SLXS"), soldQty, 1e-6);
            EXPECT_NEAR(total(byGoodsType, "J_JEHSXS"), soldAmount, 0.005);
            EXPECT_NEAR(total(byGoodsType, "S_SLTH"), backQty, 1e-6);
            EXPECT_NEAR(total(byGoodsType, "J_JEHSTH"), backAmount, 0.005);
            EXPECT_NEAR(total(byGoodsType, "S_SL"), soldQty - backQty, 1e-6);
            EXPECT_NEAR(total(byGoodsType, "J_JEHS"), soldAmount - backAmount, 0.005);
            EXPECT_NEAR(total(byGoodsType, "S_KCSL"), heldNow, 1e-6);
            TDataSetQm &g = *byGoodsType->SqlQmQuery;
            const bool untyped = g.Locate(QStringLiteral("LbType_Hp"), db::Variant(QString()));
            untypedRows += untyped && untypedQty != 0 ? 1 : 0;
            EXPECT_NEAR(untyped ? number(g, "S_SL") : 0, untypedQty, 1e-6) << "the goods without a category";
            EXPECT_NEAR(untyped ? number(g, "J_JEHS") : 0, untypedAmount, 0.005) << "the goods without a category";

            setRow(byCustomerType, "XSALL.NDate", range(from, to));
            byCustomerType->QmQueryExp->DoExecute(nullptr);
            EXPECT_NEAR(total(byCustomerType, "S_SL"), soldQty - backQty, 1e-6) << "QyXSSUMLbTypeKh";
            EXPECT_NEAR(total(byCustomerType, "J_JEHS"), soldAmount - backAmount, 0.005) << "QyXSSUMLbTypeKh";

            setRow(byDay, "XsAllDetail.NDate", range(from, to));
            byDay->QmQueryExp->DoExecute(nullptr);
            TDataSetQm &d = *byDay->SqlQmQuery;
            int days = 0;
            for (d.First(); !d.Eof(); d.Next()) {
                const QString day = d.GetFieldValue(QStringLiteral("NDate")).toString().left(10);
                ++days;
                EXPECT_NEAR(number(d, "s_sl"), daily[day].first, 1e-6) << "by day " << day.toStdString();
                EXPECT_NEAR(number(d, "j_jehs"), daily[day].second, 0.005) << "by day " << day.toStdString();
            }
            EXPECT_EQ(days, int(daily.size())) << "a row for each day with sales";
            dayRows += days;
        }
        EXPECT_GT(untypedRows, 0) << "the goods without a category is sold in some period";
        EXPECT_GT(dayRows, 3) << "days with sales to check";

        // The sales by period: each goods' posted sales net of the posted
        // returns over the range, and in each column its day (over a longer
        // range its month, from the range's first day) had.
        TQmQuery *byPeriod = open("QyXSSUMDays");
        ASSERT_TRUE(byPeriod);
        int periodCells = 0;
        for (const auto &[from, to] : periods) {
            const bool daily = from.daysTo(to) <= 30;
            SCOPED_TRACE((QStringLiteral("QyXSSUMDays ") + range(from, to)).toStdString());
            setRow(byPeriod, "XSALL.NDate", range(from, to));
            setRow(byPeriod, "SumType", daily ? QStringLiteral("按天") : QStringLiteral("按月"), daily ? QStringLiteral("1") : QStringLiteral("31"));
            setRow(byPeriod, "ViewType", QStringLiteral("数量和金额"), QStringLiteral("0"));
            byPeriod->QmQueryExp->DoExecute(nullptr);
            std::map<QString, std::pair<double, double>> whole;
            std::map<std::pair<QString, int>, std::pair<double, double>> cells;
            for (const char *table : {"XS", "XSTH"})
                eachLine(table, from, to, [&](const Bill &b, const Line &l) {
                    if (b.consignment)
                        return;
                    const double sign = b.is("XS") ? 1 : -1;
                    whole[l.hpbh].first += sign * l.qty;
                    whole[l.hpbh].second += sign * l.amount();
                    // A month's column runs to the same day of the next
                    // month as its own first day.
                    int column = 1;
                    if (daily)
                        column += int(from.daysTo(b.day));
                    else
                        for (QDate next = from.addMonths(1); next <= b.day; next = next.addMonths(1))
                            ++column;
                    if (column <= 31) {
                        cells[{l.hpbh, column}].first += sign * l.qty;
                        cells[{l.hpbh, column}].second += sign * l.amount();
                    }
                });
            TDataSetQm &r = *byPeriod->SqlQmQuery;
            int rows = 0;
            for (r.First(); !r.Eof(); r.Next()) {
                const QString goods = r.GetFieldValue(QStringLiteral("Hpbh")).toString();
                SCOPED_TRACE(goods.toStdString());
                ++rows;
                EXPECT_NEAR(number(r, "S_SL"), whole[goods].first, 1e-6);
                EXPECT_NEAR(number(r, "J_JEHS"), whole[goods].second, 0.005);
                for (int n = 1; n <= 31; ++n) {
                    const QString nn = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
                    const auto cell = cells.count({goods, n}) ? cells.at({goods, n}) : std::pair{0.0, 0.0};
                    EXPECT_NEAR(number(r, ("S_SL" + nn).toLatin1().constData()), cell.first, 1e-6) << "column " << n;
                    EXPECT_NEAR(number(r, ("J_JEHS" + nn).toLatin1().constData()), cell.second, 0.005) << "column " << n;
                    periodCells += cell.first != 0;
                }
            }
            EXPECT_EQ(rows, int(whole.size())) << "a row for each goods sold or returned";
        }
        EXPECT_GT(periodCells, 5) << "period columns with sales to check";

        // The commission summary by salesman: what the posted receipts of a
        // period brought in on each salesman's posted deliveries.
        TQmQuery *bySalesman = open("QYXSTCRateSUM1");
        ASSERT_TRUE(bySalesman);
        std::set<QString> salesmenShown;
        for (const auto &[from, to] : periods) {
            SCOPED_TRACE((QStringLiteral("QYXSTCRateSUM1 ") + range(from, to)).toStdString());
            setRow(bySalesman, "xssk.NDate", range(from, to));
            bySalesman->QmQueryExp->DoExecute(nullptr);
            std::map<QString, double> received;
            for (const Receipt &p : receipts) {
                if (p.table != QLatin1String("XSSK") || !p.posted() || p.day < from || p.day > to)
                    continue;
                const auto sale = std::find_if(bills.begin(), bills.end(), [&](const Bill &b) { return b.guid == p.settles; });
                if (sale != bills.end() && sale->posted() && !sale->consignment)
                    received[sale->salesman] += p.amount;
            }
            TDataSetQm &r = *bySalesman->SqlQmQuery;
            for (const QString &salesman : kSalesmen) {
                const bool in = r.Locate(QStringLiteral("Ywbh"), db::Variant(salesman));
                if (in && received[salesman] != 0)
                    salesmenShown.insert(salesman);
                EXPECT_NEAR(in ? number(r, "J_FKJE") : 0, received[salesman], 0.005) << salesman.toStdString();
            }
        }
        EXPECT_FALSE(salesmenShown.empty()) << "salesmen with receipts to check";

        // The statements: the opening row holds what was owed before the period,
        // the increases what posted sales (receipts) added, the last running
        // balance what was owed at its end.
        const struct {
            const char *dataSet, *flow;
            const QStringList &partners;
            std::vector<const char *> adds;
        } statements[] = {{"QYKHYSKFLOW", "KhyskFlow", allCustomers, {"XS", "XSAdj"}},
                          {"QYGYSYFKFLOW", "GysFkFlow", allSuppliers, {"JH", "JHAdj", "CsMachStock"}}};
        for (const auto &s : statements) {
            TQmQuery *q = open(s.dataSet);
            ASSERT_TRUE(q);
            const QString flow = QLatin1String(s.flow);
            for (const auto &[from, to] : periods)
                for (const QString &partner : s.partners) {
                    SCOPED_TRACE((QLatin1String(s.dataSet) + u' ' + partner + u' ' + range(from, to)).toStdString());
                    setRow(q, (flow + QStringLiteral(".ItemBh")).toLatin1().constData(), partner);
                    setRow(q, (flow + QStringLiteral(".NDate")).toLatin1().constData(), range(from, to));
                    q->QmQueryExp->DoExecute(nullptr);
                    TDataSetQm &r = *q->SqlQmQuery;
                    double opening = 0, added = 0, closing = 0;
                    bool any = false;
                    QDateTime previous;
                    for (r.First(); !r.Eof(); r.Next()) {
                        // The rows run in the order of their days, an opening
                        // item of the period among them, so that each running
                        // balance is what was owed after that day's row.
                        if (const db::Variant day = r.GetFieldValue(QStringLiteral("NDate")); !day.isNull()) {
                            EXPECT_GE(day.toQDateTime(), previous) << "rows in the order of their days";
                            previous = day.toQDateTime();
                        }
                        // The opening row has no date; an opening item of the
                        // period (of kind 0 too) has its own.
                        if (number(r, "BillType") == 0 && r.GetFieldValue(QStringLiteral("NDate")).isNull())
                            opening += number(r, "J_JEHSSUM");
                        else
                            added += number(r, "J_jeAdd");
                        closing = number(r, "J_DueSUM");
                        any = true;
                    }
                    double expectAdded = 0;
                    for (const char *table : s.adds)
                        eachLine(table, from, to, [&](const Bill &b, const Line &l) {
                            if (b.partner == partner && !b.consignment)
                                expectAdded += l.amount();
                        });
                    for (const Opening &o : openings)
                        if (o.partner == partner && o.day >= from && o.day <= to)
                            expectAdded += o.amount;
                    EXPECT_NEAR(opening, due(partner, from), 0.005);
                    EXPECT_NEAR(added, expectAdded, 0.005);
                    if (any)
                        EXPECT_NEAR(closing, due(partner, to.addDays(1)), 0.005);
                }
        }

        // The balances of every partner over a period: at its start, what
        // the period added, at its end, and what is still open of the items
        // dated before its end by their age at its end (the open part of an
        // item is what its receipts have not settled, whenever they came).
        const struct {
            const char *dataSet, *flow;
            const QStringList &partners;
            const char *sale, *ret, *adjust, *more;
        } balances[] = {{"QyKhYskSum", "KhyskFlow", allCustomers, "XS", "XSTH", "XSAdj", "XS"},
                        {"QyGysYfkSum", "GysFkFlow", allSuppliers, "JH", "JHTH", "JHAdj", "CsMachStock"}};
        for (const auto &s : balances) {
            TQmQuery *q = open(s.dataSet);
            ASSERT_TRUE(q);
            for (const auto &[from, to] : periods) {
                SCOPED_TRACE((QLatin1String(s.dataSet) + u' ' + range(from, to)).toStdString());
                setRow(q, (QLatin1String(s.flow) + QStringLiteral(".NDate")).toLatin1().constData(), range(from, to));
                q->QmQueryExp->DoExecute(nullptr);
                TDataSetQm &r = *q->SqlQmQuery;
                for (const QString &partner : s.partners) {
                    SCOPED_TRACE(partner.toStdString());
                    // A partner with nothing to show has no row.
                    const bool in = r.Locate(QStringLiteral("ItemBh"), db::Variant(partner));
                    const auto shown = [&](const char *column) { return in ? number(r, column) : 0.0; };
                    double added = 0;
                    std::array<double, 4> aged{};
                    for (const Bill &b : bills) {
                        if (!b.posted() || b.partner != partner || b.consignment || !(b.is(s.sale) || b.is(s.adjust) || b.is(s.ret) || b.is(s.more)))
                            continue;
                        double total = 0;
                        for (const Line &l : b.lines)
                            total += l.amount();
                        if (b.is(s.ret))
                            total = -total;  // owed less: an item of its own, below zero
                        else if (b.day >= from && b.day <= to)
                            added += total;
                        if (b.day > to)
                            continue;
                        for (const Receipt &p : receipts)
                            if (p.posted() && p.settles == b.guid)
                                total -= p.amount;
                        const qint64 age = b.day.daysTo(to.addDays(1));
                        aged[age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3] += total;
                    }
                    for (const Opening &o : openings) {
                        if (o.partner != partner)
                            continue;
                        if (o.day >= from && o.day <= to)
                            added += o.amount;
                        const qint64 age = o.day.daysTo(to.addDays(1));
                        if (o.day <= to)
                            aged[age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3] += o.amount;
                    }
                    EXPECT_NEAR(shown("J_DueBegin"), due(partner, from), 0.005);
                    EXPECT_NEAR(shown("J_jeAdd"), added, 0.005);
                    EXPECT_NEAR(shown("J_DueNow"), due(partner, to.addDays(1)), 0.005);
                    const char *bands[] = {"J_JEHSSUM030", "J_JEHSSUM060", "J_JEHSSUM090", "J_JEHSSUM999"};
                    for (int i = 0; i < 4; ++i)
                        EXPECT_NEAR(shown(bands[i]), aged[size_t(i)] + agedBefore(s.sale, partner, to, i), 0.005) << bands[i];
                }
            }
        }

        // The purchase details and the recent sales and purchases of a goods:
        // the posted lines of the receipts and deliveries (no consignment).
        TQmQuery *purchases = open("QyJHMX");
        ASSERT_TRUE(purchases);
        const auto history = [](const char *dataSet) {
            return GetSQLValue(QStringLiteral("SELECT DBSQL FROM QmDBSetInfo WHERE DbName=:P1"), {db::Variant(QLatin1String(dataSet))}, QString())
                .toString();
        };
        for (const auto &[from, to] : periods) {
            SCOPED_TRACE((QStringLiteral("purchases ") + range(from, to)).toStdString());
            setRow(purchases, "JHAll.NDate", range(from, to));
            purchases->QmQueryExp->DoExecute(nullptr);
            std::map<QString, double> shownQty, shownAmount, boughtQty, boughtAmount;
            TDataSetQm &d = *purchases->SqlQmQuery;
            for (d.First(); !d.Eof(); d.Next()) {
                shownQty[d.GetFieldValue(QStringLiteral("Hpbh")).toString()] += number(d, "S_SL");
                shownAmount[d.GetFieldValue(QStringLiteral("Hpbh")).toString()] += number(d, "J_JEHS");
            }
            eachLine("JH", from, to, [&](const Bill &, const Line &l) {
                boughtQty[l.hpbh] += l.qty;
                boughtAmount[l.hpbh] += l.amount();
            });
            for (const QString &goods : kGoods) {
                EXPECT_NEAR(shownQty[goods], boughtQty[goods], 1e-6) << "QyJHMX " << goods.toStdString();
                EXPECT_NEAR(shownAmount[goods], boughtAmount[goods], 0.005) << "QyJHMX " << goods.toStdString();
            }
        }
        for (const auto &[dataSet, table] : {std::pair{"ViewHistoryXS", "XS"}, std::pair{"ViewHistoryXS2", "XS"},
                                             std::pair{"ViewHistoryJH", "JH"}, std::pair{"ViewHistoryJH2", "JH"}}) {
            TDataSetQm rows(nullptr, QStringLiteral("History"));
            rows.SQLGet(history(dataSet));
            std::map<QString, double> shown, model;
            for (rows.First(); !rows.Eof(); rows.Next())
                if (rows.GetFieldValue(QStringLiteral("BillNo")).toString().startsWith(prefix))
                    shown[rows.GetFieldValue(QStringLiteral("Hpbh")).toString()] += number(rows, "S_SL");
            eachLine(table, QDate(2000, 1, 1), QDate(2099, 1, 1), [&](const Bill &b, const Line &l) {
                if (!b.consignment)
                    model[l.hpbh] += l.qty;
            });
            for (const QString &goods : kGoods)
                EXPECT_NEAR(shown[goods], model[goods], 1e-6) << dataSet << ' ' << goods.toStdString();
        }

        // The quick warnings of a day count the day's posted deliveries (no
        // consignment) and receipts, as the lists they open show them.
        int hinted = 0;
        for (int d = 0; d < kDays; ++d) {
            const QDate day = first.addDays(d);
            TDataSetQm hint;
            OpenSQL(QStringLiteral("Execute  QmGetWarnHint ") + quoted(day.toString(Qt::ISODate)), &hint);
            for (const auto &[kind, table] : {std::pair{5001, "XS"}, std::pair{5002, "JH"}}) {
                const int before = int(GetSQLValue(QStringLiteral("SELECT count(*) FROM %1 WHERE NDate >= :P1 AND NDate < :P2 AND BillNo NOT LIKE :P3")
                                                       .arg(QLatin1String(table)),
                                                   {db::Variant(day.toString(Qt::ISODate)), db::Variant(day.addDays(1).toString(Qt::ISODate)),
                                                    db::Variant(prefix + u'%')},
                                                   QString())
                                           .toInt());
                ASSERT_EQ(before, 0) << "no earlier bill on the day";
                const auto expected = std::count_if(bills.begin(), bills.end(),
                                                    [&](const Bill &b) { return b.is(table) && b.posted() && !b.consignment && b.day == day; });
                hinted += int(expected);
                ASSERT_TRUE(hint.Locate(QStringLiteral("dbType"), db::Variant(kind)));
                EXPECT_EQ(hint.GetFieldValue(QStringLiteral("nCount")).toInt(), expected) << kind << ' ' << day.toString(Qt::ISODate).toStdString();
            }
        }
        EXPECT_GT(hinted, 5) << "the warnings have posted bills to count";

        // The current stock detail: what every posted bill left in each warehouse.
        TQmQuery *onHand = open("vInventoryMx");
        ASSERT_TRUE(onHand);
        onHand->QmQueryExp->DoExecute(nullptr);
        std::map<std::pair<QString, QString>, double> held, heldValue;
        TDataSetQm &h = *onHand->SqlQmQuery;
        for (h.First(); !h.Eof(); h.Next()) {
            const std::pair key{h.GetFieldValue(QStringLiteral("Ckbh")).toString(), h.GetFieldValue(QStringLiteral("Hpbh")).toString()};
            held[key] += number(h, "S_KCSL");
            heldValue[key] += number(h, "J_KCJE");
        }
        for (const QString &store : kStores)
            for (const QString &goods : kGoods) {
                const double shown = held[{store, goods}];
                EXPECT_NEAR(shown, stock(store, goods, QDate(2099, 1, 1)), 1e-6) << "vInventoryMx " << store.toStdString() << ' ' << goods.toStdString();
                // Worth what the movement summary closes on after every bill.
                const double closed = worth.at({last.addDays(1), last.addDays(30), store, goods}).second;
                EXPECT_NEAR((heldValue[{store, goods}]), closed, 0.005)
                    << "vInventoryMx value " << store.toStdString() << ' ' << goods.toStdString();
            }
        for (const QString &store : kStores)
            EXPECT_NEAR((heldValue[{store, kCostGoods}]), costRows[store].value, 0.005) << "vInventoryMx moving average " << store.toStdString();

        // The batches below the current stock detail: what the posted bills
        // left of each batch in each warehouse; and the serial numbers'
        // movements as the serial window finds them, by bill.
        // (A window that shows them, opened anew.)
        delete onHand;
        if (TDataSetQm *options = SysDataSet(QStringLiteral("SqlAccountOption")); options && !options->Active())
            options->Open();
        SetOption(QStringLiteral("UseScpc"), QStringLiteral("1"));
        auto *byBatch = qobject_cast<TQyInventoryMx *>(QmQueryByName(QStringLiteral("vInventoryMx"), nullptr, 6));
        ASSERT_TRUE(byBatch && byBatch->SQLScpc);
        byBatch->QmQueryExp->DoExecute(nullptr);
        for (const QString &store : kStores) {
            SCOPED_TRACE(("batches " + store).toStdString());
            TDataSetQm &m = *byBatch->SqlQmQuery;
            ASSERT_TRUE(m.Locate(QStringLiteral("Ckbh;Hpbh"), {db::Variant(store), db::Variant(kBatchGoods)}));
            EXPECT_NEAR(number(m, "S_KCSL"), stock(store, kBatchGoods, QDate(2099, 1, 1)), 1e-6);
            std::map<QString, double> shown;
            TDataSetQm &batches = *byBatch->SQLScpc;
            ASSERT_TRUE(batches.Active());
            for (batches.First(); !batches.Eof(); batches.Next())
                shown[batches.GetFieldValue(QStringLiteral("Scpc")).toString()] += number(batches, "S_KCSL");
            for (const QString &batch : kBatches)
                EXPECT_NEAR(shown[batch], batchStock(store, batch), 1e-6) << batch.toStdString();
            const bool serials = m.Locate(QStringLiteral("Ckbh;Hpbh"), {db::Variant(store), db::Variant(kSerialGoods)});
            EXPECT_NEAR(serials ? number(m, "S_KCSL") : 0, stock(store, kSerialGoods, QDate(2099, 1, 1)), 1e-6) << "serial goods";
        }
        auto *serialWindow = QmApplication->OpenForm<TQyHpSerial>(QStringLiteral("QyHpSerial"), 0, false);
        ASSERT_TRUE(serialWindow && serialWindow->SqlQuery->Active());
        serialWindow->DBEditSearch->setText(QStringLiteral("SN"));
        serialWindow->QmLabelSearch1->DoExecute(serialWindow->QmLabelSearch1);
        // Per serial number and bill: the rows, and what they moved (+1 in,
        // -1 out, 0 a transfer).
        std::map<std::pair<QString, QString>, std::pair<int, double>> serialMoves, modelMoves;
        TDataSetQm &found = *serialWindow->SqlQuery;
        for (found.First(); !found.Eof(); found.Next())
            if (const QString no = found.GetFieldValue(QStringLiteral("BillNo")).toString(); no.startsWith(prefix)) {
                auto &[rows, net] = serialMoves[{found.GetFieldValue(QStringLiteral("Barcode1")).toString(), no}];
                ++rows;
                net += number(found, "S_SL");
            }
        for (const Bill &b : bills)
            if (b.posted())
                for (const Line &l : b.lines)
                    for (const QString &serial : l.serials) {
                        auto &[rows, net] = modelMoves[{serial, b.no}];
                        ++rows;
                        net += b.is("ZC") ? 0 : b.family->stock;
                    }
        EXPECT_GT(modelMoves.size(), 10u) << "serial movements to check";
        EXPECT_EQ(serialMoves, modelMoves);

        // The document centre lists every bill there is once with its state,
        // drafts and void ones among them (under "作废单" the void ones alone); a
        // deleted bill is gone.
        auto *centre = qobject_cast<TBillCenter *>(QmQueryByName(QStringLiteral("BillCenter"), nullptr, 6));
        ASSERT_TRUE(centre);
        for (const bool voids : {false, true}) {  // "<全部>", then "作废单"
            centre->DBComboBoxAuditing->setCurrentIndex(voids ? centre->DBComboBoxAuditing->findText(QStringLiteral("作废单")) : 0);
            centre->QmSPBtnDate->SetValue(range(QDate(2027, 1, 1), QDate(2099, 12, 31)));
            centre->QmBtnQuery->click();
            std::map<QString, int> listed;
            TDataSetQm &c = *centre->SqlQmQuery;
            for (c.First(); !c.Eof(); c.Next())
                ++listed[c.GetFieldValue(QStringLiteral("BillNo")).toString()];
            for (const Bill &b : bills) {
                SCOPED_TRACE(("BillCenter " + b.no + (voids ? " void" : "")).toStdString());
                EXPECT_EQ(listed[b.no], b.deleted || (voids && !b.voided) ? 0 : 1);
                if (listed[b.no] != 1 || !c.Locate(QStringLiteral("BillNo"), db::Variant(b.no)))
                    continue;
                EXPECT_EQ(number(c, "ISOK") != 0, b.saved);
                EXPECT_EQ(number(c, "IsAuditing") != 0, b.audited);
            }
        }
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        // The count left open ends before the next sequence, whose stock it joins.
        TDataSetQm open(nullptr, QStringLiteral("OpenCounts"));
        open.SQLGet(QStringLiteral("SELECT IdenGuid FROM PD WHERE IsPdEnd=0"));
        for (open.First(); !open.Eof(); open.Next())
            ExecSQL(QStringLiteral("Execute QmExecute 'QmPDInvenEnd', ") + quoted(open.GetFieldValue(QStringLiteral("IdenGuid")).toString()));
    }
};

}  // namespace

// Twice: with deliveries posting on save, receipts, sales returns and
// transfers on their audit and purchase returns on the second (levels on),
// then with every family posting on save and transfers received in a second
// step (a line not yet received is in transit), a year later.
TEST_F(QueryModel, EveryWindowTellsWhatTheModelKeeps)
{
    const QString category =
        GetSQLValue(QStringLiteral("SELECT LbType_Hp FROM Hpdan WHERE Hpbh=:P1"), {db::Variant(kUntyped)}, QString()).toString();
    ExecSQL(QStringLiteral("UPDATE Hpdan SET LbType_Hp='' WHERE Hpbh=") + quoted(kUntyped));
    const auto back = qScopeGuard([&] {
        ExecSQL(QStringLiteral("UPDATE Hpdan SET LbType_Hp=%1 WHERE Hpbh=%2").arg(quoted(category), quoted(kUntyped)));
        levels(0);
        ExecSQL(QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName='QmBillZCUseReceive' AND zdrbh=''"));
    });
    // A commission rate sheet for the goods whose category has none of its
    // own, so that every sold line has its share of a receipt by salesman.
    ExecSQL(QStringLiteral("INSERT INTO XSTcRate (IdenGuid, BillNo, NDate, ISOK) VALUES (%1, 'QMTC1', '2027-01-01 09:00:00', 1);\r\n"
                           "INSERT INTO XSTcRateMx (IdenGuid, BillGuid, LbType_hp, fZk1, fRateA1, fRateB1) VALUES (%2, %1, '', 0, 1, 1)")
                .arg(quoted(newGuid()), quoted(newGuid())));
    for (const auto &[on, start, numbers] : {std::tuple{1, QDate(2027, 4, 1), "QM"}, std::tuple{0, QDate(2028, 4, 1), "QN"}})
        check(on, start, QLatin1String(numbers));
    EXPECT_GT(correctionsSeen, 0) << "a bill taken back leaves a value to set right";
}

// Goods bought at 1.00 and 3.00 and sold after each; the dearer receipt taken
// back leaves the warehouse a value its stock does not carry, set right on
// the latest bill there (the later sale, which went out at the average the
// receipt had raised): the days before keep their values, whichever bill
// has the lowest key.
TEST_F(QueryModel, AValueSetRightKeepsTheBooksOfEarlierDays)
{
    levels(0);
    const QString store = QStringLiteral("CK78"), goods = QStringLiteral("HP007");
    ExecSQL(QStringLiteral("INSERT INTO CkType (Key_, Text) VALUES (%1, %1)").arg(quoted(store)));
    const auto bill = [&](int family, const char *guid, const char *no, const QDate &day, double qty, double price) {
        Bill b;
        b.family = &kFamilies[family];
        b.guid = QLatin1String(guid);
        b.no = QLatin1String(no);
        b.day = day;
        b.store = store;
        b.partner = b.is("XS") ? kCustomers[0] : kSuppliers[0];
        b.lines.push_back({newGuid(), goods, qty, price});
        return b;
    };
    const Bill bills[] = {bill(0, "{00000000-0000-0000-0000-000000000781}", "QV01", QDate(2031, 1, 5), 10, 1),
                          bill(2, "{FFFFFFFF-0000-0000-0000-000000000782}", "QV02", QDate(2031, 1, 10), 5, 4),
                          bill(0, "{FFFFFFFF-0000-0000-0000-000000000783}", "QV03", QDate(2031, 1, 15), 5, 3),
                          bill(2, "{FFFFFFFF-0000-0000-0000-000000000784}", "QV04", QDate(2031, 1, 20), 5, 4)};
    for (const Bill &b : bills)
        ASSERT_TRUE(run(headerInsert(b, "10:00:00") + lineInsert(b, b.lines.front()) + totalUpdate(b))) << refusals.join(u'|').toStdString();
    ASSERT_TRUE(run(QStringLiteral("DELETE FROM JHMx WHERE BillGuid=%1;\r\nDELETE FROM JH WHERE IdenGuid=%1;").arg(quoted(bills[2].guid))))
        << refusals.join(u'|').toStdString();

    auto *summary = qobject_cast<TQyStock *>(QmQueryByName(QStringLiteral("QyStock"), nullptr, 6));
    ASSERT_TRUE(summary);
    const struct {
        QDate from, to;
        double opening, costOfSales, closing;
    } periods[] = {{QDate(2031, 1, 6), QDate(2031, 1, 9), 10, 0, 10},  // before the sales: as bought
                   {QDate(2031, 1, 10), QDate(2031, 1, 14), 10, 5, 5},
                   {QDate(2031, 1, 16), QDate(2031, 1, 31), 5, 5, 0}};  // the later sale at the cost set right
    for (const auto &p : periods) {
        SCOPED_TRACE(range(p.from, p.to).toStdString());
        setRow(summary, "A.NDate", range(p.from, p.to));
        setRow(summary, "B.Ckbh", store);
        setRow(summary, "Hpdan.Hpbh", goods);
        summary->QmQueryExp->DoExecute(nullptr);
        TDataSetQm &r = *summary->SqlQmQuery;
        ASSERT_TRUE(r.Locate(QStringLiteral("Hpbh"), db::Variant(goods)));
        EXPECT_NEAR(number(r, "S_KCJEBe"), p.opening, 0.005);
        EXPECT_NEAR(number(r, "J_JECost_XS"), p.costOfSales, 0.005);
        EXPECT_NEAR(number(r, "S_KCJENow"), p.closing, 0.005);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}
