/*
 * Builds a sales report whose columns depend on the data: the child categories of a parent are
 * read first, and their keys shape the SELECT. QmQueryExpGetCommandText fills SqlHpType and sets
 * the command text before the query opens; SqlQmQueryAfterOpen then walks the same SqlHpType rows
 * to title the columns. Titles are matched to columns by position alone, so both passes must meet
 * the categories in the same order. Subclasses change the two SELECTs through CategoryQuery and
 * CategorySelect.
 */
#include "queries/QyXsGroupHpTypeSumFr.h"

#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataFx.h"
#include "platform/grid/GridColumn.h"
#include "platform/ui/MessageBox.h"
#include "queries/QmQueryColumns.h"
#include "queries/QySalesSql.h"
#include "queries/QueryFields.h"

void TQyXsGroupHpTypeSum::SetupUi()
{
    TQmQuery::SetupUi();
    SqlHpType = new TDataSetQm(this, QStringLiteral("SqlHpType"));
    SqlHpType->ProviderName = QStringLiteral("DSPDBSrv");
}

QString TQyXsGroupHpTypeSum::CategoryQuery(const QString &Parent) const
{
    return QStringLiteral("Select * From hptype Where Parent =") + SQLQuote(Parent);
}

QString TQyXsGroupHpTypeSum::CategorySelect(const QString &Columns) const
{
    return CategorySalesByCustomer(Columns);
}

void TQyXsGroupHpTypeSum::QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter)
{
    TQmQuery::QmQueryExpGetCommandText(DataSet, StruFilter);
    // 1.
    QString parent = QStringLiteral("O_");
    // The located row becomes the filter's current one, and Condition reads from there; an empty
    // value keeps the "O_" parent.
    if (LocateFilterRow(StruFilter, QStringLiteral("hpdan.lbtype_Hp")))
        if (const QString chosen = queryfields::Condition(*StruFilter).Col_Value.text(); !chosen.isEmpty())
            parent = chosen;
    if (SysData && !SqlHpType->RemoteServer)
        SqlHpType->RemoteServer = &SysData->RODataSnapConnection;
    SqlHpType->SQLGet(CategoryQuery(parent));
    QStringList keys;
    const queryfields::TreeNode kind(*SqlHpType);
    for (SqlHpType->First(); !SqlHpType->Eof(); SqlHpType->Next())
        keys << kind.Key_.text();
    if (keys.isEmpty())
        MsgBox(QStringLiteral("@还没有任何货品类别！"), ui::MB_ICONERROR);
    vCol = int(keys.size());
    // The dates the report shows: the range of the run.
    const QString range = FilterRowRange(StruFilter, QStringLiteral("XsAllDetail.NDate"));
    vFirstDate = range.isEmpty() ? QDateTime() : ParseRangeBegin(range);
    vDateLast = range.isEmpty() ? QDateTime() : ParseRangeEnd(range);
    // 2.-3.
    const QString text = CategorySelect(CategoryColumns(keys));
    SqlQmQuery->Close();
    SqlQmQuery->setCommandSQL(text);
    SqlQmQuery->CommandText = text;
    // The previous run's columns may belong to other categories, so the grid and the field
    // definitions start afresh.
    DBGridQm1->setColumns({grid::GridColumn()});
    SqlQmQuery->FieldDefs.clear();
}

void TQyXsGroupHpTypeSum::SqlQmQueryAfterOpen(TDataSetQm &DataSet)
{
    TQmQuery::SqlQmQueryAfterOpen(DataSet);
    ReportVariables.clear();
    int k = 0;
    const queryfields::TreeNode kind(*SqlHpType);
    for (SqlHpType->First(); !SqlHpType->Eof(); SqlHpType->Next()) {
        const QString text = kind.Text.text();
        ++k;
        ShowGeneratedColumn(*this, QStringLiteral("S_SL%1").arg(k), text + QStringLiteral("|数量"), 70);
        ShowGeneratedColumn(*this, QStringLiteral("J_JE%1").arg(k), text + QStringLiteral("|金额"), 70);
        ReportVariables.add(QStringLiteral("fTitle%1").arg(k), text);
    }
    // Titles up to fTitle20 are blanked: with 3 categories, fTitle4 to fTitle20 are empty but
    // defined.
    for (int n = k + 1; n <= 20; ++n)
        ReportVariables.add(QStringLiteral("fTitle%1").arg(n), QString());
    // One second is taken off the end, so a range ending at midnight on 1 March prints the last
    // day of February.
    ReportVariables.add(QStringLiteral("fDate"), vFirstDate.isValid()
                                                     ? DateToStrStd(vFirstDate) + u'~' + DateToStrStd(vDateLast.addSecs(-1))
                                                     : QString());
}
