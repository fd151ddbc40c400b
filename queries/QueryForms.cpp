#include "queries/QueryForms.h"

#include "components/pickers/QmLabelSearch.h"
#include "core/QmFormClasses.h"
#include "core/QmQueryExp.h"
#include "queries/QmQuerySetFr.h"
#include "queries/StruOrderFr.h"
#include "queries/SysDBQueryFr.h"

void RegisterQueryForms()
{
    RegisterFormClasses({FormClassOf<TSysDBQuery>(), FormClassOf<TQmQuerySet>(), FormClassOf<TStruOrder>()});
    TQmQueryExp::ConditionDialog = [](TDataSetQm *DataSet, TQmQueryExp *QueryExp) {
        return SysDBQueryExecute(DataSet, QueryExp);
    };
    TQmLabelSearch::ShowQuickSearchSet = [](TDataSetQm *StruFilter) { ShowQuerySet(StruFilter, true); };
}
