#pragma once
// The data service of a larksrv played in this process, for window tests
// that need chosen rows rather than a seeded account set: a test answers the
// SELECTs itself, statements and log entries are recorded. While it lives the
// data layer (the data module, its connection and the data proxy) talks to it.

#include "core/SysDataFx.h"
#include "platform/db/DataPacket.h"
#include "platform/remote/Channel.h"
#include "platform/remote/DbValue.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace larktest {

class FakeDataService : public remote::ClientChannel
{
public:
    using Rows = std::function<db::DataPacket(const QString &sql, const std::vector<db::Variant> &params)>;

    explicit FakeDataService(Rows answer = {}) : remote::ClientChannel(QStringLiteral("FakeDataService")), rows(std::move(answer))
    {
        m_data.RODataSnapConnection.SetChannel(this);
        DBSrvProxy = CoQmDBSrv::Create(&m_data.ROMessage, this);
    }
    ~FakeDataService() override { DBSrvProxy.reset(); }

    // No rows and no fields when unset.
    Rows rows;
    // Days since 1899-12-30, as GetServerTime answers.
    double serverTime = 0;
    QStringList executed;
    // "type|module|description" per entry of the operation log.
    QStringList logs;

    TSysData &data() { return m_data; }
    void disconnectChannel() override {}

protected:
    void transmit(const remote::PendingPtr &call) override
    {
        const remote::Request &q = call->request;
        remote::Response r;
        r.id = q.id;
        const auto param = [&q](const char *name) { return remote::requireParam(q.params, QString::fromLatin1(name)); };
        const auto echo = [&](const char *name) { r.params.append({QString::fromLatin1(name), param(name)}); };
        try {
            if (q.operation == QLatin1String("AS_GetRecords")) {
                const db::DataPacket packet =
                    rows ? rows(param("CommandText").toString(), remote::fromWireParams(param("Params"))) : db::DataPacket();
                r.params = {{QStringLiteral("Result"), remote::Value::variant(remote::Value::binary(db::encodePacket(packet)))},
                            {QStringLiteral("RecsOut"), remote::Value::integer(int(packet.rows.size()))}};
                echo("Params");
                echo("OwnerData");
            } else if (q.operation == QLatin1String("AS_Execute")) {
                executed << param("CommandText").toString();
                echo("Params");
                echo("OwnerData");
            } else if (q.operation == QLatin1String("GetServerTime")) {
                r.params = {{QStringLiteral("Result"), remote::Value::dateTime(serverTime)}};
            } else if (q.operation == QLatin1String("Log")) {
                logs << param("vLogType").toString() + u'|' + param("vLogModule").toString() + u'|'
                            + param("vLogDesc").toString();
            } else {
                throw remote::Error(remote::ErrorKind::NotImplemented, q.operation);
            }
        } catch (const remote::Error &e) {
            r = remote::Response::failure(q.id, e);
        }
        call->complete(r);
    }

private:
    TSysData m_data;
};

} // namespace larktest
