// Saving a sales delivery: the form's checks around the framework's save,
// the per-line link, price and points rules, the settlement window before
// the apply, and what follows the apply; the header's received and open
// amounts and the bill discount.

#include "trade/BillXSFr.h"


#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/SysCheckPassFr.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "documents/BillCheckoutFr.h"
#include "documents/BillSettlement.h"
#include "trade/BillXSRules.h"
#include "platform/db/FieldValues.h"

#include <QDate>
#include <QLabel>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStringList>

#include <exception>

#include <utility>

using fields::num;
using fields::trimmed;
using fields::flag;

namespace {

// The stored value of a header field (its value before the edits of this session).
db::Variant stored(const TDataSetQm *ds, const char *name)
{
    const db::Field *f = ds->FindField(QLatin1String(name));
    return f ? f->oldValue() : db::Variant();
}

bool yes(const QString &question, const QVariantList &args)
{
    return MsgBoxFmt(question, args, ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
}

}  // namespace

void TBillXS::QmBtnSaveClick(QObject *Sender)
{
    TDataSetQm *M = SqlMaster;
    // 1.
    if (m_needFkfs && trimmed(M, "Fkfs").isEmpty())
        RaiseMsgFmt(QStringLiteral("QmApp_ValidEmpty"), {QmLabelFkfs->text()});
    // 2.
    M->PostAll(M);
    const QString customer = trimmed(M, "ItemBh");
    // 3.
    if (m_fkDayLimit) {
        TDataSetQm overdue(nullptr, QStringLiteral("Overdue"));
        OpenSQL(QStringLiteral("SELECT SUM(J_JEWF) as J_JEWF, Count(*) as NCount FROM XS Where Itembh=:Itembh and J_JEWF >0 "
                               "and FKDay <=GetDate()"),
                {customer}, &overdue);
        billtables::XS overdueSum;
        overdueSum.Bind(overdue);
        if (!overdue.IsEmpty() && overdueSum.J_JEWF.num() > 0)
            RaiseMsgFmt(QStringLiteral("%s存在超期应收款, 不允许再开单！"), {customer});
    }
    // 4.
    if (m_needSaleType && trimmed(M, "SaleType").isEmpty())
        RaiseMsgFmt(QStringLiteral("QmApp_ValidEmpty"), {QmLabelSaleType->text()});
    // 5. the shop's promotion discount, unless the user typed one
    if (!m_zkTyped && M->FindField(QStringLiteral("ZK"))) {
        if (SharedLists.WarehouseGivesPromotion(Head.Ckbh.trimmed())) {
            if (M->State() == db::DataSetState::Browse)
                M->Edit();
            Head.ZK.set(CalcPosPromotionDiscount());
            applyZkToLines(false);
            MsgBoxFmt(QStringLiteral("本单金额:%s, 本单折扣:%s, 折后金额:%s"),
                      {FloatToStr(num(M, "j_jesum")), FloatToStr(num(M, "ZK")), FloatToStr(num(M, "j_jehssum"))},
                      ui::MB_ICONINFORMATION);
        }
    }
    m_zkTyped = false;
    // 6.-7.
    QString recheck;
    if (bool asked = false; !checkDayAndCredit(recheck, asked))
        return;
    // 8. returns inside the delivery
    if (ReturnedQty && ReturnedAmount) {
        double qty = 0, amount = 0;
        const QString current = trimmed(SqlDetail, "IdenGuid");
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next())
            if (trimmed(SqlDetail, "RootGuid").isEmpty() && num(SqlDetail, "S_SLUnit") < 0) {
                qty += num(SqlDetail, "S_SLUnit");
                amount += num(SqlDetail, "j_jehs");
            }
        if (!current.isEmpty())
            SqlDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(current));
        if (M->State() == db::DataSetState::Browse)
            M->Edit();
        ReturnedQty.set(RoundDec(qty, 4));
        ReturnedAmount.set(RoundDec(amount, 2));
        M->Post();
    }
    // 9.-10. The server holds again what passed here without asking; its
    // refusal is answered where the bill is applied (applyRechecked).
    vJFAmt = 0;
    PiBillXSLinkXSOrderCheckHpbh.clear();
    PiBillXSLinkXSPickCheckHpbh.clear();
    M->setProperty(QmRecheckProperty, recheck);
    const auto unmark = qScopeGuard([M] { M->setProperty(QmRecheckProperty, QVariant()); });
    TQmBillStock::QmBtnSaveClick(Sender);
    // 11. the bill is saved; the warning only tells
    WarnMissingBatch();
    // 12.
    if (m_useCare && QmBtnCare->isVisible())
        QmBtnCare->click();
}

bool TBillXS::checkDayAndCredit(QString &recheck, bool &asked)
{
    TDataSetQm *M = SqlMaster;
    const QString customer = trimmed(M, "ItemBh");
    QStringList passed;
    // 6. the day's quantity cap
    if (m_dayQtyMax > 0) {
        const QDate today = QDate::currentDate();
        TDataSetQm sold(nullptr, QStringLiteral("SoldToday"));
        OpenSQL(QStringLiteral("SELECT SUM(S_SLSUM) AS S_SLSUM From XS where NDate>=:P1 and NDate <:P2 and BillNo<>:P3"),
                {db::Variant::fromDateTime(QDateTime(today, QTime(0, 0))),
                 db::Variant::fromDateTime(QDateTime(today.addDays(1), QTime(0, 0))), trimmed(M, "BillNo")},
                &sold);
        billtables::XS soldSum;
        soldSum.Bind(sold);
        const double before = sold.IsEmpty() ? 0 : soldSum.S_SLSUM.num();
        const double quantity = num(M, "s_slsum");
        if (xs::DayCapExceeded(m_dayQtyMax, before, quantity)) {
            asked = true;
            if (!SysCheckPassExecute(QStringLiteral("本单数量超出今天允许销售的总数量:") + QString::number(m_dayQtyMax),
                                     QStringLiteral("sysUserManger"), QString(), QStringLiteral("1")))
                return false;
        } else {
            passed << QStringLiteral("day=") + today.toString(Qt::ISODate) << QStringLiteral("cap=") + QString::number(m_dayQtyMax)
                   << QStringLiteral("qty=") + QString::number(quantity, 'f', 4);
        }
    }
    // 7. the customer's credit limit
    TDataSetQm credit(nullptr, QStringLiteral("Credit"));
    OpenSQL(QStringLiteral("SELECT Itemmc,J_QCYFJE,J_Advance,J_Due,J_DueSUM,J_DueMax FROM KhdanEx Where J_DueMax>0 and "
                           "Itembh=:P1"),
            {customer}, &credit);
    if (credit.RecordCount() == 1) {
        xs::CreditShareInput in;
        const db::UpdateStatus status = M->UpdateStatus();
        in.headerNew = status == db::UpdateStatus::Inserted;
        in.headerChanged = status == db::UpdateStatus::Modified;
        in.jewf = num(M, "J_JEWF");
        in.storedJewf = stored(M, "J_JEWF").toDouble();
        in.sameCustomer = stored(M, "ItemBh").toString().trimmed().compare(customer, Qt::CaseInsensitive) == 0;
        const double share = xs::CreditShare(in);
        fields::Text name{"Itemmc"};
        fields::Num opening{"J_QCYFJE"}, due{"J_Due"}, advance{"J_Advance"}, dueSum{"J_DueSUM"}, dueMax{"J_DueMax"};
        fields::bindAll(credit, std::tie(name, opening, due, advance, dueSum, dueMax));
        const xs::CreditRow row{name.text(), opening.num(), due.num(), advance.num(), dueSum.num(), dueMax.num()};
        if (xs::CreditAsks(row, share)) {
            asked = true;
            if (!SysCheckPassExecute(xs::CreditText(row, share), Name(), QStringLiteral("acOverDueMax"), QStringLiteral("1")))
                throw ui::EAbort();
        } else {
            passed << QStringLiteral("credit=") + QString::number(share, 'f', 2);
        }
    }
    recheck = passed.join(u';');
    return true;
}

// A clerk saving to the same customer meanwhile may have taken the room the
// save's checks passed, and the server, holding them again, refuses the
// apply. The checks then run again here, where the apply is, on the figures
// as they now stand: the clerk is asked at once whether the save came from
// the bill or from the settlement window's own button, and only the apply is
// repeated, so the questions the save asked on its way stay answered. A
// question the clerk or a user lets pass goes without the server's check of
// it; one not let pass ends the save silently (the settlement window, when
// it is up, closes as cancelled) with the bill and its lines as they were.
// A refusal the checks no longer see is told as the server gave it.
void TBillXS::applyRechecked(QObject *Sender)
{
    TDataSetQm *M = SqlMaster;
    const QString sent = M->property(QmRecheckProperty).toString();
    std::exception_ptr refusal;
    try {
        TQmBillStock::BillEventBillSaveAfter(Sender);
        return;
    } catch (const ui::EAbort &) {
        throw;
    } catch (const std::exception &) {
        if (sent.isEmpty())
            throw;
        refusal = std::current_exception();
    }
    QString still;
    bool asked = false;
    bool granted = false;
    try {
        granted = checkDayAndCredit(still, asked);
    } catch (const ui::EAbort &) {
    }
    if (!granted) {
        if (Settlement->Window && Settlement->Window->isVisible())
            Settlement->Window->SetModalResult(ui::mrCancel);
        throw ui::EAbort();
    }
    // Unasked, the checks may still name other figures than were sent: the
    // settlement window took a payment after them, and the bill owes less.
    if (!asked && still == sent)
        std::rethrow_exception(refusal);
    M->setProperty(QmRecheckProperty, still);
    TQmBillStock::BillEventBillSaveAfter(Sender);
}

void TBillXS::BillEventBillCheckDetail(QObject *Sender)
{
    TQmBillStock::BillEventBillCheckDetail(Sender);
    TDataSetQm *D = SqlDetail;
    const QString hpbh = trimmed(D, "Hpbh");
    // 1. links of the lines entered since the last save
    if (lineWasInserted()) {
        if (trimmed(D, "LinkPickNo").isEmpty()) {
            if (m_linkPickCheck == 1)
                RaiseMsg(QStringLiteral("销售单只能关联备货单出货!"));
            if (m_linkPickCheck == 3)
                PiBillXSLinkXSPickCheckHpbh = PiBillXSLinkXSPickCheckHpbh.isEmpty() ? hpbh : PiBillXSLinkXSPickCheckHpbh + u',' + hpbh;
            else if (m_linkPickCheck > 0 && !yes(QStringLiteral("%s没有关联备货单，是否继续？"), {hpbh}))
                throw ui::EAbort();
        }
        if (trimmed(D, "JHOrderNo").isEmpty()) {
            if (m_linkOrderCheck == 1)
                RaiseMsgFmt(QStringLiteral("BillXS_QmBtnSaveClick1"), {Caption()});
            if (m_linkOrderCheck == 3)
                PiBillXSLinkXSOrderCheckHpbh =
                    PiBillXSLinkXSOrderCheckHpbh.isEmpty() ? hpbh : PiBillXSLinkXSOrderCheckHpbh + QStringLiteral(", ") + hpbh;
            else if (m_linkOrderCheck > 0 && !yes(QStringLiteral("%s没有关联订单，是否继续？"), {hpbh}))
                throw ui::EAbort();
        }
        const QString saleType = trimmed(SqlMaster, "SaleType");
        if (!saleType.isEmpty() && SharedLists.SaleTypes() && SaleTypeRow(*SharedLists.SaleTypes()).MustLink
            && SharedLists.FindSaleType(saleType)) {
            const int must = SaleTypeRow(*SharedLists.SaleTypes()).MustLink.integer();
            const bool order = !trimmed(D, "JHOrderNo").isEmpty(), pick = !trimmed(D, "LinkPickNo").isEmpty();
            if (must == 1 && !order && !pick)
                RaiseMsgFmt(QStringLiteral("%s必须关联订单或备货!"), {saleType});
            if (must == 2 && !order)
                RaiseMsgFmt(QStringLiteral("%s必须关联销售订单!"), {saleType});
            if (must == 3 && !pick)
                RaiseMsgFmt(QStringLiteral("%s必须关联销售备货单!"), {saleType});
        }
    }
    // 2. price limits; special and promotion prices are exempt
    const bool exempt = D->FindField(QStringLiteral("IsSpecial")) && (flag(D, "IsSpecial") || flag(D, "IsPromote"));
    const bool lowest = m_priceWarn && !flag(SqlMaster, "PriceWarnLowest");
    const bool cost = m_priceWarnCost && !flag(SqlMaster, "PriceWarnCost");
    const double price = num(D, "D_DJ");
    // The price is the line unit's, the cost the base unit's.
    const double unitCost = num(D, "D_COST_PRICE") * (num(D, "HpUnitRate") > 0 ? num(D, "HpUnitRate") : 1.0);
    if (!exempt && price > 0 && ((lowest && price < num(D, "D_SJDN")) || (cost && price < unitCost))) {
        const QString what = hpbh + QStringLiteral("  ") + trimmed(D, "Hpmc") + u'\n' + QStringLiteral("低于成本价或最低销售价");
        if (QmBillXSLowPrice) {
            if (MsgBox(what + QStringLiteral(",是否继续？？"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
                throw ui::EAbort();
        } else if (!SysCheckPassExecute(what + QStringLiteral(",您的权限不足！！"), QStringLiteral("QmBillXSLowPrice"), QString(),
                                        QStringLiteral("1"))) {
            throw ui::EAbort();
        }
    }
    // 3. points
    if (!trimmed(SqlMaster, "VIPType").isEmpty() && !flag(D, "StopJF"))
        vJFAmt = int(std::lround(vJFAmt + num(D, "J_JEHS")));
    // 4.
    if (xs::IsDepure(Name()) && num(D, "S_SL") > 0)
        RaiseMsgFmt(QStringLiteral("%s数量只能是负数!"), {Caption()});
}

void TBillXS::BillEventBillSaveBefore(QObject *Sender)
{
    TQmBillStock::BillEventBillSaveBefore(Sender);
    TDataSetQm *M = SqlMaster;
    // 1.
    if (!PiBillXSLinkXSPickCheckHpbh.isEmpty() && !yes(QStringLiteral("%s没有关联备货单，是否继续？"), {PiBillXSLinkXSPickCheckHpbh}))
        throw ui::EAbort();
    if (!PiBillXSLinkXSOrderCheckHpbh.isEmpty() && !yes(QStringLiteral("%s没有关联订单，是否继续？"), {PiBillXSLinkXSOrderCheckHpbh}))
        throw ui::EAbort();
    // 2. points earned
    if (M->FindField(QStringLiteral("JFAdd"))) {
        double points = 0;
        const QString card = trimmed(M, "VIPType");
        if (vJFAmt > 0 && !card.isEmpty()) {
            TDataSetQm rule(nullptr, QStringLiteral("CardRule"));
            OpenSQL(QStringLiteral("SELECT ItemBh, IsUseJf, JfJeWhen, JfAddStep FROM KHVipCardType Where ItemBh=:P1 and IsUseJf=1 "),
                    {card}, &rule);
            if (rule.RecordCount() == 1) {
                fields::Num amountPerStep{"JfJeWhen"}, pointsPerStep{"JfAddStep"};
                fields::bindAll(rule, std::tie(amountPerStep, pointsPerStep));
                points = xs::PointsEarned(vJFAmt, amountPerStep.num(), pointsPerStep.num());
            }
        }
        if (num(M, "JFAdd") != points) {
            if (M->State() == db::DataSetState::Browse)
                M->Edit();
            Head.JFAdd.set(points);
            M->Post();
        }
    }
    // 3. the settlement window; its cancel cancels the save (the hand-off in
    // order: ShowBillCheckout, documents/BillCheckoutFr.h)
    m_windowSaved = false;
    if ((BillShowPosCheckOut && QmBtnCash && QmBtnCash->isVisibleTo(this)) || Sender == QmBtnCash) {
        QmBtnCashClick(QmBtnSave);
        const TBillCheckout *window = Settlement->Window;
        if (window && window->ModalResult() == ui::mrCancel)
            throw ui::EAbort();
        m_windowSaved = window && (window->ModalResult() == ui::mrOk || window->ModalResult() == ui::mrYes);
    }
}

void TBillXS::BillEventBillSaveAfter(QObject *Sender)
{
    // 1. the window applies the bill itself when it saves (ShowBillCheckout)
    if (Settlement->WindowSaves(Sender))
        return;
    // 2. what the window saved is the bill as it stands: with nothing left
    // to send there is nothing to apply or to read back again
    const bool pending = SqlMaster->State() != db::DataSetState::Browse || QmBillCheckChang()
                         || (Settlement->SQLAcc->Active() && Settlement->SQLAcc->ChangeCount() > 0);
    const bool saved = std::exchange(m_windowSaved, false) && !pending;
    if (!saved)
        applyRechecked(Sender);
    // 3. line serials after the number is known
    if (!saved && m_serialNo && LineSerial) {
        const QString billNo = trimmed(SqlMaster, "BillNo");
        {
            db::ControlsDisabler quiet(*SqlDetail);
            for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
                SqlDetail->Edit();
                LineSerial.set(xs::LineSerialNo(billNo, SqlDetail->RecNo()));
                SqlDetail->Post();
            }
        }
        QmBillApplyUpdates(false, false);
    }
    // 4.
    if (Sender == QmBtnSave && Session().App.PiQmBillSaveAutoPrint
        && SqlMaster->QmAlias().compare(QLatin1String("XS"), Qt::CaseInsensitive) == 0) {
        if (Session().App.PiQmBillSaveAutoPrintAsk
            && MsgBox(QStringLiteral("是否立即打印？"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
            return;
        autoPrint();
    }
}

// Printed without a question of where: a raw receipt, or the print button's
// work with the shared print menu's direct-print command in place of its menu.
void TBillXS::autoPrint()
{
    if (Session().OptionText(QStringLiteral("QmBillXsDirectPrint")) == QLatin1String("1")) {
        QmBillDirectPrint();
        return;
    }
    QmBillPrint(nullptr, true);
}

void TBillXS::BillEventBillMasterSum(QObject *Sender)
{
    TQmBillStock::BillEventBillMasterSum(Sender);
    TDataSetQm *M = SqlMaster;
    if (!M->Active() || M->IsEmpty())
        return;
    auto write = [M](const char *name, double v) {
        db::Field *f = M->FindField(QLatin1String(name));
        if (!f || (!f->isNull() && f->asFloat() == v))
            return;
        if (M->State() == db::DataSetState::Browse)
            M->Edit();
        f->setValue(v);
    };
    // 1.
    if (M->FindField(QStringLiteral("J_RebaSUM")) && SqlDetail->Active() && SqlDetail->FindField(QStringLiteral("J_Reba"))) {
        double sum = 0;
        for (const db::Variant &v : SqlDetail->GetFieldValues(QStringLiteral("J_Reba")))
            sum += v.toDouble();
        write("J_RebaSUM", RoundDec(sum, 2));
    }
    // 2.-4.
    xs::HeaderMoney m;
    m.jehssum = num(M, "J_JEHSSUM");
    m.jeth = num(M, "J_JETH");
    m.fkJEPay = num(M, "J_FkJEPay");
    m.fkAdvance = num(M, "J_FKAdvance");
    m.fkLos = num(M, "J_FkLos");
    m.fkAdvanceDec = num(M, "J_FkAdvanceDec");
    m.hasVip = M->FindField(QStringLiteral("J_FKVip")) != nullptr;
    m.fkVip = num(M, "J_FKVip");
    m.isNew = HeaderIsNewRow();
    m.oldJEFK = stored(M, "J_JEFK").toDouble();
    m.oldFkJEPay = stored(M, "J_FkJEPay").toDouble();
    m.oldFkAdvance = stored(M, "J_FKAdvance").toDouble();
    m.oldLosSumNull = stored(M, "J_JELosSUM").isNull();
    m.oldJELosSUM = stored(M, "J_JELosSUM").toDouble();
    m.oldFkLos = stored(M, "J_FkLos").toDouble();
    const xs::HeaderTotals t = xs::HeaderSettlement(m);
    write("J_JEFK", t.jefk);
    write("J_JELosSUM", M->RoundField(QStringLiteral("J_JELosSUM"), t.jeLosSum));
    write("J_JEWF", t.jewf);
}

void TBillXS::QmBtnCashClick(QObject *Sender)
{
    // 1. an unsaved bill is saved first; that save opens the window
    if (Sender == QmBtnCash && (HeaderIsNewRow() || QmBillCheckChang())) {
        QmBtnSaveClick(QmBtnCash);
        return;
    }
    // 2.
    if (!QmBtnSave->isEnabled() && Sender == QmBtnCash)
        return;
    if (m_cashIsOk && !flag(SqlMaster, "ISOK"))
        return;
    // 3.
    Settlement->Window = ShowBillCheckout(this, nullptr, &Settlement->Window);
    if (Settlement->Window)
        BillShowPosCheckOut = Settlement->Window->DBCheckBoxPosCash->isChecked();
    if (Sender == QmBtnCash)
        QmEvent->UpdateState(QmBtnCash);
}

double TBillXS::CalcPosPromotionDiscount()
{
    std::vector<xs::PromotionTier> tiers;
    if (SQLCXA->Active())
        for (SQLCXA->First(); !SQLCXA->Eof(); SQLCXA->Next())
            tiers.push_back({num(SQLCXA, "ZK"), num(SQLCXA, "Qty"), num(SQLCXA, "Amount")});
    return xs::PromotionDiscount(std::move(tiers), num(SqlMaster, "s_slsum"), num(SqlMaster, "j_jesum"));
}

void TBillXS::applyZkToLines(bool ask)
{
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    const QString zkText = DBNUmberEditQmzk->text().trimmed();
    const double zk = zkText.isEmpty() ? num(SqlMaster, "ZK") : zkText.toDouble();
    if (ask && LineColumn(QStringLiteral("ZK"))
        && !yes(QStringLiteral("本单所有折扣为：%s，是否继续？"), {FloatToStr(zk)}))
        return;
    {
        db::ControlsDisabler quiet(*SqlDetail);
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
            if (flag(SqlDetail, "StopZK"))
                continue;
            SqlDetail->Edit();
            Lines.ZK.set(zk);
            SqlDetail->Post();
        }
        SqlDetail->First();
    }
    TQmBillEvent::Fire(BillEvent->OnBillMasterSum, nullptr);
}

void TBillXS::QmLabelzkClick(QObject *Sender)
{
    applyZkToLines(Sender == QmLabelzk);
}

void TBillXS::DBNUmberEditQmzkUpdateData(QObject *)
{
    m_zkTyped = true;
    applyZkToLines(false);
}

// A user kept from the bill discount may have it opened by a second user.
void TBillXS::DBNUmberEditQmzkDblClick(QObject *)
{
    if (!Session().App.PrQmIsLimitEditZk || !DBNUmberEditQmzk->isReadOnly() || DBEditNoteCode->isReadOnly())
        return;
    if (SysCheckPassExecute(QStringLiteral("修改本单折扣需要权限！"), QStringLiteral("QmIsLimitEditZk"), QStringLiteral("acOpen"),
                            QStringLiteral("0")))
        DBNUmberEditQmzk->setReadOnly(false);
}

void TBillXS::DBNUmberEditQmzkExit(QObject *)
{
    if (Session().App.PrQmIsLimitEditZk && !DBNUmberEditQmzk->isReadOnly())
        DBNUmberEditQmzk->setReadOnly(true);
}
