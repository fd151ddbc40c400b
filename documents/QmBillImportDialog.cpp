/*
 * Carries what import dialogs that create whole bills share. FormShow borrows the datasets and
 * list columns of BillForm, which has to be set before the dialog is shown. A derived dialog can
 * then take a number for each bill, fill it and call SumImportedBill, with EndImportSums closing
 * the run. SaveImported stores the bills; done discards whatever is still unsaved.
 */
#include "documents/QmBillImportDialog.h"

#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/SysDataFx.h"
#include "platform/remote/LarkSrvTypes.h"
#include "documents/QmBillDataFx.h"
#include "documents/QmBillEngine.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/FieldHandle.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QBoxLayout>
#include <QPlainTextEdit>

void TQmBillImportDialog::AddBillList(QWidget *parent)
{
    auto *column = qobject_cast<QBoxLayout *>(parent->layout());
    DBGridQm2 = ui::CreateNamed<TDBGridQm>(parent, "DBGridQm2");
    DBGridQm2->setReadOnly(true);
    MemoLog = ui::CreateNamed<QPlainTextEdit>(parent, "MemoLog");
    MemoLog->setReadOnly(true);
    if (column) {
        column->addWidget(DBGridQm2, 3);
        column->addWidget(MemoLog, 1);
    }
}

void TQmBillImportDialog::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    // Without a bill window the datasets stay null, and done tests SQLMaster for that.
    if (!BillForm)
        return;
    SQLMaster = BillForm->SqlMaster;
    SQLDetail = BillForm->SqlDetail;
    SQLRag = BillForm->SqlRag;
    std::vector<grid::GridColumn> columns;
    for (int c = 0; c < BillForm->DBGridQm2->columnCountEx(); ++c)
        columns.push_back(BillForm->DBGridQm2->column(c));
    DBGridQm2->setDataSource(BillForm->DataSourceQm1.get());
    DBGridQm2->setColumns(std::move(columns));
    DBGridQm2->OnGetCellParams = [this](TDBGridQm &, int, db::Field *, grid::CellParams &p) {
        if (SQLMaster && SQLMaster->UpdateStatus() == db::UpdateStatus::Inserted)
            p.fontColor = QColor(Qt::blue);
    };
}

QString TQmBillImportDialog::TakeBillNo(const QString &ckbh) const
{
    return DBSrvProxy->TakeBillNo(BillForm->Name(), SQLMaster->QmAlias(), remote::toDays(Session().Locale.LoginDate), QString(), ckbh, 0);
}

void TQmBillImportDialog::SumImportedBill()
{
    TQmBillEngine &engine = BillForm->Engine();
    if (!engine.Clone || !engine.Clone->Active())
        engine.OpenClone();
    if (engine.Clone && engine.Clone->Active()) {
        fields::Guid bill{"IdenGuid"};
        bill.bind(*SQLMaster);
        QString lines = QStringLiteral("BillGuid=") + SQLQuote(bill.value().toString());
        // With FCalcRoot, lines that carry a RootGuid are left out of the totals.
        if (engine.Features.FCalcRoot)
            lines = u'(' + lines + QStringLiteral(") and (RootGuid=null or RootGuid='')");
        // The filter goes on the clone, not on SQLDetail, whose own filter the import is using.
        engine.Clone->setFilter(lines);
        engine.Clone->setFiltered(true);
    }
    BillForm->BillEventBillMasterSum(BillForm->BillEvent);
}

void TQmBillImportDialog::EndImportSums()
{
    TQmBillEngine &engine = BillForm->Engine();
    // Opening the clone anew drops the one-bill filter that SumImportedBill left on it.
    if (engine.Clone && engine.Clone->Active())
        engine.OpenClone();
}

void TQmBillImportDialog::SaveImported()
{
    if (!BillForm)
        return;
    BillForm->QmBillApplyUpdates(false, false);
    MsgBoxFmt(QStringLiteral("QmApp_SaveOk"), {BillForm->Caption()}, ui::MB_OK | ui::MB_ICONINFORMATION);
}

void TQmBillImportDialog::done(int r)
{
    // Has to come before the pointers are cleared below; unsaved header changes are undone here on
    // any way of closing.
    if (SQLMaster && SQLMaster->ChangeCount() > 0)
        SQLMaster->CancelUpdatesEx(true);
    TQmDialogForm::done(r);
    SQLMaster = SQLDetail = SQLRag = nullptr;
}
