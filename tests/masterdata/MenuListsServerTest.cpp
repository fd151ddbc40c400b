#include "GoodsSupport.h"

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
    EXPECT_TRUE(ModuleKeyNames(QStringLiteral("002NBase-020MHPTYPE-"), QStringLiteral("hptype")));
    EXPECT_FALSE(ModuleKeyNames(QStringLiteral("005NReport-076MOTHER-030MQyCfPaySumHptype-"), QStringLiteral("HPTYPE")));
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
