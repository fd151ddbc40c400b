/*
 * Edits the text of an edit or a grid cell in a larger memo and stores it on OK. PopupMemoExecute
 * loads the memo from the widget, takes the read-only and enabled state from the grid or the
 * data-aware edit, and runs the form. Only a modified text is written, first to the field and then
 * to the widget. The host may disappear while the form runs, so it is held by guarded pointers
 * that are checked before writing.
 */
#include "components/pickers/QmPopupMemoFr.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmVCLUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Climbs to the nearest grid above the widget and accepts it only if the widget is its in-place
// editor or lies inside it. A widget merely placed on a grid gives null.
TDBGridQm *gridOfEditor(QWidget *edit)
{
    for (QWidget *w = edit ? edit->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto *grid = qobject_cast<TDBGridQm *>(w))
            return grid->inplaceEditor() && (grid->inplaceEditor() == edit || grid->inplaceEditor()->isAncestorOf(edit)) ? grid
                                                                                                                          : nullptr;
    return nullptr;
}

QString textOf(QWidget *edit)
{
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        return line->text();
    if (auto *combo = qobject_cast<QComboBox *>(edit))
        return combo->currentText();
    return QString();
}

// Changes only what is shown; storing is writeField's task. A combo that is not editable is left
// alone.
void setTextOf(QWidget *edit, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        line->setText(text);
        line->setModified(false);
    } else if (auto *combo = qobject_cast<QComboBox *>(edit); combo && combo->isEditable()) {
        combo->setEditText(text);
    }
}

// Skips a missing or read-only field without a message. A row already in Edit or Insert keeps that
// state, and the change is not posted here.
void writeField(db::Field *field, const QString &text)
{
    if (!field || field->readOnly())
        return;
    db::DataSet &ds = field->dataSet();
    if (ds.State() != db::DataSetState::Edit && ds.State() != db::DataSetState::Insert)
        ds.Edit();
    field->setAsString(text);
}

}  // namespace

TQmPopupMemo::TQmPopupMemo(QWidget *owner) : TQmPopupForm(owner)
{
    resize(392, 392);
}

void TQmPopupMemo::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 3, 3, 3);
    Memo1 = ui::CreateNamed<QPlainTextEdit>(this, "Memo1");
    Memo1->setFrameShape(QFrame::NoFrame);
    outer->addWidget(Memo1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddPopupButtons(this, buttons, QmBtnOk, QmBtnCancel, QStringLiteral("确定"), QStringLiteral("取消"));
    outer->addLayout(buttons);
}

TQmPopupMemo *PopupMemoForm()
{
    if (auto *open = FindOpenForm<TQmPopupMemo>())
        return open;
    PendingFormName = QStringLiteral("QmPopupMemo");
    return CreateForm(new TQmPopupMemo(nullptr));
}

// True means OK was pressed, not that something was written: an unchanged text or a vanished grid
// also returns true.
bool PopupMemoExecute(QWidget *Edit)
{
    // 1.
    TQmPopupMemo *form = PopupMemoForm();
    // 2.
    form->Memo1->setPlainText(textOf(Edit));
    // Sets the starting point for the isModified() test below, so only changes made in the pop-up
    // count.
    form->Memo1->document()->setModified(false);
    // 3.
    TDBGridQm *grid = gridOfEditor(Edit);
    auto *dbEdit = dynamic_cast<TDBEditControlQm *>(Edit);
    if (grid) {
        form->Memo1->setReadOnly(grid->readOnly());
        form->Memo1->setEnabled(grid->isEnabled());
    } else if (dbEdit) {
        auto *line = qobject_cast<QLineEdit *>(Edit);
        form->Memo1->setReadOnly((line && line->isReadOnly()) || dbEdit->ReadOnlyDe());
        form->Memo1->setEnabled(Edit->isEnabled());
    } else {
        // The form is reused, so the state left by an earlier call has to be reset.
        form->Memo1->setReadOnly(false);
        form->Memo1->setEnabled(true);
    }
    // 4. A grid's cell editor may close while the pop-up has the focus.
    QPointer<QWidget> edit(Edit);
    QPointer<TDBGridQm> gridGuard(grid);
    const bool ok = form->Execute(Edit);
    if (ok && form->Memo1->document()->isModified()) {
        const QString text = form->Memo1->toPlainText();
        if (grid) {
            if (!gridGuard)
                return ok;
            writeField(gridGuard->selectedField(), text);
        } else if (dbEdit && edit) {
            // dbEdit is a raw pointer to the same object as Edit, so the guarded edit tells
            // whether it may still be used.
            writeField(dbEdit->Field(), text);
        }
        if (edit)
            setTextOf(edit, text);
    }
    return ok;
}
