#pragma once

#include "queries/QmQueryFx.h"

// The production tasks with one column per work process in use, the
// quantity passed in it, so that a task's progress reads across its row.
class TQyPDMachiningMx : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    TDataSetQm *SQLProc = nullptr;

    void QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter) override;
    void SqlQmQueryAfterOpen(TDataSetQm &DataSet) override;

protected:
    void SetupUi() override;
};

struct TWorkProcess
{
    QString code, name;
};
// The template with its process markers filled: "--CommandWorkProc1" takes
// one "S_SLPass" + rrr column per process, "--CommandWorkProc2" the join of
// their sums. Without a process the join is left out.
QString FillWorkProcessMarkers(const QString &sql, const std::vector<TWorkProcess> &processes);
