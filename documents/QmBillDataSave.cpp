// Saving a bill: the window's header checks, the two save events, and the
// apply of the whole bill in one call with the refresh that follows it.

#include "documents/QmBillDataFx.h"

#include "core/QmServerClock.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SharedLists.h"
#include "core/SysPublicFx.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace {

db::Field *headerField(TDataSetQm *master, const char *name)
{
    return master->FindField(QLatin1String(name));
}

QString dateText(double days, const TQmSession &session)
{
    return db::Variant(db::DateTime{days}).toQDateTime().date().toString(session.Locale.FormatSettings.ShortDateFormat);
}

// Whether a warehouse lies in the user's branch: the branch is a ';'-list of
// warehouse-tree prefixes, and only a branch of warehouse kind 0 lets bills in.
bool inUserBranch(const TSharedLists &lists, const QString &branches, const QString &ckbh, const QString &ckbhTo, bool hasCkbhTo)
{
    TDataSetQm *tree = lists.Warehouses();
    for (const QString &branch : branches.split(u';', Qt::SkipEmptyParts)) {
        int kind = 0;
        if (tree && tree->Active()) {
            const db::Variant v = tree->Lookup(QStringLiteral("Key_"), db::Variant(branch), QStringLiteral("CkType"));
            kind = v.isNull() ? 0 : v.toInt();
        }
        if (kind != 0)
            continue;
        if (ckbh.left(branch.size()).compare(branch, Qt::CaseInsensitive) == 0)
            return true;
        if (hasCkbhTo && ckbhTo.left(branch.size()).compare(branch, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

TQmBillData::SaveInFlight::SaveInFlight(TQmBillData &form) : m_form(form), m_outer(!form.FSaving)
{
    form.FSaving = true;
}

TQmBillData::SaveInFlight::~SaveInFlight()
{
    if (!m_outer)
        return;
    m_form.FSaving = false;
    m_form.QmBillSaveStamp = 0;
    if (m_form.FCloseAfterSave) {
        m_form.FCloseAfterSave = false;
        // Queued: the save's own error is shown before leaving is asked about.
        QMetaObject::invokeMethod(&m_form, [form = &m_form] { form->close(); }, Qt::QueuedConnection);
    }
}

// The header posted within a save takes the save's time, which its lines
// take too: the server is asked for it once a save.
void TQmBillData::SqlMasterBeforePost(db::DataSet &DataSet)
{
    if (FSaving && QmBillSaveStamp <= 0)
        QmBillSaveStamp = ServerDays(Session());
    TQmBillBase::SqlMasterBeforePost(DataSet);
}

TDBEditQm *TQmBillData::PartnerEditor()
{
    return findChild<TDBEditQm *>(QStringLiteral("DBEditItembh"));
}

void TQmBillData::QmBtnSaveClick(QObject *Sender)
{
    // The checks and the apply run local event loops while they wait for the
    // server: a close that arrives then is held until the save has ended, and
    // asked for again afterwards (a failed save still asks before leaving).
    const SaveInFlight saving(*this);
    PostActiveEditor();
    // 1.
    QmBillCheckChang();
    TDataSetQm *M = SqlMaster;
    // 2.
    if (Session().App.PiUseYwbhNeed)
        if (db::Field *f = headerField(M, "Ywbh"); f && f->asString().trimmed().isEmpty())
            RaiseMsg(QStringLiteral("经手人不能为空!"));
    // 3.
    const QString form = Name();
    if (form.compare(QLatin1String("BillDrawHp"), Qt::CaseInsensitive) != 0
        && form.compare(QLatin1String("BillDrawReHp"), Qt::CaseInsensitive) != 0) {
        TDBEditQm *partner = PartnerEditor();
        if (partner && partner->isVisibleTo(this) && partner->DataField().compare(QLatin1String("ItemBh"), Qt::CaseInsensitive) == 0
            && form.compare(QLatin1String("BillPDMachStock"), Qt::CaseInsensitive) != 0)
            if (db::Field *f = headerField(M, "ItemBh"); f && f->asString().trimmed().isEmpty())
                RaiseMsg(QStringLiteral("QmBillData_ValidItembh"));
    }
    // 4. the user's branch; several branches are a list, any one of them lets the bill in
    if (!Session().App.RgCkbh1.isEmpty())
        if (db::Field *ck = headerField(M, "Ckbh")) {
            db::Field *to = headerField(M, "Ckbhto");
            if (!inUserBranch(TSharedLists(), Session().App.RgCkbh1, ck->asString(), to ? to->asString() : QString(), to))
                RaiseMsg(QStringLiteral("QmBillData_ValidZdrbh1"));
        }
    // 5.
    if (db::Field *no = headerField(M, "BillNo"); no && no->asString().trimmed().isEmpty())
        RaiseMsg(QStringLiteral("QmBillData_ValidBillNo"));
    // 6.
    const bool newRow = HeaderIsNewRow();
    if (newRow && !FPower->acNew)
        RaiseMsg(QStringLiteral("QmBillData_ValidPower"));
    db::Field *nDate = headerField(M, "NDate");
    const double billDate = nDate && !nDate->isNull() ? nDate->asFloat() : 2;
    // 7.
    if (nDate && std::floor(billDate) == 2)
        RaiseMsg(QStringLiteral("QmBillData_ValidDate1"));
    // 8. not before the closing date
    const double closing = std::floor(db::dateTimeToDays(AccountDateMax));
    const QString alias = M->QmAlias();
    const bool closingApplies = alias.compare(QLatin1String("HPListStru"), Qt::CaseInsensitive) != 0
                                && alias.compare(QLatin1String("PsPromotion"), Qt::CaseInsensitive) != 0;
    if (nDate && closingApplies && std::floor(billDate) < closing)
        RaiseMsgFmt(QStringLiteral("QmBillData_ValidDate3"), {dateText(closing, Session())});
    // 9.
    const double oldDate = nDate && !nDate->oldValue().isNull() ? nDate->oldValue().toDouble() : billDate;
    if (!newRow) {
        if (nDate && closingApplies && std::floor(oldDate) < closing)
            RaiseMsgFmt(QStringLiteral("QmBillData_ValidDate3"), {dateText(closing, Session())});
        if (db::Field *maker = headerField(M, "zdrbh")) {
            const QString makerCode = maker->oldValue().isNull() ? maker->asString() : maker->oldValue().toString();
            if (makerCode.compare(Session().Locale.LoginUserID, Qt::CaseInsensitive) == 0) {
                if (!FPower->acBillEditSelf)
                    RaiseMsg(QStringLiteral("QmBillData_ValidPowerSelf"));
            } else if (!FPower->acBillEditOther) {
                RaiseMsgFmt(QStringLiteral("QmBillData_ValidPowerOther"), {makerCode});
            }
        }
    }
    // 10. the date window around the server's day
    if (nDate && (newRow || std::floor(billDate) != std::floor(oldDate))
        && (Session().App.PiBillNDateMin > 0 || Session().App.PiBillNDateMax > 0)) {
        const double server = ServerDays(Session());
        const BillDateWindowError e =
            BillDateWindowCheck(server, billDate, Session().App.PiBillNDateMin, Session().App.PiBillNDateMax);
        if (!e.key.isEmpty())
            RaiseMsgFmt(e.key, {dateText(e.date1, Session()), dateText(e.date2, Session())});
    }
    // 11. far from the working date
    if (nDate && Session().Locale.LoginDate.isValid() && !form.startsWith(QLatin1String("BillWasteBook"), Qt::CaseInsensitive)) {
        const double working = std::floor(db::dateTimeToDays(Session().Locale.LoginDate));
        if (std::fabs(std::floor(billDate) - working) > 7
            && MsgBox(QStringLiteral("QmBillData_ValidDate2"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
                   != ui::IDYES)
            return;
    }
    // 12.
    db::Field *no = headerField(M, "BillNo");
    const bool isNew = no && no->asString().compare(QLatin1String("NEW"), Qt::CaseInsensitive) == 0;
    // 13.-14.
    TQmBillEvent::Fire(BillEvent->OnBillSaveBefore, Sender);
    TQmBillEvent::Fire(BillEvent->OnBillSaveAfter, Sender);
    // 15.
    QmBillSaveRefresh = false;
    // 16.
    if (Session().App.QmAfterBillSaveAutoAdd && isNew && Sender == QmBtnSave)
        QmBtnNewBill->click();
}

void TQmBillData::BillEventBillSaveAfter(QObject *)
{
    // 1.
    QElapsedTimer T0;
    T0.start();
    const SaveInFlight saving(*this);
    // 2.
    if (SqlMaster->State() == db::DataSetState::Edit || SqlMaster->State() == db::DataSetState::Insert)
        SqlMaster->Post();
    // New lines and colour/size rows are read back after the save with the
    // values the server gave them, unless the window needs no read-back.
    const bool readBack = QmBillSaveReadsBack();
    auto inserts = [readBack](TDataSetQm *ds) {
        if (!readBack)
            return false;
        if (!ds->Active() || ds->ChangeCount() == 0)
            return false;
        const db::DataDelta delta = ds->Delta();
        return std::any_of(delta.records.begin(), delta.records.end(),
                           [](const db::DeltaRecord &r) { return r.status == db::UpdateStatus::Inserted; });
    };
    if (inserts(SqlDetail))
        QmBillSaveRefresh = true;
    const bool rereadRag = inserts(SqlRag);
    // 3. the whole bill in one call; a failure keeps every change
    QmBillApplyUpdates(false, false);
    // 4.
    const QString line = SqlDetail->Active() && !SqlDetail->IsEmpty() ? DetailCols().IdenGuid.text()
                                                                       : QString();
    auto locateLine = [this, &line] {
        // Where the line is current already, moving to it again would only
        // repeat its scroll handlers (their stock panel asks the server).
        if (!line.isEmpty() && SqlDetail->Active()
            && (SqlDetail->IsEmpty() || DetailCols().IdenGuid.text() != line))
            SqlDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(line));
    };
    // 5. the server's number and stamps
    try {
        if (readBack)
            SqlMaster->RefreshRecord();
        if (QmBillSaveRefresh)
            SqlDetail->Refresh();
        if (rereadRag && SqlRag->Active())
            SqlRag->Refresh();
    } catch (...) {
        QmBillSaveRefresh = false;
        locateLine();
        throw;
    }
    QmBillSaveRefresh = false;
    // 6.
    locateLine();
    // 7.
    const QString billNo = MasterCols().BillNo.text();
    // Only the entry bar's own focus keeps the notice away: the focus is
    // asked for its name, rather than the window searched for the bar.
    const QWidget *focus = QApplication::focusWidget();
    if (!(focus && focus->objectName() == QLatin1String("EditBar") && isAncestorOf(focus))) {
        const QString seconds = QString::number(T0.elapsed() / 1000.0, 'f', 3);
        const QString text = GetLangTextFmt(QStringLiteral("QmBillData_SaveOk2"), {billNo + QStringLiteral("\r\n"), seconds});
        ShowToolTips(GetLangTextFmt(QStringLiteral("QmApp_SaveOk"), {billNo}), text, 4000);
        ShowStatusText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    }
    // 8.
    if (BillEvent->QmCalcInvenCur)
        QmBillClearKcCur();
    // 9.
    QmEvent->UpdateState(QmBtnSave);
    // 10.
    if (QmSMSClient)
        QmSMSClient->SendSMS(SqlMaster, TSharedLists().MessageRules(), QStringLiteral("waSave"));
}
