#pragma once

#include "core/QmDataSetFx.h"
#include "platform/remote/LarkSrvTypes.h"

// Applies the changes of several datasets in one call of the data service:
// ApplyUpdates, or ApplyUpdatesEx when a bill key is given. Every change log
// is merged after the server accepted the call; on any error nothing is
// merged and the changes stay pending.
void QmApplyUpdates(const std::vector<TDataSetQm *> &ClientDataSets, const QString &vBillName = {},
                    const QString &vBillGuid = {}, const QString &vBillNo = {}, const QString &vItemBh = {},
                    const QString &vCkbh = {}, const QString &vFormCaption = {});

// QmApplyUpdates (ApplyUpdatesExec) that has the server run the procedure
// vProcName after the changes in the same transaction: what it writes is
// saved with them or not at all.
void QmApplyUpdatesExec(const std::vector<TDataSetQm *> &ClientDataSets, const QString &vProcName);

// The data layer's apply callback: QmApplyUpdates with the same arguments.
void QmApplyUpdatesRemoteServerEvent(const std::vector<TDataSetQm *> &ClientDataSets, const QString &vBillName,
                                     const QString &vBillGuid, const QString &vBillNo, const QString &vItemBh,
                                     const QString &vCkbh, const QString &vFormCaption);

// Installs the callback as ApplyUpdatesRemoteEvent; start-up calls it once.
void InstallQmApplyUpdates();

// A dataset with this property set true (a dataset of very many new rows,
// such as an import) sends its new rows without the columns that every row
// only holds FillNullFields' blank of: the table's defaults stand there.
inline constexpr char QmCompactInsertsProperty[] = "QmCompactInserts";

// A bill's header dataset with this property set (a text) sends it with the
// bill's save as the checks its window passed without asking, for the server
// to hold again in the save's transaction (ApplyUpdatesEx's vRecheck). The
// window sets it around its own save only: other saves of the same bill
// (from orders, imports) send none and are not checked.
inline constexpr char QmRecheckProperty[] = "QmRecheck";

// What one dataset contributes to the DeltaArray (exposed for its tests).
remote::DeltaToApply QmDeltaToApply(TDataSetQm &DataSet);
