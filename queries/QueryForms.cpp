/*
 * Connects the query windows to the rest of the program: their classes go into the form-class
 * registry, and function pointers held by lower layers are pointed at the library's dialogs. The
 * window classes are kept in two lists, one for those a data set's definition may name and one for
 * the library's other windows, and both are registered together. A layer that calls one of these
 * pointers gets the dialog without including its header, so RegisterQueryForms has to run before
 * such a call.
 */
#include "queries/QueryForms.h"

#include "components/pickers/QmLabelSearch.h"
#include "core/QmFormClasses.h"
#include "core/QmQueryExp.h"
#include "core/SysPublicFx.h"
#include "queries/QmQueryExFx.h"
#include "queries/QmQueryFx.h"
#include "queries/QmQueryModalFr.h"
#include "queries/QmQuerySetFr.h"
#include "queries/QmWarningHintFr.h"
#include "queries/QYPOSPSSUMHPFr.h"
#include "queries/QyGysYfkSumFr.h"
#include "queries/QyHpSerialFr.h"
#include "queries/QyKhdanCareMxFr.h"
#include "queries/QyStockFr.h"
#include "queries/QyPDMachiningMxFr.h"
#include "queries/QyInventoryMxFr.h"
#include "queries/BillCenterFr.h"
#include "queries/BillJHPrintFr.h"
#include "queries/QyKhyskFlowFr.h"
#include "queries/QyGysyfkFlowFr.h"
#include "queries/QyAccountFlowMxFr.h"
#include "queries/QyStockFlowDetailFr.h"
#include "queries/QyInventoryViewFr.h"
#include "queries/QyKhYskSumFr.h"
#include "queries/QyXSSUMDaysFr.h"
#include "queries/QyXSSUMLbTypeFr.h"
#include "queries/QyXSSUMSaleTypeFr.h"
#include "queries/QyXsAdjGroupItemSumFr.h"
#include "queries/QyXsGroupHpTypeByNDateSumFr.h"
#include "queries/QyXsGroupHpTypeSumFr.h"
#include "queries/QyXsmxFr.h"
#include "queries/QyInventoryQcFr.h"
#include "queries/QyPdmxNotFr.h"
#include "queries/QyXSOrderBOMBeShortFr.h"
#include "queries/QyXSOrderBOMBeShortSumFr.h"
#include "queries/SysChartFr.h"
#include "queries/SysDBQueryFr.h"
#include "queries/SysReportManFr.h"
#include "core/SysPublicReport.h"

// Declared by hand here, so a change to its parameters has to be made in this line too; otherwise
// the program fails to link.
void InstallQueryOpener();

namespace {

// Every class a data set's definition may name.
std::vector<TFormClass> queryClasses()
{
    // A new query window that definitions should be able to name is added here; this one list
    // feeds both the registration and QueryFormClasses.
    const std::vector<TFormClass> classes = {FormClassOf<TQmQueryModal>(), FormClassOf<TQmQueryEx>(), FormClassOf<TQyXSOrderBOMBeShort>(),
                                       FormClassOf<TQyXSOrderBOMBeShortSum>(), FormClassOf<TQyStock>(),
                                       FormClassOf<TQyKhyskFlow>(), FormClassOf<TQyGysyfkFlow>(), FormClassOf<TQyAccountFlowMx>(),
                                       FormClassOf<TQyStockFlowDetail>(), FormClassOf<TBillCenter>(),
                                       FormClassOf<TQyInventoryMx>(), FormClassOf<TQyPDMachiningMx>(),
                                       FormClassOf<TQyKhdanCareMx>(), FormClassOf<TQyXSSUMDays>(),
                                       FormClassOf<TQyXsSumSaleType>(), FormClassOf<TQyXsGroupHpTypeSum>(),
                                       FormClassOf<TQyXsGroupHpTypeByNDateSum>(), FormClassOf<TQyXsAdjGroupItemSum>(),
                                       FormClassOf<TQyInventoryView>(), FormClassOf<TQyXSSUMLbType>(), FormClassOf<TQyXsmx>(),
                                       FormClassOf<TQYPOSPSSUMHP>(), FormClassOf<TQyKhYskSum>(), FormClassOf<TQyGysYfkSum>(),
                                       FormClassOf<TQyPdmxNot>(), FormClassOf<TQyInventoryQc>()};
    return classes;
}

// These windows are registered by class name but stay out of QueryFormClasses, so code that walks
// that list does not meet them.
std::vector<TFormClass> ownForms()
{
    return {FormClassOf<TQmQuery>(), FormClassOf<TSysDBQuery>(), FormClassOf<TQmQuerySet>(),
            FormClassOf<TSysChart>(), FormClassOf<TQmWarningHint>(), FormClassOf<TQyHpSerial>(),
            FormClassOf<TBillJHPrint>()};
}

}  // namespace

const std::vector<TFormClass> &QueryFormClasses()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for its callers.
    static const std::vector<TFormClass> classes = queryClasses();
    return classes;
}

void RegisterQueryForms()
{
    RegisterFormClasses(ownForms());
    RegisterFormClasses(QueryFormClasses());
    InstallQueryOpener();
    TSysPublicReport::ShowReportMan = ShowReportMan;
    // The dialog's result goes straight back to the caller. The lambda captures nothing, so it
    // depends on no window being alive.
    TQmQueryExp::ConditionDialog = [](TDataSetQm *DataSet, TQmQueryExp *QueryExp) {
        return SysDBQueryExecute(DataSet, QueryExp);
    };
    // The hook passes only the filter rows; the second argument of ShowQuerySet is fixed here.
    TQmLabelSearch::ShowQuickSearchSet = [](TDataSetQm *StruFilter) { ShowQuerySet(StruFilter, true); };
}

void UnregisterQueryForms()
{
    // The two lists are withdrawn in the reverse order of their registration.
    UnregisterFormClasses(QueryFormClasses());
    UnregisterFormClasses(ownForms());
    QmQueryOpener = nullptr;
    TSysPublicReport::ShowReportMan = nullptr;
}
