#include "trade/BillXsPayFr.h"

#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "trade/MoneyLists.h"

TBillXsPay::TBillXsPay(QWidget *owner) : TBillPayFx(owner)
{
    setObjectName(QStringLiteral("BillXsPay"));
    setWindowTitle(QStringLiteral("销售收款单"));
    SqlMaster->setQmAlias(QStringLiteral("XSSK"));
    SqlDetail->setQmAlias(QStringLiteral("XSSKMX"));
}

const TBillPayFx::TPaySide &TBillXsPay::Side() const
{
    static const TPaySide side{"客户&G", "KhdanEx", "KhdanSelect", "应收款;预收款;预收订金;预收冲应收;预收订金冲应收",
                               "0;1;5;2;6", "Khysmx", "5, 6", "BZ_Khysmx", "BZ_XSSKMX", "XT", true, "#BillXSPay9",
                               "DeXsFkfs", "收", "新版本软件收款类型请不要再使用:"};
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
