#pragma once
// Numbered runs of member cards and coupons: a decimal serial padded with
// "0" to the width of the typed first number, behind a prefix, and the six
// rules that leave numbers out. The rules look at the whole number, prefix
// included, so a prefix that holds a "4" counts.

#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QDateTimeEdit;
class QGridLayout;
class QWidget;
class TDataSetQm;

struct TSkipRules
{
    bool End4 = true;
    bool End7 = false;
    bool Twin4 = true;
    bool Twin7 = false;
    bool Pair47 = true;
    bool Any4 = false;
};

// A run dialog's date as days.
double DaysOf(const QDateTimeEdit *edit);
// Runs a dialog's step; a refusal is shown the way the program shows it and
// leaves the dialog open.
void ShownIfRefused(const std::function<void()> &step);

// Prefix + Serial padded with "0" on the left to Width digits.
QString RunNumber(const QString &Prefix, qint64 Serial, int Width);
// True when a rule that is on leaves Number out.
bool RunSkips(const QString &Number, const TSkipRules &Rules);

// The six check boxes of a run's dialog, with their captions and defaults,
// in a grid of two rows; a dialog keeps them and reads the rules back.
struct TSkipRuleBoxes
{
    std::array<QCheckBox *, 6> Boxes{};
    void Build(QWidget *parent, QGridLayout *grid, int row);
    TSkipRules Rules() const;
    void SetVisible(bool visible);
};

// Asked at the run's stop points with the figures of its message; false
// ends the run there (what was made before stays part of it).
using TRunGoOn = std::function<bool(qint64 Done, qint64 Left)>;

// A run of member cards: numbers First to Last (digits of one width).
struct TCardRun
{
    QString First, Last, Prefix;
    TSkipRules Rules;
    double Begin = 0, End = 0;  // days
    QString CardType;
    double Opening = 0;
    QString Password;
};
// Refuses a run that cannot be made, with the dialog's messages.
void CheckCardRun(const TCardRun &Run);
// Appends the run's new cards to Cards (open over the member rows, every
// existing number among them) and applies them in one call: a run that
// fails adds no card. Numbers that exist are passed over. The count written.
int GenerateMemberCards(TDataSetQm &Cards, const TCardRun &Run, const TRunGoOn &GoOn);

// A run of coupons: Count numbers from First.
struct TCouponRun
{
    QString Prefix, First;
    int Count = 0;
    TSkipRules Rules;
    int CouponType = 0;
    double Amount = 0;
    double Begin = 0, End = 0;  // days
    QString Hpbh, Unit;
    int State = 5;
    double Time = 0;  // the run's one server time
};
void CheckCouponRun(const TCouponRun &Run);
// The printed code: the number and the check code of the number followed by
// the row's key.
QString CouponCodeOf(const QString &CouponNo, const QString &IdenGuid);
// Appends the run's new coupons to Coupons (open over the coupon rows) and
// applies them in one call; a number that exists counts but is not written.
int GenerateCoupons(TDataSetQm &Coupons, const TCouponRun &Run, const TRunGoOn &GoOn);
