#pragma once

#include "platform/db/DataPacket.h"

#include <functional>
#include <utility>

namespace db {

class DataSet;
class Field;

using FieldNotify = std::function<void(Field &)>;
// displayText is true for the text shown in a grid or label, false for the
// text an editor starts from.
using FieldGetText = std::function<void(Field &, QString &text, bool displayText)>;
using FieldSetText = std::function<void(Field &, const QString &text)>;

// One column of a dataset, bound to the dataset's current row. Values are read
// from the edit buffer while the row is edited or inserted.
class Field {
public:
    Field(DataSet &dataSet, int index, const FieldDef &def);

    DataSet &dataSet() const { return m_dataSet; }
    int index() const { return m_index; }
    const FieldDef &def() const { return m_def; }
    const QString &fieldName() const { return m_def.name; }
    FieldType dataType() const { return m_def.type; }
    // A BCD field's size is its number of decimals, as the client code reads it.
    int size() const;
    int precision() const { return m_def.precision; }
    int scale() const { return m_def.scale; }
    bool isNumeric() const;
    bool isText() const;
    bool isDateTime() const;
    bool isAutoIncrement() const { return m_def.autoIncrement || m_def.type == FieldType::AutoInc; }
    const QString &originTable() const { return m_def.originTable; }
    const QString &originColumn() const { return m_def.originColumn; }
    // "table.column": the provider's origin until someone writes another.
    QString origin() const;
    void setOrigin(const QString &v)
    {
        m_origin = v;
        m_originSet = true;
    }
    // The characters an editor of this field accepts; '' leaves it to the type.
    const QString &validChars() const { return m_validChars; }
    void setValidChars(const QString &v) { m_validChars = v; }
    // The field of the same row whose text goes with this one (a code's name).
    const QString &lookupResultField() const { return m_lookupResultField; }
    void setLookupResultField(const QString &v) { m_lookupResultField = v; }

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool v) { m_readOnly = v; }
    bool required() const { return m_required; }
    void setRequired(bool v) { m_required = v; }
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_def.name : m_displayLabel; }
    void setDisplayLabel(const QString &v) { m_displayLabel = v; }
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &v) { m_displayFormat = v; }
    const QString &editFormat() const { return m_editFormat; }
    void setEditFormat(const QString &v) { m_editFormat = v; }
    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int v) { m_displayWidth = v; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 v) { m_tag = v; }

    // The current row's value; NULL when the dataset has no current row.
    const Variant &value() const;
    void setValue(const Variant &v);
    bool isNull() const { return value().isNull(); }
    void clear() { setValue(Variant()); }
    // The value as last read from the server (NULL for an inserted row).
    Variant oldValue() const;

    // Readers give ''/0/False for NULL; writers convert to the field's type
    // and refuse a text that does not read as one.
    QString asString() const;
    void setAsString(const QString &v);
    int asInteger() const;
    void setAsInteger(int v) { setValue(Variant(v)); }
    qint64 asLargeInt() const;
    void setAsLargeInt(qint64 v) { setValue(Variant(v)); }
    double asFloat() const;
    void setAsFloat(double v) { setValue(Variant(v)); }
    bool asBoolean() const;
    void setAsBoolean(bool v) { setValue(Variant(v)); }
    double asDateTime() const;  // days since 1899-12-30
    void setAsDateTime(double days) { setValue(Variant(DateTime{days})); }
    double asCurrency() const;
    void setAsCurrency(double v) { setValue(Variant::fromCurrency(v)); }

    // Display and edit texts go through OnGetText when it is set, else the
    // display or edit format; setText goes through OnSetText when it is set.
    QString displayText() const;
    QString text() const;
    void setText(const QString &text);

    // Converts a value to what this field stores; throws DataSetError when it
    // cannot be read as the field's type.
    Variant coerce(const Variant &v) const;

    FieldNotify OnChange;
    FieldNotify OnValidate;
    FieldGetText OnGetText;
    FieldSetText OnSetText;

private:
    friend class DataSet;
    QString formatted(const QString &format) const;

    DataSet &m_dataSet;
    int m_index;
    FieldDef m_def;
    bool m_readOnly;
    bool m_required;
    bool m_visible = true;
    int m_displayWidth = 0;
    qint64 m_tag = 0;
    QString m_displayLabel;
    QString m_displayFormat;
    QString m_editFormat;
    QString m_origin;
    bool m_originSet = false;
    QString m_validChars;
    QString m_lookupResultField;
};

// Detaches an event slot for the guard's lifetime and puts it back on every
// path out, exceptions included.
template<class Slot>
class SlotSuspend {
public:
    explicit SlotSuspend(Slot &slot) : m_slot(slot), m_saved(std::exchange(slot, Slot())) {}
    ~SlotSuspend() { m_slot = std::move(m_saved); }
    SlotSuspend(const SlotSuspend &) = delete;
    SlotSuspend &operator=(const SlotSuspend &) = delete;

private:
    Slot &m_slot;
    Slot m_saved;
};

// Writes without the field's change and validate handlers.
class FieldEventSuspend {
public:
    explicit FieldEventSuspend(Field &f) : m_change(f.OnChange), m_validate(f.OnValidate) {}

private:
    SlotSuspend<FieldNotify> m_change;
    SlotSuspend<FieldNotify> m_validate;
};

// Formats a number with a picture such as "#,##0.00" or "0.####" (sections for
// positive;negative;zero), and a day number with a date picture such as
// "yyyy-mm-dd hh:nn".
QString formatFloat(const QString &format, double v);
QString formatDateTime(const QString &format, double days);
// A date picture that shows only a time of day ("hh:nn:ss"): a field shown so
// holds hours on the empty date, where midnight is a time like any other.
bool isTimeOfDayFormat(const QString &format);

// Half away from zero through the shortest decimal text of v.
double roundToScale(double v, int scale);

}  // namespace db
