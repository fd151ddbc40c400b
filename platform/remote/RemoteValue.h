#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <variant>

namespace remote {

// Wire types of a parameter. The numbers are written into every message, so
// they never change; new types take new numbers.
enum class Type : std::uint8_t {
    Null = 0,
    Boolean = 1,
    Integer = 2,
    Int64 = 3,
    Double = 4,
    Currency = 5,
    DateTime = 6,
    String = 7,
    Binary = 8,
    Struct = 9,
    Array = 10,
    Enum = 11,
    Variant = 12,
};

QString typeName(Type type);

// Kinds of failure an answer can carry; the numbers travel on the wire.
enum class ErrorKind : std::uint8_t {
    None = 0,
    Server = 1,
    Sql = 2,
    SessionNotFound = 3,
    NotImplemented = 4,
    Protocol = 5,
    // Raised by the client side only: the server could not be reached or went away.
    Connection = 6,
    Timeout = 7,
};

// Every failure of the remote layer, on either end. `className` names the kind
// the way the user's detail text shows it; `message` is the text as raised.
class Error : public std::exception
{
public:
    Error(ErrorKind kind, QString message, int sqlCode = 0);
    ErrorKind kind() const { return m_kind; }
    int sqlCode() const { return m_sqlCode; }
    const QString &message() const { return m_message; }
    void setMessage(const QString &message);
    QString className() const;
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    ErrorKind m_kind;
    int m_sqlCode;
    QString m_message;
    QByteArray m_utf8;
};

class Value;
struct Param;
using ParamList = QList<Param>;

struct StructData
{
    QString typeName;
    ParamList fields;
};

struct ArrayData
{
    QString elementType;
    QList<Value> items;
};

struct EnumData
{
    QString typeName;
    QString name;
};

// One typed value of a message. Date-times are days since 1899-12-30 (the
// dataset layer's convention); currency is an integer count of 1/10000.
class Value
{
public:
    Value() = default;
    static Value null() { return {}; }
    static Value boolean(bool v);
    static Value integer(std::int32_t v);
    static Value int64(std::int64_t v);
    static Value real(double v);
    static Value currency(std::int64_t tenThousandths);
    static Value dateTime(double days);
    static Value string(const QString &v);
    static Value binary(const QByteArray &v);
    static Value structure(const QString &typeName, const ParamList &fields);
    static Value array(const QString &elementType, const QList<Value> &items);
    static Value enumeration(const QString &typeName, const QString &name);
    static Value variant(const Value &inner);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }

    bool toBool() const;
    std::int32_t toInt() const;
    std::int64_t toInt64() const;
    double toDouble() const;
    std::int64_t toCurrency() const;
    double toDateTime() const;
    QString toString() const;
    QByteArray toBinary() const;
    const StructData &toStruct() const;
    const ArrayData &toArray() const;
    const EnumData &toEnum() const;
    const Value &inner() const;

    bool operator==(const Value &other) const;
    bool operator!=(const Value &other) const { return !(*this == other); }

private:
    Type m_type = Type::Null;
    std::variant<std::monostate, bool, std::int64_t, double, QString, QByteArray,
                 std::shared_ptr<const StructData>, std::shared_ptr<const ArrayData>,
                 std::shared_ptr<const EnumData>, std::shared_ptr<const Value>>
        m_data;

    void expect(Type t) const;
};

struct Param
{
    QString name;
    Value value;
    bool operator==(const Param &o) const { return name == o.name && value == o.value; }
};

// Lookup by name, ignoring case as the message readers of the other end do.
const Value *findParam(const ParamList &params, const QString &name);
const Value &requireParam(const ParamList &params, const QString &name);
void setParam(ParamList &params, const QString &name, const Value &value);

} // namespace remote
