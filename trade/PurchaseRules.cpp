/*
 * Computes the dates, amounts and limit texts of purchase and return bills from plain values,
 * without window or database. The functions keep no state and can be called in any order; the two
 * date helpers at the top serve DueDate alone. Where there is nothing to give, the caller gets an
 * empty optional, text or list and has to test for it.
 */
#include "trade/PurchaseRules.h"

#include "core/QmPubUtilsNum.h"

#include <algorithm>

namespace jh {

namespace {

// The day of a month, 32 standing for its last day; invalid when the month
// has no such day.
QDate dayOfMonth(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return QDate(year, month, day == 32 ? first.daysInMonth() : day);
}

// A month later, the day kept where the month has it and its last day where not.
QDate nextMonth(const QDate &d)
{
    const QDate first = QDate(d.year(), d.month(), 1).addMonths(1);
    return QDate(first.year(), first.month(), std::min(d.day(), first.daysInMonth()));
}

}  // namespace

std::optional<QDateTime> DueDate(const QDateTime &billDate, int checkOutType, int checkOutDay, int checkOutDate)
{
    qint64 days = 0;
    if (checkOutType == 1) {
        days = checkOutDay;
    } else if (checkOutType == 2) {
        const int day = checkOutDate == 0 ? 1 : checkOutDate;
        QDate base = billDate.date();
        if (checkOutDay > 0)
            base = base.addMonths(checkOutDay);
        // A bill of 2024-01-31 with one month and day 30 has the base 2024-02-29; February has no
        // 30th, so there is no due date. Day 32 would give 02-29.
        QDate target = dayOfMonth(base.year(), base.month(), day);
        if (!target.isValid())
            return std::nullopt;
        // This happens only when the base is still in the bill's month: a bill of 2024-01-31 with
        // day 30 and no months moves from 01-30 to 02-29, 29 days on.
        if (target < billDate.date())
            target = nextMonth(target);
        days = billDate.date().daysTo(target);
    }
    // The day count is an unsigned 16-bit value.
    days = quint16(days);
    return billDate.addDays(days);
}

double Unpaid(double jehssum, double losSum, double jeth, double jefk)
{
    return RoundDec(jehssum - losSum - jeth - jefk, 2);
}

QString TaxRateDisplay(const QString &typeItem, double rate, bool rateNull)
{
    // Without a dot indexOf gives -1, so the text is taken from its start.
    QString text = typeItem.mid(typeItem.indexOf(u'.') + 1, 30);
    if (!rateNull && rate > 0)
        text += FloatToStr(rate) + u'%';
    return text;
}

QString PriceWarning(double price, double retail, double sales, double promotion)
{
    QString text;
    const struct {
        double reference;
        const char16_t *what;
    } checks[] = {{sales, u"注意:进货价大于最近销售价!"}, {retail, u"注意:进货价大于零售价!"},
                  {promotion, u"注意:进货价大于最近促销价!"}};
    for (const auto &c : checks)
        if (c.reference != 0 && price > c.reference)
            text += QString::fromUtf16(c.what) + FloatToStr(c.reference) + QStringLiteral("\r\n");
    return text;
}

std::optional<double> MemoPrice(const QString &memo)
{
    const qsizetype at = memo.indexOf(u'@');
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const double v = memo.mid(at + 1, 100).trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

double OpenQuantity(double ordered, double executed)
{
    return std::max(0.0, RoundDec(ordered - executed, 4));
}

UnlinkedCheck UnlinkedCheckOf(int option)
{
    if (option <= 0)
        return UnlinkedCheck::None;
    if (option == 1)
        return UnlinkedCheck::Refuse;
    if (option == 3)
        return UnlinkedCheck::AskOnce;
    // 2 and anything above 3 end here; a negative option was already treated like 0.
    return UnlinkedCheck::AskEach;
}

double RefundPaid(const RefundMoney &m)
{
    if (m.noType == 0)
        return m.jehssum;
    if (m.stored && m.savedNoType == 2)
        return m.savedJefk;
    return 0;
}

int RefundTypeAtSave(int comboType, bool stored, std::optional<int> savedNoType)
{
    // A stored bill saved as 0 stays 0 when the combo says 2, but becomes 1 when the combo says 1.
    if (comboType != 1 && stored && savedNoType)
        return *savedNoType;
    return comboType;
}

}  // namespace jh

namespace xsth {

QString ReturnLimitText(const ReturnLimit &l)
{
    if (!l.jeback || *l.jeback <= 0)
        return {};
    // With 500 returned, 100 of it this bill's stored amount, and 150 on the bill now, the text
    // shows 500 - 100 + 150 = 550.
    double returned = l.jeth;
    if (l.countCurrent && !l.isWaster) {
        // A stored bill is already inside what the server counts as returned.
        if (l.savedJehssum && !l.savedIsWaster)
            returned -= *l.savedJehssum;
        returned += l.currentJehssum;
    }
    return QStringLiteral("最大退货额:") + FloatToStr(*l.jeback) + QStringLiteral("  已经退货额:") + FormatFloatHashDot00(returned)
           + QStringLiteral("\r\r");
}

int BackDateLimitDays(int accountLimit, int limitType, int goodsLimit)
{
    return limitType > 0 && goodsLimit > 0 ? goodsLimit : accountLimit;
}

std::vector<std::pair<QString, QDate>> BackDateReasons(const QDate &today, const std::optional<QDate> &goodsBackDate,
                                                       const QString &categoryText, const std::optional<QDate> &lastSale,
                                                       int limitDays)
{
    std::vector<std::pair<QString, QDate>> reasons;
    // A date up to 1900-01-01 counts as none, and the last return day itself is still in time.
    if (goodsBackDate && *goodsBackDate > QDate(1900, 1, 1) && *goodsBackDate < today)
        reasons.emplace_back(categoryText, *goodsBackDate);
    // A sale of 03-01 with 7 days is late from 03-09 on; a limit of 0 switches this reason off.
    if (limitDays > 0 && lastSale && lastSale->addDays(limitDays) < today)
        reasons.emplace_back(QString(), lastSale->addDays(limitDays));
    return reasons;
}

}  // namespace xsth
