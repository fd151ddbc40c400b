#pragma once

#include "documents/QmItemDataFx.h"
#include "platform/db/DataSet.h"
#include "retail/RetailTables.h"

#include <vector>

namespace grid {
struct CellParams;
}

// "短信中心": the messages sent to the logged-in operator, unread and newest
// first; a double click marks one read or unread again.
class TItem_Msg : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_Msg(QWidget *owner = nullptr);

    retailtables::Message Row;

    void FormCreate(QObject *Sender) override;
    void SqlItemAfterOpen(TDataSetQm &DataSet) override;
    void DBGridQm1DblClick(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    virtual void DBGridQm1GetCellParams(db::Field *Field, grid::CellParams &Params);

protected:
    void SetupUi() override;
};
