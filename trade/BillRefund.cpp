/*
 * Keeps the refund type, settlement method, account and paid and unpaid amounts of a return's
 * header in step with each other. Choices in the combos reach the form's handlers given to Bind,
 * while TypeChosen and MethodChosen write the header and Totals works out the amounts. Several
 * rules compare the header's current values with the stored ones, read through oldValue. Bind has
 * to come before the other calls that use the combos, and the lists must be open before an account
 * can be looked up from a method.
 */
#include "trade/BillRefund.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "core/QmSession.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "documents/QmBillDataFx.h"
#include "platform/db/DataSource.h"
#include "trade/PurchaseRules.h"

#include <QLabel>

BillRefund::BillRefund(TQmBillData &bill)
    : m_bill(bill),
      m_methods(new TDataSetQm(&bill, QStringLiteral("SqlFkFs"))),
      m_accounts(new TDataSetQm(&bill, QStringLiteral("SqlAccount"))),
      m_methodSource(std::make_unique<TDataSourceQm>()),
      m_accountSource(std::make_unique<TDataSourceQm>())
{
    m_methods->SetCommandText(QStringLiteral("select * from item_fkfs"));
    m_accounts->SetCommandText(QStringLiteral("select * from item_account"));
    m_methodSource->setDataSet(m_methods);
    m_accountSource->setDataSet(m_accounts);
}

// Defined here because the header only forward-declares TDataSourceQm, and the unique_ptr members
// need the complete type to delete it.
BillRefund::~BillRefund() = default;

BillRefund::Header BillRefund::header() const
{
    Header h;
    fields::bindAll(*m_bill.SqlMaster, std::tie(h.NoType, h.Fkfs, h.J_JEHSSUM, h.J_JEFK, h.J_JEWF));
    return h;
}

void BillRefund::Bind(TDBComboBoxQm *noType, const QString &typeTexts, TDBLookupComboboxQm *fkfs, QLabel *fkfsLabel,
                      TDBLookupComboboxQm *account, QLabel *accountLabel, std::function<void(QObject *)> typeChosen,
                      std::function<void(QObject *)> methodChosen)
{
    m_noType = noType;
    m_fkfs = fkfs;
    m_fkfsLabel = fkfsLabel;
    m_accountLabel = accountLabel;
    m_typeTexts = typeTexts.split(u';');
    // Guarantees that indexes 1 and 2 exist for OfferTypes; a text not supplied becomes an empty
    // caption.
    m_typeTexts.resize(3);
    OfferTypes(false);
    for (auto [combo, source] : {std::pair{fkfs, m_methodSource.get()}, std::pair{account, m_accountSource.get()}}) {
        combo->KeyField = QStringLiteral("ItemName");
        combo->ListField = QStringLiteral("ItemName");
        combo->setListSource(source);
    }
    // QComboBox emits activated only when the user picks an entry, so showing a field's value from
    // code does not run the handler.
    QObject::connect(noType, &QComboBox::activated, noType, [noType, typeChosen] { typeChosen(noType); });
    QObject::connect(fkfs, &QComboBox::activated, fkfs, [fkfs, methodChosen] { methodChosen(fkfs); });
}

// Only the types a save takes are offered. A bill stored as "to be offset
// later" still shows its type, with the reason it cannot be saved so.
void BillRefund::OfferTypes(bool withUnsaveable)
{
    const QString keys = withUnsaveable ? QStringLiteral("0;1;2") : QStringLiteral("0;2");
    // ShowState asks for this on each call, so an unchanged set of keys leaves the list alone.
    if (m_noType->KeyItems.join(u';') == keys)
        return;
    const QStringList texts = withUnsaveable ? m_typeTexts : QStringList{m_typeTexts[0], m_typeTexts[2]};
    SetComboPickList(m_noType, texts.join(u';'), keys);
    m_noType->setToolTip(withUnsaveable ? GetLangTextFmt(QStringLiteral("BillXSTH_Hint1"), {m_typeTexts[1]}) : QString());
    // The pick list has just been replaced, so the combo is made to show the header's type again.
    if (const db::Field *f = m_bill.SqlMaster->FindField(QStringLiteral("NoType")); f && m_bill.SqlMaster->Active())
        m_noType->display(*f);
}

void BillRefund::OpenLists()
{
    m_methods->Open();
    m_accounts->Open();
}

std::optional<int> BillRefund::savedType() const
{
    const db::Field *f = m_bill.SqlMaster->FindField(QStringLiteral("NoType"));
    // A new row has no stored type, and neither has a null one; callers get nullopt rather than a
    // misleading 0, which is the cash type.
    if (!f || m_bill.HeaderIsNewRow() || f->oldValue().isNull())
        return std::nullopt;
    return f->oldValue().toInt();
}

void BillRefund::NewHeader(int defaultType)
{
    // A default of "to be offset later" could not be saved: such a return is
    // offset against the open account.
    if (defaultType == 1)
        defaultType = 2;
    TDataSetQm &M = *m_bill.SqlMaster;
    if (db::Field *f = M.FindField(QStringLiteral("NoType")))
        f->setValue(defaultType);
    // The method goes into the field first, because MethodChosen(true) reads it from there to find
    // the account.
    if (defaultType == 0) {
        if (db::Field *f = M.FindField(QStringLiteral("Fkfs")))
            f->setValue(cashMethod);
        MethodChosen(true);
    }
}

void BillRefund::TypeChosen()
{
    const QString value = m_noType->Value();
    if (value.isEmpty())
        return;
    const bool cash = value == QLatin1String("0");
    // Enabling comes before the test for an unchanged type, so a call that changes nothing in the
    // header still sets the method and account controls right.
    m_fkfsLabel->setEnabled(cash);
    m_accountLabel->setEnabled(cash);
    m_fkfs->setEnabled(cash);
    TDataSetQm &M = *m_bill.SqlMaster;
    const Header H = header();
    db::Field &type = *H.NoType;
    if (type.asString() == value)
        return;
    if (M.State() == db::DataSetState::Browse)
        M.Edit();
    type.setValue(value.toInt());
    if (cash) {
        H.Fkfs.set(cashMethod);
        MethodChosen(true);
    }
    if (m_bill.SqlDetail->Active() && m_bill.SqlDetail->FindField(QStringLiteral("NoType")))
        FieldReplValue(*m_bill.SqlDetail, QStringLiteral("NoType"), db::Variant(value.toInt()), false);
    // Runs last, since the paid amount depends on the type just written.
    Totals();
}

void BillRefund::MethodChosen(bool byCode)
{
    TDataSetQm &M = *m_bill.SqlMaster;
    db::Field *method = M.FindField(QStringLiteral("Fkfs"));
    if (!method)
        return;
    const db::Variant chosen = byCode ? method->value() : m_fkfs->KeyValue();
    // Picking the same method again must not put the bill into edit or replace its account.
    if (!byCode && chosen.toString() == method->asString())
        return;
    if (M.State() == db::DataSetState::Browse)
        M.Edit();
    method->setValue(chosen);
    // A user kept to some accounts settles through the first of them.
    const QString restricted = m_bill.Session().App.RgAccName.trimmed();
    // The first name of the ";" list wins: "A;B" gives "A". Only when that is empty does the
    // method's own row in the list supply the account.
    QString account = restricted.section(u';', 0, 0).trimmed();
    if (account.isEmpty() && m_fkfs->ListSource() && m_fkfs->ListSource()->dataSet()) {
        db::DataSet *methods = m_fkfs->ListSource()->dataSet();
        if (methods->Active() && methods->FindField(QStringLiteral("AccName")))
            account = methods->Lookup(QStringLiteral("ItemName"), chosen, QStringLiteral("AccName")).toString();
    }
    // Written even when nothing was found, so the account of the previous method does not linger.
    if (db::Field *f = M.FindField(QStringLiteral("AccName")))
        f->setValue(account);
}

void BillRefund::Totals()
{
    TDataSetQm &M = *m_bill.SqlMaster;
    const Header H = header();
    jh::RefundMoney m;
    m.noType = H.NoType.integer();
    m.jehssum = H.J_JEHSSUM.num();
    // The stored type and stored paid amount go into the rule along with the current figures, so
    // edits not yet saved do not hide what the bill was saved with.
    m.savedNoType = savedType();
    m.stored = m.savedNoType.has_value();
    if (H.J_JEFK)
        m.savedJefk = H.J_JEFK->oldValue().toDouble();
    const double paid = jh::RefundPaid(m);
    const double unpaid = m.jehssum - paid;
    // Equal figures end here, so recalculating an unchanged bill does not switch it to edit.
    // Unpaid is the remainder: 500 returned with 200 paid leaves 300.
    if (H.J_JEFK.num() == paid && H.J_JEWF.num() == unpaid)
        return;
    if (M.State() == db::DataSetState::Browse)
        M.Edit();
    H.J_JEFK.set(paid);
    H.J_JEWF.set(unpaid);
}

void BillRefund::CheckAtSave()
{
    const int chosen = m_noType->Value().toInt();
    const std::optional<int> saved = savedType();
    if (jh::RefundTypeAtSave(chosen, saved.has_value(), saved) == 1)
        RaiseMsgFmt(QStringLiteral("#BillXSTH_Hint1"), {m_noType->currentText()});
    if (m_bill.SqlDetail->Active() && m_bill.SqlDetail->FindField(QStringLiteral("NoType")))
        FieldReplValue(*m_bill.SqlDetail, QStringLiteral("NoType"), db::Variant(chosen), false);
    // Negative means more paid than returned, such as 300 paid on 200 giving -100. The figure is
    // the one Totals last wrote, so Totals has to run before this check.
    if (header().J_JEWF.num() < 0)
        RaiseMsg(QStringLiteral("#TRI_A_JH2"));
}

bool BillRefund::StoredAndPaid() const
{
    const db::Field *paid = m_bill.SqlMaster->FindField(QStringLiteral("J_JEFK"));
    // Stored values on both sides: changing the type or amount in the open bill does not lift the
    // lock this result puts on it.
    return savedType() == 2 && paid && paid->oldValue().toDouble() > 0;
}

bool BillRefund::Settled() const
{
    const Header H = header();
    // Works on current values, unlike StoredAndPaid. The test for a non-zero paid amount keeps an
    // empty return, with 0 paid and 0 unpaid, from showing as settled.
    return H.NoType.integer() == 2 && H.J_JEFK.num() != 0 && H.J_JEWF.num() == 0;
}

bool BillRefund::ShowState(QLabel *settled, TDBEditQm *partner, bool readOnly, const char *linkField)
{
    TDataSetQm &M = *m_bill.SqlMaster;
    if (!M.Active() || M.IsEmpty())
        return false;
    settled->setVisible(Settled());
    // Type 1 stays on offer while either the header or the stored row has it, so a user who moved
    // from 1 to 2 still sees it until the bill is saved.
    OfferTypes(header().NoType.integer() == 1 || savedType() == 1);
    const bool paid = StoredAndPaid();
    m_noType->setEnabled(!paid && !readOnly);
    bool linked = false;
    // One linked line is enough to stop the scan. A paid bill skips it, as its partner is locked
    // anyway, and the method then returns false.
    if (!paid && m_bill.SclDetail->Active())
        for (m_bill.SclDetail->First(); !m_bill.SclDetail->Eof() && !linked; m_bill.SclDetail->Next())
            linked = !m_bill.SclDetail->FieldByName(QLatin1String(linkField)).asString().isEmpty();
    partner->setReadOnly(paid || linked || readOnly);
    partner->setToolTip(linked ? GetLangText(QStringLiteral("BillJHTH_jhno")) : QString());
    return linked;
}
