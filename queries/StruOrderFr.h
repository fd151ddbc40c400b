#pragma once

#include "core/QmDialogFormFx.h"

#include <QStringList>

class QListWidget;
class TDataSetQm;

// "调整顺序": the rows of a dataset by one caption column, put in order by
// dragging them or with the two move buttons.
class TStruOrder : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TStruOrder(QWidget *owner = nullptr);

    QListWidget *ListOrder = nullptr;
    QPushButton *QmBtnUp = nullptr;
    QPushButton *QmBtnDown = nullptr;

    // Moves the current entry by Step places.
    void MoveCurrent(int Step);
    // The keys of the entries as they stand.
    QStringList Keys() const;

protected:
    void SetupUi() override;
    void resizeEvent(QResizeEvent *event) override;
};

// Lists every row of DataSet by CaptionField; the KeyField values in the
// order the user left them, or nothing when he cancelled. The dataset's
// current row is kept.
QStringList ExecuteStruOrder(TDataSetQm *DataSet, const QString &CaptionField, const QString &KeyField);
// Gives each row named in Keys its position there, counted from 1, in
// IndexField (only where it differs); the current row is kept.
void SetStruOrderIndex(TDataSetQm *DataSet, const QStringList &Keys, const QString &KeyField, const QString &IndexField);
