// The current stock detail against a real larksrv with the demo firm: one
// row per warehouse and goods, narrowed by the warehouse edit, searched by
// batch, and the shortage actions refused without their target window.

#include "QueryWindowSupport.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "platform/db/Field.h"
#include "queries/QyInventoryMxFr.h"

using qtest::QueryWindows;

TEST_F(QueryWindows, TheStockDetailListsNarrowsAndRefusesWithoutItsTarget)
{
    auto *q = qobject_cast<TQyInventoryMx *>(QmQueryByName(QStringLiteral("vInventoryMx"), nullptr, 6));
    ASSERT_TRUE(q);
    TDataSetQm &rows = *q->SqlQmQuery;
    ASSERT_TRUE(rows.Active());
    EXPECT_EQ(rows.RecordCount(), GetSQLValue(QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT Ckbh, Hpbh FROM Inventory) x"), {}, QString()).toInt());
    for (const char *column : {"kcxx", "CKXX", "CKSX", "S_OrderXSSL", "S_OrderJHSL", "GysMaster", "HpPriceUnitName", "HpPriceUnitRate"})
        EXPECT_TRUE(rows.FindField(QLatin1String(column))) << column;

    // The warehouse chosen in the edit narrows every run.
    q->SCkbh = QStringLiteral("CK01");
    q->DBEditCkbh->setText(QStringLiteral("总仓"));
    q->QmQueryExp->DoExecute(q->DBEditCkbh);
    ASSERT_GT(rows.RecordCount(), 0);
    for (rows.First(); !rows.Eof(); rows.Next())
        EXPECT_EQ(rows.GetFieldValue(QStringLiteral("Ckbh")).toString(), QStringLiteral("CK01"));

    // A batch typed and searched for keeps the rows that hold it.
    const int all = rows.RecordCount();
    q->DBEditScpc->setText(QStringLiteral("B"));
    q->DBEditScpcEditButtons0Click(q->DBEditScpc);
    EXPECT_GT(rows.RecordCount(), 0);
    EXPECT_LE(rows.RecordCount(), all);
    EXPECT_EQ(q->DBEditScpc->text(), QStringLiteral("B"));
    // A run the batch edit did not start forgets the batch.
    q->QmQueryExp->DoExecute(nullptr);
    EXPECT_TRUE(q->DBEditScpc->text().isEmpty());

    // Without an open purchase order or plan the shortages have nowhere to go.
    for (const bool plan : {false, true}) {
        try {
            if (plan)
                q->QmBtnCSMachProjectClick(nullptr);
            else
                q->QmBtnJHOrderClick(nullptr);
            FAIL() << "added without a target";
        } catch (const std::exception &e) {
            EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
        }
    }
    try {
        q->QmBtnJHOrderGenClick(nullptr);
        FAIL() << "generated without the purchase order window";
    } catch (const std::exception &e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
    }
}

TEST(QyInventoryMx, TheBatchSearchIsAQuotedHavingCondition)
{
    EXPECT_EQ(InventoryBatchHaving(QString()), QString());
    EXPECT_EQ(InventoryBatchHaving(QStringLiteral("B'1")),
              QStringLiteral(" HAVING  Exists(Select IdenCol FROM Inventory Where Inventory.Hpbh = HpdanMx.Hpbh  and "
                             "Inventory.Ckbh = CkType.Key_ and Inventory.Scpc like '%B''1%')"));
}
