/*
 * Puts a sample bill number together from its rule and widens serial patterns that are shorter
 * than six characters.
 */
#include "admin/BillNoRules.h"

QString BillNoSampleText(const TBillNoRule &rule, const QDate &date)
{
    QString text = rule.BillNoLeft2;
    if (rule.BillNoLinkCkbh)
        text += QStringLiteral("XXXX-");
    if (rule.BillNoItembh)
        text += QStringLiteral("XXXX");
    // With "yyyy-MM-dd" and DateSepa "/", 5 March 2024 gives "2024/03/05".
    if (!rule.DateMode.isEmpty())
        text += date.toString(rule.DateMode).replace(u'-', rule.DateSepa);
    return text + rule.BillNoSepa + rule.BillNoLen;
}

QString AdjustedBillNoLen(const QString &dateMode, const QString &billNoLen)
{
    if (billNoLen.size() >= 6)
        return billNoLen;
    if (dateMode.isEmpty())
        return QStringLiteral("00000001");
    // For example, "0001" with "YYYY" becomes "000001".
    if (dateMode.compare(QLatin1String("yyyy"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("000001");
    return billNoLen;
}
