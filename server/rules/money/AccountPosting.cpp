#include "server/rules/money/AccountPosting.h"

#include "server/store/AccountSet.h"
#include "server/sql/SqlError.h"
#include "server/sql/SqlValues.h"

#include <sqlite3.h>

#include <cmath>
#include <vector>

namespace sql {

namespace {

// Where a bill's money comes from.
enum class Source {
    Settlement,  // its settlement lines (BillAcc), else the header's J_FkJEPay on AccName
    Receipt,     // J_FkJEPay + J_FkAdvance on AccName
    Refund,      // a return refunded in cash (NoType 0): the lines' total less J_FkLos
    Lines,       // the lines' J_JE on AccName
    Transfer,    // j_jefk from AccName to accnameto
    Loan,        // j_jefk lent from AccName
};

struct MoneyRule {
    const char *table;
    int sign;  // +1 money comes in, -1 it goes out
    Source source;
    const char *settledColumn;  // of BillAcc: what of the tendered amount went to the bill
};

const MoneyRule kRules[] = {
    {"XS", 1, Source::Settlement, "J_Pay"},
    {"XSOrder", 1, Source::Settlement, "J_Pay"},
    {"JH", -1, Source::Settlement, "J_Acc"},
    {"JHOrder", -1, Source::Settlement, "J_Acc"},
    {"XSTH", -1, Source::Refund, nullptr},
    {"JHTH", 1, Source::Refund, nullptr},
    {"XSSK", 1, Source::Receipt, nullptr},
    {"JHFK", -1, Source::Receipt, nullptr},
    {"EarnOther", 1, Source::Lines, nullptr},
    {"PayOther", -1, Source::Lines, nullptr},
    {"MoveMoney", -1, Source::Transfer, nullptr},
    {"AcBorrowPay", -1, Source::Loan, nullptr},
};

const MoneyRule *ruleOf(const QString &table)
{
    for (const MoneyRule &r : kRules)
        if (table.compare(QLatin1String(r.table), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

double money(double v)
{
    return std::round(v * 100.0 + (v >= 0 ? 1e-7 : -1e-7)) / 100.0;
}

QString textOf(sqlite3_stmt *s, int column)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    return t ? QString::fromUtf8(t).trimmed() : QString();
}

// Steps a statement whose rows the caller reads; resets it when done.
class Rows {
public:
    explicit Rows(sqlite3 *db, sqlite3_stmt *s) : m_db(db), m_s(s) {}
    ~Rows() { sqlite3_reset(m_s); }
    bool next()
    {
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throwSqlite(m_db, QStringLiteral("account posting"));
        return false;
    }
    QString text(int column) const { return textOf(m_s, column); }
    double number(int column) const { return sqlite3_column_double(m_s, column); }
    int integer(int column) const { return sqlite3_column_int(m_s, column); }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_s;
};

}  // namespace

AccountPosting::~AccountPosting()
{
    for (sqlite3_stmt *s : std::as_const(m_statements))
        sqlite3_finalize(s);
}

sqlite3_stmt *AccountPosting::statement(const QByteArray &sql)
{
    sqlite3_stmt *&s = m_statements[sql];
    if (!s) {
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK)
            throwSqlite(m_db, QString::fromUtf8(sql).left(120));
    } else {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    return s;
}

void AccountPosting::unpost(const QString &billGuid)
{
    struct Done {
        QString account;
        double amount;
    };
    std::vector<Done> done;
    {
        sqlite3_stmt *s = statement("SELECT ItemBh, Amount FROM lark_account_posting WHERE BillGuid = ?");
        bindVariant(s, 1, db::Variant(billGuid));
        Rows r(m_db, s);
        while (r.next())
            done.push_back({r.text(0), r.number(1)});
    }
    if (done.empty())
        return;
    for (const Done &d : done) {
        sqlite3_stmt *s = statement("UPDATE Item_Account SET J_JE = round(J_JE - ?1, 2) WHERE ItemBh = ?2");
        bindVariant(s, 1, db::Variant(d.amount));
        bindVariant(s, 2, db::Variant(d.account));
        Rows(m_db, s).next();
    }
    sqlite3_stmt *s = statement("DELETE FROM lark_account_posting WHERE BillGuid = ?");
    bindVariant(s, 1, db::Variant(billGuid));
    Rows(m_db, s).next();
}

// One movement of an account named by the bill; an account of another type
// than money (discounts, deductions, stored value) holds no balance.
void AccountPosting::move(const QString &billGuid, const QString &accName, double amount, const QString &what)
{
    amount = money(amount);
    if (accName.isEmpty() || std::fabs(amount) < 0.005)
        return;
    QString key;
    int type = 0;
    {
        sqlite3_stmt *s = statement("SELECT ItemBh, AccType FROM Item_Account WHERE ItemName = ? ORDER BY IdenCol LIMIT 1");
        bindVariant(s, 1, db::Variant(accName));
        Rows r(m_db, s);
        if (!r.next())
            throw SqlError::userMessage(QStringLiteral("%1的结算帐户%2不存在").arg(what, accName));
        key = r.text(0);
        type = r.integer(1);
    }
    if (type >= 10)
        return;
    sqlite3_stmt *s = statement("UPDATE Item_Account SET J_JE = round(J_JE + ?1, 2) WHERE ItemBh = ?2");
    bindVariant(s, 1, db::Variant(amount));
    bindVariant(s, 2, db::Variant(key));
    Rows(m_db, s).next();
    s = statement("INSERT INTO lark_account_posting (BillGuid, ItemBh, Amount) VALUES (?, ?, ?)");
    bindVariant(s, 1, db::Variant(billGuid));
    bindVariant(s, 2, db::Variant(key));
    bindVariant(s, 3, db::Variant(amount));
    Rows(m_db, s).next();
}

void AccountPosting::post(const QString &table, const QString &billGuid)
{
    const MoneyRule *rule = ruleOf(table);
    if (!rule)
        return;
    const QByteArray header(rule->table);
    // The header's money columns, the same five for every family.
    QByteArray columns;
    switch (rule->source) {
    case Source::Settlement: columns = "AccName, J_FkJEPay, 0, '', 0"; break;
    case Source::Receipt: columns = "AccName, J_FkJEPay + J_FkAdvance, 0, '', 0"; break;
    case Source::Refund: columns = "AccName, J_FkJEPay, J_FkLos, '', NoType"; break;
    case Source::Lines: columns = "AccName, 0, 0, '', 0"; break;
    case Source::Transfer: columns = "AccName, j_jefk, 0, accnameto, 0"; break;
    case Source::Loan: columns = "AccName, j_jefk, 0, '', 0"; break;
    }
    QString billNo, accName, accTo;
    double amount = 0, los = 0;
    int noType = 0;
    {
        sqlite3_stmt *s = statement("SELECT BillNo, " + columns + " FROM " + header + " WHERE IdenGuid = ?");
        bindVariant(s, 1, db::Variant(billGuid));
        Rows r(m_db, s);
        if (!r.next())
            return;
        billNo = r.text(0);
        accName = r.text(1);
        amount = r.number(2);
        los = r.number(3);
        accTo = r.text(4);
        noType = r.integer(5);
    }
    const QString what = QStringLiteral("单据%1").arg(billNo);
    switch (rule->source) {
    case Source::Settlement: {
        // The settlement lines, when the bill has them, say which accounts
        // the money went to; the header's account takes it otherwise.
        std::vector<std::pair<QString, double>> lines;
        if (hasBillAcc()) {
            sqlite3_stmt *s = statement(QByteArray("SELECT AccName, ") + rule->settledColumn
                                        + " FROM BillAcc WHERE BillGuid = ? ORDER BY IdenCol");
            bindVariant(s, 1, db::Variant(billGuid));
            Rows r(m_db, s);
            while (r.next())
                lines.emplace_back(r.text(0), r.number(1));
        }
        for (const auto &[name, settled] : lines)
            move(billGuid, name, rule->sign * settled, what);
        if (lines.empty())
            move(billGuid, accName, rule->sign * amount, what);
        return;
    }
    case Source::Receipt:
    case Source::Loan:
        move(billGuid, accName, rule->sign * amount, what);
        return;
    case Source::Refund:
        // A cash refund pays the whole return at once (less its discount).
        if (noType == 0)
            amount = lineTotal(header, "J_JEHS", billGuid) - los;
        move(billGuid, accName, rule->sign * amount, what);
        return;
    case Source::Lines:
        move(billGuid, accName, rule->sign * lineTotal(header, "J_JE", billGuid), what);
        return;
    case Source::Transfer:
        if (accTo.isEmpty() && std::fabs(amount) >= 0.005)
            throw SqlError::userMessage(QStringLiteral("%1没有指定转入帐户").arg(what));
        move(billGuid, accName, -amount, what);
        move(billGuid, accTo, amount, what);
        return;
    }
}

double AccountPosting::lineTotal(const QByteArray &header, const char *column, const QString &billGuid)
{
    sqlite3_stmt *s = statement("SELECT coalesce(sum(" + QByteArray(column) + "), 0) FROM " + header + "Mx WHERE BillGuid = ?");
    bindVariant(s, 1, db::Variant(billGuid));
    Rows r(m_db, s);
    return r.next() ? r.number(0) : 0.0;
}

bool AccountPosting::hasBillAcc()
{
    if (m_hasBillAcc < 0) {
        sqlite3_stmt *s = statement("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'BillAcc' COLLATE NOCASE");
        Rows r(m_db, s);
        m_hasBillAcc = r.next() ? 1 : 0;
    }
    return m_hasBillAcc == 1;
}

}  // namespace sql
