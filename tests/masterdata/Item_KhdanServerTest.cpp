// The customer master against a real larksrv with the demo firm.
#include "MasterDataSupport.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/edits/QmLabel.h"
#include "components/grid/DBGridQm.h"
#include "masterdata/Item_KhdanFr.h"
#include "platform/ui/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

using mdtest::MasterData;
using mdtest::errorOf;
using mdtest::startEditing;

namespace {

double num(TDataSetQm *ds, const char *field)
{
    return ds->FieldByName(QLatin1String(field)).asFloat();
}

}  // namespace

// The walk-in customer and the special rows are neither deleted nor
// recoded, from the list or by anyone else; an ordinary customer goes.
TEST_F(MasterData, CustomerProtections)
{
    ExecSQL(QStringLiteral("UPDATE Khdan SET ItemType=11 WHERE ItemBh='K020'"));
    auto *list = open<TItem_Khdan>(QStringLiteral("Item_Khdan"));
    startEditing(list);
    ASSERT_TRUE(list->SqlItem->Active());
    const QString refused = GetLangText(QStringLiteral("Item_Khdan1"));
    const struct {
        const char *code;
        bool kept;
    } cases[] = {{"Pos8866", true}, {"K020", true}};
    for (const auto &c : cases) {
        ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(QLatin1String(c.code)))) << c.code;
        EXPECT_EQ(errorOf([&] { list->QmBtnDeleteClick(list->QmBtnDelete); }), refused) << c.code;
        EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM Khdan WHERE ItemBh=:P1"), {db::Variant(QString::fromLatin1(c.code))}),
                  QStringLiteral("1"));
        const int code = list->DBGridQm1->columnOfField(QStringLiteral("ItemBh"));
        ASSERT_GE(code, 0);
        EXPECT_TRUE(list->DBGridQm1->column(code).readOnly) << c.code << ": its code is locked";
    }
    // The server keeps them whoever writes.
    const struct {
        const char *sql;
    } writes[] = {{"DELETE FROM Khdan WHERE ItemBh='Pos8866'"}, {"UPDATE Khdan SET ItemBh='X20' WHERE ItemBh='K020'"},
                  {"UPDATE Khdan SET Itemmc='改名' WHERE ItemBh='Pos8866'"}, {"DELETE FROM Khdan WHERE ItemBh='K020'"}};
    for (const auto &w : writes)
        EXPECT_THROW(ExecSQL(QString::fromUtf8(w.sql)), std::exception) << w.sql;
    EXPECT_EQ(serverText(QStringLiteral("SELECT Itemmc FROM Khdan WHERE ItemBh='Pos8866'")), QStringLiteral("零售散客"));

    // An ordinary customer, new and deleted.
    list->QmBtnAddNewClick(list->QmBtnAddNew);
    const QString code = list->SqlItem->FieldByName(QStringLiteral("ItemBh")).asString();
    ASSERT_FALSE(code.isEmpty());
    list->SqlItem->FieldByName(QStringLiteral("Itemmc")).setText(QStringLiteral("测试客户甲"));
    list->SqlItem->Post();
    list->SqlItem->First();
    ASSERT_EQ(serverText(QStringLiteral("SELECT count(*) FROM Khdan WHERE ItemBh=:P1"), {code}), QStringLiteral("1"));
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(code)));
    list->QmBtnDeleteClick(list->QmBtnDelete);
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM Khdan WHERE ItemBh=:P1"), {code}), QStringLiteral("0"));
}

TEST_F(MasterData, NewCustomersAndMembersTakeTheirDefaults)
{
    const struct {
        const char *formName;
        int itemType;
        const char *vipType;
        int priceTrace;
        bool listsMembers;
    } cases[] = {{"Item_Khdan", 5, "", 201, false}, {"KhVIPInfo", 8, "普通卡", 200, true}};
    for (const auto &c : cases) {
        auto *list = open<TItem_Khdan>(QLatin1String(c.formName));
        startEditing(list);
        ASSERT_TRUE(list->SqlItem->Active()) << c.formName;
        EXPECT_EQ(list->SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(QStringLiteral("V0001"))), c.listsMembers)
            << c.formName;
        list->QmBtnAddNewClick(list->QmBtnAddNew);
        TDataSetQm *ds = list->SqlItem;
        EXPECT_EQ(ds->FieldByName(QStringLiteral("ItemType")).asInteger(), c.itemType) << c.formName;
        EXPECT_EQ(ds->FieldByName(QStringLiteral("VIPType")).asString(), QString::fromUtf8(c.vipType)) << c.formName;
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PriceTrace")).asInteger(), c.priceTrace) << c.formName;
        EXPECT_EQ(ds->FieldByName(QStringLiteral("PriceTypeJH")).asInteger(), 21) << c.formName;
        // Points and stored value add up as they are typed.
        ds->FieldByName(QStringLiteral("JFQC")).setValue(db::Variant(100));
        ds->FieldByName(QStringLiteral("JFAdd")).setValue(db::Variant(30));
        ds->FieldByName(QStringLiteral("JFDec")).setValue(db::Variant(20));
        EXPECT_DOUBLE_EQ(num(ds, "JFSum"), 110) << c.formName;
        ds->FieldByName(QStringLiteral("JFQC")).setValue(db::Variant(-5));
        EXPECT_DOUBLE_EQ(num(ds, "JFSum"), 5) << c.formName;
        ds->FieldByName(QStringLiteral("J_VIPQC")).setValue(db::Variant(50));
        EXPECT_DOUBLE_EQ(num(ds, "J_VIPJE"), 50) << c.formName;
        ds->FieldByName(QStringLiteral("CheckOutType")).setValue(db::Variant(2));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("CheckoutDate")).asInteger(), 32) << c.formName;
        ds->Cancel();
        delete list;
    }
}

TEST_F(MasterData, CustomerPagesFollowTheCustomerAndVisitsFilter)
{
    const QString guid = serverText(QStringLiteral("SELECT IdenGuid FROM Khdan WHERE ItemBh='K002'"));
    const struct {
        const char *time, *title, *memo;
        int state;
    } visits[] = {{"2026-12-04 18:00:00", "电话回访", "询问到货", 1}, {"2026-12-05 00:00:00", "上门拜访", "送样品", 0},
                  {"2026-12-08 10:00:00", "节日电话", "", 0}};
    for (const auto &v : visits)
        ExecSQL(QStringLiteral("INSERT INTO KhdanCare (ParentGuid, Itembh, CareTime, CareTitle, CareMemo, CareState) "
                               "VALUES (:P1, 'K002', :P2, :P3, :P4, :P5)"),
                {db::Variant(guid), db::Variant(QString::fromLatin1(v.time)), db::Variant(QString::fromUtf8(v.title)),
                 db::Variant(QString::fromUtf8(v.memo)), db::Variant(v.state)});
    auto *list = open<TItem_Khdan>(QStringLiteral("Item_Khdan"));
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(QStringLiteral("K002"))));
    ASSERT_TRUE(list->SQLCare->Active());
    EXPECT_EQ(list->SQLCare->RecordCount(), 3);
    EXPECT_TRUE(list->SQLCont->Active());
    EXPECT_TRUE(list->SqlAddr->Active());

    const struct {
        const char *from, *title, *content;
        int shown;
    } filters[] = {{"2026-12-05", "", "", 2}, {"", "电话", "", 2}, {"", "", "样品", 1}, {"2026-12-05", "电话", "", 1}, {"", "", "", 3}};
    for (const auto &f : filters) {
        list->DBDateTimeCareBegin->setText(QLatin1String(f.from));
        list->DBComboBoxSearch1->setEditText(QString::fromUtf8(f.title));
        list->DBComboBoxSearch2->setEditText(QString::fromUtf8(f.content));
        EXPECT_EQ(list->SQLCare->RecordCount(), f.shown) << f.from << "/" << f.title << "/" << f.content;
    }
    list->DBComboBoxSearch1->setEditText(QStringLiteral("电话"));
    list->QmLabel1Click(list->QmLabel1);
    EXPECT_TRUE(list->DBDateTimeCareBegin->text().isEmpty());
    list->DBComboBoxSearch1->setEditText(QString());
    EXPECT_FALSE(list->SQLCare->Filtered()) << "no condition: every visit";

    // A new visit carries the server's time and goes with the customer's tree.
    startEditing(list);
    list->SQLCare->Append();
    EXPECT_FALSE(list->SQLCare->FieldByName(QStringLiteral("CareTime")).isNull());
    list->SQLCare->FieldByName(QStringLiteral("CareTitle")).setAsString(QStringLiteral("新回访"));
    list->SQLCare->Post();
    list->SqlItem->ApplyUpdatesEx();
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM KhdanCare WHERE ParentGuid=:P1"), {guid}), QStringLiteral("4"));
    list->SQLCare->First();
    answer = ui::IDYES;
    list->QmBtnCareDelClick(list->QmBtnCareDel);
    list->SqlItem->ApplyUpdatesEx();
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM KhdanCare WHERE ParentGuid=:P1"), {guid}), QStringLiteral("3"));
}
