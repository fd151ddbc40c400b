/*
 * Builds and runs the record dialog of the goods list: a table of captions and editors bound to
 * the current goods record, and two unbound editors for the packing unit and its rate.
 * LoadPackingUnit fills those two from the list's unit row marked UnitStaple, and WritePackingUnit
 * puts them back into it. The goods list calls the first after a scroll and the second before a
 * post, while the dialog is visible. Both work on the list's own SQLUnit and move its cursor, so
 * they need goodsList() to find a list and do nothing to the unit rows without one.
 */
#include "masterdata/Item_HpdanEdit2Fr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/edits/QmLabel.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormClasses.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsNum.h"
#include "documents/WindowKit.h"
#include "masterdata/Item_HpdanFr.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "masterdata/GoodsFields.h"

#include <QEvent>
#include <QGridLayout>

namespace {

using Form = TItem_HpdanEdit2;
// Fixes the form type of kit::into, so a table row names just the member that receives the widget.
template<auto M> constexpr kit::Make<Form> into = kit::into<M, Form>;

// Two columns of captions and editors; the packing unit and its rate are the
// dialog's own, bound to nothing.
const kit::FieldRow<Form> kFields[] = {
    {"LabelHpbh", "货品编号", into<&Form::LabelHpbh>, "DBEdithpbh", into<&Form::DBEdithpbh>, "hpbh", 0, 0, 0, 0},
    {"LabelHpmc", "货品名称", into<&Form::LabelHpmc>, "DBEditQm1", into<&Form::DBEditQm1>, "hpmc", 0, 0, 0, 1},
    {"LabelLbType", "类别", into<&Form::LabelLbType>, "DBEditLbType_Hp", into<&Form::DBEditLbType_Hp>, "lbtype_Hp", 1, 0, 0, 0},
    {"LabelTimeFirstSale", "上市日期", into<&Form::LabelTimeFirstSale>, "DBDATETimeEditQm1", into<&Form::DBDATETimeEditQm1>,
     "TimeFirstSale", 1, 0, 0, 1},
    {"LabelCostPrice", "成本价", into<&Form::LabelCostPrice>, "DBEditQm4", into<&Form::DBEditQm4>, "cost_price", 2, 0,
     kit::Display, 0},
    {"LabelD_JH", "参考进价", into<&Form::LabelD_JH>, "DBEditd_JH", into<&Form::DBEditd_JH>, "d_JH", 2, 0, 0, 1},
    {"LabelD_SJ0", "零售价", into<&Form::LabelD_SJ0>, "DBEditQm7", into<&Form::DBEditQm7>, "d_SJ0", 3, 0, 0, 0},
    {"LabelGgxh", "规格型号", into<&Form::LabelGgxh>, "DBEditQm8", into<&Form::DBEditQm8>, "ggxh", 3, 0, 0, 1},
    {"LabelBarcode", "条形码", into<&Form::LabelBarcode>, "DBEditBarcode", into<&Form::DBEditBarcode>, "unitbarcode", 4, 0, 0, 0},
    {"LabelUnit", "计量单位", into<&Form::LabelUnit>, "DBComboBoxUnit", into<&Form::DBComboBoxUnit>, "hpunit", 4, 0, 0, 1},
    {"LabelUnitStaple", "包装单位", into<&Form::LabelUnitStaple>, "DBComboBoxUnitStaple", into<&Form::DBComboBoxUnitStaple>,
     nullptr, 5, 0, 0, 0},
    {"LabelUnitRate", "比率", into<&Form::LabelUnitRate>, "DBNUmberEditQmUnitRate", into<&Form::DBNUmberEditQmUnitRate>,
     nullptr, 5, 0, 0, 1},
    {"LabelBZ", "备注", into<&Form::LabelBZ>, "DBEditBZ", into<&Form::DBEditBZ>, nullptr, 6, 0, 0, 0},
    {"LabelPackGgxh", "外包装规格", into<&Form::LabelPackGgxh>, "DBEditPackGgxh", into<&Form::DBEditPackGgxh>, nullptr, 7, 0, 0, 0},
    {"LabelPackColor", "外包装颜色", into<&Form::LabelPackColor>, "DBEditPackColor", into<&Form::DBEditPackColor>, nullptr, 7,
     0, 0, 1},
};

}  // namespace

TItem_HpdanEdit2::TItem_HpdanEdit2(QWidget *owner) : TQmItemEdit(owner)
{
    setWindowTitle(QStringLiteral("货品资料"));
}

void TItem_HpdanEdit2::SetupUi()
{
    TQmItemEdit::SetupUi();
    auto *grid = new QGridLayout(QmPanelClient);
    // Each caption learns its editor here. showField relies on that link to hide or show the pair
    // together.
    for (const kit::Pair &p : kit::Fields(*this, kFields, kit::Cells{QmPanelClient, grid}, DataSourceItem))
        if (auto *label = qobject_cast<TQmLabel *>(p.label))
            label->setFocusControl(p.editor);
    DBEditLbType_Hp->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditQm6EditButtons0Click(s); });
    // Editable, so a packing unit that is not in the pick list can be displayed and typed.
    DBComboBoxUnitStaple->setEditable(true);
    // Both packing editors are watched for loss of focus, which eventFilter turns into
    // DBComboBoxUnitStapleExit.
    DBComboBoxUnitStaple->installEventFilter(this);
    DBNUmberEditQmUnitRate->installEventFilter(this);
    // Starting value only: LoadPackingUnit replaces or clears it once FormCreate finds a goods
    // list.
    DBNUmberEditQmUnitRate->setText(QStringLiteral("1"));
}

// Gives null when neither the opener nor an open goods list is found, so callers must test the
// result.
TItem_Hpdan *TItem_HpdanEdit2::goodsList() const
{
    // The list that opened the dialog; else the goods list under its own name.
    if (auto *opener = qobject_cast<TItem_Hpdan *>(ParentForm.data()))
        return opener;
    const TFormClass *cls = FindFormClass(QStringLiteral("TItem_Hpdan"));
    return cls ? qobject_cast<TItem_Hpdan *>(FindAppForm(cls, QString())) : nullptr;
}

// Hides or shows a caption along with the editor set as its focus control. A caption without one
// changes alone.
void TItem_HpdanEdit2::showField(QWidget *label, bool visible)
{
    label->setVisible(visible);
    if (auto *l = qobject_cast<TQmLabel *>(label); l && l->FocusControl())
        l->FocusControl()->setVisible(visible);
}

void TItem_HpdanEdit2::FormCreate(QObject *Sender)
{
    TQmItemEdit::FormCreate(Sender);
    // 1, 2, 3
    if (TItem_Hpdan *list = goodsList()) {
        // The units come from the pick list of the list's HpUnit column. A negative index means
        // the grid has no such column, and both combos then stay without items.
        if (const int c = list->DBGridQm1->columnOfField(QStringLiteral("HpUnit")); c >= 0) {
            const QStringList units = list->DBGridQm1->column(c).pickList;
            DBComboBoxUnit->addItems(units);
            DBComboBoxUnitStaple->addItems(units);
            // Items added to an empty combo make the first one current: the
            // goods' own unit is shown again, and nothing counts as typed.
            if (const db::Field *unit = DBComboBoxUnit->Field())
                DBComboBoxUnit->display(*unit);
        }
        // Must follow the filling of the combos: adding items makes the first one current, and
        // this call puts the stored packing unit, or an empty text, in its place.
        LoadPackingUnit();
    }
    // 4 The packing unit is kept, not shown.
    showField(LabelUnitStaple, false);
    showField(LabelUnitRate, false);
    // 5
    if (!Session().App.PrViewCostPrice) {
        // Without the right to see cost prices the purchase price goes too, as it would tell
        // nearly the same.
        showField(LabelD_JH, false);
        showField(LabelCostPrice, false);
    }
}

// Binds the fields that not every goods dataset has, which is why the table leaves their field
// names null. The two packing fields disappear when the dataset lacks them; the remark editor
// stays visible but unbound.
void TItem_HpdanEdit2::FormShow(QObject *Sender)
{
    TQmItemEdit::FormShow(Sender);
    const db::DataSet *goods = DataSourceItem->dataSet();
    auto bind = [this, goods](TDBEditQm *edit, QWidget *label, const char *field) {
        const bool has = goods && goods->FindField(QLatin1String(field));
        if (has) {
            edit->setDataSource(DataSourceItem);
            edit->setDataField(QLatin1String(field));
        }
        showField(label, has);
    };
    bind(DBEditPackGgxh, LabelPackGgxh, "PackGgxh");
    bind(DBEditPackColor, LabelPackColor, "PackColor");
    if (goods && goods->FindField(QStringLiteral("BZ_Hpdan"))) {
        DBEditBZ->setDataSource(DataSourceItem);
        DBEditBZ->setDataField(QStringLiteral("BZ_Hpdan"));
    }
    // Comes last, so the cursor starts in the barcode field.
    DBEditBarcode->setFocus();
}

void TItem_HpdanEdit2::DBEditQm6EditButtons0Click(QObject *)
{
    db::DataSet *goods = DataSourceItem->dataSet();
    // A cancelled choice returns before the record is touched, so it is not put into edit for
    // nothing.
    if (!goods || !PopSelectItemTypeExecute(DBEditLbType_Hp, QStringLiteral("HPTYPE"), DBEditLbType_Hp->text()))
        return;
    if (goods->State() != db::DataSetState::Edit && goods->State() != db::DataSetState::Insert)
        goods->Edit();
    goodsfields::Goods row;
    row.Bind(*goods);
    // The record gets the key of the chosen category, not the text shown in the picker.
    row.LbType_Hp->setAsString(PopSelectItemTypeGetKey(QStringLiteral("HPTYPE")));
}

// The packing editors are bound to no field, so typing in them does not change the goods record.
// This handler makes that change itself, and without it the record might never be posted and
// WritePackingUnit never called.
void TItem_HpdanEdit2::DBComboBoxUnitStapleExit(QObject *)
{
    db::DataSet *goods = DataSourceItem->dataSet();
    if (!goods || !goods->Active() || goods->IsEmpty())
        return;
    if (goods->State() != db::DataSetState::Edit && goods->State() != db::DataSetState::Insert)
        goods->Edit();
    // Written again, the unit marks the record changed: its post writes the packing unit.
    goodsfields::Goods row;
    row.Bind(*goods);
    row.HpUnit->setAsString(DBComboBoxUnit->currentText());
}

bool TItem_HpdanEdit2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && (watched == DBComboBoxUnitStaple || watched == DBNUmberEditQmUnitRate))
        DBComboBoxUnitStapleExit(watched);
    // The event still goes on to the base, so the editor handles its loss of focus as usual.
    return TQmItemEdit::eventFilter(watched, event);
}

// Reads the row marked UnitStaple through the list's Unit handles, which follow SQLUnit's cursor.
// With no such row both editors are emptied, so the values of the goods shown before cannot be
// written to this one.
void TItem_HpdanEdit2::LoadPackingUnit()
{
    TItem_Hpdan *list = goodsList();
    TDataSetQm *units = list ? list->SQLUnit : nullptr;
    // Any common unit is loaded, whatever its rate: a post from the dialog
    // keeps what it did not change.
    if (units && units->Active() && units->Locate(QStringLiteral("UnitStaple"), db::Variant(true))) {
        DBComboBoxUnitStaple->setCurrentText(list->Unit.UnitName->asString());
        DBNUmberEditQmUnitRate->setText(list->Unit.UnitRate->asString());
    } else {
        DBComboBoxUnitStaple->setCurrentText(QString());
        DBNUmberEditQmUnitRate->clear();
    }
}

// Makes the unit rows match the two editors: adds, changes or deletes the row marked UnitStaple.
// The checks come before any row is touched, so a refusal leaves the units as they were. With base
// 个, pack 箱 and rate 12 and no such row yet, it appends one, marks it, and posts it with 箱 and 12.
void TItem_HpdanEdit2::WritePackingUnit()
{
    TItem_Hpdan *list = goodsList();
    if (!list)
        return;
    TDataSetQm *units = list->SQLUnit;
    // 1, 2
    const QString base = DBComboBoxUnit->currentText().trimmed();
    const QString pack = DBComboBoxUnitStaple->currentText().trimmed();
    bool number = false;
    double rate = DBNUmberEditQmUnitRate->text().trimmed().toDouble(&number);
    // Text that is no number counts as 1, so an empty rate passes. A typed 0 is a number and is
    // refused below when a packing unit is named.
    if (!number)
        rate = 1;
    // 3
    if (base == pack)
        RaiseMsg(QStringLiteral("基本本单位与包装单位不能相同!"));
    // 4
    if (!pack.isEmpty() && rate == 0) {
        MsgBox(QStringLiteral("包装单位比率不能为零!"), ui::MB_ICONERROR);
        // The user has seen the message by now; the exception is what keeps the caller from going
        // on with the post.
        throw ui::EAbort();
    }
    if (!units->Active())
        return;
    // 5, 6
    const bool found = units->Locate(QStringLiteral("UnitStaple"), db::Variant(true));
    if (pack.isEmpty()) {
        // An emptied packing unit means the goods has none, so its row is removed.
        if (found)
            units->Delete();
        return;
    }
    if (!found) {
        // The mark is set at once, because it is how this row is found again on the next load or
        // write.
        units->Append();
        list->Unit.UnitStaple->setValue(db::Variant(true));
    }
    // 7
    if (units->State() != db::DataSetState::Edit && units->State() != db::DataSetState::Insert)
        units->Edit();
    // The name is written only when it differs, with its field events suspended until the end of
    // this block, so the handlers for a typed unit name do not run.
    if (list->Unit.UnitName->asString() != pack) {
        db::FieldEventSuspend quiet(*list->Unit.UnitName);
        list->Unit.UnitName->setAsString(pack);
    }
    if (list->Unit.UnitRate->asFloat() != rate)
        list->Unit.UnitRate->setAsFloat(rate);
    units->Post();
}
