#include "GridTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridStrips.h"

#include <QHeaderView>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace db;

namespace {

// Counts the resizes and moves of the widgets it watches.
struct GeometrySpy : QObject {
    int changes = 0;
    void watch(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Move)
            ++changes;
        return false;
    }
};

// A window that may fill its grid's rows when it is shown, as the windows do.
struct ShowingWindow : QWidget {
    std::function<void()> onShow;
    void showEvent(QShowEvent *) override
    {
        if (onShow)
            onShow();
    }
};

struct FooterGrid : ::testing::Test, gridtest::AppFirst {
    ClientDataSet ds;
    DataSource source;
    ShowingWindow window;
    grid::DataGrid *grid = nullptr;

    void SetUp() override
    {
        ds.SetData(gridtest::numberedPacket(3));
        source.setDataSet(&ds);
        grid = new grid::DataGrid(&window);
        grid->setObjectName(QStringLiteral("DBGridQm1"));
        std::vector<grid::GridColumn> cols;
        for (const char *field : {"Id", "Code", "Amount"}) {
            grid::GridColumn c;
            c.fieldName = QString::fromUtf8(field);
            c.width = 100;
            c.footerKind = grid::FooterKind::Count;
            cols.push_back(c);
        }
        grid->setColumns(cols);
        grid->setDataSource(&source);
        grid->setFooterRowCount(1);
        grid->setGeometry(0, 0, 400, 240);
        window.resize(420, 260);
    }

    void addRow()
    {
        ds.Append();
        ds.FieldByName(QStringLiteral("Id")).setAsInteger(ds.RecordCount() + 1);
        ds.Post();
    }

    void removeAllRows()
    {
        while (!ds.IsEmpty()) {
            ds.First();
            ds.Delete();
        }
    }

    // What the grid looks like, as a text to compare: every part placed
    // against the viewport, and the scroll bars shown where the rows or the
    // columns do not fit in it.
    std::string misplaced() const
    {
        QStringList wrong;
        const QRect vp = grid->viewport()->geometry();
        const QHeaderView *titles = grid->horizontalHeader();
        const QHeaderView *rows = grid->verticalHeader();
        if (titles->geometry() != QRect(vp.left(), vp.top() - titles->height(), vp.width(), titles->height()))
            wrong << QStringLiteral("titles");
        if (rows->geometry() != QRect(vp.left() - rows->width(), vp.top(), rows->width(), vp.height()))
            wrong << QStringLiteral("indicator");
        const int footerHeight = grid->footer()->sizeHint().height();
        if (grid->footer()->geometry() != QRect(vp.left(), vp.bottom() + 1, vp.width(), footerHeight))
            wrong << QStringLiteral("footer");
        if (grid->verticalScrollBar()->isVisible() != (rows->length() > vp.height()))
            wrong << QStringLiteral("vertical scroll bar");
        if (grid->horizontalScrollBar()->isVisible() != (titles->length() > vp.width()))
            wrong << QStringLiteral("horizontal scroll bar");
        const int bars = grid->horizontalScrollBar()->isVisible() ? grid->horizontalScrollBar()->height() : 0;
        if (vp.bottom() + 1 + footerHeight + bars + grid->frameWidth() != grid->height())
            wrong << QStringLiteral("room under the rows");
        return wrong.join(QLatin1Char(' ')).toStdString();
    }
};

}  // namespace

// The footer sits under the rows, the titles and the row indicator along
// them, and the scroll bars show where the rows or the columns do not fit,
// whatever size the grid is given and however many rows come and go (the
// indicator widening with the row numbers).
TEST_F(FooterGrid, EverythingStaysPlacedAgainstTheRowsUnderAFooter)
{
    window.show();
    QApplication::processEvents();
    ASSERT_EQ(misplaced(), "");
    const struct {
        const char *name;
        QSize size;
    } sizes[] = {
        {"roomy", {400, 240}},  {"narrower than the columns", {250, 240}}, {"low", {400, 120}},
        {"small", {200, 100}},  {"one row high", {400, 75}},                 {"roomy again", {420, 260}},
    };
    for (const auto &s : sizes) {
        for (int rows = int(ds.RecordCount()); rows < 14; ++rows) {
            addRow();
            EXPECT_EQ(misplaced(), "") << s.name << ", " << rows + 1 << " rows, at once";
            QApplication::processEvents();
            EXPECT_EQ(misplaced(), "") << s.name << ", " << rows + 1 << " rows";
        }
        grid->resize(s.size);
        QApplication::processEvents();
        EXPECT_EQ(misplaced(), "") << s.name;
        removeAllRows();
        QApplication::processEvents();
        EXPECT_EQ(misplaced(), "") << s.name << ", no rows";
        EXPECT_EQ(grid->verticalHeader()->width(), 0) << "no rows, no indicator";
    }
}

// A row that changes nothing but the rows' span is laid out without the
// viewport being resized back and forth for the footer's room; a layout
// asked for with nothing changed moves nothing.
TEST_F(FooterGrid, ALayoutMovesOnlyWhatChanged)
{
    window.show();
    QApplication::processEvents();
    GeometrySpy viewport, titles;
    viewport.watch(grid->viewport());
    titles.watch(grid->horizontalHeader());
    addRow();
    QApplication::processEvents();
    EXPECT_EQ(viewport.changes, 0);
    EXPECT_EQ(titles.changes, 0);
    grid->doItemsLayout();
    grid->setFooterRowCount(1);
    QApplication::processEvents();
    EXPECT_EQ(viewport.changes, 0);
    EXPECT_EQ(titles.changes, 0);
    EXPECT_EQ(misplaced(), "");
}

// A window shown again, whose show handler fills the rows emptied while it
// was hidden as they stood before, finds its grid laid out as it was: the
// grid is not laid out for no rows in between. Left empty, it is laid out
// for no rows before it is painted.
TEST_F(FooterGrid, AWindowShownAgainLaysItsGridOutForTheRowsItsShowGives)
{
    ds.SetData(gridtest::numberedPacket(1));
    window.onShow = [this] { addRow(); };
    const auto showAgain = [this] {
        window.hide();
        removeAllRows();
        QApplication::processEvents();
        window.show();
    };
    window.show();
    QApplication::processEvents();
    // Once over, for the indicator's width to settle on what one row needs.
    showAgain();
    QApplication::processEvents();
    const QRect before = grid->viewport()->geometry();
    GeometrySpy moved;
    moved.watch(grid->viewport());
    moved.watch(grid->verticalHeader());
    moved.watch(grid->horizontalHeader());
    showAgain();
    EXPECT_EQ(moved.changes, 0);
    EXPECT_EQ(grid->viewport()->geometry(), before);
    EXPECT_EQ(misplaced(), "");
    QApplication::processEvents();
    EXPECT_EQ(moved.changes, 0);

    window.onShow = nullptr;
    showAgain();
    EXPECT_EQ(grid->verticalHeader()->width(), 0);
    EXPECT_EQ(misplaced(), "");
}

// The row indicator asks for the room its numbers take, in the font and with
// the markers it has now, as a header measuring them afresh does: however
// often the rows come and go, and after the font changes or a sort marker
// shows.
TEST_F(FooterGrid, TheRowIndicatorMeasuresItsNumbersInTheFontItHasNow)
{
    window.show();
    QApplication::processEvents();
    QHeaderView *rows = grid->verticalHeader();
    const auto measuredAfresh = [&] {
        QHeaderView fresh(Qt::Vertical);
        fresh.setFont(rows->font());
        fresh.setSortIndicatorShown(rows->isSortIndicatorShown());
        fresh.setModel(grid->model());
        return fresh.sizeHint();
    };
    const QFont shown = grid->font();
    QFont larger = shown;
    larger.setPointSize(shown.pointSize() * 3);
    const struct {
        const char *name;
        std::function<void()> change;
    } steps[] = {
        {"as shown", [] {}},
        {"rows up to three digits", [&] { while (ds.RecordCount() < 120) addRow(); }},
        {"all rows gone", [&] { removeAllRows(); }},
        {"one row again", [&] { addRow(); }},
        {"a larger font", [&] { grid->setFont(larger); }},
        {"more rows in it", [&] { while (ds.RecordCount() < 12) addRow(); }},
        {"a new row", [&] { ds.Append(); }},
        {"the font as it was", [&] { grid->setFont(shown); }},
        // Qt measures again once the rows change after the marker does.
        {"a sort marker, the new row given up", [&] {
             rows->setSortIndicatorShown(true);
             ds.Cancel();
         }},
        {"no sort marker, a row more", [&] {
             rows->setSortIndicatorShown(false);
             addRow();
         }},
    };
    // No rows ask for no room, however it is written.
    const auto room = [](QSize hint) { return hint.expandedTo(QSize(0, 0)); };
    for (const auto &step : steps) {
        step.change();
        QApplication::processEvents();
        EXPECT_EQ(room(rows->sizeHint()), room(measuredAfresh())) << step.name;
        EXPECT_EQ(misplaced(), "") << step.name;
    }
}
