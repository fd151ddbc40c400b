#include "core/QmApplyUpdatesFx.h"

#include "core/QmDataSetRemote.h"
#include "core/QmDataSetSupport.h"
#include "core/SysDataFx.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

// Whether the changes insert the row of the bill: a new bill, not an edit.
bool insertsBill(const db::DataDelta &delta, const QString &billGuid)
{
    for (int f = 0; f < delta.fields.size(); ++f) {
        if (delta.fields[f].name.compare(QLatin1String("IdenGuid"), Qt::CaseInsensitive) != 0)
            continue;
        for (const db::DeltaRecord &r : delta.records)
            if (r.status == db::UpdateStatus::Inserted && size_t(f) < r.newValues.size()
                && QUuid(r.newValues[size_t(f)].toString()) == QUuid(billGuid))
                return true;
    }
    return false;
}

// The table a header's row is saved to: the one its fields come from.
QString headerTable(const db::DataDelta &delta, const QString &alias)
{
    for (const db::FieldDef &f : delta.fields)
        if (!f.originTable.isEmpty())
            return f.originTable.section(u'.', -1);
    return alias;
}

// After a save of a new bill failed: its number when the server holds the
// bill all the same -- the connection broke after the commit, before the
// answer came -- and nothing when it does not (or cannot be asked).
std::optional<QString> savedBillNo(IQmDBSrv &proxy, const QString &table, const QString &billGuid)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(table).hasMatch())
        return std::nullopt;
    try {
        int recsOut = 0;
        remote::Value params = qmdata::packParams({db::Param{QString(), db::Variant(billGuid)}}, 1);
        remote::Value ownerData;
        const remote::Value r = proxy.AS_GetRecords(QStringLiteral("DSPDBSrv"), -1, recsOut, 0,
                                                    QStringLiteral("SELECT * FROM %1 WHERE IdenGuid = :P1").arg(table),
                                                    params, ownerData);
        const db::DataPacket p = db::decodePacket(r.toBinary());
        if (p.rows.empty())
            return std::nullopt;
        for (int f = 0; f < p.fields.size(); ++f)
            if (p.fields[f].name.compare(QLatin1String("BillNo"), Qt::CaseInsensitive) == 0)
                return p.rows[0][size_t(f)].toString();
        return QString();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Whether a value is the blank FillNullFields gives a field of this type
// (stored in the field's own kind: a numeric zero may be a double). Blank is
// the type's zero, made once per field: the test runs for every row.
bool isFilledBlank(const db::Variant &v, db::FieldType type, const db::Variant &blank)
{
    if (v.isNull())
        return true;
    if (type == db::FieldType::DateTime)
        return v.type() == db::VarType::DateTime && v.toDouble() == db::kEmptyDate;
    switch (blank.type()) {
    case db::VarType::String: return v.type() == db::VarType::String && v.stringPtr()->isEmpty();
    case db::VarType::Bool: return v.type() == db::VarType::Bool && !v.toBool();
    case db::VarType::Int: return v.type() != db::VarType::String && v.toDouble() == 0;
    default: return false;
    }
}

// The fields a change log of new rows only sends: those some row gives a
// value of its own (the server fills the others with the same blanks); for
// any other log, every field (empty). The rows are looked at where they are.
std::vector<bool> compactInserts(TDataSetQm &ds)
{
    bool inserts = true;
    size_t width = 0;
    ds.ForEachChange([&](db::UpdateStatus status, std::span<const db::Variant> values) {
        inserts = inserts && status == db::UpdateStatus::Inserted;
        width = std::max(width, values.size());
    });
    if (!inserts || width == 0)
        return {};
    std::vector<bool> keep(width);
    // The fields still blank in every row seen, with their types' blanks.
    struct Open {
        size_t field;
        db::FieldType type;
        db::Variant blank;
    };
    std::vector<Open> open;
    for (size_t f = 0; f < width; ++f) {
        const db::FieldDef &def = ds.fieldAt(int(f)).def();
        keep[f] = def.inKey || def.autoIncrement || def.name.compare(QLatin1String("IdenGuid"), Qt::CaseInsensitive) == 0
                  || def.name.compare(QLatin1String("IdenCol"), Qt::CaseInsensitive) == 0;
        if (!keep[f])
            open.push_back({f, def.type, qmdata::ZeroOfType(def.type)});
    }
    ds.ForEachChange([&](db::UpdateStatus, std::span<const db::Variant> values) {
        for (size_t i = 0; i < open.size();) {
            const Open &o = open[i];
            if (o.field < values.size() && !isFilledBlank(values[o.field], o.type, o.blank)) {
                keep[o.field] = true;
                open[i] = std::move(open.back());
                open.pop_back();
            } else {
                ++i;
            }
        }
    });
    return keep;
}

} // namespace

remote::DeltaToApply QmDeltaToApply(TDataSetQm &DataSet)
{
    remote::DeltaToApply d;
    d.ProviderName = DataSet.ProviderName;
    d.DataDelta = DataSet.EncodeDelta(DataSet.property(QmCompactInsertsProperty).toBool() ? compactInserts(DataSet)
                                                                                       : std::vector<bool>());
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

namespace {

void applyAll(const std::vector<TDataSetQm *> &ClientDataSets, const QString &vBillName, const QString &vBillGuid,
              const QString &vBillNo, const QString &vItemBh, const QString &vCkbh, const QString &vFormCaption,
              const QString &vProcName)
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
    // The datasets of the deltas, in the array's order.
    std::vector<TDataSetQm *> sent;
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
        sent.push_back(ds);
    }
    QByteArray answer;
    if (vBillGuid.isEmpty()) {
        answer = vProcName.isEmpty() ? proxy->ApplyUpdates(deltas) : proxy->ApplyUpdatesExec(deltas, vProcName);
    } else {
        // The header's changes are looked at again only when the call fails:
        // its change log is merged only after an answer.
        TDataSetQm *header = sent.empty() ? nullptr : sent.front();
        // The checks go with the one save that stores what the window
        // checked; a later save of the same bill in the window's save (the
        // lines' serials) would count the bill twice.
        TDataSetQm *marked = nullptr;
        for (TDataSetQm *ds : ClientDataSets)
            if (!marked && !ds->property(QmRecheckProperty).toString().isEmpty())
                marked = ds;
        const QString recheck = marked ? marked->property(QmRecheckProperty).toString() : QString();
        try {
            answer = proxy->ApplyUpdatesEx(deltas, vBillName, vBillGuid, vBillNo, vItemBh, vCkbh, vFormCaption, recheck);
        } catch (const std::exception &) {
            // A new bill the server committed before the connection broke is
            // saved: its retry on the restarted server can only fail on the
            // bill's own keys. Ask before reporting a failure.
            const db::DataDelta headerDelta = header ? header->Delta() : db::DataDelta();
            if (!header || !insertsBill(headerDelta, vBillGuid))
                throw;
            const std::optional<QString> number =
                savedBillNo(*proxy, headerTable(headerDelta, header->QmAlias()), vBillGuid);
            if (!number)
                throw;
            if (!number->isEmpty() && header->FindField(QStringLiteral("BillNo"))
                && header->Locate(QStringLiteral("IdenGuid"), std::vector<db::Variant>{db::Variant(vBillGuid)})) {
                header->Edit();
                header->FieldByName(QStringLiteral("BillNo")).setAsString(*number);
                header->Post();
            }
        }
        if (marked)
            marked->setProperty(QmRecheckProperty, QVariant());
    }
    // The new rows take the identities the server numbered them with, so
    // that their next update or delete finds them as the server holds them.
    std::vector<std::vector<db::AppliedValue>> applied(sent.size());
    if (!answer.isEmpty())
        for (db::AppliedValue &v : db::decodeAppliedValues(answer))
            if (v.delta >= 0 && size_t(v.delta) < sent.size())
                applied[size_t(v.delta)].push_back(std::move(v));
    for (TDataSetQm *ds : ClientDataSets) {
        if (!ds->Active())
            continue;
        const auto at = std::find(sent.begin(), sent.end(), ds);
        if (at == sent.end())
            ds->MergeChangeLog();
        else
            ds->MergeChangeLog(applied[size_t(at - sent.begin())]);
    }
}

} // namespace

void QmApplyUpdates(const std::vector<TDataSetQm *> &ClientDataSets, const QString &vBillName,
                    const QString &vBillGuid, const QString &vBillNo, const QString &vItemBh, const QString &vCkbh,
                    const QString &vFormCaption)
{
    applyAll(ClientDataSets, vBillName, vBillGuid, vBillNo, vItemBh, vCkbh, vFormCaption, QString());
}

void QmApplyUpdatesExec(const std::vector<TDataSetQm *> &ClientDataSets, const QString &vProcName)
{
    applyAll(ClientDataSets, {}, {}, {}, {}, {}, {}, vProcName);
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
