// Volume for benchmarks and load tests: N more goods with opening stock and
// N bills of ten lines each (purchase receipts and sales deliveries in turn),
// posted like saved bills, in one transaction.
#include "server/store/DemoVolume.h"

#include "server/store/AccountSet.h"
#include "server/rules/trade/BillPosting.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlFunctions.h"
#include "server/sql/SqlValues.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <vector>

namespace sql {

namespace {

class VolumeStatement {
public:
    VolumeStatement(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_s, nullptr) != SQLITE_OK)
            throwSqlite(db, QString::fromUtf8(sql).left(80));
    }
    ~VolumeStatement() { sqlite3_finalize(m_s); }
    VolumeStatement(const VolumeStatement &) = delete;
    VolumeStatement &operator=(const VolumeStatement &) = delete;

    void run(const std::vector<db::Variant> &values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            bindVariant(m_s, int(i) + 1, values[i]);
        const int rc = sqlite3_step(m_s);
        sqlite3_reset(m_s);
        if (rc != SQLITE_DONE)
            throwSqlite(m_db, QString());
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_s = nullptr;
};

// One number read by a query.
class VolumeQuery {
public:
    VolumeQuery(sqlite3 *db, const QByteArray &sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &m_s, nullptr) != SQLITE_OK)
            throwSqlite(db, QString::fromUtf8(sql));
    }
    ~VolumeQuery() { sqlite3_finalize(m_s); }
    VolumeQuery(const VolumeQuery &) = delete;
    VolumeQuery &operator=(const VolumeQuery &) = delete;
    qint64 integer()
    {
        const qint64 v = sqlite3_step(m_s) == SQLITE_ROW ? sqlite3_column_int64(m_s, 0) : 0;
        sqlite3_reset(m_s);
        return v;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_s = nullptr;
};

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
    Identity(sqlite3 *db, const char *table)
    {
        VolumeQuery q(db, QByteArray("SELECT coalesce(max(IdenCol), 0) FROM ") + table);
        m_next = q.integer() + 1;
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

// The goods and the bills, written with the triggers of their tables off
// (the per-row trigger programs cost more than the rows): every value those
// triggers would give is given here (identity values, dates in their stored
// form) and the bills are noted for posting as their touch triggers would.
// Returns the goods codes.
std::vector<QString> writeGoodsAndBills(sqlite3 *db, int goods)
{
    Keys keys;
    Identity hpId(db, "Hpdan"), unitId(db, "HpdanUnit"), xsId(db, "XS"), jhId(db, "JH"), xsLineId(db, "XSMx"),
        jhLineId(db, "JHMx");
    TriggersOff off(db);
    VolumeStatement hp(db, "INSERT INTO Hpdan (Hpbh, Hpmc, py, LbType_Hp, HpUnit, UnitBarcode, D_JH, Cost_Price, D_SJ0, "
                       "D_SJ1, IdenGuid, IdenCol) VALUES (?, ?, ?, '008-', '个', ?, ?, ?, ?, ?, ?, ?)");
    VolumeStatement unit(db, "INSERT INTO HpdanUnit (HPIdenGuid, UnitName, UnitRate, UnitBasic, UnitBarcode, D_JH, D_SJ0, "
                         "D_SJ1, IdenGuid, IdenCol) VALUES (?, '个', 1, 1, ?, ?, ?, ?, ?, ?)");
    std::vector<QString> codes;
    for (int i = 1; i <= goods; ++i) {
        const QString code = QStringLiteral("V%1").arg(i, 6, 10, QLatin1Char('0'));
        const double buy = buyPrice(i), sale = buy * 1.3;
        const QString guid = keys.next(), barcode = volumeBarcode(i);
        hp.run({code, QStringLiteral("批量货品%1").arg(i), code, barcode, buy, buy, sale, sale, guid, hpId.next()});
        unit.run({guid, barcode, buy, sale, sale, keys.next(), unitId.next()});
        codes.push_back(code);
    }
    VolumeStatement xs(db, "INSERT INTO XS (BillNo, NDate, zdrbh, zdrmc, Ckbh, ItemBh, ISOK, S_SLSUM, J_JESUM, J_JEZKSUM, "
                       "J_JEHSSUM, IdenGuid, IdenCol) VALUES (?, ?, 'SYSTEM', '系统管理员', 'CK01', ?, 1, ?, ?, ?, ?, ?, ?)");
    VolumeStatement jh(db, "INSERT INTO JH (BillNo, NDate, zdrbh, zdrmc, Ckbh, ItemBh, ISOK, S_SLSUM, J_JESUM, J_JEZKSUM, "
                       "J_JEHSSUM, IdenGuid, IdenCol) VALUES (?, ?, 'SYSTEM', '系统管理员', 'CK01', ?, 1, ?, ?, ?, ?, ?, ?)");
    VolumeStatement xsLine(db, "INSERT INTO XSMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, D_DJ, D_DJZK, "
                           "D_DJTax, J_JE, J_JEZK, J_JEHS, IdenGuid, IdenCol) "
                           "VALUES (?, ?, '个', 1, 'CK01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    VolumeStatement jhLine(db, "INSERT INTO JHMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, D_DJ, D_DJZK, "
                           "D_DJTax, J_JE, J_JEZK, J_JEHS, IdenGuid, IdenCol) "
                           "VALUES (?, ?, '个', 1, 'CK01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    VolumeStatement touched(db, "INSERT INTO lark_touched_bills (BillTable, BillGuid) VALUES (?, ?)");
    const QDate first(2026, 1, 1);
    for (int b = 0; b < goods; ++b) {
        const bool sale = b % 2 == 1;
        const QString guid = keys.next();
        const QDate day = first.addDays(b % 330);
        const QString no = QStringLiteral("%1V%2%3").arg(sale ? QStringLiteral("XS") : QStringLiteral("JH"),
                                                       day.toString(QStringLiteral("yyyyMMdd")))
                               .arg(b + 1, 6, 10, QLatin1Char('0'));
        double qtySum = 0, amountSum = 0;
        for (int l = 0; l < 10; ++l) {
            const QString &code = codes[size_t((b * 10 + l) % goods)];
            const double qty = 1 + (b + l) % 5;
            const double price = 2 + ((b * 10 + l) % 97) * 0.5;
            const double amount = qty * price;
            (sale ? xsLine : jhLine).run({guid, code, qty, qty, price, price, price, amount, amount, amount, keys.next(),
                                          (sale ? xsLineId : jhLineId).next()});
            qtySum += qty;
            amountSum += amount;
        }
        (sale ? xs : jh).run({no, day.toString(QStringLiteral("yyyy-MM-dd 10:00:00")),
                              sale ? QStringLiteral("K00%1").arg(1 + b % 9) : QStringLiteral("G00%1").arg(1 + b % 9),
                              qtySum, amountSum, amountSum, amountSum, guid, (sale ? xsId : jhId).next()});
        touched.run({sale ? QStringLiteral("XS") : QStringLiteral("JH"), guid});
    }
    return codes;
}

}  // namespace

void addDemoVolume(const QString &dataDir, const QString &accountName, int goods)
{
    if (goods <= 0)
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
        exec(db, "BEGIN");
        std::vector<QString> codes = writeGoodsAndBills(db, goods);
        // Opening stock reaches Inventory through the triggers of its table.
        VolumeStatement qc(db, "INSERT INTO InventoryQc (Ckbh, Hpbh, HpUnitName, S_KCQC, D_DJ, J_JE) "
                           "VALUES ('CK01', ?, '个', 1000, ?, ?)");
        for (size_t i = 0; i < codes.size(); ++i) {
            const double buy = buyPrice(int(i) + 1);
            qc.run({codes[i], buy, buy * 1000});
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
