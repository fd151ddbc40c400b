/*
 * Packs dataset changes into protocol values and unpacks them again, and converts date-times to
 * and from day counts. DeltaArray turns its items into struct values and rebuilds them one by one
 * in the same order, so one bad item fails the whole array. The checks here raise Protocol errors.
 * TypeMap in the header calls the array and enum conversions, while the date helpers stand apart
 * from them.
 */
#include "platform/remote/LarkSrvTypes.h"

#include <cmath>

namespace remote {

namespace {

const QString kDeltaToApply = QStringLiteral("DeltaToApply");

// The lookup sits inside the try so that a missing field is wrapped like one that read rejects.
// Either way the error leaves as Protocol, whatever its kind was.
template <class T, class Read>
T readField(const ParamList &fields, const QString &name, Read read)
{
    try {
        const Value *v = findParam(fields, name);
        if (!v)
            throw Error(ErrorKind::Protocol, QStringLiteral("Field not found"));
        return read(*v);
    } catch (const Error &e) {
        // A single arg call with three strings fills the markers in one pass, so a "%3" inside the
        // nested message stays plain text.
        throw Error(ErrorKind::Protocol,
                    QStringLiteral("Exception \"%1\" with message \"%2\" happens during reading field \"%3\".")
                        .arg(e.className(), e.message(), name));
    }
}

[[noreturn]] void outOfBounds(int index)
{
    throw Error(ErrorKind::Protocol, QStringLiteral("Array index out of bounds (%1)").arg(index));
}

} // namespace

Value DeltaToApply::toValue() const
{
    // Alphabetical order of the field names, as the other end has always written them.
    return Value::structure(kDeltaToApply, {
        {QStringLiteral("CommandText"), Value::string(CommandText)},
        {QStringLiteral("DataAlias"), Value::string(DataAlias)},
        {QStringLiteral("DataDelta"), Value::binary(DataDelta)},
        {QStringLiteral("DataName"), Value::string(DataName)},
        {QStringLiteral("JoinField"), Value::string(JoinField)},
        {QStringLiteral("KeyField"), Value::string(KeyField)},
        {QStringLiteral("ProviderName"), Value::string(ProviderName)},
        {QStringLiteral("UpdateField"), Value::string(UpdateField)},
    });
}

// Fields may come in any order and extra ones are ignored. All eight must be present: a null
// DataDelta is accepted, a missing one is not.
DeltaToApply DeltaToApply::fromValue(const Value &value)
{
    if (value.type() != Type::Struct)
        throw Error(ErrorKind::Protocol, QStringLiteral("DeltaToApply expected, got %1").arg(typeName(value.type())));
    const ParamList &f = value.toStruct().fields;
    const auto str = [](const Value &v) { return v.toString(); };
    DeltaToApply d;
    d.ProviderName = readField<QString>(f, QStringLiteral("ProviderName"), str);
    // An absent binary stream reads as an empty one, the way the stream is created on first read.
    d.DataDelta = readField<QByteArray>(f, QStringLiteral("DataDelta"),
                                        [](const Value &v) { return v.isNull() ? QByteArray() : v.toBinary(); });
    d.DataName = readField<QString>(f, QStringLiteral("DataName"), str);
    d.DataAlias = readField<QString>(f, QStringLiteral("DataAlias"), str);
    d.CommandText = readField<QString>(f, QStringLiteral("CommandText"), str);
    d.KeyField = readField<QString>(f, QStringLiteral("KeyField"), str);
    d.UpdateField = readField<QString>(f, QStringLiteral("UpdateField"), str);
    d.JoinField = readField<QString>(f, QStringLiteral("JoinField"), str);
    return d;
}

DeltaToApply &DeltaArray::Items(int index)
{
    if (index < 0 || index >= Count())
        outOfBounds(index);
    return m_items[index];
}

const DeltaToApply &DeltaArray::Items(int index) const
{
    if (index < 0 || index >= Count())
        outOfBounds(index);
    return m_items[index];
}

// The reference points into m_items, so a later Add, Delete or Clear can invalidate it.
DeltaToApply &DeltaArray::Add()
{
    m_items.append(DeltaToApply{});
    return m_items.last();
}

DeltaToApply &DeltaArray::Add(const DeltaToApply &item)
{
    m_items.append(item);
    return m_items.last();
}

// Later items move down one place: after Delete(0), the former Items(1) is Items(0).
void DeltaArray::Delete(int index)
{
    if (index < 0 || index >= Count())
        outOfBounds(index);
    m_items.removeAt(index);
}

Value DeltaArray::toValue() const
{
    QList<Value> items;
    items.reserve(m_items.size());
    for (const DeltaToApply &d : m_items)
        items.append(d.toValue());
    return Value::array(kDeltaToApply, items);
}

DeltaArray DeltaArray::fromValue(const Value &value)
{
    DeltaArray a;
    for (const Value &item : value.toArray().items)
        a.Add(DeltaToApply::fromValue(item));
    return a;
}

// A new enumerator needs its own case here and a match in enumParamsFromName; without the case it
// would be written as NewValue.
QString enumParamsName(EnumParams value)
{
    switch (value) {
    case EnumParams::NewValue: break;
    }
    return QStringLiteral("NewValue");
}

EnumParams enumParamsFromName(const QString &name)
{
    if (name == QLatin1String("NewValue"))
        return EnumParams::NewValue;
    throw Error(ErrorKind::Protocol, QStringLiteral("Unknown EnumParams value \"%1\"").arg(name));
}

namespace {
const QDateTime kEpoch(QDate(1899, 12, 30), QTime(0, 0));
}

// The fraction counts forward from midnight even before the epoch, so it is subtracted from a
// negative day: 1899-12-29 06:00 is day -1 and a quarter, giving -1.25.
double toDays(const QDateTime &dateTime)
{
    // Local wall-clock time, as the date-times of the business data are kept.
    const QDateTime local = dateTime.toLocalTime();
    const qint64 days = kEpoch.date().daysTo(local.date());
    const double fraction = local.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime fromDays(double days)
{
    // The cast truncates toward zero, which undoes toDays: -1.25 splits into day -1 and 0.25, or
    // 06:00 on 1899-12-29. Rounding down would pick day -2.
    const qint64 whole = qint64(days);
    const double fraction = std::abs(days - double(whole));
    const QDate date = kEpoch.date().addDays(whole);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(std::llround(fraction * 86400000.0)) % 86400000));
}

} // namespace remote
