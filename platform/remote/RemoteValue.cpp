/*
 * Builds typed wire values, reads them back strictly by type, and finds named parameters in lists
 * of them. The factories set the type tag and the stored alternative together, and the accessors
 * test the tag through expect before they read, so a mismatch surfaces as a Protocol error.
 * Structs, arrays, enums and wrapped values sit behind shared pointers to const data, so a copied
 * Value shares them with its source.
 */
#include "platform/remote/RemoteValue.h"

#include <limits>

namespace remote {

QString typeName(Type type)
{
    // Indexed by the number of Type, so the order must follow the enum. A number beyond the table,
    // such as 13, gives "type 13".
    static const char *const names[] = {"null", "boolean", "integer", "int64", "double", "currency",
                                        "datetime", "string", "binary", "struct", "array", "enum",
                                        "variant"};
    const auto i = static_cast<std::size_t>(type);
    return i < std::size(names) ? QString::fromLatin1(names[i]) : QStringLiteral("type %1").arg(i);
}

// m_utf8 is made from the member, since the argument has been moved from by then. This relies on
// m_message being declared before m_utf8.
Error::Error(ErrorKind kind, QString message, int sqlCode)
    : m_kind(kind), m_sqlCode(sqlCode), m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

void Error::setMessage(const QString &message)
{
    // Both copies change together so that what() matches message(). A pointer taken from what()
    // earlier is no longer valid.
    m_message = message;
    m_utf8 = message.toUtf8();
}

QString Error::className() const
{
    switch (m_kind) {
    case ErrorKind::Server: return QStringLiteral("EServerError");
    case ErrorKind::Sql: return QStringLiteral("ESqlError");
    case ErrorKind::SessionNotFound: return QStringLiteral("ESessionNotFound");
    case ErrorKind::NotImplemented: return QStringLiteral("ENotImplemented");
    case ErrorKind::Protocol: return QStringLiteral("EProtocolError");
    case ErrorKind::Connection: return QStringLiteral("EConnectionError");
    case ErrorKind::Timeout: return QStringLiteral("ETimeoutError");
    case ErrorKind::None: break;
    }
    return QStringLiteral("ERemoteError");
}

Value Value::boolean(bool v) { Value r; r.m_type = Type::Boolean; r.m_data = v; return r; }
// Stored as 64 bits so that toInt64 reads Integer and Int64 alike. The tag still tells them apart:
// integer(5) and int64(5) are not equal.
Value Value::integer(std::int32_t v) { Value r; r.m_type = Type::Integer; r.m_data = std::int64_t(v); return r; }
Value Value::int64(std::int64_t v) { Value r; r.m_type = Type::Int64; r.m_data = v; return r; }
Value Value::real(double v) { Value r; r.m_type = Type::Double; r.m_data = v; return r; }
// Takes the scaled count, not the amount: 12.5 is passed as 125000.
Value Value::currency(std::int64_t v) { Value r; r.m_type = Type::Currency; r.m_data = v; return r; }
Value Value::dateTime(double v) { Value r; r.m_type = Type::DateTime; r.m_data = v; return r; }
Value Value::string(const QString &v) { Value r; r.m_type = Type::String; r.m_data = v; return r; }
Value Value::binary(const QByteArray &v) { Value r; r.m_type = Type::Binary; r.m_data = v; return r; }

Value Value::structure(const QString &typeName, const ParamList &fields)
{
    Value r;
    r.m_type = Type::Struct;
    r.m_data = std::make_shared<const StructData>(StructData{typeName, fields});
    return r;
}

Value Value::array(const QString &elementType, const QList<Value> &items)
{
    Value r;
    r.m_type = Type::Array;
    r.m_data = std::make_shared<const ArrayData>(ArrayData{elementType, items});
    return r;
}

Value Value::enumeration(const QString &typeName, const QString &name)
{
    Value r;
    r.m_type = Type::Enum;
    r.m_data = std::make_shared<const EnumData>(EnumData{typeName, name});
    return r;
}

Value Value::variant(const Value &inner)
{
    // A variant is not wrapped a second time, so one step through inner() reaches a value that is
    // not a variant.
    if (inner.type() == Type::Variant)
        return inner;
    Value r;
    r.m_type = Type::Variant;
    r.m_data = std::make_shared<const Value>(inner);
    return r;
}

void Value::expect(Type t) const
{
    if (m_type != t)
        throw Error(ErrorKind::Protocol,
                    QStringLiteral("Expected %1, got %2").arg(typeName(t), typeName(m_type)));
}

bool Value::toBool() const { expect(Type::Boolean); return std::get<bool>(m_data); }

std::int32_t Value::toInt() const
{
    const std::int64_t v = toInt64();
    // An Int64 is accepted as long as it fits: 2147483647 passes, 2147483648 throws.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw Error(ErrorKind::Protocol, QStringLiteral("Integer out of range: %1").arg(v));
    return std::int32_t(v);
}

std::int64_t Value::toInt64() const
{
    // Integer passes at once; any other type must be Int64, and the error names that type as the
    // expected one.
    if (m_type != Type::Integer)
        expect(Type::Int64);
    return std::get<std::int64_t>(m_data);
}

double Value::toDouble() const { expect(Type::Double); return std::get<double>(m_data); }
std::int64_t Value::toCurrency() const { expect(Type::Currency); return std::get<std::int64_t>(m_data); }
double Value::toDateTime() const { expect(Type::DateTime); return std::get<double>(m_data); }
QString Value::toString() const { expect(Type::String); return std::get<QString>(m_data); }
QByteArray Value::toBinary() const { expect(Type::Binary); return std::get<QByteArray>(m_data); }

const StructData &Value::toStruct() const
{
    expect(Type::Struct);
    return *std::get<std::shared_ptr<const StructData>>(m_data);
}

const ArrayData &Value::toArray() const
{
    expect(Type::Array);
    return *std::get<std::shared_ptr<const ArrayData>>(m_data);
}

const EnumData &Value::toEnum() const
{
    expect(Type::Enum);
    return *std::get<std::shared_ptr<const EnumData>>(m_data);
}

const Value &Value::inner() const
{
    // An unwrapped value returns itself, so a caller need not ask first. The reference lies in
    // this Value or in data it shares, so it must not outlive it.
    if (m_type != Type::Variant)
        return *this;
    return *std::get<std::shared_ptr<const Value>>(m_data);
}

bool Value::operator==(const Value &o) const
{
    if (m_type != o.m_type)
        return false;
    switch (m_type) {
    case Type::Null: return true;
    // Types behind pointers are compared by content. The default branch would compare the pointers
    // and call two equal structs different.
    case Type::Struct: {
        const auto &a = toStruct(), &b = o.toStruct();
        return a.typeName == b.typeName && a.fields == b.fields;
    }
    case Type::Array: {
        const auto &a = toArray(), &b = o.toArray();
        return a.elementType == b.elementType && a.items == b.items;
    }
    case Type::Enum: return toEnum().typeName == o.toEnum().typeName && toEnum().name == o.toEnum().name;
    case Type::Variant: return inner() == o.inner();
    default: return m_data == o.m_data;
    }
}

const Value *findParam(const ParamList &params, const QString &name)
{
    // The first match wins. The pointer leads into the list and is good only until the list
    // changes.
    for (const Param &p : params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p.value;
    return nullptr;
}

const Value &requireParam(const ParamList &params, const QString &name)
{
    if (const Value *v = findParam(params, name))
        return *v;
    throw Error(ErrorKind::Protocol, QStringLiteral("Parameter \"%1\" is missing").arg(name));
}

void setParam(ParamList &params, const QString &name, const Value &value)
{
    for (Param &p : params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            // Only the value is replaced; the parameter keeps its place and the spelling of its
            // name.
            p.value = value;
            return;
        }
    params.append({name, value});
}

} // namespace remote
