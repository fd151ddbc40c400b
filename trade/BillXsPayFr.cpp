#include "trade/BillXsPayFr.h"

#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "trade/MoneyLists.h"
#include "trade/PayLastVariables.h"
#include "core/QmPubUtilsNum.h"
#include "core/SysPublicReport.h"

TBillXsPay::TBillXsPay(QWidget *owner) : TBillPayFx(owner)
{
    setObjectName(QStringLiteral("BillXsPay"));
    setWindowTitle(QStringLiteral("销售收款单"));
    SqlMaster->setQmAlias(QStringLiteral("XSSK"));
    SqlDetail->setQmAlias(QStringLiteral("XSSKMX"));
}

const TBillPayFx::TPaySide &TBillXsPay::Side() const
{
    static const TPaySide side{
        .partnerCaption = "客户&G",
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

// Only a receivable receipt offsets advances, and never more than its lines settle.
void TBillXsPay::AdvanceOffset()
{
    const double lines = header("J_FkJESUM");
    if (noType() == 0 && lines >= 0)
        setHeader("J_FkAdvanceDec", qMin(header("J_Advance"), lines));
    PaymentRule();
}

void TBillXsPay::SaveChecks(int type)
{
    if (type == 0 && header("J_FkJEPay") == 0 && header("J_FkAdvance") != 0)
        RaiseMsg(QStringLiteral("#BillXsPay1"));
    const double lines = header("J_FkJESUM");
    if ((type == 0 || type == 6)
        && qAbs(lines - (header("J_FkJEPay") + header("J_FkAdvanceDec") + header("J_FkSubDec"))) >= 0.005)
        RaiseMsg(QStringLiteral("#BillXSPay6"));
    if (IsAdvanceType(type) && !SqlDetail->IsEmpty() && qAbs(header("J_FkJEPay") - lines) >= 0.005)
        RaiseMsg(QStringLiteral("#BillXsPay7"));
}

QString TBillXsPay::QmSelectBoxMasterGetWhereEx(QObject *Sender)
{
    return JoinConditions(TBillPayFx::QmSelectBoxMasterGetWhereEx(Sender), CustomerPartnerCondition());
}

void TBillXsPay::QmEventReportLoadAfter(QObject *Sender)
{
    TBillPayFx::QmEventReportLoadAfter(Sender);
    const std::optional<double> dueLast = SetPayLastVariables("GetXSPayLast", *SqlMaster, 0);
    if (!dueLast || !SysPublicReport)
        return;
    // What the customer still owes after this receipt: the money received
    // and the new advance both come off.
    SysPublicReport->RMReportQm1.report.setVariable(
        QString(), QStringLiteral("J_DueSUM"),
        FloatToStr(RoundDec(*dueLast - header("J_FkJEPay") - header("J_FkAdvance"), 2)));
}
