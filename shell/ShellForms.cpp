#include "shell/ShellForms.h"

#include "core/QmFormClasses.h"
#include "documents/DocumentForms.h"
#include "shell/InfoMainCommands.h"
#include "shell/SysCustomNaviRptFr.h"

void RegisterShellForms()
{
    RegisterFormClass<TSysCustomNaviRpt>();
    RegisterDocumentForms();
    RegisterMainCommandPlaceholders();
}
