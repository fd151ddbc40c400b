#include "admin/AdminForms.h"

#include "admin/AccountOptionFr.h"
#include "admin/DataAdvFr.h"
#include "admin/ItemTypeModuleFr.h"
#include "admin/Item_ConstsFr.h"
#include "admin/SysAccountCreateFr.h"
#include "admin/SYSDatasetStruFR.h"
#include "admin/SysChangePasswordFr.h"
#include "admin/SysDBStruFr.h"
#include "admin/SysImportDataFr.h"
#include "admin/SysUserMangerFr.h"
#include "core/QmFormClasses.h"
#include "core/SysPublicFx.h"

namespace {

std::vector<TFormClass> adminForms()
{
    return {FormClassOf<TSysChangePassword>(), FormClassOf<TSysAccountCreate>(), FormClassOf<TSysUserManger>(),
            FormClassOf<TItemTypeModule>(), FormClassOf<TAccountOption>(), FormClassOf<TItem_Consts>(), FormClassOf<TDataAdv>(),
            FormClassOf<TSYSDataSetStru>(), FormClassOf<TSysDBStru>(), FormClassOf<TSysImportData>()};
}

}  // namespace

void RegisterAdminForms()
{
    RegisterFormClasses(adminForms());
    ChangeVipPasswordHook = ChangeVipPassword;
}

void UnregisterAdminForms()
{
    ChangeVipPasswordHook = nullptr;
    UnregisterFormClasses(adminForms());
}
