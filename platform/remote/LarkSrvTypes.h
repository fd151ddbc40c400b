#pragma once

#include "platform/remote/RemoteValue.h"

#include <QDateTime>

namespace remote {

// One dataset's changes, as the apply path packs them.
struct DeltaToApply
{
    QString ProviderName;
    QByteArray DataDelta;
    QString DataName;
    QString DataAlias;
    QString CommandText;
    QString KeyField;
    QString UpdateField;
    QString JoinField;

    Value toValue() const;
    // Reads the fields by name; a missing or mistyped field raises the
    // "happens during reading field" error naming it.
    static DeltaToApply fromValue(const Value &value);
    bool operator==(const DeltaToApply &) const = default;
};

class DeltaArray
{
public:
    int Count() const { return int(m_items.size()); }
    // Out-of-range indexes raise "Array index out of bounds".
    DeltaToApply &Items(int index);
    const DeltaToApply &Items(int index) const;
    DeltaToApply &Add();
    DeltaToApply &Add(const DeltaToApply &item);
    void Delete(int index);
    void Clear() { m_items.clear(); }

    Value toValue() const;
    static DeltaArray fromValue(const Value &value);
    bool operator==(const DeltaArray &) const = default;

private:
    QList<DeltaToApply> m_items;
};

enum class EnumParams { NewValue };
QString enumParamsName(EnumParams value);
EnumParams enumParamsFromName(const QString &name);

// Type tokens of the interface table and the C++ type each stands for.
namespace t {
struct None; struct String; struct AnsiString; struct Integer; struct Boolean; struct DateTime;
struct Binary; struct Variant; struct DeltaArrayType; struct EnumParamsType;
} // namespace t

template <class Tag> struct TypeMap;

template <> struct TypeMap<t::None> { using Cpp = void; static constexpr Type wire = Type::Null; };
template <> struct TypeMap<t::String>
{
    using Cpp = QString;
    static constexpr Type wire = Type::String;
    static Value to(const Cpp &v) { return Value::string(v); }
    static Cpp from(const Value &v) { return v.toString(); }
};
// Kept apart from String for the table's sake only: both travel as UTF-8 text.
template <> struct TypeMap<t::AnsiString> : TypeMap<t::String> {};
template <> struct TypeMap<t::Integer>
{
    using Cpp = int;
    static constexpr Type wire = Type::Integer;
    static Value to(Cpp v) { return Value::integer(v); }
    static Cpp from(const Value &v) { return v.toInt(); }
};
template <> struct TypeMap<t::Boolean>
{
    using Cpp = bool;
    static constexpr Type wire = Type::Boolean;
    static Value to(Cpp v) { return Value::boolean(v); }
    static Cpp from(const Value &v) { return v.toBool(); }
};
// Days since 1899-12-30, the convention of the dataset layer.
template <> struct TypeMap<t::DateTime>
{
    using Cpp = double;
    static constexpr Type wire = Type::DateTime;
    static Value to(Cpp v) { return Value::dateTime(v); }
    static Cpp from(const Value &v) { return v.toDateTime(); }
};
template <> struct TypeMap<t::Binary>
{
    using Cpp = QByteArray;
    static constexpr Type wire = Type::Binary;
    static Value to(const Cpp &v) { return Value::binary(v); }
    static Cpp from(const Value &v) { return v.toBinary(); }
};
template <> struct TypeMap<t::Variant>
{
    using Cpp = Value;
    static constexpr Type wire = Type::Variant;
    static Value to(const Cpp &v) { return Value::variant(v); }
    static Cpp from(const Value &v) { return v.inner(); }
};
template <> struct TypeMap<t::DeltaArrayType>
{
    using Cpp = DeltaArray;
    static constexpr Type wire = Type::Array;
    static Value to(const Cpp &v) { return v.toValue(); }
    static Cpp from(const Value &v) { return DeltaArray::fromValue(v); }
};
template <> struct TypeMap<t::EnumParamsType>
{
    using Cpp = EnumParams;
    static constexpr Type wire = Type::Enum;
    static Value to(Cpp v) { return Value::enumeration(QStringLiteral("EnumParams"), enumParamsName(v)); }
    static Cpp from(const Value &v) { return enumParamsFromName(v.toEnum().name); }
};

// Date-time helpers for callers that hold a QDateTime.
double toDays(const QDateTime &dateTime);
QDateTime fromDays(double days);

} // namespace remote
