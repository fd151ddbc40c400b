#pragma once

#include "queries/QmQueryFx.h"

// A per-article summary whose rows (with their colour/size rows) go as lines
// into the open distribution requisition order.
class TQYPOSPSSUMHP : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    TQmBtn *QmBtn1 = nullptr;

    virtual void QmBtn1Click(QObject *Sender);

protected:
    void SetupUi() override;
};
