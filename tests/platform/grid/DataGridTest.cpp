/*
 * Drives a real grid in a shown window over a client dataset of 200 rows and checks that cursor,
 * typed text, filter, marks, footer and painting agree on both sides. The GridWindow fixture wires
 * dataset, data source and grid together, and the tests then act either on the dataset or on the
 * grid and look at the other. Painting is measured by PaintSpy, an event filter that gathers
 * repainted regions; it has to be emptied after the setup and before the watched change, or
 * earlier painting is counted too. Rows count from 0 in the grid's model and from 1 in RecNo.
 */
#include "GridTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/FieldBinding.h"
#include "platform/grid/FieldEditor.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridStrips.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace db;

namespace {

grid::GridColumn col(const char *field, const char *title = "", int width = 80)
{
    grid::GridColumn c;
    c.fieldName = QString::fromUtf8(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    return c;
}

// The AppFirst base is constructed before the members, and so before the window, since a QWidget
// needs the application object first. Members are destroyed in reverse order: the window goes,
// with the grid it owns, before the data source and the dataset the grid shows.
struct GridWindow : ::testing::Test, gridtest::AppFirst {
    ClientDataSet ds;
    DataSource source;
    QWidget window;
    grid::DataGrid *grid = nullptr;
    QLineEdit *elsewhere = nullptr;
    QStringList failures;

    void SetUp() override
    {
        gridtest::ensureApp();
        ds.SetData(gridtest::numberedPacket(200));
        source.setDataSet(&ds);
        grid = new grid::DataGrid(&window);
        grid->setObjectName(QStringLiteral("DBGridQm1"));
        grid->setGeometry(0, 0, 400, 300);
        elsewhere = new QLineEdit(&window);
        elsewhere->setObjectName(QStringLiteral("Elsewhere"));
        elsewhere->setGeometry(0, 310, 100, 24);
        grid->setColumns({col("Id"), col("Code"), col("Amount"), col("Grp")});
        grid->setDataSource(&source);
        QObject::connect(grid, &grid::DataGrid::editFailed, [this](const QString &m) { failures << m; });
        window.resize(420, 340);
        window.show();
        // Keyboard focus goes to a widget of the active window, so the window is activated before
        // the grid asks for it.
        QApplication::setActiveWindow(&window);
        grid->setFocus();
    }

    // Opens the cell's editor and replaces its content by simulated keys, so the text passes the
    // same character filter as a user's typing. Nothing is written to the field yet. A failed
    // ASSERT leaves this helper, not the calling test.
    void typeInto(int row, int column, const QString &text)
    {
        grid->setCurrentIndex(grid->gridModel()->index(row, column));
        grid->showEditor();
        auto *edit = qobject_cast<QLineEdit *>(grid->inplaceEditor());
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

}  // namespace

TEST_F(GridWindow, TheGridFollowsTheDataSetAndTheDataSetTheGrid)
{
    EXPECT_EQ(grid->currentIndex().row(), 0);
    ds.setRecNo(50);
    EXPECT_EQ(grid->currentIndex().row(), 49);
    // Model row 120 is record 121, and the Down key then leads to 122. The column stays at 1, so
    // the selected field is still Code.
    grid->setCurrentIndex(grid->gridModel()->index(120, 1));
    EXPECT_EQ(ds.RecNo(), 121);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(ds.RecNo(), 122);
    EXPECT_EQ(grid->selectedField()->fieldName(), QStringLiteral("Code"));
}

// Follows one typed value through its three stages: text in the editor, a value in the field with
// the row in edit, and a posted row. Losing the focus takes it to the second stage, and moving to
// another row to the third. Model row 3 is record 4, which is why that record is read back at the
// end.
TEST_F(GridWindow, ATypedValueSurvivesAScrollAndAFocusChange)
{
    typeInto(3, 1, QStringLiteral("TYPED"));
    ASSERT_TRUE(grid->editorModified());

    // Scrolling away and back leaves the typing in place.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QApplication::processEvents();
    grid->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    ASSERT_NE(grid->inplaceEditor(), nullptr);
    EXPECT_EQ(grid->editorText(), QStringLiteral("TYPED"));

    // Another control takes the focus: the value is in the field, the row in edit.
    elsewhere->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Code")).asString(), QStringLiteral("TYPED"));

    // Leaving the row posts it.
    grid->setFocus();
    grid->setCurrentIndex(grid->gridModel()->index(10, 1));
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    ds.setRecNo(4);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Code")).asString(), QStringLiteral("TYPED"));
}

TEST_F(GridWindow, ARefusedValueKeepsTheCellInEditWithTheTyping)
{
    // An expression ending in an operator has no value, so the move to row 8 must fail: one
    // message is reported, the current row stays 5, and the text remains for the user to finish.
    typeInto(5, 0, QStringLiteral("12+"));
    grid->setCurrentIndex(grid->gridModel()->index(8, 0));
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 5) << "the row is not left";
    ASSERT_NE(grid->inplaceEditor(), nullptr);
    EXPECT_EQ(grid->editorText(), QStringLiteral("12+"));

    // Arithmetic that reads is written as its result.
    auto *edit = qobject_cast<QLineEdit *>(grid->inplaceEditor());
    // The caret is still behind the plus, so the key completes "12+3" and the field receives 15.
    QTest::keyClick(edit, Qt::Key_3);
    ASSERT_TRUE(grid->writeEditor());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Id")).asInteger(), 15);
}

TEST_F(GridWindow, TitlesFooterFrozenColumnsAndFilterRow)
{
    // The bar splits a title into levels. Two columns share the upper part, so the multi-line
    // title needs two rows; with multi-titles off, one row is left.
    std::vector<grid::GridColumn> cols{col("Id", "编号"), col("Code", "货品|代码"), col("Amount", "货品|金额"),
                                       col("Grp", "组")};
    cols[0].footerKind = grid::FooterKind::RecordNo;
    cols[1].footerKind = grid::FooterKind::Value;
    cols[1].footerValue = QStringLiteral("合计");
    cols[2].footerKind = grid::FooterKind::Sum;
    cols[3].footerKind = grid::FooterKind::Count;
    grid->setColumns(cols);
    grid->setMultiTitle(true);
    EXPECT_EQ(grid->titleRowCount(), 2);
    EXPECT_EQ(grid->titleHeight(), 2 * grid->gridHeader()->levelHeight());
    grid->setMultiTitle(false);
    EXPECT_EQ(grid->titleRowCount(), 1);

    grid->setFooterRowCount(1);
    ds.setRecNo(7);
    EXPECT_EQ(grid->footerText(0), QStringLiteral("7/200"));
    EXPECT_EQ(grid->footerText(1), QStringLiteral("合计"));
    // 1..200 with every third negative.
    double sum = 0;
    // The numbers 1 to 200 add up to 20100. The multiples of three among them make 6633 and count
    // as negative, so the total is 20100 - 2 * 6633 = 6834.
    for (int i = 1; i <= 200; ++i)
        sum += i % 3 == 0 ? -i : i;
    EXPECT_EQ(grid->footerText(2).toDouble(), sum);
    EXPECT_EQ(grid->footerText(3), QStringLiteral("200"));
    ds.setRecNo(1);
    ds.Delete();
    EXPECT_EQ(grid->footerText(3), QStringLiteral("199"));

    grid->setFrozenColumns(12);
    // The number of frozen columns is capped at 8, independently of the four columns this grid
    // has.
    EXPECT_EQ(grid->frozenColumns(), 8);
    grid->setFrozenColumns(1);
    // The frozen part is a table view of its own, found by its object name; with one column frozen
    // it shows column 0 and hides column 1.
    auto *frozen = grid->findChild<QTableView *>(QStringLiteral("FrozenColumns"));
    ASSERT_NE(frozen, nullptr);
    EXPECT_FALSE(frozen->isColumnHidden(0));
    EXPECT_TRUE(frozen->isColumnHidden(1));

    // Bare text becomes a LIKE with a percent sign at both ends, a leading comparison sign becomes
    // a comparison, and the columns are joined by AND. The dataset is filtered when applyFilter is
    // called.
    grid->setFilterText(1, QStringLiteral("C001"));
    grid->setFilterText(2, QStringLiteral(">150"));
    EXPECT_EQ(grid->filterExpression(), QStringLiteral("Code LIKE '%C001%' AND Amount > 150"));
    grid->applyFilter();
    EXPECT_TRUE(ds.Filtered());
    // From 151 to 199 there are 49 numbers, and 16 of them, 153 to 198, are multiples of three
    // with a negative amount: 49 - 16 = 33. Record 200 passes the amount test but its code does
    // not contain C001.
    EXPECT_EQ(ds.RecordCount(), 33) << "151..199 without the negative multiples of three";
    EXPECT_EQ(grid->gridModel()->rowCount(), 33);
    grid->setFilterText(1, QString());
    grid->setFilterText(2, QString());
    grid->applyFilter();
    EXPECT_FALSE(ds.Filtered());
}

TEST_F(GridWindow, CtrlClicksMarkRowsInTheirOrder)
{
    grid->setMultiSelect(true);
    const auto click = [this](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          QPoint(20, grid->rowViewportPosition(row) + 3));
    };
    click(4);
    click(1);
    click(6);
    // The second click on row 4 takes its mark off again. Rows 1 and 6 remain, whose Ids are 2 and
    // 7. The values are read through the bookmarks, without moving the cursor.
    click(4);
    const std::vector<db::Bookmark> marks = grid->marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(ds.valueAt(marks[0], 0).toInt(), 2);
    EXPECT_EQ(ds.valueAt(marks[1], 0).toInt(), 7);
    ds.setRecNo(2);
    ds.Delete();
    EXPECT_EQ(grid->marks().size(), 1u) << "a deleted row is no longer marked";
}

TEST_F(GridWindow, FindMovesToTheNextMatchOrStays)
{
    ds.setRecNo(1);
    EXPECT_TRUE(grid->findText(1, QStringLiteral("0150")));
    EXPECT_EQ(ds.RecNo(), 150);
    // The search runs forward from the current record, so 99 is not found from 150, and a failed
    // search leaves the cursor alone. With the first option false the next call does reach it.
    EXPECT_FALSE(grid->findText(1, QStringLiteral("0099")));
    EXPECT_EQ(ds.RecNo(), 150) << "searching on from the current row only";
    EXPECT_TRUE(grid->findText(1, QStringLiteral("c00099"), {false}));
    EXPECT_EQ(ds.RecNo(), 99);
    EXPECT_FALSE(grid->findText(1, QStringLiteral("NOTHERE"), {true, false}));
}

TEST_F(GridWindow, EditButtonsCallTheirSlotsAndCellColoursComeFromTheSlot)
{
    std::vector<grid::GridColumn> cols{col("Id"), col("Code")};
    int clicks = 0;
    grid::EditButton button;
    button.onClick = [&clicks](grid::GridColumn &c, grid::EditButton &) {
        EXPECT_EQ(c.fieldName, QStringLiteral("Code"));
        ++clicks;
    };
    cols[1].editButtons.push_back(button);
    // Without a button style the column has no button beyond the one added here, so exactly one
    // rectangle is expected.
    cols[1].buttonStyle = grid::ButtonStyle::None;
    grid->setColumns(cols);
    grid->setCurrentIndex(grid->gridModel()->index(2, 1));
    const std::vector<QRect> rects = grid->buttonRects(grid->currentIndex());
    ASSERT_EQ(rects.size(), 1u);
    // The button is seen where a click finds it.
    const auto buttonArea = [this, &rects] {
        grid->viewport()->update();
        QApplication::processEvents();
        return grid->viewport()->grab().toImage().copy(rects[0]);
    };
    const QImage withButton = buttonArea();
    grid->setReadOnly(true);
    const QImage without = buttonArea();
    grid->setReadOnly(false);
    EXPECT_NE(withButton, without) << "the edit button is painted on the current cell";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rects[0].center());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(grid->buttonRects(grid->gridModel()->index(3, 1)).empty()) << "only on the current cell";

    grid->onGetCellParams = [](grid::DataGrid &, int column, db::Field *field, grid::CellParams &p) {
        // The rule depends on the row's Id, so it shows which row the field is read at: model row
        // 1 has Id 2 and turns yellow, while row 0 has Id 1 and keeps an invalid, that is unset,
        // background. The cursor stays on record 3 throughout.
        if (column == 0 && field && field->asInteger() % 2 == 0)
            p.background = Qt::yellow;
    };
    EXPECT_EQ(grid->cellParams(grid->gridModel()->index(1, 0)).background, QColor(Qt::yellow));
    EXPECT_FALSE(grid->cellParams(grid->gridModel()->index(0, 0)).background.isValid());
    EXPECT_EQ(ds.RecNo(), 3) << "colours are read without moving";
}

TEST_F(GridWindow, ColumnsGivenAfterTheDefaultOnesKeepTheirWidthsAndFooterTexts)
{
    grid->setColumns({});  // the dataset's own columns, at the header's default size
    std::vector<grid::GridColumn> cols{col("Code"), col("Id"), col("Amount")};
    cols[0].width = 160;
    cols[1].width = 40;
    cols[2].width = 70;
    cols[2].footerKind = grid::FooterKind::Sum;
    grid->setColumns(cols);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(grid->column(c).width, cols[size_t(c)].width) << c;
        EXPECT_EQ(grid->columnWidth(c), cols[size_t(c)].width) << c;
    }
    grid->setFooterRowCount(1);
    // The hook receives the finished text and may change it, here by putting a sign in front of
    // the sum. Column 0 has no footer kind and the hook skips it, so its text stays empty.
    grid->onFooterText = [](grid::DataGrid &, int c, QString &text) {
        if (c == 2)
            text = QStringLiteral("Σ ") + text;
    };
    grid->invalidateFooter();
    EXPECT_TRUE(grid->footerText(2).startsWith(QStringLiteral("Σ ")));
    EXPECT_EQ(grid->footerText(0), QString());
}

namespace {

// What a widget repainted since the spy was last cleared.
struct PaintSpy : QObject {
    explicit PaintSpy(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Collects the exact region of each paint event. Returning false lets the event go on to
        // the widget, which paints as usual.
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(e)->region();
        return false;
    }
    // Lets pending paint events run, then returns the rectangle round everything painted since the
    // last call and starts afresh. Calling it and ignoring the result discards earlier painting.
    // Separate areas are merged: rows 1 and 4 would come back as rows 1 to 4.
    QRect settle()
    {
        QApplication::processEvents();
        const QRect r = painted.boundingRect();
        painted = QRegion();
        return r;
    }
    QRegion painted;
};

// Counts the geometry passes and still performs them, so the grid lays itself out normally while a
// test compares the counter before and after a change.
struct CountingGrid : grid::DataGrid {
    using grid::DataGrid::DataGrid;
    int geometries = 0;
    void updateGeometries() override
    {
        ++geometries;
        grid::DataGrid::updateGeometries();
    }
};

}  // namespace

// A row changed by another cursor, or the current row moving, repaints the
// rows concerned and not the rest of the grid.
TEST_F(GridWindow, OnlyTheRowsThatChangeAreRepainted)
{
    PaintSpy spy(grid->viewport());
    spy.settle();
    const auto rowRect = [this](int first, int last) {
        const int top = grid->rowViewportPosition(first);
        return QRect(0, top, grid->viewport()->width(), grid->rowViewportPosition(last) + grid->rowHeight() - top);
    };
    ClientDataSet other;
    // The clone works on the same rows with a cursor of its own, so its post reaches the grid
    // while ds stays on record 1.
    other.CloneCursor(ds);
    other.setRecNo(5);
    other.Edit();
    other.FieldByName(QStringLiteral("Code")).setAsString(QStringLiteral("EDITED"));
    other.Post();
    EXPECT_EQ(spy.settle(), rowRect(4, 4));
    EXPECT_EQ(grid->gridModel()->data(grid->gridModel()->index(4, 1)).toString(), QStringLiteral("EDITED"));
    EXPECT_EQ(ds.RecNo(), 1) << "the grid's cursor stays";

    ds.setRecNo(3);
    // The rectangle spans rows 0 to 2 because settle returns one bounding rectangle. It proves
    // that nothing below row 2 was painted, but says nothing about row 1 in between.
    EXPECT_EQ(spy.settle(), rowRect(0, 2)) << "the row left and the row entered";
    EXPECT_EQ(grid->currentIndex().row(), 2);
}

// Flipping a column's read-only flag (windows do it per row) takes effect at
// once without a geometry pass; a new width still gets one.
TEST_F(GridWindow, AColumnFlagNeedsNoGeometryPass)
{
    auto *counting = new CountingGrid(&window);
    counting->setGeometry(0, 0, 400, 300);
    counting->setColumns({col("Id"), col("Code"), col("Amount")});
    counting->setDataSource(&source);
    counting->show();
    // The first layout has to be over before the counter is read, or its passes would be blamed on
    // the flag.
    QApplication::processEvents();
    const int before = counting->geometries;
    counting->column(1).readOnly = true;
    // A column is changed by writing to it directly and then announcing it through columnChanged.
    // The model's flags must show the new state at once, with no event processing in between.
    counting->columnChanged(1);
    EXPECT_EQ(counting->geometries, before);
    EXPECT_FALSE(counting->gridModel()->flags(counting->gridModel()->index(0, 1)) & Qt::ItemIsEditable);
    counting->column(1).readOnly = false;
    counting->columnChanged(1);
    EXPECT_TRUE(counting->gridModel()->flags(counting->gridModel()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(counting->geometries, before);
    counting->column(1).width = 120;
    counting->columnChanged(1);
    EXPECT_GT(counting->geometries, before);
    EXPECT_EQ(counting->columnWidth(1), 120);
}

namespace {

// One change of the dataset and what the grid, its footer and a bound edit
// are expected to do about it.
struct ChangeCase {
    const char *name;
    std::function<void(ClientDataSet &)> prepare;  // not watched
    std::function<void(ClientDataSet &)> change;
    // The model rows the change repaints; kAllRows for a new row set (rows
    // came, went or moved).
    std::vector<int> rows;
    // Whether the edit bound to the current row's Amount and the footer with the total of Amount
    // paint again. Their texts are checked in either case.
    bool editRepaints;
    bool footerRepaints;
    // Dresses the grid (its columns' texts, its colours) before the case.
    std::function<void(ClientDataSet &, grid::DataGrid &)> dress = nullptr;
};

// No model row is numbered -1, so this value cannot be mistaken for a real list of rows.
const std::vector<int> kAllRows{-1};

// Works out the expected total independently of the footer. It reads through bookmarks, so the
// cursor stays put and the check causes no repaint of its own. Under a filter it adds up the
// records that RecordCount still counts.
double amountSum(const ClientDataSet &ds)
{
    double sum = 0;
    const int amount = ds.FieldByName(QStringLiteral("Amount")).index();
    for (int pos = 0; pos < ds.RecordCount(); ++pos)
        sum += ds.valueAt(ds.BookmarkAt(pos), amount).toDouble();
    return sum;
}

// The dataset must already be in edit or insert; the callers see to that.
void setAmount(ClientDataSet &ds, double v)
{
    ds.FieldByName(QStringLiteral("Amount")).setAsFloat(v);
}

// The server's answer to a save: a value for a field of the first changed row.
void applied(ClientDataSet &ds, const char *field, const Variant &value)
{
    ds.MergeChangeLog({{0, 0, QString::fromUtf8(field), value}});
}

// Row 4 (model row 3) changed and waiting for its save; the cursor on `current`.
void rowFourChanged(ClientDataSet &ds, int current)
{
    ds.setRecNo(4);
    ds.Edit();
    ds.FieldByName(QStringLiteral("Code")).setAsString(QStringLiteral("P"));
    ds.Post();
    ds.setRecNo(current);
}

}  // namespace

// A post that leaves the rows where they stand repaints the posted row only,
// and a row changed in fields the grid does not show (the keys a save gives,
// say) repaints nothing: what the grid shows is its columns and whatever their
// texts and colours read. Rows that come, go or move repaint the grid. Either
// way the footer re-sums, repainting only when a total changed, and an edit
// bound to the current row shows its value, repainting only when that value
// changed.
TEST_F(GridWindow, EachChangeRepaintsWhatItChangedAndTheFooterAndEditsFollow)
{
    // Grp is no column of the grid.
    std::vector<grid::GridColumn> cols{col("Id"), col("Code"), col("Amount")};
    cols[2].footerKind = grid::FooterKind::Sum;
    grid->setColumns(cols);
    grid->setFooterRowCount(1);
    grid::FieldEditor *editor = grid::createFieldEditor(&window, ds.FieldByName(QStringLiteral("Amount")), nullptr);
    auto *edit = qobject_cast<QLineEdit *>(editor->widget());
    ASSERT_NE(edit, nullptr);
    edit->setGeometry(110, 310, 100, 24);
    // A hidden widget gets no paint events, so the edit is shown before it is watched.
    edit->show();
    auto *binding = new grid::FieldBinding(edit, editor);
    binding->setDataSource(&source);
    binding->setFieldName(QStringLiteral("Amount"));
    // The names of the groups, for a column that shows its row's group name.
    ClientDataSet groups;
    {
        DataPacket p;
        p.fields = {dbtest::fieldDef("Grp", FieldType::String, 10), dbtest::fieldDef("Name", FieldType::String, 20)};
        p.rows = {{Variant("G0"), Variant("first")}, {Variant("HOT"), Variant("hot")}};
        groups.SetData(p);
    }
    // Replaces the text of the Code column by one worked out from the row. Together with grpOf it
    // makes a shown cell depend on Grp, a field without a column.
    const auto codeShows = [](ClientDataSet &d, std::function<QString(Field &)> text) {
        d.FieldByName(QStringLiteral("Code")).OnGetText = [text](Field &f, QString &t, bool) { t = text(f); };
    };
    const auto grpOf = [](Field &f) { return f.dataSet().FieldByName(QStringLiteral("Grp")).asString(); };

    const std::vector<ChangeCase> cases{
        {"an edit posted in place", [](ClientDataSet &d) { d.setRecNo(3); },
         [](ClientDataSet &d) {
             d.Edit();
             // Record 3 held -3, so the total rises by 1003, from 6834 to 7837. Both the footer
             // and the edit get a new text.
             setAmount(d, 1000);
             d.Post();
         },
         {2}, true, true},
        {"a post of another field leaves the edit alone", [](ClientDataSet &d) { d.setRecNo(3); },
         [](ClientDataSet &d) {
             d.Edit();
             d.FieldByName(QStringLiteral("Code")).setAsString(QStringLiteral("X"));
             d.Post();
         },
         {2}, false, false},
        {"an edit cancelled", [](ClientDataSet &d) { d.setRecNo(4); },
         [](ClientDataSet &d) {
             d.Edit();
             // The amount goes from 4 to 555 and back before the footer is painted, so its total
             // ends unchanged and it stays quiet. The edit is expected to repaint even though it
             // ends with the text it began with.
             setAmount(d, 555);
             d.Cancel();
         },
         {3}, true, false},
        {"fields the grid does not show set in the row being edited",
         [](ClientDataSet &d) {
             d.setRecNo(4);
             // Editing starts here, unwatched, so that setting the field is all that is measured.
             // The case ends with the row still in edit.
             d.Edit();
         },
         [](ClientDataSet &d) {
             d.FieldByName(QStringLiteral("Grp")).setAsString(QStringLiteral("A"));
             d.FieldByName(QStringLiteral("Grp")).setAsString(QStringLiteral("B"));
         },
         {}, false, false},
        {"a post that moves its row under an index",
         [](ClientDataSet &d) {
             // Sorting rearranges the rows by itself, so the index is set before the watch begins
             // and the move seen later comes from the post alone.
             d.setIndexFieldNames(QStringLiteral("Code"));
             d.setRecNo(3);
         },
         [](ClientDataSet &d) {
             d.Edit();
             d.FieldByName(QStringLiteral("Code")).setAsString(QStringLiteral("C00000"));
             setAmount(d, 77);
             d.Post();
         },
         kAllRows, true, true},
        {"an insert", [](ClientDataSet &d) { d.setRecNo(2); },
         [](ClientDataSet &d) {
             d.Insert();
             d.FieldByName(QStringLiteral("Id")).setAsInteger(999);
             setAmount(d, 5000);
             d.Post();
         },
         kAllRows, true, true},
        {"a delete", [](ClientDataSet &d) { d.setRecNo(5); },
         [](ClientDataSet &d) { d.Delete(); }, kAllRows, true, true},
        {"a filter", [](ClientDataSet &d) { d.setRecNo(3); },
         [](ClientDataSet &d) {
             // Record 3 has a negative amount and drops out, so the cursor has to move and the
             // edit shows another row. The total becomes that of the positive amounts, 20100 -
             // 6633 = 13467.
             d.setFilter(QStringLiteral("Amount > 0"));
             d.setFiltered(true);
         },
         kAllRows, true, true},
        {"a walk with controls off that posts a row and comes back", [](ClientDataSet &d) { d.setRecNo(5); },
         [](ClientDataSet &d) {
             // Controls are switched on again when this object goes out of scope, after the cursor
             // is back, so they see the end of the walk and not its steps. Model row 1 was posted
             // and row 4 holds the cursor; both repaint. The edit shows the same amount as before
             // and does not.
             const ControlsDisabler quiet(d);
             const Bookmark back = d.GetBookmark();
             d.First();
             d.Next();
             d.Edit();
             setAmount(d, 4242);
             d.Post();
             d.GotoBookmark(back);
         },
         {1, 4}, false, true},
        {"a walk with controls off that posts fields the grid does not show", [](ClientDataSet &d) { d.setRecNo(5); },
         [](ClientDataSet &d) {
             const ControlsDisabler quiet(d);
             const Bookmark back = d.GetBookmark();
             // Posts the first six records, the current one among them. As Grp is neither shown
             // nor summed, even the current row must stay unpainted.
             for (d.First(); d.RecNo() <= 6; d.Next()) {
                 d.Edit();
                 d.FieldByName(QStringLiteral("Grp")).setAsString(QStringLiteral("W"));
                 d.Post();
             }
             d.GotoBookmark(back);
         },
         {}, false, false},
        {"another cursor's post of a field the grid does not show", nullptr,
         [](ClientDataSet &d) {
             ClientDataSet other;
             other.CloneCursor(d);
             other.setRecNo(5);
             other.Edit();
             other.FieldByName(QStringLiteral("Grp")).setAsString(QStringLiteral("HOT"));
             other.Post();
         },
         {}, false, false},
        {"an apply's value of a field the grid does not show, on the current row",
         [](ClientDataSet &d) { rowFourChanged(d, 4); }, [](ClientDataSet &d) { applied(d, "Grp", Variant("HOT")); },
         {}, false, false},
        {"an apply's value of a shown field", [](ClientDataSet &d) { rowFourChanged(d, 2); },
         [](ClientDataSet &d) { applied(d, "Code", Variant("K4")); }, {3}, false, false},
        {"an apply's value of the summed field on the current row", [](ClientDataSet &d) { rowFourChanged(d, 4); },
         [](ClientDataSet &d) { applied(d, "Amount", Variant(12.5)); }, {3}, true, true},
        {"an apply's value a calculated text reads", [](ClientDataSet &d) { rowFourChanged(d, 2); },
         [](ClientDataSet &d) { applied(d, "Grp", Variant("HOT")); }, {3}, false, false,
         [&](ClientDataSet &d, grid::DataGrid &) {
             // The merge changes the cell from "P/G0" to "P/HOT" though its own field keeps its
             // value, so the row has to be repainted.
             codeShows(d, [grpOf](Field &f) { return f.asString() + QLatin1Char('/') + grpOf(f); });
         }},
        {"an apply's value a looked-up text is found by", [](ClientDataSet &d) { rowFourChanged(d, 2); },
         [](ClientDataSet &d) { applied(d, "Grp", Variant("HOT")); }, {3}, false, false,
         [&](ClientDataSet &d, grid::DataGrid &) {
             // The shown text comes from another dataset and is found by this row's Grp: it
             // changes from "first" to "hot" when the group does.
             codeShows(d, [&groups, grpOf](Field &f) {
                 return groups.Lookup(QStringLiteral("Grp"), Variant(grpOf(f)), QStringLiteral("Name")).toString();
             });
         }},
        {"an apply's value that the cell colours read", [](ClientDataSet &d) { rowFourChanged(d, 2); },
         [](ClientDataSet &d) { applied(d, "Grp", Variant("HOT")); }, {3}, false, false,
         [grpOf](ClientDataSet &, grid::DataGrid &g) {
             g.onGetCellParams = [grpOf](grid::DataGrid &, int, Field *f, grid::CellParams &p) {
                 // The colour reads Grp through the dataset, not from the cell's own field, so a
                 // new group recolours the row although no text changes.
                 if (f && grpOf(*f) == QLatin1String("HOT"))
                     p.background = Qt::red;
             };
         }},
        {"an apply's value that no cell colour reads", [](ClientDataSet &d) { rowFourChanged(d, 2); },
         [](ClientDataSet &d) { applied(d, "Grp", Variant("HOT")); }, {}, false, false,
         [](ClientDataSet &, grid::DataGrid &g) {
             g.onGetCellParams = [](grid::DataGrid &, int, Field *f, grid::CellParams &p) {
                 // This rule looks at the cell's own number and not at Grp. A colour hook being
                 // present is therefore no reason to repaint; what counts is what it reads.
                 if (f && f->isNumeric() && f->asFloat() < 0)
                     p.fontColor = Qt::red;
             };
         }},
    };

    PaintSpy viewport(grid->viewport());
    PaintSpy edited(edit);
    PaintSpy footer(grid->footer());
    grid::GridModel &model = *grid->gridModel();
    std::set<int> touched;
    int moves = 0;
    // Spreads each reported range into single rows. The set sorts them and drops duplicates, so
    // the result compares directly with the ascending lists in the table.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex &a, const QModelIndex &b) {
        for (int r = a.row(); r <= b.row(); ++r)
            touched.insert(r);
    });
    // These two signals have the same signature and fit one list; the two below differ and are
    // connected on their own.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(&model, signal, [&moves] { ++moves; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&moves] { ++moves; });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&moves] { ++moves; });

    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // One case leaves its row in edit, so the dataset goes back to browsing first. Filter,
        // index, text function and colours are then cleared and fresh data loaded, which keeps
        // each case independent of the one before.
        ds.CheckBrowseMode();
        ds.setFiltered(false);
        ds.setIndexFieldNames(QString());
        ds.FieldByName(QStringLiteral("Code")).OnGetText = nullptr;
        grid->onGetCellParams = nullptr;
        ds.SetData(gridtest::numberedPacket(200));
        if (c.dress)
            c.dress(ds, *grid);
        if (c.prepare)
            c.prepare(ds);
        // Whatever the dressing and the preparing showed has been painted.
        grid->viewport()->update();
        // Empties the three spies after a full repaint, so that everything recorded from here on
        // stems from the change.
        viewport.settle();
        edited.settle();
        footer.settle();
        touched.clear();
        moves = 0;

        c.change(ds);
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        // Takes the region itself and not the rectangle settle would give: for the walk that
        // repaints rows 1 and 4, a bounding rectangle would wrongly include 2 and 3.
        const QRegion repainted = std::exchange(viewport.painted, QRegion());
        std::vector<int> paintedRows;
        for (int r = 0; r < model.rowCount(); ++r) {
            const QRect row(0, grid->rowViewportPosition(r), grid->viewport()->width(), grid->rowHeight());
            // Rows scrolled out of view are never painted and are left out. The rows expected in
            // the table lie near the top, where they can be seen.
            if (row.intersects(grid->viewport()->rect()) && repainted.intersects(row))
                paintedRows.push_back(r);
        }
        // For a new set of rows it is enough that the model announced one; which rows were painted
        // is not compared.
        if (c.rows == kAllRows) {
            EXPECT_GT(moves, 0) << "the rows came, went or moved";
        } else {
            EXPECT_EQ(moves, 0);
            EXPECT_EQ(std::vector<int>(touched.begin(), touched.end()), c.rows) << "the rows the model told of";
            EXPECT_EQ(paintedRows, c.rows) << "the rows repainted";
        }
        // The totals and the edit's text are checked for each case, so a repaint that is rightly
        // saved cannot hide a stale value.
        EXPECT_DOUBLE_EQ(grid->footerText(2).toDouble(), amountSum(ds)) << "the footer re-sums";
        EXPECT_EQ(!footer.settle().isEmpty(), c.footerRepaints) << "the footer repaints only for a new total";
        EXPECT_DOUBLE_EQ(edit->text().toDouble(), ds.FieldByName(QStringLiteral("Amount")).asFloat()) << "the bound edit";
        EXPECT_EQ(!edited.settle().isEmpty(), c.editRepaints) << "the bound edit repaints only for a new text";
    }
    // ds belongs to the fixture and outlives groups, so no text function that refers to groups may
    // stay behind.
    ds.FieldByName(QStringLiteral("Code")).OnGetText = nullptr;
}

// A notice that the current row changed without naming a field (an apply's
// keys, two or more of them) has a bound edit read its field again only where
// its row or a value its text was made of changed, or the user typed into it.
TEST_F(GridWindow, ABoundEditReadsItsRowAgainOnlyWhereWhatItShowedChanged)
{
    Field &amount = ds.FieldByName(QStringLiteral("Amount"));
    int reads = 0;
    // Counts how often a text is asked for, and builds it from two fields, so the bound edit
    // depends on Grp as well as on Amount. Record 4 gives "4/G0".
    amount.OnGetText = [&reads](Field &f, QString &text, bool) {
        ++reads;
        text = QString::number(f.asFloat()) + QLatin1Char('/') + f.dataSet().FieldByName(QStringLiteral("Grp")).asString();
    };
    grid::FieldEditor *editor = grid::createFieldEditor(&window, amount, nullptr);
    auto *edit = qobject_cast<QLineEdit *>(editor->widget());
    ASSERT_NE(edit, nullptr);
    auto *binding = new grid::FieldBinding(edit, editor);
    binding->setDataSource(&source);
    binding->setFieldName(QStringLiteral("Amount"));
    // The row saved, and the server's values for it merged: only the merge is counted.
    const auto merge = [&](std::vector<AppliedValue> values) {
        ds.Edit();
        ds.FieldByName(QStringLiteral("Code")).setAsString(QStringLiteral("P"));
        ds.Post();
        reads = 0;
        ds.MergeChangeLog(values);
    };
    ds.setRecNo(4);
    ASSERT_EQ(edit->text(), QStringLiteral("4/G0"));

    merge({{0, 0, QStringLiteral("Code"), Variant("K")}, {0, 0, QStringLiteral("Id"), Variant(40)}});
    EXPECT_EQ(reads, 0) << "neither the amount nor the group changed";

    // The binding names Amount alone, yet the new group must reach the edit because the text
    // function read it.
    merge({{0, 0, QStringLiteral("Code"), Variant("L")}, {0, 0, QStringLiteral("Grp"), Variant("HOT")}});
    EXPECT_EQ(edit->text(), QStringLiteral("4/HOT")) << "the text reads the group";

    merge({{0, 0, QStringLiteral("Code"), Variant("M")}, {0, 0, QStringLiteral("Amount"), Variant(8.5)}});
    EXPECT_EQ(edit->text(), QStringLiteral("8.5/HOT"));

    edit->setText(QStringLiteral("typed"));
    // QLineEdit::setText clears the modified flag, so it is set by hand to make the text count as
    // typed.
    edit->setModified(true);
    merge({{0, 0, QStringLiteral("Code"), Variant("N")}, {0, 0, QStringLiteral("Id"), Variant(41)}});
    EXPECT_EQ(edit->text(), QStringLiteral("8.5/HOT")) << "typing left unwritten gives way to the row, as before";
    // The function refers to the local counter, which ends with the test while the field lives on
    // in the fixture.
    amount.OnGetText = nullptr;
}

// A cell with a list of texts to choose from holds a value already (a
// default such as a unit): the first key typed on it, or the first text of
// the input method, replaces it as in a cell of plain text; a caret put
// inside the text edits it there.
TEST_F(GridWindow, TypingOnAListCellReplacesItsValueUnlessTheCaretIsInside)
{
    grid::GridColumn groups = col("Grp");
    groups.pickList = {QStringLiteral("G0"), QStringLiteral("G9"), QStringLiteral("瓶")};
    grid->setColumns({col("Id"), col("Code"), col("Amount"), groups});
    ASSERT_EQ(ds.FieldByName(QStringLiteral("Grp")).asString(), QStringLiteral("G0"));

    grid->setCurrentIndex(grid->gridModel()->index(0, 3));
    // The first key goes to the grid, which opens the editor with it. The second goes to whatever
    // has the focus by then. "G9" shows that the first key replaced "G0" and the second was added
    // behind it.
    QTest::keyClicks(grid, QStringLiteral("G"));
    ASSERT_NE(grid->inplaceEditor(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
    ASSERT_TRUE(grid->writeEditor());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Grp")).asString(), QStringLiteral("G9"));

    grid->setCurrentIndex(grid->gridModel()->index(1, 3));
    grid->setFocus();
    // The unfinished text of an input method is enough to open the editor. The commit then goes to
    // the focused widget and supplies the final text; the unfinished one must not remain beside
    // it.
    QInputMethodEvent preedit(QStringLiteral("瓶"), {});
    QApplication::sendEvent(grid, &preedit);
    ASSERT_NE(grid->inplaceEditor(), nullptr);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("瓶"));
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    ASSERT_TRUE(grid->writeEditor());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Grp")).asString(), QStringLiteral("瓶"));

    grid->setCurrentIndex(grid->gridModel()->index(2, 3));
    grid->showEditor();
    auto *list = qobject_cast<QComboBox *>(grid->inplaceEditor());
    ASSERT_TRUE(list && list->lineEdit());
    // Placing the caret turns replacing into inserting: X at position 1 of "G0" gives "GX0". That
    // text is not in the pick list and is written all the same.
    list->lineEdit()->setCursorPosition(1);
    QTest::keyClicks(list, QStringLiteral("X"));
    ASSERT_TRUE(grid->writeEditor());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Grp")).asString(), QStringLiteral("GX0"));
}
