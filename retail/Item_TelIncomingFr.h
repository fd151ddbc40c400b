#pragma once

#include "documents/QmItemDataFx.h"
#include "platform/db/DataSet.h"
#include "retail/RetailTables.h"

#include <vector>

namespace grid {
struct CellParams;
}

class TQmSelectBox;

// "来电管理(客户)" and, under the form name Item_TelIncoming2, the suppliers'
// calls: the registered incoming calls, their partner and call type.
class TItem_TelIncoming : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_TelIncoming(QWidget *owner = nullptr);

    TQmSelectBox *QmSelectBoxGyskhdanEx = nullptr;
    retailtables::IncomingCall Call;
    // The first call type: what a new call gets.
    QString fDefType;

    // Whether this is the suppliers' list.
    bool ForSuppliers() const;

    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void SqlItemAfterOpen(TDataSetQm &DataSet) override;
    void SqlItemNewRecord(TDataSetQm &DataSet) override;
    void SqlItemFieldChange(db::Field &Sender) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    virtual void DBGridQm1GetCellParams(db::Field *Field, grid::CellParams &Params);
    virtual void QmSelectBoxGyskhdanExSetTextAfter(db::Field *Sender, const QString &Text);

protected:
    void SetupUi() override;
};
