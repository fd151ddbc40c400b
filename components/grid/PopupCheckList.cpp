/*
 * Shows a popup list of checkable, draggable rows and returns the ticked texts in row order.
 * PopupCheckListExecute finds or creates the form, refills it from a semicolon-separated text plus
 * the available items, and reads the ticks back only after the popup is accepted.
 */
#include "components/grid/PopupCheckList.h"

#include "core/QmVCLUtils.h"
#include "platform/ui/FormBuilder.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TQmPopupCheckList::TQmPopupCheckList(QWidget *owner) : TQmPopupForm(owner)
{
    resize(220, 260);
}

void TQmPopupCheckList::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 3, 3, 3);
    CheckListBox = ui::CreateNamed<QListWidget>(this, "CheckListBox");
    CheckListBox->setDragDropMode(QAbstractItemView::InternalMove);
    CheckListBox->setDefaultDropAction(Qt::MoveAction);
    // Mouse events of a scrolling list arrive at its viewport, so the filter has to sit there and
    // not on the list.
    CheckListBox->viewport()->installEventFilter(this);
    outer->addWidget(CheckListBox, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddPopupButtons(this, buttons, QmBtnOk, QmBtnCancel, QStringLiteral("确定"), QStringLiteral("取消"));
    outer->addLayout(buttons);
}

// A click anywhere on an item toggles its mark.
bool TQmPopupCheckList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CheckListBox->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (QListWidgetItem *item = CheckListBox->itemAt(me->position().toPoint());
            item && me->button() == Qt::LeftButton && me->position().x() > 20) {
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return true;
        }
    }
    return TQmPopupForm::eventFilter(watched, event);
}

// Ticked texts come first in their stored order, then the remaining items unticked: items A, B, C
// with text "C;A" give C and A ticked, then B. A text that is missing from Items still gets a row,
// so it isn't lost.
void TQmPopupCheckList::Fill(const QStringList &Items, const QString &Text)
{
    CheckListBox->clear();
    QStringList present;
    auto add = [this, &present](const QString &text, bool checked) {
        auto *row = new QListWidgetItem(text, CheckListBox);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        present << text;
    };
    for (const QString &t : Text.split(u';', Qt::SkipEmptyParts))
        add(t, true);
    for (const QString &item : Items)
        if (!present.contains(item))
            add(item, false);
}

// Reads from top to bottom, so dragging a row changes the order of the result.
QStringList CheckedTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

QStringList TQmPopupCheckList::Checked() const
{
    return CheckedTexts(CheckListBox);
}

bool PopupCheckListExecute(QWidget *host, const QStringList &items, const QString &text, QStringList &checked)
{
    auto *form = FindOpenForm<TQmPopupCheckList>();
    if (!form) {
        PendingFormName = QStringLiteral("QmPopupCheckList");
        form = CreateForm(new TQmPopupCheckList(nullptr));
    }
    // A reused form still holds its previous rows; Fill clears them before each showing.
    form->Fill(items, text);
    // On cancel, checked keeps the caller's value.
    if (!form->Execute(host))
        return false;
    checked = form->Checked();
    return true;
}
