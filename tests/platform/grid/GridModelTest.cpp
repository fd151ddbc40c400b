/*
 * Exercises grid::GridModel over ClientDataSets joined to it by a DataSource. Changes made on the
 * data set must reach the model as the narrowest signal that fits, and edits made through the
 * model must land in the right record. The fixture tests read, filter and edit goods rows; the
 * others count signals or look at cell texts, pick lists and marks on rows made for the purpose.
 * Model rows count from 0 and records from 1, so row 2 is record 3 throughout.
 */
#include "GridTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridRoles.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace db;

namespace {

// With no title the header falls back to the field's display label, which the goods test relies on
// for Hpbh.
grid::GridColumn col(const char *field, const char *title = "")
{
    grid::GridColumn c;
    c.fieldName = QString::fromUtf8(field);
    c.title = QString::fromUtf8(title);
    return c;
}

struct GoodsModel : ::testing::Test {
    ClientDataSet ds;
    DataSource source;
    grid::GridModel model;
    int resets = 0;
    QStringList failures;

    void SetUp() override
    {
        ds.SetData(dbtest::goodsPacket());
        source.setDataSet(&ds);
        model.setDataSource(&source);
        model.setColumns({col("Hpbh"), col("StopUse", "停用"), col("S_SL")});
        // Connected after the source and the columns are set, so resets starts at 0 for the test
        // body.
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&model, &grid::GridModel::editFailed, [this](const QString &m) { failures << m; });
    }
};

// Counts what a view would hear from the model.
struct Signals {
    // The lambdas hold this and the connections name no receiver, so they last as long as the
    // model does: the object must stay where it was built, uncopied, while the model can still
    // send. Counting starts at construction, which keeps a test's set-up out of the numbers.
    explicit Signals(QAbstractItemModel &m)
    {
        QObject::connect(&m, &QAbstractItemModel::rowsInserted, [this](const QModelIndex &, int first, int) {
            ++inserted;
            // Only the start of the range is kept, and a range counts once however many rows it
            // spans.
            lastInserted = first;
        });
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex &, int first, int) {
            ++removed;
            lastRemoved = first;
        });
        QObject::connect(&m, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&m, &QAbstractItemModel::layoutChanged, [this] { ++layouts; });
    }
    int inserted = 0, removed = 0, resets = 0, layouts = 0;
    int lastInserted = -1, lastRemoved = -1;
};

}  // namespace

TEST_F(GoodsModel, CellsFollowTheViewWithoutMovingTheCursor)
{
    ASSERT_EQ(model.rowCount(), ds.RecordCount());
    ASSERT_GE(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    ds.FieldByName(QStringLiteral("Hpbh")).setDisplayLabel(QStringLiteral("编号"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("编号"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("停用"));

    ds.setRecNo(2);
    const QStringList codes = dbtest::column(ds);
    for (int r = 0; r < model.rowCount(); ++r) {
        EXPECT_EQ(model.data(model.index(r, 0)).toString(), codes.at(r));
        // Reading the expected state needs the cursor on row r, so it is moved there and put back
        // to 2 before the model is asked. The check after the loop then shows whether the model's
        // reading moved it.
        ds.setRecNo(r + 1);
        const int state = ds.FieldByName(QStringLiteral("StopUse")).asBoolean() ? Qt::Checked : Qt::Unchecked;
        ds.setRecNo(2);
        EXPECT_EQ(model.data(model.index(r, 1), Qt::CheckStateRole).toInt(), state) << r;
    }
    EXPECT_EQ(ds.RecNo(), 2) << "reading cells leaves the cursor";
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    // A filter narrows the rows: the views re-lay them out, without a reset.
    Signals heard(model);
    ds.setFilter(QStringLiteral("Hpbh ='") + codes.first() + QStringLiteral("'"));
    ds.setFiltered(true);
    EXPECT_EQ(heard.resets, 0);
    // Setting the filter and switching it on come to a single layout change together.
    EXPECT_EQ(heard.layouts, 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), codes.first());
    ds.Close();
    // Closing the data set, unlike filtering it, does reset the model, and an index into it then
    // yields an invalid QVariant.
    EXPECT_EQ(heard.resets, 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.data(model.index(0, 0)), QVariant());
}

TEST_F(GoodsModel, EditsStayInTheRowUntilItIsLeftAndARefusalKeepsTheRow)
{
    const int row = 2;
    ds.setRecNo(row + 1);
    const bool before = ds.FieldByName(QStringLiteral("StopUse")).asBoolean();
    // The cursor leaves the row about to be edited, so setData has to bring it to record 3 itself.
    ds.First();
    ASSERT_TRUE(model.setData(model.index(row, 1), before ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(ds.RecNo(), row + 1);
    EXPECT_EQ(ds.State(), DataSetState::Edit) << "the row stays in edit across its cells";
    // The data set is still in Edit here, so this reads the pending value; whether it is stored is
    // checked after the row is left.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("StopUse")).asBoolean(), !before);
    EXPECT_EQ(model.data(model.index(row, 1), Qt::CheckStateRole).toInt(), before ? Qt::Unchecked : Qt::Checked);
    EXPECT_TRUE(model.data(model.index(row, 0), grid::EditingRowRole).toBool());

    // A text that is no number: the value stays, the row stays in edit, the failure is reported.
    const QString amount = model.data(model.index(row, 2)).toString();
    EXPECT_FALSE(model.setData(model.index(row, 2), QStringLiteral("abc"), Qt::EditRole));
    EXPECT_EQ(failures.size(), 1);
    // The refused text must not cancel the edit either, or the tick changed above would be lost
    // with it.
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_EQ(model.data(model.index(row, 2)).toString(), amount);

    // Leaving the row posts it.
    ASSERT_TRUE(model.moveTo(0));
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.RecNo(), 1);
    // moveTo left the cursor on record 1. Going back to record 3 shows that the tick was posted
    // and not dropped.
    ds.setRecNo(row + 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("StopUse")).asBoolean(), !before);
    EXPECT_FALSE(model.setData(model.index(99, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(resets, 0);
}

// The size makes the point: a view should hear of one new row, not be told to start over or lay
// out 100000 rows again. The row is announced at Append, and posting it must not announce it a
// second time.
TEST(GridModelSignals, AnInsertOnAHundredThousandRowsIsOneRowInsertion)
{
    ClientDataSet ds;
    ds.SetData(gridtest::numberedPacket(100000));
    DataSource source;
    source.setDataSet(&ds);
    grid::GridModel model;
    model.setDataSource(&source);
    Signals heard(model);

    ds.Append();
    EXPECT_EQ(model.rowCount(), 100001) << "the row being inserted shows at once";
    // The old rows are 0 to 99999, so the appended one is row 100000. It counts as new only until
    // Post.
    EXPECT_TRUE(model.isNewRow(100000));
    ds.FieldByName(QStringLiteral("Id")).setAsInteger(100001);
    ds.FieldByName(QStringLiteral("Code")).setAsString(QStringLiteral("NEW"));
    EXPECT_EQ(model.data(model.index(100000, 1)).toString(), QStringLiteral("NEW"));
    ds.Post();
    EXPECT_EQ(heard.inserted, 1);
    EXPECT_EQ(heard.lastInserted, 100000);
    EXPECT_EQ(heard.removed, 0);
    EXPECT_EQ(heard.resets, 0);
    EXPECT_EQ(heard.layouts, 0);
    EXPECT_EQ(model.rowCount(), 100001);
    EXPECT_FALSE(model.isNewRow(100000));
    EXPECT_EQ(model.data(model.index(100000, 1)).toString(), QStringLiteral("NEW"));
}

// One model goes through all the steps, so the counters add up from step to step and the expected
// numbers depend on the order. The row count runs 50, 51 after the insert, 52 and back to 51 for
// the cancelled append, then 50 after the delete.
TEST(GridModelSignals, RowsFollowInsertsDeletesCancelsAndSorts)
{
    ClientDataSet ds;
    ds.SetData(gridtest::numberedPacket(50));
    DataSource source;
    source.setDataSet(&ds);
    grid::GridModel model;
    model.setDataSource(&source);
    Signals heard(model);

    // Inserted in the middle: shown where it stands, stays there when posted.
    ds.setRecNo(11);
    ds.Insert();
    // Insert on record 11 puts the new row at row 10 and pushes the old C00011 down to row 11.
    EXPECT_EQ(heard.lastInserted, 10);
    EXPECT_EQ(model.currentRow(), 10);
    ds.FieldByName(QStringLiteral("Code")).setAsString(QStringLiteral("MID"));
    ds.Post();
    EXPECT_EQ(model.data(model.index(10, 1)).toString(), QStringLiteral("MID"));
    EXPECT_EQ(model.data(model.index(11, 1)).toString(), QStringLiteral("C00011"));

    // A cancelled insert goes away as one row.
    ds.Append();
    ds.Cancel();
    EXPECT_EQ(heard.removed, 1);
    ds.setRecNo(5);
    ds.Delete();
    EXPECT_EQ(heard.removed, 2);
    // Record 5 is row 4.
    EXPECT_EQ(heard.lastRemoved, 4);
    EXPECT_EQ(model.rowCount(), 50);
    EXPECT_EQ(heard.resets, 0);

    // A sort keeps what the views hold on to on the same row.
    ds.setRecNo(3);
    // Views keep selection and current cell in persistent indexes, so the model has to move these
    // along when it reorders rows. This one starts at row 2 and must carry the same code
    // afterwards, at another row.
    const QPersistentModelIndex held = model.index(2, 1);
    const QString code = held.data().toString();
    ds.setIndexFieldNames(QStringLiteral("Amount"));
    EXPECT_EQ(heard.resets, 0);
    EXPECT_EQ(heard.layouts, 1);
    ASSERT_TRUE(held.isValid());
    EXPECT_EQ(held.data().toString(), code);
    EXPECT_NE(held.row(), 2);

    // An edit that moves a row in the sort: out at one place, in at another.
    ds.First();
    // Earlier steps have already raised the counter, so only the difference is checked.
    const int before = heard.inserted;
    ds.Edit();
    // An amount this large sorts behind all others, so the first row must come in again as the
    // last one.
    ds.FieldByName(QStringLiteral("Amount")).setAsFloat(1e9);
    ds.Post();
    EXPECT_EQ(heard.inserted, before + 1);
    EXPECT_EQ(heard.lastInserted, model.rowCount() - 1);
    EXPECT_EQ(heard.resets, 0);

    // Rows changed while controls were off: the model starts over once.
    ds.DisableControls();
    ds.Append();
    ds.Post();
    ds.EnableControls();
    // The append and the post made no signal of their own to count; one reset on EnableControls
    // covers both.
    EXPECT_EQ(heard.resets, 1);
    EXPECT_EQ(model.rowCount(), ds.RecordCount());
}

TEST(GridModelCells, ShowEmptyNullLongAndMissingValuesWithoutError)
{
    ClientDataSet ds;
    db::DataPacket p = dbtest::everyTypePacket();
    p.rows.push_back(p.rows.front());
    // The copied first row gets a text of 4000 characters in field 1. It is checked below as row
    // 2, behind the packet's own two rows.
    p.rows.back()[1] = Variant(QString(4000, QChar(u'长')));
    ds.SetData(p);
    DataSource source;
    source.setDataSet(&ds);
    grid::GridModel model;
    model.setDataSource(&source);
    ASSERT_EQ(model.columnCount(), ds.FieldCount()) << "no columns: every field";
    // The values are thrown away on purpose: the loop only asks each cell for each role, so that
    // nulls and unusual types pass through the formatting once.
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::TextAlignmentRole), int(grid::RawValueRole)})
                (void)model.data(model.index(r, c), role);
    EXPECT_EQ(model.data(model.index(2, 1)).toString().size(), 4000);
    EXPECT_TRUE(model.data(model.index(1, 3), grid::IsNullRole).toBool());

    // A column whose field went away shows nothing.
    model.setColumns({col("S"), col("Gone")});
    EXPECT_EQ(model.data(model.index(0, 1)), QVariant());
    db::DataPacket fewer = dbtest::goodsPacket();
    ds.SetData(fewer);
    // Columns stay as set when the data set gets other fields, so the column for S now finds no
    // field and is as empty as Gone.
    EXPECT_EQ(model.data(model.index(0, 0)), QVariant());

    // No rows at all.
    ds.EmptyDataSet();
    EXPECT_EQ(model.rowCount(), 0);
}

// Hiding affects only the displayed text, and pick lists translate both ways: a stored key shows
// as its text, and a picked text is written as its key.
TEST(GridModelCells, HideDuplicatesWithinAKeyAndPickLists)
{
    ClientDataSet ds;
    ds.SetData(gridtest::numberedPacket(25));
    DataSource source;
    source.setDataSet(&ds);
    grid::GridModel model;
    model.setDataSource(&source);
    grid::GridColumn grp = col("Grp");
    grp.hideDuplicates = true;
    grid::GridColumn sign = col("Id");
    sign.keyList = {QStringLiteral("1"), QStringLiteral("2")};
    sign.pickList = {QStringLiteral("一"), QStringLiteral("二")};
    model.setColumns({grp, sign, col("Code")});
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("G0"));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QString());
    // Rows 0 to 9 share G0, so only row 0 shows it; row 10 starts the next group and shows its own
    // text.
    EXPECT_EQ(model.data(model.index(10, 0)).toString(), QStringLiteral("G1"));
    EXPECT_EQ(model.data(model.index(1, 0), grid::FullTextRole).toString(), QStringLiteral("G0"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("二"));
    // An Id of 3 is not in the key list, so the value itself is shown.
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("3"));

    // With a key field the text repeats when the key changes.
    model.setColumns({col("Grp"), [] {
                          grid::GridColumn c = col("Amount");
                          c.hideDuplicates = true;
                          return c;
                      }()});
    ds.First();
    ds.Edit();
    // Gives row 0 the same amount as row 1, which makes row 1 a duplicate and blanks its cell.
    ds.FieldByName(QStringLiteral("Amount")).setAsFloat(2);
    ds.Post();
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString());
    // Code differs between rows 0 and 1, so with it as the key the equal amounts no longer count
    // as duplicates and the 2 shows again.
    model.setHideDuplicateKeyField(QStringLiteral("Code"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("2"));

    // Writing a picked text stores its key.
    model.setColumns({sign});
    ASSERT_TRUE(model.setData(model.index(0, 0), QStringLiteral("二")));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Id")).asInteger(), 2);
    // A text of no pick item is written as typed, unless the column keeps the value.
    ASSERT_TRUE(model.setData(model.index(0, 0), QStringLiteral("7")));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Id")).asInteger(), 7);
    sign.keepValueNotInList = true;
    model.setColumns({sign});
    // The write reports success although nothing is stored: the Id stays at 7 from the step
    // before.
    ASSERT_TRUE(model.setData(model.index(0, 0), QStringLiteral("9")));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Id")).asInteger(), 7);
}

TEST(GridModelCells, MarksAreRowIdentitiesInMarkOrder)
{
    ClientDataSet ds;
    ds.SetData(gridtest::numberedPacket(10));
    DataSource source;
    source.setDataSet(&ds);
    grid::GridModel model;
    model.setDataSource(&source);
    model.setColumns({col("Code")});
    // Row 7 is marked before row 2, so marks() must give C00008 before C00003.
    model.setMarked(model.bookmarkAt(7), true);
    model.setMarked(model.bookmarkAt(2), true);
    // The third text names the fields that sort descending. Re-sorting after marking shows that a
    // mark holds on to its record and not to a row number.
    ds.AddIndex({QStringLiteral("byDesc"), QStringLiteral("Id"), QStringLiteral("Id")});
    ds.setIndexName(QStringLiteral("byDesc"));
    ASSERT_EQ(model.marks().size(), 2u);
    std::vector<QString> codes;
    // Field 1 is Code, read through the bookmark without moving the cursor there.
    for (const db::Bookmark &bm : model.marks())
        codes.push_back(ds.valueAt(bm, 1).toString());
    EXPECT_EQ(codes, (std::vector<QString>{QStringLiteral("C00008"), QStringLiteral("C00003")}));
    EXPECT_TRUE(model.data(model.index(model.rowOf(model.marks()[0]), 0), grid::MarkedRole).toBool());
    // The rows now run C00010, C00009, C00008, so the mark set at row 7 is found at row 2.
    EXPECT_EQ(model.rowOf(model.marks()[0]), 2) << "ten rows descending: the eighth is third";
}
