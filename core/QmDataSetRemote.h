#pragma once

#include "platform/db/ClientDataSet.h"
#include "platform/remote/RemoteValue.h"

class TDataSetQm;

// The provider side of a TDataSetQm: its rows come from the provider
// "DSPDBSrv" of the application server it is bound to.
class TQmRemoteProvider : public db::DataProvider
{
public:
    explicit TQmRemoteProvider(TDataSetQm &dataSet) : m_dataSet(dataSet) {}
    db::DataPacket getRecords(const QString &commandText, const std::vector<db::Param> &params) override;
    std::optional<QByteArray> getRecordsEncoded(const QString &commandText, const std::vector<db::Param> &params) override;
    std::unique_ptr<db::RowStream> openRows(const QString &commandText, const std::vector<db::Param> &params) override;
    std::optional<std::vector<db::PacketRows>> readBlocks(const QString &commandText, const std::vector<db::Param> &params) override;

private:
    TDataSetQm &m_dataSet;
};

namespace qmdata {

// The first count parameter values as a provider call's parameter array.
remote::Value packParams(const std::vector<db::Param> &params, qsizetype count);
// The parameters that the markers of a command text take, in order; a row
// request built from the SELECT part may have fewer markers than the dataset.
qsizetype markerCount(const QString &commandText, qsizetype available);

} // namespace qmdata
