// Reading a 100,000-row workbook into a table: our reader against Python's
// openpyxl in read-only mode on the same file, in the same run.
#include "platform/remote/EventLoop.h"
#include "../BenchQuick.h"
#include "platform/io/TableSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

// Generates a workbook in a temporary directory, times one complete read of it through
// io::openTableSource, then has a child Python process time openpyxl on the same file. kRows ties
// the steps together: it sizes the sheet, is the count the first read must return and is the
// numerator of both rates. A wrong count or a failed Python run ends the program with 1 before the
// ratio is printed.
const int kRows = BenchSize(100000, 2000);

void writeBook(const QString &path)
{
    lxw_workbook_options options{};
    // With constant_memory off, libxlsxwriter stores strings in the shared string table instead of
    // inline in the cells.
    options.constant_memory = LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Lines");
    const char *heads[] = {"Hpbh", "Hpmc", "HpUnitName", "S_SLUnit", "D_DJ", "BZ"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), heads[c], nullptr);
    // Row 0 holds the headings, so data rows run from 1 to kRows inclusive. Codes repeat every 500
    // rows: r = 7 and r = 507 both give HP0007.
    for (lxw_row_t r = 1; r <= kRows; ++r) {
        const QByteArray code = QStringLiteral("HP%1").arg(r % 500, 4, 10, QLatin1Char('0')).toUtf8();
        worksheet_write_string(ws, r, 0, code.constData(), nullptr);
        worksheet_write_string(ws, r, 1, r % 2 ? "农夫山泉饮用天然水550ml" : "康师傅冰红茶500ml", nullptr);
        worksheet_write_string(ws, r, 2, "瓶", nullptr);
        worksheet_write_number(ws, r, 3, r % 17, nullptr);
        worksheet_write_number(ws, r, 4, 2.5 + (r % 7), nullptr);
        // Two rows in three get no BZ cell at all, so both readers meet gaps.
        if (r % 3 == 0)
            worksheet_write_string(ws, r, 5, "备注", nullptr);
    }
    workbook_close(wb);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(remote::withQtEventLoop(argc), argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lines.xlsx"));
    writeBook(file);

    QElapsedTimer t;
    t.start();
    const db::DataPacket p = io::openTableSource(file)->readTable(QStringLiteral("Lines"));
    const double ours = double(t.nsecsElapsed()) / 1e9;
    if (p.rows.size() != size_t(kRows)) {
        std::fprintf(stderr, "read %zu rows, expected %d\n", p.rows.size(), kRows);
        return 1;
    }
    std::printf("lark reader: %d rows in %.3f s, %.0f rows/s\n", kRows, ours, kRows / ours);

    // The clock starts after the imports, so interpreter start-up is not counted. The printed
    // count leaves out the heading row.
    const QString script = QStringLiteral(
        "import sys, time, openpyxl\n"
        "t = time.perf_counter()\n"
        "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "rows = [r for r in wb['Lines'].iter_rows(values_only=True)]\n"
        "print(len(rows) - 1, time.perf_counter() - t)\n");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    if (!py.waitForFinished(600000) || py.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl failed: %s\n", py.readAllStandardError().constData());
        return 1;
    }
    // Output such as "100000 4.2" splits into count and seconds; the second part still carries the
    // newline, hence trimmed().
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split(u' ');
    const double theirs = out.value(1).trimmed().toDouble();
    std::printf("openpyxl read-only: %s rows in %.3f s, %.0f rows/s\n", out.value(0).toUtf8().constData(), theirs,
                kRows / theirs);
    std::printf("ratio: %.3f\n", ours / theirs);
    return 0;
}
