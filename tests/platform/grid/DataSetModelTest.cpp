/*
 * Checks a grid::DataSetModel over a live ClientDataSet from both sides: cells are read and
 * written through the model, and the outcome is compared with the data set's own cursor, state and
 * fields. The shared fixture wires data set to source to model and collects resets and failure
 * messages. One test reads and filters, the other writes.
 */
#include <gtest/gtest.h>

#include "../db/DbFixture.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/DataSetModel.h"

using namespace db;

namespace {

struct GridFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the model goes before the source and the data set
    // it reads.
    ClientDataSet ds;
    DataSource source;
    grid::DataSetModel model;
    int resets = 0;
    QStringList failures;

    void SetUp() override
    {
        ds.SetData(dbtest::goodsPacket());
        source.setDataSet(&ds);
        model.setDataSource(&source);
        // The title list is shorter than the column list and begins with an empty text: column 0
        // then takes its header from the field's display label, while column 1 shows the given
        // title.
        model.setColumns({QStringLiteral("Hpbh"), QStringLiteral("StopUse"), QStringLiteral("S_SL")},
                         {QString(), QStringLiteral("停用")});
        // Connected last, so the set-up's own resets are not counted.
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&model, &grid::DataSetModel::editFailed, [this](const QString &m) { failures << m; });
    }
};

} // namespace

TEST_F(GridFixture, CellsFollowTheViewWithoutMovingTheCursor)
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
        // The expected state is read with the cursor on the row itself (row 0 is record 1). The
        // cursor returns to 2 before the model is asked, so the check after the loop can tell
        // whether reading moved it.
        ds.setRecNo(r + 1);
        const int state = ds.FieldByName(QStringLiteral("StopUse")).asBoolean() ? Qt::Checked : Qt::Unchecked;
        ds.setRecNo(2);
        EXPECT_EQ(model.data(model.index(r, 1), Qt::CheckStateRole).toInt(), state) << r;
    }
    EXPECT_EQ(ds.RecNo(), 2) << "reading cells leaves the cursor";
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    // A filter narrows the rows and resets the view.
    ds.setFilter(QStringLiteral("Hpbh ='") + codes.first() + QStringLiteral("'"));
    ds.setFiltered(true);
    EXPECT_GE(resets, 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), codes.first());
    ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.data(model.index(0, 0)), QVariant());
}

TEST_F(GridFixture, EditsMoveToTheRowAndPostOrAreRefusedWhole)
{
    ds.First();
    const int row = 2;
    ds.setRecNo(row + 1);
    const bool before = ds.FieldByName(QStringLiteral("StopUse")).asBoolean();
    // Back on record 1, so the write has to move the cursor to record 3 by itself.
    ds.First();
    ASSERT_TRUE(model.setData(model.index(row, 1), before ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(ds.RecNo(), row + 1);
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("StopUse")).asBoolean(), !before);
    EXPECT_EQ(model.data(model.index(row, 1), Qt::CheckStateRole).toInt(), before ? Qt::Unchecked : Qt::Checked);

    // A text that is no number: nothing changes, the failure is reported.
    const QString amount = model.data(model.index(0, 2)).toString();
    EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("abc"), Qt::EditRole));
    // Exactly one message: the accepted write above reported none.
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), amount);
    EXPECT_FALSE(model.setData(model.index(99, 1), Qt::Checked, Qt::CheckStateRole));
}
