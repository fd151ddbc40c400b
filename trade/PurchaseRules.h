#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The purchase bills' and the returns' own rules without a window: what the
// receipt, the order and both returns compute from the values their forms
// read. Amounts come back rounded to the cent.
namespace jh {

// The payment due date of a receipt from the supplier's settlement terms:
// type 1 pays CheckOutDay days after the bill, type 2 (monthly) on day
// CheckOutDate (32: the month's last day) of the bill's month moved on by
// CheckOutDay months, a month later when that day has passed; any other type
// on the bill's day. The time of day of the bill date stays. Empty when the
// month has no such day.
std::optional<QDateTime> DueDate(const QDateTime &billDate, int checkOutType, int checkOutDay, int checkOutDate);

// What a receipt leaves to pay after its discount, returns and payments.
double Unpaid(double jehssum, double losSum, double jeth, double jefk);

// The display text of the header's tax rate: the tax type's item text after
// its first "." (at most 30 characters) and, when above 0, the rate with "%".
QString TaxRateDisplay(const QString &typeItem, double rate, bool rateNull);

// The warning of a purchase price above the goods' latest sales price, its
// retail price or its latest promotion price (in that order; a reference of
// 0 never warns); '' when none applies.
QString PriceWarning(double price, double retail, double sales, double promotion);

// The price written into an order line's memo after its first "@" (at most
// 100 characters, trimmed); empty when there is no "@" or no number after it.
std::optional<double> MemoPrice(const QString &memo);

// Open quantity of an order line: what it leaves after what was received, never below 0.
double OpenQuantity(double ordered, double executed);

// The check of new receipt lines without an order link: none, a refusal,
// one question per line, or one question for all.
enum class UnlinkedCheck { None, Refuse, AskEach, AskOnce };
UnlinkedCheck UnlinkedCheckOf(int option);

// The amount a return counts as paid by its refund type: 0 (cash refund) the
// whole amount; 2 on a stored bill saved as type 2 what it had then; else 0.
struct RefundMoney {
    int noType = 0;
    double jehssum = 0;
    bool stored = false;
    std::optional<int> savedNoType;
    double savedJefk = 0;
};
double RefundPaid(const RefundMoney &m);
// The refund type a save goes by: the combo's, or on a stored bill the type
// it was saved with unless the combo says 1.
int RefundTypeAtSave(int comboType, bool stored, std::optional<int> savedNoType);

}  // namespace jh

namespace xsth {

// The return-limit line of a customer: '' without a limit (none, 0 or
// below); the returned amount counts this bill when asked to, unless it is a
// scrap return, taking its stored amount out first.
struct ReturnLimit {
    std::optional<double> jeback;   // the customer's maximum return amount
    double jeth = 0;                // already returned, this bill's stored amount included
    bool countCurrent = false;
    bool isWaster = false;
    std::optional<double> savedJehssum;  // the stored bill's amount (none for a new bill)
    bool savedIsWaster = false;
    double currentJehssum = 0;
};
QString ReturnLimitText(const ReturnLimit &l);

// The days a sale stays returnable: the account's limit, or the goods' own
// when the account says so and the goods have one.
int BackDateLimitDays(int accountLimit, int limitType, int goodsLimit);

// The reasons a return of goods comes too late, each a category text ('' for
// the sale's limit) and the date passed: the goods' own last return date, then
// the last sale's date plus the limit.
std::vector<std::pair<QString, QDate>> BackDateReasons(const QDate &today, const std::optional<QDate> &goodsBackDate,
                                                       const QString &categoryText, const std::optional<QDate> &lastSale,
                                                       int limitDays);

}  // namespace xsth
