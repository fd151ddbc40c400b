#pragma once

#include "core/QmDialogFormFx.h"

class TDBGridQm;
class TDataSetQm;
class TDataSourceQm;
class TQmBtn;

// "查询设置": which conditions of a data set the condition dialog shows, their
// captions and order, or (quick) which of them the quick search looks in.
// It edits the data set's definition rows of QmDBSetQuery through the
// condition rows of the query dataset.
class TQmQuerySet : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TQmQuerySet(QWidget *owner = nullptr);

    bool IsQuick = false;
    TDBGridQm *DBGridQm1 = nullptr;
    TDataSourceQm *DataSourceQm1 = nullptr;
    TQmBtn *QmBtnIndex = nullptr;
    TQmBtn *QmBtnDelete = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent();
    void QmBtnIndexClick();
    void QmBtnDeleteClick();
    void QmBtnOkClick();

protected:
    void SetupUi() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TDataSetQm *rows() const;
};

// The settings over the condition rows StruFilter (the companion of a query
// dataset), for a user with the right of the grid and condition settings;
// others are told they lack it. The rows come back filtered, their field
// rows released.
void ShowQuerySet(TDataSetQm *StruFilter, bool IsQuick);
