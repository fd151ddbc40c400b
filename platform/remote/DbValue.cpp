/*
 * Maps single values and parameter lists between the database type and the message type. The list
 * functions apply the single-value ones item by item, so both follow the same type mapping. The
 * way back accepts more than the way out produces: enums and structs are reduced to plain values,
 * and what has no mapping raises an Error.
 */
#include "platform/remote/DbValue.h"

namespace remote {

Value toWire(const db::Variant &v)
{
    switch (v.type()) {
    case db::VarType::Null: return Value::null();
    case db::VarType::Bool: return Value::boolean(v.toBool());
    case db::VarType::Int: return Value::integer(v.toInt());
    case db::VarType::Int64: return Value::int64(v.toInt64());
    case db::VarType::Double: return Value::real(v.toDouble());
    // Currency travels as its scaled integer and DateTime as its day number, so neither is rounded
    // or reformatted on the way.
    case db::VarType::Currency: return Value::currency(v.toCurrency().scaled);
    case db::VarType::DateTime: return Value::dateTime(v.toDateTime().days);
    case db::VarType::String: return Value::string(*v.stringPtr());
    case db::VarType::Bytes: return Value::binary(v.toBytes());
    }
    return Value::null();
}

db::Variant fromWire(const Value &v)
{
    const Value &x = v.inner();
    switch (x.type()) {
    case Type::Null: return {};
    case Type::Boolean: return db::Variant(x.toBool());
    case Type::Integer: return db::Variant(int(x.toInt()));
    case Type::Int64: return db::Variant(qint64(x.toInt64()));
    case Type::Double: return db::Variant(x.toDouble());
    case Type::Currency: return db::Variant(db::Currency{x.toCurrency()});
    case Type::DateTime: return db::Variant(db::DateTime{x.toDateTime()});
    case Type::String: return db::Variant(x.toString());
    case Type::Binary: return db::Variant(x.toBinary());
    case Type::Enum: return db::Variant(x.toEnum().name);
    case Type::Struct:
        // The field may itself be a Variant or another struct, hence the recursion. Without the
        // field, control leaves the switch and reaches the throw below, as it does for an array.
        if (const Value *inner = findParam(x.toStruct().fields, QStringLiteral("Value")))
            return fromWire(*inner);
        break;
    default: break;
    }
    throw Error(ErrorKind::Server, QStringLiteral("A parameter of type %1 cannot be bound").arg(typeName(x.type())));
}

Value toWireParams(const std::vector<db::Variant> &values)
{
    QList<Value> items;
    items.reserve(qsizetype(values.size()));
    // Each item gets its own Variant wrapper, which fromWire takes off again: 7 and "a" become an
    // array of two Variants holding an Integer and a String.
    for (const db::Variant &v : values)
        items.append(Value::variant(toWire(v)));
    return Value::array(QStringLiteral("Variant"), items);
}

std::vector<db::Variant> fromWireParams(const Value &v)
{
    const Value &x = v.inner();
    std::vector<db::Variant> out;
    // Null and an empty array both give an empty list; a single bare value is refused below.
    if (x.isNull())
        return out;
    if (x.type() != Type::Array)
        throw Error(ErrorKind::Server,
                    QStringLiteral("Parameters must be an array of values, not %1").arg(typeName(x.type())));
    out.reserve(size_t(x.toArray().items.size()));
    for (const Value &item : x.toArray().items)
        out.push_back(fromWire(item));
    return out;
}

} // namespace remote
