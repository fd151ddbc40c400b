// The data grid against a plain table view over a minimal model, on the same
// 100,000 x 20 values: attach, first paint, then page down through every row
// and back up. Prints the times, the memory the grid adds over its dataset,
// and last the ratio of the two times.

#include "platform/remote/EventLoop.h"
#include "../BenchQuick.h"
#include "components/grid/DBGridQm.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/grid/GridModel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVector>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

const int kRows = BenchSize(100000, 500);
constexpr int kColumns = 20;

// The second number in statm is the resident set in pages: 25,600 pages of 4,096 bytes are 100
// MiB. Gives 0 when the file cannot be read, as on a system without /proc.
double rssMiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Columns cycle through integer, amount, text and date.
db::FieldType typeOf(int c)
{
    // makePacket and plainRows repeat this cycle of four; a change here must be made in both, or
    // values and field types part.
    switch (c % 4) {
    case 0: return db::FieldType::Integer;
    case 1: return db::FieldType::Float;
    case 2: return db::FieldType::String;
    default: return db::FieldType::DateTime;
    }
}

db::DataPacket makePacket()
{
    db::DataPacket p;
    for (int c = 0; c < kColumns; ++c) {
        db::FieldDef f;
        f.name = QStringLiteral("F%1").arg(c);
        f.type = typeOf(c);
        // Wide enough for the longest text, "Item 99999-18" with 13 characters.
        f.size = 20;
        p.fields.push_back(f);
    }
    p.rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        std::vector<db::Variant> row;
        row.reserve(kColumns);
        for (int c = 0; c < kColumns; ++c) {
            switch (c % 4) {
            case 0: row.emplace_back(r * 7 + c); break;
            // Runs from negative to positive within each 1,000 rows: row 0 of column 1 holds -299.
            case 1: row.emplace_back((r % 1000) * 1.25 - 300 + c); break;
            case 2: row.emplace_back(QStringLiteral("Item %1-%2").arg(r).arg(c)); break;
            default: row.emplace_back(db::Variant::fromDate(QDate(2026, 1, 1).addDays(r % 365))); break;
            }
        }
        p.rows.push_back(std::move(row));
    }
    return p;
}

// Holds the values ready made and answers the display role alone; for the others an invalid
// QVariant leaves the view at its defaults. Handing the vector over is cheap, as Qt's containers
// share their data until one is written to.
class PlainModel : public QAbstractTableModel {
public:
    explicit PlainModel(QVector<QVector<QVariant>> rows) : m_rows(std::move(rows)) {}
    int rowCount(const QModelIndex & = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex & = {}) const override { return kColumns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? m_rows[index.row()][index.column()] : QVariant();
    }

private:
    QVector<QVector<QVariant>> m_rows;
};

// Copies the values out of the dataset instead of generating them again, so both views show the
// same data.
QVector<QVector<QVariant>> plainRows(db::ClientDataSet &ds)
{
    QVector<QVector<QVariant>> rows;
    rows.reserve(kRows);
    for (int pos = 0; pos < ds.RecordCount(); ++pos) {
        const db::Bookmark bm = ds.BookmarkAt(pos);
        QVector<QVariant> row;
        row.reserve(kColumns);
        for (int c = 0; c < kColumns; ++c) {
            const db::Variant &v = ds.valueAt(bm, c);
            // Converted to the column's own type here, outside the measured time. A date is stored
            // as days since 1899-12-30, so 46023 becomes 2026-01-01.
            if (c % 4 == 0)
                row << v.toInt();
            else if (c % 4 == 1)
                row << v.toDouble();
            else if (c % 4 == 2)
                row << v.toString();
            else
                row << QDate(1899, 12, 30).addDays(qint64(v.toDouble()));
        }
        rows << row;
    }
    return rows;
}

// Both views get the same size and fixed row heights, so that a page means about the same number
// of rows: 400 pixels at 22 each, less the header, is some 17. Fixed heights also spare the view
// from measuring rows.
void shape(QTableView &view)
{
    view.resize(720, 400);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(22);
    view.horizontalHeader()->setDefaultSectionSize(90);
}

// pageThrough sets g_pages back to zero, so the number printed is that of the last view paged.
// g_paints is not reset and adds up over both views.
int g_pages = 0;
int g_paints = 0;

// Counts the paints that really happen.
struct PaintCounter : QObject {
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++g_paints;
        // False lets the event go on to the viewport, which still has to paint.
        return false;
    }
};
PaintCounter g_counter;

void showAndExpose(QTableView &view)
{
    // The filter sits on the viewport because a scroll area's contents are painted there.
    view.viewport()->installEventFilter(&g_counter);
    view.show();
    // A repaint draws nothing until the window is exposed. show() comes first, since
    // windowHandle() is null before the window is created. The wait is limited to 20 rounds of up
    // to about 10 ms of events each.
    for (int i = 0; i < 20 && !view.windowHandle()->isExposed(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
}

// Page down to the last row and back up to the first, painting every page.
void pageThrough(QTableView &view)
{
    const int last = view.model()->rowCount() - 1;
    g_pages = 0;
    // The guard ends the loop if a key press no longer moves the current row. kRows presses are
    // enough, even at one row per page.
    for (int guard = 0; view.currentIndex().row() < last && guard < kRows; ++guard, ++g_pages) {
        // sendEvent delivers the key at once and repaint() draws at once. With posted events and
        // update() several pages could merge into one paint, and the time would cover less work.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(&view, &key);
        view.viewport()->repaint();
    }
    for (int guard = 0; view.currentIndex().row() > 0 && guard < kRows; ++guard, ++g_pages) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
        QApplication::sendEvent(&view, &key);
        view.viewport()->repaint();
    }
}

double runOurs(db::DataSource &source, double *gridMiB)
{
    QElapsedTimer t;
    // Read before the clock starts, so reading statm is not in the time. The second reading
    // follows the first paint, so the figure covers the grid, its columns and what it builds to
    // show a page, but not the paging.
    const double before = rssMiB();
    t.start();
    TDBGridQm grid;
    shape(grid);
    std::vector<grid::GridColumn> columns;
    for (int c = 0; c < kColumns; ++c) {
        grid::GridColumn col;
        col.fieldName = QStringLiteral("F%1").arg(c);
        col.width = 90;
        columns.push_back(col);
    }
    grid.setColumns(columns);
    grid.setDataSource(&source);
    showAndExpose(grid);
    grid.repaint();
    if (gridMiB)
        *gridMiB = rssMiB() - before;
    grid.setFocus();
    pageThrough(grid);
    return double(t.nsecsElapsed()) / 1e6;
}

double runPlain(const QVector<QVector<QVariant>> &rows)
{
    QElapsedTimer t;
    t.start();
    // Declared before the view, so it is destroyed after it and the view never holds a dead model.
    PlainModel model(rows);
    QTableView view;
    shape(view);
    view.setModel(&model);
    showAndExpose(view);
    view.repaint();
    // Gives the paging a current row to start from.
    view.setCurrentIndex(model.index(0, 0));
    view.setFocus();
    pageThrough(view);
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which is when the platform plugin is chosen.
    // Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(remote::withQtEventLoop(argc), argv);

    const double start = rssMiB();
    db::ClientDataSet ds;
    ds.SetData(makePacket());
    const double dataMiB = rssMiB() - start;
    db::DataSource source;
    source.setDataSet(&ds);
    // Built before the grid is measured, so the copy's memory does not count as the grid's.
    const QVector<QVector<QVariant>> rows = plainRows(ds);

    // One run each: a run paints every row twice, which is long enough to
    // be steady. The grid goes first, so that its memory is measured fresh.
    double gridMiB = 0;
    const double ours = runOurs(source, &gridMiB);
    const double plain = runPlain(rows);
    std::printf("rows: %d x %d, %d pages down and up, %d paints\n", kRows, kColumns, g_pages, g_paints);
    std::printf("plain QTableView: %.1f ms\n", plain);
    std::printf("TDBGridQm: %.1f ms\n", ours);
    std::printf("memory: dataset %.1f MiB, grid adds %.2f MiB (%.1f%%)\n", dataMiB, gridMiB,
                dataMiB > 0 ? 100.0 * gridMiB / dataMiB : 0.0);
    // Below 1 the grid is faster than the plain view; 1.5 means it takes half as long again.
    std::printf("ratio: %.3f\n", ours / plain);
    return 0;
}
