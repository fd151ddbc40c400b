#include "platform/remote/Message.h"

#include "platform/db/DataPacket.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace remote {

namespace {

// Message kinds under key "k".
constexpr int kRequestKind = 1;
constexpr int kResponseKind = 2;
constexpr int kPartKind = 3;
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

// CBOR written straight into the message, definite lengths and the
// shortest heads throughout: a call's few small values cost a few stores each
// rather than a trip through a QIODevice per item.
class CborWriter
{
public:
    // Writes at the end of *out, which has its final size once the writer is gone.
    explicit CborWriter(QByteArray *out) : m_out(*out), m_used(out->size()) {}
    ~CborWriter() { m_out.truncate(m_used); }
    CborWriter(const CborWriter &) = delete;
    CborWriter &operator=(const CborWriter &) = delete;

    void startArray(quint64 count) { head(4, count); }
    void startMap(quint64 count) { head(5, count); }
    void endArray() {}
    void endMap() {}
    void append(quint64 v) { head(0, v); }
    void append(qint64 v)
    {
        if (v >= 0)
            head(0, quint64(v));
        else
            head(1, quint64(-1 - v));
    }
    void append(bool v) { *grow(1) = char(v ? 0xF5 : 0xF4); }
    void append(double v)
    {
        char *o = grow(9);
        o[0] = char(0xFB);
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        qToBigEndian(bits, o + 1);
    }
    void append(QLatin1String ascii)
    {
        head(3, quint64(ascii.size()));
        std::memcpy(grow(ascii.size()), ascii.data(), size_t(ascii.size()));
    }
    void append(const QString &text)
    {
        const qsizetype n = text.size();
        // The head's size depends on the UTF-8 length: the text is converted
        // behind the widest head and moved up when the head is shorter.
        char *o = grow(9 + 3 * n);
        const qsizetype size = db::toUtf8(text, o + 9, db::LoneSurrogate::QuestionMark);
        const int h = headBytes(quint64(size));
        writeHead(o, 3, quint64(size));
        if (h != 9)
            std::memmove(o + h, o + 9, size_t(size));
        m_used -= 9 + 3 * n - h - size;
    }
    void append(const QByteArray &bytes) { appendBytes(bytes); }
    void appendBytes(QByteArrayView bytes)
    {
        head(2, quint64(bytes.size()));
        std::memcpy(grow(bytes.size()), bytes.constData(), size_t(bytes.size()));
    }

private:
    static int headBytes(quint64 v) { return v < 24 ? 1 : v <= 0xFF ? 2 : v <= 0xFFFF ? 3 : v <= 0xFFFFFFFFu ? 5 : 9; }
    static void writeHead(char *o, quint8 major, quint64 v)
    {
        const quint8 m = quint8(major << 5);
        if (v < 24) {
            o[0] = char(m | v);
        } else if (v <= 0xFF) {
            o[0] = char(m | 24);
            o[1] = char(v);
        } else if (v <= 0xFFFF) {
            o[0] = char(m | 25);
            qToBigEndian(quint16(v), o + 1);
        } else if (v <= 0xFFFFFFFFu) {
            o[0] = char(m | 26);
            qToBigEndian(quint32(v), o + 1);
        } else {
            o[0] = char(m | 27);
            qToBigEndian(v, o + 1);
        }
    }
    void head(quint8 major, quint64 v) { writeHead(grow(headBytes(v)), major, v); }
    // Room for n more bytes; the message's size is set once, at the end.
    char *grow(qsizetype n)
    {
        if (m_out.size() - m_used < n) {
            m_out.resize(std::max({m_used + n, m_out.size() * 2, m_out.capacity(), qsizetype(256)}));
            m_data = m_out.data();
        } else if (!m_data) {
            m_data = m_out.data();
        }
        char *at = m_data + m_used;
        m_used += n;
        return at;
    }

    QByteArray &m_out;
    qsizetype m_used;
    char *m_data = nullptr;
};

void writeValue(CborWriter &w, const Value &v);

void writeParams(CborWriter &w, const ParamList &params)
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
void writeValue(CborWriter &w, const Value &v)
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

// Byte strings at least this long are taken out of the message in place
// rather than copied: a result set's packet is most of its answer.
constexpr qsizetype kSliceBytes = 64 * 1024;

// Whether `p` holds well-formed UTF-8 (no overlong forms, surrogates or
// code points beyond U+10FFFF), as CBOR text must be.
bool validUtf8(const uchar *p, const uchar *end)
{
    while (p < end) {
        const uchar c = *p++;
        if (c < 0x80)
            continue;
        int more;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p < more)
            return false;
        for (int i = 0; i < more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        p += more;
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
    }
    return true;
}

// A CBOR reader over the message's bytes, for the shapes messages take:
// items are read in order, containers entered and left, anything else
// skipped whole. Every fault is a malformed message.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : source(bytes), m_p(reinterpret_cast<const uchar *>(bytes.constData())), m_end(m_p + bytes.size())
    {
    }

    void expectEnd()
    {
        if (m_p != m_end)
            malformed(QStringLiteral("trailing data"));
    }

    void enterArray(qsizetype expected = -1)
    {
        const Head h = head();
        if (h.major != kArray)
            malformed(QStringLiteral("array expected"));
        if (expected >= 0 && (h.indefinite || h.value != quint64(expected)))
            malformed(QStringLiteral("array of %1 expected").arg(expected));
        enter(h, 1);
    }

    void leave()
    {
        if (more())
            malformed(QStringLiteral("unexpected extra item"));
        if (m_open.back() < 0)
            ++m_p;  // the break
        m_open.pop_back();
    }

    bool more()
    {
        if (m_open.empty())
            return m_p < m_end;
        const qint64 left = m_open.back();
        if (left >= 0)
            return left > 0;
        if (m_p >= m_end)
            malformed(QStringLiteral("truncated container"));
        return *m_p != 0xFF;
    }

    qint64 readInt()
    {
        const Head h = head();
        if (h.major != kUnsigned && h.major != kNegative)
            malformed(QStringLiteral("integer expected"));
        return h.major == kUnsigned ? qint64(h.value) : qint64(~h.value);
    }

    quint64 readUnsigned()
    {
        const Head h = head();
        if (h.major != kUnsigned)
            malformed(QStringLiteral("unsigned integer expected"));
        return h.value;
    }

    double readDouble()
    {
        const Head h = head();
        if (h.major == kSimple && h.info == 27) {
            const quint64 bits = h.value;
            double v;
            std::memcpy(&v, &bits, 8);
            return v;
        }
        if (h.major == kSimple && h.info == 26) {
            const quint32 bits = quint32(h.value);
            float v;
            std::memcpy(&v, &bits, 4);
            return v;
        }
        if (h.major == kSimple && h.info == 25) {
            // Half precision: 5 bits of exponent, 10 of mantissa.
            const int exponent = int(h.value >> 10) & 0x1F, mantissa = int(h.value & 0x3FF);
            const double v = exponent == 0    ? std::ldexp(mantissa, -24)
                             : exponent == 31 ? (mantissa ? std::nan("") : std::numeric_limits<double>::infinity())
                                              : std::ldexp(mantissa + 1024, exponent - 25);
            return h.value & 0x8000 ? -v : v;
        }
        malformed(QStringLiteral("floating-point number expected"));
    }

    bool readBool()
    {
        const Head h = head();
        if (h.major != kSimple || (h.info != 20 && h.info != 21))
            malformed(QStringLiteral("boolean expected"));
        return h.info == 21;
    }

    QString readString()
    {
        const QByteArrayView utf8 = readView(kText);
        const auto *p = reinterpret_cast<const uchar *>(utf8.data());
        const auto *end = p + utf8.size();
        const auto *q = p;
        while (q < end && *q < 0x80)
            ++q;
        if (q == end)
            return QString::fromLatin1(utf8);
        if (!validUtf8(q, end))
            malformed(QStringLiteral("invalid UTF-8 text"));
        return QString::fromUtf8(utf8);
    }

    // Text or bytes in place, valid until the next read; a string in chunks
    // is joined first.
    QByteArrayView readView(quint8 major)
    {
        const Head h = head();
        if (h.major != major)
            malformed(major == kText ? QStringLiteral("text expected") : QStringLiteral("byte string expected"));
        if (!h.indefinite)
            return QByteArrayView(reinterpret_cast<const char *>(take(h.value)), qsizetype(h.value));
        m_joined = readChunksAfter(h);
        return m_joined;
    }

    QByteArray readBytes()
    {
        if (QByteArray slice; sliceBytes(&slice))
            return slice;
        return readView(kBytes).toByteArray();
    }

    // A long byte string of a message held in Qt's own buffer becomes a
    // QByteArray that shares that buffer: no copy, and the buffer lives on
    // as long as the bytes do.
    bool sliceBytes(QByteArray *out)
    {
        QByteArray::DataPointer &whole = const_cast<QByteArray &>(source).data_ptr();
        if (!whole.d)
            return false;
        const uchar *at = m_p;
        const Head h = head(false);
        if (h.major != kBytes || h.indefinite || h.value < quint64(kSliceBytes)) {
            m_p = at;
            return false;
        }
        counted();
        const char *start = reinterpret_cast<const char *>(take(h.value));
        whole.d->ref();
        *out = QByteArray(QByteArray::DataPointer(whole.d, const_cast<char *>(start), qsizetype(h.value)));
        return true;
    }

    // One whole item, with whatever it contains.
    void skip()
    {
        // The items still to skip in each container entered on the way,
        // innermost last; -1 for one that runs to a break.
        std::vector<qint64> todo{1};
        while (!todo.empty()) {
            qint64 &left = todo.back();
            if (left == 0) {
                todo.pop_back();
                continue;
            }
            if (left < 0) {
                if (m_p >= m_end)
                    malformed(QStringLiteral("truncated container"));
                if (*m_p == 0xFF) {
                    ++m_p;
                    todo.pop_back();
                    continue;
                }
            } else {
                --left;
            }
            const Head h = head(false);
            switch (h.major) {
            case kBytes:
            case kText:
                if (h.indefinite)
                    readChunksAfter(h);
                else
                    take(h.value);
                break;
            case kArray:
            case kMap: {
                const quint64 per = h.major == kMap ? 2 : 1;
                if (h.indefinite) {
                    todo.push_back(-1);
                } else {
                    if (h.value > quint64(m_end - m_p) / per)
                        malformed(QStringLiteral("container larger than the message"));
                    todo.push_back(qint64(h.value * per));
                }
                break;
            }
            case kTag: todo.push_back(1); break;
            default: break;
            }
            if (todo.size() > size_t(kMaxDepth) * 8)
                malformed(QStringLiteral("nesting too deep"));
        }
        counted();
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
        params.reserve(announcedItems());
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
            items.reserve(announcedItems());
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
        const Head h = head();
        if (h.major != kMap)
            malformed(QStringLiteral("map expected"));
        enter(h, 2);
        while (more()) {
            const QByteArrayView key = readView(kText);
            if (!onKey(QLatin1StringView(key.data(), key.size())))
                skip();
        }
        leave();
        expectEnd();
    }

    const QByteArray &source;
    qint64 built = 0;

    static constexpr quint8 kUnsigned = 0, kNegative = 1, kBytes = 2, kText = 3, kArray = 4, kMap = 5, kTag = 6,
                            kSimple = 7;

private:
    struct Head
    {
        quint8 major;
        quint8 info;
        bool indefinite;
        quint64 value;
    };

    const uchar *take(quint64 n)
    {
        if (n > quint64(m_end - m_p))
            malformed(QStringLiteral("truncated item"));
        const uchar *at = m_p;
        m_p += n;
        return at;
    }

    // The head of the next item; `count` false when skipping inside an item
    // already counted against its container.
    Head head(bool count = true)
    {
        const uchar ib = *take(1);
        Head h{quint8(ib >> 5), quint8(ib & 0x1F), false, 0};
        if (h.info < 24) {
            h.value = h.info;
        } else if (h.info <= 27) {
            const uchar *b = take(quint64(1) << (h.info - 24));
            switch (h.info) {
            case 24: h.value = b[0]; break;
            case 25: h.value = qFromBigEndian<quint16>(b); break;
            case 26: h.value = qFromBigEndian<quint32>(b); break;
            default: h.value = qFromBigEndian<quint64>(b); break;
            }
        } else if (h.info == 31 && h.major >= kBytes && h.major <= kMap) {
            h.indefinite = true;
        } else {
            malformed(h.info == 31 ? QStringLiteral("unexpected break") : QStringLiteral("reserved item head"));
        }
        if (count)
            counted();
        return h;
    }

    // What the container just entered announces it holds; 0 when it runs to a break.
    qsizetype announcedItems() const
    {
        // Room for a short list at once; a long one grows as it is read, so
        // a count a peer makes up claims no memory ahead of the items.
        return m_open.back() > 0 ? qsizetype(std::min<qint64>(m_open.back(), 256)) : 0;
    }

    // The item just read fills a place in its container.
    void counted()
    {
        if (!m_open.empty() && m_open.back() > 0)
            --m_open.back();
    }

    void enter(const Head &h, quint64 per)
    {
        if (h.indefinite) {
            m_open.push_back(-1);
            return;
        }
        if (h.value > quint64(m_end - m_p) / per)
            malformed(QStringLiteral("container larger than the message"));
        m_open.push_back(qint64(h.value * per));
    }

    // The definite chunks of an indefinite string, to its break.
    QByteArray readChunksAfter(const Head &h)
    {
        QByteArray out;
        for (;;) {
            if (m_p >= m_end)
                malformed(QStringLiteral("truncated string"));
            if (*m_p == 0xFF) {
                ++m_p;
                return out;
            }
            const Head chunk = head(false);
            if (chunk.major != h.major || chunk.indefinite)
                malformed(QStringLiteral("string chunk of another kind"));
            out.append(reinterpret_cast<const char *>(take(chunk.value)), qsizetype(chunk.value));
        }
    }

    const uchar *m_p;
    const uchar *m_end;
    // The items left in each open container, -1 for one that runs to a break.
    std::vector<qint64> m_open;
    QByteArray m_joined;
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

// A message written whole into *out, `hint` bytes reserved for it. The
// buffer's allocation is kept when no one else holds it: fresh memory costs a
// page fault per page on first touch.
template <class Write> void writeInto(QByteArray *out, qsizetype hint, Write &&write)
{
    if (out->isDetached())
        out->resize(0);
    else
        *out = QByteArray();
    if (out->capacity() < hint)
        out->reserve(hint);
    CborWriter w(out);
    write(w);
}

template <class Write> QByteArray written(qsizetype hint, Write &&write)
{
    QByteArray out;
    writeInto(&out, hint, std::forward<Write>(write));
    return out;
}

// The map of a message with its first three entries: version, kind and id.
void startMessage(CborWriter &w, quint64 entries, int kind, quint64 id)
{
    w.startMap(entries);
    w.append(QLatin1String("v"));
    w.append(quint64(kMessageVersion));
    w.append(QLatin1String("k"));
    w.append(quint64(kind));
    w.append(QLatin1String("id"));
    w.append(id);
}

} // namespace

QByteArray encodeRequest(const Request &q)
{
    QByteArray out;
    encodeRequest(q, &out);
    return out;
}

void encodeRequest(const Request &q, QByteArray *out)
{
    writeInto(out, encodedSizeHint(q.params) + q.service.size() + q.operation.size() + q.library.size(), [&](CborWriter &w) {
        startMessage(w, q.parts ? 9 : 8, kRequestKind, q.id);
        if (q.parts) {
            w.append(QLatin1String("parts"));
            w.append(true);
        }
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
    });
}

QByteArray encodeResponse(const Response &a)
{
    return written(encodedSizeHint(a.params) + a.errorText.size() * 3, [&](CborWriter &w) {
        const bool failed = a.error != ErrorKind::None;
        startMessage(w, (failed ? 6 : 4) + (a.joined > 0 ? 1 : 0), kResponseKind, a.id);
        if (a.joined > 0) {
            w.append(QLatin1String("joined"));
            w.append(qint64(a.joined));
        }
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
    });
}

Request decodeRequest(const QByteArray &bytes)
{
    Reader rd(bytes);
    Request q;
    int version = -1, kind = -1;
    bool hasId = false;
    q.library.clear();
    rd.readMap([&](QLatin1StringView key) {
        if (key == QLatin1String("v")) version = int(rd.readUnsigned());
        else if (key == QLatin1String("k")) kind = int(rd.readUnsigned());
        else if (key == QLatin1String("id")) { q.id = rd.readUnsigned(); hasId = true; }
        else if (key == QLatin1String("client")) {
            const QByteArrayView raw = rd.readView(Reader::kBytes);
            if (raw.size() != 16)
                malformed(QStringLiteral("client id of %1 bytes").arg(raw.size()));
            q.clientId = QUuid::fromRfc4122(raw);
        }
        else if (key == QLatin1String("lib")) q.library = rd.readString();
        else if (key == QLatin1String("svc")) q.service = rd.readString();
        else if (key == QLatin1String("op")) q.operation = rd.readString();
        else if (key == QLatin1String("params")) q.params = rd.readParams(0);
        else if (key == QLatin1String("parts")) q.parts = rd.readBool();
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
    Response a;
    AnswerPart part;
    if (decodeAnswer(bytes, &a, &part))
        malformed(QStringLiteral("unexpected message kind %1").arg(kPartKind));
    return a;
}

QByteArray encodePart(quint64 id, QByteArrayView bytes)
{
    return written(bytes.size() + 64, [&](CborWriter &w) {
        startMessage(w, 4, kPartKind, id);
        w.append(QLatin1String("part"));
        w.appendBytes(bytes);
        w.endMap();
    });
}

bool decodeAnswer(const QByteArray &bytes, Response *answer, AnswerPart *part)
{
    Reader rd(bytes);
    Response &a = *answer;
    int version = -1, kind = -1;
    bool hasId = false, hasPart = false;
    rd.readMap([&](QLatin1StringView key) {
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
        else if (key == QLatin1String("joined")) a.joined = rd.readInt();
        else if (key == QLatin1String("part")) { part->bytes = rd.readBytes(); hasPart = true; }
        else return false;
        return true;
    });
    const bool isPart = kind == kPartKind;
    checkHeader(version, kind, isPart ? kPartKind : kResponseKind);
    if (!hasId)
        malformed(QStringLiteral("answer without id"));
    if (isPart && !hasPart)
        malformed(QStringLiteral("part without bytes"));
    if (a.joined < 0)
        malformed(QStringLiteral("answer joined to a negative count of bytes"));
    part->id = a.id;
    return isPart;
}

QByteArray encodeValue(const Value &value)
{
    return written(0, [&](CborWriter &w) {
        writeValue(w, value);
    });
}

Value decodeValue(const QByteArray &bytes)
{
    Reader rd(bytes);
    Value v = rd.readValue(0);
    rd.expectEnd();
    return v;
}

} // namespace remote
