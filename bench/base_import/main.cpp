// A goods workbook imported end to end: the sheet read, every row staged by
// the import rules (keys, barcodes, defaults, search codes), the one apply
// over loopback to the real larksrv and its unit rows, against a plain C
// reader of the same workbook in this process (libzip inflating the sheet
// and its shared texts, expat parsing them, every cell's text kept), warm.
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
#include <QFile>
#include <QTemporaryDir>

#include <expat.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The two arrays run in parallel: index c is the sheet column writeBook fills, its head, and the
// field main links that head to. The loops over them stop at a literal 7, so a new column needs an
// entry in both arrays, a cell in writeBook and both loop bounds raised.
const char *const kHeads[] = {"货品编号", "货品名称", "单位", "条码", "规格型号", "进价", "零售价"};
const char *const kFields[] = {"HPBH", "HPMC", "HPUNIT", "UNITBARCODE", "GGXH", "D_JH", "D_SJ0"};

// Row 0 takes the heads and rows 1 to rows the goods, each built from its row number so that codes
// and barcodes never repeat. Row 1 becomes BI000001, barcode 6900000000001, unit 瓶, prices 2.5 and
// 4.0.
void writeBook(const QString &path, int rows)
{
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    // The sheet's name is used again in main, in the query and in the import settings; the three
    // must agree.
    lxw_worksheet *ws = workbook_add_worksheet(wb, "货品");
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), kHeads[c], nullptr);
    for (lxw_row_t r = 1; r <= lxw_row_t(rows); ++r) {
        // The BI prefix is what main's closing count selects the imported goods by.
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
    // Closing is what writes the file and frees the workbook; before it there is nothing to
    // import.
    workbook_close(wb);
}

// The simplest fast C reader of the workbook: each part inflated whole by
// libzip and parsed by expat; shared texts looked up by index; every cell
// of every row kept as its text. Answers the data rows read, -1 on failure.
struct CReader {
    // Filled by the first parse and indexed by the second, so the order of its entries must be
    // that of the file.
    std::vector<std::string> shared;
    std::vector<std::vector<std::string>> rows;
    // Collects the text of the item or cell being read, in both parses; it is cleared where an
    // item or a value starts.
    std::string text;
    bool inText = false, inValue = false, sharedCell = false, inSharedItem = false;
};

// Replaces the content of into with one inflated part. A part that is absent, or gives fewer bytes
// than its directory entry promises, answers false.
bool readPart(zip_t *z, const char *name, std::string *into)
{
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) != 0)
        return false;
    zip_file_t *f = zip_fopen(z, name, 0);
    if (!f)
        return false;
    into->resize(size_t(st.size));
    const zip_int64_t n = zip_fread(f, into->data(), st.size);
    zip_fclose(f);
    return n == zip_int64_t(st.size);
}

// Hands expat the whole part in one final call. The handlers are plain C callbacks that cannot
// capture anything, so all their state travels in r.
bool parse(const std::string &xml, CReader *r, XML_StartElementHandler start, XML_EndElementHandler end)
{
    XML_Parser p = XML_ParserCreate("UTF-8");
    XML_SetUserData(p, r);
    XML_SetElementHandler(p, start, end);
    // Expat may deliver one text in several pieces, so they are appended, and text outside a <t>
    // or <v> element is dropped.
    XML_SetCharacterDataHandler(p, [](void *data, const XML_Char *s, int len) {
        auto *r = static_cast<CReader *>(data);
        if (r->inText || r->inValue)
            r->text.append(s, size_t(len));
    });
    const bool ok = XML_Parse(p, xml.data(), int(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(p);
    return ok;
}

int readWithC(const QString &file)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (!z)
        return -1;
    CReader r;
    std::string xml;
    // The shared texts have to be complete before the sheet is parsed, since its cells refer to
    // them by index. The && chain also stops at the first part that fails.
    bool ok = readPart(z, "xl/sharedStrings.xml", &xml)
              && parse(xml, &r,
                       [](void *data, const XML_Char *name, const XML_Char **) {
                           auto *r = static_cast<CReader *>(data);
                           // Cleared per item, not per <t>: an item of formatted text can hold
                           // several <t> elements, which must join into one entry or all later
                           // indexes would shift.
                           if (std::strcmp(name, "si") == 0)
                               r->text.clear();
                           else if (std::strcmp(name, "t") == 0)
                               r->inText = true;
                       },
                       [](void *data, const XML_Char *name) {
                           auto *r = static_cast<CReader *>(data);
                           if (std::strcmp(name, "t") == 0)
                               r->inText = false;
                           else if (std::strcmp(name, "si") == 0)
                               r->shared.push_back(r->text);
                       });
    ok = ok && readPart(z, "xl/worksheets/sheet1.xml", &xml)
         && parse(xml, &r,
                  [](void *data, const XML_Char *name, const XML_Char **attrs) {
                      auto *r = static_cast<CReader *>(data);
                      if (std::strcmp(name, "row") == 0) {
                          r->rows.emplace_back();
                      } else if (std::strcmp(name, "c") == 0) {
                          // Reset at each cell, or a number following a text cell would be taken
                          // for an index.
                          r->sharedCell = false;
                          // Expat gives the attributes as name and value in turn, ended by a null,
                          // hence the step of two.
                          for (int i = 0; attrs[i]; i += 2)
                              if (std::strcmp(attrs[i], "t") == 0 && std::strcmp(attrs[i + 1], "s") == 0)
                                  r->sharedCell = true;
                      } else if (std::strcmp(name, "v") == 0) {
                          r->inValue = true;
                          r->text.clear();
                      }
                  },
                  [](void *data, const XML_Char *name) {
                      auto *r = static_cast<CReader *>(data);
                      if (std::strcmp(name, "v") != 0)
                          return;
                      r->inValue = false;
                      if (!r->sharedCell)
                          r->rows.back().push_back(r->text);
                      else if (const size_t i = std::strtoul(r->text.c_str(), nullptr, 10); i < r->shared.size())
                          r->rows.back().push_back(r->shared[i]);
                  });
    zip_close(z);
    // The head row is taken off: 501 row elements give 500.
    return ok ? int(r.rows.size()) - 1 : -1;
}

// The C reader's seconds, the median of five after one unmeasured read.
double cReaderSeconds(const QString &file, int rows)
{
    // This read brings the file into the system's cache and also proves the row count, so that a
    // partial read is never timed.
    if (readWithC(file) != rows)
        return -1;
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        if (readWithC(file) != rows)
            return -1;
        runs.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(runs.begin(), runs.end());
    // Index 5 / 2 = 2 is the third of the five sorted times.
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char *argv[])
{
    // The program's own application object, with the memory settings the
    // client runs under.
    ui::Application app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : BenchSize(100000, 500);
    // Declared before the data layer and the client, so it is destroyed after both and the client
    // can still reach it while closing.
    larktest::LarkServerProcess server;
    if (const QString error = server.initAndStart(); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QmApplicationInitialize();
    TQmDataLayer layer;
    BenchClient client(server.tcpPort());
    client.channel.setRequestTimeout(600000);
    // BenchClient calls the login service directly and does not set the user in MyLocale itself.
    MyLocale.LoginUserID = QStringLiteral("SYSTEM");

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
    writeBook(file, rows);

    // The clock starts once the workbook is on disk, so writing it is not timed.
    QElapsedTimer t;
    t.start();
    TQmFileConnection source;
    source.ConnectionString = QStringLiteral("Provider=") + GetJetProvider() + QStringLiteral(";Data Source=") + file
                              + QStringLiteral(";Extended Properties=\"Excel 8.0;HDR=1;IMEX=1;\";Persist Security Info=False");
    SetJetExcelImportMode();
    const db::DataPacket sheet = source.Query(QStringLiteral("Select * From [货品]"));
    // The three readings share one start and are cumulative. With 1.0, 3.0 and 7.0 the report
    // shows read 1.0, staged 2.0, applied 4.0 and total 7.0.
    const double read = double(t.nsecsElapsed()) / 1e9;
    TImportSettings settings;
    settings.kind = QStringLiteral("Hpdan");
    settings.sheet = QStringLiteral("货品");
    TDataSetQm up(nullptr, QStringLiteral("SQLUP")), up2(nullptr, QStringLiteral("SQLUP2"));
    auto staging = PrepareImport(settings, up, up2);
    std::vector<TImportLink> links;
    // Links each field to its head by position; the last flag is set for HPBH and HPUNIT only.
    for (int c = 0; c < 7; ++c)
        links.push_back({QLatin1String(kFields[c]), QString::fromUtf8(kHeads[c]), QString::fromUtf8(kHeads[c]), c == 0 || c == 2});
    staging->Stage(sheet, links);
    const double staged = double(t.nsecsElapsed()) / 1e9;
    ApplyImport(settings.kind, up, &up2);
    const double ours = double(t.nsecsElapsed()) / 1e9;

    // Asks the server what it holds after the last reading is taken, so the check costs no
    // measured time. One basic unit row is expected for each goods row.
    const int stored = GetSQLValue(QStringLiteral("SELECT count(*) FROM HpdanEx WHERE Hpbh LIKE 'BI%' AND UnitBasic=1"), {}, QString()).toInt();
    if (stored != rows || !staging->Problems.empty()) {
        std::fprintf(stderr, "%d goods stored of %d, %zu problems\n", stored, rows, staging->Problems.size());
        return 1;
    }
    // Covers the -1 of a failed read and keeps the ratio below from dividing by zero.
    const double theirs = cReaderSeconds(file, rows);
    if (theirs <= 0) {
        std::fprintf(stderr, "the C reader did not read the %d rows\n", rows);
        return 1;
    }
    std::printf("import of %d goods rows: read %.2f s, staged %.2f s, applied %.2f s, total %.2f s\n", rows, read,
                staged - read, ours - staged, ours);
    std::printf("a C reader (libzip, expat) reading the same workbook in process: %.3f s\n", theirs);
    // Compares the whole import with a mere read of the file: 7.0 s against 0.5 s prints 14.00.
    std::printf("ratio: %.2f\n", ours / theirs);
    return 0;
}
