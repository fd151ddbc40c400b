/*
 * Drives the grid with real Qt key and mouse events and checks where the selection, the data set
 * state and the focus end up. The move-way rules are checked first as a plain function over a
 * context, then again through a visible form whose dictionary rows the tests edit. That form joins
 * the in-memory lines, the dictionary set and the grid through a data source, and gtest builds it
 * anew for each test, so sort markers, move ways and pending edits do not carry over. Within one
 * test they do, which is why several tests cancel an insert or hide the editor before the next
 * step.
 */
#include "components/TestApp.h"
#include "platform/db/DbFixture.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmDataSetFx.h"
#include "core/QmVCLUtils.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/GridModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QContextMenuEvent>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace {

using dbtest::fieldDef;

// A form with a grid over four lines whose dictionary rows give each field
// its move way, and a control named "Er".
struct GridForm : ::testing::Test, AppFirst {
    // A QWidget can only be constructed once a QApplication exists. Bases are constructed before
    // members, so AppFirst has its turn before this widget.
    QWidget form;
    TDataSetQm *lines = nullptr;
    TDataSetQm *stru = nullptr;
    db::DataSource *source = nullptr;
    TDBGridQm *grid = nullptr;
    QLineEdit *er = nullptr;

    void SetUp() override
    {
        // The objects made below take form as their owner, so the fixture has no teardown of its
        // own.
        form.setObjectName(QStringLiteral("BillForm"));
        lines = new TDataSetQm(&form, QStringLiteral("SqlDetail"));
        db::DataPacket p;
        // IdenCol is the sixth field, index 5, and gets neither a grid column nor a dictionary
        // row. It exists only in the data, where the sort test uses it to tell the lines apart.
        p.fields = {fieldDef("Hpbh", db::FieldType::String, 20), fieldDef("HpName", db::FieldType::String, 40),
                    fieldDef("S_Qty", db::FieldType::Float), fieldDef("BZ_Note", db::FieldType::String, 20),
                    fieldDef("Amount", db::FieldType::Float), fieldDef("IdenCol", db::FieldType::Integer)};
        // "A" comes twice so that a sort on Hpbh leaves a tie. The loop gives the lines IdenCol 4,
        // 3, 2, 1 and Amount 5, -5, 5, -5, so both "A" lines hold -5 as well, and sorting by
        // IdenCol reverses the loaded order.
        const char *codes[] = {"B", "A", "C", "A"};
        for (int i = 0; i < 4; ++i)
            p.rows.push_back({db::Variant(QString::fromUtf8(codes[i])), db::Variant(QStringLiteral("name%1").arg(i)),
                              db::Variant(double(i + 1)), db::Variant(), db::Variant(i % 2 ? -5.0 : 5.0),
                              db::Variant(4 - i)});
        lines->SetData(p);
        stru = new TDataSetQm(&form, QStringLiteral("StruField"));
        db::DataPacket s;
        s.fields = {fieldDef("Col_Name", db::FieldType::String, 40), fieldDef("Col_MoveWay", db::FieldType::String, 60)};
        // Every move way starts out empty; a test that needs one writes it with setWay.
        for (const char *f : {"Hpbh", "HpName", "S_Qty", "BZ_Note", "Amount"})
            s.rows.push_back({db::Variant(QString::fromUtf8(f)), db::Variant(QString())});
        stru->SetData(s);
        lines->setStruField(stru);
        source = new db::DataSource(&form);
        source->setDataSet(lines);
        grid = new TDBGridQm(&form);
        grid->setObjectName(QStringLiteral("DBGridQm2"));
        grid->setGeometry(0, 0, 500, 240);
        std::vector<grid::GridColumn> cols;
        // The order here fixes the column numbers used throughout: Hpbh 0, HpName 1, S_Qty 2,
        // BZ_Note 3, Amount 4.
        for (const char *f : {"Hpbh", "HpName", "S_Qty", "BZ_Note", "Amount"}) {
            grid::GridColumn c;
            c.fieldName = QString::fromUtf8(f);
            c.width = 80;
            cols.push_back(c);
        }
        grid->setColumns(cols);
        grid->setDataSource(source);
        er = new QLineEdit(&form);
        er->setObjectName(QStringLiteral("Er"));
        er->setGeometry(0, 250, 100, 24);
        form.resize(520, 300);
        form.show();
        // Qt gives a widget keyboard focus only inside the active window, so without this the
        // hasFocus checks on the grid and on "Er" could fail.
        QApplication::setActiveWindow(&form);
        grid->setFocus();
    }

    void setWay(const QString &field, const QString &way)
    {
        // Locate also moves the dictionary set to the field's row, which the Edit and Post below
        // then change. A failed ASSERT leaves only this helper; the calling test records the
        // failure and goes on.
        ASSERT_TRUE(stru->Locate(QStringLiteral("Col_Name"), db::Variant(field)));
        stru->Edit();
        stru->FieldByName(QStringLiteral("Col_MoveWay")).setAsString(way);
        stru->Post();
    }
    // Both numbers count from 0, and hidden columns keep their place: with BZ_Note hidden, Amount
    // is still column 4.
    void at(int row, int column) { grid->setCurrentIndex(grid->gridModel()->index(row, column)); }
    QList<int> idens() const
    {
        // Reads by bookmark instead of stepping through the lines, so the current record stays put
        // and a RecNo check after this call still sees the row the grid chose.
        QList<int> out;
        for (int pos = 0; pos < lines->RecordCount(); ++pos)
            out << lines->valueAt(lines->BookmarkAt(pos), 5).toInt();
        return out;
    }
    // Gives the grid row counted from 0, while RecNo counts from 1. A line being inserted is not
    // yet in RecordCount, so with four lines the new one is row 4.
    int row() const { return lines->State() == db::DataSetState::Insert ? lines->RecordCount() : lines->RecNo() - 1; }
};

}  // namespace

TEST(DBGridQmMoveWay, TheStepOfEachWay)
{
    // This test has no GridForm fixture, so it must bring up the application itself.
    ensureApp();
    TMoveWayContext ctx;
    // Only S_Qty is a known field, at column 3. Any other name gives -1, which stands for a field
    // the grid does not have.
    ctx.columnOf = [](const QString &f) { return f == QLatin1String("S_Qty") ? 3 : -1; };
    // Works on a copy of ctx, so one case's flags cannot leak into the next.
    const auto with = [&](bool er, bool navi, bool barcode, int type) {
        TMoveWayContext c = ctx;
        c.hasEr = er;
        c.hasNaviFocus = navi;
        c.hasBarcodeType = barcode;
        c.barcodeType = type;
        return c;
    };
    // In the expected column, -2 means the row step keeps the current column and -1 that no column
    // is named. A key that is not consumed goes on to its usual handling, so "col1" carries column
    // 1 and still passes on. "NEXT_Nothing" steps a row although its field is unknown, whereas
    // plain "Nothing" is passed on. GOTORag needs the navigation focus, a barcode type, and a type
    // other than 2.
    const struct {
        const char *way;
        TMoveWayContext context;
        TMoveWayStep::Kind kind;
        bool consumed;
        int column;
    } cases[] = {
        {"", ctx, TMoveWayStep::PassOn, false, -1},
        {"col1", ctx, TMoveWayStep::PassOn, false, 1},
        {"GOTOBARER", with(true, false, false, 0), TMoveWayStep::FocusEr, true, -1},
        {"GOTOBARER", ctx, TMoveWayStep::PassOn, false, -1},
        {"GOTORag", with(false, true, true, 1), TMoveWayStep::ClickNaviFocus, true, -1},
        {"GOTORag", with(false, true, true, 2), TMoveWayStep::PassOn, false, -1},
        {"GOTORag", with(false, false, true, 0), TMoveWayStep::PassOn, false, -1},
        {"GOTORag", with(false, true, false, 0), TMoveWayStep::PassOn, false, -1},
        {"NEXTROW", ctx, TMoveWayStep::RowStep, true, -2},
        {"nextrowcol1", ctx, TMoveWayStep::RowStep, true, 1},
        {"NEXT_S_Qty", ctx, TMoveWayStep::RowStep, true, 3},
        {"NEXT_Nothing", ctx, TMoveWayStep::RowStep, true, -1},
        {"S_Qty", ctx, TMoveWayStep::SelectColumn, true, 3},
        {"Nothing", ctx, TMoveWayStep::PassOn, false, -1},
    };
    for (const auto &c : cases) {
        // The way's name is printed with each failure, since one loop covers all cases.
        const TMoveWayStep step = MoveWayStep(QString::fromUtf8(c.way), c.context);
        EXPECT_EQ(step.kind, c.kind) << c.way;
        EXPECT_EQ(step.consumed, c.consumed) << c.way;
        EXPECT_EQ(step.column, c.column) << c.way;
    }
}

TEST_F(GridForm, EnterAndTabMoveAsTheDictionarySays)
{
    // Each case sets the way of the field it starts on, so ways left by earlier cases on other
    // fields do not decide its step. For COL1 from Amount, the selection goes to column 1 and the
    // unconsumed key then moves it on to 2.
    const struct {
        const char *field;
        const char *way;
        int startRow, startColumn;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int row, column;
    } cases[] = {
        {"Amount", "COL1", 0, 4, Qt::Key_Return, {}, 0, 2},      // column 1, then on as Tab
        {"HpName", "NEXTROW", 0, 1, Qt::Key_Return, {}, 1, 1},
        {"HpName", "NEXTROW", 1, 1, Qt::Key_Tab, {}, 2, 1},
        {"HpName", "NEXTROW", 2, 1, Qt::Key_Backtab, Qt::ShiftModifier, 3, 1},  // Shift+Tab alike
        {"S_Qty", "NEXTROWCOL1", 0, 2, Qt::Key_Return, {}, 1, 1},
        {"HpName", "NEXT_Amount", 0, 1, Qt::Key_Return, {}, 1, 4},
        {"Hpbh", "S_Qty", 2, 0, Qt::Key_Tab, {}, 2, 2},
        {"Hpbh", "NoSuchField", 2, 0, Qt::Key_Tab, {}, 2, 1},    // passed on: the next column
        {"Hpbh", "", 1, 0, Qt::Key_Return, {}, 1, 1},
    };
    for (const auto &c : cases) {
        setWay(QString::fromUtf8(c.field), QString::fromUtf8(c.way));
        at(c.startRow, c.startColumn);
        // keyClick delivers to the grid itself, wherever the focus is at that moment.
        QTest::keyClick(grid, c.key, c.modifiers);
        EXPECT_EQ(row(), c.row) << c.way;
        EXPECT_EQ(grid->selectedColumn(), c.column) << c.way;
    }
    // The row steps above start on rows 0 to 2, so none of them runs off the end and starts a new
    // line.
    EXPECT_EQ(lines->State(), db::DataSetState::Browse);

    // GOTOBARER hands the focus to "Er".
    setWay(QStringLiteral("Hpbh"), QStringLiteral("GOTOBARER"));
    at(0, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(er->hasFocus());
}

// Without a move way Enter goes to the next column that takes typing: a
// read-only or hidden column is passed over, and past the last one the next
// line begins at its first column (a new line after the last).
TEST_F(GridForm, EnterWithoutAWayPassesOverWhatTakesNoTyping)
{
    // With HpName and Amount read-only and BZ_Note hidden, only columns 0 and 2 still take typing.
    grid->column(1).readOnly = true;   // HpName
    grid->setColumnVisible(3, false);  // BZ_Note
    grid->column(4).readOnly = true;   // Amount
    const struct {
        int startRow, startColumn;
        int row, column;
        bool appended;
    } cases[] = {
        {0, 0, 0, 2, false},   // code -> quantity, over the name
        {1, 2, 2, 0, false},   // quantity is the last that takes typing: the next line
        {3, 2, 4, 0, true},    // on the last line: a new one
    };
    for (const auto &c : cases) {
        at(c.startRow, c.startColumn);
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(row(), c.row) << c.startRow << "/" << c.startColumn;
        EXPECT_EQ(grid->selectedColumn(), c.column) << c.startRow << "/" << c.startColumn;
        EXPECT_EQ(lines->State() == db::DataSetState::Insert, c.appended) << c.startRow << "/" << c.startColumn;
    }
    // The last case left a new line open; it is dropped so that the read-only check starts from
    // the four stored lines.
    lines->Cancel();
    // A read-only grid keeps the plain walk.
    grid->setReadOnly(true);
    at(0, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    // Column 1 is read-only, yet it is the one reached: the passing over applies only while the
    // grid itself can be edited.
    EXPECT_EQ(grid->selectedColumn(), 1);
}

TEST_F(GridForm, NextRowOnTheLastRowAppendsOnlyWhereTheGridMayAppend)
{
    setWay(QStringLiteral("HpName"), QStringLiteral("NEXTROW"));
    at(3, 1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(lines->State(), db::DataSetState::Insert);
    EXPECT_EQ(grid->selectedColumn(), 1);
    // Four stored lines and the new one; NEXTROW has kept column 1 on it.
    EXPECT_EQ(grid->gridModel()->rowCount(), 5);
    lines->Cancel();

    grid->setReadOnly(true);
    at(3, 1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(lines->State(), db::DataSetState::Browse);
    EXPECT_EQ(lines->RecNo(), 4) << "a read-only grid stays on the last row";
}

TEST_F(GridForm, PickerKeysOpenTheListOrPressTheButton)
{
    int pressed = 0;
    grid::EditButton ellipsis;
    // The counter is captured by reference, so the copies of this button put into two columns
    // count into the same variable.
    ellipsis.onClick = [&pressed](grid::GridColumn &, grid::EditButton &) { ++pressed; };
    grid->column(1).editButtons.push_back(ellipsis);   // HpName
    grid->column(3).editButtons.push_back(ellipsis);   // BZ_Note: never pressed by a key
    SetColumnPickList(&grid->column(0), QStringLiteral("A;B;C;D;E;F;G;H"), QString());
    EXPECT_EQ(grid->column(0).dropDownRows, 14);

    // Enter in an empty pick-list cell drops the list and stays.
    lines->First();
    lines->Edit();
    lines->FieldByName(QStringLiteral("Hpbh")).clear();
    at(0, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->selectedColumn(), 0);
    // Asserted because the next check needs an open editor; its being a QComboBox shows that the
    // pick list is in use and not a plain text editor.
    ASSERT_TRUE(grid->editorMode());
    EXPECT_NE(qobject_cast<QComboBox *>(grid->inplaceEditor()), nullptr);
    grid->hideEditor();

    // Enter presses the button only when the cell is empty, while Alt+Down and Pause press it on a
    // filled cell too. A press leaves the selection where it is.
    const struct {
        int column;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool empty;
        int presses;
        int columnAfter;
    } cases[] = {
        {1, Qt::Key_Return, {}, true, 1, 1},          // empty cell: the button
        {1, Qt::Key_Return, {}, false, 0, 2},         // filled: moves on
        {1, Qt::Key_Down, Qt::AltModifier, false, 1, 1},
        {1, Qt::Key_Pause, {}, false, 1, 1},
        {3, Qt::Key_Return, {}, true, 0, 4},          // BZ_ fields move on
    };
    for (const auto &c : cases) {
        pressed = 0;
        // RecNo 2 and grid row 1 are the same line, so selecting the cell afterwards does not
        // leave the line just put into edit, and the test value stays in place.
        lines->setRecNo(2);
        lines->Edit();
        const QString field = grid->column(c.column).fieldName;
        lines->FieldByName(field).setAsString(c.empty ? QString() : QStringLiteral("x"));
        at(1, c.column);
        QTest::keyClick(grid, c.key, c.modifiers);
        // Closes any editor the key opened, so the next case again starts from the cell.
        grid->hideEditor();
        EXPECT_EQ(pressed, c.presses) << c.column << " " << c.key;
        EXPECT_EQ(grid->selectedColumn(), c.columnAfter) << c.column << " " << c.key;
    }
}

TEST_F(GridForm, TitlesSortByTheirMarkersThenIdenCol)
{
    // Both switches are set: the first for sorting by a title click, the second so that Ctrl+click
    // can add further markers.
    grid->autoSortMarking = grid->multiSortMarking = true;
    const auto click = [this](int column, Qt::KeyboardModifiers m = {}) {
        const QHeaderView *h = grid->horizontalHeader();
        // Aims ten pixels inside the section, since a press on a section's edge may be taken by
        // QHeaderView as the start of a resize.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, m,
                          QPoint(h->sectionViewportPosition(column) + 10, h->height() / 2));
    };
    click(0);
    EXPECT_EQ(lines->Sort(), QStringLiteral("Hpbh,IdenCol"));
    // The first Ctrl+click adds Amount ascending and the second turns it to descending; a third,
    // further down, takes the marker off again.
    click(4, Qt::ControlModifier);
    click(4, Qt::ControlModifier);
    EXPECT_EQ(lines->Sort(), QStringLiteral("Hpbh,Amount DESC,IdenCol"));
    // The two "A" rows hold the same amount: IdenCol decides.
    EXPECT_EQ(idens(), (QList<int>{1, 3, 4, 2}));
    EXPECT_EQ(lines->RecNo(), 1) << "the sort goes to the first row";
    EXPECT_EQ(grid->sortMarkers().size(), 2u);

    // With every marker taken off, IdenCol alone.
    click(4, Qt::ControlModifier);
    // Hpbh is still ascending from the plain click, so it takes two clicks: one to descending, one
    // to none.
    click(0, Qt::ControlModifier);
    click(0, Qt::ControlModifier);
    EXPECT_TRUE(grid->sortMarkers().empty());
    // With no marker left, the text before the separator is empty, which gives the leading comma.
    // The lines still come out in IdenCol order.
    EXPECT_EQ(lines->Sort(), QStringLiteral(",IdenCol"));
    EXPECT_EQ(idens(), (QList<int>{1, 2, 3, 4}));
}

TEST_F(GridForm, SearchFindsTheTypedTextOrSaysItIsNotThere)
{
    QMainWindow main;
    auto *bar = new QStatusBar(&main);
    bar->setObjectName(QStringLiteral("QmStatusBar"));
    main.setStatusBar(bar);
    SetApplicationMainForm(&main);
    // The "not found" message names the column by this display label, not by its field name.
    lines->FieldByName(QStringLiteral("HpName")).setDisplayLabel(QStringLiteral("品名"));
    at(0, 1);
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    TDBEditQm *search = grid->EditSearch();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isVisible());
    // The search follows the typing: the text up to "name" fits every line, and only the final "2"
    // singles out the third.
    QTest::keyClicks(search, QStringLiteral("name2"));
    EXPECT_EQ(lines->RecNo(), 3);
    EXPECT_EQ(bar->currentMessage(), QString());
    search->clear();
    QTest::keyClicks(search, QStringLiteral("zzz"));
    // A search without a hit leaves the current line where the last hit put it.
    EXPECT_EQ(lines->RecNo(), 3);
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("品名 中没有找到 zzz"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_FALSE(search->isVisible());
    EXPECT_TRUE(grid->hasFocus());
    // The main window is a local of this test, so the application must let go of it before it is
    // destroyed.
    SetApplicationMainForm(nullptr);
}

TEST_F(GridForm, AClickBelowTheLastRowAppendsOrPressesTheAddButton)
{
    // Ten pixels under the last of the four lines, on the empty part of the viewport.
    const QPoint below(40, grid->rowViewportPosition(3) + grid->rowHeight() + 10);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(40, grid->rowViewportPosition(1) + 3));
    EXPECT_EQ(lines->State(), db::DataSetState::Browse) << "a click on a row is only a click";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(lines->State(), db::DataSetState::Insert);
    // The new row now takes up the space under row 3, so the point has to be worked out afresh
    // from row 4.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(40, grid->rowViewportPosition(4) + grid->rowHeight() + 10));
    EXPECT_EQ(lines->RecordCount(), 4) << "an untouched new row gets no second one";
    lines->Cancel();

    // "DBGridQm1" on a form with "QmBtnAddNew" leaves the adding to the form.
    auto *add = new TQmBtn(&form);
    add->setObjectName(QStringLiteral("QmBtnAddNew"));
    int adds = 0;
    add->OnClick = [&adds](QObject *) { ++adds; };
    grid->setObjectName(QStringLiteral("DBGridQm1"));
    // The cancel above removed row 4, so the first point lies below the last line again.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(adds, 1);
    EXPECT_EQ(lines->State(), db::DataSetState::Browse);
}

TEST_F(GridForm, NegativesAreRedAndTheHighlightToggles)
{
    // Row 1 holds -5 in Amount and row 0 holds 5.
    const grid::CellParams minus = grid->cellParams(grid->gridModel()->index(1, 4));
    const grid::CellParams plus = grid->cellParams(grid->gridModel()->index(0, 4));
    EXPECT_EQ(minus.fontColor, QColor(Qt::red));
    EXPECT_NE(plus.fontColor, QColor(Qt::red));

    at(0, 1);
    grid->showEditor();
    auto *edit = qobject_cast<QLineEdit *>(grid->inplaceEditor());
    ASSERT_NE(edit, nullptr);
    // Only part of "name0" is selected, so the "name2" cell is coloured because it contains the
    // text, not because it equals it.
    edit->setSelection(0, 4);  // "name"
    grid->HighlightCurrentValue();
    EXPECT_EQ(grid->HighlightField(), QStringLiteral("HpName"));
    EXPECT_EQ(grid->cellParams(grid->gridModel()->index(2, 1)).background, QColor(255, 255, 0));
    grid->HighlightCurrentValue();
    EXPECT_EQ(grid->HighlightField(), QString()) << "the same text twice switches it off";
    // An invalid QColor means that the cell sets no background of its own.
    EXPECT_FALSE(grid->cellParams(grid->gridModel()->index(2, 1)).background.isValid());
}

TEST_F(GridForm, EscapeClosesTheFormAndUserItemsLeaveTheMenu)
{
    QMenu menu;
    menu.addAction(QStringLiteral("own"))->setObjectName(QStringLiteral("NCopy"));
    menu.addAction(QStringLiteral("joined"))->setObjectName(QStringLiteral("User1"));
    // Upper case on purpose: items whose names begin with "User" are taken out whatever their
    // case, while "NCopy" stays.
    menu.addAction(QStringLiteral("joined"))->setObjectName(QStringLiteral("USERX"));
    grid->PopupMenu = &menu;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), grid->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(grid->viewport(), &event);
    // An open popup takes the keyboard in Qt, so it is closed before the Escape presses below.
    menu.hide();
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().front()->objectName(), QStringLiteral("NCopy"));

    // An edit is cancelled first; then Escape closes the form.
    lines->Edit();
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(lines->State(), db::DataSetState::Browse);
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST(DBGridQmColumns, ANewGridHasOneInvisibleColumn)
{
    ensureApp();
    TDBGridQm grid;
    ASSERT_EQ(grid.columnCountEx(), 1);
    EXPECT_FALSE(grid.columnVisible(0));
    EXPECT_TRUE(grid.multiTitle());
    // An empty name finds nothing, although the grid does hold a column.
    EXPECT_EQ(grid.FindColumnByField(QString()), nullptr);
}

TEST_F(GridForm, ColumnsAreFoundHiddenAndMadeReadOnlyByFieldName)
{
    // Differs from HpName only in case and goes in last, so one lookup shows both that case is
    // ignored and which of two matches is returned.
    grid::GridColumn twin;
    twin.fieldName = QStringLiteral("hpname");
    twin.tag = 7;
    std::vector<grid::GridColumn> cols = grid->gridModel()->columns();
    cols.push_back(twin);
    grid->setColumns(cols);
    ASSERT_NE(grid->FindColumnByField(QStringLiteral("HPNAME")), nullptr);
    EXPECT_EQ(grid->FindColumnByField(QStringLiteral("HPNAME"))->tag, 7) << "the last of several";
    EXPECT_EQ(grid->FindColumnByField(QStringLiteral("Nothing")), nullptr);

    // Names are separated by semicolons, and one that no column has is skipped without stopping
    // the rest.
    grid->ColumnReadOnly(QStringLiteral("S_Qty;Amount;Nothing"), true);
    EXPECT_TRUE(grid->column(2).readOnly);
    EXPECT_TRUE(grid->column(4).readOnly);
    EXPECT_FALSE(grid->gridModel()->flags(grid->gridModel()->index(0, 2)) & Qt::ItemIsEditable);
    grid->ColumnVisible(QStringLiteral("Amount"), false);
    EXPECT_FALSE(grid->columnVisible(4));

    // The first column moves behind the fully visible ones before it hides.
    const int shown = grid->fullyVisibleColumnCount();
    grid->HideColumn(QStringLiteral("Hpbh"));
    // This local hides the fixture's at() for the rest of the test. Taking the first column out
    // moves the others one place left: with four columns fully visible it would land at index 3,
    // the last of them.
    const int at = grid->columnOfField(QStringLiteral("Hpbh"));
    EXPECT_EQ(at, shown - 1);
    EXPECT_FALSE(grid->columnVisible(at));
    EXPECT_EQ(grid->column(0).fieldName, QStringLiteral("HpName"));

    grid->column(1).title = QStringLiteral("数量|本币|合计");
    // The title was changed directly on the column, so the grid has to be told. Each "|" starts a
    // further title row, which makes three here.
    grid->columnChanged(1);
    EXPECT_EQ(grid->GetTitleRowCount(), 3);
    EXPECT_GT(grid->GetVisibleColumnsWidth(), 0);
}

TEST_F(GridForm, PendingTypingIsWrittenBeforeTheFormChecksForChanges)
{
    at(1, 1);
    grid->showEditor();
    auto *edit = qobject_cast<QLineEdit *>(grid->inplaceEditor());
    ASSERT_NE(edit, nullptr);
    // The form call below works on the active control, so the editor must really hold the focus.
    edit->setFocus();
    // With everything selected, the typing replaces "name1" instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("typed"));
    // Nothing has left the cell or posted the line yet; this call alone must bring the typed text
    // into the field.
    UpdateActiveControlData(&form);
    EXPECT_EQ(lines->FieldByName(QStringLiteral("HpName")).asString(), QStringLiteral("typed"));
    EXPECT_TRUE(lines->Modified());
}

namespace {

// A grid that marks rows keeps its indicator narrow, but never narrower than
// the row numbers it shows.
TEST_F(GridForm, TheMarkingIndicatorHoldsItsRowNumbers)
{
    grid->setMultiSelect(true);
    // 116 lines on top of the fixture's four make 120, which takes the row numbers to three
    // digits.
    for (int i = 0; i < 116; ++i) {
        lines->Append();
        lines->FieldByName(QStringLiteral("Hpbh")).setValue(QStringLiteral("X%1").arg(i));
        lines->Post();
    }
    // Lets events still waiting after the appends run before the width is measured.
    QApplication::processEvents();
    ASSERT_EQ(grid->gridModel()->rowCount(), 120);
    QHeaderView *indicator = grid->verticalHeader();
    EXPECT_GE(indicator->width(), indicator->fontMetrics().horizontalAdvance(QStringLiteral("120")) + 4);
}

}  // namespace
