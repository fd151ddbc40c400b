/*
 * Runs a dialog that edits one record at a time, in one of two modes. Opened from a TQmItemData it
 * works on that list's SqlItem and leaves adding, refreshing and part of the saving to the list;
 * otherwise it works on its own SQLEdit. FormCreate chooses the dataset, and the other methods
 * reach it through DataSourceItem. Moving, cancelling and closing all go through QmBtnNextClick,
 * which settles an unsaved record first and saves through QmBtnOkClick. While the dialog shows, a
 * filter on the application brings its function keys to FormKeyUp, which clicks the matching
 * buttons.
 */
#include "documents/QmItemEditFx.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "documents/WindowKit.h"
#include "documents/MasterDataWidgets.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "documents/QmItemDataFx.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The frame belongs to its Qt parent, so callers keep the pointer without deleting it.
QFrame *bevel(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

}  // namespace

TQmItemEdit::TQmItemEdit(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsNormal;
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    setWindowTitle(QStringLiteral("QmItemEdit"));
    // Naming the flags one by one leaves the title bar with a system menu and a close button,
    // without minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(520, 420);
}

void TQmItemEdit::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    QMPanelTop = new QWidget(this);
    QMPanelTop->setObjectName(QStringLiteral("QMPanelTop"));
    auto *top = new QHBoxLayout(QMPanelTop);
    top->setContentsMargins(0, 0, 0, 0);
    LabelTitle = new QLabel(QStringLiteral("单表输入"), QMPanelTop);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont title = LabelTitle->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.3);
    LabelTitle->setFont(title);
    LabelTitle2 = new QLabel(QStringLiteral("单表输入"), QMPanelTop);
    LabelTitle2->setObjectName(QStringLiteral("LabelTitle2"));
    LabelTitle2->hide();
    top->addWidget(LabelTitle);
    top->addWidget(LabelTitle2);
    top->addStretch(1);
    static const kit::ButtonRow<TQmItemEdit> moves[] = {
        {"QmBtnPrior", "&B上条", kit::into<&TQmItemEdit::QmBtnPrior>, kit::NotDefault},
        {"QmBtnNext", "&N下条", kit::into<&TQmItemEdit::QmBtnNext>, kit::NotDefault},
    };
    kit::Buttons(*this, moves, {QMPanelTop, top});
    outer->addWidget(QMPanelTop);
    BevelTop = bevel(this, "BevelTop");
    outer->addWidget(BevelTop);

    // The record's area starts empty and, with the factor 1 below, takes the height between the
    // two lines.
    QmPanelClient = new QWidget(this);
    QmPanelClient->setObjectName(QStringLiteral("QmPanelClient"));
    outer->addWidget(QmPanelClient, 1);

    BevelBottom = bevel(this, "BevelBottom");
    outer->addWidget(BevelBottom);
    QMPanelBottom = new QWidget(this);
    QMPanelBottom->setObjectName(QStringLiteral("QMPanelBottom"));
    auto *bottom = new QHBoxLayout(QMPanelBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    static const kit::ButtonRow<TQmItemEdit> addButton[] = {
        {"QmBtnAddnew", "&N新增(F2)", kit::into<&TQmItemEdit::QmBtnAddnew>, kit::NotDefault},
    };
    kit::Buttons(*this, addButton, {QMPanelBottom, bottom});
    bottom->addStretch(1);
    static const kit::ButtonRow<TQmItemEdit> closeButtons[] = {
        {"QmBtnOk", "&O确定", kit::into<&TQmItemEdit::QmBtnOk>, kit::NotDefault},
        {"QmBtnCancel", "&X返回", kit::into<&TQmItemEdit::QmBtnCancel>, kit::NotDefault},
    };
    kit::Buttons(*this, closeButtons, {QMPanelBottom, bottom});
    outer->addWidget(QMPanelBottom);

    DataSourceItem = new TDataSourceQm(this);
    DataSourceItem->setObjectName(QStringLiteral("DataSourceItem"));
    SQLEdit = new TDataSetQm(this, QStringLiteral("SQLEdit"));
    SQLEdit->ProviderName = QStringLiteral("DSPDBSrv");

    // Prior, Next and Cancel share one handler because each must first settle a record still in
    // edit; Sender then decides which step follows.
    QmBtnPrior->OnClick = [this](QObject *s) { QmBtnNextClick(s); };
    QmBtnNext->OnClick = [this](QObject *s) { QmBtnNextClick(s); };
    QmBtnCancel->OnClick = [this](QObject *s) { QmBtnNextClick(s); };
    QmBtnOk->OnClick = [this](QObject *s) { QmBtnOkClick(s); };
    QmBtnAddnew->OnClick = [this](QObject *s) { QmBtnAddnewClick(s); };
}

void TQmItemEdit::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
    // The cast gives null when the owner is not a TQmItemData, and that selects the standalone
    // mode below.
    ParentForm = qobject_cast<TQmItemData *>(parentWidget());
    // A dataset assigned before this point is kept, and the caption, the Add button and the
    // read-only state are then left alone too.
    if (!DataSourceItem->dataSet()) {
        if (ParentForm) {
            DataSourceItem->setDataSet(ParentForm->SqlItem);
            SetCaption(ParentForm->Caption());
            // The list's right to add and its read-only state are copied at this moment; this
            // method does not follow later changes in the list.
            QmBtnAddnew->setEnabled(ParentForm->QmBtnAddNew->isEnabled());
            const bool ro = ParentForm->QmEvent->QmReadOnly;
            for (QObject *child : children()) {
                if (auto *e = qobject_cast<TDBEditQm *>(child))
                    e->setReadOnlyDe(ro);
                else if (auto *c = qobject_cast<TDBComboBoxQm *>(child)) {
                    c->setReadOnlyDe(ro);
                    // A combo box is disabled as well, so that its drop-down cannot be used
                    // either.
                    c->setEnabled(!ro);
                } else if (auto *l = qobject_cast<TDBLookupComboboxQm *>(child))
                    l->setReadOnlyDe(ro);
                else if (auto *b = qobject_cast<TDBCheckBoxQm *>(child))
                    b->setReadOnlyDe(ro);
                else if (auto *g = qobject_cast<TDBGridQm *>(child))
                    g->setReadOnly(ro);
            }
        } else {
            DataSourceItem->setDataSet(SQLEdit);
        }
    }
    // Read after the caption may have been taken over from the list, so that both labels show the
    // final text.
    LabelTitle->setText(Caption());
    LabelTitle2->setText(Caption());
}

void TQmItemEdit::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    focusFirstEdit();
}

void TQmItemEdit::focusFirstEdit()
{
    // findChildren also searches nested panels but returns the edits in object order, which need
    // not be the tab order.
    QList<TDBEditQm *> edits = findChildren<TDBEditQm *>();
    // Tab order of the dialog: the chain from the dialog itself.
    QList<QWidget *> order;
    // The focus chain is a ring and normally ends on returning to this dialog; the limit of 1000
    // stops the walk if it does not.
    for (QWidget *w = nextInFocusChain(); w && w != this && order.size() < 1000; w = w->nextInFocusChain())
        order << w;
    std::stable_sort(edits.begin(), edits.end(), [&order](TDBEditQm *a, TDBEditQm *b) {
        return order.indexOf(a) < order.indexOf(b);
    });
    // Takes the first edit that can really receive the cursor. isVisibleTo tests visibility
    // relative to the dialog, so it also works before the dialog is on screen. If no edit
    // qualifies, the focus stays where it is.
    for (TDBEditQm *e : edits)
        if (e->isEnabled() && e->isVisibleTo(this) && (e->focusPolicy() & Qt::TabFocus)) {
            e->setFocus();
            return;
        }
}

void TQmItemEdit::QmBtnNextClick(QObject *Sender)
{
    db::DataSet *ds = DataSourceItem->dataSet();
    if (!ds)
        return;
    if (ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert) {
        // The third button, Cancel, is the default, so a hasty Enter neither saves nor discards.
        switch (MsgBox(QStringLiteral("TxItemData_ASKSAVE"), ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON3)) {
        case ui::IDYES:
            // Sender is Prior, Next or Cancel here and not QmBtnOk, so the record is saved without
            // closing the dialog and the requested step follows below.
            QmBtnOkClick(Sender);
            break;
        case ui::IDNO: {
            // The key is read before the changes are dropped, because the reload can move the
            // cursor. Afterwards guid is only tested for null, and Locate goes back to the record
            // by the saved key.
            const db::Field *guid = ds->FindField(QStringLiteral("IdenGuid"));
            const QString key = guid ? guid->asString() : QString();
            if (listMode())
                ParentForm->QmBtnRefresh->click();
            else
                SQLEdit->CancelUpdatesEx(true);
            if (guid)
                ds->Locate(QStringLiteral("IdenGuid"), db::Variant(key));
            break;
        }
        default:
            // Cancel leaves the record in edit and skips the move.
            return;
        }
    }
    if (Sender == QmBtnPrior)
        ds->Prior();
    else if (Sender == QmBtnNext)
        ds->Next();
    else if (Sender == QmBtnCancel && !m_closingByBox) {
        // Not reached when FormClose makes the call: m_closingByBox is set then, and the dialog is
        // closing already.
        SetModalResult(ui::IDCANCEL);
        close();
    }
}

void TQmItemEdit::QmBtnOkClick(QObject *Sender)
{
    db::DataSet *ds = DataSourceItem->dataSet();
    if (ds) {
        // A key such as F8 does not move the cursor out of the edit, so its text may not be in the
        // field yet. It must get there before CheckBrowseMode posts the record.
        UpdateActiveControlData(this);
        ds->CheckBrowseMode();
        if (listMode()) {
            TDataSetQm *items = ParentForm->SqlItem;
            // The cursor stays on the row, so the list's step for leaving a row is called by hand.
            // ModifiEx is asked afterwards, so updates are applied here only if some are still
            // pending.
            ParentForm->SqlItemBeforeScroll(*items);
            if (items->ModifiEx())
                items->ApplyUpdatesEx(false, false);
        } else if (SQLEdit->ModifiEx()) {
            // The standalone mode applies its own updates and reports success only when there was
            // something to save.
            SQLEdit->ApplyUpdatesEx(false, false);
            MsgBoxFmt(QStringLiteral("QmApp_SaveOk"), {QString()}, ui::MB_ICONINFORMATION);
        }
    }
    // Only the OK button itself closes; a save asked for by QmBtnNextClick returns there to finish
    // the move.
    if (Sender == QmBtnOk) {
        SetModalResult(ui::IDOK);
        close();
    }
}

void TQmItemEdit::QmBtnAddnewClick(QObject *)
{
    if (!QmBtnAddnew->isEnabled())
        return;
    // In list mode the list's own button is clicked, so the new record goes through the same steps
    // as one added in the list window.
    if (listMode())
        ParentForm->QmBtnAddNew->click();
    else
        SQLEdit->Append();
    focusFirstEdit();
}

void TQmItemEdit::FormKeyUp(QKeyEvent *Key)
{
    // The keys go through click(), which does nothing on a disabled button, so a disabled button
    // also switches off its key.
    switch (Key->key()) {
    case Qt::Key_PageUp: QmBtnPrior->click(); break;
    case Qt::Key_PageDown: QmBtnNext->click(); break;
    case Qt::Key_F2: QmBtnAddnew->click(); break;
    case Qt::Key_F4:
        // SetupUi creates no button of this name, so it is looked up at the time of the key;
        // without one F4 has no effect.
        if (auto *dele = ui::FindChildByName<QAbstractButton>(this, QStringLiteral("QmBtnDele")))
            dele->click();
        break;
    case Qt::Key_F8: QmBtnOk->click(); break;
    default: break;
    }
}

void TQmItemEdit::keyReleaseEvent(QKeyEvent *event)
{
    // Serves key releases that arrive at the dialog itself; eventFilter leaves those out, so a key
    // is not handled twice.
    FormKeyUp(event);
    TQmForm::keyReleaseEvent(event);
}

// The dialog's keys work wherever its cursor stands: an edit takes the key
// up of every key, and the dialog would never hear F8 typed in a name. So
// the dialog hears them on their way, while it shows.
void TQmItemEdit::showEvent(QShowEvent *event)
{
    TQmForm::showEvent(event);
    // The flag pairs one installation with one removal in hideEvent, even if show events repeat.
    if (!m_previewingKeys) {
        m_previewingKeys = true;
        qApp->installEventFilter(this);
    }
}

void TQmItemEdit::hideEvent(QHideEvent *event)
{
    // Once hidden, the dialog must stop listening, or it would go on examining the events of the
    // whole application.
    if (m_previewingKeys) {
        m_previewingKeys = false;
        qApp->removeEventFilter(this);
    }
    TQmForm::hideEvent(event);
}

bool TQmItemEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the events of every object in the application, so it narrows them down to
    // key releases in widgets inside this dialog. The widget test must precede the cast.
    // isAncestorOf stops at window borders, so a message box opened above the dialog keeps its own
    // keys.
    if (event->type() == QEvent::KeyRelease && watched != this && watched->isWidgetType()
        && isAncestorOf(static_cast<QWidget *>(watched))) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_F8:
        case Qt::Key_F2:
        case Qt::Key_F4:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Returning true ends the event: the edit does not see the release, and it does not
            // travel on to keyReleaseEvent for a second click. Other keys pass through unchanged.
            FormKeyUp(key);
            return true;
        default: break;
        }
    }
    return TQmForm::eventFilter(watched, event);
}

void TQmItemEdit::closeEvent(QCloseEvent *event)
{
    TQmForm::closeEvent(event);
}

void TQmItemEdit::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmForm::FormClose(Sender, Action);
    // Stops a second entry while the first is still asking; the flag is restored when the outer
    // call ends, also after an exception.
    if (m_closingByBox)
        return;
    // Every way of closing asks about a record still in edit; the answer
    // Cancel does not keep the dialog open.
    const QScopedValueRollback<bool> closing(m_closingByBox, true);
    // Sent as Cancel, the call asks about the record but moves nowhere, and the flag keeps it from
    // calling close() again. After OK the record has already been posted, so no question appears.
    QmBtnNextClick(QmBtnCancel);
}

void TQmItemEdit::FormDestroy(QObject *Sender)
{
    TQmForm::FormDestroy(Sender);
    // The dataset may be the list's SqlItem, so it is detached and not closed. With the source
    // empty, QmBtnNextClick and QmBtnOkClick find no dataset to work on.
    DataSourceItem->setDataSet(nullptr);
    ParentForm = nullptr;
}
