/*
 * Gives the shared payment bill in TBillPayFx its supplier side. The constructor names the master
 * and detail aliases, Side() hands the base one table of aliases, SQL conditions, option names and
 * captions, and the other overrides hold the rules that depend on the payment type. AdvanceOffset
 * writes J_FkAdvanceDec from the lines' sum, and SaveChecks later sets the amount paid against
 * that same field, so a change to one calculation has to be matched in the other.
 */
#include "trade/BillJHPayFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"

#include <QLabel>

TBillJHPay::TBillJHPay(QWidget *owner) : TBillPayFx(owner)
{
    setObjectName(QStringLiteral("BillJHPay"));
    setWindowTitle(QStringLiteral("采购付款单"));
    SqlMaster->setQmAlias(QStringLiteral("JHFK"));
    SqlDetail->setQmAlias(QStringLiteral("JHFKMX"));
}

const TBillPayFx::TPaySide &TBillJHPay::Side() const
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. types and typeKeys pair up by position: 应付款 is 0, 预付款 is 1, 预付冲应付 is 2.
    // IsAdvanceType, AdvanceOffset and SaveChecks test these numbers, so the keys can't be
    // renumbered alone.
    static const TPaySide side{
        .partnerCaption = nullptr,
        .warehouseCaption = nullptr,
        .partnerSource = "GysdanEx",
        .partnerAlias = "GysdanSelect",
        .types = "应付款;预付款;预付冲应付",
        .typeKeys = "0;1;2",
        .items = "Gysyfmx",
        .excludedKinds = "3",
        .itemMemo = "BZ_GysYfMx",
        .lineMemo = "BZ_JHFKMX",
        .returnPrefix = "JT",
        .advanceTerm = false,
        .overSettledKey = "#BillJHPay9",
        .methodOption = "DeJhFkfs",
        .verb = "付",
        .typeTwoRefusal = "新版本软件付款类型请不要再使用:",
        .itemsAlias = "QyJhNotFkEnd",
        .itemsCondition = "(Gysyfmx.BillType=0 or Gysyfmx.NDate>=%1) and Gysyfmx.ItemBh=%2",
        .ordersAlias = "QyJhFkOrder",
        .ordersCondition = "JHOrder.NDate>=%1 and JHOrder.ItemBh=%2",
        .orderMemo = "BZ_JHOrder",
        .categoryOption = "BillJHPayHPType",
        .linkCaptions = {"BillJHPay_LoadOrder", "BillJHPay_LoadJh"},
        .numberTitles = {"BillJHPay_Billno1", "BillJHPay_Billno2"},
        .advanceHidden = "J_JELosSUM;J_JETH;J_JEWF",
        .typeResets = "J_FkAdvanceDec;J_FkLosSum;J_FkAdvance",
        .partnerHint = "QmBillData_ValidItembh",
        .buttonsFollowReadOnly = false,
    };
    return side;
}

// A payment settles what the firm owes, without the tax of a purchase.
void TBillJHPay::SetupUi()
{
    TBillPayFx::SetupUi();
    // The null test passes over a widget that does not exist on this form.
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelTaxRate, DBComboBoxTaxType, DBEditTaxRate})
        if (w)
            w->hide();
}

bool TBillJHPay::IsAdvanceType(int type) const
{
    return type == 1;
}

// A payment's lines settle exactly what is typed: no line calculation runs.
void TBillJHPay::SqlDetailFieldChange(db::Field &)
{
}

// Every type but the advance offsets earlier advances; a payment that
// settles nothing through its lines offsets them all.
void TBillJHPay::AdvanceOffset()
{
    const double lines = header("J_FkJESUM");
    // With an advance of 500, lines of 300 offset 300, lines of 800 offset 500, and lines of
    // exactly 0 offset the whole 500. A negative sum leaves the field as it was.
    if (noType() != 1 && lines >= 0)
        setHeader("J_FkAdvanceDec", lines == 0 ? header("J_Advance") : qMin(header("J_Advance"), lines));
    // Runs for every type, also when the offset above was left alone.
    PaymentRule();
}

void TBillJHPay::SaveChecks(int type)
{
    // A type 0 payment can't consist of a new advance alone: nothing paid with J_FkAdvance filled
    // is refused.
    if (type == 0 && header("J_FkJEPay") == 0 && header("J_FkAdvance") != 0)
        RaiseMsg(QStringLiteral("#BillJHPay2"));
    const double lines = header("J_FkJESUM");
    // Lines of 300 with 100 offset need a payment of 200; 199.99 is refused, because half a cent
    // is the limit that absorbs rounding of doubles.
    if ((type == 0 || type == 2) && qAbs(header("J_FkJEPay") - (lines - header("J_FkAdvanceDec"))) >= 0.005)
        RaiseMsg(QStringLiteral("#BillJHPay_ValidJ_FKJEPay1"));
    // An advance may exceed its lines but not fall short: for lines of 300, 350 passes and 299 is
    // refused. Without lines there is nothing to compare.
    if (type == 1 && !SqlDetail->IsEmpty() && header("J_FkJEPay") < lines - 0.005)
        RaiseMsg(QStringLiteral("#BillJHPay_ValidJ_FKJEPay2"));
}

QString TBillJHPay::QmSelectBoxMasterGetWhereEx(QObject *Sender)
{
    return JoinConditions(TBillPayFx::QmSelectBoxMasterGetWhereEx(Sender), QStringLiteral("GysdanEx.ItemType<=1"));
}
