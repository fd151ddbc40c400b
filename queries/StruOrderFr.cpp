/*
 * Lets the user arrange the rows of a dataset and stores the result as numbers. ExecuteStruOrder
 * fills the list with one entry per row, the key hidden behind the caption, and returns the keys
 * in their final order. SetStruOrderIndex is a separate second step that writes this order into an
 * index field, so a caller can stop in between when the list comes back empty.
 */
#include "queries/StruOrderFr.h"

#include "core/QmDataSetFx.h"
#include "platform/db/Field.h"
#include "platform/ui/FormUtils.h"

#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>

TStruOrder::TStruOrder(QWidget *owner) : TQmDialogForm(owner)
{
    setObjectName(QStringLiteral("StruOrder"));
    setWindowTitle(QStringLiteral("调整顺序"));
    resize(320, 420);
}

void TStruOrder::SetupUi()
{
    TQmDialogForm::SetupUi();
    ListOrder = new QListWidget(this);
    ListOrder->setObjectName(QStringLiteral("ListOrder"));
    ListOrder->setDragDropMode(QAbstractItemView::InternalMove);
    ListOrder->setDefaultDropAction(Qt::MoveAction);
    QmBtnUp = NewQmBtn(this, QStringLiteral("QmBtnUp"), QStringLiteral("&U上移"), 0);
    QmBtnDown = NewQmBtn(this, QStringLiteral("QmBtnDown"), QStringLiteral("&D下移"), 0);
    for (QPushButton *b : {QmBtnUp, QmBtnDown}) {
        b->resize(90, 30);
        b->setAutoDefault(false);
    }
    connect(QmBtnUp, &QPushButton::clicked, this, [this] { MoveCurrent(-1); });
    connect(QmBtnDown, &QPushButton::clicked, this, [this] { MoveCurrent(1); });
}

void TStruOrder::resizeEvent(QResizeEvent *event)
{
    TQmDialogForm::resizeEvent(event);
    if (!ListOrder)
        return;
    // The list ends 8 pixels above the OK button, or 46 above the lower edge when there is none.
    // At a width of 320 it is 206 wide and the move buttons start at 222.
    const int bottom = QmBtnOk ? QmBtnOk->y() - 8 : height() - 46;
    ListOrder->setGeometry(8, 8, width() - 16 - 98, bottom - 8);
    QmBtnUp->move(width() - 98, 8);
    QmBtnDown->move(width() - 98, 46);
}

void TStruOrder::MoveCurrent(int Step)
{
    const int from = ListOrder->currentRow();
    const int to = from + Step;
    // Without a current entry, or at either end of the list, nothing moves.
    if (from < 0 || to < 0 || to >= ListOrder->count())
        return;
    // Taking the entry out first makes the target the final row: in A, B, C with A moved down, B,
    // C remain and A goes in at 1, giving B, A, C.
    QListWidgetItem *item = ListOrder->takeItem(from);
    ListOrder->insertItem(to, item);
    ListOrder->setCurrentRow(to);
}

QStringList TStruOrder::Keys() const
{
    QStringList out;
    for (int i = 0; i < ListOrder->count(); ++i)
        out << ListOrder->item(i)->data(Qt::UserRole).toString();
    return out;
}

QStringList ExecuteStruOrder(TDataSetQm *DataSet, const QString &CaptionField, const QString &KeyField)
{
    // An unusable dataset gives the same empty result as a cancelled dialog.
    if (!DataSet || !DataSet->Active() || !DataSet->FindField(CaptionField) || !DataSet->FindField(KeyField))
        return {};
    auto *dialog = CreateForm(new TStruOrder(nullptr));
    const auto free = qScopeGuard([dialog] { delete dialog; });
    const auto bookmark = DataSet->GetBookmark();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        auto *item = new QListWidgetItem(DataSet->FieldByName(CaptionField).displayText(), dialog->ListOrder);
        // The key travels with the entry when it is moved, so Keys can read the order straight off
        // the list.
        item->setData(Qt::UserRole, DataSet->GetFieldValue(KeyField).toString());
    }
    if (DataSet->BookmarkValid(bookmark))
        DataSet->GotoBookmark(bookmark);
    dialog->ListOrder->setCurrentRow(0);
    if (dialog->ShowModal() != ui::mrOk)
        return {};
    return dialog->Keys();
}

void SetStruOrderIndex(TDataSetQm *DataSet, const QStringList &Keys, const QString &KeyField, const QString &IndexField)
{
    if (!DataSet || Keys.isEmpty())
        return;
    // Locate moves the current row, so its key is remembered for the way back.
    const QString current = DataSet->GetFieldValue(KeyField).toString();
    // Keys B, A give B the index 1 and A the index 2. Keys not found are skipped, though they
    // still use up their number.
    for (int k = 0; k < Keys.size(); ++k)
        if (DataSet->Locate(KeyField, db::Variant(Keys[k])) && DataSet->GetFieldValue(IndexField).toInt() != k + 1) {
            DataSet->Edit();
            DataSet->SetFieldValue(IndexField, k + 1);
            DataSet->Post();
        }
    DataSet->Locate(KeyField, db::Variant(current));
}
