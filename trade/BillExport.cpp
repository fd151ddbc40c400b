/*
 * Copies the lines of one open bill onto another bill window as if they were keyed in there.
 * Export gets the window from OpenTarget, which puts it through OnNewEmptyBill and a supplier
 * check, then fills the header and after it the lines, one by one. The Target flags decide whether
 * a refusal is raised or shown in a box with a null window returned; either way it comes before a
 * field of the target is changed.
 */
#include "trade/BillExport.h"

#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsData.h"
#include "documents/QmBillStockFr.h"
#include "documents/RagCross.h"
#include "platform/db/FieldHandle.h"
#include "platform/ui/MessageBox.h"

namespace billexport {

namespace {

// What a line of the one bill gives a line of the other.
struct CopiedLine
{
    fields::Text Ckbh{"Ckbh"};
    fields::Text Hpbh{"Hpbh"};
    fields::Num S_SLUnit{"S_SLUnit"};

    auto all() { return std::tie(Ckbh, Hpbh, S_SLUnit); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

}  // namespace

bool OnNewEmptyBill(TQmBillStock &bill)
{
    return bill.EditPageActive() && bill.HeaderIsNewRow() && bill.SqlDetail->Active() && bill.SqlDetail->IsEmpty();
}

TQmBillStock *OpenTarget(const Target &target)
{
    // 1. - 2.
    auto *form = qobject_cast<TQmBillStock *>(
        OpenAppForm(QLatin1String(target.formClass), QString(), 6, true));
    if (!form)
        RaiseMsg(QStringLiteral("@") + QString::fromUtf8(target.notOpen));
    // 3.
    if (!OnNewEmptyBill(*form)) {
        if (target.notEmptyRaises)
            RaiseMsg(QStringLiteral("@") + QString::fromUtf8(target.notEmpty));
        MsgError(QString::fromUtf8(target.notEmpty));
        return nullptr;
    }
    // 4.
    fields::Text supplier{"ItemBh"};
    supplier.bind(*form->SqlMaster);
    if (supplier.isEmpty()) {
        if (target.noSupplierRaises)
            RaiseMsg(QStringLiteral("#QmBillData_ValidItembh"));
        MsgError(GetLangText(QStringLiteral("QmBillData_ValidItembh")));
        return nullptr;
    }
    return form;
}

void Export(TQmBillStock &source, const char *sourceMemo, const char *sourceLineMemo, const Target &target)
{
    TQmBillStock *form = OpenTarget(target);
    if (!form)
        return;
    // 6. (the caller has read the source again as it is stored)
    TDataSetQm &S = *source.SqlMaster, &T = *form->SqlMaster;
    if (T.State() == db::DataSetState::Browse)
        T.Edit();
    QStringList header = {QStringLiteral("Ckbh"), QStringLiteral("Ywbh")};
    if (target.takesUseNo)
        header << QStringLiteral("UseNo");
    // A column the target does not have is passed over, so one list serves both kinds of purchase
    // document.
    for (const QString &f : header)
        if (db::Field *to = T.FindField(f))
            to->setValue(S.GetFieldValue(f));
    if (db::Field *memo = T.FindField(QLatin1String(target.headerMemo)))
        memo->setValue(S.GetFieldValue(QLatin1String(sourceMemo)));
    // 7.
    TDataSetQm &from = *source.SqlDetail, &to = *form->SqlDetail;
    CopiedLine From, Into;
    From.Bind(from);
    Into.Bind(to);
    for (from.First(); !from.Eof(); from.Next()) {
        to.Append();
        Into.Ckbh.set(From.Ckbh.text());
        CopyNumberedFields(from, QLatin1String(sourceLineMemo), to, QLatin1String(target.lineMemo));
        // The code goes in as typed text, and the line is posted with it before it is opened again
        // for the quantity, so the goods are settled by the time the quantity arrives.
        Into.Hpbh->setText(From.Hpbh.text());
        to.Post();
        to.Edit();
        Into.S_SLUnit.set(From.S_SLUnit.num());
        to.Post();
        if (target.rebuildsRag)
            form->SqlRagCross->QmGenCross(true, false);
    }
    // 8.
    form->show();
    // The loop leaves the source behind its last line and the target on its newest, so both go
    // back to the top.
    from.First();
    to.First();
    if (target.updatesState)
        form->QmEventUpdateState(form);
}

}  // namespace billexport
