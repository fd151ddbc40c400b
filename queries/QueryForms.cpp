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
#include "queries/QyHpSerialFr.h"
#include "queries/QyInventoryQcFr.h"
#include "queries/QyPdmxNotFr.h"
#include "queries/QyXSOrderBOMBeShortFr.h"
#include "queries/QyXSOrderBOMBeShortSumFr.h"
#include "queries/SysChartFr.h"
#include "queries/SysDBQueryFr.h"

void InstallQueryOpener();

namespace {

// Every class a data set's definition may name. The query windows of later
// work open as the base window under their own class name until they are
// built, so a definition that names one already works.
std::vector<TFormClass> queryClasses()
{
    std::vector<TFormClass> classes = {FormClassOf<TQmQueryModal>(), FormClassOf<TQmQueryEx>(), FormClassOf<TQyXSOrderBOMBeShort>(),
                                       FormClassOf<TQyXSOrderBOMBeShortSum>(), FormClassOf<TQyPdmxNot>(),
                                       FormClassOf<TQyInventoryQc>()};
    for (const char *later : {"TQyXSSUMDays", "TQyXsSumSaleType", "TQyGysYfkSum", "TQyKhYskSum",
                              "TQyXSSUMLbType", "TQyXsGroupHpTypeSum", "TQyXsAdjGroupItemSum",
                              "TQyKhdanCareMx", "TQyKhyskFlow", "TQyGysyfkFlow",
                              "TQyXsmx", "TQyAccountFlowMx", "TQyStockFlowDetail", "TBillCenter",
                              "TQyXsGroupHpTypeByNDateSum", "TQyInventoryView", "TQyPDMachiningMx", "TQYPOSPSSUMHP",
                              "TQyInventoryMx", "TQyStock"})
        classes.push_back(FormClassOf<TQmQuery>(QString::fromLatin1(later)));
    return classes;
}

std::vector<TFormClass> ownForms()
{
    return {FormClassOf<TQmQuery>(), FormClassOf<TSysDBQuery>(), FormClassOf<TQmQuerySet>(),
            FormClassOf<TSysChart>(), FormClassOf<TQmWarningHint>(), FormClassOf<TQyHpSerial>()};
}

}  // namespace

const std::vector<TFormClass> &QueryFormClasses()
{
    static const std::vector<TFormClass> classes = queryClasses();
    return classes;
}

void RegisterQueryForms()
{
    RegisterFormClasses(ownForms());
    RegisterFormClasses(QueryFormClasses());
    InstallQueryOpener();
    TQmQueryExp::ConditionDialog = [](TDataSetQm *DataSet, TQmQueryExp *QueryExp) {
        return SysDBQueryExecute(DataSet, QueryExp);
    };
    TQmLabelSearch::ShowQuickSearchSet = [](TDataSetQm *StruFilter) { ShowQuerySet(StruFilter, true); };
}

void UnregisterQueryForms()
{
    UnregisterFormClasses(QueryFormClasses());
    UnregisterFormClasses(ownForms());
    QmQueryOpener = nullptr;
}
