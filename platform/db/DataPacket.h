#pragma once

#include "platform/db/ValueBlock.h"
#include "platform/db/Variant.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace db {

enum class FieldType : quint8 {
    Unknown,
    String,      // size = maximum characters
    WideString,
    Smallint,
    Integer,
    Largeint,
    Boolean,
    Float,
    Currency,    // money columns: scale 4
    BCD,         // numeric(p,s): precision and scale
    FMTBcd,
    Date,
    Time,
    DateTime,
    Guid,        // size 38: "{xxxxxxxx-...}"
    Memo,
    WideMemo,
    Blob,
    AutoInc,     // identity column, read-only on the client
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;        // characters for texts, bytes for blobs
    int precision = 0;   // numeric precision
    int scale = 0;       // decimals of BCD/FMTBcd (4 for currency)
    bool required = false;
    bool readOnly = false;
    bool autoIncrement = false;
    bool inKey = false;  // part of the provider's key
    QString originTable;
    QString originColumn;

    friend bool operator==(const FieldDef &, const FieldDef &) = default;
};

// The rows of a result set or a .cds file: field definitions, then one vector
// of values per row in field order.
struct DataPacket {
    QList<FieldDef> fields;
    std::vector<std::vector<Variant>> rows;

    int fieldIndex(const QString &name) const;  // case-insensitive, -1 when absent
};

enum class UpdateStatus : quint8 { Unmodified, Modified, Inserted, Deleted };

// One changed row of a delta. An inserted row has only new values, a deleted
// row only old ones; a modified row has both, and `changed` says which fields
// the client wrote, so that an unchanged field is told apart from one set to NULL.
struct DeltaRecord {
    UpdateStatus status = UpdateStatus::Unmodified;
    std::vector<Variant> oldValues;
    std::vector<Variant> newValues;
    std::vector<bool> changed;
};

struct DataDelta {
    QList<FieldDef> fields;
    std::vector<DeltaRecord> records;
};

// A value the server gave a row as it applied a call's deltas -- the identity
// it numbered a new row with -- so that the client's row holds the server's
// key: the delta by its place in the call, the record by its place in the delta.
struct AppliedValue {
    int delta = 0;
    int record = 0;
    QString field;
    Variant value;

    friend bool operator==(const AppliedValue &, const AppliedValue &) = default;
};

// A packet that cannot be read: truncated, corrupt or of an unknown version.
class PacketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QByteArray encodePacket(const DataPacket &packet);
DataPacket decodePacket(QByteArrayView bytes);  // throws PacketError

// A packet's rows decoded into one block of values, row after row (each row
// as wide as the fields), as a dataset keeps them: no allocation per row.
struct PacketRows {
    QList<FieldDef> fields;
    size_t rowCount = 0;
    ValueBlock values;
};
PacketRows decodePacketRows(QByteArrayView bytes);  // throws PacketError

// One block of a packet's rows as it travelled -- its size and row count,
// its map of the columns that share texts, its rows -- to be decoded on
// whichever thread takes it: the blocks of a packet stand on their own.
struct PacketBlock {
    QByteArray bytes;
    quint32 rows = 0;
};
PacketRows decodePacketBlock(const QList<FieldDef> &fields, const PacketBlock &block);  // throws PacketError

// Reads a packet of blocks as its bytes arrive, in pieces of any size, so
// that the rows of the first blocks are at hand while the rest travels. The
// head's row count is not read: the sender writes it last. It decodes the
// blocks itself, or hands them on whole for others to decode side by side.
class RecentTexts;

class PacketStreamReader {
public:
    enum class Decode { Here, Elsewhere };
    explicit PacketStreamReader(Decode decode = Decode::Here);
    ~PacketStreamReader();
    PacketStreamReader(const PacketStreamReader &) = delete;
    PacketStreamReader &operator=(const PacketStreamReader &) = delete;

    // Takes the next bytes; raises PacketError for bytes no packet holds.
    void feed(QByteArrayView bytes);
    // The rows of the blocks completed since the last call, one block each.
    std::vector<PacketRows> take();
    // The same blocks undecoded, for a reader that decodes them elsewhere.
    std::vector<PacketBlock> takeBlocks();
    // Raises PacketError unless the bytes so far end a packet.
    void finish() const;
    bool headRead() const { return m_headRead; }
    const QList<FieldDef> &fields() const { return m_fields; }
    qint64 bytesFed() const { return m_fed; }
    quint64 rowsRead() const { return m_rowsRead; }

private:
    void readHead();
    void readBlocks();
    QByteArray m_buf;
    Decode m_decode;
    qint64 m_fed = 0;
    bool m_headRead = false;
    QList<FieldDef> m_fields;
    quint64 m_rowsRead = 0;
    std::vector<PacketRows> m_ready;
    std::vector<PacketBlock> m_blocks;
    std::vector<RecentTexts> m_recent;
};

// Writes the encoded form of a packet value by value, without building the
// packet in memory first: the server streams its result sets through it. Each
// row gives one value per field, in field order, then endRow().
class PacketWriter {
public:
    explicit PacketWriter(const QList<FieldDef> &fields, qsizetype expectedBytes = 0);
    ~PacketWriter();
    PacketWriter(const PacketWriter &) = delete;
    PacketWriter &operator=(const PacketWriter &) = delete;

    void null();
    void boolean(bool v);
    void int32(qint32 v);
    void int64(qint64 v);
    void real(double v);
    void currency(qint64 scaled);
    void dateTime(double days);
    void text(const char *utf8, qsizetype size);
    void text(const QString &v);
    void bytes(const char *data, qsizetype size);
    void value(const Variant &v);
    void endRow();

    quint32 rowCount() const { return m_rows; }
    // The bytes complete since the last call -- the head and the blocks
    // closed since -- for a sender that passes a large packet on as it is
    // written; empty until a block closes. Valid until the next write.
    QByteArrayView takeReady();
    // The encoded packet; the writer is spent afterwards.
    QByteArray finish();

private:
    struct Slot {
        qsizetype offset = -1;
        qsizetype size = 0;
    };
    // Per column: whether this block shares repeated texts, and how often
    // sharing paid in it; the texts it wrote by slot. A column takes its
    // table of slots only once it writes a second text: most columns of a
    // small answer write one or none.
    struct ColumnTexts {
        bool shared = true;
        quint32 texts = 0;
        quint32 hits = 0;
        quint8 firstSlot = 0;
        Slot first;
        std::unique_ptr<Slot[]> table;
    };
    char *reserve(qsizetype n);
    void tag(quint8 t);
    // Writes the text whose UTF-8 bytes stand at `bytes` (elsewhere, or
    // already 6 bytes into the room) into the room reserved at `o`.
    void putText(char *o, const char *bytes, qsizetype size);
    void openBlock();
    void closeBlock();

    QByteArray m_buf;
    qsizetype m_used = 0;
    qsizetype m_rowCountAt = 0;
    qsizetype m_width = 0;
    qsizetype m_col = 0;
    quint32 m_rows = 0;
    std::vector<ColumnTexts> m_columns;
    qsizetype m_blockAt = 0;     // the open block's header
    qsizetype m_blockStart = 0;  // its first row
    quint32 m_blockRows = 0;
    quint32 m_blocks = 0;
    quint32 m_blocksTaken = 0;
    qsizetype m_takenUpTo = 0;
};

// UTF-16 to UTF-8 straight into `out`, which has room for 3 bytes a
// character; a lone surrogate becomes U+FFFD, or '?' as Qt's CBOR writer
// writes it. Returns the bytes written.
enum class LoneSurrogate { Replacement, QuestionMark };
qsizetype toUtf8(const QString &s, char *out, LoneSurrogate lone = LoneSurrogate::Replacement);

// The applied values travel as a packet of four columns (Delta, Record,
// Field, Value), the values as whole numbers (identities) or texts (a bill's
// number).
QByteArray encodeAppliedValues(const std::vector<AppliedValue> &values);
std::vector<AppliedValue> decodeAppliedValues(QByteArrayView bytes);  // throws PacketError

QByteArray encodeDelta(const DataDelta &delta);
DataDelta decodeDelta(QByteArrayView bytes);  // throws PacketError

// A delta written record by record, the bytes encodeDelta gives for a
// DataDelta of the same records: a large change log goes out from where its
// rows are, without a copy of them made first. Each record is its status,
// then (as its status has them) the old values, the new values and the
// changed marks, each a value or mark a field.
class DeltaWriter {
public:
    DeltaWriter(const QList<FieldDef> &fields, size_t records);
    ~DeltaWriter();
    DeltaWriter(const DeltaWriter &) = delete;
    DeltaWriter &operator=(const DeltaWriter &) = delete;
    void status(UpdateStatus status);
    void value(const Variant &v);
    void changed(bool changed);
    QByteArray finish();

private:
    struct Buffer;
    std::unique_ptr<Buffer> m_buf;
    size_t m_records = 0, m_written = 0;
};

// The XML form of a data packet (DATAPACKET with METADATA/FIELDS and ROWDATA,
// one ROW element per row, a NULL value as a missing attribute), used where
// packets travel as files between account sets.
QByteArray encodePacketXml(const DataPacket &packet);  // throws PacketError for a field name XML cannot carry
DataPacket decodePacketXml(QByteArrayView bytes);      // throws PacketError

}  // namespace db
