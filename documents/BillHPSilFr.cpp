/*
 * Shows a dataset's serial rows in a modal dialog that is built on first use and then reused. Each
 * showing binds the given dataset to the data source, and the binding is dropped when the dialog
 * closes. Typed and imported serials both end up as rows with Barcode1 set, after a lookup that
 * skips those already listed. Rows are posted to the dataset as they come in, so closing the
 * dialog by any route does not take them back.
 */
#include "documents/BillHPSilFr.h"

#include "platform/db/FieldHandle.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmDataSetFx.h"
#include "core/QmJet.h"
#include "core/QmMessages.h"
#include "core/QmVCLUtils.h"
#include "documents/EditKeyFilter.h"
#include "documents/QmBillBaseFx.h"
#include "platform/io/TableSource.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QPointer>

namespace {

// Becomes null by itself when the dialog is destroyed, for instance along with its parent, so the
// next showing builds a new one.
QPointer<TBillHPSil> instance;

}  // namespace

TBillHPSil::TBillHPSil(QWidget *owner) : TQmForm(owner)
{
    setObjectName(QStringLiteral("BillHPSil"));
    setWindowTitle(QStringLiteral("序列号"));
    resize(420, 460);
    DataSourceQm1 = std::make_unique<TDataSourceQm>();
}

// Defined here because the header only forward-declares TDataSourceQm, and unique_ptr needs the
// complete type to delete it.
TBillHPSil::~TBillHPSil() = default;

void TBillHPSil::SetupUi()
{
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    QmLabelSerial = ui::CreateNamed<QLabel>(this, "QmLabelSerial", QStringLiteral("序列号录入"));
    DBEditSerial = ui::CreateNamed<TDBEditQm>(this, "DBEditSerial");
    QmLabelSerial->setBuddy(DBEditSerial);
    QmBtnImport = ui::CreateNamed<TQmBtn>(this, "QmBtnImport", QStringLiteral("&I导入"));
    top->addWidget(QmLabelSerial);
    top->addWidget(DBEditSerial, 1);
    top->addWidget(QmBtnImport);
    root->addLayout(top);
    DBGridQM1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQM1");
    DBGridQM1->setDataSource(DataSourceQm1.get());
    DBGridQM1->OnQmSetColumnEvent = [this](QObject *sender) { DBGridQM1SetColumnEvent(sender); };
    root->addWidget(DBGridQM1, 1);
    auto *bottom = new QHBoxLayout;
    QmBtnDele = ui::CreateNamed<TQmBtn>(this, "QmBtnDele", QStringLiteral("&D删除"));
    QmBtnOk = ui::CreateNamed<TQmBtn>(this, "QmBtnOk", QStringLiteral("&O确定"));
    bottom->addStretch(1);
    bottom->addWidget(QmBtnDele);
    bottom->addWidget(QmBtnOk);
    root->addLayout(bottom);

    // Return and the keypad's Enter both reach the handler as '\r'. The handler reports back by
    // nulling ch, which turns into the filter's true result; other keys yield false.
    DBEditSerial->installEventFilter(new TEditKeyFilter(
        [this](QObject *watched, QKeyEvent &key) {
            if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
                return false;
            QChar ch = QLatin1Char('\r');
            DBEditSerialKeyPress(watched, ch);
            return ch.isNull();
        },
        DBEditSerial));
    connect(QmBtnImport, &QPushButton::clicked, this, [this] { QmBtnImportClick(); });
    connect(QmBtnDele, &QPushButton::clicked, this, [this] { QmBtnDeleClick(QmBtnDele); });
    connect(QmBtnOk, &QPushButton::clicked, this, [this] { QmBtnOkClick(QmBtnOk); });
}

TDataSetQm *TBillHPSil::dataSet() const
{
    // Null when nothing is bound and also when the bound dataset is of another class, so callers
    // test the result before use.
    return dynamic_cast<TDataSetQm *>(DataSourceQm1->dataSet());
}

void TBillHPSil::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    // Relies on BillHPSilShow having set the grid's read-only state before the dialog is shown.
    QmBtnImport->setVisible(!DBGridQM1->readOnly());
}

void TBillHPSil::DBGridQM1SetColumnEvent(QObject *)
{
    for (const char *name : {"Colorbh", "ColorName", "SizeBh", "SizeName"})
        DBGridQM1->HideColumn(QLatin1String(name));
}

void TBillHPSil::DBEditSerialKeyPress(QObject *, QChar &Key)
{
    if (Key != QLatin1Char('\r'))
        return;
    // Cleared ahead of the checks, so Enter is swallowed even when the edit is empty or the serial
    // is refused.
    Key = QChar();
    TDataSetQm *ds = dataSet();
    const QString serial = DBEditSerial->text().trimmed();
    if (!ds || !ds->Active() || serial.isEmpty())
        return;
    // Comes before the read-only test: a read-only list still reports a serial it holds, while an
    // unknown one is ignored without a message. The text stays in the edit in both cases.
    if (ds->Locate(QStringLiteral("Barcode1"), db::Variant(serial))) {
        MsgBox(QStringLiteral("该序列号已经存在，请重新录入！"), ui::MB_ICONERROR);
        return;
    }
    if (DBGridQM1->readOnly())
        return;
    ds->Append();
    fields::Text barcode{"Barcode1"};
    barcode.bind(*ds);
    barcode.setValue(serial);
    ds->Post();
    DBEditSerial->clear();
}

void TBillHPSil::QmBtnImportClick(const QString &SSourceFile)
{
    TDataSetQm *ds = dataSet();
    // The import setup belongs to the bill, found as the dataset's QObject parent. With any other
    // parent the import does nothing.
    auto *bill = ds ? qobject_cast<TQmBillBase *>(ds->parent()) : nullptr;
    if (!ds || !ds->Active() || DBGridQM1->readOnly() || !bill)
        return;
    TQmFileConnection connection;
    TQmFileDataSet source;
    const QString file = bill->QmBillImportInit(connection, source, SSourceFile, false);
    if (file.isEmpty())
        return;
    try {
        source.OpenSource();
    } catch (const io::TableError &e) {
        MsgBox(e.message(), ui::MB_ICONERROR);
        return;
    }
    // Without an F1 column each row reads as empty and is skipped, so the file adds nothing.
    const db::Field *f1 = source.FindField(QStringLiteral("F1"));
    fields::Text serialColumn{"Barcode1"};
    serialColumn.bind(*ds);
    QStringList rejected;
    // Each serial is posted before the next lookup, so repeats inside the file are dropped too:
    // A1, A1, A2 on an empty list adds two rows.
    for (source.First(); !source.Eof(); source.Next()) {
        const QString serial = f1 && !f1->isNull() ? f1->asString() : QString();
        // A blank line of the file is no serial.
        if (serial.trimmed().isEmpty() || ds->Locate(QStringLiteral("Barcode1"), db::Variant(serial)))
            continue;
        // A row that fails is noted with its error and the loop goes on; the failures are shown
        // together at the end.
        try {
            ds->Append();
            serialColumn.setValue(serial);
            ds->Post();
        } catch (const std::exception &e) {
            // A failed Post can leave the new row pending. Cancelling discards it so that the next
            // Append starts clean; if Append itself failed in browse state there is nothing to
            // cancel.
            if (ds->State() != db::DataSetState::Browse)
                ds->Cancel();
            rejected << serial + QStringLiteral(": ") + QString::fromUtf8(e.what());
        }
    }
    DBEditSerial->clear();
    if (!rejected.isEmpty())
        MsgBox(rejected.join(QStringLiteral("\r\n")), ui::MB_ICONERROR);
}

void TBillHPSil::QmBtnDeleClick(QObject *)
{
    TDataSetQm *ds = dataSet();
    if (ds && ds->Active() && !ds->IsEmpty())
        ds->Delete();
}

void TBillHPSil::QmBtnOkClick(QObject *)
{
    SetModalResult(ui::mrOk);
}

TBillHPSil *BillHPSilInstance()
{
    return instance.data();
}

void BillHPSilShow(TDataSetQm *DataSet, bool ReadOnly)
{
    if (!DataSet)
        return;
    if (!instance)
        instance = CreateForm(new TBillHPSil(ApplicationMainForm()));
    TBillHPSil *dialog = instance.data();
    if (DataSet->Active())
        DataSet->First();
    dialog->DataSourceQm1->setDataSet(DataSet);
    GridEx().InitGridColumns(dialog->DBGridQM1);
    dialog->DBGridQM1->setReadOnly(ReadOnly);
    dialog->QmBtnDele->setVisible(!ReadOnly);
    // The dialog outlives this call, so it must not keep pointing at the caller's dataset. The
    // guard also runs when ShowModal leaves by an exception.
    const auto unbind = qScopeGuard([dialog] {
        if (dialog->DataSourceQm1)
            dialog->DataSourceQm1->setDataSet(nullptr);
    });
    dialog->ShowModal();
}
