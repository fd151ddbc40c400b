/*
 * Installs two callbacks at start-up: one that the form translation pass offers each named
 * component, to give closed datasets their connection, and one that fetches server files through
 * DBSrvProxy.
 */
#include "core/QmFormDataLink.h"

#include "core/QmDataSetFx.h"
#include "core/QmFormFx.h"
#include "core/QmServerFileCache.h"
#include "core/SysDataFx.h"
#include "platform/remote/LarkSrvTypes.h"
#include "platform/ui/Exceptions.h"

namespace {

// A closed dataset without a server gets the data module's connection; one
// that names another provider is left alone.
bool bindDataSet(QObject *component)
{
    auto *ds = dynamic_cast<TDataSetQm *>(component);
    if (!ds)
        return false;
    // Still true when nothing is bound: the result says "this is a dataset", and SetControlFont
    // then skips its font and caption work.
    if (ds->Active() || ds->RemoteServer || !SysData)
        return true;
    if (ds->ProviderName.isEmpty())
        ds->ProviderName = QStringLiteral("DSPDBSrv");
    if (ds->ProviderName.compare(QLatin1String("DSPDBSrv"), Qt::CaseInsensitive) == 0)
        ds->RemoteServer = &SysData->RODataSnapConnection;
    return true;
}

}  // namespace

void QmFormDataLinkInitialize()
{
    SetFormDataSetBinder(bindDataSet);
    SetServerFileGet([](const QString &name, const QDateTime &age, QByteArray &content) {
        if (!DBSrvProxy)
            throw ui::Exception(QStringLiteral("No connection available"));
        // Times cross the service as day numbers, converted both ways here; content is filled by
        // the call.
        return remote::fromDays(DBSrvProxy->FileGet(name, remote::toDays(age), content));
    });
}
