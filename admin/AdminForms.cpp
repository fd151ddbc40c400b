/*
 * Hands a fixed list of window classes to the class registry at start-up and takes the same list
 * back at the end. Both public functions draw on one list, so registering and unregistering cannot
 * drift apart, and they also set and clear the hook for changing a VIP password.
 */
#include "admin/AdminForms.h"

#include "admin/AccountOptionFr.h"
#include "admin/DataAdvFr.h"
#include "admin/DistriSendFr.h"
#include "admin/ItemTypeModuleFr.h"
#include "admin/Item_ConstsFr.h"
#include "admin/Item_SysLogFr.h"
#include "admin/QmFileExFr.h"
#include "admin/QmToolsCfgFr.h"
#include "admin/QmUserClientFr.h"
#include "admin/SysAccountCreateFr.h"
#include "admin/SYSDatasetStruFR.h"
#include "admin/SysChangePasswordFr.h"
#include "admin/SysDBStruFr.h"
#include "admin/SysFilesManFr.h"
#include "admin/SysImportDataFr.h"
#include "admin/SysUserMangerFr.h"
#include "core/QmFormClasses.h"
#include "core/SysPublicFx.h"

namespace {

// A window added here is covered by both functions.
std::vector<TFormClass> adminForms()
{
    return {FormClassOf<TSysChangePassword>(), FormClassOf<TSysAccountCreate>(), FormClassOf<TSysUserManger>(),
            FormClassOf<TItemTypeModule>(), FormClassOf<TAccountOption>(), FormClassOf<TItem_Consts>(), FormClassOf<TDataAdv>(),
            FormClassOf<TSYSDataSetStru>(), FormClassOf<TSysDBStru>(), FormClassOf<TSysImportData>(),
            FormClassOf<TDistriSend>(), FormClassOf<TSysFilesMan>(), FormClassOf<TQmFileEx>(),
            FormClassOf<TQmToolsCfg>(), FormClassOf<TQmUserClient>(), FormClassOf<TItem_SysLog>()};
}

}  // namespace

void RegisterAdminForms()
{
    RegisterFormClasses(adminForms());
    ChangeVipPasswordHook = ChangeVipPassword;
}

void UnregisterAdminForms()
{
    // The hook goes first, in the reverse order of the registration.
    ChangeVipPasswordHook = nullptr;
    UnregisterFormClasses(adminForms());
}
