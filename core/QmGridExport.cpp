/*
 * Writes the visible columns and the dataset rows of a grid to a text, CSV, HTML, RTF or Excel
 * file. ExportGridToFile waits for outstanding rows, then either hands over to
 * ExportGridToWorkbook or streams titles and rows itself; both walk the dataset through
 * forEachRow. The streamed formats flatten a title with levels into one line, while the workbook
 * spreads the levels over several rows and merges them as GridTitleMerges says. The walk moves the
 * cursor of the grid's own dataset, so it has to be put back afterwards.
 */
#include "core/QmGridExport.h"

#include "platform/db/ClientDataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/report/ReportModel.h"
#include "platform/report/XlsxBook.h"

#include <QScopeGuard>
#include <QFile>
#include <QTextStream>

namespace {

// The two lists run in parallel: titles[c] belongs to grid column index[c]. With the middle one of
// three columns hidden, index holds 0 and 2, while the workbook numbers its own columns 0 and 1.
struct Columns {
    std::vector<int> index;  // grid columns shown
    QStringList titles;
};

Columns visibleColumns(grid::DataGrid &g)
{
    Columns c;
    for (int i = 0; i < g.columnCountEx(); ++i)
        if (g.columnVisible(i) && g.column(i).visible) {
            c.index.push_back(i);
            c.titles << g.column(i).title;
        }
    return c;
}

// Walks every row of the grid's dataset, the cursor and controls restored.
template <typename Fn>
void forEachRow(grid::DataGrid &g, Fn fn)
{
    db::DataSet *ds = g.dataSet();
    // Without an open dataset fn is not called, so the file gets its titles but no rows.
    if (!ds || !ds->Active())
        return;
    const db::Bookmark bm = ds->GetBookmark();
    ds->DisableControls();
    // Runs even when fn throws. The cursor goes back before the controls are enabled, so that they
    // do not wake up on the row where the walk ended.
    const auto restore = qScopeGuard([ds, bm] {
        if (ds->BookmarkValid(bm))
            ds->GotoBookmark(bm);
        ds->EnableControls();
    });
    for (ds->First(); !ds->Eof(); ds->Next())
        fn(*ds);
}

// A column whose field the dataset lacks gives an empty cell instead of an error.
QString cellText(grid::DataGrid &g, db::DataSet &ds, int col)
{
    const grid::GridColumn &c = g.column(col);
    db::Field *f = ds.FindField(c.fieldName);
    return f ? g.gridModel()->cellText(c, *f) : QString();
}

// Inside the quotes each quote is doubled: a"b becomes "a""b".
QString csvField(const QString &s)
{
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n'))
        return s;
    return u'"' + QString(s).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QString rtfText(const QString &s)
{
    QString out;
    for (QChar ch : s) {
        const ushort u = ch.unicode();
        if (ch == u'\\' || ch == u'{' || ch == u'}')
            out += u'\\' + QString(ch);
        else if (u < 128)
            out += ch;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

QString flatTitle(const QString &title)
{
    QStringList parts = title.split(u'|');
    for (QString &p : parts)
        p = p.trimmed();
    return parts.join(u' ');
}

}  // namespace

QString GridExportExtension(TGridExportType type)
{
    switch (type) {
    case TGridExportType::Text:
        return QStringLiteral("txt");
    case TGridExportType::Csv:
        return QStringLiteral("csv");
    case TGridExportType::Html:
        return QStringLiteral("htm");
    case TGridExportType::Rtf:
        return QStringLiteral("rtf");
    case TGridExportType::Excel:
        break;
    }
    return QStringLiteral("xlsx");
}

void ExportGridToFile(grid::DataGrid &g, const QString &fileName, TGridExportType type)
{
    // A grid still taking its rows exports them all.
    if (auto *read = dynamic_cast<db::ClientDataSet *>(g.dataSet()))
        read->WaitForRows();
    if (type == TGridExportType::Excel) {
        ExportGridToWorkbook(g, fileName);
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw report::ReportError(QStringLiteral("Cannot write the file %1").arg(fileName));
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    const Columns cols = visibleColumns(g);
    QStringList titles;
    for (const QString &t : cols.titles)
        titles << flatTitle(t);
    auto rowTexts = [&](db::DataSet &ds) {
        QStringList cells;
        for (int c : cols.index)
            cells << cellText(g, ds, c);
        return cells;
    };
    switch (type) {
    case TGridExportType::Text:
        out << titles.join(u'\t') << "\r\n";
        forEachRow(g, [&](db::DataSet &ds) { out << rowTexts(ds).join(u'\t') << "\r\n"; });
        break;
    case TGridExportType::Csv: {
        // Has to be set before the first write, since the mark stands at the start of the file;
        // spreadsheet programs use it to recognise UTF-8.
        out.setGenerateByteOrderMark(true);
        QStringList t;
        for (const QString &s : titles)
            t << csvField(s);
        out << t.join(u',') << "\r\n";
        forEachRow(g, [&](db::DataSet &ds) {
            QStringList cells;
            for (const QString &s : rowTexts(ds))
                cells << csvField(s);
            out << cells.join(u',') << "\r\n";
        });
        break;
    }
    case TGridExportType::Html:
        out << "<html><head><meta charset=\"utf-8\"></head><body><table border=\"1\" cellspacing=\"0\">\n<tr>";
        for (const QString &s : titles)
            out << "<th>" << s.toHtmlEscaped() << "</th>";
        out << "</tr>\n";
        forEachRow(g, [&](db::DataSet &ds) {
            out << "<tr>";
            for (const QString &s : rowTexts(ds))
                out << "<td>" << s.toHtmlEscaped() << "</td>";
            out << "</tr>\n";
        });
        out << "</table></body></html>\n";
        break;
    case TGridExportType::Rtf: {
        out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 SimSun;}}\\f0\\fs18\n";
        auto row = [&](const QStringList &cells) {
            out << "\\trowd";
            // \cellx gives the right edge of a cell, not its width, so the values add up: 1600,
            // 3200, 4800 for three cells.
            for (qsizetype i = 0; i < cells.size(); ++i)
                out << "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" << (i + 1) * 1600;
            out << "\n";
            for (const QString &s : cells)
                out << "\\intbl " << rtfText(s) << "\\cell";
            out << "\\row\n";
        };
        row(titles);
        forEachRow(g, [&](db::DataSet &ds) { row(rowTexts(ds)); });
        out << "}\n";
        break;
    }
    case TGridExportType::Excel:
        break;
    }
    // The stream buffers its output, so a full disk may show only after this flush; error() asked
    // before it could miss the failure.
    out.flush();
    if (file.error() != QFileDevice::NoError)
        throw report::ReportError(QStringLiteral("Cannot write the file %1").arg(fileName));
}

int GridTitleRows(const QStringList &titles)
{
    int k = 1;
    for (const QString &t : titles)
        k = std::max<int>(k, int(t.split(u'|').size()));
    return k;
}

std::vector<TTitleMerge> GridTitleMerges(const QStringList &titles)
{
    const int k = GridTitleRows(titles);
    std::vector<QStringList> parts;
    for (const QString &t : titles) {
        QStringList p = t.split(u'|');
        for (QString &s : p)
            s = s.trimmed();
        parts.push_back(p);
    }
    const int n = int(parts.size());
    // Compares from the top level down, so equal names under different parents stay apart: the X
    // cells of A|X and B|X are not merged.
    auto sameUpTo = [&](int a, int b, int level) {
        for (int l = 0; l <= level; ++l)
            if (l >= parts[size_t(a)].size() || l >= parts[size_t(b)].size() || parts[size_t(a)][l] != parts[size_t(b)][l])
                return false;
        return true;
    };
    std::vector<TTitleMerge> merges;
    // For Sales|Qty, Sales|Amt and Name, k is 2. Level 0 merges Sales over columns 0 to 1 of row
    // 0, and Name over rows 0 to 1 of column 2. Level 1 adds nothing, as Qty and Amt differ and
    // already stand in the last row.
    for (int level = 0; level < k; ++level) {
        for (int c = 0; c < n;) {
            if (level >= parts[size_t(c)].size()) {
                ++c;
                continue;
            }
            int d = c;
            while (d + 1 < n && sameUpTo(c, d + 1, level))
                ++d;
            // A group whose titles end here also takes the rows below.
            bool ends = true;
            // One longer title in the group is enough to stop the merge downwards: A beside A|B is
            // merged in row 0 only, as B needs the row below.
            for (int x = c; x <= d; ++x)
                ends = ends && parts[size_t(x)].size() == level + 1;
            const int lastRow = ends ? k - 1 : level;
            if (d > c || lastRow > level)
                merges.push_back({level, c, lastRow, d, parts[size_t(c)][level]});
            c = d + 1;
        }
    }
    return merges;
}

void ExportGridToWorkbook(grid::DataGrid &g, const QString &fileName)
{
    const Columns cols = visibleColumns(g);
    const int k = GridTitleRows(cols.titles);
    report::XlsxBook book(fileName);
    // Every title cell first, then the merges over them.
    for (qsizetype c = 0; c < cols.titles.size(); ++c) {
        const QStringList p = cols.titles[c].split(u'|');
        for (int level = 0; level < k; ++level)
            book.writeText(level, int(c), level < p.size() ? p[level].trimmed() : QString(), true, true);
        // Seven units of grid width make one of column width, but at least 8: 140 gives 20, 40
        // gives 8.
        book.setColumnWidth(int(c), std::max(8.0, g.column(cols.index[size_t(c)]).width / 7.0));
    }
    for (const TTitleMerge &m : GridTitleMerges(cols.titles))
        book.merge(m.firstRow, m.firstCol, m.lastRow, m.lastCol, m.text);
    int row = k;
    forEachRow(g, [&](db::DataSet &ds) {
        for (size_t c = 0; c < cols.index.size(); ++c) {
            const grid::GridColumn &col = g.column(cols.index[c]);
            db::Field *f = ds.FindField(col.fieldName);
            // Null is tested first, so no value is read from an empty field. A number with a pick
            // list falls through to the text branch, so the sheet gets the grid's wording and not
            // the stored number.
            if (!f || f->isNull())
                book.writeBlank(row, int(c), true);
            else if (f->isDateTime())
                book.writeDate(row, int(c), f->asDateTime(), true);
            else if (f->isNumeric() && col.pickList.isEmpty())
                book.writeNumber(row, int(c), f->asFloat(), true);
            else
                book.writeText(row, int(c), g.gridModel()->cellText(col, *f), true);
        }
        ++row;
    });
    // The row count runs on from the data: with 2 title rows and 10 records the first footer row
    // is 12. Only that one carries texts; further footer rows get empty cells.
    for (int r = 0; r < g.footerRowCount(); ++r, ++row)
        for (size_t c = 0; c < cols.index.size(); ++c)
            book.writeText(row, int(c), r == 0 ? g.footerText(cols.index[c]) : QString(), true);
    book.close();
}
