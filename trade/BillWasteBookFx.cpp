/*
 * Keeps running-account bills on top of the stock bill, where amounts are worked out from the
 * bottom up. Opening the lines binds Lines and decides which columns raise change events. A change
 * to one of the three amounts rewrites the line's J_JE, and the summing step then carries the line
 * totals into the header. Most overrides call the base first and then undo or extend what it did,
 * so the position of that call matters.
 */
#include "trade/BillWasteBookFx.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"

#include <QLabel>

TBillWasteBookFx::TBillWasteBookFx(QWidget *owner) : TQmBillStock(owner)
{
}

// No warehouse and no staff member: the account is the partner's alone.
void TBillWasteBookFx::SetupUi()
{
    TQmBillStock::SetupUi();
    for (TDBEditQm *e : {DBEditCkbh, DBEditYwbh})
        if (e)
            e->setDataField(QString());
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelCkmc, DBEditCkbh})
        if (w)
            w->hide();
}

void TBillWasteBookFx::FormCreate(QObject *Sender)
{
    // Set before the base method runs, so whatever that method reads from the editor is already
    // the wide range.
    if (DBDateTimeEditBegin)
        DBDateTimeEditBegin->setText(QStringLiteral("1900-01-01"));
    TQmBillStock::FormCreate(Sender);
    // The button switches between the two pages, so it is clicked only while the edit page is in
    // front.
    if (EditPageActive() && QmBtnTabSwitch)
        QmBtnTabSwitch->click();
    if (SqlMaster->Active())
        SqlMaster->First();
}

void TBillWasteBookFx::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    // A null QTime with a valid date means midnight: a login at 14:20 gives 00:00 of the same day.
    if (db::Field *due = SqlDetail->FindField(QStringLiteral("EndDate")); due && Session().Locale.LoginDate.isValid())
        due->setValue(db::Variant::fromDateTime(QDateTime(Session().Locale.LoginDate.date(), QTime())));
}

// Only the three amounts drive the line: its quantity and net amount change nothing.
void TBillWasteBookFx::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    // After the base call, so that handlers attached there are removed too.
    for (const char *f : {"S_SL", "J_JE"})
        if (db::Field *field = SqlDetail->FindField(QLatin1String(f)))
            field->OnChange = nullptr;
    for (const char *f : {"J_JE1", "J_JE2", "J_JE3"})
        SqlDetail->SetFieldDefaultEvent(QLatin1String(f), false);
}

// The net amount is the first amount less the other two; no other line
// calculation runs.
void TBillWasteBookFx::SqlDetailFieldChange(db::Field &Sender)
{
    const TWasteBookLines &L = Lines;
    if (!fields::isAny(Sender, {&L.J_JE1, &L.J_JE2, &L.J_JE3}))
        return;
    // Amounts of 100, 30 and 5 give 65, rounded as the J_JE column demands.
    const double net = SqlDetail->RoundField(L.J_JE.name(), fields::num(L.J_JE1) - fields::num(L.J_JE2) - fields::num(L.J_JE3));
    db::Field &je = *L.J_JE;
    // A null J_JE is written even when the net is 0; otherwise a difference under half a cent is
    // left alone.
    if (je.isNull() || qAbs(je.asFloat() - net) >= 0.005)
        je.setAsFloat(net);
}

void TBillWasteBookFx::BillEventBillMasterSum(QObject *Sender)
{
    TQmBillStock::BillEventBillMasterSum(Sender);
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    for (const char *f : {"j_je1", "j_je2", "j_je3"}) {
        db::Field *sum = SqlMaster->FindField(QLatin1String(f) + QStringLiteral("Sum"));
        if (!sum)
            continue;
        const double total = LinesSum(QLatin1String(f));
        // A total that already agrees is skipped before Edit, so summing an unchanged bill leaves
        // the header in browse state.
        if (!sum->isNull() && qAbs(sum->asFloat() - total) < 0.005)
            continue;
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        sum->setAsFloat(total);
    }
}
