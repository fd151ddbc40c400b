/*
 * Produces numbered runs of member cards and coupons and writes them into an open data set. A run
 * is checked first, then the existing numbers are collected, then each serial is formatted, tested
 * against the skip rules and appended if it is new. The appended rows are applied together at the
 * end, and an exception on the way cancels them. The check boxes of the dialogs supply the skip
 * rules through the same table that gives their captions.
 */
#include "retail/NumberRun.h"

#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "platform/db/Field.h"
#include "platform/db/Variant.h"

#include "platform/ui/Application.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDateTime>
#include <QSet>
#include <QUuid>
#include <QGridLayout>

double DaysOf(const QDateTimeEdit *edit)
{
    return db::dateTimeToDays(edit->dateTime());
}

void ShownIfRefused(const std::function<void()> &step)
{
    // Catches whatever the step throws and does not pass it on, so the caller cannot tell from
    // here whether the step succeeded.
    try {
        step();
    } catch (...) {
        ui::Application::instance()->handleException(std::current_exception());
    }
}

QString RunNumber(const QString &Prefix, qint64 Serial, int Width)
{
    // Padding only widens: prefix "A" and width 4 turn 7 into "A0007", while 12345 keeps its five
    // digits and becomes "A12345".
    return Prefix + QString::number(Serial).rightJustified(Width, u'0');
}

bool RunSkips(const QString &Number, const TSkipRules &Rules)
{
    // One matching rule is enough. With the default rules 0014, 0440 and 0471 are left out, while
    // 0017 and 0741 pass, since End7 is off and Pair47 looks for a 4 directly before a 7.
    return (Rules.End4 && Number.endsWith(u'4')) || (Rules.End7 && Number.endsWith(u'7'))
           || (Rules.Twin4 && Number.contains(QLatin1String("44"))) || (Rules.Twin7 && Number.contains(QLatin1String("77")))
           || (Rules.Pair47 && Number.contains(QLatin1String("47"))) || (Rules.Any4 && Number.contains(u'4'));
}

namespace {

// Ties a check box to the flag it stands for by a member pointer. Build and Rules both index
// kBoxes and Boxes with the same number, so the two must keep the same length and order.
struct BoxRow
{
    const char *name;
    const char *caption;
    bool TSkipRules::*rule;
};

// Component names as the dialogs carry them; the defaults are TSkipRules'.
const BoxRow kBoxes[] = {
    {"DBCheckBox4", "跳过尾数为4", &TSkipRules::End4},    {"DBCheckBox7", "跳过尾数为7", &TSkipRules::End7},
    {"DBCheckBox44", "跳过连续数4", &TSkipRules::Twin4},  {"DBCheckBox77", "跳过连续数7", &TSkipRules::Twin7},
    {"DBCheckBox47", "跳过连续数47", &TSkipRules::Pair47}, {"DBCheckBoxAll4", "有4的全部跳过", &TSkipRules::Any4},
};

}  // namespace

void TSkipRuleBoxes::Build(QWidget *parent, QGridLayout *grid, int row)
{
    const TSkipRules defaults;
    for (size_t i = 0; i < Boxes.size(); ++i) {
        auto *box = new QCheckBox(QString::fromUtf8(kBoxes[i].caption), parent);
        box->setObjectName(QLatin1String(kBoxes[i].name));
        box->setChecked(defaults.*(kBoxes[i].rule));
        // Three boxes to a row, each two columns wide: box 4 goes to row + 1, column 2.
        grid->addWidget(box, row + int(i) / 3, int(i) % 3 * 2, 1, 2);
        Boxes[i] = box;
    }
}

TSkipRules TSkipRuleBoxes::Rules() const
{
    TSkipRules r;
    // A box that was not built counts as unchecked, so before Build the result has every rule off,
    // unlike a default TSkipRules.
    for (size_t i = 0; i < Boxes.size(); ++i)
        r.*(kBoxes[i].rule) = Boxes[i] && Boxes[i]->isChecked();
    return r;
}

// Hiding does not uncheck: Rules still reads a hidden box.
void TSkipRuleBoxes::SetVisible(bool visible)
{
    for (QCheckBox *b : Boxes)
        if (b)
            b->setVisible(visible);
}

namespace {

bool readsAsSerial(const QString &text, qint64 *value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    // Text that is no number or exceeds qint64 fails here, so later conversions of a checked run
    // need no test of their own.
    return ok && !text.isEmpty();
}

db::Variant dayValue(double days)
{
    return db::Variant::fromDateTime(db::daysToDateTime(days));
}

QSet<QString> keysOf(TDataSetQm &rows, const QString &field)
{
    // Read once before the run, so each new number costs a set lookup instead of a search in the
    // rows. The walk leaves the cursor at the end of the data set.
    QSet<QString> keys;
    const db::ControlsDisabler off(rows);
    for (rows.First(); !rows.Eof(); rows.Next())
        keys.insert(rows.FieldByName(field).asString());
    return keys;
}

// The rows Fill appends go to the server in one apply; a run that fails
// leaves none of them, here or there.
template<class Fill> int applyRun(TDataSetQm &rows, Fill fill)
{
    const db::ControlsDisabler off(rows);
    try {
        // A run that wrote nothing sends nothing. The controls come back on both ways out, when
        // off is destroyed.
        const int written = fill();
        if (written > 0)
            rows.ApplyUpdatesEx(false, false);
        return written;
    } catch (...) {
        rows.CancelUpdatesEx(true);
        throw;
    }
}

// A run ends after it begins; each window refuses with its own message.
void checkDates(double begin, double end, const QString &refusal)
{
    if (end <= begin)
        RaiseMsg(refusal);
}

}  // namespace

void CheckCardRun(const TCardRun &Run)
{
    qint64 first = 0, last = 0;
    // Equal lengths are required because the width of First pads the whole run: "1" to "100" is
    // refused, "001" to "100" is accepted.
    if (Run.First.size() != Run.Last.size() || !readsAsSerial(Run.First, &first) || !readsAsSerial(Run.Last, &last))
        RaiseMsg(QStringLiteral("#Item_KhVipCardsGen2"));
    // Equal ends are allowed and make a run of one number.
    if (last < first)
        RaiseMsg(QStringLiteral("#Item_KhVipCardsGen1"));
    checkDates(Run.Begin, Run.End, QStringLiteral("#Item_KhVipCardsGen5"));
}

int GenerateMemberCards(TDataSetQm &Cards, const TCardRun &Run, const TRunGoOn &GoOn)
{
    CheckCardRun(Run);
    const qint64 first = Run.First.toLongLong(), last = Run.Last.toLongLong();
    const int width = int(Run.First.size());
    // The set need not grow during the run, since each serial gives a different number.
    const QSet<QString> existing = keysOf(Cards, QStringLiteral("ItemBh"));
    // Hashed once, as all cards of the run share the password; an empty one is stored empty and
    // not hashed.
    const QString password = Run.Password.isEmpty() ? QString() : PasswordHash(Run.Password);
    return applyRun(Cards, [&] {
        int written = 0;
        for (qint64 n = first; n <= last; ++n) {
            const QString number = RunNumber(Run.Prefix, n, width);
            if (!RunSkips(number, Run.Rules) && !existing.contains(number)) {
                Cards.Append();
                auto set = [&Cards](const char *f, const db::Variant &v) { Cards.FieldByName(QLatin1String(f)).setValue(v); };
                set("ItemBh", db::Variant(number));
                set("ItemType", db::Variant(8));
                set("VIPBegin", dayValue(Run.Begin));
                set("VIPEnd", dayValue(Run.End));
                set("VIPType", db::Variant(Run.CardType));
                set("J_VIPQC", db::Variant(Run.Opening));
                set("J_VIPJE", db::Variant(Run.Opening));
                set("VIPKeys", db::Variant(password));
                set("PriceTypeJH", db::Variant(21));
                set("PriceTrace", db::Variant(200));
                Cards.Post();
                ++written;
            }
            const bool stopPoint = (n == first + 10 && last > 10) || (n == first + 100 && last > 100);
            // This stands outside the test above, so a left-out number can also be a stop point.
            // Without a GoOn the run goes through unasked; after a refusal the cards made so far
            // are still applied.
            if (stopPoint && n < last && GoOn && !GoOn(n, last - n))
                break;
        }
        return written;
    });
}

void CheckCouponRun(const TCouponRun &Run)
{
    qint64 first = 0;
    if (!readsAsSerial(Run.First, &first))
        RaiseMsg(QStringLiteral("#QmCouponGen01"));
    checkDates(Run.Begin, Run.End, QStringLiteral("#QmCouponGen04"));
    if (Run.Amount == 0)
        RaiseMsg(QStringLiteral("@请输入优惠面值"));
    if (Run.Count <= 0)
        RaiseMsgFmt(QStringLiteral("#QmApp_InputFirst"), {QStringLiteral("制券数量")});
    if (Run.CouponType == 1 && Run.Hpbh.trimmed().isEmpty())
        RaiseMsg(QStringLiteral("@单品券需要指定货品！"));
}

QString CouponCodeOf(const QString &CouponNo, const QString &IdenGuid)
{
    // The code depends on the row's key, so a coupon whose IdenGuid changes later no longer
    // matches its printed code.
    return CouponNo + CheckCode8(CouponNo + IdenGuid);
}

int GenerateCoupons(TDataSetQm &Coupons, const TCouponRun &Run, const TRunGoOn &GoOn)
{
    CheckCouponRun(Run);
    const int width = int(Run.First.size());
    const QSet<QString> existing = keysOf(Coupons, QStringLiteral("CouponNo"));
    // Goods and unit are stored only for coupon type 1; other types get them empty even if the run
    // carries values.
    const bool single = Run.CouponType == 1;
    return applyRun(Coupons, [&] {
        int taken = 0, written = 0;
        // Count limits the numbers taken, not the rows written. With First "0003", Count 3, the
        // default rules and 0005 already there: 0003 is written, 0004 left out, 0005 taken but not
        // written, 0006 written, so the result is 2.
        for (qint64 s = Run.First.toLongLong(); taken < Run.Count; ++s) {
            const QString number = RunNumber(Run.Prefix, s, width);
            if (RunSkips(number, Run.Rules))
                continue;
            ++taken;
            if (!existing.contains(number)) {
                // The same upper-case text goes into IdenGuid and into the code's calculation.
                const QString guid = QUuid::createUuid().toString().toUpper();
                Coupons.Append();
                auto set = [&Coupons](const char *f, const db::Variant &v) { Coupons.FieldByName(QLatin1String(f)).setValue(v); };
                set("IdenGuid", db::Variant(guid));
                set("CouponNo", db::Variant(number));
                set("CouponCode", db::Variant(CouponCodeOf(number, guid)));
                set("CouponType", db::Variant(Run.CouponType));
                set("CouponAmt", db::Variant(Run.Amount));
                set("NDateBegin", dayValue(Run.Begin));
                set("NDateEnd", dayValue(Run.End));
                set("Hpbh", db::Variant(single ? Run.Hpbh : QString()));
                set("HpUnitName", db::Variant(single ? Run.Unit : QString()));
                set("StopUse", db::Variant(Run.State));
                StampUserTime(&Coupons, Run.Time);
                Coupons.Post();
                ++written;
            }
            // Left-out numbers went on to the next serial above, so this point is reached once
            // with ten taken and the question comes once.
            if (taken == 10 && Run.Count > 10 && GoOn && !GoOn(10, Run.Count - 10))
                break;
        }
        return written;
    });
}
