/*
 * Shows the log and turns the delete button into a clearing of everything listed. The click takes
 * the WHERE part out of the list's own statement, puts it behind a delete, logs the clearing and
 * reloads. The button depends on FPower->acDel alone, so its state is set again after the base
 * handlers for scrolling and state updates.
 */
#include "admin/Item_SysLogFr.h"

#include "components/buttons/QmBtn.h"
#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmDataSetSupport.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmSQLParser.h"
#include "platform/ui/MessageBox.h"

TItem_SysLog::TItem_SysLog(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("操作日志"));
}

void TItem_SysLog::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("QmSysLog"));
}

void TItem_SysLog::FormCreate(QObject *Sender)
{
    TQmItemData::FormCreate(Sender);
    QmBtnDelete->SetCaption(QStringLiteral("&D清除日志"));
}

void TItem_SysLog::SqlItemAfterScroll(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemAfterScroll(DataSet);
    QmBtnDelete->setEnabled(FPower->acDel);
}

void TItem_SysLog::QmEventUpdateState(QObject *Sender)
{
    // The log is never edited; the clearing needs only the delete right.
    TQmItemData::QmEventUpdateState(Sender);
    QmBtnDelete->setEnabled(FPower->acDel);
}

void TItem_SysLog::QmBtnDeleteClick(QObject *)
{
    if (!QmBtnDelete->isEnabled() || !FPower->acDel)
        return;
    if (MsgBox(QStringLiteral("Item_Syslog1"), ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    // The rows the list shows under its conditions, whatever they are; the
    // list's parameters fill the same markers in the delete.
    TQmSQLParser parser(SqlItem->CommandText);
    parser.SQLParser();
    const QString sql = QStringLiteral("Delete  from QmSysLog") + QStringLiteral("\r\n") + parser.SQLWhere();
    TVarArray params;
    // Values are collected in the order of the markers found; a marker the list has no parameter
    // for gets an empty Variant.
    for (const QString &marker : qmdata::ParamMarkers(sql)) {
        const db::Param *p = SqlItem->FindParam(marker);
        params.push_back(p ? p->value : db::Variant());
    }
    ExecSQL(sql, params);
    // Written after the delete, as an entry made before it could be cleared along with the rest.
    WriteSysLog(GetLangText(QStringLiteral("Item_syslog2")));
    SqlItem->CancelUpdatesEx(true);
    SqlItem->RefreshEx(true);
}
