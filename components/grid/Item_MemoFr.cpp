/*
 * Lets the user edit the stored phrases of one grid column in a modal dialog. ItemMemoExecute
 * builds the column's key, narrows the phrase dataset to it and shows the dialog. The dataset is
 * shared through TSharedLists, so its filter and new-record hook act on the same object that the
 * dialog's grid displays. The result code given to done decides whether pending rows are applied
 * or cancelled, and FormClose detaches the hook.
 */
#include "components/grid/Item_MemoFr.h"

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "core/SharedLists.h"
#include "platform/db/Field.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"

#include <QCheckBox>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// Fetched anew on each call instead of being kept; callers test the result for null before using
// it.
TDataSetQm *phrases()
{
    return TSharedLists().Phrases();
}

}  // namespace

TItem_Memo::TItem_Memo(QWidget *owner) : TQmDialogForm(owner)
{
    BorderStyle = bsSizeable;
    resize(460, 360);
}

void TItem_Memo::SetupUi()
{
    TQmDialogForm::SetupUi();
    DataSourceMemo = new TDataSourceQm(this);
    DataSourceMemo->setObjectName(QStringLiteral("DataSourceMemo"));
    DataSourceMemo->setDataSet(phrases());
    DBGridQm1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQm1");
    DBGridQm1->setDataSource(DataSourceMemo);
    DBCheckBoxMultiSelect = ui::CreateNamed<QCheckBox>(this, "DBCheckBoxMultiSelect", QStringLiteral("允许多项选择"));
    auto layout = [this] {
        DBGridQm1->setGeometry(4, 4, width() - 8, height() - 50);
        DBCheckBoxMultiSelect->setGeometry(8, height() - 38, 160, 24);
    };
    // Places the controls once without waiting for a resize: at 460 x 360 the grid gets 452 x 310
    // and the check box starts at y = 322.
    layout();
    struct Relayout : QObject {
        std::function<void()> fn;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Resize)
                fn();
            // False lets the resize travel on to the dialog itself.
            return false;
        }
    };
    auto *relayout = new Relayout;
    relayout->fn = layout;
    // As a child of the dialog the filter dies with it, so the captured this can't outlive the
    // form.
    relayout->setParent(this);
    installEventFilter(relayout);
}

void TItem_Memo::FormCreate(QObject *Sender)
{
    TQmDialogForm::FormCreate(Sender);
    GridEx().InitGridColumns(DBGridQm1);
    DBGridQm1->ColumnVisible(QStringLiteral("ISMX"), false);
}

// The option key is built from SObjectName, which therefore has to be set before the form is
// shown.
void TItem_Memo::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    DBCheckBoxMultiSelect->setChecked(GetOptionBool(SObjectName + QStringLiteral(".MultiSelect"), QString(), false));
}

void TItem_Memo::QmBtnOkClick()
{
    if (TDataSetQm *memo = phrases(); memo && memo->Active())
        memo->ApplyUpdatesEx();
    // Stored per column and outside the dataset check, so the switch is kept even when no phrase
    // dataset is open.
    SetOption(SObjectName + QStringLiteral(".MultiSelect"), DBCheckBoxMultiSelect->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TItem_Memo::QmBtnCancelClick()
{
    if (TDataSetQm *memo = phrases(); memo && memo->Active())
        memo->CancelUpdatesEx(true);
}

void TItem_Memo::done(int r)
{
    if (r == ui::mrOk)
        QmBtnOkClick();
    else
        QmBtnCancelClick();
    TQmDialogForm::done(r);
}

void TItem_Memo::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmDialogForm::FormClose(Sender, Action);
    if (TDataSetQm *memo = phrases()) {
        // The dataset outlives this dialog; a hook left in place would stamp this column's key on
        // rows added elsewhere.
        memo->OnNewRecord = nullptr;
        if (memo->Active())
            memo->CancelUpdatesEx(true);
    }
}

// Returns false without showing anything when the grid, the phrase dataset or a valid column index
// is lacking.
bool ItemMemoExecute(TDBGridQm *Grid, int Column)
{
    TDataSetQm *memo = phrases();
    if (!Grid || !memo || Column < 0 || Column >= Grid->columnCountEx())
        return false;
    const QString field = Grid->column(Column).fieldName;
    auto *ds = dynamic_cast<TDataSetQm *>(Grid->dataSet());
    // 1.
    const QString objectName = GridExFormName(Grid) + QLatin1Char('.') + (ds ? ds->objectName() : QString())
                               + QLatin1Char('.') + field;
    // 2.
    QString filter;
    if (!memo->Active())
        memo->Open();
    const bool named = memo->FindField(QStringLiteral("ObjectName")) != nullptr;
    if (named) {
        filter = QStringLiteral("ObjectName=") + SQLQuote(objectName);
        // Phrases keyed by the dataset's alias are shown too: alias Sale and field Remark also
        // match Sale.Remark. New rows still get the form-based key.
        if (ds && !ds->QmAlias().isEmpty())
            filter += QStringLiteral(" or ") + QStringLiteral("ObjectName=") + SQLQuote(ds->QmAlias() + QLatin1Char('.') + field);
    }
    // 3.
    PendingFormName = QStringLiteral("Item_Memo");
    auto *dialog = CreateForm(new TItem_Memo(nullptr));
    dialog->SObjectName = objectName;
    dialog->SetCaption(Grid->column(Column).titleLevels().constLast());
    if (!filter.isEmpty())
        memo->FilterEnable(filter);
    // The key is captured by value, so the hook doesn't depend on this function's locals.
    if (named)
        memo->OnNewRecord = [objectName](db::DataSet &d) { d.FieldByName(QStringLiteral("ObjectName")).setValue(objectName); };
    const int result = dialog->ShowModal();
    dialog->deleteLater();
    return result == ui::mrOk;
}
