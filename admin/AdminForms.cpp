#include "admin/AdminForms.h"

#include "admin/SysChangePasswordFr.h"
#include "core/QmFormClasses.h"

namespace {

std::vector<TFormClass> adminForms()
{
    return {FormClassOf<TSysChangePassword>()};
}

}  // namespace

void RegisterAdminForms()
{
    RegisterFormClasses(adminForms());
}

void UnregisterAdminForms()
{
    UnregisterFormClasses(adminForms());
}
