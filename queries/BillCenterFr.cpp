/*
 * Shows documents of many kinds in one list, narrows it by the filters above the grid and audits
 * the selected row. FormCreate fills the combos and restores the choices that closeEvent stored in
 * LocalIni. QmBtnQueryClick starts a search, for which QmQueryExpGetWhereEx turns the filters into
 * condition rows and SQL text. QmBtnAuditingClick finds the tables behind the selected row, has
 * the server audit them and reads the list again.
 */
#include "queries/BillCenterFr.h"

#include "components/buttons/QmBtn.h"
#include "components/buttons/QmSPBtnDate.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmSession.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/SysDataFx.h"
#include "core/SysDataSets.h"
#include "core/SharedLists.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"
#include "platform/grid/DataGrid.h"
#include "platform/io/IniFile.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"
#include "platform/db/FieldHandle.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>

namespace {

// The states a user narrows the list to; each key is a condition of our own.
const struct {
    // The item is the text shown and the key its SQL condition, empty for no condition.
    // QmQueryExpGetWhereEx indexes this array with the combo's current index, so the combo must be
    // filled in this same order.
    const char *item, *key;
} kStates[] = {
    {"<全部>", ""},
    {"未审核单据", "StockFlow.IsAuditing =0"},
    {"已审核单据", "StockFlow.IsAuditing =1"},
    {"作废单", "StockFlow.UserVoid<>''"},
    {"还未发货", "StockFlow.BillState=0"},
    {"准备配货", "StockFlow.BillState=3"},
    {"正在配货", "StockFlow.BillState=4"},
    {"配货完毕", "StockFlow.BillState=5"},
    {"已经发货", "StockFlow.BillState=6"},
    {"未完发货", "StockFlow.BillState<>6"},
};
// Must equal the item text of the UserVoid<>'' entry above. It is how that state is exempted from
// the added UserVoid='', which would contradict its condition.
const char *const kVoidItem = "作废单";

using X = TBillCenter;
using kit::into;
using kit::plain;

// The date range's button captions its first editor.
const kit::FieldRow<X> kConditions[] = {
    {"QmSPBtnDate", "日期范围", into<&X::QmSPBtnDate>, "DBDATETimeEditBegin", into<&X::DBDATETimeEditBegin>, nullptr},
    {"LabelEdit1", "至", plain<QLabel>, "DBDATETimeEditEnd", into<&X::DBDATETimeEditEnd>, nullptr},
    {"QmLabelCkmc", "业务仓库", plain<QLabel>, "DBEditCkbh", into<&X::DBEditCkbh>, nullptr, 0, 0, kit::ReadOnly},
    {"QmLabelItembh", "往来单位", plain<QLabel>, "DBEditItembh", into<&X::DBEditItembh>, nullptr},
    {"QmLabelBillNaID", "单据类型", plain<QLabel>, "DBComboBoxBillNAID", into<&X::DBComboBoxBillNAID>, nullptr},
    {"QmLabelAuditing", "单据状态", plain<QLabel>, "DBComboBoxAuditing", into<&X::DBComboBoxAuditing>, nullptr},
};

const kit::ButtonRow<X> kFind[] = {
    {"QmBtnQuery", "&Q查找", into<&X::QmBtnQuery>},
};

const kit::ButtonRow<X> kAudit[] = {
    {"QmBtnAuditing", "&V审核单据", into<&X::QmBtnAuditing>},
};

QString section(const QString &formName)
{
    return QStringLiteral("Form.") + formName;
}

void restoreCombo(TDBComboBoxQm *combo, const QString &formName)
{
    // Index 0 stands unless the stored key is found further down; an unknown key gives -1 from
    // indexOf and changes nothing.
    combo->setCurrentIndex(0);
    if (!LocalIni)
        return;
    const QString stored = LocalIni->readString(section(formName), combo->objectName() + QStringLiteral(".Value"), QString());
    // A stored value that is no longer a key (a removed bill kind) is ignored.
    if (const qsizetype at = combo->KeyItems.indexOf(stored); at > 0)
        combo->setCurrentIndex(int(at));
}

}  // namespace

// XS with serials gives "XS;XSRag;XSMx;XSSil;BillAcc", and JHFK without them gives "JHFK;JHFKMx".
// Whole names are compared without regard to case, so XSSK does not count as XS.
QString BillCenterAuditTables(const QString &table, bool hasSerials)
{
    QStringList tables{table};
    if (table.compare(QLatin1String("JHFK"), Qt::CaseInsensitive) != 0 && table.compare(QLatin1String("XSSK"), Qt::CaseInsensitive) != 0)
        tables << table + QStringLiteral("Rag");
    tables << table + QStringLiteral("Mx");
    if (hasSerials)
        tables << table + QStringLiteral("Sil");
    if (table.compare(QLatin1String("XS"), Qt::CaseInsensitive) == 0)
        tables << QStringLiteral("BillAcc");
    return tables.join(u';');
}

void TBillCenter::SetupUi()
{
    TQmQuery::SetupUi();
    // Strip and Buttons fill the member pointers named in the tables above, so the lines that use
    // those members have to come after them.
    kit::Strip(*this, kConditions, kFind, {QMPanel1, qobject_cast<QHBoxLayout *>(QMPanel1->layout()), 1});
    kit::Buttons(*this, kAudit, {QMPanel2, qobject_cast<QHBoxLayout *>(QMPanel2->layout()), 1});
    QmSPBtnDate->QmDateBegin = DBDATETimeEditBegin;
    QmSPBtnDate->QmDateEnd = DBDATETimeEditEnd;
    QmSPBtnDate->QmExecMaxDay = 0;
    DBEditCkbh->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditCkbhEditButtons0Click(s); });
    DBEditItembh->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DbEditItembhEditButtons0Click(s); });
    DBEditItembh->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DbEditItembhEditButtons1Click(s); });
    QmBtnChart->hide();
    QmBtnLinkRpt->hide();
    QmBtnQuery->OnClick = [this](QObject *s) { QmBtnQueryClick(s); };
    QmBtnAuditing->OnClick = [this](QObject *s) { QmBtnAuditingClick(s); };
}

void TBillCenter::FormCreate(QObject *Sender)
{
    // The last thirty days up to the working date.
    const QDate day = Session().Locale.LoginDate.isValid() ? Session().Locale.LoginDate.date() : QDate::currentDate();
    // Both ends are set to midnight. A working date of 31 March opens the range at 1 March.
    TQmSPBtnDate::SetEditValue(DBDATETimeEditBegin, QDateTime(day.addDays(-30), QTime(0, 0)));
    TQmSPBtnDate::SetEditValue(DBDATETimeEditEnd, QDateTime(day, QTime(0, 0)));
    // The two lists run in parallel, so one index picks both a name and its key. The empty first
    // entry means no choice of kind, and it is the only one when SysData is missing.
    QStringList kinds{QString()}, keys{QString()};
    if (SysData)
        SysData->GetBillNoPrefixes(kinds, keys);
    DBComboBoxBillNAID->addItems(kinds);
    DBComboBoxBillNAID->KeyItems = keys;
    for (const auto &s : kStates) {
        DBComboBoxAuditing->addItem(QString::fromUtf8(s.item));
        DBComboBoxAuditing->KeyItems << QString::fromUtf8(s.key);
    }
    TQmQuery::FormCreate(Sender);
    // Restoring has to wait until the items and keys are in, because restoreCombo searches
    // KeyItems.
    restoreCombo(DBComboBoxBillNAID, Name());
    restoreCombo(DBComboBoxAuditing, Name());
    QueryByDefault = true;
    // Without the audit right the button is removed altogether. The pointer must become null with
    // it, as DBGridQm1DblClick tests it before clicking.
    if (!FPower->acAuditing) {
        delete QmBtnAuditing;
        QmBtnAuditing = nullptr;
    }
}

void TBillCenter::FormShow(QObject *Sender)
{
    TQmQuery::FormShow(Sender);
    QmBtnQuery->setFixedHeight(DBEditSearch->height());
}

void TBillCenter::closeEvent(QCloseEvent *event)
{
    // The keys are stored rather than the indexes, so a choice is found again even if the list has
    // changed its order. They are written before the base handles the event.
    if (LocalIni)
        for (TDBComboBoxQm *combo : {DBComboBoxBillNAID, DBComboBoxAuditing})
            LocalIni->writeString(section(Name()), combo->objectName() + QStringLiteral(".Value"), combo->Value());
    TQmQuery::closeEvent(event);
}

QString TBillCenter::QmQueryExpGetWhereEx(QObject *Sender)
{
    QString where = TQmQuery::QmQueryExpGetWhereEx(Sender);
    TDataSetQm *rows = SqlQmQuery->StruFilter();
    // 1. The window's own filters, as condition rows of this run.
    if (rows && rows->Active()) {
        rows->UpdateStruFilter(QStringLiteral("StockFlow.NDate"), QmSPBtnDate->GetValue(), QString(), QString(), false, 0);
        // Shown text and key are passed side by side. They differ for the warehouse and the kind,
        // while for the partner the code in the editor serves as both.
        rows->UpdateStruFilter(QStringLiteral("StockFlow.Ckbh"), DBEditCkbh->text(), SCkbh, QStringLiteral("="), false, 0);
        const QString kind = DBComboBoxBillNAID->Value();
        rows->UpdateStruFilter(QStringLiteral("StockFlow.BillNAID"), kind.isEmpty() ? QString() : DBComboBoxBillNAID->currentText(), kind,
                               QStringLiteral("="), false, 0);
        rows->UpdateStruFilter(QStringLiteral("StockFlow.ItemBh"), DBEditItembh->text(), DBEditItembh->text(), QStringLiteral("="), false, 0);
    }
    // Index 0, and -1 when nothing is chosen, give no condition, so voided bills stay in the list.
    // The other states except the void one also demand an empty UserVoid: index 1 gives
    // "StockFlow.UserVoid='' and StockFlow.IsAuditing =0".
    const int state = DBComboBoxAuditing->currentIndex();
    QString condition = state > 0 && state < int(std::size(kStates)) ? QString::fromUtf8(kStates[state].key) : QString();
    if (!condition.isEmpty() && DBComboBoxAuditing->currentText() != QString::fromUtf8(kVoidItem))
        condition = QStringLiteral("StockFlow.UserVoid='' and ") + condition;
    where = AddWithSep(where, condition, QStringLiteral(" and "));
    // 2. A user kept to unaudited (1) or audited (2) bills sees only those.
    const int limit = Session().App.RgViewBillAuditing;
    // The limit is added with "and" and does not replace the chosen state. A user with limit 1 who
    // picks the audited bills asks for IsAuditing=1 and IsAuditing=0 together and gets an empty
    // list, not a wider one.
    if (limit == 1 || limit == 2)
        where = AddWithSep(where, QStringLiteral("StockFlow.IsAuditing=%1").arg(limit == 1 ? 0 : 1), QStringLiteral(" and "));
    return where;
}

void TBillCenter::QmBtnQueryClick(QObject *)
{
    // The window's filters never stay behind in the condition dialog.
    TDataSetQm *rows = SqlQmQuery->StruFilter();
    // Dropping pending changes first keeps conditions left over from the dialog out of this run.
    // The guard drops this run's own rows afterwards, even when runQuery throws.
    rows->CancelUpdates();
    const auto back = qScopeGuard([rows] { rows->CancelUpdates(); });
    runQuery(QmBtnSearch);
}

void TBillCenter::DBEditCkbhEditButtons0Click(QObject *)
{
    if (!PopSelectItemTypeExecute(DBEditCkbh, QStringLiteral("CKType0"), SCkbh))
        return;
    // SCkbh and the text are set as a pair, since the filter is built from both. The editor is
    // marked read-only, so typing cannot part them, and a pick that is not confirmed leaves both
    // unchanged.
    SCkbh = PopSelectItemTypeGetKey(QStringLiteral("CKType0"));
    DBEditCkbh->setText(PopSelectItemTypeGetText(QStringLiteral("CKType0")));
}

// Serves both buttons of the partner editor, which differ only in the list they open. Either list
// must offer the field ItemBh, and the editor keeps its text unless the dialog ends with mrOk.
void TBillCenter::pickPartner(const char *alias)
{
    TSelectForm *dialog = SelectFormExecute(DBEditItembh, QLatin1String(alias), QString(), false, QString());
    if (dialog && dialog->ModalResult() == ui::mrOk)
        DBEditItembh->setText(fields::text(*dialog->SqlItem, "ItemBh"));
}

void TBillCenter::DbEditItembhEditButtons0Click(QObject *)
{
    pickPartner("KhdanSelect");
}

void TBillCenter::DbEditItembhEditButtons1Click(QObject *)
{
    pickPartner("GysdanSelect");
}

void TBillCenter::QmBtnAuditingClick(QObject *)
{
    TDataSetQm &q = *SqlQmQuery;
    if (!q.Active() || q.IsEmpty())
        return;
    // 1. - 2.
    if (fields::flag(fields::find(q, "IsAuditing")))
        RaiseMsgFmt(QStringLiteral("QmBillCenter2"), {fields::text(q, "BillNo")});
    // The row in the list carries only its kind. Locating that kind in BillKinds makes its record
    // current, and both BillTable and BillName are then read from there.
    TDataSetQm *kinds = TSharedLists().BillKinds();
    fields::Handle billKind{"BillNaID"};
    billKind.bind(q);
    if (!kinds || !kinds->Locate(QStringLiteral("BillNaID"), billKind.value()))
        return;
    const QString table = fields::trimmed(kinds, "BillTable");
    if (table.isEmpty())
        return;
    // 3. - 4.
    const bool serials = !GetSQLValue(QStringLiteral("SELECT Name FROM SysObjects Where Name=:P1"), {db::Variant(table + QStringLiteral("Sil"))}, QString())
                              .toString()
                              .isEmpty();
    // Kept before the refresh, because the reload can move the cursor and the guid is what finds
    // the bill again.
    const QString guid = fields::text(q, "IdenGuid");
    DBSrvProxy->QmBillAuditing(guid, BillCenterAuditTables(table, serials), fields::text(kinds, "BillName"));
    // The row is read again with the list: the view joins every family, so
    // no single table holds it.
    q.RefreshEx(true);
    q.Locate(QStringLiteral("IdenGuid"), db::Variant(guid));
}

void TBillCenter::DBGridQm1DblClick(QObject *Sender)
{
    TQmQuery::DBGridQm1DblClick(Sender);
    const db::Field *field = DBGridQm1->selectedField();
    // A double click on the IsAuditing cell of an unaudited bill acts like the audit button, if
    // FormCreate has left the button in place.
    if (field && field->fieldName().compare(QLatin1String("IsAuditing"), Qt::CaseInsensitive) == 0 && !field->asBoolean() && QmBtnAuditing)
        QmBtnAuditing->click();
}

void TBillCenter::DBGridQm1GetCellParams(TDBGridQm &Grid, int Column, db::Field *Field, grid::CellParams &Params)
{
    TQmQuery::DBGridQm1GetCellParams(Grid, Column, Field, Params);
    TDataSetQm &q = *SqlQmQuery;
    if (!q.Active())
        return;
    // The first match wins, so an audited bill with BillState 6 is green, not blue, and a voided
    // one is red whatever its state. The values come from the current record of q, which therefore
    // has to be the row being drawn.
    if (!fields::trimmed(q, "UserVoid").isEmpty())
        Params.fontColor = Qt::red;
    else if (fields::num(q, "BillState") == 6)
        Params.fontColor = Qt::darkGreen;
    else if (fields::flag(fields::find(q, "IsAuditing")))
        Params.fontColor = Qt::blue;
}
