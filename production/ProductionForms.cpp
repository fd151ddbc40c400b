#include "production/ProductionForms.h"

#include "core/QmFormClasses.h"
#include "production/BillPDConFr.h"

void RegisterProductionForms()
{
    RegisterFormClasses({FormClassOf<TBillPDCon>()});
}
