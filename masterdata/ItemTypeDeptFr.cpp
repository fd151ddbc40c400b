/*
 * Adds a department type to the tree editor inherited from TItemType. SetupUi creates the type
 * box, PageControl1Change fills it from SQLType when the edit page opens, and QmTreeQmonDoedit
 * puts the choice into the dataset being written. QmBtn2Click checks the type against the levels
 * above and below before the base handler runs.
 */
#include "masterdata/ItemTypeDeptFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/buttons/QmBtn.h"
#include "components/views/QmTreeView.h"
#include "core/QmDataSetFx.h"
#include "platform/ui/Exceptions.h"

#include <QFormLayout>
#include <QTabWidget>

TItemTypeDept::TItemTypeDept(QWidget *owner) : TItemType(owner) {}

void TItemTypeDept::SetupUi()
{
    TItemType::SetupUi();
    QmBtn1->SetCaption(QStringLiteral("增加子部门(&A)"));
    QmBtn3->SetCaption(QStringLiteral(" 增加同级部门(&N)"));
    QmBtnDelete->SetCaption(QStringLiteral(" 删除部门"));
    PageControl1->setTabText(0, QStringLiteral("部门列表(&L)"));
    PageControl1->setTabText(1, QStringLiteral("部门编辑(&I)"));
    DBComboBoxDeptType = new TDBComboBoxQm(TabSheet2);
    DBComboBoxDeptType->setObjectName(QStringLiteral("DBComboBoxDeptType"));
    DBComboBoxDeptType->addItems({QStringLiteral("常规部门"), QStringLiteral("车间")});
    // KeyItems runs parallel to the texts above: position 0 carries key "0", position 1 key "1".
    // Keep both lists in the same order, since the checks and the stored value use the key.
    DBComboBoxDeptType->KeyItems = {QStringLiteral("0"), QStringLiteral("1")};
    EditLayout->addRow(QStringLiteral("部门类型"), DBComboBoxDeptType);
}

void TItemTypeDept::PageControl1Change(QObject *Sender)
{
    TItemType::PageControl1Change(Sender);
    if (PageControl1->currentWidget() != TabSheet2 || !QmTree->currentItem())
        return;
    // A new node shows the type of the record the dataset stands on.
    const db::Field *type = SQLType->FindField(QStringLiteral("DeptType"));
    // Only a stored 1 selects the second entry; a missing field or another number falls back to
    // the first.
    DBComboBoxDeptType->setCurrentIndex(type && type->asInteger() == 1 ? 1 : 0);
}

void TItemTypeDept::QmTreeQmonDoedit(db::DataSet &ds)
{
    TItemType::QmTreeQmonDoedit(ds);
    if (db::Field *type = ds.FindField(QStringLiteral("DeptType")))
        type->setValue(db::Variant(DBComboBoxDeptType->Value().toInt()));
}

void TItemTypeDept::QmBtn2Click(QObject *Sender)
{
    if (DBComboBoxDeptType->Value() == QLatin1String("1")) {
        const QString parent = DBEditKey2->isVisibleTo(this) ? DBEditKey1->text() + u'-' : QStringLiteral("O_");
        if (OpenSQL(QStringLiteral("SELECT * FROM Item_Dept Where DeptType=1 and Key_=:P1"), {db::Variant(parent)}) > 0)
            throw ui::Exception(QStringLiteral("车间的上级不能为车间!"));
        // A node not yet stored has no children in the table, so only stored nodes are checked
        // downwards. Both checks throw, which keeps the base handler below from running.
        if (NodeIsStored()
            && OpenSQL(QStringLiteral("SELECT * FROM Item_Dept Where DeptType=1 and Parent=:P1"), {db::Variant(NodeKey())}) > 0)
            throw ui::Exception(QStringLiteral("已有下级设为车间,不允许设为车间!"));
    }
    TItemType::QmBtn2Click(Sender);
}
