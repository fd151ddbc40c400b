/*
 * Turns field values into the text shown in cells and turns typed text back into values. The
 * display handlers ask EditStateOf how the cell stands, then choose between plain text and a
 * richer form such as pack units or a linked name. They obtain the plain text through
 * FieldPlainText, which switches the field's own handler off meanwhile. In the other direction
 * SetTextNumericField evaluates units and formulas and keeps the quantity and its typed text in
 * step. IsReportPrinting alters the discount display.
 */
#include "core/QmEventFx.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/Field.h"
#include "platform/grid/NumberExpression.h"
#include "platform/db/FieldValues.h"

#include <cmath>

namespace {

// The unit names and pack factors of the row, when its quantities are in the
// base unit (no rate field, or a rate of 1).
bool packOfRow(const db::DataSet &ds, const QString &factorsField, QString &units, QString &factors)
{
    // HpUnitRate takes precedence; UnitRate is looked at only when the first field is absent. Any
    // rate other than 1 means that the pack factors do not fit the stored number.
    const db::Field *rate = ds.FindField(QStringLiteral("HpUnitRate"));
    if (!rate)
        rate = ds.FindField(QStringLiteral("UnitRate"));
    if (rate && rate->asFloat() != 1)
        return false;
    units = fields::text(ds, QStringLiteral("UnitPack"));
    factors = fields::text(ds, factorsField);
    return !units.isEmpty();
}

QString formattedValue(const db::Field &field, const QString &format)
{
    return format.isEmpty() ? FieldPlainText(const_cast<db::Field &>(field))
                            : db::formatFloat(format, field.asFloat());
}

bool containsAny(const QString &text, std::initializer_list<const char *> parts)
{
    for (const char *p : parts)
        if (text.contains(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    return false;
}

// A number shown per pack: plain while its cell is edited or without an
// active control, else in the row's pack units when it has them.
void packedText(db::Field &field, QString &text, bool displayText, TFieldEditState state, const QString &factorsField,
                const std::function<QString(const QString &, const QString &, double)> &inPacks)
{
    // Null shows as blank in every state, so an empty quantity does not appear as zero.
    if (field.isNull()) {
        text.clear();
        return;
    }
    if (state == TFieldEditState::Plain) {
        text = FieldPlainText(field, displayText);
        return;
    }
    text = formattedValue(field, field.displayFormat());
    QString units, factors;
    // The formatted number above stays when the state is not Showing or the row has no pack units.
    if (state == TFieldEditState::Showing && packOfRow(field.dataSet(), factorsField, units, factors))
        text = inPacks(units, factors, field.asFloat());
}

}  // namespace

// With controls disabled or no EditState callback installed there is no cell to ask about, so the
// answer is Plain.
TFieldEditState TQmEvent::EditStateOf(const db::Field &field, TFieldEditTest test) const
{
    if (field.dataSet().ControlsDisabled() || !EditState)
        return TFieldEditState::Plain;
    return EditState(field, test);
}

// The display handlers call this from inside OnGetText. Reading the text with the handler still
// active would enter it again without end, so it is suspended until the function returns.
QString FieldPlainText(db::Field &field, bool displayText)
{
    const db::SlotSuspend<db::FieldGetText> plain(field.OnGetText);
    return displayText ? field.displayText() : field.text();
}

void TQmEvent::GetTextDate(db::Field &Sender, QString &Text, bool DisplayText)
{
    // The empty date counts as no date and shows blank, unless the format in use shows a time of
    // day.
    if (Sender.isNull()
        || (Sender.asDateTime() == db::kEmptyDate
            && !db::isTimeOfDayFormat(DisplayText ? Sender.displayFormat() : Sender.editFormat()))) {
        Text.clear();
        return;
    }
    Text = FieldPlainText(Sender, DisplayText);
}

void TQmEvent::GetTextPackSlField(db::Field &Sender, QString &Text, bool DisplayText)
{
    packedText(Sender, Text, DisplayText, EditStateOf(Sender, TFieldEditTest::PackQty), QStringLiteral("Ggxh"),
               [](const QString &units, const QString &factors, double v) {
                   return QtyToPackText(units, factors, 0, true, v);
               });
}

void TQmEvent::GetTextUnitPriceField(db::Field &Sender, QString &Text, bool DisplayText)
{
    packedText(Sender, Text, DisplayText, EditStateOf(Sender, TFieldEditTest::PriceOrKey), QStringLiteral("ggxh"),
               [](const QString &units, const QString &factors, double v) {
                   return QtyToPieceText(units, factors, 0, v);
               });
}

void TQmEvent::GetTextJ_JEMLField(db::Field &Sender, QString &Text, bool)
{
    QString format = Sender.displayFormat();
    // Optional decimals become fixed ones, so "0.##" is applied as "0.00" and 5 shows as 5.00.
    format.replace(QLatin1String(".##"), QLatin1String(".00"));
    const double value = Sender.asFloat();
    Text = Sender.isNull() ? QString() : formattedValue(Sender, format);
    const double amount = Sender.dataSet().FindField(QStringLiteral("J_JEZK"))
                              ? Sender.dataSet().FieldByName(QStringLiteral("J_JEZK")).asFloat()
                              : 0.0;
    // Puts the share of J_JEZK before the amount: 50 of 200 gives "25% ". The ratio is rounded to
    // two places first, so the percentage is whole. The zero test also protects the division.
    if (amount != 0 && value != 0 && !IsReportPrinting)
        Text = db::formatFloat(QStringLiteral("##0.##"), RoundDec(value / amount, 2) * 100) + QStringLiteral("% ") +
               Text;
    if (Text.isEmpty() && IsReportPrinting)
        Text = QStringLiteral("0");
}

void TQmEvent::GetTextLinkField(db::Field &Sender, QString &Text, bool DisplayText)
{
    if (!Sender.dataSet().Active())
        return;
    const TFieldEditState state = EditStateOf(Sender, TFieldEditTest::PriceOrKey);
    if (state != TFieldEditState::Showing) {
        Text = FieldPlainText(Sender, DisplayText);
        return;
    }
    // A leading "#" asks for the linked name alone. With key "01" and name "Main", "#HpName" shows
    // "Main" and "HpName" shows "01 Main". If the name is empty, the key is shown in both cases.
    const QString result = Sender.lookupResultField();
    const QString link = result.startsWith(QLatin1Char('#')) ? result.mid(1) : result;
    const QString name = fields::text(Sender.dataSet(), link);
    if (!name.isEmpty() && result.startsWith(QLatin1Char('#')))
        Text = name;
    else
        Text = Sender.asString() + QLatin1Char(' ') + name;
}

void TQmEvent::SetTextStringField(db::Field &Sender, const QString &Text)
{
    Sender.setAsString(TrimAll(Text));
}

// Works in a fixed order: clean the text, expand shorthands, convert units, evaluate, adjust scale
// and sign, store. Empty text stores 0.
void TQmEvent::SetTextNumericField(db::Field &Sender, const QString &Text)
{
    const QString name = Sender.fieldName();
    // Null for a dataset of another class; the pack shorthand and the sign rule are then skipped.
    auto *ds = dynamic_cast<TDataSetQm *>(&Sender.dataSet());
    QString t = Text.trimmed();
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char(' '));
    double value = 0;
    QString typed;
    if (!t.isEmpty()) {
        // "/n": n base units, as a part of the largest pack.
        if (t.startsWith(QLatin1Char('/')) && ds && ds->FindField(QStringLiteral("Ggxh"))) {
            const QString packs = ds->FieldByName(QStringLiteral("Ggxh")).asString();
            // The factor after the last "*", or the whole text without one. With packs "10*12",
            // typing "/3" becomes "3/12", which evaluates to 0.25.
            const QString factor = packs.mid(packs.lastIndexOf(QLatin1Char('*')) + 1);
            if (IsFloatStr(factor))
                t = t.mid(1).trimmed() + QLatin1Char('/') + factor;
        }
        if (t.startsWith(QLatin1Char('*')))
            t.prepend(QLatin1Char('1'));
        // Under this setting a quantity must be typed as a product, such as "2*6"; a bare 0 is
        // still accepted.
        if (QmApplication && QmApplication->PiQmBillQtyByExpr && SameText(name, QStringLiteral("S_SLUnit")) &&
            t != QLatin1String("0") && !t.contains(QLatin1Char('*')))
            RaiseMsg(QStringLiteral("单据数量只能输入公式计算！"));
        // Taken before the units are stripped, so the text field keeps them while t is reduced to
        // a calculable form.
        typed = t;
        const bool units = containsAny(t, {"cm", "m", "r", "p"});
        if (units) {
            typed = typed.toUpper();
            if (SameText(name, QStringLiteral("HpLen")) || SameText(name, QStringLiteral("HpWidth"))) {
                // Lengths are kept in millimetres.
                t.remove(QStringLiteral("mm"), Qt::CaseInsensitive);
                // The order matters: replacing "m" first would break up "mm" and "cm". "25mm"
                // becomes 25, "120cm" 1200 and "2m" 2000.
                t.replace(QStringLiteral("cm"), QStringLiteral("0"), Qt::CaseInsensitive);
                t.replace(QStringLiteral("m"), QStringLiteral("000"), Qt::CaseInsensitive);
            } else {
                typed.replace(QStringLiteral("pcs"), QStringLiteral("Pcs"), Qt::CaseInsensitive);
                // Areas: metres become centimetres here and square metres below.
                t.remove(QStringLiteral("cm"), Qt::CaseInsensitive);
                t.replace(QStringLiteral("m"), QStringLiteral("00"), Qt::CaseInsensitive);
                // Must come before the single "P", which would otherwise leave "cs" behind.
                t.remove(QStringLiteral("pcs"), Qt::CaseInsensitive);
                t.remove(QStringLiteral("P"), Qt::CaseInsensitive);
                t.remove(QStringLiteral("r"), Qt::CaseInsensitive);
            }
        }
        // Skips the first character so that a leading sign is not taken for an operator: "-5" is a
        // plain number, "5-2" a formula.
        const QString tail = t.mid(1);
        if (tail.contains(QLatin1Char('+')) || tail.contains(QLatin1Char('-')) || tail.contains(QLatin1Char('*')) ||
            tail.contains(QLatin1Char('/'))) {
            const std::optional<double> result = grid::evaluateNumber(t);
            // A formula that cannot be evaluated, or whose result is infinite or not a number, is
            // reported with the text as typed.
            if (!result || !std::isfinite(*result))
                RaiseMsgFmt(QStringLiteral("QmApp_CalcError"), {Text});
            t = FloatToStr(*result);
        }
        if (IsFloatStr(t)) {
            value = t.toDouble();
            // Square centimetres to square metres: "2m*50cm" was turned into "200*50", which is
            // 10000 and becomes 1.
            if (units && name.startsWith(QLatin1String("S_SL"), Qt::CaseInsensitive))
                value *= 0.0001;
            // The sign follows the field, not the typing: where "-" is among its valid characters
            // the value is stored negative, elsewhere positive.
            if (ds && ds->NumberValidChars)
                value = Sender.validChars().contains(QLatin1Char('-')) ? -std::fabs(value) : std::fabs(value);
        }
    }
    // The typed text goes into this field and the number into S_SLUnit. The return keeps the
    // number from overwriting the text below.
    if (SameText(name, QStringLiteral("S_SLText"))) {
        Sender.setAsString(typed);
        if (db::Field *qty = Sender.dataSet().FindField(QStringLiteral("S_SLUnit")))
            qty->setAsFloat(value);
        return;
    }
    Sender.setAsFloat(value);
    // The reverse case: a quantity typed directly also renews the text kept beside it.
    if (SameText(name, QStringLiteral("S_SLUnit")))
        if (db::Field *textField = Sender.dataSet().FindField(QStringLiteral("S_SLText")))
            textField->setAsString(typed);
}
