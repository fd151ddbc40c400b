#include "server/rules/money/AccountPosting.h"

#include "server/store/AccountSet.h"
#include "server/sql/SqlError.h"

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
#include "server/rules/money/MoneyRules.inc"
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

}  // namespace

void AccountPosting::unpost(const QString &billGuid)
{
    const std::vector<NativeRow> done =
        m_sql.rows(QStringLiteral("SELECT ItemBh, Amount FROM lark_account_posting WHERE BillGuid = ?"), {billGuid});
    if (done.empty())
        return;
    for (const NativeRow &d : done)
        m_sql.exec(QStringLiteral("UPDATE Item_Account SET J_JE = round(J_JE - ?1, 2) WHERE ItemBh = ?2"),
                   {d.number("Amount"), d.text("ItemBh")});
    m_sql.exec(QStringLiteral("DELETE FROM lark_account_posting WHERE BillGuid = ?"), {billGuid});
}

// One movement of an account named by the bill; an account of another type
// than money (discounts, deductions, stored value) holds no balance.
void AccountPosting::move(const QString &billGuid, const QString &accName, double amount, const QString &what)
{
    amount = money(amount);
    if (accName.isEmpty() || std::fabs(amount) < 0.005)
        return;
    const std::optional<NativeRow> account = m_sql.row(
        QStringLiteral("SELECT ItemBh, AccType FROM Item_Account WHERE ItemName = ? ORDER BY IdenCol LIMIT 1"), {accName});
    if (!account)
        throw SqlError::userMessage(QStringLiteral("%1的结算帐户%2不存在").arg(what, accName));
    if (account->integer("AccType") >= 10)
        return;
    const QString key = account->text("ItemBh");
    m_sql.exec(QStringLiteral("UPDATE Item_Account SET J_JE = round(J_JE + ?1, 2) WHERE ItemBh = ?2"), {amount, key});
    m_sql.exec(QStringLiteral("INSERT INTO lark_account_posting (BillGuid, ItemBh, Amount) VALUES (?, ?, ?)"),
               {billGuid, key, amount});
}

void AccountPosting::post(const QString &table, const QString &billGuid)
{
    const MoneyRule *rule = ruleOf(table);
    if (!rule)
        return;
    const QString header = QString::fromLatin1(rule->table);
    // The header's money columns, the same five for every family.
    QString columns;
    switch (rule->source) {
    case Source::Settlement: columns = QStringLiteral("AccName, J_FkJEPay, 0, '', 0"); break;
    case Source::Receipt: columns = QStringLiteral("AccName, J_FkJEPay + J_FkAdvance, 0, '', 0"); break;
    case Source::Refund: columns = QStringLiteral("AccName, J_FkJEPay, J_FkLos, '', NoType"); break;
    case Source::Lines: columns = QStringLiteral("AccName, 0, 0, '', 0"); break;
    case Source::Transfer: columns = QStringLiteral("AccName, j_jefk, 0, accnameto, 0"); break;
    case Source::Loan: columns = QStringLiteral("AccName, j_jefk, 0, '', 0"); break;
    }
    const std::optional<NativeRow> bill = m_sql.row(
        QStringLiteral("SELECT BillNo, %1 FROM %2 WHERE IdenGuid = ?").arg(columns, header), {billGuid});
    if (!bill)
        return;
    const auto column = [&bill](int i) { return bill->values[size_t(i)]; };
    const QString accName = column(1).toString().trimmed(), accTo = column(4).toString().trimmed();
    double amount = column(2).toDouble();
    const double los = column(3).toDouble();
    const int noType = column(5).toInt();
    const QString what = QStringLiteral("单据%1").arg(column(0).toString().trimmed());
    switch (rule->source) {
    case Source::Settlement: {
        // The settlement lines, when the bill has them, say which accounts
        // the money went to; the header's account takes it otherwise.
        std::vector<NativeRow> lines;
        if (hasBillAcc())
            lines = m_sql.rows(QStringLiteral("SELECT AccName, %1 AS Settled FROM BillAcc WHERE BillGuid = ? ORDER BY IdenCol")
                                   .arg(QLatin1String(rule->settledColumn)),
                               {billGuid});
        for (const NativeRow &l : lines)
            move(billGuid, l.text("AccName"), rule->sign * l.number("Settled"), what);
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
        if (accTo.compare(accName, Qt::CaseInsensitive) == 0 && std::fabs(amount) >= 0.005)
            throw SqlError::userMessage(QStringLiteral("%1的转出帐户和转入帐户不能相同").arg(what));
        move(billGuid, accName, -amount, what);
        move(billGuid, accTo, amount, what);
        return;
    }
}

double AccountPosting::lineTotal(const QString &header, const char *column, const QString &billGuid)
{
    const std::optional<NativeRow> r = m_sql.row(
        QStringLiteral("SELECT coalesce(sum(%1), 0) AS Total FROM %2Mx WHERE BillGuid = ?")
            .arg(QLatin1String(column), header),
        {billGuid});
    return r ? r->number("Total") : 0.0;
}

bool AccountPosting::hasBillAcc()
{
    if (m_hasBillAcc < 0)
        m_hasBillAcc = sqlite3_table_column_metadata(m_sql.db(), "main", "BillAcc", nullptr, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr)
                               == SQLITE_OK
                           ? 1
                           : 0;
    return m_hasBillAcc == 1;
}

}  // namespace sql
