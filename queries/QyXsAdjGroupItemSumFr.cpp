/*
 * Generates a SELECT with one amount column per adjustment type and titles the columns after
 * opening. SqlAdjType is read twice: first for the names that go into the SELECT, then, still
 * open, to number and caption the resulting columns. Both passes must see the same rows in the
 * same order.
 */
#include "queries/QyXsAdjGroupItemSumFr.h"

#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/SysDataFx.h"
#include "platform/grid/GridColumn.h"
#include "platform/ui/MessageBox.h"
#include "queries/QmQueryColumns.h"
#include "queries/QySalesSql.h"
#include "platform/db/FieldHandle.h"

void TQyXsAdjGroupItemSum::SetupUi()
{
    TQmQuery::SetupUi();
    SqlAdjType = new TDataSetQm(this, QStringLiteral("SqlAdjType"));
    SqlAdjType->ProviderName = QStringLiteral("DSPDBSrv");
}

void TQyXsAdjGroupItemSum::QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter)
{
    TQmQuery::QmQueryExpGetCommandText(DataSet, StruFilter);
    if (SysData && !SqlAdjType->RemoteServer)
        SqlAdjType->RemoteServer = &SysData->RODataSnapConnection;
    // The sort order decides the numbering: the third row by idencol becomes j_jeAdjSUM3 and
    // fTitle3.
    SqlAdjType->SQLGet(QStringLiteral("Select * From item_accadjType where itemType in (0,3) Order by idencol"));
    QStringList names;
    fields::Text typeName{"ItemName"};
    typeName.bind(*SqlAdjType);
    for (SqlAdjType->First(); !SqlAdjType->Eof(); SqlAdjType->Next())
        names << typeName.text();
    if (names.isEmpty())
        MsgBox(QStringLiteral("@还没有任何调帐类型！"), ui::MB_ICONERROR);
    vCol = int(names.size());
    const QString text = AdjustmentsByCustomer(AdjustmentTypeColumns(names));
    SqlQmQuery->Close();
    SqlQmQuery->setCommandSQL(text);
    SqlQmQuery->CommandText = text;
    // A single blank column replaces the grid's layout, so nothing of an earlier run with other
    // types remains.
    DBGridQm1->setColumns({grid::GridColumn()});
    SqlQmQuery->FieldDefs.clear();
}

void TQyXsAdjGroupItemSum::SqlQmQueryAfterOpen(TDataSetQm &DataSet)
{
    TQmQuery::SqlQmQueryAfterOpen(DataSet);
    ReportVariables.clear();
    int k = 0;
    fields::Text typeName{"ItemName"};
    typeName.bind(*SqlAdjType);
    // Relies on the rows loaded by QmQueryExpGetCommandText, which therefore has to run before the
    // query opens.
    for (SqlAdjType->First(); !SqlAdjType->Eof(); SqlAdjType->Next()) {
        const QString name = typeName.text();
        ++k;
        ShowGeneratedColumn(*this, QStringLiteral("j_jeAdjSUM%1").arg(k), QStringLiteral("调帐金额|") + name, 70);
        ReportVariables.add(QStringLiteral("fTitle%1").arg(k), name);
    }
    // Titles up to 20 are always defined: with 3 types, fTitle4 to fTitle20 are empty, so a report
    // naming them finds a value. With 20 or more types the loop does nothing.
    for (int n = k + 1; n <= 20; ++n)
        ReportVariables.add(QStringLiteral("fTitle%1").arg(n), QString());
}
