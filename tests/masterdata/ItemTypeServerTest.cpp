/*
 * Drives the category tree editors for suppliers, warehouses and departments through their own
 * button handlers and reads the stored rows back with SQL. A step selects a node on the list page,
 * adds a node or turns to the edit page, fills the editors and saves; a refused save shows as an
 * exception. QmBtn1 adds a child, QmBtn3 a sibling, and QmBtn2 saves. The steps inside a test
 * build on each other, since later ones select nodes that earlier ones stored, so their order
 * matters.
 */
#include "MasterDataSupport.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/buttons/QmBtn.h"
#include "components/views/QmTreeView.h"
#include "masterdata/ItemTypeCkFr.h"
#include "masterdata/ItemTypeDeptFr.h"
#include "documents/ItemTypeFr.h"
#include "platform/ui/Exceptions.h"

#include <QCheckBox>
#include <QTabWidget>

using mdtest::MasterData;

namespace {

// Selects a node on the list page, as the user does.
void select(TItemType *tree, const QString &key)
{
    // The list page comes first, and this has an effect of its own: turning back to it drops a new
    // node that was not saved.
    tree->PageControl1->setCurrentWidget(tree->TabSheet1);
    QTreeWidgetItem *node = tree->QmTree->FindNodeByKeyField(key);
    // A failed ASSERT leaves only this helper, not the test that called it, so the key is added to
    // the message to show which selection failed.
    ASSERT_NE(node, nullptr) << key.toStdString();
    tree->QmTree->setCurrentItem(node);
}

// Adds a node under (child) or beside the selected one and saves it.
void addNode(TItemType *tree, bool child, const QString &code, const QString &name)
{
    // The handlers are called directly and not through a click, so an exception they throw comes
    // straight back to the caller.
    child ? tree->QmBtn1Click(tree->QmBtn1) : tree->QmBtn3Click(tree->QmBtn3);
    // Adding must have turned to the edit page before its editors are filled. The code of a child
    // is typed into DBEditKey2, that of a sibling into DBEditKey1.
    ASSERT_EQ(tree->PageControl1->currentWidget(), tree->TabSheet2);
    (child ? tree->DBEditKey2 : tree->DBEditKey1)->setText(code);
    tree->DBEditText->setText(name);
    tree->QmBtn2Click(tree->QmBtn2);
}

}  // namespace

// A key is the whole path, with a hyphen closing each level: A1 under 01 under 005 is 005-01-A1-,
// and its Parent is 005-01-. Changing the code of one node therefore means rewriting the Key_ and
// Parent of everything below it.
TEST_F(MasterData, CategoryEditorRekeysASubtreeAndRefusesAKeyThatExists)
{
    auto *tree = open<TItemType>(QStringLiteral("GYSTYPE"));
    EXPECT_EQ(tree->Caption(), QStringLiteral("供应商类别"));
    select(tree, QStringLiteral("005-"));
    // The blanks are taken out of the code, also the one in the middle, so " 0 1 " is stored as
    // 01.
    addNode(tree, true, QStringLiteral(" 0 1 "), QStringLiteral("进口"));
    EXPECT_EQ(serverText(QStringLiteral("SELECT Parent FROM GysType WHERE Key_='005-01-'")), QStringLiteral("005-"));
    select(tree, QStringLiteral("005-01-"));
    addNode(tree, true, QStringLiteral("A1"), QStringLiteral("日本"));
    EXPECT_EQ(serverText(QStringLiteral("SELECT Text FROM GysType WHERE Key_='005-01-A1-'")), QStringLiteral("日本"));

    // The root's code changes: the whole subtree follows.
    select(tree, QStringLiteral("005-"));
    // Turning the page without an add button edits the selected node itself, so the save below
    // renames it.
    tree->PageControl1->setCurrentWidget(tree->TabSheet2);
    EXPECT_FALSE(tree->DBEditKey1->isReadOnly());
    // The editor shows the node's own code without the closing hyphen of the key.
    EXPECT_EQ(tree->DBEditKey1->text(), QStringLiteral("005"));
    tree->DBEditKey1->setText(QStringLiteral("009"));
    tree->QmBtn2Click(tree->QmBtn2);
    EXPECT_EQ(serverText(QStringLiteral("SELECT Count(*) FROM GysType WHERE Key_ LIKE '005-%'")), QStringLiteral("0"));
    EXPECT_EQ(serverText(QStringLiteral("SELECT Parent FROM GysType WHERE Key_='009-01-'")), QStringLiteral("009-"));
    EXPECT_EQ(serverText(QStringLiteral("SELECT Parent FROM GysType WHERE Key_='009-01-A1-'")), QStringLiteral("009-01-"));
    // The tree on the screen has to follow as well, not just the table.
    EXPECT_NE(tree->QmTree->FindNodeByKeyField(QStringLiteral("009-01-A1-")), nullptr);

    // A code another category holds is refused; nothing changes.
    tree->DBEditKey1->setText(QStringLiteral("001"));
    EXPECT_THROW(tree->QmBtn2Click(tree->QmBtn2), ui::Exception);
    // The three are 009-, 009-01- and 009-01-A1-: the refused save left the whole subtree in
    // place.
    EXPECT_EQ(serverText(QStringLiteral("SELECT Count(*) FROM GysType WHERE Key_ LIKE '009-%'")), QStringLiteral("3"));

    // Codes with a hyphen or wide characters are refused with their messages.
    select(tree, QStringLiteral("009-01-"));
    tree->PageControl1->setCurrentWidget(tree->TabSheet2);
    // The hyphen separates the levels of a key, so 0-1 would read as two of them.
    tree->DBEditKey2->setText(QStringLiteral("0-1"));
    EXPECT_THROW(tree->QmBtn2Click(tree->QmBtn2), ui::Exception);
    tree->DBEditKey2->setText(QStringLiteral("饮"));
    EXPECT_THROW(tree->QmBtn2Click(tree->QmBtn2), ui::Exception);
}

TEST_F(MasterData, CategoryWithMembersIsNotDeleted)
{
    auto *tree = open<TItemType>(QStringLiteral("GYSTYPE"));
    select(tree, QStringLiteral("001-"));
    // Answers yes to the question before deleting, so the refusal comes from the editor's own
    // check and not from the answer.
    answer = ui::IDYES;
    EXPECT_ANY_THROW(tree->QmBtnDeleteClick(tree->QmBtnDelete));
    EXPECT_EQ(serverText(QStringLiteral("SELECT Count(*) FROM GysType WHERE Key_='001-'")), QStringLiteral("1"));
}

TEST_F(MasterData, UnsavedNewNodeGoesWhenTheListPageReturns)
{
    auto *tree = open<TItemType>(QStringLiteral("GYSTYPE"));
    select(tree, QStringLiteral("002-"));
    const int before = tree->QmTree->AllNodes().size();
    tree->QmBtn1Click(tree->QmBtn1);
    // The selected node is now the new, unsaved one, and nothing can be added to it until it is
    // saved.
    tree->QmBtn1Click(tree->QmBtn1);
    EXPECT_EQ(tree->QmTree->AllNodes().size(), before + 1) << "a second add on a new node adds nothing";
    tree->PageControl1->setCurrentWidget(tree->TabSheet1);
    // The same count as at the start: the unsaved node has left the tree.
    EXPECT_EQ(tree->QmTree->AllNodes().size(), before);
}

// Follows the warehouse rules along one growing branch: W9 is a head-office warehouse, B7 beside
// it a branch, and 01 under B7 a store of that branch. Each refused save is corrected on the same
// new node and saved again.
TEST_F(MasterData, WarehouseTreeDefaultsAndOrganisationRules)
{
    // Emptied first, so that the CK01 expected further down must have been set during this test
    // and is no leftover.
    QmApplication->QmDeCkbh.clear();
    auto *tree = open<TItemTypeCk>(QStringLiteral("CKTYPE"));
    EXPECT_EQ(tree->QmBtn1->text(), QStringLiteral("增加子仓库(&A)"));
    // This key has no closing hyphen, while the nodes saved below get one: W9 is stored as W9-.
    select(tree, QStringLiteral("CK01"));
    tree->QmBtn3Click(tree->QmBtn3);
    // A new node: head-office warehouse, price kind 0, own cost accounting editable.
    EXPECT_EQ(tree->DBComboBoxCkType->Value(), QStringLiteral("0"));
    EXPECT_EQ(tree->DBComboBoxDefaPrice->Value(), QStringLiteral("0"));
    EXPECT_EQ(tree->DBComboBoxDefaPrice->itemText(tree->DBComboBoxDefaPrice->count() - 1), QStringLiteral("指定价格"));
    EXPECT_TRUE(tree->DBCheckBoxCkCostType->isEnabled());
    EXPECT_FALSE(tree->DBCheckBoxCkCostType->isChecked());
    EXPECT_TRUE(tree->DBEditBillNoType->text().isEmpty());
    tree->DBEditKey1->setText(QStringLiteral("W9"));
    tree->DBEditText->setText(QStringLiteral("测试仓"));
    tree->QmBtn2Click(tree->QmBtn2);
    EXPECT_EQ(serverText(QStringLiteral("SELECT CkType FROM CkType WHERE Key_='W9-'")), QStringLiteral("0"));
    EXPECT_EQ(serverText(QStringLiteral("SELECT DefaPrice FROM CkType WHERE Key_='W9-'")), QStringLiteral("0"));
    EXPECT_EQ(QmApplication->QmDeCkbh, QStringLiteral("CK01")) << "the head-office warehouse marked default";

    // A branch (type 20) takes only its own stores.
    select(tree, QStringLiteral("W9-"));
    tree->QmBtn3Click(tree->QmBtn3);
    tree->DBEditKey1->setText(QStringLiteral("B7"));
    tree->DBEditText->setText(QStringLiteral("测试分公司"));
    // The box is set by row, so the row is looked up from the key in KeyItems. This avoids relying
    // on the order of the types.
    tree->DBComboBoxCkType->setCurrentIndex(tree->DBComboBoxCkType->KeyItems.indexOf(QStringLiteral("20")));
    // Choosing type 20 checks the cost box and locks it, the opposite of the new node's state
    // above.
    EXPECT_FALSE(tree->DBCheckBoxCkCostType->isEnabled());
    EXPECT_TRUE(tree->DBCheckBoxCkCostType->isChecked());
    EXPECT_THROW(tree->QmBtn2Click(tree->QmBtn2), ui::Exception) << "a store type needs a bill identifier";
    // Blanks are taken out here as they are from codes, so B7 is stored.
    tree->DBEditBillNoType->setText(QStringLiteral(" B 7 "));
    tree->QmBtn2Click(tree->QmBtn2);
    EXPECT_EQ(serverText(QStringLiteral("SELECT BillNoType FROM CkType WHERE Key_='B7-'")), QStringLiteral("B7"));

    select(tree, QStringLiteral("B7-"));
    tree->QmBtn1Click(tree->QmBtn1);
    tree->DBEditKey2->setText(QStringLiteral("01"));
    tree->DBEditText->setText(QStringLiteral("测试仓库"));
    EXPECT_THROW(tree->QmBtn2Click(tree->QmBtn2), ui::Exception) << "a head-office warehouse under a branch";
    // Type 21 is accepted under a type 20 node, where the type the new node started with was
    // refused.
    tree->DBComboBoxCkType->setCurrentIndex(tree->DBComboBoxCkType->KeyItems.indexOf(QStringLiteral("21")));
    tree->DBEditBillNoType->setText(QStringLiteral("B701"));
    tree->QmBtn2Click(tree->QmBtn2);
    EXPECT_EQ(serverText(QStringLiteral("SELECT CkType FROM CkType WHERE Key_='B7-01-'")), QStringLiteral("21"));

    // Nothing goes under a branch store.
    select(tree, QStringLiteral("B7-01-"));
    tree->QmBtn1Click(tree->QmBtn1);
    tree->DBEditKey2->setText(QStringLiteral("02"));
    tree->DBEditText->setText(QStringLiteral("下级"));
    EXPECT_THROW(tree->QmBtn2Click(tree->QmBtn2), ui::Exception);
}

TEST_F(MasterData, WorkshopIsNeverUnderAWorkshop)
{
    auto *tree = open<TItemTypeDept>(QStringLiteral("ITEM_DEPT"));
    // Takes the first root whatever its key is, as the test only needs a node to put W1 beside.
    select(tree, TQmTreeView::NodeData(tree->QmTree->topLevelItem(0)).Key);
    addNode(tree, false, QStringLiteral("W1"), QStringLiteral("一车间"));
    select(tree, QStringLiteral("W1-"));
    tree->PageControl1->setCurrentWidget(tree->TabSheet2);
    // Row 1 of this box is stored as DeptType 1 and row 0 as 0, as the two queries below show.
    tree->DBComboBoxDeptType->setCurrentIndex(1);
    tree->QmBtn2Click(tree->QmBtn2);
    EXPECT_EQ(serverText(QStringLiteral("SELECT DeptType FROM Item_Dept WHERE Key_='W1-'")), QStringLiteral("1"));
    // W1 is still the selected node after its save, so the new one goes under it and becomes
    // W1-A-.
    tree->QmBtn1Click(tree->QmBtn1);
    tree->DBEditKey2->setText(QStringLiteral("A"));
    tree->DBEditText->setText(QStringLiteral("班组"));
    tree->DBComboBoxDeptType->setCurrentIndex(1);
    EXPECT_THROW(tree->QmBtn2Click(tree->QmBtn2), ui::Exception);
    // Only the type was in the way: the same node with type 0 is saved under the workshop.
    tree->DBComboBoxDeptType->setCurrentIndex(0);
    tree->QmBtn2Click(tree->QmBtn2);
    EXPECT_EQ(serverText(QStringLiteral("SELECT DeptType FROM Item_Dept WHERE Key_='W1-A-'")), QStringLiteral("0"));
}
