/*
 * Gives out shared lookup datasets by name, from the data module when there is one and otherwise
 * from a private holder. The holder builds each set on first request, keeps it under its
 * lower-case name and returns the same object afterwards.
 */
#include "core/SysDataSets.h"

#include "core/QmDataSetFx.h"
#include "core/SysDataFx.h"

#include <QHash>
#include <QObject>

namespace {

// The datasets are children of owner, so deleting the holder deletes them; byName only points to
// them.
struct Holder {
    QObject owner;
    QHash<QString, TDataSetQm *> byName;
};

Holder *holder = nullptr;

} // namespace

TDataSetQm *SysDataSet(const QString &name)
{
    if (SysData)
        return SysData->DataSetByName(name);
    if (!holder)
        holder = new Holder;
    const QString key = name.toLower();
    // The data layer's server may be bound after the first use.
    auto bind = [](TDataSetQm *ds) {
        // Sets that already have a provider keep it.
        if (ds->ProviderName.isEmpty() && !DefaultProviderName.isEmpty()) {
            ds->RemoteServer = DefaultRemoteServer;
            ds->ProviderName = DefaultProviderName;
        }
        return ds;
    };
    if (TDataSetQm *ds = holder->byName.value(key))
        return bind(ds);
    for (int i = 0; i < SysDataSetDefCount; ++i) {
        const TSysDataSetDef &d = SysDataSetDefs[i];
        if (QString::fromLatin1(d.name).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        auto *ds = new TDataSetQm(&holder->owner, QString::fromLatin1(d.name));
        if (d.commandText)
            ds->SetCommandText(QString::fromUtf8(d.commandText));
        if (d.alias)
            ds->setQmAlias(QString::fromLatin1(d.alias));
        db::FilterOptions fo = ds->filterOptions();
        fo.caseInsensitive = d.caseInsensitiveFilter;
        ds->setFilterOptions(fo);
        ds->QmAutoApplyUpdates = d.autoApplyUpdates;
        holder->byName.insert(key, ds);
        return bind(ds);
    }
    return nullptr;
}

void FreeSysDataSets()
{
    // Pointers handed out earlier from the holder are invalid after this. The next SysDataSet call
    // without a data module starts a new holder.
    delete holder;
    holder = nullptr;
}
