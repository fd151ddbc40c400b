#pragma once

#include "documents/QmItemEditFx.h"

// The customer list's record dialog: the list's own field panel (the same
// dictionary editors and pick lists), between the dialog's bars.
class TItem_KhdanEdit : public TQmItemEdit
{
    Q_OBJECT
public:
    explicit TItem_KhdanEdit(QWidget *owner = nullptr);

    QWidget *DBPanelEdit1 = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void AddCategoryButtons();

protected:
    void SetupUi() override;
};
