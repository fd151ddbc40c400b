#include "platform/db/DataPacket.h"
#include "platform/db/DeltaRecords.h"

#include <QHashFunctions>
#include <QtEndian>

#include <QThread>

#include <algorithm>
#include <future>
#include <exception>
#include <limits>
#include <memory>
#include <thread>
#include <cmath>
#include <cstring>

#include <sched.h>

namespace db {

namespace {

constexpr char kPacketMagic[4] = {'L', 'K', 'D', 'P'};
constexpr char kDeltaMagic[4] = {'L', 'K', 'D', 'D'};
constexpr quint8 kVersion = 1;
// Packets of version 2 write a text's length as a varint and may send a text
// that its column sent before as a reference to it (kTagTextRef, slot byte):
// result sets repeat units, warehouses, names and keys down their columns.
constexpr quint8 kTagTextRef = 9;
// Packets of version 3 carry their rows in blocks: the block's size in bytes
// and its row count, a bit a column telling whether the column shares texts
// in this block, then the rows. A text is shared within its block only, so a
// reader may start at any block: a large packet is read on several threads.
// A column whose texts mostly differ stops sharing, so that neither end
// hashes them, and tries again every few blocks.
constexpr quint8 kPacketVersion = 3;
constexpr quint8 kBlocksVersion = 3;
constexpr quint32 kBlockRows = 4096;
constexpr qsizetype kBlockBytes = qsizetype(1) << 20;
constexpr quint32 kProbeEvery = 4;
// Numbers in fewer bytes, each read back to the very same double or integer:
// a decimal (scale byte, zigzag varint mantissa: mantissa / 10^scale), a
// currency or an integer as a zigzag varint, a date-time as whole seconds.
constexpr quint8 kTagDecimal = 10;
constexpr quint8 kTagCurrencyVarint = 11;
constexpr quint8 kTagIntVarint = 12;
constexpr quint8 kTagSeconds = 13;
constexpr double kPow10[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
constexpr int kMaxDecimalScale = 4;
constexpr size_t kTextSlots = 256;
// A field's name, type, sizes, flags and origin take at least this many bytes.
constexpr qsizetype kMinFieldBytes = 26;

int writeVarint64(char *out, quint64 v)
{
    int k = 0;
    while (v >= 0x80) {
        out[k++] = char(quint8(v) | 0x80);
        v >>= 7;
    }
    out[k++] = char(v);
    return k;
}

quint64 zigzag(qint64 v)
{
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

qint64 unzigzag(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The mantissa and scale that give back exactly `v`, when there are any.
bool asDecimal(double v, qint64 *mantissa, int *scale)
{
    if (!std::isfinite(v) || std::fabs(v) >= 1e15)
        return false;
    for (int k = 0; k <= kMaxDecimalScale; ++k) {
        const double scaled = v * kPow10[k];
        const qint64 m = roundHalfAway(scaled);
        if (sameBits(double(m) / kPow10[k], v)) {
            *mantissa = m;
            *scale = k;
            return true;
        }
    }
    return false;
}

// The slot a text takes in its column's table of recent texts. Both ends
// compute it from the UTF-8 bytes, so it must not depend on the machine.
quint8 textSlot(const char *p, qsizetype n)
{
    quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(n);
    while (n >= 8) {
        h = (h ^ qFromLittleEndian<quint64>(p)) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    quint64 tail = 0;
    for (qsizetype i = 0; i < n; ++i)
        tail |= quint64(quint8(p[i])) << (8 * i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return quint8(h >> 56);
}

int writeVarint(char *out, quint32 v)
{
    return writeVarint64(out, v);
}

// Writes into a buffer of its own, grown ahead, so that a value costs no
// check for sharing: a delta is some thousand small values.
class Writer {
public:
    explicit Writer(qsizetype expectedBytes = 256) { m_out.resize(std::max(expectedBytes, qsizetype(64))); }
    qsizetype size() const { return m_used; }
    void reserve(qsizetype bytes)
    {
        if (bytes > m_out.size())
            m_out.resize(bytes);
    }
    QByteArray take()
    {
        m_out.resize(m_used);
        return std::move(m_out);
    }
    void raw(const char *p, qsizetype n)
    {
        std::memcpy(room(n), p, size_t(n));
        m_used += n;
    }
    void u8(quint8 v)
    {
        *room(1) = char(v);
        ++m_used;
    }
    void u32(quint32 v)
    {
        qToLittleEndian(v, room(4));
        m_used += 4;
    }
    void i64(qint64 v)
    {
        qToLittleEndian(v, room(8));
        m_used += 8;
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        i64(qint64(bits));
    }
    void bytes(const QByteArray &b)
    {
        u32(quint32(b.size()));
        raw(b.constData(), b.size());
    }
    // UTF-8 with its length; names and codes are ASCII, written as they stand.
    void str(const QString &s)
    {
        const qsizetype n = s.size();
        char *o = room(4 + n);
        const QChar *c = s.constData();
        qsizetype i = 0;
        while (i < n && c[i].unicode() < 0x80) {
            o[4 + i] = char(c[i].unicode());
            ++i;
        }
        if (i < n) {
            bytes(s.toUtf8());
            return;
        }
        qToLittleEndian(quint32(n), o);
        m_used += 4 + n;
    }
    void value(const Variant &v)
    {
        u8(quint8(v.type()));
        switch (v.type()) {
        case VarType::Null: break;
        case VarType::Bool: u8(v.toBool() ? 1 : 0); break;
        case VarType::Int: u32(quint32(v.toInt())); break;
        case VarType::Int64: i64(v.toInt64()); break;
        case VarType::Double: f64(v.toDouble()); break;
        case VarType::Currency: i64(v.toCurrency().scaled); break;
        case VarType::DateTime: f64(v.toDateTime().days); break;
        case VarType::String: str(*v.stringPtr()); break;
        case VarType::Bytes: bytes(v.toBytes()); break;
        }
    }
    void fields(const QList<FieldDef> &fs)
    {
        u32(quint32(fs.size()));
        for (const FieldDef &f : fs) {
            str(f.name);
            u8(quint8(f.type));
            u32(quint32(f.size));
            u32(quint32(f.precision));
            u32(quint32(f.scale));
            u8(quint8((f.required ? 1 : 0) | (f.readOnly ? 2 : 0) | (f.autoIncrement ? 4 : 0) | (f.inKey ? 8 : 0)));
            str(f.originTable);
            str(f.originColumn);
        }
    }

private:
    char *room(qsizetype n)
    {
        if (m_out.size() - m_used < n) [[unlikely]]
            m_out.resize(std::max(m_out.size() * 2, m_used + n));
        return m_out.data_ptr().data() + m_used;
    }
    QByteArray m_out;
    qsizetype m_used = 0;
};

// Result sets repeat texts down a column (the bill's key, units, warehouses,
// names of goods, users): a repeated text shares one QString instead of
// allocating its own, which keeps a large packet's decode and footprint small.
// A column that turns out to be mostly distinct stops looking.
class TextCache {
public:
    explicit TextCache(TextArena *arena = nullptr) : m_arena(arena) {}
    Variant text(const char *p, qsizetype n)
    {
        if (m_off)
            return make(p, n);
        const size_t h = qHashBits(p, size_t(n)) & (kSlots - 1);
        Slot &s = m_slots[h];
        ++m_lookups;
        if (s.size == n && s.text.stringPtr() && std::memcmp(s.bytes, p, size_t(n)) == 0) {
            ++m_hits;
            return s.text;
        }
        if (m_lookups == 2048 && m_hits < 256)
            m_off = true;
        s.bytes = p;
        s.size = n;
        s.text = make(p, n);
        return s.text;
    }

private:
    Variant make(const char *p, qsizetype n) { return m_arena ? m_arena->text(p, n) : Variant(QString::fromUtf8(p, n)); }
    TextArena *m_arena;
    static constexpr size_t kSlots = 256;
    struct Slot {
        const char *bytes = nullptr;
        qsizetype size = -1;
        Variant text;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(kSlots);
    qint64 m_lookups = 0;
    qint64 m_hits = 0;
    bool m_off = false;
};

}  // namespace

// The texts a column sent in the current block (or packet), by slot. Most
// columns of a small answer -- a bill's header, a lookup's row -- send one
// text or none, so a column takes its table of slots only once it has sent
// a second text to another slot.
class RecentTexts {
public:
    void clear()
    {
        m_first = Variant();
        m_any = false;
        if (m_table)
            std::fill(m_table.get(), m_table.get() + kTextSlots, Variant());
    }
    const Variant &put(quint8 slot, Variant &&v)
    {
        if (!m_table) {
            if (!m_any || slot == m_firstSlot) {
                m_any = true;
                m_firstSlot = slot;
                m_first = std::move(v);
                return m_first;
            }
            m_table = std::make_unique<Variant[]>(kTextSlots);
            m_table[m_firstSlot] = std::move(m_first);
            m_first = Variant();
        }
        m_table[slot] = std::move(v);
        return m_table[slot];
    }
    // The text of the slot, or null when the column sent none there.
    const Variant *find(quint8 slot) const
    {
        if (m_table)
            return &m_table[slot];
        return m_any && slot == m_firstSlot ? &m_first : nullptr;
    }

private:
    Variant m_first;
    quint8 m_firstSlot = 0;
    bool m_any = false;
    std::unique_ptr<Variant[]> m_table;
};

namespace {

// Raised where the bytes end early, which a reader of a packet still
// arriving waits out rather than fails on.
class PacketTruncated : public PacketError {
public:
    PacketTruncated() : PacketError("data packet is truncated") {}
};

class Reader {
public:
    explicit Reader(QByteArrayView b) : m_p(b.data()), m_end(b.data() + b.size()) {}
    void need(qsizetype n)
    {
        if (n < 0)
            throw PacketError("data packet is truncated");
        if (m_end - m_p < n)
            throw PacketTruncated();
    }
    quint8 u8()
    {
        need(1);
        return quint8(*m_p++);
    }
    quint32 u32()
    {
        need(4);
        const quint32 v = qFromLittleEndian<quint32>(m_p);
        m_p += 4;
        return v;
    }
    qint64 i64()
    {
        need(8);
        const qint64 v = qFromLittleEndian<qint64>(m_p);
        m_p += 8;
        return v;
    }
    double f64()
    {
        const quint64 bits = quint64(i64());
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    QByteArray bytes()
    {
        const quint32 n = u32();
        need(qsizetype(n));
        QByteArray b(m_p, qsizetype(n));
        m_p += n;
        return b;
    }
    Variant cachedStr(TextCache &cache)
    {
        const quint32 n = u32();
        need(qsizetype(n));
        Variant v = cache.text(m_p, qsizetype(n));
        m_p += n;
        return v;
    }
    quint32 varint()
    {
        quint32 v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const quint8 b = u8();
            if (shift == 28 && (b & 0xF0))
                throw PacketError("data packet holds a length out of range");
            v |= quint32(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        throw PacketError("data packet holds a length out of range");
    }
    // A value of a version 2 or 3 packet; `recent` are the column's recent
    // texts, or null where the column shares none.
    Variant valueV2(RecentTexts *recent, TextArena &arena)
    {
        const quint8 t = u8();
        if (t == quint8(VarType::String)) {
            const quint32 n = varint();
            need(qsizetype(n));
            const char *p = m_p;
            m_p += n;
            if (!recent)
                return arena.text(p, qsizetype(n));
            return recent->put(textSlot(p, qsizetype(n)), arena.text(p, qsizetype(n)));
        }
        if (t == kTagTextRef) {
            const Variant *slot = recent ? recent->find(u8()) : nullptr;
            if (!slot || !slot->isString())
                throw PacketError("data packet refers to a text it has not sent");
            return *slot;
        }
        switch (t) {
        case kTagDecimal: {
            const quint8 k = u8();
            if (k > kMaxDecimalScale)
                throw PacketError("data packet holds a number of unknown scale");
            return Variant(double(unzigzag(varint64())) / kPow10[k]);
        }
        case kTagCurrencyVarint: return Variant(Currency{unzigzag(varint64())});
        case kTagIntVarint: {
            const qint64 v = unzigzag(varint64());
            if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                throw PacketError("data packet holds an integer out of range");
            return Variant(int(v));
        }
        case kTagSeconds: return Variant(DateTime{double(unzigzag(varint64())) / 86400.0});
        default: break;
        }
        --m_p;
        return value();
    }
    quint64 varint64()
    {
        quint64 v = 0;
        for (int shift = 0; shift < 70; shift += 7) {
            const quint8 b = u8();
            if (shift == 63 && (b & 0x7E))
                throw PacketError("data packet holds a number out of range");
            v |= quint64(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        throw PacketError("data packet holds a number out of range");
    }
    QString str()
    {
        const quint32 n = u32();
        need(qsizetype(n));
        QString s = QString::fromUtf8(m_p, qsizetype(n));
        m_p += n;
        return s;
    }
    Variant value(TextCache *cache = nullptr)
    {
        const quint8 t = u8();
        if (cache && t == quint8(VarType::String))
            return cachedStr(*cache);
        switch (VarType(t)) {
        case VarType::Null: return {};
        case VarType::Bool: return Variant(u8() != 0);
        case VarType::Int: return Variant(int(qint32(u32())));
        case VarType::Int64: return Variant(i64());
        case VarType::Double: return Variant(f64());
        case VarType::Currency: return Variant(Currency{i64()});
        case VarType::DateTime: return Variant(DateTime{f64()});
        case VarType::String: return Variant(str());
        case VarType::Bytes: return Variant(bytes());
        }
        throw PacketError("data packet holds a value of unknown type");
    }
    QList<FieldDef> fields()
    {
        const quint32 n = u32();
        need(qsizetype(n) * kMinFieldBytes);
        QList<FieldDef> fs;
        fs.reserve(qsizetype(n));
        for (quint32 i = 0; i < n; ++i) {
            FieldDef f;
            f.name = str();
            const quint8 type = u8();
            if (type > quint8(FieldType::AutoInc))
                throw PacketError("data packet holds a field of unknown type");
            f.type = FieldType(type);
            f.size = int(u32());
            f.precision = int(u32());
            f.scale = int(u32());
            const quint8 flags = u8();
            f.required = flags & 1;
            f.readOnly = flags & 2;
            f.autoIncrement = flags & 4;
            f.inKey = flags & 8;
            f.originTable = str();
            f.originColumn = str();
            fs.append(std::move(f));
        }
        return fs;
    }
    quint8 header(const char (&magic)[4], quint8 newest = kVersion)
    {
        need(5);
        if (std::memcmp(m_p, magic, 4) != 0)
            throw PacketError("not a data packet");
        m_p += 4;
        const quint8 version = u8();
        if (version < kVersion || version > newest)
            throw PacketError("data packet of an unknown version");
        return version;
    }
    bool atEnd() const { return m_p == m_end; }
    qsizetype left() const { return m_end - m_p; }
    const char *pos() const { return m_p; }
    void skip(qsizetype n)
    {
        need(n);
        m_p += n;
    }

private:
    const char *m_p;
    const char *m_end;
};

std::vector<Variant> readRow(Reader &r, qsizetype width, std::vector<TextCache> *texts = nullptr)
{
    std::vector<Variant> row;
    row.reserve(size_t(width));
    for (qsizetype i = 0; i < width; ++i)
        row.push_back(r.value(texts ? &(*texts)[size_t(i)] : nullptr));
    return row;
}

}  // namespace

qsizetype toUtf8(const QString &s, char *out, LoneSurrogate lone)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
    const char16_t *end = p + s.size();
    char *d = out;
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            *d++ = char(c);
            continue;
        }
        if (c < 0x800) {
            *d++ = char(0xC0 | (c >> 6));
            *d++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            c = QChar::surrogateToUcs4(char16_t(c), *p++);
            *d++ = char(0xF0 | (c >> 18));
            *d++ = char(0x80 | ((c >> 12) & 0x3F));
            *d++ = char(0x80 | ((c >> 6) & 0x3F));
            *d++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isSurrogate(c)) {
            if (lone == LoneSurrogate::QuestionMark) {
                *d++ = '?';
                continue;
            }
            c = 0xFFFD;
        }
        *d++ = char(0xE0 | (c >> 12));
        *d++ = char(0x80 | ((c >> 6) & 0x3F));
        *d++ = char(0x80 | (c & 0x3F));
    }
    return d - out;
}

int DataPacket::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QByteArray encodePacket(const DataPacket &packet)
{
    const qsizetype width = packet.fields.size();
    PacketWriter w(packet.fields, qsizetype(packet.rows.size()) * width * 8);
    for (const auto &row : packet.rows) {
        const qsizetype n = std::min(width, qsizetype(row.size()));
        for (qsizetype i = 0; i < n; ++i)
            w.value(row[size_t(i)]);
        w.endRow();
    }
    return w.finish();
}

namespace {

// A block of rows of a version 3 packet.
struct RowBlock {
    const char *at;
    const char *end;
    quint32 firstRow;
    quint32 rows;
    const char *shared;  // a bit a column
};

std::vector<RowBlock> readBlocks(Reader &r, qsizetype width, quint32 rows)
{
    std::vector<RowBlock> blocks;
    const qsizetype map = (width + 7) / 8;
    quint32 seen = 0;
    while (seen < rows) {
        const quint32 size = r.u32();
        const quint32 n = r.u32();
        const char *shared = r.pos();
        r.skip(map);
        const char *at = r.pos();
        r.skip(qsizetype(size));
        if (n == 0 || n > rows - seen)
            throw PacketError("data packet holds more rows than it announced");
        if (qsizetype(n) * width > qsizetype(size))
            throw PacketError("data packet is truncated");
        blocks.push_back({at, at + size, seen, n, shared});
        seen += n;
    }
    if (!r.atEnd())
        throw PacketError("data packet has trailing bytes");
    return blocks;
}

// One block's rows; `recent` holds every column's recent texts.
template <class Put>
void readBlock(const RowBlock &b, qsizetype width, std::vector<RecentTexts> &recent, TextArena &arena, Put &put)
{
    Reader r(QByteArrayView(b.at, b.end - b.at));
    std::vector<RecentTexts *> columns(static_cast<size_t>(width));
    for (qsizetype c = 0; c < width; ++c) {
        if (!(quint8(b.shared[c / 8]) & (1u << (c % 8))))
            continue;
        recent[size_t(c)].clear();
        columns[size_t(c)] = &recent[size_t(c)];
    }
    for (quint32 i = 0; i < b.rows; ++i)
        for (qsizetype c = 0; c < width; ++c)
            put(b.firstRow + i, c, r.valueV2(columns[size_t(c)], arena));
    if (!r.atEnd())
        throw PacketError("data packet has trailing bytes in a block");
}

// The rows of a packet whose fields have been read: put(row, column, value)
// takes every value in order.
template <class Put>
void readRows(Reader &r, quint8 version, qsizetype width, quint32 rows, Put put)
{
    TextArena arena(r.left());
    if (version >= kBlocksVersion) {
        std::vector<RecentTexts> recent(static_cast<size_t>(width));
        for (const RowBlock &b : readBlocks(r, width, rows))
            readBlock(b, width, recent, arena, put);
    } else if (version == kVersion) {
        std::vector<TextCache> texts(static_cast<size_t>(width), TextCache(&arena));
        for (quint32 i = 0; i < rows; ++i)
            for (qsizetype c = 0; c < width; ++c)
                put(i, c, r.value(&texts[size_t(c)]));
    } else {
        std::vector<RecentTexts> recent(static_cast<size_t>(width));
        for (quint32 i = 0; i < rows; ++i)
            for (qsizetype c = 0; c < width; ++c)
                put(i, c, r.valueV2(&recent[size_t(c)], arena));
    }
    if (!r.atEnd())
        throw PacketError("data packet has trailing bytes");
}

// The header, the fields and the row count of a packet.
quint8 readHead(Reader &r, QList<FieldDef> *fields, quint32 *rows)
{
    const quint8 version = r.header(kPacketMagic, kPacketVersion);
    *fields = r.fields();
    const qsizetype width = fields->size();
    *rows = r.u32();
    // Counts are bounded by the bytes that carry them: every value takes at
    // least one byte, and rows without fields would take none.
    if (width == 0 && *rows > 0)
        throw PacketError("data packet holds rows without fields");
    r.need(qsizetype(*rows) * width);
    return version;
}

}  // namespace

DataPacket decodePacket(QByteArrayView bytes)
{
    Reader r(bytes);
    DataPacket p;
    quint32 rows = 0;
    const quint8 version = readHead(r, &p.fields, &rows);
    const qsizetype width = p.fields.size();
    p.rows.resize(rows);
    readRows(r, version, width, rows, [&](quint32 i, qsizetype c, Variant &&v) {
        std::vector<Variant> &row = p.rows[i];
        if (c == 0)
            row.reserve(size_t(width));
        row.push_back(std::move(v));
    });
    return p;
}

namespace {

// Below this a packet is read on the calling thread alone: starting threads
// would cost more than they save.
constexpr qsizetype kParallelBytes = qsizetype(2) << 20;
constexpr unsigned kMaxReaders = 4;

// The cores this process may run on, which may be fewer than the machine has.
unsigned usableCores()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return unsigned(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

// The blocks of a packet read into `values`, which they construct, by up to
// `readers` readers side by side (the calling thread one of them), each its
// share of blocks in a row with its own texts. Every value is constructed,
// NULL from where a reader failed, so that the values can be released
// whatever happened; the first failure is raised once all have stopped.
void readBlocksInto(const std::vector<RowBlock> &blocks, qsizetype width, quint32 rows, Variant *values,
                    unsigned readers)
{
    if (blocks.empty())
        return;
    // Shares of about equal bytes, in block order.
    std::vector<size_t> starts = {0};
    const qsizetype total = blocks.back().end - blocks.front().at;
    for (size_t b = 0; b < blocks.size() && starts.size() < readers; ++b)
        if ((blocks[b].at - blocks.front().at) * qsizetype(readers) >= total * qsizetype(starts.size()) && b > starts.back())
            starts.push_back(b);
    starts.push_back(blocks.size());
    std::vector<std::exception_ptr> errors(starts.size() - 1);
    auto read = [&](size_t share) {
        const size_t from = starts[share], to = starts[share + 1];
        Variant *at = values + size_t(blocks[from].firstRow) * size_t(width);
        Variant *const end = values + size_t(to < blocks.size() ? blocks[to].firstRow : rows) * size_t(width);
        try {
            TextArena arena(blocks[to - 1].end - blocks[from].at);
            std::vector<RecentTexts> recent(static_cast<size_t>(width));
            auto put = [&](quint32, qsizetype, Variant &&v) { new (at++) Variant(std::move(v)); };
            for (size_t b = from; b < to; ++b)
                readBlock(blocks[b], width, recent, arena, put);
        } catch (...) {
            errors[share] = std::current_exception();
        }
        while (at < end)
            new (at++) Variant();
    };
    std::vector<std::thread> threads;
    threads.reserve(errors.size() - 1);
    for (size_t share = 1; share < errors.size(); ++share)
        threads.emplace_back(read, share);
    read(0);
    for (std::thread &t : threads)
        t.join();
    for (const std::exception_ptr &e : errors)
        if (e)
            std::rethrow_exception(e);
}

}  // namespace

PacketRows decodePacketRows(QByteArrayView bytes)
{
    Reader r(bytes);
    PacketRows p;
    quint32 rows = 0;
    const quint8 version = readHead(r, &p.fields, &rows);
    const size_t width = size_t(p.fields.size());
    if (version >= kBlocksVersion) {
        const std::vector<RowBlock> blocks = readBlocks(r, qsizetype(width), rows);
        const unsigned readers = bytes.size() >= kParallelBytes ? std::min(kMaxReaders, usableCores()) : 1;
        p.values = ValueBlock(size_t(rows) * width, ValueBlock::Unconstructed);
        readBlocksInto(blocks, qsizetype(width), rows, p.values.data(), readers);
        p.rowCount = rows;
        return p;
    }
    p.values = ValueBlock(size_t(rows) * width);
    Variant *at = p.values.data();
    readRows(r, version, qsizetype(width), rows, [&](quint32, qsizetype, Variant &&v) { *at++ = std::move(v); });
    p.rowCount = rows;
    return p;
}

namespace {

// The rows of one block that starts at `head` with its size and row count.
PacketRows readOneBlock(const QList<FieldDef> &fields, const char *head, std::vector<RecentTexts> &recent)
{
    const qsizetype width = fields.size();
    const quint32 size = qFromLittleEndian<quint32>(head);
    const quint32 n = qFromLittleEndian<quint32>(head + 4);
    const char *rows = head + 8 + (width + 7) / 8;
    const RowBlock block{rows, rows + size, 0, n, head + 8};
    PacketRows out;
    out.fields = fields;
    out.rowCount = n;
    out.values = ValueBlock(size_t(n) * size_t(width), ValueBlock::Unconstructed);
    Variant *put = out.values.data();
    Variant *const end = put + size_t(n) * size_t(width);
    try {
        TextArena arena{qsizetype(size)};
        auto place = [&](quint32, qsizetype, Variant &&v) { new (put++) Variant(std::move(v)); };
        readBlock(block, width, recent, arena, place);
    } catch (...) {
        while (put < end)
            new (put++) Variant();
        throw;
    }
    return out;
}

}  // namespace

PacketRows decodePacketBlock(const QList<FieldDef> &fields, const PacketBlock &block)
{
    const qsizetype width = fields.size();
    const qsizetype map = (width + 7) / 8;
    const QByteArray &b = block.bytes;
    if (width == 0 || b.size() < 8 + map)
        throw PacketError("data packet is truncated");
    const quint32 size = qFromLittleEndian<quint32>(b.constData());
    const quint32 n = qFromLittleEndian<quint32>(b.constData() + 4);
    if (n == 0 || n != block.rows || qsizetype(n) * width > qsizetype(size) || b.size() - 8 - map != qsizetype(size))
        throw PacketError("data packet is truncated");
    std::vector<RecentTexts> recent(static_cast<size_t>(width));
    return readOneBlock(fields, b.constData(), recent);
}

PacketStreamReader::PacketStreamReader(Decode decode) : m_decode(decode) {}
PacketStreamReader::~PacketStreamReader() = default;

void PacketStreamReader::feed(QByteArrayView bytes)
{
    m_buf.append(bytes.data(), bytes.size());
    m_fed += bytes.size();
    if (!m_headRead)
        readHead();
    if (m_headRead)
        readBlocks();
}

void PacketStreamReader::readHead()
{
    Reader r(m_buf);
    try {
        if (r.header(kPacketMagic, kPacketVersion) < kBlocksVersion)
            throw PacketError("data packet of a version that does not come in blocks");
        m_fields = r.fields();
        r.u32();
    } catch (const PacketTruncated &) {
        return;
    }
    m_headRead = true;
    m_recent.resize(size_t(m_fields.size()));
    m_buf.remove(0, r.pos() - m_buf.constData());
}

void PacketStreamReader::readBlocks()
{
    const qsizetype width = m_fields.size();
    const qsizetype map = (width + 7) / 8;
    qsizetype at = 0;
    while (m_buf.size() - at >= 8 + map) {
        const char *head = m_buf.constData() + at;
        const quint32 size = qFromLittleEndian<quint32>(head);
        const quint32 n = qFromLittleEndian<quint32>(head + 4);
        if (n == 0 || width == 0)
            throw PacketError("data packet holds an empty block");
        if (qsizetype(n) * width > qsizetype(size))
            throw PacketError("data packet is truncated");
        if (m_buf.size() - at - 8 - map < qsizetype(size))
            break;
        const qsizetype whole = 8 + map + qsizetype(size);
        if (m_decode == Decode::Here)
            m_ready.push_back(readOneBlock(m_fields, head, m_recent));
        else
            m_blocks.push_back({QByteArray(head, whole), n});
        m_rowsRead += n;
        at += whole;
    }
    if (at > 0)
        m_buf.remove(0, at);
}

std::vector<PacketRows> PacketStreamReader::take()
{
    return std::exchange(m_ready, {});
}

std::vector<PacketBlock> PacketStreamReader::takeBlocks()
{
    return std::exchange(m_blocks, {});
}

void PacketStreamReader::finish() const
{
    if (!m_headRead || !m_buf.isEmpty())
        throw PacketError("data packet is truncated");
}

PacketWriter::PacketWriter(const QList<FieldDef> &fields, qsizetype expectedBytes)
{
    Writer w(64 + fields.size() * 32);
    w.raw(kPacketMagic, 4);
    w.u8(kPacketVersion);
    w.fields(fields);
    m_rowCountAt = w.size();
    w.u32(0);
    m_buf = w.take();
    m_used = m_buf.size();
    m_buf.resize(m_used + std::max(expectedBytes, qsizetype(256)));
    m_width = fields.size();
    m_columns.resize(size_t(m_width));
    openBlock();
}

void PacketWriter::openBlock()
{
    const qsizetype map = (m_width + 7) / 8;
    char *o = reserve(8 + map);
    std::memset(o, 0, size_t(8 + map));
    for (qsizetype c = 0; c < m_width; ++c)
        if (m_columns[size_t(c)].shared)
            o[8 + c / 8] = char(quint8(o[8 + c / 8]) | (1u << (c % 8)));
    m_blockAt = m_used;
    m_used += 8 + map;
    m_blockStart = m_used;
    m_blockRows = 0;
}

QByteArrayView PacketWriter::takeReady()
{
    if (m_blocksTaken == m_blocks)
        return {};
    m_blocksTaken = m_blocks;
    const QByteArrayView ready(m_buf.constData() + m_takenUpTo, m_blockAt - m_takenUpTo);
    m_takenUpTo = m_blockAt;
    return ready;
}

void PacketWriter::closeBlock()
{
    qToLittleEndian(quint32(m_used - m_blockStart), m_buf.data() + m_blockAt);
    qToLittleEndian(m_blockRows, m_buf.data() + m_blockAt + 4);
    // A column shares on where one text in eight was a repeat; one that
    // stopped tries again now and then, as its texts may change.
    const bool probe = ++m_blocks % kProbeEvery == 0;
    for (ColumnTexts &c : m_columns) {
        if (probe)
            c.shared = true;
        else if (c.texts > 0)
            c.shared = c.hits * 8 >= c.texts;
        c.texts = c.hits = 0;
    }
}

PacketWriter::~PacketWriter() = default;

namespace {

// A large result set grows its buffer four times over rather than twice:
// where freed memory is kept for reuse (the server), each growth copies
// what was written so far.
void grow(QByteArray &buf, qsizetype used, qsizetype n)
{
    const qsizetype factor = buf.size() >= (qsizetype(1) << 20) ? 4 : 2;
    buf.resize(std::max(buf.size() * factor, used + n));
}

}  // namespace

// The buffer is this writer's alone, so no check for sharing on each value.
inline char *PacketWriter::reserve(qsizetype n)
{
    if (m_buf.size() - m_used < n) [[unlikely]]
        grow(m_buf, m_used, n);
    return m_buf.data_ptr().data() + m_used;
}

void PacketWriter::tag(quint8 t)
{
    if (m_col >= m_width)
        throw PacketError("row has more values than the packet has fields");
    *reserve(1) = char(t);
    ++m_used;
    ++m_col;
}

void PacketWriter::null() { tag(quint8(VarType::Null)); }

void PacketWriter::boolean(bool v)
{
    tag(quint8(VarType::Bool));
    *reserve(1) = v ? 1 : 0;
    ++m_used;
}

void PacketWriter::int32(qint32 v)
{
    tag(kTagIntVarint);
    m_used += writeVarint64(reserve(10), zigzag(v));
}

void PacketWriter::int64(qint64 v)
{
    tag(quint8(VarType::Int64));
    qToLittleEndian(v, reserve(8));
    m_used += 8;
}

void PacketWriter::real(double v)
{
    qint64 mantissa;
    int scale;
    if (asDecimal(v, &mantissa, &scale)) {
        tag(kTagDecimal);
        char *o = reserve(11);
        o[0] = char(scale);
        m_used += 1 + writeVarint64(o + 1, zigzag(mantissa));
        return;
    }
    tag(quint8(VarType::Double));
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToLittleEndian(bits, reserve(8));
    m_used += 8;
}

void PacketWriter::currency(qint64 scaled)
{
    tag(kTagCurrencyVarint);
    m_used += writeVarint64(reserve(10), zigzag(scaled));
}

void PacketWriter::dateTime(double days)
{
    if (std::isfinite(days) && std::fabs(days) < 1e9) {
        const qint64 seconds = roundHalfAway(days * 86400.0);
        if (sameBits(double(seconds) / 86400.0, days)) {
            tag(kTagSeconds);
            m_used += writeVarint64(reserve(10), zigzag(seconds));
            return;
        }
    }
    tag(quint8(VarType::DateTime));
    quint64 bits;
    std::memcpy(&bits, &days, 8);
    qToLittleEndian(bits, reserve(8));
    m_used += 8;
}

void PacketWriter::putText(char *o, const char *bytes, qsizetype size)
{
    Slot *s = nullptr;
    ColumnTexts &column = m_columns[size_t(m_col)];
    if (column.shared) {
        ++column.texts;
        const quint8 h = textSlot(bytes, size);
        if (column.table) {
            s = &column.table[h];
        } else if (column.first.offset < m_blockStart || h == column.firstSlot) {
            column.firstSlot = h;
            s = &column.first;
        } else {
            column.table = std::make_unique<Slot[]>(kTextSlots);
            column.table[column.firstSlot] = column.first;
            s = &column.table[h];
        }
        // A slot filled before this block is empty to a reader starting here.
        if (s->offset >= m_blockStart && s->size == size &&
            std::memcmp(m_buf.constData() + s->offset, bytes, size_t(size)) == 0) {
            ++column.hits;
            ++m_col;
            o[0] = char(kTagTextRef);
            o[1] = char(h);
            m_used += 2;
            return;
        }
    }
    ++m_col;
    o[0] = char(VarType::String);
    const int k = writeVarint(o + 1, quint32(size));
    if (o + 1 + k != bytes)
        std::memmove(o + 1 + k, bytes, size_t(size));
    if (s) {
        s->offset = m_used + 1 + k;
        s->size = size;
    }
    m_used += 1 + k + size;
}

void PacketWriter::text(const char *utf8, qsizetype size)
{
    if (m_col >= m_width)
        throw PacketError("row has more values than the packet has fields");
    putText(reserve(6 + size), utf8, size);
}

void PacketWriter::text(const QString &v)
{
    if (m_col >= m_width)
        throw PacketError("row has more values than the packet has fields");
    // Converted behind the widest length prefix, then moved up to the real one.
    char *o = reserve(6 + 3 * v.size());
    putText(o, o + 6, toUtf8(v, o + 6));
}

void PacketWriter::bytes(const char *data, qsizetype size)
{
    tag(quint8(VarType::Bytes));
    char *o = reserve(4 + size);
    qToLittleEndian(quint32(size), o);
    std::memcpy(o + 4, data, size_t(size));
    m_used += 4 + size;
}

void PacketWriter::value(const Variant &v)
{
    switch (v.type()) {
    case VarType::Null: null(); break;
    case VarType::Bool: boolean(v.toBool()); break;
    case VarType::Int: int32(v.toInt()); break;
    case VarType::Int64: int64(v.toInt64()); break;
    case VarType::Double: real(v.toDouble()); break;
    case VarType::Currency: currency(v.toCurrency().scaled); break;
    case VarType::DateTime: dateTime(v.toDateTime().days); break;
    case VarType::String: text(*v.stringPtr()); break;
    case VarType::Bytes: {
        const QByteArray b = v.toBytes();
        bytes(b.constData(), b.size());
        break;
    }
    }
}

void PacketWriter::endRow()
{
    while (m_col < m_width)
        null();
    m_col = 0;
    ++m_rows;
    if (++m_blockRows == kBlockRows || m_used - m_blockStart >= kBlockBytes) {
        closeBlock();
        openBlock();
    }
}

QByteArray PacketWriter::finish()
{
    if (m_col != 0)
        endRow();
    if (m_blockRows > 0)
        closeBlock();
    else
        m_used = m_blockAt;  // no empty block at the end
    qToLittleEndian(m_rows, m_buf.data() + m_rowCountAt);
    m_buf.resize(m_used);
    m_buf.squeeze();
    return std::move(m_buf);
}

namespace {

const QList<FieldDef> &appliedFields()
{
    static const QList<FieldDef> fields = [] {
        QList<FieldDef> f(4);
        f[0].name = QStringLiteral("Delta");
        f[0].type = FieldType::Integer;
        f[1].name = QStringLiteral("Record");
        f[1].type = FieldType::Integer;
        f[2].name = QStringLiteral("Field");
        f[2].size = 128;
        f[3].name = QStringLiteral("Value");
        f[3].type = FieldType::Largeint;
        return f;
    }();
    return fields;
}

}  // namespace

QByteArray encodeAppliedValues(const std::vector<AppliedValue> &values)
{
    DataPacket p;
    p.fields = appliedFields();
    p.rows.reserve(values.size());
    for (const AppliedValue &v : values)
        p.rows.push_back({Variant(v.delta), Variant(v.record), Variant(v.field),
                          v.value.isString() ? v.value : Variant(v.value.toInt64())});
    return encodePacket(p);
}

std::vector<AppliedValue> decodeAppliedValues(QByteArrayView bytes)
{
    const DataPacket p = decodePacket(bytes);
    const QList<FieldDef> &expected = appliedFields();
    bool shaped = p.fields.size() == expected.size();
    for (qsizetype i = 0; shaped && i < expected.size(); ++i)
        shaped = p.fields[i].name == expected[i].name;
    if (!shaped)
        throw PacketError("not a packet of applied values");
    std::vector<AppliedValue> values;
    values.reserve(p.rows.size());
    for (const std::vector<Variant> &row : p.rows)
        values.push_back({row[0].toInt(), row[1].toInt(), row[2].toString(), row[3]});
    return values;
}

QByteArray encodeDelta(const DataDelta &delta)
{
    const qsizetype width = delta.fields.size();
    Writer w(64 + width * 32 + qsizetype(delta.records.size()) * width * 8);
    w.raw(kDeltaMagic, 4);
    w.u8(kVersion);
    w.fields(delta.fields);
    w.u32(quint32(delta.records.size()));
    auto writeValues = [&](const std::vector<Variant> &vals) {
        for (qsizetype i = 0; i < width; ++i)
            w.value(size_t(i) < vals.size() ? vals[size_t(i)] : Variant());
    };
    for (const DeltaRecord &rec : delta.records) {
        w.u8(quint8(rec.status));
        if (rec.status != UpdateStatus::Inserted)
            writeValues(rec.oldValues);
        if (rec.status != UpdateStatus::Deleted)
            writeValues(rec.newValues);
        if (rec.status == UpdateStatus::Modified)
            for (qsizetype i = 0; i < width; ++i)
                w.u8(size_t(i) < rec.changed.size() && rec.changed[size_t(i)] ? 1 : 0);
    }
    return w.take();
}

struct DeltaWriter::Buffer {
    explicit Buffer(qsizetype expected) : w(expected) {}
    Writer w;
};

DeltaWriter::DeltaWriter(const QList<FieldDef> &fields, size_t records)
    : m_buf(std::make_unique<Buffer>(64 + fields.size() * 32 + qsizetype(records) * fields.size() * 8)), m_records(records)
{
    m_buf->w.raw(kDeltaMagic, 4);
    m_buf->w.u8(kVersion);
    m_buf->w.fields(fields);
    m_buf->w.u32(quint32(records));
}

DeltaWriter::~DeltaWriter() = default;

void DeltaWriter::status(UpdateStatus status)
{
    // Once the first records are written, the room for all of them is
    // taken at once, as they are likely to be alike: a buffer doubled step
    // by step copies a large change log over and over.
    if (++m_written == 65 && m_records > 128)
        m_buf->w.reserve(m_buf->w.size() / 64 * qsizetype(m_records) / 8 * 9);
    m_buf->w.u8(quint8(status));
}

void DeltaWriter::value(const Variant &v)
{
    m_buf->w.value(v);
}

void DeltaWriter::changed(bool changed)
{
    m_buf->w.u8(changed ? 1 : 0);
}

QByteArray DeltaWriter::finish()
{
    return m_buf->w.take();
}

struct DeltaRecords::Buffer {
    explicit Buffer(qsizetype expected) : w(expected) {}
    Writer w;
};

DeltaRecords::DeltaRecords(qsizetype expectedBytes) : m_buf(std::make_unique<Buffer>(expectedBytes)) {}
DeltaRecords::~DeltaRecords() = default;
DeltaRecords::DeltaRecords(DeltaRecords &&) noexcept = default;
DeltaRecords &DeltaRecords::operator=(DeltaRecords &&) noexcept = default;

void DeltaRecords::status(UpdateStatus status)
{
    m_buf->w.u8(quint8(status));
}

void DeltaRecords::value(const Variant &v)
{
    m_buf->w.value(v);
}

void DeltaRecords::changed(bool changed)
{
    m_buf->w.u8(changed ? 1 : 0);
}

QByteArray DeltaRecords::take()
{
    return m_buf->w.take();
}

namespace {

// Past one value as Reader::value reads it; false for a type it does not know.
bool skipValue(Reader &r)
{
    switch (VarType(r.u8())) {
    case VarType::Null: return true;
    case VarType::Bool: r.skip(1); return true;
    case VarType::Int: r.skip(4); return true;
    case VarType::Int64:
    case VarType::Double:
    case VarType::Currency:
    case VarType::DateTime: r.skip(8); return true;
    case VarType::String:
    case VarType::Bytes: r.skip(qsizetype(r.u32())); return true;
    }
    return false;
}

// The records from..to of a delta whose bytes `r` reads from the first of them.
void readRecords(Reader &r, qsizetype width, quint32 from, quint32 to, std::vector<DeltaRecord> &records)
{
    // The texts of a large delta (an import of many rows) in a few blocks,
    // each column's repeated ones shared, as a result set's are.
    TextArena arena(r.left());
    std::vector<TextCache> texts(static_cast<size_t>(width), TextCache(&arena));
    for (quint32 i = from; i < to; ++i) {
        DeltaRecord &rec = records[i];
        const quint8 st = r.u8();
        if (st > quint8(UpdateStatus::Deleted))
            throw PacketError("delta holds a row of unknown status");
        rec.status = UpdateStatus(st);
        if (rec.status != UpdateStatus::Inserted)
            rec.oldValues = readRow(r, width, &texts);
        if (rec.status != UpdateStatus::Deleted)
            rec.newValues = readRow(r, width, &texts);
        if (rec.status == UpdateStatus::Modified) {
            rec.changed.resize(size_t(width));
            for (qsizetype k = 0; k < width; ++k)
                rec.changed[size_t(k)] = r.u8() != 0;
        }
    }
}

// A large delta read in runs side by side: one quick pass finds where each
// run's first record begins. Empty when the bytes do not walk through as a
// delta of that many records; the reading in turn then says what is wrong.
std::vector<DeltaRecord> readRecordsInRuns(Reader r, qsizetype width, quint32 n)
{
    constexpr quint32 kRunRecords = 16384;
    const quint32 runs = std::min<quint32>(n / kRunRecords, quint32(std::clamp(QThread::idealThreadCount(), 1, 8)));
    if (runs < 2)
        return {};
    // Run k reads the records n * k / runs up to n * (k + 1) / runs.
    const auto first = [&](quint32 k) { return quint32(quint64(n) * k / runs); };
    std::vector<const char *> starts;
    try {
        for (quint32 i = 0; i < n; ++i) {
            if (starts.size() < runs && i == first(quint32(starts.size())))
                starts.push_back(r.pos());
            const quint8 st = r.u8();
            if (st > quint8(UpdateStatus::Deleted))
                return {};
            const UpdateStatus status = UpdateStatus(st);
            const int rows = (status != UpdateStatus::Inserted) + (status != UpdateStatus::Deleted);
            for (qsizetype k = 0; k < rows * width; ++k)
                if (!skipValue(r))
                    return {};
            if (status == UpdateStatus::Modified)
                r.skip(width);
        }
    } catch (const PacketError &) {
        return {};
    }
    if (!r.atEnd() || starts.size() != runs)
        return {};
    starts.push_back(r.pos());
    std::vector<DeltaRecord> records(n);
    const auto run = [&](quint32 k) {
        Reader part(QByteArrayView(starts[k], starts[k + 1] - starts[k]));
        readRecords(part, width, first(k), first(k + 1), records);
        return part.atEnd();
    };
    std::vector<std::future<bool>> others;
    for (quint32 k = 1; k < runs; ++k)
        others.push_back(std::async(std::launch::async, run, k));
    bool ok = false;
    try {
        ok = run(0);
    } catch (const PacketError &) {
    }
    for (auto &f : others) {
        try {
            ok = f.get() && ok;
        } catch (const PacketError &) {
            ok = false;
        }
    }
    return ok ? std::move(records) : std::vector<DeltaRecord>();
}

}  // namespace

DataDelta decodeDelta(QByteArrayView bytes)
{
    Reader r(bytes);
    r.header(kDeltaMagic);
    DataDelta d;
    d.fields = r.fields();
    const qsizetype width = d.fields.size();
    const quint32 n = r.u32();
    r.need(qsizetype(n));
    d.records = readRecordsInRuns(r, width, n);
    if (!d.records.empty())
        return d;
    d.records.resize(n);
    readRecords(r, width, 0, n, d.records);
    if (!r.atEnd())
        throw PacketError("delta has trailing bytes");
    return d;
}

}  // namespace db
