#include "platform/db/DataPacket.h"

#include <QHashFunctions>
#include <QtEndian>

#include <cstring>

namespace db {

namespace {

constexpr char kPacketMagic[4] = {'L', 'K', 'D', 'P'};
constexpr char kDeltaMagic[4] = {'L', 'K', 'D', 'D'};
constexpr quint8 kVersion = 1;

class Writer {
public:
    QByteArray out;
    void u8(quint8 v) { out.append(char(v)); }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    void i64(qint64 v)
    {
        char b[8];
        qToLittleEndian(v, b);
        out.append(b, 8);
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
        out.append(b);
    }
    void str(const QString &s) { bytes(s.toUtf8()); }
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
};

// Result sets repeat texts down a column (the bill's key, units, warehouses,
// names of goods, users): a repeated text shares one QString instead of
// allocating its own, which keeps a large packet's decode and footprint small.
// A column that turns out to be mostly distinct stops looking.
class TextCache {
public:
    Variant text(const char *p, qsizetype n)
    {
        if (m_off)
            return Variant(QString::fromUtf8(p, n));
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
        s.text = Variant(QString::fromUtf8(p, n));
        return s.text;
    }

private:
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

class Reader {
public:
    explicit Reader(QByteArrayView b) : m_p(b.data()), m_end(b.data() + b.size()) {}
    void need(qsizetype n)
    {
        if (n < 0 || m_end - m_p < n)
            throw PacketError("data packet is truncated");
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
        need(qsizetype(n));  // every field takes at least one byte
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
    void header(const char (&magic)[4])
    {
        need(5);
        if (std::memcmp(m_p, magic, 4) != 0)
            throw PacketError("not a data packet");
        m_p += 4;
        if (u8() != kVersion)
            throw PacketError("data packet of an unknown version");
    }
    bool atEnd() const { return m_p == m_end; }

private:
    const char *m_p;
    const char *m_end;
};

std::vector<Variant> readRow(Reader &r, qsizetype width, std::vector<TextCache> *texts = nullptr)
{
    std::vector<Variant> row;
    row.reserve(size_t(width));
    for (qsizetype i = 0; i < width; ++i)
        row.push_back(texts ? r.value(&(*texts)[size_t(i)]) : r.value());
    return row;
}

}  // namespace

int DataPacket::fieldIndex(const QString &name) const
{
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QByteArray encodePacket(const DataPacket &packet)
{
    Writer w;
    w.out.append(kPacketMagic, 4);
    w.u8(kVersion);
    w.fields(packet.fields);
    w.u32(quint32(packet.rows.size()));
    for (const auto &row : packet.rows)
        for (qsizetype i = 0; i < packet.fields.size(); ++i)
            w.value(size_t(i) < row.size() ? row[size_t(i)] : Variant());
    return w.out;
}

DataPacket decodePacket(QByteArrayView bytes)
{
    Reader r(bytes);
    r.header(kPacketMagic);
    DataPacket p;
    p.fields = r.fields();
    const quint32 rows = r.u32();
    if (!p.fields.isEmpty())
        r.need(qsizetype(rows));  // every row takes at least one byte per field
    p.rows.reserve(rows);
    std::vector<TextCache> texts(size_t(p.fields.size()));
    for (quint32 i = 0; i < rows; ++i)
        p.rows.push_back(readRow(r, p.fields.size(), &texts));
    if (!r.atEnd())
        throw PacketError("data packet has trailing bytes");
    return p;
}

QByteArray encodeDelta(const DataDelta &delta)
{
    Writer w;
    w.out.append(kDeltaMagic, 4);
    w.u8(kVersion);
    w.fields(delta.fields);
    const qsizetype width = delta.fields.size();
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
    return w.out;
}

DataDelta decodeDelta(QByteArrayView bytes)
{
    Reader r(bytes);
    r.header(kDeltaMagic);
    DataDelta d;
    d.fields = r.fields();
    const qsizetype width = d.fields.size();
    const quint32 n = r.u32();
    r.need(qsizetype(n));
    d.records.reserve(n);
    for (quint32 i = 0; i < n; ++i) {
        DeltaRecord rec;
        const quint8 st = r.u8();
        if (st > quint8(UpdateStatus::Deleted))
            throw PacketError("delta holds a row of unknown status");
        rec.status = UpdateStatus(st);
        if (rec.status != UpdateStatus::Inserted)
            rec.oldValues = readRow(r, width);
        if (rec.status != UpdateStatus::Deleted)
            rec.newValues = readRow(r, width);
        if (rec.status == UpdateStatus::Modified) {
            rec.changed.resize(size_t(width));
            for (qsizetype k = 0; k < width; ++k)
                rec.changed[size_t(k)] = r.u8() != 0;
        }
        d.records.push_back(std::move(rec));
    }
    if (!r.atEnd())
        throw PacketError("delta has trailing bytes");
    return d;
}

}  // namespace db
