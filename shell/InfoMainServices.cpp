#include "shell/InfoMainFr.h"

#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/SysPublicFx.h"
#include "platform/db/Field.h"
#include "platform/ui/FormUtils.h"
#include "shell/InfoMainCommands.h"

#include <QAction>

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
        if (!SysPublic)
            return;
        for (TDataSetQm *ds : SysPublic->findChildren<TDataSetQm *>())
            if (ds->objectName().compare(QLatin1String("SqlDBSizePrint"), Qt::CaseInsensitive) != 0)
                ds->Close();
    };

    MainOpeners().QmItemByName = [](const QString &listName, int rightType) {
        if (SysPublic)
            SysPublic->QmItemByName(listName, quint8(rightType));
        else
            QmApplication->OpenForm(QStringLiteral("TQmItemData"), listName, rightType);
    };
    MainOpeners().QmQueryByName = [](const QString &dataSetName, int rightType) {
        QmQueryByName(dataSetName, nullptr, rightType);
    };
}
