#pragma once
// The account set's file read straight, beside the running server, for what
// must hold after any sequence of saves: every row posting writes is what it
// was at the start plus the steps the posting journals keep for it (stock and
// its value, colour/size stock, settlement accounts, open items and their
// settlement, executed quantities of linked lines), each open item's figures
// agree, and the partners' totals are the sum of their open items.

#include "server/sql/SqlFunctions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <cmath>
#include <vector>

namespace postingtest {

class Ledgers {
public:
    explicit Ledgers(const QString &dataDir)
    {
        const QByteArray path = QDir(dataDir).filePath(QStringLiteral("LarkData.db")).toUtf8();
        if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            m_error = QStringLiteral("cannot open %1").arg(QString::fromUtf8(path));
            return;
        }
        sqlite3_busy_timeout(m_db, 10000);
        sql::registerTsqlFunctions(m_db);
        m_base = residues();
    }
    ~Ledgers() { sqlite3_close_v2(m_db); }
    Ledgers(const Ledgers &) = delete;
    Ledgers &operator=(const Ledgers &) = delete;

    // What differs from the start, one text per fault; empty when all holds.
    QStringList check()
    {
        QStringList faults;
        if (!m_error.isEmpty())
            return {m_error};
        read([&] {
            const QMap<QString, double> now = residues();
            QStringList keys = now.keys();
            for (const QString &k : m_base.keys())
                if (!now.contains(k))
                    keys << k;
            for (const QString &k : keys) {
                const double was = m_base.value(k), is = now.value(k);
                if (std::fabs(was - is) > 0.0015)
                    faults << QStringLiteral("%1: row less its journal was %2, is %3").arg(k).arg(was).arg(is);
            }
            for (const QString &table : {QStringLiteral("Khysmx"), QStringLiteral("Gysyfmx")})
                for (const auto &r : rows(QStringLiteral("SELECT BillNo, J_JEHSSUM, J_JEFK, J_JELosSUM, J_JEWF FROM %1 "
                                                         "WHERE abs(J_JEWF - (J_JEHSSUM - J_JEFK - J_JELosSUM)) > 0.005")
                                              .arg(table)))
                    faults << QStringLiteral("%1 item %2: unsettled %3 is not %4 - %5 - %6")
                                  .arg(table, r[0], r[4], r[1], r[2], r[3]);
            for (const auto &r : rows(QStringLiteral(
                     "SELECT s.Ledger, s.ItemBh, s.J_Due, coalesce(d.J_Due, 0), s.J_Advance, coalesce(d.J_Advance, 0), "
                     "s.J_Deposit, coalesce(d.J_Deposit, 0) FROM lark_partner_due_summed s "
                     "LEFT JOIN lark_partner_due d ON d.Ledger = s.Ledger AND d.ItemBh = s.ItemBh "
                     "WHERE abs(s.J_Due - coalesce(d.J_Due, 0)) > 0.005 OR abs(s.J_Advance - coalesce(d.J_Advance, 0)) > 0.005 "
                     "OR abs(s.J_Deposit - coalesce(d.J_Deposit, 0)) > 0.005")))
                faults << QStringLiteral("%1 total of %2: due %3 kept %4, advance %5 kept %6, deposit %7 kept %8")
                              .arg(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
            for (const auto &r : rows(QStringLiteral("SELECT ItemName, J_QCJE, J_JE, J_JESUM FROM Item_Account "
                                                     "WHERE abs(J_JESUM - (J_QCJE + J_JE)) > 0.005")))
                faults << QStringLiteral("account %1: balance %4 is not %2 + %3").arg(r[0], r[1], r[2], r[3]);
            // Each serial number is in stock once at most.
            for (const auto &r : rows(QStringLiteral("SELECT Hpbh, Barcode1, count(*) FROM InvenSil WHERE InvState = 0 "
                                                     "GROUP BY Hpbh, Barcode1, Barcode2, Barcode3 HAVING count(*) > 1")))
                faults << QStringLiteral("serial %1 of %2 is in stock %3 times").arg(r[1], r[0], r[2]);
        });
        return faults;
    }

    // A digest of every row a refused change must leave as it was.
    QByteArray digest(const QStringList &moreTables = {})
    {
        QCryptographicHash h(QCryptographicHash::Sha1);
        read([&] {
            QStringList tables{QStringLiteral("Inventory"), QStringLiteral("InventoryRag"), QStringLiteral("InvenSil"),
                               QStringLiteral("Khysmx"), QStringLiteral("Gysyfmx"), QStringLiteral("Item_Account"),
                               QStringLiteral("lark_posting"), QStringLiteral("lark_account_posting"),
                               QStringLiteral("lark_partner_due")};
            tables << moreTables;
            for (const QString &t : tables)
                for (const auto &r : rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t)))
                    h.addData(r.join(u'\x1f').toUtf8() + '\n');
        });
        return h.result();
    }

    // The first column of the first row as a number (0 when none).
    double number(const QString &sql)
    {
        double v = 0;
        read([&] {
            const auto r = rows(sql);
            v = r.empty() || r[0].isEmpty() ? 0 : r[0][0].toDouble();
        });
        return v;
    }

    std::vector<QStringList> select(const QString &sql)
    {
        std::vector<QStringList> out;
        read([&] { out = rows(sql); });
        return out;
    }

private:
    // One read transaction, so that the figures are of one commit.
    template <class F>
    void read(F &&f)
    {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        f();
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

    std::vector<QStringList> rows(const QString &sql)
    {
        std::vector<QStringList> out;
        sqlite3_stmt *s = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), -1, &s, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(" in ") + sql;
            return out;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList r;
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                r << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)));
            out.push_back(std::move(r));
        }
        sqlite3_finalize(s);
        return out;
    }

    // Each row posting writes, less what its journal steps moved, by a key
    // naming the figure: posting that keeps its journal true keeps these.
    QMap<QString, double> residues()
    {
        QMap<QString, double> out;
        auto add = [&](const QString &what, const QString &sql, int keyColumns) {
            for (const auto &r : rows(sql)) {
                QStringList key = r.mid(0, keyColumns);
                for (QString &k : key)
                    k = k.trimmed().toLower();
                for (int i = keyColumns; i < r.size(); ++i)
                    out[QStringLiteral("%1[%2]#%3").arg(what, key.join(u'/')).arg(i - keyColumns)] += r[i].toDouble();
            }
        };
        add(QStringLiteral("stock"), QStringLiteral("SELECT Ckbh, Hpbh, Scpc, Scpc2, S_KCSL, J_KCJE FROM Inventory"), 4);
        add(QStringLiteral("stock"),
            QStringLiteral("SELECT Ckbh, Hpbh, Scpc, Scpc2, -sum(Qty), -sum(Amount) FROM lark_posting WHERE Kind = 'I' "
                           "GROUP BY Ckbh, Hpbh, Scpc, Scpc2"),
            4);
        add(QStringLiteral("size stock"), QStringLiteral("SELECT Ckbh, Hpbh, ColorBh, SizeBh, S_KCSL FROM InventoryRag"), 4);
        add(QStringLiteral("size stock"),
            QStringLiteral("SELECT Ckbh, Hpbh, ColorBh, SizeBh, -sum(Qty) FROM lark_posting WHERE Kind = 'R' "
                           "GROUP BY Ckbh, Hpbh, ColorBh, SizeBh"),
            4);
        add(QStringLiteral("account"), QStringLiteral("SELECT ItemBh, J_JE FROM Item_Account"), 1);
        add(QStringLiteral("account"),
            QStringLiteral("SELECT ItemBh, -sum(Amount) FROM lark_account_posting GROUP BY ItemBh"), 1);
        for (const QString &table : {QStringLiteral("Khysmx"), QStringLiteral("Gysyfmx")}) {
            // The item's settled figures: what its own bill paid when posted
            // (step A) and what receipts and payments settled (steps K).
            add(table, QStringLiteral("SELECT IdenGuid, J_JEFK, J_JELosSUM FROM %1").arg(table), 1);
            add(table,
                QStringLiteral("SELECT LinkGuid, -sum(Amount), -sum(Amount2) FROM lark_posting WHERE Kind IN ('A', 'K') "
                               "AND Target = '%1' GROUP BY LinkGuid")
                    .arg(table),
                1);
            // Each item made by a journal step is there, and no other.
            add(table + QStringLiteral(" item"), QStringLiteral("SELECT IdenGuid, 1 FROM %1").arg(table), 1);
            add(table + QStringLiteral(" item"),
                QStringLiteral("SELECT LinkGuid, -count(*) FROM lark_posting WHERE Kind = 'A' AND Target = '%1' "
                               "GROUP BY LinkGuid")
                    .arg(table),
                1);
        }
        // What deposit receipts paid on orders (an order deleted since takes
        // its part with it).
        for (const QString &table : {QStringLiteral("XSOrder"), QStringLiteral("JHOrder")}) {
            add(table, QStringLiteral("SELECT IdenGuid, J_JEFK FROM %1").arg(table), 1);
            add(table,
                QStringLiteral("SELECT LinkGuid, -sum(Amount) FROM lark_posting WHERE Kind = 'K' AND Target = '%1' "
                               "AND LinkGuid IN (SELECT IdenGuid FROM %1) GROUP BY LinkGuid")
                    .arg(table),
                1);
        }
        // Executed quantities of the lines later bills link to.
        for (const auto &t : rows(QStringLiteral("SELECT DISTINCT Target FROM lark_posting WHERE Kind = 'O'"))) {
            const QString table = t[0].section(u'.', 0, 0), column = t[0].section(u'.', 1, 1);
            const QString what = QStringLiteral("executed ") + t[0];
            add(what,
                QStringLiteral("SELECT IdenGuid, %2 FROM %1 WHERE IdenGuid IN (SELECT LinkGuid FROM lark_posting "
                               "WHERE Kind = 'O' AND Target = '%3')")
                    .arg(table, column, t[0]),
                1);
            add(what,
                QStringLiteral("SELECT LinkGuid, -sum(Qty) FROM lark_posting WHERE Kind = 'O' AND Target = '%1' "
                               "GROUP BY LinkGuid")
                    .arg(t[0]),
                1);
        }
        // Nothing is left at zero to tell apart from a missing row.
        for (auto it = out.begin(); it != out.end();)
            it = std::fabs(*it) < 0.0015 ? out.erase(it) : std::next(it);
        return out;
    }

    sqlite3 *m_db = nullptr;
    QString m_error;
    QMap<QString, double> m_base;
};

}  // namespace postingtest
