// AS_GetRecords of 100,000 rows x 20 columns into a client packet, against
// reading the same rows with the SQLite C API in the same process; and the apply
// of a 1,000-line bill. Measured in-process (the transport is not included).
#include "platform/db/DataPacket.h"
#include "server/sql/AccountSet.h"
#include "server/sql/Procedures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 3;

const char *kCreate =
    "CREATE TABLE BenchRows (Hpbh nvarchar(20), Hpmc nvarchar(100), Ggxh nvarchar(50), Unit nvarchar(10), "
    "Ckbh nvarchar(20), s_sl numeric(18,4), s_dj numeric(18,4), s_je money, s_se money, TaxRate numeric(5,2), "
    "NDate datetime, IsOk bit, Qty int, Pack smallint, Weight float, Remark nvarchar(200), Batch nvarchar(30), "
    "Color nvarchar(20), Size nvarchar(20), IdenGuid uniqueidentifier)";

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The baseline: every value of every row read through the C API.
double readRaw(sqlite3 *db)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM BenchRows", -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    qint64 sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: sink += sqlite3_column_int64(st, i); break;
            case SQLITE_FLOAT: sink += qint64(sqlite3_column_double(st, i)); break;
            case SQLITE_TEXT:
                sink += sqlite3_column_bytes(st, i) + (sqlite3_column_text(st, i) != nullptr);
                break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    if (sink == 42)
        QTextStream(stdout) << "";
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    QString error;
    if (!sql::initDataFolder(dir.path(), &error)) {
        out << "init failed: " << error << '\n';
        return 1;
    }
    auto account = sql::AccountSet::open(dir.path(), QStringLiteral("LarkData"), sql::standardProcedures());
    account->execNative(QString::fromLatin1(kCreate));
    account->execNative(QStringLiteral("BEGIN"));
    for (int i = 0; i < kRows; ++i) {
        account->execNative(
            QStringLiteral("INSERT INTO BenchRows VALUES (?, ?, 'M-10*20', '个', 'CK01', ?, 12.5, ?, 1.25, 13, "
                           "'2024-05-06 10:11:12', 1, ?, 12, 0.75, '备注文字', 'B2024', '红', 'XL', ?)"),
            {QStringLiteral("HP%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("商品名称 %1").arg(i), i * 0.5,
             i * 6.25, i, QStringLiteral("{%1-0000-0000-0000-000000000000}").arg(i, 8, 10, QLatin1Char('0'))});
    }
    account->execNative(QStringLiteral("COMMIT"));

    std::vector<double> raw, packet, encoded;
    qint64 bytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        raw.push_back(readRaw(account->handle()));
        QElapsedTimer t;
        t.start();
        db::DataPacket p = account->getRecords(QStringLiteral("SELECT * FROM BenchRows"), {});
        packet.push_back(double(t.nsecsElapsed()) / 1e6);
        const QByteArray b = db::encodePacket(p);
        encoded.push_back(double(t.nsecsElapsed()) / 1e6);
        bytes = b.size();
    }
    out << "rows: " << kRows << " x 20 columns, median of " << kRuns << " runs, in-process\n";
    out << "sqlite C API read: " << median(raw) << " ms\n";
    out << "getRecords (packet in memory): " << median(packet) << " ms\n";
    out << "getRecords + encodePacket (" << bytes << " bytes): " << median(encoded) << " ms\n";

    // A 1,000-line bill: header and lines in one ApplyUpdatesEx.
    account->execNative(QStringLiteral(
        "CREATE TABLE BenchBill (BillNo nvarchar(30), NDate datetime, Ckbh nvarchar(20), IdenGuid uniqueidentifier PRIMARY KEY)"));
    account->execNative(QStringLiteral(
        "CREATE TABLE BenchBillMx (BillGuid uniqueidentifier, Hpbh nvarchar(20), s_sl numeric(18,4), "
        "s_dj numeric(18,4), s_je money, IdenGuid uniqueidentifier PRIMARY KEY)"));
    auto field = [](const char *name, db::FieldType type, const char *table) {
        db::FieldDef f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.originTable = QString::fromLatin1(table);
        f.originColumn = f.name;
        return f;
    };
    sql::DeltaToApply header, lines;
    header.dataAlias = QStringLiteral("BenchBill");
    header.keyField = QStringLiteral("IdenGuid,");
    header.delta.fields = {field("BillNo", db::FieldType::WideString, "BenchBill"),
                           field("NDate", db::FieldType::DateTime, "BenchBill"),
                           field("Ckbh", db::FieldType::WideString, "BenchBill"),
                           field("IdenGuid", db::FieldType::Guid, "BenchBill")};
    const QString guid = QStringLiteral("{BENCH000-0000-0000-0000-000000000000}");
    db::DeltaRecord h;
    h.status = db::UpdateStatus::Inserted;
    h.newValues = {QStringLiteral("NEW"), db::Variant::fromDate(QDate(2024, 5, 6)), QStringLiteral("CK01"), guid};
    h.changed.assign(4, true);
    header.delta.records.push_back(h);
    lines.dataAlias = QStringLiteral("BenchBillMx");
    lines.keyField = QStringLiteral("IdenGuid,");
    lines.delta.fields = {field("BillGuid", db::FieldType::Guid, "BenchBillMx"),
                          field("Hpbh", db::FieldType::WideString, "BenchBillMx"),
                          field("s_sl", db::FieldType::BCD, "BenchBillMx"),
                          field("s_dj", db::FieldType::BCD, "BenchBillMx"),
                          field("s_je", db::FieldType::Currency, "BenchBillMx"),
                          field("IdenGuid", db::FieldType::Guid, "BenchBillMx")};
    for (int i = 0; i < 1000; ++i) {
        db::DeltaRecord r;
        r.status = db::UpdateStatus::Inserted;
        r.newValues = {guid, QStringLiteral("HP%1").arg(i), 2.0, 12.5, db::Variant::fromCurrency(25.0),
                       QStringLiteral("{%1-1111-0000-0000-000000000000}").arg(i, 8, 10, QLatin1Char('0'))};
        r.changed.assign(6, true);
        lines.delta.records.push_back(r);
    }
    QElapsedTimer t;
    t.start();
    const QString no = account->applyUpdatesEx({header, lines}, {"BenchBill", guid, "NEW", "", "CK01", "Bench"});
    out << "apply of a 1,000-line bill (" << no << "): " << double(t.nsecsElapsed()) / 1e6 << " ms\n";
    out << "engine only (packet in memory) ratio: " << median(packet) / median(raw) << '\n';
    out << "ratio: " << median(encoded) / median(raw) << '\n';
    return 0;
}
