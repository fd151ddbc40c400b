#include "production/ProductionForms.h"

#include "core/QmFormClasses.h"
#include "production/BillCFFr.h"
#include "production/BillCsMachProjectFr.h"
#include "production/BillDiscardFr.h"
#include "production/BillHpListStruFr.h"
#include "production/BillHpWorkLineFr.h"
#include "production/BillIvBorrowInFr.h"
#include "production/BillPDAdjustPriceFr.h"
#include "production/BillPDBillFr.h"
#include "production/BillPDConFr.h"
#include "production/BillPDMachiningFr.h"
#include "production/BillZZFr.h"

void RegisterProductionForms()
{
    RegisterFormClasses({FormClassOf<TBillHpListStru>(), FormClassOf<TBillHpWorkLine>(), FormClassOf<TBillPDMachining>(),
                         FormClassOf<TBillCsMachProject>(), FormClassOf<TBillPDCon>(),
                         FormClassOf<TBillPDBill>(), FormClassOf<TBillZZ>(), FormClassOf<TBillCf>(), FormClassOf<TBillDisCard>(),
                         FormClassOf<TBillIvBorrowIn>(), FormClassOf<TBillPdAdjustPrice>()});
}
