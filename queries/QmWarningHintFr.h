#pragma once

#include "core/QmFormFx.h"
#include "platform/db/FieldHandle.h"

#include <tuple>

class QAction;
class QCheckBox;
class TDataSetQm;
class TDataSourceQm;
class TDBGridQm;
class TQmBtn;

namespace db {
class Field;
}
namespace grid {
struct CellParams;
}

// A row of the warnings: its kind, how many records need attention and the
// days the kind looks ahead.
struct WarningRow
{
    fields::Int dbType{"dbType"};
    fields::Int nCount{"nCount"};
    fields::Int Days{"Days"};

    auto all() { return std::tie(dbType, nCount, Days); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// The data warnings: per kind of the quick-warning menu, how many records
// need attention now (the server's QmGetWarnHint), the days each kind looks
// ahead (QmWarnSet), and the kind's list by double-click.
class TQmWarningHint : public TQmForm
{
    Q_OBJECT
public:
    explicit TQmWarningHint(QWidget *owner = nullptr);

    TQmBtn *QmBtnExit = nullptr;
    TQmBtn *QmBtnRefresh = nullptr;
    QCheckBox *DBCheckBoxQmAutoShow = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    TDataSetQm *SqlItem = nullptr;
    TDataSourceQm *DataSourceQm1 = nullptr;
    TDataSetQm *SQLWarnSet = nullptr;
    // SqlItem's columns, bound as it opens.
    WarningRow Row;
    // Answers the day prompt in tests (the typed text; '' cancelled).
    std::function<QString(const QString &prompt, const QString &value)> DaysPrompt;

    void FormCreate(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    virtual void SqlItemAfterOpen(TDataSetQm &DataSet);
    virtual void DBGridQm1QmSetColumnEvent(QObject *Sender);
    virtual void DBGridQm1GetCellParams(TDBGridQm &Grid, int Column, db::Field *Field, grid::CellParams &Params);
    virtual void DBGridQm1DblClick(QObject *Sender);
    virtual void QmBtnRefreshClick(QObject *Sender);
    virtual void QmBtnExitClick(QObject *Sender);
    // Sets the days of the current row's kind (a whole number; else nothing).
    void SetDays(const QString &text);

protected:
    void SetupUi() override;

private:
    QList<QAction *> kinds() const;
};
