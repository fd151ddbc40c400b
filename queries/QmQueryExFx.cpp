/*
 * Turns condition rows set to a grouping word into extra SQL columns, one set for each category of
 * a shared list. Each run starts from the SQL text the base class leaves in the query, replaces
 * comment markers in a copy of it, and stores the copy back at the end. The names of the generated
 * columns stay in the window's field lists, which the next run uses to remove its predecessor's
 * columns before it clears them.
 */
#include "queries/QmQueryExFx.h"

#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/SharedLists.h"
#include "core/QmQueryExp.h"
#include "core/SysDataSets.h"
#include "platform/grid/GridColumn.h"

#include <QScopeGuard>

namespace {

struct TPivotSource
{
    const char *filter;    // the condition rows it applies to
    // A pointer to a member function, so the table can name a list without fetching it; the call
    // is made only when a condition row asks for that list.
    TDataSetQm *(TSharedLists::*dataSet)() const;   // the shared category list
    const char *code;
    const char *name;
    const char *title;
};

// The leading wildcard lets one entry serve every table prefix: XSOrder.SaleType and any other
// field ending in .SaleType match the first.
const TPivotSource kSources[] = {
    {"Col_Field like '%.SaleType'", &TSharedLists::SaleTypes, "ItemBh", "ItemBh", "出货类型"},
    {"Col_Field like '%.Fkfs'", &TSharedLists::PaymentMethods, "ItemName", "ItemName", "结算方式"},
    {"Col_Field like '%.AccName'", &TSharedLists::Accounts, "ItemName", "ItemName", "结算帐户"},
};

QString cell(TDataSetQm *rows, const char *field)
{
    return rows->FindField(QLatin1String(field)) ? rows->GetFieldValue(QLatin1String(field)).toString() : QString();
}

// The first occurrence of Marker in Text (without regard to case) becomes Value.
void replaceFirst(QString &text, const QString &marker, const QString &value)
{
    if (const qsizetype at = text.indexOf(marker, 0, Qt::CaseInsensitive); at >= 0)
        text.replace(at, marker.size(), value);
}

}  // namespace

void TQmQueryEx::SetupUi()
{
    // The base class creates QmQueryExp, so the hook can be set only after it has run.
    TQmQuery::SetupUi();
    QmQueryExp->OnGetRowExp = [this](TDataSetQm *filter, const QString &exp) { return QmQueryExpGetRowExp(filter, exp); };
}

void TQmQueryEx::QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter)
{
    // 1.
    TQmQuery::QmQueryExpGetCommandText(DataSet, StruFilter);
    // 2. The previous run's columns go.
    if (SQLQueryFieldExt && !SQLQueryFieldExt->isEmpty()) {
        // The lists still hold the names of the last run here; cleared first, they could not tell
        // which columns to remove.
        std::vector<grid::GridColumn> kept;
        for (int c = 0; c < DBGridQm1->columnCountEx(); ++c)
            if (!SQLQueryFieldExt->contains(DBGridQm1->column(c).fieldName))
                kept.push_back(DBGridQm1->column(c));
        DBGridQm1->setColumns(std::move(kept));
    }
    for (auto *list : {&SQLQueryFieldExt, &SQLQueryFieldTitle, &SQLQueryFieldVisible})
        if (*list)
            (*list)->clear();
        else
            *list = std::make_unique<TNameValues>();
    // 3.
    QString text = SqlQmQuery->CommandText;
    const QString filterText = StruFilter->Filter();
    const bool filtered = StruFilter->Filtered();
    // The steps below narrow the filter the user's conditions live in, so it is put back on every
    // way out, exceptions included.
    const auto restore = qScopeGuard([StruFilter, filterText, filtered] {
        StruFilter->setFilter(filterText);
        StruFilter->setFiltered(filtered);
    });
    // A marker begins with the SQL comment sign, so one that is not filled stays a comment and the
    // statement still runs. The columns come with a leading comma because they continue a select
    // list. GetGroupCaseField reads the list that GetGroupCaseText fills, which has happened by
    // then, as the columns are made before this is called.
    auto place = [&](const QString &field, const QString &columns) {
        if (columns.isEmpty())
            return;
        replaceFirst(text, QStringLiteral("--SQLCaseText.") + field, u',' + columns);
        const QString marker = QStringLiteral("--SQLCaseField.") + field;
        if (SqlQmQuery->CommandText.contains(marker, Qt::CaseInsensitive))
            text.replace(marker, u',' + GetGroupCaseField(field), Qt::CaseInsensitive);
    };
    // 4.
    for (const TPivotSource &source : kSources) {
        StruFilter->setFilter(QLatin1String(source.filter));
        StruFilter->setFiltered(true);
        StruFilter->First();
        if (StruFilter->Eof())
            continue;
        // The row's Col_GroupCase names the fields to sum; without it, or with an ordinary value
        // chosen, the field remains a plain condition.
        const QString sums = cell(StruFilter, "Col_GroupCase");
        const QString field = cell(StruFilter, "Col_Field");
        if (sums.isEmpty() || !IsGroupingWord(cell(StruFilter, "Col_Text")))
            continue;
        TDataSetQm *categories = (TSharedLists().*source.dataSet)();
        if (!categories)
            continue;
        place(field, GetGroupCaseText(categories, QLatin1String(source.code), QLatin1String(source.name),
                                      QString::fromUtf8(source.title), field, field, sums, QString()));
    }
    // 5. The customers of the sales orders by goods.
    if (Name().compare(QLatin1String("QYXSORDERHP"), Qt::CaseInsensitive) == 0) {
        // The last source's filter would hide the row looked for here.
        StruFilter->setFiltered(false);
        db::LocateOptions nocase;
        nocase.caseInsensitive = true;
        if (StruFilter->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("XSOrder.ItemBh")), nocase)
            && IsGroupingWord(cell(StruFilter, "Col_Text"))) {
            // A local data set is enough, since GetGroupCaseText opens it and has read the
            // categories by the time it returns. It takes at most 20 of the 99 customers this can
            // give.
            TDataSetQm customers(nullptr, QStringLiteral("SQLOrderCustomers"));
            customers.SetCommandText(QStringLiteral("SELECT TOP 99 ItemBh, Itemmc FROM Khdan Where ItemType=5 and StopUse=0"));
            place(QStringLiteral("XSOrder.ItemBh"),
                  GetGroupCaseText(&customers, QStringLiteral("ItemBh"), QStringLiteral("Itemmc"), QStringLiteral("客户"),
                                   QStringLiteral("XSOrder.ItemBh"), QStringLiteral("XSOrder.ItemBh"),
                                   QStringLiteral("SUM:S_SL"), QString()));
        }
    }
    // 6.
    SqlQmQuery->CommandText = text;
}

QString TQmQueryEx::QmQueryExpGetRowExp(TDataSetQm *StruFilter, const QString &vExp)
{
    return NDateBoundCondition(cell(StruFilter, "Col_Field"), cell(StruFilter, "Col_Text"), vExp);
}
