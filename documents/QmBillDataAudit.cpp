// The bill window's audit levels: audit, second audit and un-audit of the
// current bill, the browse page's audit of the whole list, the posting an
// audit brings and the barcode quantity check that may have to come first.

#include "documents/QmBillDataFx.h"

#include "core/QmServerClock.h"
#include "components/buttons/QmBtn.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/SysCheckPassFr.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldValues.h"

#include <QAction>
#include <QScopedValueRollback>
#include <QScopeGuard>

#include <cmath>

using fields::trimmed;
using fields::flag;

namespace {

bool isNewNumber(const db::DataSet &ds)
{
    return trimmed(ds, "BillNo").compare(QLatin1String("NEW"), Qt::CaseInsensitive) == 0;
}

// The value the window read of a field (the stored one while it is edited).
db::Variant readValue(const db::DataSet &ds, const char *name)
{
    const db::Field *f = ds.FindField(QLatin1String(name));
    if (!f)
        return {};
    const db::Variant old = f->oldValue();
    return old.isNull() ? f->value() : old;
}

bool sameInstant(const db::Variant &a, const db::Variant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // A stamp kept finer than the column's 1/300 s is the stored one.
    return std::fabs(db::datetimeTicks(a.toDateTime().days) - db::datetimeTicks(b.toDateTime().days)) < 0.5 / 86400000.0;
}

// The audit mode of the control that started it: a button gives its Tag
// (0 audit, 1 second audit), the menu's un-audit item 5, anything else 0.
int auditModeOf(QObject *Sender)
{
    if (auto *b = qobject_cast<TQmBtn *>(Sender))
        return b->property("Tag").toInt();
    if (Sender && Sender->objectName() == QLatin1String("NBillAuditRe"))
        return 5;
    return 0;
}

}  // namespace

QString TQmBillData::QmBillLogSummary(const char *qtyField, const char *amountField) const
{
    QString s;
    if (const db::Field *q = SqlMaster->FindField(QLatin1String(qtyField)))
        s += QStringLiteral(" ") + GetLangTextFmt(QStringLiteral("QmBillData_Log_Qty"), {q->displayText()});
    if (const db::Field *a = SqlMaster->FindField(QLatin1String(amountField)))
        s += QStringLiteral(" ") + GetLangTextFmt(QStringLiteral("QmBillData_Log_Amount"), {a->displayText()});
    return s;
}

void TQmBillData::RereadBill()
{
    const QScopedValueRollback<bool> refresh(SqlMaster->QmAutoRefreshRecord, true);
    const QScopedValueRollback<bool> lines(SqlMaster->QmAutoRefreshChild, true);
    SqlMaster->RefreshRecord();
    RereadLines();
}

void TQmBillData::QmBtnAuditingClick(QObject *Sender)
{
    const int tag = QmBtnAuditing->property("Tag").toInt();
    if (tag == 0 || tag == 1)
        QmBillAuditAction(Sender ? Sender : QmBtnAuditing);
}

void TQmBillData::QmBillAuditAction(QObject *Sender)
{
    // 1.
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    const int mode = auditModeOf(Sender);
    // 2.
    if (EditPageActive() && (isNewNumber(*SqlMaster) || HeaderIsNewRow() || QmBillCheckChang())) {
        MsgBox(QStringLiteral("QmBillData15"), ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    // The menu offers its items by the bill it showed; the rights are checked
    // again here, so that no way round the buttons reaches the server.
    if ((mode == 0 && !FPower->acAuditing) || (mode == 1 && !FPower->acAuditing2) || (mode == 5 && !FPower->acAuditingRe))
        RaiseMsg(QStringLiteral("DeNotPower"));
    const QString alias = SqlMaster->QmAlias();
    const QString guid = trimmed(*SqlMaster, "IdenGuid");
    QString billNo = trimmed(*SqlMaster, "BillNo");
    // 3. the bill as the server has it now
    TDataSetQm fresh(nullptr, QStringLiteral("SqlAuditFresh"));
    if (OpenSQL(QStringLiteral("SELECT * FROM ") + alias + QStringLiteral(" WHERE ") + QStringLiteral("IdenGuid")
                    + QStringLiteral("=:P1"),
                {guid}, &fresh)
        != 1)
        RaiseMsgFmt(QStringLiteral("QmDBSrv_QmBillAuditing01"), {billNo});
    // 4.
    if ((mode == 0 || mode == 1) && Features().FCalcVoid && !trimmed(fresh, "UserVoid").isEmpty())
        RaiseMsgFmt(QStringLiteral("QmBillData_AuditBill02"), {billNo, trimmed(fresh, "UserVoid")});
    if (mode == 0 && flag(fresh, "IsAuditing"))
        RaiseMsgFmt(QStringLiteral("QmBillData_AuditBill01"), {billNo, trimmed(fresh, "zdrbh")});
    // Another user saved the bill since it was read: what the window would
    // approve is not what is stored. (An audit on the browse page reads the
    // bill again below, so only the shown bill of the edit page counts.)
    fields::Date freshStamp{"TimeUpdate"};
    freshStamp.bind(fresh);
    if ((EditPageActive() || mode != 0) && MasterCols().TimeUpdate && freshStamp
        && !sameInstant(readValue(*SqlMaster, "TimeUpdate"), freshStamp.value()))
        RaiseMsg(QStringLiteral("DBConsts.SRecordChanged"));

    QString logType;
    const QString user = Session().Locale.LoginUserID;
    if (mode == 1) {
        // 5. second audit
        if (!flag(*SqlMaster, "IsAuditing"))
            return;
        SqlMaster->Edit();
        SqlMaster->SetFieldValue(QStringLiteral("AssessorBh2"), user);
        SqlMaster->SetFieldValue(QStringLiteral("AuditingTime2"), db::Variant::fromDateTime(ServerTime(Session())));
        logType = QStringLiteral("BillAudit2");
    } else if (mode == 5) {
        // 6. un-audit: the second audit first, then the first one
        SqlMaster->Edit();
        const QString second = trimmed(*SqlMaster, "AssessorBh2");
        if (!second.isEmpty()) {
            if (second.compare(user, Qt::CaseInsensitive) != 0 && !Session().App.QmBillAllowAuditingRe) {
                SqlMaster->Cancel();
                RaiseMsgFmt(QStringLiteral("QmBillData_Hint15"), {second});
            }
            SqlMaster->SetFieldValue(QStringLiteral("AssessorBh2"), QString());
            SqlMaster->SetFieldValue(QStringLiteral("AuditingTime2"), db::Variant(db::DateTime{2}));
        } else {
            if (alias.compare(QLatin1String("XS"), Qt::CaseInsensitive) == 0 && MasterCols().BillState
                && MasterCols().BillState.integer() > 3
                && Session().OptionBool(QStringLiteral("BillXSBillStateAuditReLimit"))) {
                SqlMaster->Cancel();
                RaiseMsg(QStringLiteral("销售单已经出货确认,不能反审核!"));
            }
            SqlMaster->SetFieldValue(QStringLiteral("IsAuditing"), false);
            SqlMaster->SetFieldValue(QStringLiteral("AssessorBh"), QString());
            SqlMaster->SetFieldValue(QStringLiteral("AuditingTime"), db::Variant(db::DateTime{2}));
        }
        logType = QStringLiteral("BillAuditRe");
    } else {
        // 7. audit
        if (Session().App.PiQmBillAuditingCheckKey
            && !SysCheckPassExecute(GetLangText(QStringLiteral("QmBillData31")), QString(), QStringLiteral("acopen"),
                                    QStringLiteral("True"), user))
            return;
        if (!EditPageActive()) {
            RereadBill();
            billNo = trimmed(*SqlMaster, "BillNo");
        }
        if (PiQmBillCheckBarcode && SqlDetail->FindField(QStringLiteral("S_CheckQty")) && !QmCheckBarcode(false))
            return;
        if (Features().FCalcIsOk && !QmBillPostStock())
            return;
        logType = QStringLiteral("BillAudit1");
        if (SqlMaster->State() != db::DataSetState::Edit)
            SqlMaster->Edit();
        SqlMaster->SetFieldValue(QStringLiteral("IsAuditing"), true);
        SqlMaster->SetFieldValue(QStringLiteral("AssessorBh"), user);
        SqlMaster->SetFieldValue(QStringLiteral("AuditingTime"), db::Variant::fromDateTime(ServerTime(Session())));
        if (alias.compare(QLatin1String("XS"), Qt::CaseInsensitive) == 0)
            if (db::Field *state = SqlMaster->FindField(QStringLiteral("BillState"));
                state && state->tag() == 0 && state->asInteger() < 3)
                state->setValue(3);
    }
    if (SqlMaster->State() == db::DataSetState::Edit)
        SqlMaster->Post();
    // 8. one apply: the marks and the posting they bring, or neither
    QmBillApplyUpdates(false, true);
    // 9.
    SqlMaster->RefreshRecord();
    QmEvent->UpdateState(nullptr);
    WriteSysLog(Caption() + QStringLiteral(":") + billNo + QmBillLogText(), logType, Caption(), billNo, guid);
}

bool TQmBillData::QmBillAuditStockCheck()
{
    if (!Features().FCalcKcWar || Engine().Options.PiQmAllowMinusStock || !SqlDetail->Active())
        return true;
    ExecSQL(QStringLiteral("DELETE FROM InventoryTmp Where ClientId=:P1"), {QmClientID()});
    Engine().KcTmpRows.clear();
    {
        db::ControlsDisabler off(*SqlDetail);
        const bool withRag = SqlRag->Active() && QmDeltailPickField.compare(QLatin1String("Hpbh"), Qt::CaseInsensitive) == 0;
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next())
            QmBillUpdateKcTmp(withRag);
    }
    return QmBillCheckKcWar(true);
}

bool TQmBillData::QmBillPostStock()
{
    // 1. the stock check over this client's scratch rows
    if (!QmBillAuditStockCheck())
        return false;
    // 2. the posting flag on the header and every row of its tree
    SqlMaster->GetDataSetTree();
    std::vector<db::ClientDataSet *> sets(SqlMaster->DataSetTree.begin(), SqlMaster->DataSetTree.end());
    SysPublic->QmBillAuditing(SqlMaster, SqlDetail, sets);
    return true;
}

void TQmBillData::QmBillAuditAll(QObject *Sender)
{
    if (EditPageActive())
        return;
    const bool second = Sender && Sender->objectName() == QLatin1String("NBillAudit2All");
    // 1. a second audit of the list needs the right a single one needs
    if (!FPower->acAuditing || (second && !FPower->acAuditing2))
        RaiseMsg(QStringLiteral("DeNotPower"));
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    if (MsgBox(QStringLiteral("QmBillData12"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    // 2.
    const QString current = trimmed(*SqlMaster, "IdenGuid");
    SqlMaster->GetDataSetTree();
    QStringList tables{SqlMaster->QmAlias()};
    const std::vector<TDataSetQm *> &tree = SqlMaster->DataSetTree;
    for (auto it = tree.rbegin(); it != tree.rend(); ++it)
        if (*it != SqlMaster && !(*it)->QmAlias().isEmpty())
            tables << (*it)->QmAlias();
    const bool checkStock = !second && Features().FCalcIsOk;
    SqlMaster->DisableControls();
    // 3.
    const auto restore = qScopeGuard([&] {
        if (!current.isEmpty())
            SqlMaster->Locate(QStringLiteral("IdenGuid"), db::Variant(current));
        SqlMaster->EnableControls();
        SqlMasterAfterScroll(*SqlMaster);
    });
    const QString user = Session().Locale.LoginUserID;
    for (SqlMaster->First(); !SqlMaster->Eof(); SqlMaster->Next()) {
        const QString guid = trimmed(*SqlMaster, "IdenGuid");
        const QString billNo = trimmed(*SqlMaster, "BillNo");
        // The row as stored now: another user may have voided or audited it
        // since the list was read. A void bill is never audited: it is left
        // as it is.
        {
            const QScopedValueRollback<bool> refresh(SqlMaster->QmAutoRefreshRecord, true);
            SqlMaster->RefreshRecord();
        }
        if (Features().FCalcVoid && !trimmed(*SqlMaster, "UserVoid").isEmpty())
            continue;
        if (!second) {
            if (flag(*SqlMaster, "IsAuditing"))
                continue;
            // The same shortage check as the audit of one bill, over this
            // bill's lines; stopping at it ends the walk.
            if (checkStock && !flag(*SqlMaster, "ISOK")) {
                const QScopedValueRollback<bool> lines(SqlMaster->QmAutoRefreshChild, true);
                RereadLines();
                if (!QmBillAuditStockCheck())
                    return;
            }
            DBSrvProxy->QmBillAuditing(guid, tables.join(u';'), Caption());
            const QScopedValueRollback<bool> refresh(SqlMaster->QmAutoRefreshRecord, true);
            SqlMaster->RefreshRecord();
        } else {
            if (trimmed(*SqlMaster, "AssessorBh").isEmpty() || !trimmed(*SqlMaster, "AssessorBh2").isEmpty())
                continue;
            SqlMaster->Edit();
            SqlMaster->SetFieldValue(QStringLiteral("AssessorBh2"), user);
            SqlMaster->SetFieldValue(QStringLiteral("AuditingTime2"), db::Variant::fromDateTime(ServerTime(Session())));
            SqlMaster->Post();
            SqlMaster->ApplyUpdatesEx(true, false);
            WriteSysLog(Caption() + QStringLiteral(":") + billNo + QmBillLogText(), QStringLiteral("BillAudit2"), Caption(),
                        billNo, guid);
        }
    }
}

bool TQmBillData::QmCheckBarcode(bool NeedRefresh)
{
    // 1.
    if (QmDeltailPickField.compare(QLatin1String("Hpbh"), Qt::CaseInsensitive) != 0 || !SqlDetail->Active()
        || !SqlDetail->FindField(QStringLiteral("S_CheckQty")))
        return false;
    // 2.
    if (!SqlMaster->Active() || SqlMaster->IsEmpty() || isNewNumber(*SqlMaster) || HeaderIsNewRow() || QmBillCheckChang()) {
        MsgBox(QStringLiteral("QmBillData15"), ui::MB_OK | ui::MB_ICONERROR);
        return false;
    }
    // 3.
    if (NeedRefresh) {
        RereadBill();
        SqlMaster->QmAutoRefreshChild = EditPageActive();
    }
    // 4.-5.
    const auto &dialog = Services().CheckBarcodeDialog;
    return dialog && dialog(*this);
}
