#include "platform/remote/Message.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>

#include <limits>

namespace remote {

namespace {

// Message kinds under key "k".
constexpr int kRequestKind = 1;
constexpr int kResponseKind = 2;
// Nesting deeper than this is refused rather than risking the reader's stack.
constexpr int kMaxDepth = 32;
// The values one message may hold. A value takes two bytes on the wire but
// tens in memory, so without a bound a modest frame of empty values would
// cost its reader many times its size. Packets and deltas travel as one
// binary value each, so real messages stay far below this.
constexpr qint64 kMaxValues = 262144;

[[noreturn]] void malformed(const QString &what)
{
    throw Error(ErrorKind::Protocol, QStringLiteral("Malformed message: %1").arg(what));
}

void writeValue(QCborStreamWriter &w, const Value &v);

void writeParams(QCborStreamWriter &w, const ParamList &params)
{
    w.startArray(params.size());
    for (const Param &p : params) {
        w.startArray(2);
        w.append(p.name);
        writeValue(w, p.value);
        w.endArray();
    }
    w.endArray();
}

// A value is [type] for null and [type, payload...] otherwise.
void writeValue(QCborStreamWriter &w, const Value &v)
{
    const auto code = static_cast<quint64>(v.type());
    switch (v.type()) {
    case Type::Null:
        w.startArray(1);
        w.append(code);
        break;
    case Type::Boolean:
        w.startArray(2);
        w.append(code);
        w.append(v.toBool());
        break;
    case Type::Integer:
    case Type::Int64:
        w.startArray(2);
        w.append(code);
        w.append(qint64(v.toInt64()));
        break;
    case Type::Currency:
        w.startArray(2);
        w.append(code);
        w.append(qint64(v.toCurrency()));
        break;
    case Type::Double:
        w.startArray(2);
        w.append(code);
        w.append(v.toDouble());
        break;
    case Type::DateTime:
        w.startArray(2);
        w.append(code);
        w.append(v.toDateTime());
        break;
    case Type::String:
        w.startArray(2);
        w.append(code);
        w.append(v.toString());
        break;
    case Type::Binary:
        w.startArray(2);
        w.append(code);
        w.append(v.toBinary());
        break;
    case Type::Struct:
        w.startArray(3);
        w.append(code);
        w.append(v.toStruct().typeName);
        writeParams(w, v.toStruct().fields);
        break;
    case Type::Array: {
        const ArrayData &a = v.toArray();
        w.startArray(3);
        w.append(code);
        w.append(a.elementType);
        w.startArray(a.items.size());
        for (const Value &item : a.items)
            writeValue(w, item);
        w.endArray();
        break;
    }
    case Type::Enum:
        w.startArray(3);
        w.append(code);
        w.append(v.toEnum().typeName);
        w.append(v.toEnum().name);
        break;
    case Type::Variant:
        w.startArray(2);
        w.append(code);
        writeValue(w, v.inner());
        break;
    }
    w.endArray();
}

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : r(bytes), size(bytes.size()) {}

    void expectEnd()
    {
        check();
        if (r.currentOffset() != size)
            malformed(QStringLiteral("trailing data"));
    }

    void check()
    {
        if (r.lastError() != QCborError::NoError)
            malformed(r.lastError().toString());
    }

    void enterArray(qsizetype expected = -1)
    {
        check();
        if (!r.isArray())
            malformed(QStringLiteral("array expected"));
        if (expected >= 0 && (!r.isLengthKnown() || qsizetype(r.length()) != expected))
            malformed(QStringLiteral("array of %1 expected").arg(expected));
        if (!r.enterContainer())
            malformed(QStringLiteral("cannot enter array"));
    }

    void leave()
    {
        check();
        if (r.hasNext())
            malformed(QStringLiteral("unexpected extra item"));
        if (!r.leaveContainer())
            malformed(QStringLiteral("cannot leave container"));
    }

    bool more()
    {
        check();
        return r.hasNext();
    }

    qint64 readInt()
    {
        check();
        if (!r.isInteger())
            malformed(QStringLiteral("integer expected"));
        const qint64 v = r.toInteger();
        r.next();
        return v;
    }

    quint64 readUnsigned()
    {
        check();
        if (!r.isUnsignedInteger())
            malformed(QStringLiteral("unsigned integer expected"));
        const quint64 v = r.toUnsignedInteger();
        r.next();
        return v;
    }

    double readDouble()
    {
        check();
        double v = 0;
        if (r.isDouble())
            v = r.toDouble();
        else if (r.isFloat())
            v = r.toFloat();
        else if (r.isFloat16())
            v = float(r.toFloat16());
        else
            malformed(QStringLiteral("floating-point number expected"));
        r.next();
        return v;
    }

    bool readBool()
    {
        check();
        if (!r.isBool())
            malformed(QStringLiteral("boolean expected"));
        const bool v = r.toBool();
        r.next();
        return v;
    }

    QString readString()
    {
        check();
        if (!r.isString())
            malformed(QStringLiteral("text expected"));
        QString out;
        auto chunk = r.readString();
        while (chunk.status == QCborStreamReader::Ok) {
            out += chunk.data;
            chunk = r.readString();
        }
        if (chunk.status == QCborStreamReader::Error)
            malformed(r.lastError().toString());
        return out;
    }

    QByteArray readBytes()
    {
        check();
        if (!r.isByteArray())
            malformed(QStringLiteral("byte string expected"));
        QByteArray out;
        auto chunk = r.readByteArray();
        while (chunk.status == QCborStreamReader::Ok) {
            out += chunk.data;
            chunk = r.readByteArray();
        }
        if (chunk.status == QCborStreamReader::Error)
            malformed(r.lastError().toString());
        return out;
    }

    void skip()
    {
        check();
        if (!r.next())
            malformed(QStringLiteral("cannot skip item"));
    }

    void countValue()
    {
        if (++built > kMaxValues)
            malformed(QStringLiteral("more than %1 values").arg(kMaxValues));
    }

    ParamList readParams(int depth)
    {
        ParamList params;
        enterArray();
        while (more()) {
            countValue();
            enterArray(2);
            Param p;
            p.name = readString();
            p.value = readValue(depth);
            leave();
            params.append(std::move(p));
        }
        leave();
        return params;
    }

    Value readValue(int depth)
    {
        if (depth > kMaxDepth)
            malformed(QStringLiteral("nesting too deep"));
        countValue();
        enterArray();
        if (!more())
            malformed(QStringLiteral("value without type"));
        const quint64 code = readUnsigned();
        Value v;
        switch (static_cast<Type>(code)) {
        case Type::Null: break;
        case Type::Boolean: v = Value::boolean(readBool()); break;
        case Type::Integer: {
            const qint64 i = readInt();
            if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
                malformed(QStringLiteral("integer out of range"));
            v = Value::integer(std::int32_t(i));
            break;
        }
        case Type::Int64: v = Value::int64(readInt()); break;
        case Type::Currency: v = Value::currency(readInt()); break;
        case Type::Double: v = Value::real(readDouble()); break;
        case Type::DateTime: v = Value::dateTime(readDouble()); break;
        case Type::String: v = Value::string(readString()); break;
        case Type::Binary: v = Value::binary(readBytes()); break;
        case Type::Struct: {
            const QString name = readString();
            v = Value::structure(name, readParams(depth + 1));
            break;
        }
        case Type::Array: {
            const QString element = readString();
            QList<Value> items;
            enterArray();
            while (more())
                items.append(readValue(depth + 1));
            leave();
            v = Value::array(element, items);
            break;
        }
        case Type::Enum: {
            const QString name = readString();
            v = Value::enumeration(name, readString());
            break;
        }
        case Type::Variant: v = Value::variant(readValue(depth + 1)); break;
        default: malformed(QStringLiteral("unknown value type %1").arg(code));
        }
        leave();
        return v;
    }

    // The top level is a map with text keys; unknown keys are skipped so that a
    // later minor addition does not break an older reader.
    template <class F> void readMap(F &&onKey)
    {
        check();
        if (!r.isMap() || !r.enterContainer())
            malformed(QStringLiteral("map expected"));
        while (more()) {
            const QString key = readString();
            if (!onKey(key))
                skip();
        }
        leave();
        expectEnd();
    }

    QCborStreamReader r;
    qint64 size;
    qint64 built = 0;
};

void checkHeader(int version, int kind, int expectedKind)
{
    if (version != kMessageVersion)
        malformed(QStringLiteral("unsupported version %1").arg(version));
    if (kind != expectedKind)
        malformed(QStringLiteral("unexpected message kind %1").arg(kind));
}

// A little above the encoded size: a large message is then written into one
// buffer instead of being copied each time the buffer grows.
qsizetype encodedSizeHint(const Value &v);

qsizetype encodedSizeHint(const ParamList &params)
{
    qsizetype n = 128;
    for (const Param &p : params)
        n += p.name.size() + 8 + encodedSizeHint(p.value);
    return n;
}

qsizetype encodedSizeHint(const Value &v)
{
    switch (v.type()) {
    case Type::Binary: return v.toBinary().size() + 16;
    case Type::String: return v.toString().size() * 3 + 16;
    case Type::Variant: return encodedSizeHint(v.inner()) + 16;
    case Type::Array: {
        qsizetype n = 32;
        for (const Value &item : v.toArray().items)
            n += encodedSizeHint(item);
        return n;
    }
    case Type::Struct: return v.toStruct().typeName.size() + encodedSizeHint(v.toStruct().fields);
    default: return 32;
    }
}

} // namespace

QByteArray encodeRequest(const Request &q)
{
    QByteArray out;
    out.reserve(encodedSizeHint(q.params) + q.service.size() + q.operation.size() + q.library.size());
    QCborStreamWriter w(&out);
    w.startMap(8);
    w.append(QLatin1String("v"));
    w.append(quint64(kMessageVersion));
    w.append(QLatin1String("k"));
    w.append(quint64(kRequestKind));
    w.append(QLatin1String("id"));
    w.append(q.id);
    w.append(QLatin1String("client"));
    w.append(q.clientId.toRfc4122());
    w.append(QLatin1String("lib"));
    w.append(q.library);
    w.append(QLatin1String("svc"));
    w.append(q.service);
    w.append(QLatin1String("op"));
    w.append(q.operation);
    w.append(QLatin1String("params"));
    writeParams(w, q.params);
    w.endMap();
    return out;
}

QByteArray encodeResponse(const Response &a)
{
    QByteArray out;
    out.reserve(encodedSizeHint(a.params) + a.errorText.size() * 3);
    QCborStreamWriter w(&out);
    const bool failed = a.error != ErrorKind::None;
    w.startMap(failed ? 6 : 4);
    w.append(QLatin1String("v"));
    w.append(quint64(kMessageVersion));
    w.append(QLatin1String("k"));
    w.append(quint64(kResponseKind));
    w.append(QLatin1String("id"));
    w.append(a.id);
    if (failed) {
        w.append(QLatin1String("err"));
        w.append(quint64(a.error));
        w.append(QLatin1String("code"));
        w.append(qint64(a.sqlCode));
        w.append(QLatin1String("text"));
        w.append(a.errorText);
    } else {
        w.append(QLatin1String("params"));
        writeParams(w, a.params);
    }
    w.endMap();
    return out;
}

Request decodeRequest(const QByteArray &bytes)
{
    Reader rd(bytes);
    Request q;
    int version = -1, kind = -1;
    bool hasId = false;
    q.library.clear();
    rd.readMap([&](const QString &key) {
        if (key == QLatin1String("v")) version = int(rd.readUnsigned());
        else if (key == QLatin1String("k")) kind = int(rd.readUnsigned());
        else if (key == QLatin1String("id")) { q.id = rd.readUnsigned(); hasId = true; }
        else if (key == QLatin1String("client")) {
            const QByteArray raw = rd.readBytes();
            if (raw.size() != 16)
                malformed(QStringLiteral("client id of %1 bytes").arg(raw.size()));
            q.clientId = QUuid::fromRfc4122(raw);
        }
        else if (key == QLatin1String("lib")) q.library = rd.readString();
        else if (key == QLatin1String("svc")) q.service = rd.readString();
        else if (key == QLatin1String("op")) q.operation = rd.readString();
        else if (key == QLatin1String("params")) q.params = rd.readParams(0);
        else return false;
        return true;
    });
    checkHeader(version, kind, kRequestKind);
    if (!hasId || q.clientId.isNull() || q.service.isEmpty() || q.operation.isEmpty())
        malformed(QStringLiteral("request without id, client, service or operation"));
    return q;
}

Response decodeResponse(const QByteArray &bytes)
{
    Reader rd(bytes);
    Response a;
    int version = -1, kind = -1;
    bool hasId = false;
    rd.readMap([&](const QString &key) {
        if (key == QLatin1String("v")) version = int(rd.readUnsigned());
        else if (key == QLatin1String("k")) kind = int(rd.readUnsigned());
        else if (key == QLatin1String("id")) { a.id = rd.readUnsigned(); hasId = true; }
        else if (key == QLatin1String("err")) {
            const quint64 e = rd.readUnsigned();
            a.error = e >= 1 && e <= quint64(ErrorKind::Timeout) ? ErrorKind(e) : ErrorKind::Server;
        }
        else if (key == QLatin1String("code")) a.sqlCode = int(rd.readInt());
        else if (key == QLatin1String("text")) a.errorText = rd.readString();
        else if (key == QLatin1String("params")) a.params = rd.readParams(0);
        else return false;
        return true;
    });
    checkHeader(version, kind, kResponseKind);
    if (!hasId)
        malformed(QStringLiteral("answer without id"));
    return a;
}

QByteArray encodeValue(const Value &value)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    writeValue(w, value);
    return out;
}

Value decodeValue(const QByteArray &bytes)
{
    Reader rd(bytes);
    Value v = rd.readValue(0);
    rd.expectEnd();
    return v;
}

} // namespace remote
