#include "production/ProductionForms.h"

#include "core/QmFormClasses.h"
#include "production/BillCsMachProjectFr.h"
#include "production/BillHpListStruFr.h"
#include "production/BillHpWorkLineFr.h"
#include "production/BillPDBillFr.h"
#include "production/BillPDConFr.h"
#include "production/BillPDMachiningFr.h"

void RegisterProductionForms()
{
    RegisterFormClasses({FormClassOf<TBillHpListStru>(), FormClassOf<TBillHpWorkLine>(), FormClassOf<TBillPDMachining>(),
                         FormClassOf<TBillCsMachProject>(), FormClassOf<TBillPDCon>(),
                         FormClassOf<TBillPDBill>()});
}
