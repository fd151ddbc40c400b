/*
 * Hands the form classes of the production documents to the application's form registry in a
 * single call. The includes are needed because each class is named as a template argument of
 * FormClassOf. A new production window therefore needs two changes here, its header above and its
 * entry in the list.
 */
#include "production/ProductionForms.h"

#include "core/QmFormClasses.h"
#include "production/BillCFFr.h"
#include "production/BillCsMachProjectFr.h"
#include "production/BillCsMachStockFr.h"
#include "production/BillCsMachiningFr.h"
#include "production/BillDrawHpFr.h"
#include "production/BillDrawReHpFr.h"
#include "production/BillDiscardFr.h"
#include "production/BillHpListStruFr.h"
#include "production/BillHpWorkLineFr.h"
#include "production/BillIvBorrowInFr.h"
#include "production/BillPDAdjustPriceFr.h"
#include "production/BillPDBillFr.h"
#include "production/BillPDConFr.h"
#include "production/BillPDMachStockFr.h"
#include "production/BillPDMachiningFr.h"
#include "production/BillPEMachStockFr.h"
#include "production/BillPEMachiningFr.h"
#include "production/BillPePieceRateFr.h"
#include "production/BillPeRewardFr.h"
#include "production/BillPeWageFr.h"
#include "production/SysSetWageItemFr.h"
#include "production/BillZZFr.h"

void RegisterProductionForms()
{
    // The entries must be spelled exactly as the classes are declared, and their capitals do not
    // always follow the header names: BillCFFr.h stands beside TBillCf, BillDiscardFr.h beside
    // TBillDisCard and BillPDMachStockFr.h beside TBillPdMachStock.
    RegisterFormClasses({FormClassOf<TBillHpListStru>(), FormClassOf<TBillHpWorkLine>(), FormClassOf<TBillPDMachining>(),
                         FormClassOf<TBillCsMachProject>(), FormClassOf<TBillPDCon>(),
                         FormClassOf<TBillPDBill>(), FormClassOf<TBillPePieceRate>(), FormClassOf<TBillPeWage>(),
                         FormClassOf<TBillPeReward>(), FormClassOf<TSysSetWageItem>(), FormClassOf<TBillDrawHp>(),
                         FormClassOf<TBillDrawReHp>(), FormClassOf<TBillPdMachStock>(), FormClassOf<TBillCsMachining>(),
                         FormClassOf<TBillCsMachStock>(), FormClassOf<TBillPEMachining>(), FormClassOf<TBillPEMachStock>(), FormClassOf<TBillZZ>(),
                         FormClassOf<TBillCf>(), FormClassOf<TBillDisCard>(), FormClassOf<TBillIvBorrowIn>(),
                         FormClassOf<TBillPdAdjustPrice>()});
}
