#include "shell/InfoMainFr.h"

#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmFormClasses.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "platform/db/Field.h"
#include "platform/ui/FormUtils.h"
#include "shell/InfoMainCommands.h"

#include <QAction>
#include <QDir>

// The main window's services bound to the data layer and the shared services
// form. The login wizard adds the change of user and the server events.
void InstallInfoMainServices()
{
    TInfoMainServices &s = InfoMainServices();
    s.WriteSysLog = [](const QString &description, const QString &logType, const QString &module) {
        WriteSysLog(description, logType, module);
    };
    s.ReloadOptions = [] {
        if (SysPublic)
            SysPublic->QmGetItemDefaultOption();
    };
    s.ShowDataWarnings = [] {
        if (auto *item = SysPublic ? ui::FindChildByName<QAction>(SysPublic, QStringLiteral("NQmWarningHint")) : nullptr)
            item->trigger();
    };
    s.CloseSharedDataSets = [] {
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
    };

    s.ExportResources = [] {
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
    };

    MainOpeners().QmItemByName = [](const QString &listName, int rightType) {
        if (SysPublic)
            SysPublic->QmItemByName(listName, quint8(rightType));
        else
            QmApplication->OpenForm(QStringLiteral("TQmItemData"), listName, rightType);
    };
    MainOpeners().QmQueryByName = [](const QString &dataSetName, int rightType) {
        // Until the query windows exist, a data set without a query set
        // still opens the stand-in window instead of nothing.
        const TFormClass *query = FindFormClass(QStringLiteral("TQmQuery"));
        if (!QmQueryByName(dataSetName, nullptr, rightType) && query && !query->Meta)
            QmApplication->OpenForm(*query, dataSetName, rightType);
    };
}
