// The till's member card: the card typed into the header, the member it
// names and what the card's type does to the receipt's prices.
#include "retail/BillPOSBillFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmSession.h"
#include "documents/QmBillEngine.h"
#include "platform/db/FieldValues.h"
#include "platform/ui/FormUtils.h"
#include "retail/MemberCardRules.h"
#include "retail/RetailTables.h"

#include <QScopedValueRollback>

using fields::num;
using fields::trimmed;

// The price-level keys of the sales price list (QmBillData_PriceTypeXS).
const QString TBillPosBill::kRetailPrice = QStringLiteral("0");
const QString TBillPosBill::kMemberPrice = QStringLiteral("11");

namespace {

// A card type that sells at the member price ("会员价消费"); the others
// give their discount rate on the lines.
constexpr int kMemberPriceType = 1;

}  // namespace

// A till sells to walk-ins and members: the partner prices of a customer
// have no place here, only the goods' own price levels.
void TBillPosBill::PriceTypeComboFill()
{
    const QStringList texts = GetLangText(QStringLiteral("QmBillData_PriceTypeXS")).split(u';');
    QStringList items, keys;
    const QStringList levels = {kRetailPrice, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("4"), QStringLiteral("5"), kMemberPrice, QStringLiteral("12"),
                                QStringLiteral("13"), QStringLiteral("14")};
    for (int i = 0; i < levels.size() && i < texts.size(); ++i) {
        items << texts.at(i);
        keys << levels.at(i);
    }
    if (Session().App.PrViewCostPrice && texts.size() > levels.size()) {
        items << texts.at(levels.size());
        keys << QStringLiteral("20");
    }
    PriceTypeComboUse(items, keys, kRetailPrice);
    // Enter from the member box goes on to the receipt, not into a list the
    // cashier rarely changes.
    if (TDBComboBoxQm *combo = PriceTypeCombo())
        combo->setFocusPolicy(Qt::ClickFocus);
}

void TBillPosBill::MemberCardBind()
{
    if (DBEditVipCard->EditButtons.empty())
        DBEditVipCard->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *) { MemberCardPick(); });
    if (db::Field *card = Head.ItemBh.field())
        card->OnValidate = [this](db::Field &f) { MemberCardValidate(f); };
    // Once, over the framework's list of partner prices and price levels.
    if (PriceTypeCombo() && PriceTypeCombo()->KeyItems.value(0) != kRetailPrice)
        PriceTypeComboFill();
}

void TBillPosBill::MemberCardReset()
{
    m_member.reset();
    if (TDBComboBoxQm *combo = PriceTypeCombo(); combo && combo->KeyItems.value(combo->currentIndex()) == kMemberPrice)
        combo->setCurrentIndex(int(combo->KeyItems.indexOf(kRetailPrice)));
}

// A receipt browsed to without a member is priced as a walk-in's, whatever
// card the receipt before had.
void TBillPosBill::SqlMasterAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterAfterScroll(DataSet);
    if (SqlMaster->Active() && trimmed(Head.ItemBh).isEmpty())
        MemberCardReset();
}

// The members in use to choose from, the typed text as the search.
void TBillPosBill::MemberCardPick()
{
    if (!SqlMaster->Active() || SqlMaster->IsEmpty() || DBEditVipCard->isReadOnly())
        return;
    TSelectForm *dialog = SelectFormExecute(DBEditVipCard, QStringLiteral("KhdanSelect"), DBEditVipCard->text().trimmed(), false,
                                            QStringLiteral("ItemType=8"));
    if (!dialog || dialog->ModalResult() != ui::mrOk || !dialog->SqlItem || dialog->SqlItem->IsEmpty())
        return;
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    Head.ItemBh.set(trimmed(dialog->SqlItem, "ItemBh"));
}

// The card must name a member in use; a mobile number finds his card too.
void TBillPosBill::MemberCardValidate(db::Field &Sender)
{
    if (m_memberApplying)
        return;
    const QString typed = Sender.asString().trimmed();
    if (typed.isEmpty()) {
        m_member.reset();
        return;
    }
    auto row = std::make_unique<TDataSetQm>(nullptr, QStringLiteral("Member"));
    OpenSQL(QStringLiteral("SELECT KHVIPEx.* FROM KHVIPEx Where KHVIPEx.ItemBh=:P1"), {typed}, row.get());
    if (row->IsEmpty())
        OpenSQL(QStringLiteral("SELECT KHVIPEx.* FROM KHVIPEx Where KHVIPEx.SJ=:P1"), {typed}, row.get());
    if (row->IsEmpty())
        RaiseMsg(QStringLiteral("#BillPosBill2"));
    retailtables::Member found;
    found.Bind(*row);
    if (fields::flag(found.StopUse) || fields::flag(found.StopUseAll))
        RaiseMsg(QStringLiteral("#BillPosBill3"));
    if (m_register.issuedCardsOnly && IsNotIssued(found.VIPOut->asDateTime()))
        RaiseMsgFmt(QStringLiteral("#PosVipCardNotOut"), {trimmed(found.ItemBh)});
    m_member = std::move(row);
}

// The header takes the member as a picked customer takes his partner
// fields; the card's type then prices every line again.
void TBillPosBill::MemberCardApply()
{
    TDataSetQm *M = SqlMaster;
    const bool member = m_member && m_member->Active() && !m_member->IsEmpty() && !trimmed(Head.ItemBh).isEmpty();
    retailtables::Member card;
    if (member)
        card.Bind(*m_member);
    {
        const QScopedValueRollback<bool> applying(m_memberApplying, true);
        if (member) {
            // A mobile number typed stands for the card it found.
            const QString code = trimmed(card.ItemBh);
            if (trimmed(Head.ItemBh) != code)
                Head.ItemBh.set(code);
            bill::copyLinkedFields(*M, QStringLiteral("KhdanEx.*;KhVIPEx.*;Khdan.*;KhVIPCardType.*"), *m_member);
        } else {
            m_member.reset();
            for (const char *name : {"Itemmc", "JFSUM", "J_VIPJE"})
                if (db::Field *f = M->FindField(QLatin1String(name)); f && !f->readOnly())
                    f->setValue(db::Variant());
        }
        if (db::Field *type = Head.VIPType.field())
            type->setValue(member ? ValueOrZero(card.VIPType) : db::Variant(QString()));
    }
    const bool memberPrice = member && card.DiscountType.value().toInt() == kMemberPriceType;
    double discount = 0;
    if (member && !memberPrice) {
        const double rate = card.DisCount.value().toDouble();
        if (rate > 0 && rate < 100)
            discount = rate;
    }
    if (TDBComboBoxQm *combo = PriceTypeCombo()) {
        const QString level = combo->KeyItems.value(combo->currentIndex());
        // A card's member price gives way to the retail price once the card goes.
        if (memberPrice || level == kMemberPrice)
            combo->setCurrentIndex(int(combo->KeyItems.indexOf(memberPrice ? kMemberPrice : kRetailPrice)));
    }
    MemberRepriceLines(discount);
    // The card taken by Enter, the cashier goes on scanning: Enter would
    // otherwise leave the keyboard in the card box, where the next barcode
    // is read as a card that does not exist.
    if (member && DBEditVipCard->hasFocus() && EditBar && EditBar->isVisible())
        EditBar->setFocus(Qt::OtherFocusReason);
}

void TBillPosBill::MemberRepriceLines(double discount)
{
    if (db::Field *zk = Head.ZK.field(); zk && zk->asFloat() != discount)
        zk->setValue(discount);
    if (!SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    if (Lines.ItemBh)
        FieldReplValue(*SqlDetail, QString(Lines.ItemBh.name()), Head.ItemBh.value(), false);
    Engine().SetPrice(false);
}

// After the goods' price: a member price the goods lack is their retail
// price, and a line no promotion prices takes the receipt's discount.
void TBillPosBill::MemberLinePrice()
{
    const auto &L = Lines;
    TQmBillEngine &E = Engine();
    if (E.PriceType.Value == kMemberPrice && num(L.D_DJ) == 0 && E.CurrentGoods && E.CurrentGoods->Active()) {
        const double retail = E.CurrentGoods
                                  ->Lookup(QStringLiteral("Hpbh;UnitName"), {trimmed(L.Hpbh), trimmed(L.HpUnitName)},
                                           QStringLiteral("D_SJ0"))
                                  .toDouble();
        if (retail != 0)
            L.D_DJ.set(retail);
    }
    db::Field *zk = L.ZK.field();
    if (!zk || fields::flag(L.StopZK) || fields::flag(L.IsSpecial) || fields::flag(L.IsPromote))
        return;
    const double discount = num(Head.ZK);
    if (zk->asFloat() != discount)
        zk->setValue(discount);
}
