/*
 * Passes the class entry of TSysCustomNaviRpt to RegisterFormClasses.
 */
#include "shell/ShellForms.h"

#include "core/QmFormClasses.h"
#include "shell/SysCustomNaviRptFr.h"

void RegisterShellForms()
{
    RegisterFormClasses({FormClassOf<TSysCustomNaviRpt>()});
}
