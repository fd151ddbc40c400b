#pragma once

#include "documents/QmItemDataFx.h"

class TQmSelectBox;
class QPlainTextEdit;

// The staff list (table Rydan): department, job, education, title, grade and
// speciality taken from the staff attributes, a résumé and pictures (on
// the list's own picture page). The
// title, grade and speciality may hold several values, "A;B;".
class TItem_Rydan : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_Rydan(QWidget *owner = nullptr);

    TDataSetQm *SQLRyAttr = nullptr;
    TDataSetQm *SqlDept = nullptr;
    TQmSelectBox *QmSelectWorkGroup = nullptr;
    QPlainTextEdit *DBMemoRyResume = nullptr;

    void FormCreate(QObject *Sender) override;
    bool FormCloseQuery(QObject *Sender) override;
    void QmBtnRefreshClick(QObject *Sender) override;
    void SqlItemAfterOpen(TDataSetQm &DataSet) override;
    void SqlItemAfterScroll(TDataSetQm &DataSet) override;
    void SqlItemNewRecord(TDataSetQm &DataSet) override;
    void SqlItemFieldChange(db::Field &Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    virtual void DBGridQm1EditButtonClick(const QString &FieldName);

    // The attribute values of a kind in use ("01-" … "05-").
    QStringList AttrValues(const QString &kind);
    // The multi-value picker over the attributes of Kind: the checked values
    // as "A;B;", or '' when cancelled or nothing checked.
    std::function<QString(TDataSetQm *values)> PickValues;

protected:
    void SetupUi() override;
};
