/*
 * Edits one member card type in a dialog whose controls are bound to the current row of
 * DataSourceItem. The points check box decides whether the three points boxes can be typed in;
 * that state is set when the window shows and again at each click. On OK the spending step is
 * corrected before the base class takes over the saving.
 */
#include "retail/Item_KhVipCardTypeEditFr.h"

#include "documents/QmItemDataFx.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "documents/WindowKit.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

#include <QGridLayout>
#include <QLabel>

namespace {

using Form = TItem_KhVipCardTypeEdit;
using kit::plain;
template<auto M> constexpr kit::Make<Form> into = kit::into<M, Form>;

// The last column places a pair in the left (0) or right (1) half of its grid row. Check boxes
// have no label entry, as they carry their own caption.
const kit::FieldRow<Form> kFields[] = {
    {"LabelItembh", "会员类型", into<&Form::LabelItembh>, "DBEditItembh", into<&Form::DBEditItembh>, "Itembh", 0, 0, 0, 0},
    {"LabelDiscountType", "优惠方式", into<&Form::LabelDiscountType>, "DBComboBoxDiscountType",
     into<&Form::DBComboBoxDiscountType>, "DiscountType", 0, 0, 0, 1},
    {"LabelDisCount", "折扣%", into<&Form::LabelDisCount>, "DBEditDisCount", into<&Form::DBEditDisCount>, "DisCount", 1, 0, 0, 0},
    {nullptr, "停用此类卡", nullptr, "DBCheckBoxStopUse", into<&Form::DBCheckBoxStopUse>, "StopUse", 1, 0, 0, 1},
    {nullptr, "使用积分管理", nullptr, "DBCheckBoxIsUseJf", into<&Form::DBCheckBoxIsUseJf>, "IsUseJf", 2, 0, 0, 0},
    {nullptr, "默认", nullptr, "DBCheckBoxDefaID", into<&Form::DBCheckBoxDefaID>, "DefaID", 2, 0, 0, 1},
    {"LabelJfJeWhen", "每消费", into<&Form::LabelJfJeWhen>, "DBEditJfJeWhen", into<&Form::DBEditJfJeWhen>, "JfJeWhen", 3, 0, 0, 0},
    {"LabelJfAddStep", "元，增加积分", into<&Form::LabelJfAddStep>, "DBEditJfAddStep", into<&Form::DBEditJfAddStep>,
     "JfAddStep", 3, 0, 0, 1},
    {"LabelJfJeBegin", "积分时最小消费额", into<&Form::LabelJfJeBegin>, "DBEditJfJeBegin", into<&Form::DBEditJfJeBegin>,
     "JfJeBegin", 4, 0, 0, 0},
    {nullptr, "发卡后需审核才能使用", nullptr, "DBCheckBoxNeedAuditing", into<&Form::DBCheckBoxNeedAuditing>, "NeedAuditing",
     4, 0, 0, 1},
    {"LabelDiscount5", "促销折扣%", into<&Form::LabelDiscount5>, "DBEditDiscount5", into<&Form::DBEditDiscount5>, "Discount5",
     5, 0, 0, 0},
    {"LabelDiscount6", "特价折扣%", into<&Form::LabelDiscount6>, "DBEditDiscount6", into<&Form::DBEditDiscount6>, "Discount6",
     5, 0, 0, 1},
    {"LabelDiscountBirth", "生日折扣%", into<&Form::LabelDiscountBirth>, "DBEditDiscountBirth", into<&Form::DBEditDiscountBirth>,
     "DiscountBirth", 6, 0, 0, 0},
    {"LabelBirthdayBefore", "生日之前天数", into<&Form::LabelBirthdayBefore>, "DBEditBirthdayBefore",
     into<&Form::DBEditBirthdayBefore>, "BirthdayBefore", 7, 0, 0, 0},
    {"LabelBirthdayAfter", "生日之后天数", into<&Form::LabelBirthdayAfter>, "DBEditBirthdayAfter",
     into<&Form::DBEditBirthdayAfter>, "BirthdayAfter", 7, 0, 0, 1},
};

}  // namespace

TItem_KhVipCardTypeEdit::TItem_KhVipCardTypeEdit(QWidget *owner) : TQmItemEdit(owner)
{
    setWindowTitle(QStringLiteral("会员类型"));
}

void TItem_KhVipCardTypeEdit::SetupUi()
{
    TQmItemEdit::SetupUi();
    auto *grid = new QGridLayout(QmPanelClient);
    // Unlike a free entry form, these controls get a data source, so typing goes into the row
    // itself.
    kit::Fields(*this, kFields, kit::Cells{QmPanelClient, grid}, DataSourceItem);
    DBComboBoxDiscountType->addItems({QStringLiteral("固定的折扣"), QStringLiteral("会员折上折"), QStringLiteral("会员价消费")});
    // Captions and keys pair by position, and the keys are not in numeric order: the fixed
    // discount stores 2, the discount on top of a discount 0 and the member price 1. Reordering
    // one list alone would save the wrong kind.
    DBComboBoxDiscountType->KeyItems = {QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1")};
    // The clicked signal comes from the user only, not when the bound field sets the box. FormShow
    // therefore makes the first call itself.
    connect(DBCheckBoxIsUseJf, &QCheckBox::clicked, this, [this] { DBCheckBoxIsUseJfClick(DBCheckBoxIsUseJf); });
}

void TItem_KhVipCardTypeEdit::FormShow(QObject *Sender)
{
    TQmItemEdit::FormShow(Sender);
    // Comes after the base class, so that the box already shows the row's value when it is read.
    DBCheckBoxIsUseJfClick(DBCheckBoxIsUseJf);
}

// Locks or opens the points boxes from the check box as shown, not from the field. Values already
// in them stay when points are switched off.
void TItem_KhVipCardTypeEdit::DBCheckBoxIsUseJfClick(QObject *)
{
    const bool points = DBCheckBoxIsUseJf->isChecked();
    for (TDBNumberEditQm *e : {DBEditJfJeWhen, DBEditJfAddStep, DBEditJfJeBegin}) {
        e->setReadOnlyDe(!points);
        e->setReadOnly(!points);  // the number edit's own flag lifts only with its field's next show
    }
}

// Completes the row before the base handler runs, since a later correction would miss the save.
void TItem_KhVipCardTypeEdit::QmBtnOkClick(QObject *Sender)
{
    if (db::DataSet *ds = DataSourceItem->dataSet(); ds && ds->Active()) {
        // Brings over the text of the box that still has the focus; pressing OK by key would
        // otherwise leave the last typed value out of the check below.
        UpdateActiveControlData(this);
        // A missing or zero spending step becomes 1, which keeps it usable as a divisor. With 10
        // points to add, an empty step then means 10 points for each 1 spent. This applies whether
        // or not the type keeps points.
        if (db::Field *step = ds->FindField(QStringLiteral("JfJeWhen")); step && (step->isNull() || step->asFloat() == 0)) {
            // The row has to be in edit state before a field can be set.
            ds->Edit();
            step->setValue(db::Variant(1.0));
        }
    }
    TQmItemEdit::QmBtnOkClick(Sender);
}
