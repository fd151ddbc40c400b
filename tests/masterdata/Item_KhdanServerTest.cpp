// The customer master against a real larksrv with the demo firm.
#include "MasterDataSupport.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/edits/QmLabel.h"
#include "components/grid/DBGridQm.h"
#include "core/SysDataFx.h"
#include "documents/QmItemDataPanel.h"
#include "masterdata/Item_KhdanEditFr.h"
#include "masterdata/Item_KhdanFr.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/views/QmTreeView.h"
#include "core/QmFormClasses.h"
#include "support/WhenShown.h"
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
    // Makes K020 a special row beside the walk-in customer, before the list opens and loads its
    // rows.
    ExecSQL(QStringLiteral("UPDATE Khdan SET ItemType=11 WHERE ItemBh='K020'"));
    auto *list = open<TItem_Khdan>(QStringLiteral("Item_Khdan"));
    startEditing(list);
    ASSERT_TRUE(list->SqlItem->Active());
    // The expected text is looked up by its key, so the comparison does not depend on the wording
    // of the message.
    const QString refused = GetLangText(QStringLiteral("Item_Khdan1"));
    const struct {
        const char *code;
        bool kept;
    } cases[] = {{"Pos8866", true}, {"K020", true}};
    for (const auto &c : cases) {
        ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(QLatin1String(c.code)))) << c.code;
        // An empty string from errorOf would mean the delete went through. The count that follows
        // asks the server, so a row removed there despite the message is noticed as well.
        EXPECT_EQ(errorOf([&] { list->QmBtnDeleteClick(list->QmBtnDelete); }), refused) << c.code;
        EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM Khdan WHERE ItemBh=:P1"), {db::Variant(QString::fromLatin1(c.code))}),
                  QStringLiteral("1"));
        // The lock is read while the list stands on the protected row, since the column's state
        // has to follow the current row.
        const int code = list->DBGridQm1->columnOfField(QStringLiteral("ItemBh"));
        ASSERT_GE(code, 0);
        EXPECT_TRUE(list->DBGridQm1->column(code).readOnly) << c.code << ": its code is locked";
    }
    // The server keeps them whoever writes.
    const struct {
        const char *sql;
    } writes[] = {{"DELETE FROM Khdan WHERE ItemBh='Pos8866'"}, {"UPDATE Khdan SET ItemBh='X20' WHERE ItemBh='K020'"},
                  {"UPDATE Khdan SET Itemmc='改名' WHERE ItemBh='Pos8866'"}, {"DELETE FROM Khdan WHERE ItemBh='K020'"}};
    // These statements go through ExecSQL and bypass the form's own checks, so the refusal has to
    // come from the server. Deleting, recoding and renaming are each tried.
    for (const auto &w : writes)
        EXPECT_THROW(ExecSQL(QString::fromUtf8(w.sql)), std::exception) << w.sql;
    EXPECT_EQ(serverText(QStringLiteral("SELECT Itemmc FROM Khdan WHERE ItemBh='Pos8866'")), QStringLiteral("零售散客"));

    // An ordinary customer, new and deleted.
    list->QmBtnAddNewClick(list->QmBtnAddNew);
    // The code is already filled in by the add button, before anything is typed. It is kept here
    // to find the same row again later.
    const QString code = list->SqlItem->FieldByName(QStringLiteral("ItemBh")).asString();
    ASSERT_FALSE(code.isEmpty());
    list->SqlItem->FieldByName(QStringLiteral("Itemmc")).setText(QStringLiteral("测试客户甲"));
    list->SqlItem->Post();
    // No ApplyUpdatesEx is called here: posting and moving to the first row must be enough for the
    // server to have the customer when it is counted.
    list->SqlItem->First();
    ASSERT_EQ(serverText(QStringLiteral("SELECT count(*) FROM Khdan WHERE ItemBh=:P1"), {code}), QStringLiteral("1"));
    // First may have left the cursor on another customer, and the delete button works on the
    // current row.
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(code)));
    list->QmBtnDeleteClick(list->QmBtnDelete);
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM Khdan WHERE ItemBh=:P1"), {code}), QStringLiteral("0"));
}

// One form class serves both customers and members. The form name it is opened under decides the
// type of a new row, its card type, its price tracing and which rows are listed.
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
        // The result of Locate is itself the check: member V0001 must be found under KhVIPInfo and
        // must be missing from the customer list.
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
        // JFSum is JFQC plus JFAdd less JFDec and follows each change without a Post: 100 + 30 -
        // 20 = 110. With JFQC at -5 it becomes -5 + 30 - 20 = 5, so a negative opening value is
        // counted as it is.
        ds->FieldByName(QStringLiteral("JFAdd")).setValue(db::Variant(30));
        ds->FieldByName(QStringLiteral("JFDec")).setValue(db::Variant(20));
        EXPECT_DOUBLE_EQ(num(ds, "JFSum"), 110) << c.formName;
        ds->FieldByName(QStringLiteral("JFQC")).setValue(db::Variant(-5));
        EXPECT_DOUBLE_EQ(num(ds, "JFSum"), 5) << c.formName;
        ds->FieldByName(QStringLiteral("J_VIPQC")).setValue(db::Variant(50));
        EXPECT_DOUBLE_EQ(num(ds, "J_VIPJE"), 50) << c.formName;
        // Setting CheckOutType alone must fill CheckoutDate; the test never writes that field
        // itself.
        ds->FieldByName(QStringLiteral("CheckOutType")).setValue(db::Variant(2));
        EXPECT_EQ(ds->FieldByName(QStringLiteral("CheckoutDate")).asInteger(), 32) << c.formName;
        // The row is dropped unsaved and the form deleted, so the next form name starts with a
        // window of its own and no pending edit.
        ds->Cancel();
        delete list;
    }
}

// Visits hang on the customer through ParentGuid, so moving the customer list decides which visits
// are loaded, and the search boxes narrow them further.
TEST_F(MasterData, CustomerPagesFollowTheCustomerAndVisitsFilter)
{
    const QString guid = serverText(QStringLiteral("SELECT IdenGuid FROM Khdan WHERE ItemBh='K002'"));
    // The times lie on both sides of midnight on 5 December, two titles contain "电话" and one memo
    // contains "样品", so each filter below leaves a different set.
    const struct {
        const char *time, *title, *memo;
        int state;
    } visits[] = {{"2026-12-04 18:00:00", "电话回访", "询问到货", 1}, {"2026-12-05 00:00:00", "上门拜访", "送样品", 0},
                  {"2026-12-08 10:00:00", "节日电话", "", 0}};
    // The visits are written before the list opens, so they are there when it loads the customer's
    // pages.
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

    // From 5 December the visits of the 5th and 8th remain; "电话" leaves those of the 4th and 8th;
    // both together leave only the 8th. The last row has no condition and brings back all three.
    const struct {
        const char *from, *title, *content;
        int shown;
    } filters[] = {{"2026-12-05", "", "", 2}, {"", "电话", "", 2}, {"", "", "样品", 1}, {"2026-12-05", "电话", "", 1}, {"", "", "", 3}};
    for (const auto &f : filters) {
        // All three boxes are set on each pass, so no condition survives from the row before.
        // Changing the text is enough to filter again; no button is pressed.
        list->DBDateTimeCareBegin->setText(QLatin1String(f.from));
        list->DBComboBoxSearch1->setEditText(QString::fromUtf8(f.title));
        list->DBComboBoxSearch2->setEditText(QString::fromUtf8(f.content));
        EXPECT_EQ(list->SQLCare->RecordCount(), f.shown) << f.from << "/" << f.title << "/" << f.content;
    }
    list->DBComboBoxSearch1->setEditText(QStringLiteral("电话"));
    list->QmLabel1Click(list->QmLabel1);
    EXPECT_TRUE(list->DBDateTimeCareBegin->text().isEmpty());
    list->DBComboBoxSearch1->setEditText(QString());
    // With every box empty the filter must be switched off, not merely match all rows.
    EXPECT_FALSE(list->SQLCare->Filtered()) << "no condition: every visit";

    // A new visit carries the server's time and goes with the customer's tree.
    startEditing(list);
    list->SQLCare->Append();
    EXPECT_FALSE(list->SQLCare->FieldByName(QStringLiteral("CareTime")).isNull());
    list->SQLCare->FieldByName(QStringLiteral("CareTitle")).setAsString(QStringLiteral("新回访"));
    list->SQLCare->Post();
    // The update is called on the customer's dataset, not on SQLCare: the visits are details and
    // are sent along with their master. Three visits and the new one make 4.
    list->SqlItem->ApplyUpdatesEx();
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM KhdanCare WHERE ParentGuid=:P1"), {guid}), QStringLiteral("4"));
    list->SQLCare->First();
    // The handler installed in SetUp returns this to a box that offers more than OK, so a question
    // before the delete is answered with yes.
    answer = ui::IDYES;
    list->QmBtnCareDelClick(list->QmBtnCareDel);
    list->SqlItem->ApplyUpdatesEx();
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM KhdanCare WHERE ParentGuid=:P1"), {guid}), QStringLiteral("3"));
}

// The detail panel's price combos show the customer's own keys, row by row.
TEST_F(MasterData, CustomerPanelShowsItsPriceKinds)
{
    // Gives K003 keys that differ from those of its neighbours in the table below.
    ExecSQL(QStringLiteral("UPDATE Khdan SET PriceTypeXS=3, PriceTrace=205 WHERE ItemBh='K003'"));
    auto *list = open<TItem_Khdan>(QStringLiteral("Item_Khdan"));
    ASSERT_TRUE(list->SqlItem->Active());
    // Both keys change at each step, for example from 1 and 200 to 3 and 205, so a combo still
    // showing the previous customer fails.
    const struct {
        const char *code;
        const char *priceType, *priceTrace;
    } rows[] = {{"K002", "1", "200"}, {"K003", "3", "205"}, {"K001", "1", "201"}};
    for (const auto &r : rows) {
        ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(QLatin1String(r.code)))) << r.code;
        const struct {
            const char *field, *key;
        } combos[] = {{"PriceTypeXS", r.priceType}, {"PriceTrace", r.priceTrace}};
        for (const auto &c : combos) {
            auto *combo = qobject_cast<TDBComboBoxQm *>(ItemDataPanelControl(list->DBPanelEdit1, QLatin1String(c.field)));
            ASSERT_NE(combo, nullptr) << c.field;
            EXPECT_EQ(combo->Value(), QLatin1String(c.key)) << r.code << " " << c.field;
            // Value gives the key, while the user sees the text. The text must be the item at the
            // key's own position in KeyItems, so the two lists have to stay in step.
            EXPECT_EQ(combo->currentText(), combo->itemText(int(combo->KeyItems.indexOf(QLatin1String(c.key)))))
                << r.code << " " << c.field;
        }
    }
}

// A user whose warehouse has a bill identifier gets it before typed codes.
TEST_F(MasterData, CustomerCodesTakeTheWarehouseIdentifier)
{
    ExecSQL(QStringLiteral("UPDATE CkType SET BillNoType='MD' WHERE Key_='CK03'"));
    TDataSetQm *warehouses = SysData->DataSetByName(QStringLiteral("SqlCkType"));
    ASSERT_NE(warehouses, nullptr);
    // SysData keeps this dataset for the whole program. Reopening it reads the identifier just
    // written to the table; otherwise the form could still work with the old rows.
    warehouses->Close();
    warehouses->Open();
    const QString kept = QmApplication->RgCkbh1;
    // The setting holds several warehouses separated by semicolons. The codes below take MD, the
    // identifier given to CK03, the first one listed.
    larktest::ChangeSettings([](TQmAppSettings &s) { s.RgCkbh1 = QStringLiteral("CK03;CK01"); });
    auto *list = open<TItem_Khdan>(QStringLiteral("Item_Khdan"));
    startEditing(list);
    ASSERT_TRUE(list->SqlItem->Active());
    // Surrounding blanks are removed before the prefix is added, so " 0003 " becomes MD-0003.
    // "md-0002" already has the prefix in lower case and stays as typed, and type 11 takes none.
    const struct {
        const char *typed, *stored;
        int itemType;
    } cases[] = {{"0001", "MD-0001", 5}, {"md-0002", "md-0002", 5}, {" 0003 ", "MD-0003", 8}, {"0004", "0004", 11}};
    for (const auto &c : cases) {
        list->QmBtnAddNewClick(list->QmBtnAddNew);
        // The type has to be set before the code, because the prefix is decided by the row's type
        // at the moment the code is entered.
        list->SqlItem->FieldByName(QStringLiteral("ItemType")).setValue(db::Variant(c.itemType));
        list->SqlItem->FieldByName(QStringLiteral("ItemBh")).setText(QLatin1String(c.typed));
        EXPECT_EQ(list->SqlItem->FieldByName(QStringLiteral("ItemBh")).asString(), QLatin1String(c.stored)) << c.typed;
        list->SqlItem->Cancel();
    }
    // The warehouse setting belongs to the application and outlives this form, so it is put back
    // for the tests that follow.
    larktest::ChangeSettings([&kept](TQmAppSettings &s) { s.RgCkbh1 = kept; });
}

// The record dialog's category and area editors open the category tree under
// them; the chosen key goes into the customer.
TEST_F(MasterData, CustomerDialogPicksTheCategoryFromItsTree)
{
    auto *list = open<TItem_Khdan>(QStringLiteral("Item_Khdan"));
    startEditing(list);
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(QStringLiteral("K004"))));
    auto *dialog = mdtest::openRecordDialog<TItem_KhdanEdit>(list, "TItem_KhdanEdit");
    ASSERT_TRUE(dialog);
    // Each editor must carry exactly one button. The size is asserted first because front() on an
    // empty list is undefined.
    for (const char *field : {"LbType_Kh", "AreaTypeKey"}) {
        auto *edit = qobject_cast<TDBEditQm *>(ItemDataPanelControl(dialog->DBPanelEdit1, QLatin1String(field)));
        ASSERT_NE(edit, nullptr) << field;
        ASSERT_EQ(edit->EditButtons.size(), 1u) << field;
        EXPECT_EQ(edit->EditButtons.front().Style, TEditButtonStyle::ebsDropDownEh) << field;
    }
    auto *category = qobject_cast<TDBEditQm *>(ItemDataPanelControl(dialog->DBPanelEdit1, QStringLiteral("LbType_Kh")));
    bool picked = false;
    // The handler must be registered before the click that opens the popup. The second function
    // holds it back until the tree has entries, since a search in an empty tree would find no
    // category.
    larktest::whenShown<TPopSelectItemType>(
        [&picked](TPopSelectItemType &p) {
            picked = true;
            // Typing the name is enough to select the category: its key, 002-, appears in the key
            // box before OK is clicked.
            p.DBEditSearch->setText(QStringLiteral("零售客户"));
            EXPECT_EQ(p.DBEditKey_->text(), QStringLiteral("002-"));
            p.QmBtnOk->click();
        },
        [](TPopSelectItemType &p) { return p.QmTree->topLevelItemCount() > 0; });
    category->EditButtons.front().OnClick(category);
    // Checked as soon as OnClick returns, so the popup must have been opened and answered within
    // that call.
    EXPECT_TRUE(picked);
    // The dialog edits the list's own dataset, so the chosen key is visible there at once, without
    // a Post. What is stored is the key, not the name searched for.
    EXPECT_EQ(list->SqlItem->FieldByName(QStringLiteral("LbType_Kh")).asString(), QStringLiteral("002-"));
    list->SqlItem->Cancel();
    // openRecordDialog stored the dialog in the list. The pointer is cleared before the delete so
    // that the list is not left pointing at a destroyed form.
    list->FItemEditForm = nullptr;
    delete dialog;
}
