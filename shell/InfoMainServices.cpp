// What the main window asks of the data layer and the shared services form.
#include "shell/InfoMainFr.h"

#include "core/LarkSrvLibrary_Invk.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "platform/ui/FormUtils.h"

#include <QAction>
#include <QDir>

namespace infomain {

void RegisterServerEvents()
{
    if (!SysData || !SysPublic || SysData->ROEventReceiver->isActive())
        return;
    SysData->ROEventReceiver->setChannel(SysData->RODataSnapConnection.Channel());
    RegisterEventHandler(*SysData->ROEventReceiver, static_cast<IAppEvent *>(SysPublic));
    SysData->ROEventReceiver->setActive(true);
}

void ReloadOptions()
{
    if (SysPublic)
        SysPublic->QmGetItemDefaultOption();
}

void RefreshSharedData()
{
    if (SysPublic) {
        SysPublic->QmOpenDefaultData();
        SysPublic->QmGetItemDefaultOption();
    }
    if (SysData && SysData->RODataSnapConnection.Channel())
        SysData->ROSuperTCPChannelLoginNeeded();
}

void ShowDataWarnings()
{
    if (auto *item = SysPublic ? ui::FindChildByName<QAction>(SysPublic, QStringLiteral("NQmWarningHint")) : nullptr)
        item->trigger();
}

void CloseSharedDataSets()
{
    // The datasets have no meta-object of their own: findChildren over
    // their class would return every child, so each is cast by itself.
    auto closeAll = [](QObject *owner, const QString &keep) {
        if (!owner)
            return;
        for (QObject *child : owner->findChildren<QObject *>())
            if (auto *ds = dynamic_cast<TDataSetQm *>(child);
                ds && (keep.isEmpty() || ds->objectName().compare(keep, Qt::CaseInsensitive) != 0))
                ds->Close();
    };
    closeAll(SysPublic, QStringLiteral("SqlDBSizePrint"));
    closeAll(SysData, QString());
}

QString ExportResources()
{
    // The files the program reads at start and when it translates without a server.
    const QDir folder(QDir(MyLocale.AppPath).filePath(QStringLiteral("Resource")));
    if (!folder.mkpath(QStringLiteral(".")))
        RaiseMsg(QStringLiteral("@") + folder.path());
    for (const QString &table : {QStringLiteral("QmMessages"), QStringLiteral("QmFormData")}) {
        TDataSetQm rows;
        OpenSQL(QStringLiteral("SELECT * FROM ") + table, &rows);
        rows.SaveToFile(folder.filePath(table + QStringLiteral(".cds")));
    }
    return QDir::toNativeSeparators(folder.path());
}

} // namespace infomain
