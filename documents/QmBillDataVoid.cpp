// Void and draft: a saved bill leaves the books without being deleted. Both
// clear the posting flag of every row, stamp or clear the void marker, save
// at once and are logged. Also the bindings of the operations menu's bill
// actions, which follow the page the window shows.

#include "documents/QmBillDataFx.h"

#include "core/QmServerClock.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldValues.h"

#include <QAction>
#include <QMenu>

using fields::trimmed;

namespace {

// ISOK := False on every row of an open dataset, its filter lifted meanwhile.
void clearPosted(TDataSetQm *ds, bool timeStamp)
{
    if (!ds || !ds->Active() || ds->IsEmpty() || !ds->FindField(QStringLiteral("ISOK")))
        return;
    const bool filtered = ds->Filtered();
    ds->setFiltered(false);
    FieldReplValue(*ds, QStringLiteral("ISOK"), db::Variant(false), timeStamp);
    ds->setFiltered(filtered);
}

}  // namespace

void TQmBillData::QmBillVoidClick(QObject *Sender)
{
    auto *item = qobject_cast<QAction *>(Sender);
    QmBillVoidOrDraft(item ? item : PopupOperation->findChild<QAction *>(QStringLiteral("NBillVoid")));
}

void TQmBillData::QmBillVoidOrDraft(QAction *Item)
{
    if (!Item || !SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    const bool voiding = Item->objectName() == QLatin1String("NBillVoid");
    const QString billNo = trimmed(*SqlMaster, "BillNo");
    // 1.
    if (billNo.compare(QLatin1String("NEW"), Qt::CaseInsensitive) == 0 || HeaderIsNewRow() || QmBillCheckChang())
        RaiseMsg(QStringLiteral("QmBillData15"));
    // 2.
    if (const db::Field *a = SqlMaster->FindField(QStringLiteral("IsAuditing")); a && a->asBoolean())
        RaiseMsgFmt(QStringLiteral("QmBillData_AuditBill01"), {billNo, trimmed(*SqlMaster, "ZDRMC")});
    // The menu shows the items by these rights; they are checked again so
    // that no other way to the action passes them by.
    const BillFeatures &F = Features();
    if (voiding ? !(F.FCalcVoid && FPower->acVoid) : !(F.FCalcIsOk && FPower->acBillDraft))
        RaiseMsg(QStringLiteral("DeNotPower"));
    // 3.
    const QString hint = Item->statusTip().isEmpty() ? Item->text() : Item->statusTip();
    if (MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {hint}, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
        != ui::IDYES)
        return;
    // 4.
    SqlMaster->Edit();
    SqlMaster->SetFieldValue(QStringLiteral("ISOK"), false);
    if (voiding) {
        SqlMaster->SetFieldValue(QStringLiteral("TimeVoid"), db::Variant::fromDateTime(ServerTime(Session())));
        SqlMaster->SetFieldValue(QStringLiteral("UserVoid"), Session().Locale.LoginUserID);
    } else {
        SqlMaster->SetFieldValue(QStringLiteral("TimeVoid"), db::Variant(db::DateTime{2}));
        SqlMaster->SetFieldValue(QStringLiteral("UserVoid"), QString());
    }
    SqlMaster->Post();
    // 5.
    clearPosted(SqlDetail, true);
    clearPosted(SqlRag, false);
    clearPosted(SqlSil, false);
    // 6.
    if (SqlDetail->Active())
        SqlDetail->First();
    QmBillApplyUpdates(false, true);
    SqlMaster->RefreshRecord();
    QmEvent->UpdateState(nullptr);
    // 7.
    QString head = Item->text();
    if (const qsizetype cut = head.indexOf(u'('); cut >= 0)
        head.truncate(cut);
    head.remove(u'&');
    const char *qty = SqlMaster->FindField(QStringLiteral("S_SLUnitSUM")) ? "S_SLUnitSUM" : "S_SLSUM";
    const char *amount = SqlMaster->FindField(QStringLiteral("J_JEHSSUM")) ? "J_JEHSSUM" : "J_JESUM";
    WriteSysLog(head + QStringLiteral(":") + billNo + QmBillLogSummary(qty, amount),
                voiding ? QStringLiteral("BillVoid") : QStringLiteral("BillDraft"), Caption(), billNo,
                trimmed(*SqlMaster, "IdenGuid"));
}

void TQmBillData::QmBillDeleAll()
{
    // Only the edit page's lines, and only while they may be changed.
    if (!EditPageActive() || !QmBtnDelete->isEnabled() || !QmBtnDelete->isVisibleTo(this) || DBGridQm1->readOnly())
        return;
    TQmBillBase::QmBillDeleAll();
}

void TQmBillData::BindBillOperations(bool editPage)
{
    auto bind = [this](const char *name, std::function<void(QAction *)> action) {
        QAction *a = PopupOperation->findChild<QAction *>(QLatin1String(name));
        if (!a)
            return;
        a->disconnect();
        if (action)
            connect(a, &QAction::triggered, this, [a, action] { action(a); });
    };
    if (QAction *draft = PopupOperation->findChild<QAction *>(QStringLiteral("NBillDraft")); draft && draft->statusTip().isEmpty())
        draft->setStatusTip(QStringLiteral("取消入帐后将变成草稿单据"));
    bind("NBillDraft", [this](QAction *a) { QmBillVoidOrDraft(a); });
    bind("NBillVoid", [this](QAction *a) { QmBillVoidClick(a); });
    bind("NBillCopy", [this](QAction *a) { QmBillCopy(a); });
    bind("NBillAuditRe", [this](QAction *a) { QmBillAuditAction(a); });
    // The list's audits act on the browse page only.
    bind("NBillAuditAll", editPage ? std::function<void(QAction *)>() : [this](QAction *a) { QmBillAuditAll(a); });
    bind("NBillAudit2All", editPage ? std::function<void(QAction *)>() : [this](QAction *a) { QmBillAuditAll(a); });
}
