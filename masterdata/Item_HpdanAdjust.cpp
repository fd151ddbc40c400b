// The goods list's batch price page: one price of every unit of every goods
// record in the list set from another price of the same unit by one step,
// and one discount for all the list's goods; each is one call of the server,
// which changes all rows or none.
#include "masterdata/Item_HpdanFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/edits/QmLabel.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QScopeGuard>

namespace {

using Form = TItem_Hpdan;
// Fixes the form type, so that the tables below name only the member that receives each widget.
template<auto M> constexpr kit::Make<Form> into = kit::into<M, Form>;

// One row per field, optionally with a caption. The two rows without a caption continue the line,
// so that it reads as a formula: price, equals, price, operation, value.
const kit::FieldRow<Form> kAdjust[] = {
    {"QmLabel51", "调整的价格", kit::plain<TQmLabel, Form>, "DBComboBoxQmPrice1", into<&Form::DBComboBoxQmPrice1>, nullptr, 0, 0, 0, 0},
    {"QmLabel52", "等于（=）", kit::plain<TQmLabel, Form>, "DBComboBoxQmPrice2", into<&Form::DBComboBoxQmPrice2>, nullptr, 0, 0, 0, 1},
    {nullptr, nullptr, nullptr, "DBComboBoxChangeType", into<&Form::DBComboBoxChangeType>, nullptr, 0, 0, 0, 2},
    {nullptr, nullptr, nullptr, "DBNUmberEditChangeValue", into<&Form::DBNUmberEditChangeValue>, nullptr, 0, 0, 0, 3},
    {"QmLabel1", "保留小数位", kit::plain<TQmLabel, Form>, "DBNumEditScale", into<&Form::DBNumEditScale>, nullptr, 0, 0, 0, 4},
    {"QmLabelAdjDiscount", "货品折扣", kit::plain<TQmLabel, Form>, "DBNumEditDiscount", into<&Form::DBNumEditDiscount>, nullptr, 1, 0, 0, 3},
};
const kit::ButtonRow<Form> kAdjustButtons[] = {
    {"QmBtnAdjustPrice", "开始调价", into<&Form::QmBtnAdjustPrice>, kit::NotDefault},
    {"QmBtnAdjustDiscount", "调整折扣", into<&Form::QmBtnAdjustDiscount>, kit::NotDefault},
};

// The unit prices a step reads and writes.
const QString kPriceTexts = QStringLiteral("参考进价;零售价;销售价1;销售价2;销售价3;销售价4;销售价5;最低销价;最高销价;促销单价;会员价");
// Must keep the same order and count as kPriceTexts, as the two lists are paired by position: the
// second key d_sj0 belongs to the second text 零售价. A price added to one list has to be added to
// the other at the same place.
const QString kPriceKeys = QStringLiteral("d_jh;d_sj0;d_sj1;d_sj2;d_sj3;d_sj4;d_sj5;d_sjdn;d_sjup;d_cxdj;d_sjmember");

}  // namespace

void TItem_Hpdan::setupAdjustPrice()
{
    auto *grid = new QGridLayout(TabSheetAdjustPrice);
    // Creates the widgets and stores them in the form's members, so it has to come before the
    // lines that use the boxes.
    kit::Fields(*this, kAdjust, kit::Cells{TabSheetAdjustPrice, grid}, nullptr);
    auto *buttons = new QHBoxLayout;
    kit::Buttons(*this, kAdjustButtons, {TabSheetAdjustPrice, buttons});
    buttons->addStretch(1);
    // The buttons take grid row 2 below the fields; the stretch on row 3 and column 10 soaks up
    // spare space and keeps the fields together at the top left.
    grid->addLayout(buttons, 2, 0, 1, 10);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(10, 1);
    // Choices only: nothing typed stands for a price or an operation.
    for (TDBComboBoxQm *prices : {DBComboBoxQmPrice1, DBComboBoxQmPrice2}) {
        prices->setEditable(false);
        SetComboPickList(prices, kPriceTexts, kPriceKeys);
    }
    DBComboBoxChangeType->setEditable(false);
    // The key of the chosen sign is what the server receives, so "乘" is sent as "*".
    SetComboPickList(DBComboBoxChangeType, QStringLiteral("加;减;乘;除"), QStringLiteral("+;-;*;/"));
    QmBtnAdjustPrice->OnClick = [this](QObject *s) { QmBtnAdjustPriceClick(s); };
    QmBtnAdjustDiscount->OnClick = [this](QObject *s) { QmBtnAdjustDiscountClick(s); };
    // Ties the show handler to the tab change, so it runs each time this page becomes the current
    // one.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == TabSheetAdjustPrice)
            TabSheetAdjustPriceShow(TabSheetAdjustPrice);
    });
}

void TItem_Hpdan::adjustPriceDefaults()
{
    // No target until one is chosen.
    DBComboBoxQmPrice1->setCurrentIndex(-1);
    // Finds the position by key and not by a fixed number, so the default source stays d_sj0 if
    // the price list is reordered. It is position 1 at present.
    DBComboBoxQmPrice2->setCurrentIndex(kPriceKeys.split(u';').indexOf(QStringLiteral("d_sj0")));
    DBComboBoxChangeType->setCurrentIndex(0);
}

int TItem_Hpdan::priceDecimals() const
{
    // The size of the purchase price field serves as the number of decimals; 4 is the fallback
    // while the list is closed or lacks that field.
    const db::Field *price = SqlItem->Active() ? SqlItem->FindField(QStringLiteral("D_JH")) : nullptr;
    return price ? price->size() : 4;
}

void TItem_Hpdan::TabSheetAdjustPriceShow(QObject *)
{
    // Sets the decimals again on each visit to the page, replacing an earlier entry. With a closed
    // list the entry is left as it is.
    if (SqlItem->Active())
        DBNumEditScale->setText(QString::number(priceDecimals()));
}

// Returns the keys of all goods in the list joined by semicolons, for example "a;b;c" for three
// rows, or an empty text for none. Open edits and unsaved changes are settled first, because the
// server call works on stored rows and would otherwise miss them.
QString TItem_Hpdan::listedGoods()
{
    SqlItem->CheckBrowseMode();
    if (SqlItem->ModifiEx())
        SqlItem->ApplyUpdatesEx(false, false);
    QStringList keys;
    keys.reserve(SqlItem->RecordCount());
    const int guid = Row.IdenGuid->index();
    // Reads each row through its bookmark instead of stepping the current record through the list.
    for (int i = 0; i < SqlItem->RecordCount(); ++i)
        keys << SqlItem->valueAt(SqlItem->BookmarkAt(i), guid).toString();
    return keys.join(u';');
}

void TItem_Hpdan::afterBatch()
{
    // The server has changed the rows behind the datasets, so goods and units are both read again;
    // the unit set only if it is open. The list then stands on its first row.
    SqlItem->Refresh();
    if (SQLUnit->Active())
        SQLUnit->Refresh();
    SqlItem->First();
}

void TItem_Hpdan::QmBtnAdjustPriceClick(QObject *)
{
    // 1
    const QString target = DBComboBoxQmPrice1->Value();
    // The target has no default, so it must be chosen on purpose before prices can be overwritten.
    if (target.isEmpty()) {
        MsgBox(QStringLiteral("Item_Hpdan12"), ui::MB_ICONERROR);
        DBComboBoxQmPrice1->setFocus();
        return;
    }
    // 2
    const QString source = DBComboBoxQmPrice2->Value().trimmed();
    const QString op = DBComboBoxChangeType->Value();
    bool number = false;
    // Parsing fails for a blank entry too, so a forgotten value is reported and not taken as 0.
    // The decimal sign must be a point: "1.5" is accepted, "1,5" is not.
    const double operand = DBNUmberEditChangeValue->text().trimmed().toDouble(&number);
    if (!number) {
        DBNUmberEditChangeValue->setFocus();
        RaiseMsg(QStringLiteral("Item_Hpdan13"));
    }
    // 3
    bool given = false;
    int decimals = DBNumEditScale->text().trimmed().toInt(&given);
    // Tests whether a number was given, not whether it is 0, so a typed 0 does mean whole numbers.
    if (!given)
        decimals = priceDecimals();
    // 4
    if (MsgBoxFmt(QStringLiteral("Item_Hpdan14"), {DBComboBoxQmPrice1->currentText(), QString::number(SqlItem->RecordCount())},
                  ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
        != ui::IDYES)
        return;
    // 5 One call: the server sets every unit of every listed goods record or none.
    const QString goods = listedGoods();
    // The parameters are bound by position: target, source, sign, value, decimals, goods. Raising
    // d_sj1 to 1.1 times d_sj0 with 2 decimals sends d_sj1, d_sj0, *, 1.1, 2 and the key list. The
    // list is collected only after the user agrees, so a refusal does not save pending edits.
    ExecSQL(QStringLiteral("Execute QmHpdanAdjustPrice :P1, :P2, :P3, :P4, :P5, :P6"),
            {target, source, op, operand, decimals, goods});
    afterBatch();
}

// A blank discount is turned into 0 before the question, so the user confirms the value that will
// be sent. "No" is the default answer, and nothing is saved or sent before "Yes".
void TItem_Hpdan::QmBtnAdjustDiscountClick(QObject *)
{
    // 1
    if (DBNumEditDiscount->text().trimmed().isEmpty())
        DBNumEditDiscount->setText(QStringLiteral("0"));
    // 2
    if (MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {QmBtnAdjustDiscount->text() + u' ' + DBNumEditDiscount->text()},
                  ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
        != ui::IDYES)
        return;
    // 3
    const QString goods = listedGoods();
    ExecSQL(QStringLiteral("Execute QmHpdanAdjustDiscount :P1, :P2"), {DBNumEditDiscount->text().trimmed().toDouble(), goods});
    afterBatch();
}
