/*
 * Handles the receipt of money from customers on top of the payment bill in TBillPayFx. Side()
 * hands the base the captions, aliases and conditions of the sales side, while the overrides run
 * the base handler first and then add their own part. What is added is the customer's deposit and
 * its offset, a link to orders, and a limit on how long a stored receipt may be changed. The
 * offsets and SaveChecks share the header figures: an offset is capped by the sum of the lines,
 * and saving demands that money and offsets add up to that sum.
 */
#include "trade/BillXsPayFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/edits/QmLabel.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/SelectDataFr.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "documents/QmBillPower.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/ui/MessageBox.h"
#include "trade/MoneyLists.h"
#include "trade/PayLastVariables.h"
#include "core/QmPubUtilsNum.h"
#include "core/SysPublicReport.h"

#include <QLabel>

namespace {

using X = TBillXsPay;
using kit::into;
using kit::plain;

const kit::FieldRow<X> kDeposit[] = {
    {"QmLabelSub", "未冲预收订金", into<&X::QmLabelSub>, "DBEditSub", into<&X::DBEditSub>, "J_Sub", 2, 90, kit::Display},
};

const kit::FieldRow<X> kDepositOffset[] = {
    {"QmLabelFkSubDec", "冲减预收订金", into<&X::QmLabelFkSubDec>, "DBEditFkSubDec", into<&X::DBEditFkSubDec>, "J_FkSubDec", 0, 90},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkPsRequi", "调配货订单", into<&X::QmBtnLinkPsRequi>},
};

// The filter has no data field, hence the nullptr; its choice is applied by FilterByHandler when
// the browse list is queried. Its label is created without being kept in a member.
const kit::FieldRow<X> kBrowseFilters[] = {
    {"QmLabelQryYwbh", "经手人&Y", plain<QLabel>, "DBLookupComboboxQryYwbh", into<&X::DBLookupComboboxQryYwbh>, nullptr},
};

// A figure of the header or the current line, as a message box shows it.
QString shown(const db::Variant &v)
{
    // A null value shows as a bare "@", which tells it apart from a zero.
    return QStringLiteral("@") + (v.isNull() ? QString() : v.toString());
}

}  // namespace

TBillXsPay::TBillXsPay(QWidget *owner) : TBillPayFx(owner)
{
    setObjectName(QStringLiteral("BillXsPay"));
    setWindowTitle(QStringLiteral("销售收款单"));
    SqlMaster->setQmAlias(QStringLiteral("XSSK"));
    SqlDetail->setQmAlias(QStringLiteral("XSSKMX"));
}

void TBillXsPay::SetupUi()
{
    TBillPayFx::SetupUi();
    kit::Places places = BillPlaces();
    kit::Fields(*this, kDeposit, places.header, places.source);
    kit::Fields(*this, kDepositOffset, places.footer, places.source);
    kit::Buttons(*this, kButtons, places.buttons);
    kit::Fields(*this, kBrowseFilters, BrowsePlace(), nullptr);
    // The click handlers can be set only here, after the kit calls above have created the widgets
    // and filled the member pointers.
    QmBtnLinkPsRequi->OnClick = [this](QObject *s) { QmBtnLinkPsRequiClick(s); };
    QmLabelFkSubDec->OnClick = [this](QObject *) {
        if (editable())
            DepositOffset();
    };
    // What the bill holds against what the window shows, for the one who
    // looks into a receipt that does not add up.
    QmLabelFkJEPaySum->OnClick = [this](QObject *) {
        // Shown only when the lines are open, there is a current one and its old value is not
        // null; otherwise the click does nothing.
        const db::Field *settled = SqlDetail->Active() ? SqlDetail->FindField(QStringLiteral("J_FKJE")) : nullptr;
        if (settled && !SqlDetail->IsEmpty() && !settled->oldValue().isNull())
            MsgBox(shown(settled->oldValue()));
    };
    // Text of the box on the left of "===", text of the header field on the right; different
    // halves mean the window does not show what the bill holds.
    QmLabelAccName->OnClick = [this](QObject *) {
        MsgBox(QStringLiteral("@") + DBLookupComboboxAccName->currentText() + QStringLiteral("===")
                   + Head.AccName.text(),
               ui::MB_ICONERROR);
    };
    QmLabelSub->OnClick = [this](QObject *) { MsgBox(shown(db::Variant(Head.J_Advance.num()))); };
}

void TBillXsPay::FormCreate(QObject *Sender)
{
    // Zero or less means no limit here, and the date stays open to the user.
    BillXSPayEditDays = ReceiptEditDays(Session().Locale.LoginUserID);
    // A user held to a number of days dates his receipts today.
    if (BillXSPayEditDays > 0)
        DBDateTimeEditNDate->setReadOnlyDe(true);
    TBillPayFx::FormCreate(Sender);
    ListHandlers(DBLookupComboboxQryYwbh);
}

const TBillPayFx::TPaySide &TBillXsPay::Side() const
{
    // Static because a reference is returned, which must outlive the call. The entries of types
    // and typeKeys belong together by position, so 预收订金, third in the list, has key 5; a change to
    // one list needs the same change in the other. These keys are the numbers that IsAdvanceType,
    // offset and SaveChecks test.
    static const TPaySide side{
        .partnerCaption = "客户&G",
        .warehouseCaption = "仓库&R",
        .partnerSource = "KhdanEx",
        .partnerAlias = "KhdanSelect",
        .types = "应收款;预收款;预收订金;预收冲应收;预收订金冲应收",
        .typeKeys = "0;1;5;2;6",
        .items = "Khysmx",
        .excludedKinds = "5, 6",
        .itemMemo = "BZ_Khysmx",
        .lineMemo = "BZ_XSSKMX",
        .returnPrefix = "XT",
        .advanceTerm = true,
        .overSettledKey = "#BillXSPay9",
        .methodOption = "DeXsFkfs",
        .verb = "收",
        .typeTwoRefusal = "新版本软件收款类型请不要再使用:",
        .itemsAlias = "QyXSNotFkEnd",
        .itemsCondition = "(Khysmx.BillType=0 or Khysmx.NDate>=%1) and Khysmx.ItemBh=%2",
        .ordersAlias = "QyXSSkOrder",
        .ordersCondition = "XSOrder.NDate>=%1  and XSOrder.ItemBh=%2",
        .orderMemo = "BZ_XSOrder",
        .categoryOption = "BillXSPayHPType",
        .linkCaptions = {"BillXsPay3A", "BillXsPay3B"},
        .numberTitles = {"BillXsPay2A", "BillXsPay2B"},
        .advanceHidden = "J_JELosSUM;J_JETH;J_FkAdvanceDec;J_JEWF;J_FkLos",
        .typeResets = "J_FkAdvanceDec;J_FkSubDec;J_FkLosSum;J_FkAdvance",
        .partnerHint = "BillXsPay5",
        .buttonsFollowReadOnly = true,
    };
    return side;
}

bool TBillXsPay::IsAdvanceType(int type) const
{
    return type == 1 || type == 5;
}

// Only a receivable receipt offsets advances and deposits, each never more
// than its lines settle (though both together may be more).
void TBillXsPay::offset(const char *field, const char *available)
{
    // With lines of 500 and 800 available the field becomes 500; with 300 available it becomes
    // 300. For another receipt type or a negative line sum the field keeps its value, but
    // PaymentRule still runs.
    const double lines = header("J_FkJESUM");
    if (noType() == 0 && lines >= 0)
        setHeader(field, qMin(header(available), lines));
    PaymentRule();
}

void TBillXsPay::AdvanceOffset()
{
    offset("J_FkAdvanceDec", "J_Advance");
}

void TBillXsPay::DepositOffset()
{
    offset("J_FkSubDec", "J_Sub");
}

void TBillXsPay::QmBtnLinkPsRequiClick(QObject *Sender)
{
    // A partner still being typed has to reach the header first, or the check and the order query
    // below would use the old one.
    PostActiveEditor();
    const QString partner = Head.ItemBh.trimmed();
    if (partner.isEmpty())
        RaiseMsg(QStringLiteral("#QmBillData_Validkhbh"));
    // Orders are linked only to a receipt of type 1 (预收款); with other types, 5 included, the
    // button does nothing.
    if (noType() != 1)
        return;
    TSelectForm *dialog = SelectDataChosen(Sender ? Sender : QmBtnLinkPsRequi, QStringLiteral("QyXSSKPsRequisition"),
                                           QStringLiteral("XSOrder.itembh=") + SQLQuote(partner), true);
    if (!dialog || dialog->SqlItem->IsEmpty())
        return;
    // Must come before the marks are read, so that a user who marked nothing still gets the row he
    // stands on.
    dialog->MarkCurrentWhenNoneMarked();
    LinkRows(*dialog->SqlItem, dialog->DBGridQm1->marks());
    // The rows have been taken by now, so a closed dialog is released; one that is still visible
    // is left alone.
    if (!dialog->isVisible())
        dialog->deleteLater();
}

// A stored receipt is no longer changed once the user's days for it are
// over, counted from the day it is dated.
void TBillXsPay::QmEventCheckReadOnly(QObject *Sender, bool &vReadOnly)
{
    TBillPayFx::QmEventCheckReadOnly(Sender, vReadOnly);
    if (vReadOnly || !SqlMaster->Active() || SqlMaster->IsEmpty() || HeaderIsNewRow())
        return;
    // The old value of the date is tested, so typing a later date into the receipt does not lift
    // the lock.
    if (ReceiptEditDaysOver(BillXSPayEditDays, Head.NDate->oldValue())) {
        vReadOnly = true;
        QmEvent->QmReadOnly = true;
    }
}

QString TBillXsPay::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString where = TBillPayFx::QmQueryExpGetWhereEx(Sender);
    // The handler filter is applied by this call and is not part of the returned condition, which
    // stays that of the base.
    if (BrowseNarrowed(Sender))
        FilterByHandler(DBLookupComboboxQryYwbh);
    return where;
}

void TBillXsPay::SaveChecks(int type)
{
    // A receivable receipt without money cannot leave a new advance for the customer.
    if (type == 0 && header("J_FkJEPay") == 0 && header("J_FkAdvance") != 0)
        RaiseMsg(QStringLiteral("#BillXsPay1"));
    const double lines = header("J_FkJESUM");
    // Lines of 500 pass with 200 paid, 250 from advances and 50 from deposits; 199.99 paid is
    // refused. The sums are doubles, so they are compared within half a cent and not for equality.
    if ((type == 0 || type == 6)
        && qAbs(lines - (header("J_FkJEPay") + header("J_FkAdvanceDec") + header("J_FkSubDec"))) >= 0.005)
        RaiseMsg(QStringLiteral("#BillXSPay6"));
    // An advance or deposit may be saved without lines, whatever its amount; once it has lines,
    // the money must equal their sum.
    if (IsAdvanceType(type) && !SqlDetail->IsEmpty() && qAbs(header("J_FkJEPay") - lines) >= 0.005)
        RaiseMsg(QStringLiteral("#BillXsPay7"));
}

QString TBillXsPay::QmSelectBoxMasterGetWhereEx(QObject *Sender)
{
    // Adds the session's restriction on customers to the base condition, so the picker offers only
    // partners that meet both.
    return JoinConditions(TBillPayFx::QmSelectBoxMasterGetWhereEx(Sender), CustomerPartnerCondition(Session()));
}

void TBillXsPay::QmEventReportLoadAfter(QObject *Sender)
{
    TBillPayFx::QmEventReportLoadAfter(Sender);
    TSysPublicReport *rpt = Services().Report();
    const std::optional<double> dueLast = SetPayLastVariables(rpt, "GetXSPayLast", *SqlMaster, 0);
    // Without an earlier balance J_DueSUM is not set. With 1000 due, 300 received and 50 as new
    // advance it becomes 650.
    if (!dueLast || !rpt)
        return;
    // What the customer still owes after this receipt: the money received
    // and the new advance both come off.
    rpt->RMReportQm1.report.setVariable(
        QString(), QStringLiteral("J_DueSUM"),
        FloatToStr(RoundDec(*dueLast - header("J_FkJEPay") - header("J_FkAdvance"), 2)));
}
