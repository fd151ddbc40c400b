// Reading a result set: a data packet decoded into a ClientDataSet, walked
// field by field and released, against the same rows stepped out of an SQLite
// file with the C API into the same Variant. Twice: with the repeated texts of
// real result sets (units, warehouses, users), which the packet sends once, and
// with every text distinct, which the baseline reads no slower. The ratio is
// the distinct case's. Also: filtering with a live SUM stays linear.

#include "../BenchQuick.h"
#include "platform/db/ClientDataSet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <malloc.h>
#include <unistd.h>

using namespace db;

namespace {

// The second size is the reduced run's. Bytes per row in compare divide by this count, and both
// stores are filled from packets of this many rows.
const int kRows = BenchSize(100000, 2000);

// How a column travels: the SQLite side turns its storage class back into
// the Variant the packet would carry.
enum class Kind { Text, Int, Real, Money, Date, Bool };

// One column described for both sides: type, size, precision and scale go into the packet's
// FieldDef, sqlType into the create statement, and kind picks the bind and column call used on
// SQLite.
struct Column {
    const char *name;
    FieldType type;
    const char *sqlType;
    Kind kind;
    // The table below fills these by position, so a numeric column has to write 0 for size before
    // its precision and scale, while a date or bit column can leave out the three.
    int size = 0;
    int precision = 0;
    int scale = 0;
};

// The order is a contract. makePacket appends its values in this order, and writeSqlite and
// readSqlite address them by the same index, so a column added or moved here needs the matching
// emplace_back moved too.
const Column kColumns[] = {
    {"IdenGuid", FieldType::Guid, "varchar(38)", Kind::Text, 38},
    {"BillGuid", FieldType::Guid, "varchar(38)", Kind::Text, 38},
    {"Hpbh", FieldType::String, "nvarchar(30)", Kind::Text, 30},
    {"HpName", FieldType::WideString, "nvarchar(60)", Kind::Text, 60},
    {"HpGg", FieldType::WideString, "nvarchar(40)", Kind::Text, 40},
    {"HpUnitName", FieldType::WideString, "nvarchar(10)", Kind::Text, 10},
    {"Ckbh", FieldType::String, "nvarchar(20)", Kind::Text, 20},
    {"S_SL", FieldType::BCD, "numeric(18,4)", Kind::Real, 0, 18, 4},
    {"D_DJ", FieldType::BCD, "numeric(18,4)", Kind::Real, 0, 18, 4},
    {"J_JE", FieldType::BCD, "numeric(18,2)", Kind::Real, 0, 18, 2},
    {"J_SE", FieldType::BCD, "numeric(18,2)", Kind::Real, 0, 18, 2},
    {"J_Price", FieldType::Currency, "money", Kind::Money, 0, 19, 4},
    {"BillDate", FieldType::DateTime, "datetime", Kind::Date},
    {"TimeInsert", FieldType::DateTime, "datetime", Kind::Date},
    {"IdenCol", FieldType::Integer, "int", Kind::Int},
    {"StopUse", FieldType::Boolean, "bit", Kind::Bool},
    {"BillMemo", FieldType::WideString, "nvarchar(200)", Kind::Text, 200},
    {"R_Rate", FieldType::Float, "float", Kind::Real},
    {"Key_", FieldType::String, "nvarchar(30)", Kind::Text, 30},
    {"UserInsert", FieldType::WideString, "nvarchar(20)", Kind::Text, 20},
};
constexpr int kWidth = int(std::size(kColumns));

// Builds the rows from the row number, so a column's pattern can be worked out from i. The GUIDs
// are the exception: they are new on each call, so the encoded packet and the SQLite file must
// come from the same DataPacket to hold equal rows.
DataPacket makePacket(int rows, bool distinct)
{
    static const char *names[] = {"红色衬衫", "牛仔裤 蓝色", "Cotton T-shirt", "运动鞋（白）", "羊毛围巾", "Leather belt"};
    static const char *users[] = {"张三", "李四", "admin", "王五"};
    DataPacket p;
    for (const Column &c : kColumns) {
        FieldDef f;
        f.name = QString::fromLatin1(c.name);
        f.type = c.type;
        f.size = c.size;
        f.precision = c.precision;
        f.scale = c.scale;
        f.originTable = QStringLiteral("BillXSMx");
        f.originColumn = f.name;
        p.fields.append(f);
    }
    // One GUID shared by the rows of the repeated case, as lines of a single bill would share it.
    const QString bill = QUuid::createUuid().toString().toUpper();
    p.rows.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        std::vector<Variant> r;
        r.reserve(kWidth);
        // Runs from 0 to 96.75 in quarter steps. Row 99 gives 2 + 0.75 = 2.75, and its price below
        // is 10 + 99 * 0.0125 = 11.2375.
        const double qty = (i % 97) + 0.25 * (i % 4);
        const double price = 10 + (i % 1000) * 0.0125;
        // Distinct texts carry the row number.
        const QString tail = distinct ? QString::number(i) : QString();
        r.emplace_back(QUuid::createUuid().toString().toUpper());
        r.emplace_back(distinct ? QUuid::createUuid().toString().toUpper() : bill);
        // Carries the row number in both cases, so it needs no tail: row 42 becomes HP000042.
        r.emplace_back(QStringLiteral("HP%1").arg(i, 6, 10, QLatin1Char('0')));
        // Without the tail there are 150 different texts, the least common multiple of 6 and 50,
        // and they recur through the rows.
        r.emplace_back(QString::fromUtf8(names[i % 6]) + QString::number(i % 50) + tail);
        r.emplace_back(QStringLiteral("%1×%2cm").arg(i % 40).arg(i % 7) + tail);
        r.emplace_back(QString::fromUtf8(i % 2 ? "件" : "双") + tail);
        r.emplace_back(QStringLiteral("CK%1").arg(i % 5) + tail);
        r.emplace_back(qty);
        r.emplace_back(roundToScale(price, 4));
        // This and the next amount are rounded from the unrounded product, not from each other.
        // For row 99, 2.75 * 11.2375 = 30.903125 gives 30.90, and 13 percent of that same product
        // gives 4.02.
        r.emplace_back(roundToScale(qty * price, 2));
        r.emplace_back(roundToScale(qty * price * 0.13, 2));
        r.emplace_back(Variant::fromCurrency(price));
        r.emplace_back(DateTime{46000.0 + i % 365});
        // The fraction is a second of the day over 86400: row 3600 adds 1/24, one hour past
        // midnight.
        r.emplace_back(DateTime{46000.0 + i % 365 + (i % 86400) / 86400.0});
        r.emplace_back(i + 1);
        r.emplace_back(i % 3 == 0);
        // Empty in one row of five, so both readers also pass through their null path. The filled
        // texts hold the row number and differ even in the repeated case.
        r.emplace_back(i % 5 == 0 ? Variant() : Variant(QString::fromUtf8("备注：第%1行，请按时发货").arg(i)));
        r.emplace_back(i % 7 == 0 ? Variant() : Variant(0.5 + (i % 10) / 100.0));
        r.emplace_back(i % 11 == 0 ? Variant() : Variant(QStringLiteral("001%1").arg(i % 300, 3, 10, QLatin1Char('0')) + tail));
        r.emplace_back(QString::fromUtf8(users[i % 4]) + tail);
        p.rows.push_back(std::move(r));
    }
    return p;
}

// Accepts DONE and ROW besides OK, because sqlite3_step reports success with those, and one helper
// can then serve open, exec, prepare and step. Anything else ends the process with status 1.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// Writes the packet's rows into a new table, with no part in the timing. Values are bound by
// column kind, and readSqlite has to undo exactly the same mapping.
void writeSqlite(const QString &path, const DataPacket &p)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    QString create = QStringLiteral("create table BillXSMx (");
    QString insert = QStringLiteral("insert into BillXSMx values (");
    for (int c = 0; c < kWidth; ++c) {
        create += QStringLiteral("%1%2 %3").arg(c ? QStringLiteral(", ") : QString(), QLatin1String(kColumns[c].name), QLatin1String(kColumns[c].sqlType));
        insert += c ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    check(sqlite3_exec(db, (create + QStringLiteral(")")).toUtf8().constData(), nullptr, nullptr, nullptr), db, "create");
    // One transaction around the inserts. Without it SQLite would commit after each row, which
    // makes filling a large table very slow.
    check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, (insert + QStringLiteral(")")).toUtf8().constData(), -1, &st, nullptr), db, "prepare");
    for (const auto &row : p.rows) {
        for (int c = 0; c < kWidth; ++c) {
            const Variant &v = row[size_t(c)];
            if (v.isNull()) {
                // Parameters count from 1 while columns count from 0, hence the c + 1 in this and
                // the other binds.
                sqlite3_bind_null(st, c + 1);
                continue;
            }
            switch (kColumns[c].kind) {
            case Kind::Text: {
                const QByteArray u = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy. The byte array is gone at the
                // end of this case, before sqlite3_step runs, so a pointer into it would dangle.
                sqlite3_bind_text(st, c + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                break;
            }
            case Kind::Int:
            case Kind::Bool: sqlite3_bind_int64(st, c + 1, v.toInt64()); break;
            // Money is stored as its scaled integer, not as a decimal number, and readSqlite puts
            // the integer straight back into a Currency without any rounding.
            case Kind::Money: sqlite3_bind_int64(st, c + 1, v.toCurrency().scaled); break;
            case Kind::Real:
            case Kind::Date: sqlite3_bind_double(st, c + 1, v.toDouble()); break;
            }
        }
        check(sqlite3_step(st), db, "insert");
        // A reset keeps the old bindings. That does no harm here because the loop binds every
        // column again for the next row, nulls included.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// Something the compiler cannot drop.
struct Sink {
    // A running sum of type codes and text lengths. Besides keeping the reads alive, it lets
    // compare check the two sides against each other: a null on one side or a text of another
    // length shifts the sum, but a changed number of the same type does not.
    quint64 n = 0;
    void take(const Variant &v)
    {
        n += quint64(v.type());
        if (const QString *s = v.stringPtr())
            n += quint64(s->size());
    }
};

// The rows are released within the time, as the baseline's are: a form that
// closes pays for it.
double readDataSet(const QByteArray &bytes, Sink &sink, double *release)
{
    // Started before the dataset exists, so construction and decoding count as well.
    QElapsedTimer t;
    t.start();
    auto ds = std::make_unique<ClientDataSet>();
    ds->LoadFromBytes(bytes);
    // The field pointers are collected once, so the walk measures reading values and not looking
    // fields up. They belong to the dataset and must not be used after the reset below.
    std::vector<Field *> fields;
    for (int i = 0; i < ds->FieldCount(); ++i)
        fields.push_back(&ds->fieldAt(i));
    Variant v;
    for (ds->First(); !ds->Eof(); ds->Next())
        for (Field *f : fields) {
            // Assigned to one Variant reused for the whole walk, as readSqlite does, so both sides
            // pay for the same kind of copy.
            v = f->value();
            sink.take(v);
        }
    const double read = double(t.nsecsElapsed()) / 1e6;
    // Destroying the dataset between two readings of one timer separates the release: 40 ms before
    // and 45 ms after give a release of 5 ms inside a total of 45.
    ds.reset();
    const double total = double(t.nsecsElapsed()) / 1e6;
    *release = total - read;
    return total;
}

// The counterpart of readDataSet: opening, preparing, finalizing and closing lie within the time,
// as loading and releasing do there.
double readSqlite(const QString &path, Sink &sink)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, "select * from BillXSMx", -1, &st, nullptr), db, "prepare");
    Variant v;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < kWidth; ++c) {
            // Numeric affinity stores whole numbers as integers: the declared
            // type decides what the value is read back as.
            if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                v = Variant();
            } else {
                switch (kColumns[c].kind) {
                case Kind::Bool: v = Variant(sqlite3_column_int(st, c) != 0); break;
                case Kind::Money: v = Variant(Currency{sqlite3_column_int64(st, c)}); break;
                case Kind::Int: v = Variant(sqlite3_column_int(st, c)); break;
                // Row 8 has a quantity of 8.0, which the numeric column keeps as the integer 8.
                // Asking for a double converts it back, so the Variant gets the same type as in
                // the packet.
                case Kind::Real: v = Variant(sqlite3_column_double(st, c)); break;
                case Kind::Date: v = Variant(DateTime{sqlite3_column_double(st, c)}); break;
                case Kind::Text:
                    // The length is passed in bytes, not characters. SQLite's buffer is valid just
                    // until the next step, so the text is copied into a QString here.
                    v = Variant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)));
                    break;
                }
            }
            sink.take(v);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return double(t.nsecsElapsed()) / 1e6;
}

qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    // The second number in statm is the resident size in pages, hence the page size factor. An
    // unreadable or short file gives 0.
    return parts.size() > 1 ? parts[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Two-condition filter with a live SUM, then every visible row edited and posted.
double filterAndSum(const QByteArray &bytes, int rows, double *sum)
{
    // Decoded afresh on each call, so the edits made below do not carry over into the next run.
    // This and the cut to the wanted row count happen before the timer starts.
    DataPacket p = decodePacket(bytes);
    p.rows.resize(size_t(rows));
    ClientDataSet ds;
    ds.SetData(std::move(p));
    QElapsedTimer t;
    t.start();
    // Row 41 passes, with 41.25 and StopUse false. Row 40 has exactly 40 and fails the strict
    // comparison, and row 42 is divisible by 3, so its StopUse is true.
    ds.setFilter(QStringLiteral("StopUse = false and S_SL > 40"));
    ds.setFiltered(true);
    Aggregate &total = ds.AddAggregate(QStringLiteral("TotalJE"), QStringLiteral("SUM(J_JE)"));
    // Switched on before the walk, so that the edits and posts are measured with the sum live.
    ds.setAggregatesActive(true);
    Field &je = ds.FieldByName(QStringLiteral("J_JE"));
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        // J_JE is not part of the filter, so an edited row stays visible and the walk does not
        // lose its place. Editing S_SL or StopUse here could drop the current row from the view.
        je.setAsFloat(je.asFloat() + 1);
        ds.Post();
    }
    *sum = total.value().toDouble();
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

struct Stats {
    double min, median, max;
};

// Takes a copy, so sorting leaves the caller's run order alone. The list must not be empty. Five
// runs give index 2, the true median; an even count would give the upper of the two middle values.
Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void print(const char *what, const Stats &s)
{
    std::printf("  %-36s min %7.1f  median %7.1f  max %7.1f ms\n", what, s.min, s.median, s.max);
}

// One data set: the packet against the SQLite file; the ratio of the medians.
double compare(const char *title, bool distinct, const QString &dbPath, const QByteArray &bytes)
{
    std::printf("%s: packet %.1f MB, sqlite file %.1f MB\n", title, bytes.size() / 1048576.0, QFile(dbPath).size() / 1048576.0);
    // Resident growth of the rows held by one dataset, from a trimmed heap.
    {
        // Hands free heap pages back to the system first. Otherwise the dataset could fill pages
        // that are already resident, and the growth would come out too small.
        malloc_trim(0);
        const qint64 before = residentBytes();
        ClientDataSet held;
        held.LoadFromBytes(bytes);
        const qint64 after = residentBytes();
        std::printf("  resident memory of the open dataset: %.0f bytes/row\n", double(after - before) / kRows);
    }
    Sink a, b;
    std::vector<double> ds, sq, rel;
    // The two reads alternate within a run, so a slow spell of the machine falls on both rather
    // than on one side's five runs.
    for (int run = 0; run < 5; ++run) {
        double release = 0;
        ds.push_back(readDataSet(bytes, a, &release));
        rel.push_back(release);
        sq.push_back(readSqlite(dbPath, b));
    }
    // Both sinks have taken the same rows five times by now, so equal reads must give equal sums.
    // A difference is reported but does not stop the bench.
    if (a.n != b.n)
        std::printf("warning: the two reads saw different values (%llu / %llu)\n", (unsigned long long)a.n, (unsigned long long)b.n);
    const Stats d = stats(ds), q = stats(sq);
    print("dataset: decode + walk + release", d);
    print("  of which the release", stats(rel));
    print("sqlite: step + copy", q);
    std::printf("  %s texts: %.2f\n", distinct ? "distinct" : "repeated", d.median / q.median);
    // Below 1 the dataset is the faster side: medians of 90 and 120 ms give 0.75.
    return d.median / q.median;
}

int main()
{
    // The client holds the bytes it received, never a second decoded copy.
    QTemporaryDir dir;
    std::printf("rows: %d x %d columns\n", kRows, kWidth);
    // The encoded bytes outlive the blocks below, while each decoded packet is freed at the end of
    // its block, before anything is measured.
    QByteArray repeated, distinct;
    const QString repeatedPath = QDir(dir.path()).filePath(QStringLiteral("repeated.db"));
    const QString distinctPath = QDir(dir.path()).filePath(QStringLiteral("distinct.db"));
    {
        const DataPacket packet = makePacket(kRows, false);
        repeated = encodePacket(packet);
        writeSqlite(repeatedPath, packet);
    }
    {
        const DataPacket packet = makePacket(kRows, true);
        distinct = encodePacket(packet);
        writeSqlite(distinctPath, packet);
    }
    // The repeated case is printed for comparison and its ratio dropped; the last line of output
    // takes the distinct one.
    compare("repeated texts", false, repeatedPath, repeated);
    const double ratio = compare("distinct texts", true, distinctPath, distinct);

    // Best of three: the first run at a size also pays for the pages it touches first.
    double sum10 = 0, sum100 = 0;
    // Start values above any expected run, so the first result replaces them in std::min.
    double t10 = 1e9, t100 = 1e9;
    for (int run = 0; run < 3; ++run) {
        t10 = std::min(t10, filterAndSum(repeated, 10000, &sum10));
        t100 = std::min(t100, filterAndSum(repeated, 100000, &sum100));
    }
    // Ten times the rows should take about ten times as long. A sum recomputed over the rows at
    // each post would push the factor towards 100.
    std::printf("filter + SUM, edit and post every visible row: 10,000 rows %.1f ms, 100,000 rows %.1f ms (x%.1f)\n", t10, t100, t100 / t10);
    std::printf("ratio: %.2f\n", ratio);
    return 0;
}
