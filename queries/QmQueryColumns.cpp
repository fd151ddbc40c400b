/*
 * Reads single condition rows of a query window's filter and keeps the columns a run generates in
 * step with the sums under them. The readers share one lookup that leaves the filter on the row it
 * found, and take the value from that current row. The column helpers change the window's grid and
 * its query's aggregates together, because a footer sum needs both. Widths can be fitted once the
 * titles are in place.
 */
#include "queries/QmQueryColumns.h"

#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmQueryExp.h"
#include "platform/grid/GridColumn.h"
#include "queries/QmQueryFx.h"
#include "queries/QueryFields.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

bool LocateFilterRow(TDataSetQm *StruFilter, const QString &Field)
{
    // A missing or closed filter counts as one without the row, so the readers below return an
    // empty string for it.
    if (!StruFilter || !StruFilter->Active())
        return false;
    db::LocateOptions nocase;
    nocase.caseInsensitive = true;
    return StruFilter->Locate(QStringLiteral("Col_Field"), db::Variant(Field), nocase);
}

QString FilterRowValue(TDataSetQm *StruFilter, const QString &Field)
{
    if (!LocateFilterRow(StruFilter, Field))
        return {};
    // The condition object reads whichever row is current, so it is made only after the lookup has
    // succeeded.
    const queryfields::Condition row(*StruFilter);
    const QString value = row.Col_Value.text();
    return value.isEmpty() ? row.Col_Text.text() : value;
}

QString FilterRowText(TDataSetQm *StruFilter, const QString &Field)
{
    return LocateFilterRow(StruFilter, Field) ? queryfields::Condition(*StruFilter).Col_Text.text() : QString();
}

QString FilterRowRange(TDataSetQm *StruFilter, const QString &Field)
{
    if (!LocateFilterRow(StruFilter, Field))
        return {};
    const QString filled = TQmQueryExp::FillDefaultDateRange(StruFilter);
    return filled.isEmpty() ? queryfields::Condition(*StruFilter).Col_Text.text() : filled;
}

void DropGeneratedColumns(TQmQuery &Query, const QStringList &Stems)
{
    // The length test spares the stem's own column: with the stem S_SL, the field S_SL01 goes
    // while S_SL stays.
    auto generated = [&Stems](const QString &name) {
        for (const QString &stem : Stems)
            if (name.startsWith(stem, Qt::CaseInsensitive) && name.size() > stem.size())
                return true;
        return false;
    };
    std::vector<grid::GridColumn> kept;
    TDBGridQm *grid = Query.DBGridQm1;
    for (int c = 0; c < grid->columnCountEx(); ++c) {
        const QString name = grid->column(c).fieldName;
        if (!generated(name))
            kept.push_back(grid->column(c));
        else
            Query.SqlQmQuery->AggregatesDel(name);
    }
    // The list is replaced only when a column was dropped, so a grid without generated columns is
    // left alone.
    if (int(kept.size()) != grid->columnCountEx())
        grid->setColumns(std::move(kept));
}

void ShowGeneratedColumn(TQmQuery &Query, const QString &Field, const QString &Title, int Width, bool FooterBold)
{
    Query.SqlQmQuery->AggregatesAdd(Field, QStringLiteral("SUM(%1)").arg(Field));
    TDBGridQm *grid = Query.DBGridQm1;
    int c = grid->columnOfField(Field);
    if (c < 0) {
        std::vector<grid::GridColumn> columns;
        for (int i = 0; i < grid->columnCountEx(); ++i)
            columns.push_back(grid->column(i));
        columns.emplace_back();
        columns.back().fieldName = Field;
        grid->setColumns(std::move(columns));
        // The list has just been replaced, so the index is looked up again, and the reference
        // below is taken only after that.
        c = grid->columnOfField(Field);
    }
    grid::GridColumn &column = grid->column(c);
    column.title = Title;
    column.width = Width;
    column.alignment = Qt::AlignVCenter | Qt::AlignRight;
    column.footerKind = grid::FooterKind::Sum;
    column.footerField = Field;
    column.footerBold = FooterBold;
    grid->columnChanged(c);
}

void WidenColumnsToTheirTitles(TDBGridQm *Grid)
{
    if (!Grid)
        return;
    QHeaderView *header = Grid->horizontalHeader();
    for (int c = 0; c < Grid->columnCountEx(); ++c) {
        grid::GridColumn &column = Grid->column(c);
        if (!Grid->columnVisible(c))
            continue;
        // What the style asks for a title cell of this text, its margins
        // and a sort marker's room included: a title sorted on still shows.
        QStyleOptionHeader title;
        title.initFrom(header);
        title.text = column.titleLevels().constLast();
        title.sortIndicator = QStyleOptionHeader::SortDown;
        const int needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &title, QSize(), header).width();
        // Widths only grow: a column of 70 whose title needs 92 becomes 92, while one of 120 keeps
        // its width.
        if (Grid->columnWidth(c) >= needed)
            continue;
        column.width = needed;
        Grid->columnChanged(c);
    }
}
