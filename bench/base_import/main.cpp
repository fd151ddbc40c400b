// A goods workbook imported end to end: the sheet read, every row staged by
// the import rules (keys, barcodes, defaults, search codes), the one apply
// over loopback to the real larksrv and its unit rows, against Python's
// openpyxl only reading the same workbook, in the same run.
// `bench_base_import [rows]`: 100,000 rows unless given (500 in the quick run).

#include "../BenchClient.h"
#include "../BenchQuick.h"
#include "admin/SysImportDataRules.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataLayer.h"
#include "core/QmDataSetFx.h"
#include "core/QmJet.h"
#include "platform/ui/Application.h"
#include "support/LarkServerProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char *const kHeads[] = {"货品编号", "货品名称", "单位", "条码", "规格型号", "进价", "零售价"};
const char *const kFields[] = {"HPBH", "HPMC", "HPUNIT", "UNITBARCODE", "GGXH", "D_JH", "D_SJ0"};

void writeBook(const QString &path, int rows)
{
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "货品");
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), kHeads[c], nullptr);
    for (lxw_row_t r = 1; r <= lxw_row_t(rows); ++r) {
        const QByteArray code = QStringLiteral("BI%1").arg(r, 6, 10, QLatin1Char('0')).toUtf8();
        const QByteArray name = QStringLiteral("导入货品%1号").arg(r).toUtf8();
        const QByteArray barcode = QStringLiteral("69%1").arg(r, 11, 10, QLatin1Char('0')).toUtf8();
        worksheet_write_string(ws, r, 0, code.constData(), nullptr);
        worksheet_write_string(ws, r, 1, name.constData(), nullptr);
        worksheet_write_string(ws, r, 2, r % 3 ? "瓶" : "箱", nullptr);
        worksheet_write_string(ws, r, 3, barcode.constData(), nullptr);
        worksheet_write_string(ws, r, 4, "500ml", nullptr);
        worksheet_write_number(ws, r, 5, 1.5 + r % 7, nullptr);
        worksheet_write_number(ws, r, 6, 3.0 + r % 5, nullptr);
    }
    workbook_close(wb);
}

double openpyxlSeconds(const QString &file, int rows)
{
    const QString script = QStringLiteral(
        "import sys, time, openpyxl\n"
        "t = time.perf_counter()\n"
        "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "rows = [r for r in wb.worksheets[0].iter_rows(values_only=True)]\n"
        "print(len(rows) - 1, time.perf_counter() - t)\n");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    if (!py.waitForFinished(600000) || py.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl failed: %s\n", py.readAllStandardError().constData());
        return -1;
    }
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split(u' ');
    if (out.value(0).toInt() != rows)
        return -1;
    return out.value(1).trimmed().toDouble();
}

}  // namespace

int main(int argc, char *argv[])
{
    // The program's own application object, with the memory settings the
    // client runs under.
    ui::Application app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : BenchSize(100000, 500);
    larktest::LarkServerProcess server;
    if (const QString error = server.initAndStart(); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QmApplicationInitialize();
    TQmDataLayer layer;
    BenchClient client(server.tcpPort());
    client.channel.setRequestTimeout(600000);
    MyLocale.LoginUserID = QStringLiteral("SYSTEM");

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
    writeBook(file, rows);

    QElapsedTimer t;
    t.start();
    TQmFileConnection source;
    source.ConnectionString = QStringLiteral("Provider=") + GetJetProvider() + QStringLiteral(";Data Source=") + file
                              + QStringLiteral(";Extended Properties=\"Excel 8.0;HDR=1;IMEX=1;\";Persist Security Info=False");
    SetJetExcelImportMode();
    const db::DataPacket sheet = source.Query(QStringLiteral("Select * From [货品]"));
    const double read = double(t.nsecsElapsed()) / 1e9;
    TImportSettings settings;
    settings.kind = QStringLiteral("Hpdan");
    settings.sheet = QStringLiteral("货品");
    TDataSetQm up(nullptr, QStringLiteral("SQLUP")), up2(nullptr, QStringLiteral("SQLUP2"));
    auto staging = PrepareImport(settings, up, up2);
    std::vector<TImportLink> links;
    for (int c = 0; c < 7; ++c)
        links.push_back({QLatin1String(kFields[c]), QString::fromUtf8(kHeads[c]), QString::fromUtf8(kHeads[c]), c == 0 || c == 2});
    staging->Stage(sheet, links);
    const double staged = double(t.nsecsElapsed()) / 1e9;
    ApplyImport(settings.kind, up, &up2);
    const double ours = double(t.nsecsElapsed()) / 1e9;

    const int stored = GetSQLValue(QStringLiteral("SELECT count(*) FROM HpdanEx WHERE Hpbh LIKE 'BI%' AND UnitBasic=1"), {}, QString()).toInt();
    if (stored != rows || !staging->Problems.empty()) {
        std::fprintf(stderr, "%d goods stored of %d, %zu problems\n", stored, rows, staging->Problems.size());
        return 1;
    }
    const double theirs = openpyxlSeconds(file, rows);
    if (theirs <= 0)
        return 1;
    std::printf("import of %d goods rows: read %.2f s, staged %.2f s, applied %.2f s, total %.2f s\n", rows, read,
                staged - read, ours - staged, ours);
    std::printf("openpyxl reading the same workbook (read-only mode): %.2f s\n", theirs);
    std::printf("ratio: %.2f\n", ours / theirs);
    return 0;
}
