// Volume for benchmarks and load tests: N bills of five lines each (sales
// deliveries and purchase receipts), with the goods and partners a firm of
// that size keeps and opening stock, posted like saved bills, in one
// transaction.
#include "server/demo/DemoVolume.h"

#include "server/store/AccountSet.h"
#include "server/store/NativeSql.h"
#include "server/rules/trade/BillPosting.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlFunctions.h"
#include "server/sql/SqlValues.h"

#include <algorithm>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <vector>

namespace sql {

namespace {

// Keys of one run: a random prefix and a counter, cheaper than a random key
// per row.
class Keys {
public:
    QString next()
    {
        return QStringLiteral("{%1-0000-4000-8000-%2}")
            .arg(m_run, 8, 16, QLatin1Char('0'))
            .arg(++m_count, 12, 16, QLatin1Char('0'))
            .toUpper();
    }

private:
    quint32 m_run = QRandomGenerator::system()->generate();
    quint64 m_count = 0;
};

// The next identity value of a table: given with each row, so the identity
// trigger has nothing to fill in.
class Identity {
public:
    Identity(NativeSql &native, const char *table)
    {
        const auto last = native.row(QStringLiteral("SELECT coalesce(max(IdenCol), 0) AS Last FROM %1").arg(QLatin1String(table)));
        m_next = (last ? last->value("Last").toInt64() : 0) + 1;
    }
    qint64 next() { return m_next++; }

private:
    qint64 m_next = 1;
};

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throwSqlite(db, QString::fromUtf8(sql));
}

// The volume's goods prices.
double buyPrice(int n)
{
    return 1 + (n % 97) * 0.5;
}

// The EAN-13 code of the n-th volume goods: 12 digits of the volume's own
// number range, then the check digit.
QString volumeBarcode(int n)
{
    QString body = QStringLiteral("29%1").arg(n, 10, 10, QLatin1Char('0'));
    int sum = 0;
    for (int d = 0; d < 12; ++d)
        sum += body[d].digitValue() * (d % 2 ? 3 : 1);
    return body + QString::number((10 - sum % 10) % 10);
}

// Turns the connection's triggers off while it lives. Statements prepared
// meanwhile carry no trigger programs.
class TriggersOff {
public:
    explicit TriggersOff(sqlite3 *db) : m_db(db) { sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr); }
    ~TriggersOff() { sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr); }
    TriggersOff(const TriggersOff &) = delete;
    TriggersOff &operator=(const TriggersOff &) = delete;

private:
    sqlite3 *m_db;
};


// The volume's shape: goods and partners grow with the bills as a firm's
// do, within what one firm keeps. A store writes about as many bills a day
// in its first year as in its tenth: the bills come a hundred a day up to
// yesterday, so more bills mean a longer history, not busier days, and one
// day's bills are as many at every size.
struct VolumeShape {
    explicit VolumeShape(int bills)
        : bills(bills), goods(std::clamp(bills / 10, 100, 5000)), customers(std::clamp(bills / 100, 20, 2000)),
          suppliers(std::clamp(bills / 1000, 10, 200))
    {
    }
    // The day of the b-th bill, the oldest first; the oldest day may be short.
    QDate day(int b) const { return QDate::currentDate().addDays(-1 - (bills - 1 - b) / kBillsPerDay); }
    // Its time: the day's bills spread over the opening hours from 8:00.
    QTime time(int b) const { return QTime(8, 0).addSecs((kBillsPerDay - 1 - (bills - 1 - b) % kBillsPerDay) * 12 * 3600 / kBillsPerDay); }
    int bills, goods, customers, suppliers;
    static constexpr int kLines = 5;
    static constexpr int kBillsPerDay = 100;
};

QString volumeCode(const char *prefix, int n)
{
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n, 5, 10, QLatin1Char('0'));
}

// The goods, partners and bills, written with the triggers of their tables
// off (the per-row trigger programs cost more than the rows): every value
// those triggers would give is given here (identity values, dates in their
// stored form) and the bills are noted for posting as their touch triggers
// would. Four sales deliveries to one purchase receipt, which buys in larger
// quantities; each kind numbered per day as the bill window numbers it.
// Returns the goods codes.
std::vector<QString> writeGoodsAndBills(NativeSql &native, const VolumeShape &shape)
{
    Keys keys;
    Identity hpId(native, "Hpdan"), unitId(native, "HpdanUnit"), xsId(native, "XS"), jhId(native, "JH"), xsLineId(native, "XSMx"),
        jhLineId(native, "JHMx"), khId(native, "Khdan"), gysId(native, "Gysdan");
    TriggersOff off(native.db());
    const QString hp = QStringLiteral("INSERT INTO Hpdan (Hpbh, Hpmc, py, LbType_Hp, HpUnit, UnitBarcode, D_JH, Cost_Price, D_SJ0, "
                       "D_SJ1, IdenGuid, IdenCol) VALUES (?, ?, ?, '008-', '个', ?, ?, ?, ?, ?, ?, ?)");
    const QString unit = QStringLiteral("INSERT INTO HpdanUnit (HPIdenGuid, UnitName, UnitRate, UnitBasic, UnitBarcode, D_JH, D_SJ0, "
                         "D_SJ1, IdenGuid, IdenCol) VALUES (?, '个', 1, 1, ?, ?, ?, ?, ?, ?)");
    std::vector<QString> codes;
    for (int i = 1; i <= shape.goods; ++i) {
        const QString code = QStringLiteral("V%1").arg(i, 6, 10, QLatin1Char('0'));
        const double buy = buyPrice(i), sale = buy * 1.3;
        const QString guid = keys.next(), barcode = volumeBarcode(i);
        native.exec(hp, {code, QStringLiteral("批量货品%1").arg(i), code, barcode, buy, buy, sale, sale, guid, hpId.next()});
        native.exec(unit, {guid, barcode, buy, sale, sale, keys.next(), unitId.next()});
        codes.push_back(code);
    }
    const QString kh = QStringLiteral("INSERT INTO Khdan (ItemBh, Itemmc, py, IdenGuid, IdenCol) VALUES (?, ?, ?, ?, ?)");
    for (int i = 1; i <= shape.customers; ++i)
        native.exec(kh, {volumeCode("VK", i), QStringLiteral("批量客户%1").arg(i), volumeCode("VK", i), keys.next(), khId.next()});
    const QString gys = QStringLiteral("INSERT INTO Gysdan (ItemBh, Itemmc, py, IdenGuid, IdenCol) VALUES (?, ?, ?, ?, ?)");
    for (int i = 1; i <= shape.suppliers; ++i)
        native.exec(gys, {volumeCode("VG", i), QStringLiteral("批量供应商%1").arg(i), volumeCode("VG", i), keys.next(), gysId.next()});
    const QString xs = QStringLiteral("INSERT INTO XS (BillNo, NDate, zdrbh, zdrmc, Ckbh, ItemBh, ISOK, S_SLSUM, J_JESUM, J_JEZKSUM, "
                       "J_JEHSSUM, IdenGuid, IdenCol) VALUES (?, ?, 'SYSTEM', '系统管理员', 'CK01', ?, 1, ?, ?, ?, ?, ?, ?)");
    const QString jh = QStringLiteral("INSERT INTO JH (BillNo, NDate, zdrbh, zdrmc, Ckbh, ItemBh, ISOK, S_SLSUM, J_JESUM, J_JEZKSUM, "
                       "J_JEHSSUM, IdenGuid, IdenCol) VALUES (?, ?, 'SYSTEM', '系统管理员', 'CK01', ?, 1, ?, ?, ?, ?, ?, ?)");
    const QString xsLine = QStringLiteral("INSERT INTO XSMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, D_DJ, D_DJZK, "
                           "D_DJTax, J_JE, J_JEZK, J_JEHS, IdenGuid, IdenCol) "
                           "VALUES (?, ?, '个', 1, 'CK01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString jhLine = QStringLiteral("INSERT INTO JHMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, D_DJ, D_DJZK, "
                           "D_DJTax, J_JE, J_JEZK, J_JEHS, IdenGuid, IdenCol) "
                           "VALUES (?, ?, '个', 1, 'CK01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString touched = QStringLiteral("INSERT INTO lark_touched_bills (BillTable, BillGuid) VALUES (?, ?)");
    QDate numberedDay;
    int salesOfDay = 0, receiptsOfDay = 0;
    QRandomGenerator random(20261215);
    for (int b = 0; b < shape.bills; ++b) {
        const bool sale = b % 5 != 4;
        const QString guid = keys.next();
        const QDate day = shape.day(b);
        if (day != numberedDay) {
            numberedDay = day;
            salesOfDay = receiptsOfDay = 0;
        }
        const QString no = QStringLiteral("%1%2%3").arg(sale ? QStringLiteral("XS") : QStringLiteral("JH"),
                                                      day.toString(QStringLiteral("yyyyMMdd")))
                               .arg(sale ? ++salesOfDay : ++receiptsOfDay, 4, 10, QLatin1Char('0'));
        double qtySum = 0, amountSum = 0;
        for (int l = 0; l < VolumeShape::kLines; ++l) {
            const int g = int(random.bounded(quint32(shape.goods)));
            const double qty = sale ? 1 + random.bounded(5) : 20 + random.bounded(30);
            const double price = sale ? buyPrice(g + 1) * 1.3 : buyPrice(g + 1);
            const double amount = qty * price;
            native.exec(sale ? xsLine : jhLine, {guid, codes[size_t(g)], qty, qty, price, price, price, amount, amount, amount,
                                          keys.next(), (sale ? xsLineId : jhLineId).next()});
            qtySum += qty;
            amountSum += amount;
        }
        const QString partner = sale ? volumeCode("VK", 1 + int(random.bounded(quint32(shape.customers))))
                                     : volumeCode("VG", 1 + int(random.bounded(quint32(shape.suppliers))));
        native.exec(sale ? xs : jh, {no, QDateTime(day, shape.time(b)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), partner, qtySum, amountSum,
                              amountSum, amountSum, guid, (sale ? xsId : jhId).next()});
        native.exec(touched, {sale ? QStringLiteral("XS") : QStringLiteral("JH"), guid});
    }
    return codes;
}

}  // namespace

void addDemoVolume(const QString &dataDir, const QString &accountName, int bills)
{
    if (bills <= 0)
        throw SqlError(QStringLiteral("The demo volume must be a positive number"));
    sqlite3 *db = nullptr;
    const QString path = QDir(dataDir).filePath(accountName + QStringLiteral(".db"));
    if (!QFile::exists(path)
        || sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw SqlError(QStringLiteral("Cannot open %1").arg(path));
    }
    registerTsqlFunctions(db);
    try {
        // One long transaction over many pages, not synced page by page; a
        // failure still rolls it back.
        exec(db, "PRAGMA synchronous = OFF");
        // The line tables' goods index takes its rows in random order: with
        // the default page cache a large volume waits on the disk.
        exec(db, "PRAGMA cache_size = -1048576");
        exec(db, "BEGIN");
        NativeSql native(db);
        std::vector<QString> codes = writeGoodsAndBills(native, VolumeShape(bills));
        // The dates their defaults gave (the date triggers were off) in the
        // stored form before the bills are posted, so that the server's start
        // has nothing to rewrite and no bill to post again.
        addDateTriggers(db, DateRows::All);
        // Opening stock reaches Inventory through the triggers of its table.
        const QString qc = QStringLiteral("INSERT INTO InventoryQc (Ckbh, Hpbh, HpUnitName, S_KCQC, D_DJ, J_JE) "
                           "VALUES ('CK01', ?, '个', 1000, ?, ?)");
        for (size_t i = 0; i < codes.size(); ++i) {
            const double buy = buyPrice(int(i) + 1);
            native.exec(qc, {codes[i], buy, buy * 1000});
        }
        postTouchedBills(db, QString());
        exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
}

}  // namespace sql
