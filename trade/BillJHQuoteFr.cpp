// The purchase inquiry: its delivery date into the lines and its pause.

#include "trade/BillJHQuoteFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmDataSetFx.h"
#include "core/QmApplicationFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsDate.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"

#include <QLabel>

namespace {

using X = TBillJHQuote;
using kit::into;
using kit::plain;

// Rows with into put the built widget in the named member, while plain ones leave no pointer
// behind. FormShow and the date click use LabelEditEnddate, QmLabelzk and their editors through
// those members, so these rows can't become plain.
const kit::FieldRow<X> kHeader[] = {
    {"LabelEditEnddate", "交货日期", into<&X::LabelEditEnddate>, "DBDATETimeEditEndDate", into<&X::DBDATETimeEditEndDate>, "enddate", 1, 110},
    {"QmLabelzk", "折扣%", into<&X::QmLabelzk>, "DBNUmberEditQmzk", into<&X::DBNUmberEditQmzk>, "zk", 1, 60},
    {"QmLabelDue", "已欠款", plain<QLabel>, "DBEditDue", into<&X::DBEditDue>, "j_duesum", 2, 100, kit::Display},
};

const kit::FieldRow<X> kFooter[] = {
    {"QmLabelPriceType", "默认价格:", plain<QLabel>, "DBComboBoxPriceType", into<&X::DBComboBoxPriceType>, "PriceTypeJH"},
    {nullptr, "暂停执行", nullptr, "DBCheckBoxRunCancel", into<&X::DBCheckBoxRunCancel>, "runcancel"},
};

}  // namespace

TBillJHQuote::TBillJHQuote(QWidget *owner) : TQmBillOrder(owner)
{
    setObjectName(QStringLiteral("BillJHQuote"));
    setWindowTitle(QStringLiteral("采购询价单"));
    UseBillTables(QStringLiteral("JhQuote"), Partner::Supplier, false);
    QmSelectBoxDetail->QmAlias = QStringLiteral("HpdanGys");
}

void TBillJHQuote::SetupUi()
{
    TQmBillOrder::SetupUi();
    QmLabelItembh->setText(QStringLiteral("供应商&G"));
    QmLabelQryItemBh->setText(QStringLiteral("供应商"));
    QmLabelYwbh->setText(QStringLiteral("业务员"));
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = kFooter});
    // Hooked after kit::Build, since the label's pointer is null until the header row has been
    // built.
    ui::OnLeftClick(LabelEditEnddate, [this] { LabelEditEnddateClick(LabelEditEnddate); });
}

void TBillJHQuote::FormShow(QObject *Sender)
{
    TQmBillOrder::FormShow(Sender);
    QmLabelzk->setVisible(Session().App.PiBillJHDiscount);
    // isVisibleTo tells whether the label would show once the form does; isVisible would still be
    // false while the form is not on screen and would hide the editor wrongly.
    DBNUmberEditQmzk->setVisible(QmLabelzk->isVisibleTo(this));
}

void TBillJHQuote::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Bound before the base handler runs, so that anything it sets off in this form can already
    // read Head.
    Head.Bind(*SqlMaster);
    TQmBillOrder::SqlMasterAfterOpen(DataSet);
}

void TBillJHQuote::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillOrder::SqlMasterNewRecord(DataSet);
    // Set after the base call, so this default has the last word. The delivery date starts as the
    // login day at midnight; with no valid login date it stays as the base left it.
    if (Session().Locale.LoginDate.isValid())
        Head.EndDate.set(QDateTime(Session().Locale.LoginDate.date(), QTime(0, 0)));
}

void TBillJHQuote::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillOrder::SqlDetailNewRecord(DataSet);
    TakeOrderDefaults();
}

// The pause flag is read only once the master is open and holds a record; otherwise the bill
// counts as not paused and the label is hidden.
void TBillJHQuote::QmEventUpdateState(QObject *Sender)
{
    TQmBillOrder::QmEventUpdateState(Sender);
    // Only the pause shows here, and only on the edit page.
    const bool paused = SqlMaster->Active() && !SqlMaster->IsEmpty() && Head.runcancel.flag();
    QmLabelStateEx->setText(GetLangText(QStringLiteral("QmBillData_RunCancel")));
    QmLabelStateEx->setStyleSheet(QStringLiteral("color: red"));
    QmLabelStateEx->setVisible(paused && EditPageActive());
}


// Copies the header's delivery date to the lines after a question. It works on the date as it
// stands in the field, not on text in the editor.
void TBillJHQuote::LabelEditEnddateClick(QObject *)
{
    const db::Field &date = *Head.EndDate;
    // A null date stops here, so a click can't put an empty date over the dates in the lines.
    if (DBDATETimeEditEndDate->isReadOnly() || date.isNull())
        return;
    // The second button, No, is the default, so a hasty Enter leaves the lines' own dates alone.
    if (MsgBoxFmt(QStringLiteral("BillCgQuote_EndDate"), {DateToStrStd(date.value().toQDateTime())},
                  ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
        == ui::IDNO)
        return;
    ApplyToLines("EndDate", date.value());
}
