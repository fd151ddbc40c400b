/*
 * Splits the text sent with a save into keyed items and runs up to two independent checks against
 * the account's current rows. The daily quantity is summed from the other bills of that day, while
 * the debt is read as a stored total and the bill's share added. Either check refuses by throwing
 * a user message, and the quantity is tested first, so only its message shows when both would
 * fail. Nothing is written here.
 */
#include "server/rules/trade/SaleRechecks.h"

#include "server/sql/SqlError.h"
#include "server/store/AccountSet.h"
#include "server/store/NativeSql.h"

#include <QDate>
#include <QHash>
#include <QStringList>

namespace sql {

namespace {

// Rounded through the decimal text, as the window rounds its figures.
double rounded(double v, int places)
{
    return QString::number(v, 'f', places).toDouble();
}

QString amount(double v)
{
    return QString::number(rounded(v, 2), 'f', 2);
}

}  // namespace

void recheckSale(AccountSet &account, const BillApply &bill)
{
    QHash<QString, QString> items;
    for (const QString &item : bill.recheck.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        // An item without '=' or with an empty key is dropped; keys are lowercased, and a repeated
        // key keeps its last value.
        if (eq > 0)
            items.insert(item.left(eq).trimmed().toLower(), item.mid(eq + 1).trimmed());
    }
    auto number = [&items](const char *key, bool *ok) { return items.value(QLatin1String(key)).toDouble(ok); };
    NativeSql sql(account.statements());

    // The day's quantity of every delivery but this bill, with this bill's.
    bool dayOk = false, capOk = false, qtyOk = false;
    const QDate day = QDate::fromString(items.value(QStringLiteral("day")), Qt::ISODate);
    const double cap = number("cap", &capOk), qty = number("qty", &qtyOk);
    dayOk = day.isValid();
    // A missing or unreadable item leaves its flag false and skips this check, as does a cap of 0
    // or less.
    if (dayOk && capOk && qtyOk && cap > 0) {
        const std::optional<NativeRow> sold = sql.row(
            QStringLiteral("SELECT coalesce(SUM(S_SLSUM), 0) AS S_SLSUM FROM XS WHERE NDate >= ? AND NDate < ? AND BillNo <> ?"),
            {db::Variant(day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00")),
             db::Variant(day.addDays(1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00")), db::Variant(bill.billNo)});
        const double before = sold ? sold->number("S_SLSUM") : 0;
        // Rounding keeps binary noise from refusing a bill that just fits: 0.1 + 0.2 against a cap
        // of 0.3 passes, since reaching the cap is allowed.
        if (rounded(before + qty, 4) > cap)
            throw SqlError::userMessage(QStringLiteral("本单数量超出今天允许销售的总数量:%1（今天其他单据已销售%2），本单未保存！")
                                            .arg(QString::number(cap), QString::number(rounded(before, 4))));
    }

    // The customer's debt with this bill's share, against the limit.
    bool shareOk = false;
    const double share = number("credit", &shareOk);
    if (shareOk) {
        const std::vector<NativeRow> credit =
            sql.rows(QStringLiteral("SELECT J_DueSUM, J_DueMax FROM KhdanEx WHERE J_DueMax > 0 AND ItemBh = ? COLLATE NOCASE"),
                     {db::Variant(bill.itemBh.trimmed())});
        if (credit.size() == 1) {
            const double dueSum = credit[0].number("J_DueSUM"), dueMax = credit[0].number("J_DueMax");
            // Unlike the cap, reaching the limit refuses: 900 owed plus 100 against 1000 fails,
            // plus 99.99 passes.
            if (rounded(dueSum + share, 2) >= dueMax)
                throw SqlError::userMessage(QStringLiteral("客户%1合计应收:%2 已达到欠款限额:%3，本单未保存！")
                                                .arg(bill.itemBh.trimmed(), amount(dueSum + share), amount(dueMax)));
        }
    }
}

}  // namespace sql
