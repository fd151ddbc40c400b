/*
 * Turns each customer column of a sheet into a bill in the calling form's datasets. For every
 * column Import appends and posts a header, filters the detail to it and walks the sheet's rows to
 * add the lines. Unknown customers and goods are logged in MemoLog and skipped without ending the
 * import. OK saves through SaveImported, while Cancel drops the pending bills. BillForm has to be
 * set before the dialog shows, since Import does nothing without it.
 */
#include "trade/QmBillImportUser01Fr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmJet.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "documents/QmBillDataFx.h"
#include "documents/RagCross.h"
#include "platform/db/FieldHandle.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

TQmBillImportUser01::TQmBillImportUser01(QWidget *owner) : TQmBillImportDialog(owner)
{
    setObjectName(QStringLiteral("QmBillImportUser01"));
    setWindowTitle(QStringLiteral("数据导入"));
    resize(760, 520);
}

void TQmBillImportUser01::SetupUi()
{
    TQmDialogForm::SetupUi();
    auto *panel = ui::CreateNamed<QWidget>(this, "QmPanel1");
    panel->setGeometry(8, 8, 744, 460);
    new QVBoxLayout(panel);
    AddBillList(panel);
    QmBtnIMP1 = ui::CreateNamed<TQmBtn>(this, "QmBtnIMP1", QStringLiteral("&I选择文件导入"));
    QmBtnIMP1->setGeometry(8, 482, 120, 30);
    QmBtnIMP1->OnClick = [this](QObject *s) { QmBtnIMP1Click(s); };
    RouteOkTo([this] { QmBtnOkClick(QmBtnOk); });
    // Removes the button's earlier connections, so that a click runs only the handler below, which
    // drops the bills before closing.
    disconnect(QmBtnCancel, nullptr, nullptr, nullptr);
    connect(QmBtnCancel, &QPushButton::clicked, this, [this] { QmBtnCancelClick(QmBtnCancel); });
}

void TQmBillImportUser01::QmBtnIMP1Click(QObject *)
{
    Import(QString());
}

void TQmBillImportUser01::Import(const QString &fileName)
{
    if (!BillForm || !SQLMaster)
        return;
    // 1.
    TQmFileConnection connection;
    TQmFileDataSet file;
    TQmSelectBox *goods = BillForm->QmSelectBoxDetail;
    const bool multiAsk = goods->IsMultiAsk;
    // Off while lines are written by code; the guard below gives back the earlier value on each
    // way out.
    goods->IsMultiAsk = false;
    // Declared after connection and file, so it runs before they are destroyed, also when an
    // exception ends the import. The ControlsDisabled tests cover an exit before the controls were
    // disabled.
    const auto restore = qScopeGuard([&] {
        // 4.
        connection.Close();
        if (SQLRag->ControlsDisabled())
            SQLRag->EnableControls();
        if (SQLDetail->ControlsDisabled())
            SQLDetail->EnableControls();
        SQLDetail->setFiltered(false);
        SQLDetail->setFilter(QString());
        EndImportSums();
        goods->IsMultiAsk = multiAsk;
        if (BillForm->SqlRagCross && BillForm->SqlRagCross->Active())
            BillForm->SqlRagCross->CancelUpdates();
    });
    const QString chosen = BillForm->QmBillImportInit(connection, file, fileName, true);
    SQLDetail->DisableControls();
    SQLRag->DisableControls();
    if (chosen.isEmpty())
        return;
    // 2.
    file.OpenSource();
    const QLocale locale;
    // 3.
    for (int i = 1; i <= 99; ++i) {
        // 1 gives A01 and 12 gives A12; a code without a column is passed over, so the numbering
        // may have gaps.
        const QString code = QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
        if (!file.FindField(code))
            continue;
        // a.
        file.First();
        // Tested before a header is appended, so an unknown code leaves no empty bill behind.
        if (GetSQLValue(QStringLiteral("SELECT Itembh FROM Khdan Where ItemBh=:P1"), {code}, QStringLiteral("Itembh")).toString().isEmpty()) {
            MemoLog->appendPlainText(QStringLiteral("客户资料中未找到:%1, 忽略...").arg(code));
            continue;
        }
        // b.-c.
        if (SQLMaster->State() != db::DataSetState::Browse)
            SQLMaster->Post();
        const QString number = TakeBillNo(QString());
        SQLMaster->Append();
        struct
        {
            fields::Text BillNo{"BillNo"};
            fields::Date NDate{"NDate"};
            fields::Text ItemBh{"ItemBh"};
            fields::Guid IdenGuid{"IdenGuid"};
        } header;
        fields::bindAll(*SQLMaster, std::tie(header.BillNo, header.NDate, header.ItemBh, header.IdenGuid));
        header.BillNo.set(number);
        // The sheet's own columns carry the customer's headings.
        header.NDate.setValue(file.FieldByName(QStringLiteral("日期")).value());
        header.ItemBh->setText(code);
        SQLMaster->Post();
        // d.
        SQLDetail->setFilter(QStringLiteral("BillGuid=") + SQLQuote(header.IdenGuid.value().toString()));
        // Lines of earlier columns stay in SQLDetail but are hidden until the guard clears the
        // filter.
        SQLDetail->setFiltered(true);
        // e.
        fields::Text goods{"Hpbh"};
        fields::Num qtyOfUnit{"S_SLUnit"};
        // From here goods means the line's Hpbh field and hides the select box of the same name
        // above.
        fields::bindAll(*SQLDetail, std::tie(goods, qtyOfUnit));
        // Each customer's column is read over all rows, whereas the bill's date above came from
        // the first row alone.
        for (file.First(); !file.Eof(); file.Next()) {
            // A heading of the customer's sheet.
            const QString name = file.FieldByName(QStringLiteral("货品")).asString();
            const db::Variant cell = file.FieldByName(code).value();
            bool isNumber = false;
            // Text is read by the default locale and gives 0 when it is no number; like an empty
            // cell it is then skipped. A negative quantity does make a line.
            const double qty = cell.isNull() ? 0
                               : cell.type() == db::VarType::String ? locale.toDouble(cell.toString().trimmed(), &isNumber)
                                                                    : cell.toDouble();
            if (name.isEmpty() || qty == 0)
                continue;
            const QString hpbh = GetSQLValue(QStringLiteral("SELECT Hpbh FROM Hpdan Where Hpmc=:P1"), {name}, QStringLiteral("Hpbh")).toString();
            if (hpbh.isEmpty()) {
                MemoLog->appendPlainText(QStringLiteral("表格中第%1行,货品资料中未找到:%2").arg(file.RecNo()).arg(name));
                continue;
            }
            SQLDetail->Append();
            goods->setText(hpbh);
            qtyOfUnit.set(qty);
            SQLDetail->Post();
        }
        // f.
        SumImportedBill();
        if (SQLMaster->State() != db::DataSetState::Browse)
            SQLMaster->Post();
    }
}

void TQmBillImportUser01::QmBtnOkClick(QObject *)
{
    // An exception here keeps the dialog open, as the result is not set yet.
    SaveImported();
    SetModalResult(ui::mrOk);
}

void TQmBillImportUser01::QmBtnCancelClick(QObject *)
{
    if (SQLMaster)
        SQLMaster->CancelUpdatesEx(true);
    SetModalResult(ui::mrCancel);
}

void ShowBillImportUser01(TQmBillData *Form)
{
    // The main form is the Qt parent, but the dialog is deleted here on return, which also takes
    // it off the parent's children.
    std::unique_ptr<TQmBillImportUser01> dialog(CreateForm(new TQmBillImportUser01(ApplicationMainForm())));
    dialog->BillForm = Form;
    dialog->ShowModal();
}
