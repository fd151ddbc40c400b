/*
 * Extends the task query with one numbered quantity column per active work process. Before the run
 * the processes are loaded into SQLProc and written into the SQL template; after opening, the same
 * rows are walked again to title the grid columns. SQLProc must stay open and unchanged in
 * between, because a column is tied to its process only by its position in that dataset.
 */
#include "queries/QyPDMachiningMxFr.h"

#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataFx.h"
#include "platform/db/FieldValues.h"
#include "platform/grid/GridColumn.h"

namespace {

// Numbers start at 1 and are padded to three digits: 1 gives "S_SLPass001". The SQL and the grid
// both take the name from here, so they match.
QString columnName(int n)
{
    return QStringLiteral("S_SLPass%1").arg(n, 3, 10, QLatin1Char('0'));
}

// A text without the marker is left as it is.
void replaceFirst(QString &text, const QString &marker, const QString &value)
{
    if (const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive); at >= 0)
        text.replace(at, marker.size(), value);
}

std::vector<TWorkProcess> processesOf(TDataSetQm &rows)
{
    std::vector<TWorkProcess> out;
    for (rows.First(); !rows.Eof(); rows.Next())
        out.push_back({fields::text(rows, "ItemBh"), fields::text(rows, "ItemName")});
    return out;
}

}  // namespace

QString FillWorkProcessMarkers(const QString &sql, const std::vector<TWorkProcess> &processes)
{
    QString sums, columns;
    for (size_t i = 0; i < processes.size(); ++i) {
        if (!sums.isEmpty())
            sums += QStringLiteral(",\r\n");
        // ELSE Null leaves the cell empty, not 0, when a task has no record for the process.
        sums += QStringLiteral("\tSUM(CASE When PDMachiningProc.WorkProcBh=") + SQLQuote(processes[i].code)
                + QStringLiteral(" then  PDMachiningProc.S_SLPass ELSE Null END) AS ") + columnName(int(i) + 1);
        // The comma follows each name, so two processes give "S_SLPass001,S_SLPass002," and the
        // template must go on with another column. Without processes no stray comma remains.
        columns += columnName(int(i) + 1) + u',';
    }
    // With no process in use the sums would be an empty list: no join at all.
    const QString join = sums.isEmpty() ? QString()
                                        : QStringLiteral("LEFT OUTER JOIN (SELECT BillGuid, ") + sums
                                              + QStringLiteral("\r\n\tFROM PDMachiningProc  Group By BillGuid ) PDMachiningProc   ON "
                                                               "PDMachining.IdenGuid =PdMachiningProc.BillGuid");
    QString out = sql;
    replaceFirst(out, QStringLiteral("--CommandWorkProc1"), columns);
    replaceFirst(out, QStringLiteral("--CommandWorkProc2"), join);
    return out;
}

void TQyPDMachiningMx::SetupUi()
{
    TQmQuery::SetupUi();
    SQLProc = new TDataSetQm(this, QStringLiteral("SQLProc"));
    SQLProc->ProviderName = QStringLiteral("DSPDBSrv");
}

void TQyPDMachiningMx::QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *)
{
    SQLProc->Close();
    SQLProc->SQLGet(QStringLiteral("SELECT * FROM Item_WorkProc Where StopUse =0"));
    DataSet->CommandText = FillWorkProcessMarkers(DataSet->CommandText, processesOf(*SQLProc));
}

void TQyPDMachiningMx::SqlQmQueryAfterOpen(TDataSetQm &DataSet)
{
    TQmQuery::SqlQmQueryAfterOpen(DataSet);
    // Only a grid layout that has a WorkLinebh column receives the process columns.
    if (DBGridQm1->columnOfField(QStringLiteral("WorkLinebh")) < 0 || !DataSet.Active() || !SQLProc->Active())
        return;
    std::vector<grid::GridColumn> columns;
    for (int c = 0; c < DBGridQm1->columnCountEx(); ++c)
        columns.push_back(DBGridQm1->column(c));
    int n = 0;
    for (SQLProc->First(); !SQLProc->Eof(); SQLProc->Next()) {
        const QString name = columnName(++n);
        auto it = std::find_if(columns.begin(), columns.end(), [&name](const grid::GridColumn &c) {
            return c.fieldName.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == columns.end()) {
            columns.emplace_back();
            // Adding an element may move the vector's storage, so the iterator is taken afresh.
            it = columns.end() - 1;
            it->fieldName = name;
        }
        // Title, width and visibility are set for found columns too, so a stored layout cannot
        // keep an old process name.
        it->title = QStringLiteral("工序完成情况|") + fields::text(SQLProc, "ItemName");
        it->width = 70;
        it->visible = true;
    }
    DBGridQm1->setColumns(std::move(columns));
}
