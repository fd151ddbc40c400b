#pragma once

#include <QString>

#include <functional>

namespace db {
class Field;
}

// How a quantity, price or key handler tells a cell being edited (which shows
// the plain number) from one being shown.
enum class TFieldEditTest {
    PackQty,    // the pack-unit quantity rule
    PriceOrKey  // the unit-price and linked-key rule
};
enum class TFieldEditState {
    Plain,      // no active control, or the dataset's controls are disabled
    Editing,
    Showing
};

// The text handlers the field set-up installs: dates, linked keys, pack-unit
// quantities and prices, profit with its margin, and typed text (trimmed
// strings, numbers with formulas, units and signs).
class TQmEvent
{
public:
    void GetTextDate(db::Field &Sender, QString &Text, bool DisplayText);
    void GetTextLinkField(db::Field &Sender, QString &Text, bool DisplayText);
    void GetTextPackSlField(db::Field &Sender, QString &Text, bool DisplayText);
    void GetTextUnitPriceField(db::Field &Sender, QString &Text, bool DisplayText);
    void GetTextJ_JEMLField(db::Field &Sender, QString &Text, bool DisplayText);
    void SetTextStringField(db::Field &Sender, const QString &Text);
    void SetTextNumericField(db::Field &Sender, const QString &Text);

    // What the active control says of a field: the components set it on the
    // application's event object at start-up; unset, every field counts as
    // having no active control.
    std::function<TFieldEditState(const db::Field &, TFieldEditTest)> EditState;

    // The edit state of the field as these handlers judge it: plain while the
    // dataset's controls are disabled or nothing says otherwise.
    TFieldEditState EditStateOf(const db::Field &field, TFieldEditTest test) const;
};

// The field's text as its formats give it, without its get-text handler.
QString FieldPlainText(db::Field &field, bool displayText = true);
