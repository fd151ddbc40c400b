// The package list's recipe through the real larksrv: members by the goods
// lookup, nesting one level deep, amounts, shares and group rules.
#include "GoodsSupport.h"

#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/PopSelectUnitFr.h"
#include "core/SysPublicFx.h"
#include "masterdata/Item_HpdanFr.h"
#include "platform/db/Field.h"
#include "platform/ui/Exceptions.h"

#include <QCheckBox>

#include "support/WhenShown.h"

namespace {

// Each test starts on the package list, already in edit mode. SqlItem holds the packages and
// SQLModule the members of the current one, so moving SqlItem changes which recipe the helpers
// below work on.
class GoodsRecipe : public mdtest::Goods
{
protected:
    void SetUp() override
    {
        Goods::SetUp();
        list = openGoods(QStringLiteral("HpdanItemEdit3"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the list
        // without checking it again.
        ASSERT_TRUE(list);
        startEditing(list);
        ASSERT_TRUE(list->SQLModule->Active());
    }

    // Reads the row the cursor is on, so a Locate or Append has to come before it whenever another
    // member is meant.
    db::Field &member(const char *name) { return list->SQLModule->FieldByName(QLatin1String(name)); }
    // A member as the lookup takes it: its code typed into a new row.
    void addMember(const QString &code)
    {
        list->SQLModule->Append();
        member("Hpbh").setText(code);
        // Ends the insert and keeps the row, so that the next Append or Locate starts from a
        // dataset that is not being edited.
        list->SQLModule->CheckBrowseMode();
    }
    // Types only a name and a unit. The code is the one the list assigned, and callers keep it to
    // find the package again or to use it as a member.
    QString newPackage(const QString &name)
    {
        list->QmBtnAddNewClick(list->QmBtnAddNew);
        list->SqlItem->FieldByName(QStringLiteral("Hpmc")).setText(name);
        list->SqlItem->FieldByName(QStringLiteral("HpUnit")).setText(QStringLiteral("套"));
        list->SqlItem->Post();
        return list->SqlItem->FieldByName(QStringLiteral("Hpbh")).asString();
    }
    // Gets the current package to the server and returns to it. Server queries about a package
    // come after this call.
    void store()
    {
        // Read before the cursor moves, because the field then belongs to another record.
        const QString code = list->SqlItem->FieldByName(QStringLiteral("Hpbh")).asString();
        list->SqlItem->CheckBrowseMode();
        // Both moves are needed: the package may itself be the first or the last row, and then one
        // of them would not leave it.
        list->SqlItem->First();
        list->SqlItem->Last();
        ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(code)));
    }

    TItem_Hpdan *list = nullptr;
};

}  // namespace

TEST_F(GoodsRecipe, PackagesNestOneLevelDeep)
{
    EXPECT_EQ(list->PageControl1->currentWidget(), list->TabSheetModule);
    // The goods picker leaves out the package being edited, so a package cannot be chosen as its
    // own member.
    EXPECT_EQ(list->QmSelectHPModuleGetWhereEx(),
              QStringLiteral("HpdanMx.Hpbh<>'") + list->SqlItem->FieldByName(QStringLiteral("Hpbh")).asString() + u'\'');
    // B holds the package HP109, which holds ordinary goods only: accepted.
    const QString b = newPackage(QStringLiteral("双层礼盒"));
    // The kind comes from the list: HpdanItemEdit3 makes records of kind 3.
    EXPECT_EQ(list->SqlItem->FieldByName(QStringLiteral("HpCalcTypeBase")).asString(), QStringLiteral("3"));
    addMember(QStringLiteral("HP109"));
    EXPECT_EQ(member("HpUnitName").asString(), QStringLiteral("盒"));
    // Only the code was typed, so the amount of 1 was filled in by the lookup.
    EXPECT_DOUBLE_EQ(member("S_Module").asFloat(), 1);
    list->SQLModule->Edit();
    EXPECT_THROW(member("S_Module").setText(QStringLiteral("2")), ui::Exception) << "a package member counts 1";
    list->SQLModule->Cancel();
    store();
    // Member rows point to their package by ParentGuid, not by its code, hence the join.
    EXPECT_EQ(serverText(QStringLiteral("SELECT m.Hpbh FROM HPModule m JOIN Hpdan h ON h.IdenGuid=m.ParentGuid WHERE h.Hpbh=:P1"), {b}),
              QStringLiteral("HP109"));

    // C cannot hold B, which holds a package: three levels are refused.
    newPackage(QStringLiteral("三层礼盒"));
    // The steps of addMember are written out here, because the refusal has to be caught for its
    // text and the open row cancelled afterwards.
    list->SQLModule->Append();
    QString refusal;
    try {
        member("Hpbh").setText(b);
    } catch (const ui::Exception &e) {
        refusal = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(refusal, b + QStringLiteral("已经包含组装加工货品HP109,不允许再嵌套！"));
    list->SQLModule->Cancel();
    // The refused row must leave nothing behind in the recipe.
    EXPECT_EQ(list->SQLModule->RecordCount(), 0);
}

TEST_F(GoodsRecipe, AmountsSharesAndGroups)
{
    newPackage(QStringLiteral("比例套餐"));
    // The prices are set before the members are added, since the lookup takes them over when the
    // code is typed. The update covers every unit row of the goods, so the price is the same
    // whichever unit is taken.
    ExecSQL(QStringLiteral("UPDATE HpdanUnit SET D_SJ0=30 WHERE HPIdenGuid=(SELECT IdenGuid FROM Hpdan WHERE Hpbh='HP001')"), {});
    ExecSQL(QStringLiteral("UPDATE HpdanUnit SET D_SJ0=70 WHERE HPIdenGuid=(SELECT IdenGuid FROM Hpdan WHERE Hpbh='HP002')"), {});
    addMember(QStringLiteral("HP001"));
    // The code names the goods' common unit: the member takes that unit with its rate and price.
    EXPECT_EQ(member("HpUnitName").asString(), QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(member("HpUnitRate").asFloat(), 24);
    addMember(QStringLiteral("HP002"));
    // The shares follow the retail amounts.
    list->SQLModule->Edit();
    member("S_Module").setText(QStringLiteral("1"));
    list->SQLModule->CheckBrowseMode();
    ASSERT_TRUE(list->SQLModule->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));
    EXPECT_DOUBLE_EQ(member("J_SJ0").asFloat(), 30);
    // One of each gives amounts of 30 and 70, so the share is 30 / (30 + 70) = 0.3.
    EXPECT_DOUBLE_EQ(member("HpModuRate").asFloat(), 0.3);
    ASSERT_TRUE(list->SQLModule->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP002"))));
    EXPECT_DOUBLE_EQ(member("HpModuRate").asFloat(), 0.7);
    list->SQLModule->Edit();
    member("S_Module").setText(QStringLiteral("3"));
    // The amount follows the typed quantity at once, 3 * 70 = 210, while the row is still being
    // edited.
    EXPECT_DOUBLE_EQ(member("J_SJ0").asFloat(), 210);
    list->SQLModule->CheckBrowseMode();
    // The share depends on the total of all rows and is read after the row is closed: 210 / (30 +
    // 210) = 0.875.
    EXPECT_DOUBLE_EQ(member("HpModuRate").asFloat(), 0.875);

    // Group names begin with two digits; an optional member needs one; a
    // fixed member needs a quantity.
    struct Case {
        const char *field, *typed;
        bool refused;
    };
    const Case cases[] = {{"HpModuGroup", "01", false}, {"HpModuGroup", "01A", false}, {"HpModuGroup", "1A", true},
                          {"HpModuGroup", "A1", true},  {"S_Module", "0", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.typed);
        // Each case edits and cancels on its own, so an accepted group name does not carry over
        // into the next case.
        list->SQLModule->Edit();
        bool threw = false;
        try {
            member(c.field).setText(QString::fromUtf8(c.typed));
        } catch (const ui::Exception &) {
            threw = true;
        }
        EXPECT_EQ(threw, c.refused);
        list->SQLModule->Cancel();
    }
    list->SQLModule->Edit();
    // Type 2 makes the member optional. The values are set directly rather than typed, and the
    // block passes if the refusal comes at Post or earlier.
    EXPECT_THROW(
        {
            member("HpModuType").setAsInteger(2);
            member("HpModuGroup").setAsString(QString());
            list->SQLModule->Post();
        },
        ui::Exception);
    list->SQLModule->Cancel();

    // Two optional rows of one group with different group quantities are not applied.
    for (const auto &[code, qty] : {std::pair{"HP001", "2"}, std::pair{"HP002", "3"}}) {
        ASSERT_TRUE(list->SQLModule->Locate(QStringLiteral("Hpbh"), db::Variant(QLatin1String(code))));
        list->SQLModule->Edit();
        member("HpModuType").setAsInteger(2);
        member("HpModuGroup").setText(QStringLiteral("01"));
        member("HpModuQty").setText(QLatin1String(qty));
        list->SQLModule->Post();
    }
    EXPECT_THROW(list->SqlItemBeforeApplyUpdates(*list->SqlItem), ui::Exception);
    ASSERT_TRUE(list->SQLModule->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP002"))));
    list->SQLModule->Edit();
    // The quantity is still 3 from the share check. It goes down to 1 before the group quantity
    // drops to 2, so the member is never above its group.
    member("S_Module").setText(QStringLiteral("1"));
    member("HpModuQty").setText(QStringLiteral("2"));
    EXPECT_THROW(member("S_Module").setText(QStringLiteral("3")), ui::Exception) << "more than the group takes";
    // The limit is inclusive: 2 of 2 is taken where 3 was refused.
    member("S_Module").setText(QStringLiteral("2"));
    list->SQLModule->Post();
    // Both rows now say 2, so the same check has to pass; an exception here fails the test.
    list->SqlItemBeforeApplyUpdates(*list->SqlItem);

    // Deleting a member shares the amount out again.
    list->QmBtnModuDelClick(list->QmBtnModuDel);
    EXPECT_EQ(list->SQLModule->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(member("HpModuRate").asFloat(), 1);
}

// A member's unit drop-down offers the member's units; the chosen one brings
// its rate and prices into the member.
TEST_F(GoodsRecipe, TheUnitDropDownTakesTheChosenUnit)
{
    newPackage(QStringLiteral("单位套餐"));
    addMember(QStringLiteral("HP001"));
    ASSERT_EQ(member("HpUnitName").asString(), QStringLiteral("箱"));
    const int c = list->DBGridModule->columnOfField(QStringLiteral("HpUnitName"));
    ASSERT_GE(c, 0);
    ASSERT_TRUE(list->DBGridModule->column(c).onButtonClick);
    const QString base = serverText(QStringLiteral("SELECT UnitName FROM HpdanEx WHERE Hpbh='HP001' AND UnitBasic=1"));
    // Shows that the drop-down really appeared; without it, the checks inside the callback could
    // be skipped unnoticed.
    bool shown = false;
    // Set up before the click that opens the drop-down. The second callback holds the choice back
    // until the unit query is open and has rows.
    larktest::whenShown<TPopSelectUnit>(
        [&](TPopSelectUnit &p) {
            shown = true;
            ASSERT_TRUE(p.SQLUnit->Locate(QStringLiteral("UnitName"), db::Variant(base)));
            p.QmBtnOk->click();
        },
        [](TPopSelectUnit &p) { return p.SQLUnit->Active() && !p.SQLUnit->IsEmpty(); });
    list->DBGridModule->column(c).onButtonClick(list->DBGridModule->column(c));
    EXPECT_TRUE(shown);
    EXPECT_EQ(member("HpUnitName").asString(), base);
    // The base unit counts 1, where the common unit taken at first counted 24.
    EXPECT_DOUBLE_EQ(member("HpUnitRate").asFloat(), 1);
    EXPECT_DOUBLE_EQ(member("D_SJ0").asFloat(),
                     serverText(QStringLiteral("SELECT D_SJ0 FROM HpdanEx WHERE Hpbh='HP001' AND UnitBasic=1")).toDouble());
    EXPECT_DOUBLE_EQ(member("D_JH").asFloat(),
                     serverText(QStringLiteral("SELECT D_JH FROM HpdanEx WHERE Hpbh='HP001' AND UnitBasic=1")).toDouble());
}
