#pragma once

#include "core/QmFormFx.h"

#include <QPointer>

class QLabel;
class QFrame;
class TDataSetQm;
class TDataSourceQm;
class TQmBtn;
class TQmItemData;

// The modal dialog over one record with prior, next and add. Created by a
// master-data list (its owner), it edits the list's current row of SqlItem
// and the list applies it; created by anything else, it edits and applies
// its own dataset SQLEdit. Descendants place their edits on the dialog.
class TQmItemEdit : public TQmForm
{
    Q_OBJECT
public:
    explicit TQmItemEdit(QWidget *owner = nullptr);

    QWidget *QMPanelTop = nullptr;
    QLabel *LabelTitle = nullptr;
    QLabel *LabelTitle2 = nullptr;
    QFrame *BevelTop = nullptr;
    TQmBtn *QmBtnPrior = nullptr;
    TQmBtn *QmBtnNext = nullptr;
    // Descendants put their edits here.
    QWidget *QmPanelClient = nullptr;
    QWidget *QMPanelBottom = nullptr;
    QFrame *BevelBottom = nullptr;
    TQmBtn *QmBtnOk = nullptr;
    TQmBtn *QmBtnCancel = nullptr;
    TQmBtn *QmBtnAddnew = nullptr;
    TDataSourceQm *DataSourceItem = nullptr;
    TDataSetQm *SQLEdit = nullptr;

    QPointer<TQmItemData> ParentForm;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void FormDestroy(QObject *Sender) override;
    virtual void FormKeyUp(QKeyEvent *Key);
    // Prior, Next and Cancel share it.
    virtual void QmBtnNextClick(QObject *Sender);
    virtual void QmBtnOkClick(QObject *Sender);
    virtual void QmBtnAddnewClick(QObject *Sender);

protected:
    void SetupUi() override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // The dialog's keys (F8, F2, F4, PgUp, PgDn) on their way to its edits.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The first edit placed directly on the dialog that takes the focus.
    void focusFirstEdit();
    bool listMode() const { return ParentForm != nullptr; }

private:
    bool m_closingByBox = false;
    bool m_previewingKeys = false;
};
