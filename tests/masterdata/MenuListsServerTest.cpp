#include "GoodsSupport.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "documents/QmItemDataPanel.h"
#include "masterdata/Item_GysdanFr.h"
#include "masterdata/RyAttrFr.h"

#include <QComboBox>

using mdtest::Goods;
using mdtest::MasterData;

namespace {

// The titles of the columns a clerk sees, left to right.
QStringList shownTitles(TQmItemData *list)
{
    QStringList titles;
    for (int c = 0; c < list->DBGridQm1->columnCountEx(); ++c)
        if (list->DBGridQm1->columnVisible(c))
            titles << list->DBGridQm1->column(c).title;
    return titles;
}

}  // namespace

// The simple lists of the menus open on a data set of their own: their
// columns carry captions, and they show the rows the account set has.
TEST_F(MasterData, MenuListsShowCaptionedColumnsAndTheirRows)
{
    struct Case
    {
        const char *list;
        QStringList titles;
        int rows;  // -1: any number above 0
    };
    const Case cases[] = {
        {"HpCalcType", {"编号", "核算方法"}, 5},
        {"Item_TransportType", {"运输方式", "停用"}, 4},
        {"Item_JhType", {"进货类型", "说明", "停用"}, 0},
        {"Item_CkStation", {"编号", "仓位"}, 0},
        {"Item_Hpmc", {"货品名称"}, 0},
        {"POSCXA", {"数量", "金额", "折扣%", "备注"}, 0},
        {"KHVIPSaveGift", {"充值金额", "赠送金额"}, 3},
        // The purchase price stays with the users who may see it.
        {"HpdanEx", {"货品编号", "货品名称", "规格型号", "单位", "换算率", "条码", "类别", "零售价"}, -1},
        {"Item_TelIncoming2", {"单位编号", "单位名称", "来电时间", "来电号码", "来电类型", "来电内容", "登记人"}, 0},
    };
    for (const Case &c : cases) {
        auto *list = open<TQmItemData>(QString::fromLatin1(c.list));
        ASSERT_TRUE(list->SqlItem->Active()) << c.list;
        EXPECT_EQ(shownTitles(list), c.titles) << c.list;
        if (c.rows < 0)
            EXPECT_GT(list->SqlItem->RecordCount(), 0) << c.list;
        else
            EXPECT_EQ(list->SqlItem->RecordCount(), c.rows) << c.list;
        delete list;
    }
}

// The lists of packings, stock changes, drying ways and the shop's counters,
// weather, shops and member tiers open on a table of their own, with the
// caption of their menu command, and keep a row the clerk adds.
TEST_F(MasterData, ListsOfTheirOwnTableTakeANewRow)
{
    struct Case
    {
        const char *list;
        const char *caption;
        QStringList titles;
        int rows;
        QStringList fields;  // the key first
        QStringList values;
    };
    const Case cases[] = {
        {"Item_Pack", "包装方式", {"编号", "包装方式", "停用"}, 3, {"ItemBh", "ItemName"}, {"T1", "木箱"}},
        {"Item_OthChang", "其他库存变动类型", {"编号", "变动类型", "停用"}, 3, {"ItemBh", "ItemName"}, {"T1", "盘亏"}},
        {"Item_DryType", "干燥方式", {"编号", "干燥方式", "停用"}, 0, {"ItemBh", "ItemName"}, {"T1", "烘干"}},
        {"Item_Counter", "柜组资料", {"编号", "柜组", "停用"}, 2, {"ItemBh", "ItemName"}, {"T1", "酒水柜"}},
        {"Item_Weather", "天气资料", {"编号", "天气", "停用"}, 4, {"ItemBh", "ItemName"}, {"T1", "多云"}},
        {"CkTypeEx", "门店设置", {"门店编号", "门店名称", "停用"}, 0, {"ItemBh", "ItemName"}, {"T1", "西湖店"}},
        {"POSCXD", "会员满减优惠", {"消费满", "减免金额", "备注"}, 0, {"Amount", "J_JE"}, {"200", "20"}},
        {"KhVipCardsZk", "会员积分折扣", {"积分", "折扣%", "备注"}, 0, {"JF", "ZK"}, {"1000", "95"}},
        {"KHVipJF5", "会员积分优惠", {"积分", "抵扣金额", "备注"}, 0, {"JF", "J_JE"}, {"100", "1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        const QString name = QString::fromLatin1(c.list);
        auto *list = open<TQmItemData>(name);
        ASSERT_TRUE(list->SqlItem->Active());
        EXPECT_EQ(list->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(shownTitles(list), c.titles);
        EXPECT_EQ(list->SqlItem->RecordCount(), c.rows);

        mdtest::startEditing(list);
        list->QmBtnAddNewClick(list->QmBtnAddNew);
        ASSERT_EQ(list->SqlItem->State(), db::DataSetState::Insert);
        for (int f = 0; f < c.fields.size(); ++f)
            list->SqlItem->FieldByName(c.fields[f]).setText(c.values[f]);
        list->SqlItem->Post();
        list->SqlItem->First();
        const QString read = QStringLiteral("SELECT %1 FROM %2 WHERE %3=:P1").arg(c.fields[1], name, c.fields[0]);
        const QString kept = serverText(read, {c.values[0]});
        if (c.fields[1] == QLatin1String("ItemName"))
            EXPECT_EQ(kept, c.values[1]);
        else
            EXPECT_DOUBLE_EQ(kept.toDouble(), c.values[1].toDouble()) << kept.toStdString();
        delete list;
    }
}

// The carriers' list holds the carriers alone, not the suppliers.
TEST_F(MasterData, CarrierListShowsTheCarriersOnly)
{
    auto *list = open<TItem_Gysdan>(QStringLiteral("Item_Gysdan9"));
    ASSERT_TRUE(list->SqlItem->Active());
    EXPECT_EQ(list->SqlItem->RecordCount(), 2);
    for (list->SqlItem->First(); !list->SqlItem->Eof(); list->SqlItem->Next())
        EXPECT_EQ(list->SqlItem->GetFieldValue(QStringLiteral("ItemType")).toString(), QStringLiteral("4"));
}

// A window opened from the menu takes the caption of its own module, not of
// another whose name merely ends the same way ("HPTYPE", "QyCfPaySumHptype").
TEST_F(MasterData, MenuWindowTakesTheCaptionOfItsOwnModule)
{
    TQmForm *tree = QmApplication->OpenForm(QStringLiteral("TItemTypeHp"), QStringLiteral("HPTYPE"), 6, true);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Caption(), QStringLiteral("货品类别"));
}

// The staff attributes' spare columns show neither in the list nor in its
// record panel.
TEST_F(MasterData, StaffAttributesKeepTheirSpareColumnsOutOfSight)
{
    auto *list = open<TRyAttr>(QStringLiteral("RyAttr"));
    ASSERT_TRUE(list->SqlItem->Active());
    EXPECT_EQ(shownTitles(list), (QStringList{"属性类型", "属性值", "停用"}));
    EXPECT_NE(ItemDataPanelControl(list->DBPanelEdit1, QStringLiteral("ItemBh")), nullptr);
    for (const char *spare : {"FD1", "FD2"})
        EXPECT_EQ(ItemDataPanelControl(list->DBPanelEdit1, QLatin1String(spare)), nullptr) << spare;
}

// A kind chosen from a list shows in the record panel as in the grid, from
// the first record on, before the clerk moves anywhere.
TEST_F(Goods, RecordPanelNamesTheKindOfTheFirstRecord)
{
    TItem_Hpdan *list = openGoods(QStringLiteral("HpdanItemEdit6"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->SqlItem->Active());
    ASSERT_EQ(list->SqlItem->GetFieldValue(QStringLiteral("HpCalcTypeBase")).toString(), QStringLiteral("6"));
    auto *kind = qobject_cast<QComboBox *>(ItemDataPanelControl(list->DBPanelEdit1, QStringLiteral("HpCalcTypeBase")));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->currentText(), QStringLiteral("半成品"));
}
