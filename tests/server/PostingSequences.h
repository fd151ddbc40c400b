#pragma once
// Random bills of the families that post, built as their windows build them,
// and what each moves while it is posted as the rules say (stock by warehouse
// and goods, colour/size stock, the partner's unsettled total, the money
// accounts), so that a sequence of saves, edits, audits, voids and deletes can
// be checked against the sum of what its posted bills move.

#include "PostingFirm.h"
#include "PostingLedgers.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <random>

namespace postingtest {

// How a family posts, as far as the checks follow it.
struct Family {
    const char *billName, *table;
    enum Stock { NoStock, In, Out, Transfer, Assembly, Split, Count } stock;
    char partner;  // 'K' customer, 'G' supplier, 0 none
    int dueSign;   // what the lines' total adds to the partner's unsettled total
    int cashSign;  // what the header's payment moves on its account
    enum Shape { Goods, Settle, Adjust, Money, MoneyMove } shape;
    bool negative;  // lines may carry negative quantities
    bool serials = false;        // lines of serial goods carry their numbers
    const char *link = nullptr;  // the line column naming the line it returns or executes
    const char *link2 = nullptr;  // a second such column
};

inline const std::vector<Family> &families()
{
    static const std::vector<Family> f = {
        {"BillJH", "JH", Family::In, 'G', 1, -1, Family::Goods, true, true, "JHOrderID"},
        {"BillJHTH", "JHTH", Family::Out, 'G', -1, 1, Family::Goods, false, true, "LinkGuid"},
        {"BillXS", "XS", Family::Out, 'K', 1, 1, Family::Goods, true, true, "JHOrderID", "LinkXSBillGuid"},
        {"BillXSTH", "XSTH", Family::In, 'K', -1, -1, Family::Goods, false, true, "JHGuid"},
        {"BillZC", "ZC", Family::Transfer, 0, 0, 0, Family::Goods, false, true},
        {"BillPOSPS", "PS", Family::Out, 0, 0, 1, Family::Goods, true},
        {"BillDisCard", "DisCard", Family::Out, 0, 0, 0, Family::Goods, false},
        {"BillIvBorrowIn", "IvBorrowIn", Family::In, 0, 0, 0, Family::Goods, false},
        {"BillZZ", "ZZ", Family::Assembly, 0, 0, 0, Family::Goods, false},
        {"BillCsMachStock", "CsMachStock", Family::In, 'G', 1, 0, Family::Goods, false},
        {"BillPdMachStock", "PDMachStock", Family::In, 0, 0, 0, Family::Goods, false},
        // Materials issued to the workshop and brought back; a product split
        // into its parts (the product leaves its warehouse, the parts come in).
        {"BillDrawHp", "DrawHp", Family::Out, 0, 0, 0, Family::Goods, false},
        {"BillDrawReHp", "DrawReHp", Family::In, 0, 0, 0, Family::Goods, false},
        {"BillCf", "CF", Family::Split, 0, 0, 0, Family::Goods, false},
        {"BillXsPay", "XSSK", Family::NoStock, 'K', -1, 1, Family::Settle, false},
        {"BillJHPay", "JHFK", Family::NoStock, 'G', -1, -1, Family::Settle, false},
        {"BillXSAdj", "XSAdj", Family::NoStock, 'K', 1, 0, Family::Adjust, false},
        {"BillJHAdj", "JHAdj", Family::NoStock, 'G', 1, 0, Family::Adjust, false},
        {"BillEarnOther", "EarnOther", Family::NoStock, 0, 0, 1, Family::Money, false},
        {"BillPayOther", "PayOther", Family::NoStock, 0, 0, -1, Family::Money, false},
        // Money carried from one account to another, and money lent out of one.
        {"BillMoveMoney", "MoveMoney", Family::NoStock, 0, 0, 0, Family::MoneyMove, false},
        {"BillAcBorrowPay", "AcBorrowPay", Family::NoStock, 0, 0, 0, Family::MoneyMove, false},
        // Orders move nothing but the money paid on them; deliveries and
        // receipts execute their lines.
        {"BillXSOrder", "XSOrder", Family::NoStock, 0, 0, 1, Family::Goods, false},
        {"BillJHOrder", "JHOrder", Family::NoStock, 0, 0, -1, Family::Goods, false},
    };
    return f;
}

// A count's bill: its gains and losses move the stock once the count ends.
inline const Family kCountBill{"BillPDBILL", "PDBill", Family::Count, 0, 0, 0, Family::Goods, false};

inline const Family &familyNamed(const char *table)
{
    for (const Family &f : families())
        if (qstrcmp(f.table, table) == 0)
            return f;
    return families().front();
}

inline const QStringList kWarehouses{QStringLiteral("CK01"), QStringLiteral("CK02"), QStringLiteral("CK03")};
inline const QStringList kAccounts{QStringLiteral("现金"), QStringLiteral("工商银行基本户")};

// The suite's firm with a second plain goods (kept by batch), customer and supplier.
inline void addSequenceFirm(const QString &dataDir)
{
    addTestFirm(dataDir);
    auto acc = sql::AccountSet::open(dataDir, QStringLiteral("LarkData"), sql::standardProcedures());
    for (const char *sql : {
             "INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit) VALUES ('TP02', '测试批次货品', '个')",
             "INSERT INTO InventoryQc (Ckbh, Hpbh, Scpc, S_KCQC, D_DJ, J_JE) VALUES ('CK02', 'TP02', 'B1', 50, 4, 200)",
             "INSERT INTO Khdan (ItemBh, Itemmc) VALUES ('TK02', '测试客户二')",
             "INSERT INTO Gysdan (ItemBh, Itemmc) VALUES ('TG02', '测试供应商二')",
             // Purchases, returns and transfers post once audited.
             "UPDATE No_BillID SET BillOkLevel = 1 WHERE BillName IN ('BillJH', 'BillXSTH', 'BillZC')",
             "UPDATE QmAccountOption SET OptionValue = '0' WHERE OptionName = 'AllowMinusStock'",
         })
        acc->execNative(QString::fromUtf8(sql));
}

inline int levelOf(const Family &f)
{
    const QLatin1String n(f.billName);
    return n == QLatin1String("BillJH") || n == QLatin1String("BillXSTH") || n == QLatin1String("BillZC") ? 1 : 0;
}

inline db::Variant valueOf(const Values &row, const char *name)
{
    for (const auto &[n, v] : row)
        if (qstrcmp(n, name) == 0)
            return v;
    return {};
}

// A bill of the sequence and its family.
struct Doc {
    const Family *family;
    Bill bill;
    bool deleted = false;
    bool countEnded = false;

    bool posted() const
    {
        if (family->stock == Family::Count)
            return bill.saved && !deleted && !bill.voided && countEnded;
        return bill.saved && !deleted && !bill.voided && bill.isOk && (levelOf(*family) == 0 || bill.audited);
    }
    std::vector<Values> &lines() { return bill.rowsOf(bill.table + QStringLiteral("Mx")); }
    QString header(const char *name) const { return valueOf(bill.header, name).toString(); }
    double headerNumber(const char *name) const { return valueOf(bill.header, name).toDouble(); }
};

// What the posted bills move, by a key naming the figure.
using Figures = QMap<QString, double>;

// Codes are one whatever their case and trailing blanks.
inline QString code(const QString &text)
{
    return text.trimmed().toUpper();
}

inline QString stockKey(const QString &ck, const QString &hpbh)
{
    return QStringLiteral("stock %1@%2").arg(code(hpbh), code(ck));
}

// Adds what the bill moves while posted.
inline void addMoves(Doc &d, Figures &into)
{
    const Family &f = *d.family;
    const QString ck = d.header("Ckbh"), ckTo = d.header("Ckbhto");
    double total = 0, writtenOff = 0, paid = d.headerNumber("J_FkJEPay");
    for (const Values &l : d.lines()) {
        const double qty = valueOf(l, f.stock == Family::Count ? "S_SLLoss" : "S_SL").toDouble();
        total += valueOf(l, f.shape == Family::Goods ? "J_JEHS" : f.shape == Family::Settle ? "J_FKJE" : "J_JE").toDouble();
        // A settlement's discount takes as much off what is owed.
        if (f.shape == Family::Settle)
            writtenOff += valueOf(l, "J_FkLos").toDouble();
        if (f.stock == Family::NoStock)
            continue;
        // A line settling goods on consignment moves none.
        if (!valueOf(l, "LinkXSBillGuid").toString().isEmpty())
            continue;
        const QString hpbh = valueOf(l, "Hpbh").toString();
        const QString lineCk = valueOf(l, "Ckbh").toString().isEmpty() ? ck : valueOf(l, "Ckbh").toString();
        const double sign = f.stock == Family::In || f.stock == Family::Count || f.stock == Family::Split ? 1 : -1;
        into[stockKey(lineCk, hpbh)] += sign * qty;
        if (f.stock == Family::Transfer)
            into[stockKey(ckTo, hpbh)] += qty;
        for (const Values &r : d.bill.rowsOf(d.bill.table + QStringLiteral("Rag"))) {
            if (valueOf(r, "BillMxGuid").toString() != valueOf(l, "IdenGuid").toString())
                continue;
            const QString size = QStringLiteral("size %1 %2/%3@").arg(code(hpbh), valueOf(r, "ColorBh").toString(),
                                                                     valueOf(r, "SizeBh").toString());
            into[size + code(lineCk)] += sign * valueOf(r, "S_SL").toDouble();
            if (f.stock == Family::Transfer)
                into[size + code(ckTo)] += valueOf(r, "S_SL").toDouble();
        }
    }
    if (f.stock == Family::Assembly || f.stock == Family::Split)
        into[stockKey(ckTo.isEmpty() ? ck : ckTo, d.header("Hpbh"))] += (f.stock == Family::Split ? -1 : 1) * d.headerNumber("S_SL");
    if (f.shape == Family::MoneyMove) {
        into[QStringLiteral("account %1").arg(d.header("AccName"))] -= d.headerNumber("j_jefk");
        if (!d.header("accnameto").isEmpty())
            into[QStringLiteral("account %1").arg(d.header("accnameto"))] += d.headerNumber("j_jefk");
    }
    const QString partner = code(d.header("ItemBh"));
    const bool cashRefund = f.dueSign < 0 && f.shape == Family::Goods && valueOf(d.bill.header, "NoType").toInt() == 0;
    // Money taken beyond the bill, and earlier advances it uses up.
    const double advance = d.headerNumber("J_FkAdvance"), used = d.headerNumber("J_FkAdvanceDec");
    // Goods on consignment are owed once settled; a receipt of a deposit
    // on orders is a deposit of its own.
    const bool consigned = valueOf(d.bill.header, "IsDepute").toInt() == 1;
    const bool deposit = f.shape == Family::Settle && valueOf(d.bill.header, "NoType").toInt() == 5;
    if (deposit)
        into[QStringLiteral("deposit %1").arg(partner)] += paid + advance;
    else if (f.partner && !partner.isEmpty() && !consigned) {
        const QString due = QStringLiteral("due %1").arg(partner);
        if (f.shape == Family::Settle)
            into[due] -= total + writtenOff;
        else if (!cashRefund)
            into[due] += f.dueSign * total - (paid - advance);
        into[QStringLiteral("advance %1").arg(partner)] += advance - used;
    }
    const QString account = d.header("AccName");
    if (!account.isEmpty() && f.cashSign != 0) {
        const double amount = cashRefund ? total : f.shape == Family::Money ? total
                                               : f.shape == Family::Settle ? paid + advance
                                                                           : paid;
        into[QStringLiteral("account %1").arg(account)] += f.cashSign * amount;
    }
}

// The same figures read from the account set's file.
inline Figures readFigures(Ledgers &l)
{
    Figures out;
    for (const auto &r : l.select(QStringLiteral("SELECT Ckbh, Hpbh, sum(S_KCSL) FROM Inventory WHERE Hpbh IN "
                                                 "('TP01', 'TP02', 'TM01', 'TR01', 'TA01', 'TS01') GROUP BY Ckbh, Hpbh")))
        out[stockKey(r[0], r[1])] += r[2].toDouble();
    for (const auto &r : l.select(QStringLiteral("SELECT Ckbh, Hpbh, ColorBh, SizeBh, S_KCSL FROM InventoryRag WHERE Hpbh = 'TR01'")))
        out[QStringLiteral("size %1 %2/%3@%4").arg(code(r[1]), r[2], r[3], code(r[0]))] += r[4].toDouble();
    for (const auto &r : l.select(QStringLiteral("SELECT ItemBh, NoType, sum(J_JEWF) FROM Khysmx WHERE ItemBh IN ('TK01', 'TK02') "
                                                 "GROUP BY ItemBh, NoType UNION ALL SELECT ItemBh, NoType, sum(J_JEWF) FROM Gysyfmx "
                                                 "WHERE ItemBh IN ('TG01', 'TG02') GROUP BY ItemBh, NoType")))
        out[QStringLiteral("%1 %2").arg(r[1] == QLatin1String("0") ? "due" : r[1] == QLatin1String("5") ? "deposit" : "advance",
                                        code(r[0]))] += r[2].toDouble();
    for (const auto &r : l.select(QStringLiteral("SELECT ItemName, J_JE FROM Item_Account")))
        if (kAccounts.contains(r[0]))
            out[QStringLiteral("account %1").arg(r[0])] = r[1].toDouble();
    return out;
}

// Serial goods have as many numbers in stock in a warehouse as their
// quantity there (while it is not below zero).
inline QStringList serialFaults(Ledgers &l)
{
    QStringList out;
    for (const auto &r : l.select(QStringLiteral(
             "SELECT i.Ckbh, i.S_KCSL, (SELECT count(*) FROM InvenSil s WHERE s.Hpbh = 'TS01' AND s.Ckbh = i.Ckbh "
             "AND s.InvState = 0) FROM Inventory i WHERE i.Hpbh = 'TS01' AND i.S_KCSL >= 0")))
        if (r[1].toDouble() != r[2].toDouble())
            out << QStringLiteral("TS01 in %1 is %2 with %3 serial numbers").arg(r[0], r[1], r[2]);
    return out;
}

// Where two sets of figures differ.
inline QStringList differences(const Figures &expected, const Figures &actual)
{
    QStringList out;
    QStringList keys = expected.keys();
    for (const QString &k : actual.keys())
        if (!expected.contains(k))
            keys << k;
    keys.removeDuplicates();
    for (const QString &k : keys)
        if (std::fabs(expected.value(k) - actual.value(k)) > 0.006)
            out << QStringLiteral("%1: expected %2, is %3").arg(k).arg(expected.value(k)).arg(actual.value(k));
    return out;
}

// The refusals of the rules: the system's own words, never a fault of the
// machinery underneath.
inline bool isOwnRefusal(QString message)
{
    // The frame every refusal comes in, as the database's own error.
    message.remove(QRegularExpression(QStringLiteral("SQL Error Code: \\d+")));
    static const QStringList machinery{QStringLiteral("constraint"), QStringLiteral("no such"), QStringLiteral("SQL"),
                                       QStringLiteral("syntax"), QStringLiteral("locked"), QStringLiteral("busy"),
                                       QStringLiteral("error without text"), QStringLiteral("Violation")};
    for (const QString &m : machinery)
        if (message.contains(m, Qt::CaseInsensitive))
            return false;
    // Nor the statement that met it.
    for (const char *word : {"UPDATE ", "INSERT ", "DELETE ", "SELECT ", " WHERE "})
        if (message.contains(QLatin1String(word)))
            return false;
    for (const QChar c : message)
        if (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff)
            return true;
    return false;
}

class BillMaker {
public:
    explicit BillMaker(std::mt19937 &rng) : m_rng(rng) {}

    // What the maker may look up in the firm as it stands (unset: it makes
    // no bills that need it): serial numbers in stock in a warehouse, the
    // advances a partner has left, lines of posted bills a return may name.
    std::function<QStringList(const QString &ck)> serialsIn;
    std::function<double(const QString &ledger, const QString &partner)> advanceOf;
    std::function<QString(const char *table, const char *column)> lineOf;

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }
    double price() { return pick(3000) / 100.0 + 0.5; }
    template <class T>
    const T &any(const std::vector<T> &v) { return v[size_t(pick(int(v.size())))]; }
    QString warehouse() { return cased(kWarehouses[pick(kWarehouses.size())]); }
    // A code as a user may type it: now and then in small letters or with a
    // trailing blank.
    QString cased(const QString &c) { return chance(0.08) ? c.toLower() : chance(0.04) ? c + u' ' : c; }

    // A goods line (colour/size rows follow it for TR01).
    void addLine(Bill &b, const Family &f)
    {
        static const std::vector<const char *> goodsCodes{"TP01", "TP02", "TM01", "TR01", "TP01", "TS01"};
        const char *hpbh = any(goodsCodes);
        const QString lineCk = f.stock != Family::Transfer && chance(0.15) ? warehouse() : QString();
        QStringList serials;
        if (qstrcmp(hpbh, "TS01") == 0) {
            // Out of the serials the warehouse has; in, numbers it has not.
            const QString ck = lineCk.isEmpty() ? valueOf(b.header, "Ckbh").toString() : lineCk;
            if (!f.serials || !serialsIn)
                hpbh = "TP01";
            else if (f.stock == Family::In) {
                const QStringList there = serialsIn(QString());
                for (int i = 0; i < 1 + pick(2); ++i) {
                    const QString sn = QStringLiteral("SN-%1").arg(QChar(u'A' + pick(12)));
                    if ((!there.contains(sn) || chance(0.05)) && !serials.contains(sn))
                        serials << sn;
                }
            } else {
                QStringList there = serialsIn(ck);
                for (int i = 0; i < 1 + pick(2) && !there.isEmpty(); ++i)
                    serials << there.takeAt(pick(int(there.size())));
            }
            if (serials.isEmpty())
                hpbh = "TP01";
        }
        double qty = serials.isEmpty() ? 1 + pick(8) : serials.size();
        if (f.negative && serials.isEmpty() && chance(0.1))
            qty = -qty;
        // Every line has the same columns, as the window's lines have.
        Values more{{"Scpc", qstrcmp(hpbh, "TP02") != 0 ? "" : chance(0.5) ? "B1" : "B2"}, {"Ckbh", lineCk}};
        for (const char *link : {f.link, f.link2})
            if (link)
                more.push_back({link, lineOf && chance(0.3) ? lineOf(f.table, link) : QString()});
        const QString typed = cased(QString::fromLatin1(hpbh));
        b.line(goods(typed.toUtf8().constData(), qty, price(), more));
        for (const QString &sn : serials)
            b.sil(sn.toUtf8().constData());
        // The till's receipt keeps no colour/size rows.
        if (qstrcmp(hpbh, "TR01") == 0 && qstrcmp(f.table, "PS") != 0) {
            const double black = std::floor(qty / 2);
            if (!qFuzzyIsNull(black))
                b.rag("01", "S", black);
            if (!qFuzzyIsNull(qty - black))
                b.rag("02", "M", qty - black);
        }
    }

    // A new bill of the family; settlements settle an open item of Items
    // (its bill's key and what is open of it).
    Doc make(const Family &f, const std::vector<std::pair<QString, double>> &items = {}, const QString &partner = {})
    {
        const bool draft = chance(0.12);
        Values header;
        const QString ck = warehouse();
        header.push_back({"Ckbh", ck});
        if (f.partner)
            header.push_back({"ItemBh", partner.isEmpty() ? cased(QString::fromLatin1(f.partner == 'K' ? (chance(0.5) ? "TK01" : "TK02")
                                                                                                : (chance(0.5) ? "TG01" : "TG02")))
                                                          : partner});
        if (f.stock == Family::Transfer) {
            QString to = warehouse();
            while (to == ck)
                to = warehouse();
            header.push_back({"Ckbhto", to});
        }
        if (f.stock == Family::Assembly || f.stock == Family::Split) {
            header.push_back({"Hpbh", "TA01"});
            header.push_back({"S_SL", double(1 + pick(3))});
            header.push_back({"Ckbhto", warehouse()});
        }
        if (f.cashSign != 0)
            header.push_back({"AccName", kAccounts[pick(kAccounts.size())]});
        if (f.shape == Family::MoneyMove) {
            const int from = pick(kAccounts.size());
            header.push_back({"AccName", kAccounts[from]});
            if (qstrcmp(f.table, "MoveMoney") == 0)
                header.push_back({"accnameto", kAccounts[1 - from]});
            header.push_back({"j_jefk", price()});
        }
        if (f.dueSign < 0 && f.shape == Family::Goods)
            header.push_back({"NoType", chance(0.5) ? 0 : 1});
        if (f.link2)
            header.push_back({"IsDepute", chance(0.2) ? 1 : 0});
        Doc d{&f, newBill(f.billName, f.table, header, !draft)};
        switch (f.shape) {
        case Family::Goods: {
            const int n = 1 + pick(3);
            for (int i = 0; i < n; ++i)
                addLine(d.bill, f);
            break;
        }
        case Family::Settle: {
            double sum = 0;
            for (const auto &[item, open] : items) {
                const double fk = std::max(0.01, std::round(open * (0.2 + 0.8 * pick(100) / 100.0) * 100) / 100);
                // Now and then a little of the rest written off as a discount.
                const double los = chance(0.3) ? std::floor(std::min(open - fk, 3.0) * 100) / 100 : 0;
                d.bill.line({{"JHNOID", item}, {"NoType", 0}, {"J_FKJE", fk}, {"J_FkLos", std::max(0.0, los)}});
                sum += fk;
            }
            // Part of it out of the partner's advances, and now and then
            // more taken than it settles.
            const double left = advanceOf ? advanceOf(QLatin1String(f.partner == 'K' ? "Khysmx" : "Gysyfmx"), partner) : 0;
            const double used = left > 0.01 && chance(0.4) ? std::round(std::min(left, sum / 2) * 100) / 100 : 0;
            const double more = chance(0.15) ? price() : 0;
            d.bill.header.push_back({"J_FkJEPay", std::round((sum - used) * 100) / 100});
            d.bill.header.push_back({"J_FkAdvanceDec", used});
            d.bill.header.push_back({"J_FkAdvance", more});
            break;
        }
        case Family::Adjust:
        case Family::Money:
            d.bill.line({{"J_JE", price() * (f.shape == Family::Adjust && chance(0.3) ? -1 : 1)}});
            break;
        case Family::MoneyMove:
            break;
        }
        // A payment on the spot of part of a sale or a purchase.
        if (f.shape == Family::Goods && f.cashSign != 0 && f.dueSign >= 0 && chance(0.4)) {
            double total = 0;
            for (const Values &l : d.lines())
                total += valueOf(l, "J_JEHS").toDouble();
            const double advance = chance(0.3) ? price() : 0;
            d.bill.header.push_back({"J_FkJEPay", std::round((std::max(0.0, total) * (pick(100) / 100.0) + advance) * 100) / 100});
            d.bill.header.push_back({"J_FkAdvance", advance});
        }
        return d;
    }

    // A receipt of deposits on orders (their keys and amounts).
    Doc deposit(const Family &f, const QString &partner, const std::vector<std::pair<QString, double>> &orders)
    {
        Doc d{&f, newBill(f.billName, f.table, {{"ItemBh", partner}, {"AccName", kAccounts[pick(kAccounts.size())]}, {"NoType", 5}})};
        double sum = 0;
        for (const auto &[order, amount] : orders) {
            d.bill.line({{"JHNOID", order}, {"NoType", 5}, {"J_FKJE", amount}});
            sum += amount;
        }
        d.bill.header.push_back({"J_FkJEPay", std::round(sum * 100) / 100});
        return d;
    }

    // A count's bill of the warehouse: gains and losses of plain goods
    // against the book stock it was given.
    Doc countBill(const QString &ck, const QString &count)
    {
        Doc d{&kCountBill, newBill("BillPDBILL", "PDBill", {{"Ckbh", ck}, {"PDIdenGuid", count}, {"PdBillNo", "NEW"}})};
        static const std::vector<const char *> plain{"TP01", "TP02", "TM01"};
        for (int i = 0, n = 1 + pick(3); i < n; ++i) {
            const char *hpbh = any(plain);
            const double book = pick(20), loss = pick(7) - 3, cost = price();
            d.bill.line({{"Ckbh", ck}, {"Hpbh", hpbh}, {"Scpc", qstrcmp(hpbh, "TP02") == 0 ? "B1" : ""},
                         {"S_SLUnit", book + loss}, {"S_SL", book + loss}, {"S_KCSL", book}, {"D_COST_PRICE", cost},
                         {"S_SLLoss", loss}, {"J_JELoss", loss * cost}});
        }
        return d;
    }

private:
    std::mt19937 &m_rng;
};

}  // namespace postingtest
