#include "core/QmApplyUpdatesFx.h"

#include "core/SysDataFx.h"

remote::DeltaToApply QmDeltaToApply(TDataSetQm &DataSet)
{
    remote::DeltaToApply d;
    d.ProviderName = DataSet.ProviderName;
    d.DataDelta = db::encodeDelta(DataSet.Delta());
    d.DataName = DataSet.Name();
    d.DataAlias = DataSet.QmAlias();
    d.CommandText = DataSet.CommandText;
    if (DataSet.FindField(QStringLiteral("IdenGuid")))
        d.KeyField = QStringLiteral("idenguid,");
    if (!DataSet.inKeyFields.isEmpty())
        d.KeyField += DataSet.inKeyFields + QLatin1Char(',');
    if (!DataSet.inUpdateField.isEmpty())
        d.UpdateField = DataSet.inUpdateField + QLatin1Char(',');
    return d;
}

void QmApplyUpdates(const std::vector<TDataSetQm *> &ClientDataSets, const QString &vBillName,
                    const QString &vBillGuid, const QString &vBillNo, const QString &vItemBh, const QString &vCkbh,
                    const QString &vFormCaption)
{
    if (ClientDataSets.empty())
        return;
    TRODataSnapConnection *server = ClientDataSets.front()->RemoteServer;
    // Only the remote route exists: datasets served by a local provider have
    // no caller in this system.
    if (!server)
        throw db::DataSetError(QStringLiteral("%1: Missing data provider").arg(ClientDataSets.front()->Name()));
    const std::shared_ptr<IQmDBSrv> proxy = CoQmDBSrv::Create(server->Message, server->Channel());
    DeltaArray deltas;
    for (TDataSetQm *ds : ClientDataSets) {
        if (!ds->Active())
            continue;
        if ((ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert) && ds->Modified())
            ds->Post();
        if (ds->ChangeCount() == 0)
            continue;
        // A dataset of another server would be left out of the call while
        // its change log is merged: refuse before anything is sent.
        if (ds->RemoteServer != server)
            throw db::DataSetError(QStringLiteral("%1: not served by the server of %2")
                                       .arg(ds->Name(), ClientDataSets.front()->Name()));
        deltas.Add(QmDeltaToApply(*ds));
    }
    if (vBillGuid.isEmpty())
        proxy->ApplyUpdates(deltas);
    else
        proxy->ApplyUpdatesEx(deltas, vBillName, vBillGuid, vBillNo, vItemBh, vCkbh, vFormCaption);
    for (TDataSetQm *ds : ClientDataSets)
        if (ds->Active())
            ds->MergeChangeLog();
}

void QmApplyUpdatesRemoteServerEvent(const std::vector<TDataSetQm *> &ClientDataSets, const QString &vBillName,
                                     const QString &vBillGuid, const QString &vBillNo, const QString &vItemBh,
                                     const QString &vCkbh, const QString &vFormCaption)
{
    QmApplyUpdates(ClientDataSets, vBillName, vBillGuid, vBillNo, vItemBh, vCkbh, vFormCaption);
}

void InstallQmApplyUpdates()
{
    ApplyUpdatesRemoteEvent = QmApplyUpdatesRemoteServerEvent;
}
