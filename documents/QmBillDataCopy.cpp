// Copy of the bill on the screen into a new, unsaved bill: the header and
// every row of its tree under fresh keys that still point to each other,
// without what belongs to the source bill's history.

#include "documents/QmBillDataFx.h"

#include "components/buttons/QmBtn.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsData.h"
#include "core/QmPubUtilsText.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QHash>
#include <QScopeGuard>

namespace {

// What a copy never takes over. Besides the number, date, audit, posting,
// links and stamps, the maker's and auditors' names, the bill state, the
// shipper and the insert time stay with the source: the copy is the new
// maker's unsent, unshipped bill.
const QString kCopyExcluded = QStringLiteral(
    ";BillGuid;BillNo;NDate;IsOk;UseNo;TimeInserted;TimeUpdate;TimeSend;UserVoid;TimeVoid;UserInsert;UserUpdate;UserVoid;"
    "zdrbh;IsReceive;IsAuditing;AssessorBh;AuditingTime;AssessorBh2;AuditingTime2;PrintCount;j_fkAdvance;j_jeth;"
    "j_fkAdvanceDec;fkend;J_FkJePay;J_FkLos;J_JELosSum;thend;IsPlanEnd;Runend;Shipped;ShipTime;s_jhsl;s_jhslunit;"
    "s_jhNotsl;S_JHNotSLUnit;s_thsl;s_thslUnit;S_MachPlanned;S_MachPlanNot;S_CSMachFin;S_CSMachSL;S_CSMachUnf;"
    "S_PDMachFin;S_PDMachSL;S_PDMachUnf;S_ZZFin;LinkBillNo;mxrunend;runend;LinkGuid;Jhno;jhguid;jhorderno;LinkHpbh;"
    "jhorderId;orderbillno;OrderGuid;LinkOrderBillNo;LinkOrderGuid;LinkPDMachBillNo;LinkPDMachUseNo;LinkPDMachGuid;"
    "mxrunend;J_JEFK;J_JEWF;J_JETH;fkend;J_FkJePay;J_FkLos;IdenCol"
    ";zdrmc;BillState;Shipper;AssessorMc;AssessorMc2;TimeInsert");

QString captionOf(QObject *Sender)
{
    if (auto *a = qobject_cast<QAction *>(Sender))
        return QString(a->text()).remove(u'&');
    if (auto *b = qobject_cast<TQmBtn *>(Sender))
        return b->CaptionText();
    return QStringLiteral("复制单据");
}

struct Snapshot
{
    TDataSetQm *target = nullptr;
    std::unique_ptr<TDataSetQm> rows;
};

}  // namespace

void TQmBillData::QmBillCopy(QObject *Sender)
{
    // 1.
    if (InheritsFrom(QStringLiteral("TBillJHPay")) || InheritsFrom(QStringLiteral("TBillXsPay")))
        RaiseMsg(QStringLiteral("QmBillData08"));
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    // 2.
    if (HeaderIsNewRow()
        || MasterCols().BillNo.text().compare(QLatin1String("NEW"), Qt::CaseInsensitive) == 0)
        RaiseMsg(QStringLiteral("QmBillData09"));
    // 3.
    if (QmAskSave(Sender) == ui::IDCANCEL)
        return;
    // 4.
    if (MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {captionOf(Sender)}, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
        != ui::IDYES)
        return;
    const QString sourceGuid = MasterCols().IdenGuid.text();

    // 5. the bill's rows as read, each non-header row under a new key and
    // every deeper row's parent key following its parent's new key. The
    // source datasets themselves are not touched.
    SqlMaster->GetDataSetTree();
    std::vector<Snapshot> snaps;
    QHash<QString, QString> renewed;
    {
        const auto cancel = qScopeGuard([this] { SqlMaster->CancelUpdatesEx(false); });
        for (TDataSetQm *ds : SqlMaster->DataSetTree) {
            if (!ds->Active() || ds->Name().compare(QLatin1String("SQLAcc"), Qt::CaseInsensitive) == 0)
                continue;
            Snapshot s;
            s.target = ds;
            s.rows = std::make_unique<TDataSetQm>(nullptr, ds->Name() + QStringLiteral("Copy"));
            s.rows->SetData(ds->Data());
            snaps.push_back(std::move(s));
        }
        for (Snapshot &s : snaps) {
            fields::Guid rowKey{"IdenGuid"};
            rowKey.bind(*s.rows);
            if (s.target == SqlMaster || !rowKey)
                continue;
            db::Field &key = *rowKey;
            for (s.rows->First(); !s.rows->Eof(); s.rows->Next()) {
                const QString fresh = NewGuid();
                renewed.insert(key.asString(), fresh);
                s.rows->Edit();
                key.setValue(fresh);
                s.rows->Post();
            }
        }
        for (Snapshot &s : snaps) {
            const QString parentKey = s.target->QmParentKeyField();
            if (s.target == SqlMaster || s.target->QmParentDataSet() == SqlMaster || parentKey.isEmpty()
                || !s.rows->FindField(parentKey))
                continue;
            db::Field &link = s.rows->FieldByName(parentKey);
            for (s.rows->First(); !s.rows->Eof(); s.rows->Next())
                if (const auto it = renewed.constFind(link.asString()); it != renewed.constEnd()) {
                    s.rows->Edit();
                    link.setValue(*it);
                    s.rows->Post();
                }
        }
    }

    // 6. the new bill, from the snapshots in tree order
    Snapshot *header = nullptr;
    for (Snapshot &s : snaps)
        if (s.target == SqlMaster)
            header = &s;
    if (!header || !header->rows->Locate(QStringLiteral("IdenGuid"), db::Variant(sourceGuid)))
        return;
    if (!EditPageActive())
        SetEditPage(true);
    SqlMaster->QmAutoRefreshChild = true;
    SqlMaster->Append();
    const fields::Guid &headKey = MasterCols().IdenGuid;
    if (headKey.text().isEmpty())
        headKey.set(NewGuid());
    const QString newGuid = headKey.text();
    CopyDataSetRecord(*header->rows, *SqlMaster, {}, QStringLiteral("IdenGuid") + kCopyExcluded);
    for (Snapshot &s : snaps) {
        if (s.target == SqlMaster || s.rows->IsEmpty())
            continue;
        TDataSetQm &dest = *s.target;
        if (!dest.Active())
            dest.Open();
        db::SlotSuspend<db::DataSet::Notify> noAfterPost(dest.AfterPost);
        db::ControlsDisabler off(dest);
        const bool filtered = dest.Filtered();
        dest.setFiltered(false);
        for (s.rows->First(); !s.rows->Eof(); s.rows->Next()) {
            dest.Append();
            if (db::Field *bill = dest.FindField(QStringLiteral("BillGuid")))
                bill->setValue(newGuid);
            CopyDataSetRecord(*s.rows, dest, {}, kCopyExcluded);
        }
        dest.setFiltered(filtered);
    }
    // 7. what depends on each line's warehouse is worked out again
    if (SqlDetail->Active() && DetailCols().Ckbh) {
        {
            db::ControlsDisabler off(*SqlDetail);
            for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
                SqlDetail->Edit();
                db::Field &ckbh = *DetailCols().Ckbh;
                ckbh.setValue(ckbh.value());
                SqlDetail->Post();
            }
        }
        SqlDetail->First();
    }
    // 8.
    TQmBillEvent::Fire(BillEvent->OnBillMasterSum, nullptr);
    QmEvent->UpdateState(QmBtnNewBill);
    TQmBillEvent::Fire(BillEvent->OnBillNewAfter, nullptr);
    FocusFirstEditor();
    ShowToolTips(QString(), GetLangText(QStringLiteral("QmBillData_Hint03")), 4000);
}
