/*
 * Runs one shared modal list dialog in which entries are dragged into order or ticked.
 * ExecuteStruOrder fills it from a dataset and shows it, and leaves it alive so that the caller
 * can read it; SelectStruOrder and ExecuteStruOrderKeys do that reading and then free it.
 * PickStruEntries borrows the same dialog with dragging off and gives back its settings
 * afterwards. An entry carries its key in Qt::UserRole, so text, key and check mark move as one.
 * SetStruOrderIndex works without the dialog and writes such a key order into the rows.
 */
#include "documents/SysDataSetStruOrderFr.h"

#include "components/grid/PopupCheckList.h"
#include "core/QmDataSetFx.h"
#include "core/QmVCLUtils.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"

#include <QDropEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// A QPointer turns null by itself when its object is destroyed elsewhere, for example along with
// its owner, so the null tests below then create a new dialog.
QPointer<TSysDataSetStruOrder> g_dialog;

}  // namespace

TSysDataSetStruOrder::TSysDataSetStruOrder(QWidget *owner) : TQmDialogForm(owner)
{
    setWindowTitle(QStringLiteral("拖动项目改变顺序"));
    resize(300, 420);
}

void TSysDataSetStruOrder::SetupUi()
{
    TQmDialogForm::SetupUi();
    CheckListBox = ui::CreateNamed<QListWidget>(this, "CheckListBox");
    CheckListBox->setDragDropMode(QAbstractItemView::InternalMove);
    CheckListBox->setDefaultDropAction(Qt::MoveAction);
    // Drag and drop events of an item view arrive at its viewport, so the filter has to sit there
    // and not on the list.
    CheckListBox->viewport()->installEventFilter(this);
}

bool TSysDataSetStruOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (!CheckListBox || watched != CheckListBox->viewport())
        return TQmDialogForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        static_cast<QDragMoveEvent *>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // The list would otherwise put an entry dropped below the last one
        // at the end, and take the dragged item out itself.
        const QModelIndex target = CheckListBox->indexAt(drop->position().toPoint());
        const int from = CheckListBox->currentRow();
        // Empty space below the entries gives an invalid index, so such a drop moves nothing.
        if (target.isValid() && from >= 0 && CheckListBox->item(from)->isSelected())
            MoveEntry(from, target.row());
        // IgnoreAction keeps the drag from ending as a move, after which the list would remove the
        // selected row, by then the one MoveEntry has just placed.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
    }
    default:
        return TQmDialogForm::eventFilter(watched, event);
    }
}

void TSysDataSetStruOrder::resizeEvent(QResizeEvent *event)
{
    TQmDialogForm::resizeEvent(event);
    // The list starts at 8 and is 16 shorter than the button's top, which leaves a gap of 8: with
    // the button at 380 it is 364 high and ends at 372. CheckListBox is null until SetupUi has
    // run.
    if (CheckListBox)
        CheckListBox->setGeometry(8, 8, width() - 16, (QmBtnOk ? QmBtnOk->y() : height() - 38) - 16);
}

void TSysDataSetStruOrder::Clear()
{
    CheckListBox->clear();
}

void TSysDataSetStruOrder::AddEntry(const QString &Text, const QString &Key)
{
    auto *entry = new QListWidgetItem(Text, CheckListBox);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
    entry->setFlags(entry->flags() & ~Qt::ItemIsDropEnabled);
    entry->setCheckState(Qt::Unchecked);
    entry->setData(Qt::UserRole, Key);
}

void TSysDataSetStruOrder::MoveEntry(int From, int To)
{
    if (From < 0 || To < 0 || From >= CheckListBox->count() || To >= CheckListBox->count() || From == To)
        return;
    // Taking the entry out first shifts the later ones up, so inserting at To makes To its final
    // index in both directions: in A B C D, 0 to 2 gives B C A D and 3 to 1 gives A D B C.
    QListWidgetItem *entry = CheckListBox->takeItem(From);
    CheckListBox->insertItem(To, entry);
    CheckListBox->setCurrentRow(To);
}

QStringList TSysDataSetStruOrder::CheckListKey() const
{
    QStringList keys;
    for (int i = 0; i < CheckListBox->count(); ++i)
        keys << CheckListBox->item(i)->data(Qt::UserRole).toString();
    return keys;
}

QStringList TSysDataSetStruOrder::CheckedItems() const
{
    return CheckedTexts(CheckListBox);
}

TSysDataSetStruOrder *SysDataSetStruOrder()
{
    return g_dialog;
}

bool ExecuteStruOrder(TDataSetQm *DataSet, const QString &FieldName, const QString &KeyFieldName)
{
    // Unusable input gives the same false as Cancel and returns before a dialog is made, so
    // g_dialog may still be null then.
    if (!DataSet || !DataSet->Active() || !DataSet->FindField(FieldName)
        || (!KeyFieldName.isEmpty() && !DataSet->FindField(KeyFieldName)))
        return false;
    if (!g_dialog)
        g_dialog = CreateForm(new TSysDataSetStruOrder(ApplicationMainForm()));
    g_dialog->Clear();
    {
        DataSet->DisableControls();
        // The guard ends with this inner block, before ShowModal, so controls bound to the dataset
        // work again while the dialog is open, even if reading a row throws.
        const auto restore = qScopeGuard([DataSet] {
            DataSet->First();
            DataSet->EnableControls();
        });
        const QString key = KeyFieldName.isEmpty() ? FieldName : KeyFieldName;
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
            g_dialog->AddEntry(DataSet->FieldByName(FieldName).asString(), DataSet->FieldByName(key).asString());
    }
    g_dialog->CheckListBox->setCurrentRow(0);
    return g_dialog->ShowModal() == ui::mrOk;
}

// An empty list means OK with nothing checked, while nullopt means Cancel; callers must tell the
// two apart. The dialog is not freed here.
std::optional<QStringList> PickStruEntries(const QString &Caption, const QList<QPair<QString, QString>> &Entries)
{
    if (!g_dialog)
        g_dialog = CreateForm(new TSysDataSetStruOrder(ApplicationMainForm()));
    TSysDataSetStruOrder &dialog = *g_dialog;
    dialog.Clear();
    dialog.setWindowTitle(Caption);
    for (const auto &[text, key] : Entries) {
        dialog.AddEntry(text, key);
        QListWidgetItem *entry = dialog.CheckListBox->item(dialog.CheckListBox->count() - 1);
        entry->setCheckState(Qt::Checked);
        entry->setFlags(entry->flags() & ~Qt::ItemIsDragEnabled);
    }
    const QAbstractItemView::DragDropMode mode = dialog.CheckListBox->dragDropMode();
    dialog.CheckListBox->setDragDropMode(QAbstractItemView::NoDragDrop);
    // The dialog is shared, so drag mode and title are put back on both ways out; otherwise a
    // later ordering run would find dragging switched off.
    const auto restore = qScopeGuard([&dialog, mode] {
        dialog.CheckListBox->setDragDropMode(mode);
        dialog.setWindowTitle(QStringLiteral("拖动项目改变顺序"));
    });
    dialog.CheckListBox->setCurrentRow(0);
    if (dialog.ShowModal() != ui::mrOk)
        return std::nullopt;
    QStringList keys;
    for (int i = 0; i < dialog.CheckListBox->count(); ++i)
        if (dialog.CheckListBox->item(i)->checkState() == Qt::Checked)
            keys << dialog.CheckListBox->item(i)->data(Qt::UserRole).toString();
    return keys;
}

void FreeStruOrder()
{
    delete g_dialog.data();
    g_dialog = nullptr;
}

bool SelectStruOrder(TDataSetQm *DataSet, const QString &FieldName, QString &Text)
{
    // The guard runs after the result has been read from the dialog, and on the early return too.
    const auto free = qScopeGuard([] { FreeStruOrder(); });
    Text.clear();
    if (!ExecuteStruOrder(DataSet, FieldName))
        return false;
    Text = g_dialog->CheckedItems().join(u';');
    return true;
}

QStringList ExecuteStruOrderKeys(TDataSetQm *DataSet, const QString &FieldName, const QString &KeyFieldName)
{
    const auto free = qScopeGuard([] { FreeStruOrder(); });
    if (!ExecuteStruOrder(DataSet, FieldName, KeyFieldName))
        return {};
    return g_dialog->CheckListKey();
}

// With keys B, A, C and stored positions A=1, B=2, C=3, B gets 1, A gets 2 and C is not edited. A
// key without a row is skipped but still uses up its position.
void SetStruOrderIndex(TDataSetQm *DataSet, const QStringList &Keys, const QString &KeyField, const QString &IndexField)
{
    if (!DataSet || Keys.isEmpty())
        return;
    const QString current = DataSet->GetFieldValue(KeyField).toString();
    // Each row is located afresh by key, so the loop does not rely on the rows keeping their order
    // while positions are posted.
    for (int k = 0; k < Keys.size(); ++k)
        if (DataSet->Locate(KeyField, db::Variant(Keys[k])) && DataSet->GetFieldValue(IndexField).toInt() != k + 1) {
            DataSet->Edit();
            DataSet->SetFieldValue(IndexField, k + 1);
            DataSet->Post();
        }
    DataSet->Locate(KeyField, db::Variant(current));
}
