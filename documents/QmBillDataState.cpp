// The bill window's state: the label and the audit button, which buttons
// act, read-only propagation over the edit page, and the operations menu.

#include "documents/QmBillDataFx.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/SysDataFx.h"
#include "core/SharedLists.h"
#include "core/SysPublicFx.h"
#include "platform/db/FieldValues.h"
#include "platform/grid/FieldEditor.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QMenu>

#include <memory>
#include <vector>

// Whether another user's authorisation opened this bill's price column (the
// price column's rules, QmBillDataLines.cpp).
bool BillPriceOpened(const TQmBillData &bill);

using fields::oldText;
using fields::oldFlag;

namespace {

// The text of a date-time field for the auditor's hint; '' for NULL and the empty date.
QString auditTimeHint(const db::DataSet &ds, const char *name)
{
    const db::Field *f = ds.FindField(QLatin1String(name));
    if (!f || f->isNull() || f->asFloat() == 2)
        return {};
    return f->displayLabel() + QStringLiteral(":") + f->displayText();
}

// The grids and data edits among Parent's widgets at any depth, in the order
// a search of its children finds them. A state shown after every receipt
// walks the page: only widgets are looked into (no other object holds one),
// and only a data control or a grid is asked which one it is. A data edit or
// list box holds nothing but its own parts (its line, its list, its buttons)
// and is not looked into; a grid is, as it may hold an edit of its own.
std::vector<QWidget *> dataControlsOf(QWidget *parent)
{
    std::vector<QWidget *> found;
    auto walk = [&found](auto &self, const QObject *at) -> void {
        for (QObject *child : at->children()) {
            if (!child->isWidgetType())
                continue;
            auto *w = static_cast<QWidget *>(child);
            const bool editor = grid::fieldEditorOf(w) != nullptr;
            if (editor || qobject_cast<TDBGridQm *>(w))
                found.push_back(w);
            if (editor && (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)))
                continue;
            self(self, w);
        }
    };
    walk(walk, parent);
    return found;
}

void setToolTipOnce(QWidget *w, const QString &tip)
{
    // Every tool tip set sends its change through the application.
    if (w->toolTip() != tip)
        w->setToolTip(tip);
}

// The audit item (and its key) follows the audit button: its caption
// without the Alt key, shown and enabled as the button is.
void syncAuditItem(TQmBillData &bill)
{
    QAction *audit = bill.PopupOperation ? bill.PopupOperation->findChild<QAction *>(QStringLiteral("NBillAudit")) : nullptr;
    if (!audit)
        return;
    const bool shown = bill.QmBtnAuditing->isVisibleTo(&bill);
    audit->setVisible(shown);
    audit->setEnabled(shown && bill.QmBtnAuditing->isEnabled());
    QString caption = bill.QmBtnAuditing->text();
    if (const qsizetype amp = caption.indexOf(u'&'); amp >= 0)
        caption.remove(amp, amp + 1 < caption.size() && caption.at(amp + 1).unicode() < 128 ? 2 : 1);
    caption = caption.trimmed();
    if (!caption.isEmpty())
        audit->setText(caption);
}

}  // namespace

BillStateView TQmBillData::StateView() const
{
    BillStateInput in;
    const bool open = SqlMaster->Active() && !SqlMaster->IsEmpty();
    in.isNew = HeaderIsNewRow();
    in.hasAssessor = open && SqlMaster->FindField(QStringLiteral("AssessorBh"));
    if (in.hasAssessor) {
        in.assessor1 = oldText(*SqlMaster, "AssessorBh");
        in.assessor2 = oldText(*SqlMaster, "AssessorBh2");
    }
    const BillFeatures &F = const_cast<TQmBillData *>(this)->Features();
    in.fCalcVoid = F.FCalcVoid;
    if (open && F.FCalcVoid)
        in.userVoid = oldText(*SqlMaster, "UserVoid");
    in.fCalcIsOk = F.FCalcIsOk;
    if (open && F.FCalcIsOk)
        in.isOk = oldFlag(*SqlMaster, "ISOK");
    in.isOkLevel = PiBillIsOkLevel;
    in.repeatedEnable = Session().App.QmRepeatedEnable;
    in.acAuditing = FPower->acAuditing;
    in.acAuditing2 = FPower->acAuditing2;
    return BillStateOf(in);
}

void TQmBillData::ShowState()
{
    const BillStateView v = StateView();
    // 1. the audit button
    if (QmBtnAuditing->isVisibleTo(this)) {
        QString caption = GetLangText(v.auditCaptionKey);
        if (const qsizetype cut = caption.indexOf(u'('); cut >= 0)
            caption.truncate(cut);
        // The caption follows the state; the key stays the one the title
        // bar's table gave the button ("&T审核").
        QString key = QmBtnAuditing->property("MnemonicKey").toString();
        if (key.isEmpty()) {
            const QString design = QmBtnAuditing->text();
            const qsizetype amp = design.indexOf(u'&');
            key = amp >= 0 && amp + 1 < design.size() ? design.mid(amp, 2) : QString();
            QmBtnAuditing->setProperty("MnemonicKey", key);
        }
        if (!caption.contains(u'&'))
            caption.prepend(key);
        QmBtnAuditing->SetCaption(caption);
        QmBtnAuditing->setProperty("Tag", v.auditTag);
        QmBtnAuditing->setEnabled(v.auditEnabled);
    }
    syncAuditItem(*this);
    // 2. the label, on the edit page only
    if (EditPageActive()) {
        const QString state = v.labelKey.isEmpty() ? QString() : GetLangText(v.labelKey);
        QmLabelState->setText(state);
        // No state shows nothing: hidden, the label is not painted for it (its
        // place keeps the room), only the title bar under its old text.
        QmLabelState->setVisible(!state.isEmpty());
        // A style sheet set again is parsed and the label polished again,
        // though nothing changed: a till shows the state after every receipt.
        const QString colour = QStringLiteral("color: %1").arg(v.labelColor.name());
        if (QmLabelState->styleSheet() != colour)
            QmLabelState->setStyleSheet(colour);
        QmLabelState->setProperty("StateKey", v.labelKey);
    }
    // 3. when the bill was audited
    if (SqlMaster->Active() && !SqlMaster->IsEmpty()) {
        setToolTipOnce(DBEditQmAssessorBh, auditTimeHint(*SqlMaster, "AuditingTime"));
        setToolTipOnce(DBEditQmAssessorBh2, auditTimeHint(*SqlMaster, "AuditingTime2"));
    }
}

void TQmBillData::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    TQmBillBase::SqlMasterAfterOpen(DataSet);
    GridEx().InitGridColumns(DBGridQm2);
    if (!SqlMaster->FindField(QStringLiteral("IsAuditing"))) {
        QmBtnAuditing->setEnabled(false);
        QmBtnAuditing->hide();
        syncAuditItem(*this);
        QmBtnAuditAll->setEnabled(false);
        QmBtnAuditAll->hide();
    }
    if (SqlMaster->FindField(QStringLiteral("AssessorMc"))) {
        DBEditQmAssessorBh->setDataField(QStringLiteral("AssessorMc"));
        DBEditQmAssessorBh2->setDataField(QStringLiteral("AssessorMc2"));
    } else {
        // Without the names stored, the auditors show by name as the maker
        // does; the code stays the value the rules and filters read. Each
        // code is looked up once per window.
        auto names = std::make_shared<QHash<QString, QString>>();
        for (const char *name : {"AssessorBh", "AssessorBh2"})
            if (db::Field *f = SqlMaster->FindField(QLatin1String(name)))
                f->OnGetText = [this, names](db::Field &field, QString &text, bool) {
                    text = field.isNull() ? QString() : field.asString().trimmed();
                    if (text.isEmpty())
                        return;
                    if (text.compare(Session().Locale.LoginUserID, Qt::CaseInsensitive) == 0 && !Session().Locale.LoginUserName.isEmpty()) {
                        text = Session().Locale.LoginUserName;
                        return;
                    }
                    auto it = names->constFind(text.toUpper());
                    if (it == names->constEnd()) {
                        QString userName;
                        TDataSetQm *users = TSharedLists().Users();
                        if (users && users->Active() && users->FindField(QStringLiteral("UserID"))
                            && users->FindField(QStringLiteral("UserName")))
                            userName = users->Lookup(QStringLiteral("UserID"), db::Variant(text), QStringLiteral("UserName"))
                                           .toString();
                        // A paint while another call waits for the server shows the
                        // code: a wait inside a paint would hold that call's caller
                        // up behind it, and the next paint finds the name.
                        const remote::ClientChannel *channel = SysData ? SysData->RODataSnapConnection.Channel() : nullptr;
                        if (userName.isEmpty() && channel && channel->isWaiting())
                            return;
                        if (userName.isEmpty())
                            userName = GetSQLValue(QStringLiteral("Select UserName From UserInfo Where UserID=:P1"),
                                                   TVarArray{text}, QStringLiteral("UserName"))
                                           .toString();
                        it = names->insert(text.toUpper(), userName.isEmpty() ? text : userName);
                    }
                    text = *it;
                };
    }
    // The remark column is named after the bill's table.
    const QString remark = QStringLiteral("BZ_") + SqlMaster->QmAlias();
    if (SqlMaster->FindField(remark))
        DBEditQmBz->setDataField(remark);
    else
        DBEditQmBz->setDataField(QString());
}

void TQmBillData::SqlMasterAfterScroll(db::DataSet &DataSet)
{
    if (!DataSet.ControlsDisabled())
        ShowState();
}

void TQmBillData::QmEventUpdateState(QObject *)
{
    ShowState();
    QmBtnNewBill->setEnabled(FPower->acNew);
    QmBtnPrint->setEnabled(FPower->acPrint);
    bool readOnly = false;
    if (QmEvent->OnCheckReadOnly)
        QmEvent->OnCheckReadOnly(QmEvent, readOnly);
    QmEvent->QmReadOnly = readOnly;
    QmBtnAddNew->setEnabled(!readOnly);
    QmBtnDelete->setEnabled(!readOnly);
    QmBtnSave->setEnabled(!readOnly);
    // Every data control of the edit page follows, unless it is read-only by design.
    for (QWidget *w : dataControlsOf(TabSheet1)) {
        if (auto *g = qobject_cast<TDBGridQm *>(w)) {
            g->setReadOnly(readOnly || g->ReadOnlyDe());
        } else if (auto *e = dynamic_cast<TDBEditQm *>(w)) {
            if (e != DBEditQmBillNo && e != DBEditQmZdrmc && e != DBEditQmAssessorBh && e != DBEditQmAssessorBh2)
                e->setReadOnly(readOnly || e->ReadOnlyDe());
        } else if (auto *n = dynamic_cast<TDBNumberEditQm *>(w)) {
            n->setReadOnly(readOnly || n->ReadOnlyDe());
        } else if (auto *c = dynamic_cast<TDBComboBoxQm *>(w)) {
            c->setEnabled(!(readOnly || c->ReadOnlyDe()));
        } else if (auto *l = dynamic_cast<TDBLookupComboboxQm *>(w)) {
            l->ReadOnly = readOnly || l->ReadOnlyDe();
        } else if (auto *k = dynamic_cast<TDBCheckBoxQm *>(w)) {
            k->ReadOnly = readOnly || k->ReadOnlyDe();
        }
    }
    const bool dateEditable = !readOnly && Session().App.PrBillNDateEdit;
    DBDateTimeEditNDate->setReadOnly(!dateEditable || DBDateTimeEditNDate->ReadOnlyDe());
    DBComboBoxAuditing->setEnabled(true);
    if (Session().App.PrQmIsLimitEditPrice && EditPageActive() && !BillPriceOpened(*this))
        SetLineColumnReadOnly(QStringLiteral("D_DJ"), true);
}

void TQmBillData::QmBtnOperationClick(QObject *)
{
    const bool edit = EditPageActive();
    const BillFeatures &F = Features();
    const bool open = SqlMaster->Active() && !SqlMaster->IsEmpty();
    auto value = [&](const char *name) {
        const db::Field *f = open ? SqlMaster->FindField(QLatin1String(name)) : nullptr;
        return f ? f->value() : db::Variant();
    };
    const bool saved = open && value("BillNo").toString().compare(QLatin1String("NEW"), Qt::CaseInsensitive) != 0;
    const bool savedNotAudited = saved && !value("IsAuditing").toBool();
    const bool isOk = value("ISOK").toBool();
    const QString voidBy = value("UserVoid").toString();
    auto item = [this](const char *name) { return PopupOperation->findChild<QAction *>(QLatin1String(name)); };
    auto set = [&](const char *name, bool visible, bool enabled) {
        if (QAction *a = item(name)) {
            a->setVisible(visible);
            a->setEnabled(enabled);
        }
    };
    const bool canSave = QmBtnSave->isEnabled();
    set("NItemDelete", edit, canSave);
    set("NItemDeleteAll", edit, canSave);
    set("NItemDeleteZero", edit, canSave);
    const bool noCopy = InheritsFrom(QStringLiteral("TBillCgPay")) || InheritsFrom(QStringLiteral("TBillXsPay"))
                        || InheritsFrom(QStringLiteral("TBillPdBill"));
    set("NBillCopy", edit && !noCopy, QmBtnNewBill->isEnabled());
    set("NBillDraft", edit && F.FCalcIsOk && FPower->acBillDraft,
        savedNotAudited && (isOk || (F.FCalcVoid && !voidBy.isEmpty())));
    set("NBillVoid", edit && F.FCalcVoid && FPower->acVoid, savedNotAudited && F.FCalcIsOk && isOk && voidBy.isEmpty());
    set("NBillCalcSl", edit, true);
    for (const char *n : {"NBillImport", "NBillImport2", "NBillImport3", "NBillImportSil"})
        set(n, edit, canSave);
    set("NBillImportBat", !edit, true);
    set("NBillExport", edit, true);
    set("NBillListExp", !edit, Session().App.PrQmIsAllowExportExcel);
    set("NBillAuditAll", !edit, true);
    set("NBillAudit2All", !edit, true);
    syncAuditItem(*this);
    set("NBillAuditRe", item("NBillAuditRe") && item("NBillAuditRe")->isVisible(),
        FPower->acAuditingRe && !value("AssessorBh").toString().isEmpty());
    if (QAction *del = item("NItemDelete")) {
        del->disconnect();
        connect(del, &QAction::triggered, this, [this] { QmBtnDelete->click(); });
    }
    if (QAction *all = item("NItemDeleteAll")) {
        all->disconnect();
        connect(all, &QAction::triggered, this, [this] { QmBillDeleAll(); });
    }
    if (QAction *zero = item("NItemDeleteZero")) {
        zero->disconnect();
        connect(zero, &QAction::triggered, this, [this] {
            QmBillDeleZero();
            TQmBillEvent::Fire(BillEvent->OnBillMasterSum, nullptr);
        });
    }
    BindBillOperations(edit);
    // The form's own operations join the menu on the edit page.
    for (QAction *a : PopupOperation->actions())
        if (a->objectName().startsWith(QLatin1String("USER"), Qt::CaseInsensitive)) {
            PopupOperation->removeAction(a);
            a->deleteLater();
        }
    if (edit)
        if (auto *own = findChild<QMenu *>(QStringLiteral("PopupMenuBillOperation")))
            TQmApplication::QmMenuJoinPopupItem(own, PopupOperation);
}
