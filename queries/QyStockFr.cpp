/*
 * Turns the condition rows into a stock statement on each run, arranges the grid for the result
 * and opens the detail behind a double-clicked movement column. QmQueryExpGetCommandText sorts the
 * conditions, hands them to BuildStockSql and keeps the returned expression in SQLKCExp, which
 * QmQueryExpGetRowExp needs for the view option, so the statement must be built first. The date
 * range of a run stays in m_range for the next quick search.
 */
#include "queries/QyStockFr.h"

#include "components/grid/DBGridQm.h"
#include "components/pickers/QmLabelSearch.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/SysDataSets.h"
#include "core/SharedLists.h"
#include "documents/WindowKit.h"
#include "platform/db/FieldValues.h"
#include "platform/grid/GridColumn.h"
#include "platform/ui/FormBuilder.h"
#include "queries/QyStockSql.h"
#include "queries/SysDBQueryFr.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QScopeGuard>

namespace {

QString cell(TDataSetQm *rows, const char *field)
{
    return fields::text(rows, field);
}

bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A hit leaves the cursor on the found row, the one cell() then reads. A null or closed set
// answers false, so callers can pass a shared list without testing it.
bool locate(TDataSetQm *rows, const char *column, const QString &value)
{
    db::LocateOptions nocase;
    nocase.caseInsensitive = true;
    return rows && rows->Active() && rows->Locate(QLatin1String(column), db::Variant(value), nocase);
}

// Whether the dictionary shows the column in the grid.
bool shownInGrid(TDataSetQm *stru, const char *column)
{
    return locate(stru, "Col_Name", QLatin1String(column)) && fields::flag(fields::find(stru, "Col_VisibleInGrid"));
}

const char *const kBalances[] = {"S_KCSLBe", "S_KCJEBe", "S_KCSLNOW", "S_KCJENow"};

// A check box shows its own caption.
const kit::FieldRow<TQyStock> kOptions[] = {
    {nullptr, "显示数量为零的列", nullptr, "DBCheckBoxColumnAll", kit::into<&TQyStock::DBCheckBoxColumnAll>, nullptr},
};

}  // namespace

void TQyStock::SetupUi()
{
    TQmQuery::SetupUi();
    kit::Fields(*this, kOptions, kit::Place{QMPanel1, qobject_cast<QHBoxLayout *>(QMPanel1->layout()), 1}, nullptr);
    QmQueryExp->OnGetRowExp = [this](TDataSetQm *filter, const QString &exp) { return QmQueryExpGetRowExp(filter, exp); };
    SqlQmQuery->BeforeOpen = [this](db::DataSet &) { SqlQmQueryBeforeOpen(*SqlQmQuery); };
    // A quick search clears every condition but its own, the date range with
    // them; the summary has no meaning without one, so it searches within the
    // range of the run before (the quick search gives the rows back as they
    // were afterwards).
    QmLabelSearch->OnGetWhereEx = [this](QObject *) {
        TDataSetQm *rows = SqlQmQuery->StruFilter();
        // Before a run has taken a date, m_range is empty and the row stays as it is. A range
        // already typed is kept.
        if (!m_range.isEmpty() && locate(rows, "Col_Field", QStringLiteral("A.NDate")) && cell(rows, "Col_Text").isEmpty()) {
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("Col_Text"), db::Variant(m_range));
            rows->Post();
        }
        return QString();
    };
}

// Both names begin with S_, like the quantity fields, so the amount mask is set by name; an absent
// or non-numeric field is skipped.
void TQyStock::SqlQmQueryAfterOpen(TDataSetQm &DataSet)
{
    // The opening and closing amounts are amounts, whatever their names say.
    for (const char *amount : {"S_KCJEBe", "S_KCJENow"})
        if (db::Field *f = DataSet.FindField(QLatin1String(amount)); f && f->isNumeric())
            f->setDisplayFormat(NumberDisplayMask(Session().App.App_Field_DisplayFormatAmt, 2));
    TQmQuery::SqlQmQueryAfterOpen(DataSet);
}

void TQyStock::QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter)
{
    // 1. The conditions.
    const bool filtered = StruFilter->Filtered();
    // The scan must also see rows the filter hides; the guard restores the filter state however
    // the method is left.
    StruFilter->setFiltered(false);
    const auto back = qScopeGuard([StruFilter, filtered] { StruFilter->setFiltered(filtered); });
    if (locate(StruFilter, "Col_Field", QStringLiteral("A.NDate")) && cell(StruFilter, "Col_Text").isEmpty())
        RaiseMsg(QStringLiteral("@请先选定业务日期范围！"));
    TQyStockConditions c;
    // Stands when no date row is taken: the order blocks put "A.NDate<" in front of this value, so
    // it may not be empty.
    c.endQuoted = SQLQuote(DateTimeToStrStd(QDateTime(QDate(9999, 12, 31), QTime(0, 0))));
    for (StruFilter->First(); !StruFilter->Eof(); StruFilter->Next()) {
        const QString text = cell(StruFilter, "Col_Text").trimmed();
        const db::Field *visible = fields::find(StruFilter, "Col_Visible");
        if (text.isEmpty() || (visible && !visible->isNull() && !visible->asBoolean()))
            continue;
        const QString field = cell(StruFilter, "Col_Field");
        if (field.startsWith(QLatin1String("Hpdan"), Qt::CaseInsensitive)) {
            // Goods conditions narrow every block of the statement, while the other conditions
            // leave the all-warehouse stock alone.
            c.goods = AddWithSep(c.goods, QmQueryExp->GetQueryRowExp(true), QStringLiteral(" and "));
        } else if (same(field, "A.NDate")) {
            m_range = text;
            // The end is not made a condition, because later movements are needed to work back
            // from the current stock. With 100 now, +20 in the period and +30 from its end on, the
            // closing stock is 100-30=70 and the opening stock 100-(20+30)=50.
            c.start = QStringLiteral("A.NDate>=") + SQLQuote(DateTimeToStrStd(ParseRangeBegin(text)));
            c.endQuoted = SQLQuote(DateTimeToStrStd(ParseRangeEnd(text)));
            const QString desc = QmQueryExp->GetQueryRowDesc();
            if (!desc.isEmpty() && !QmQueryExp->ExpressionText.contains(desc))
                QmQueryExp->ExpressionText = AddWithSep(QmQueryExp->ExpressionText, desc, QStringLiteral("  "));
        } else if (!same(field, "ViewOption")) {
            // ViewOption is kept out because it tests generated result columns, which the movement
            // blocks do not have; QmQueryExpGetRowExp answers it.
            c.other = AddWithSep(c.other, QmQueryExp->GetQueryRowExp(true), QStringLiteral(" and "));
        }
    }
    // 2. - 4.
    c.rag = same(DataSet->QmAlias(), "QyStockRag");
    DataSet->Close();
    for (auto *list : {&SQLQueryFieldExt, &SQLQueryFieldTitle, &SQLQueryFieldVisible})
        if (*list)
            (*list)->clear();
        else
            *list = std::make_unique<TNameValues>();
    SQLKCExp.clear();
    // The pivots: the stock of every warehouse (never for a user kept to
    // some), and the sale types of the orders and sales when asked for.
    c.warehouseView = Session().App.RgCkbh1.isEmpty() && shownInGrid(DataSet->StruField(), "S_KCSL_InvenView");
    // Without a warehouse list the pivot stays empty, yet the InvenView block is still built and
    // gives its total.
    if (c.warehouseView)
        if (TDataSetQm *warehouses = TSharedLists().Warehouses())
            c.warehousePivot = GetGroupCaseText(warehouses, QStringLiteral("Key_"), QStringLiteral("Text"), QStringLiteral("库存分布"),
                                                QStringLiteral("Inven"), QStringLiteral("B.Ckbh"), QStringLiteral("SUM:B.S_KCSL"), QString());
    if (locate(StruFilter, "Col_Field", QStringLiteral("SaleTypeGroupCase")) && cell(StruFilter, "Col_Value") == QLatin1String("1"))
        if (TDataSetQm *types = TSharedLists().SaleTypes()) {
            // The sales block also reads rows dated on or after the end, for the balances, so the
            // pivots carry their own upper bound.
            const QString where = QStringLiteral("A.NDate<") + c.endQuoted;
            auto title = [DataSet](const char *column) { return DataSet->GetStruFieldCaption(QLatin1String(column)).section(u'|', 0, 0); };
            c.saleTypePivotOrder = GetGroupCaseText(types, QStringLiteral("ItemBh"), QStringLiteral("ItemBh"), title("S_SL_XSOrder"),
                                                    QStringLiteral("XSOrder.SaleType"), QStringLiteral("A.SaleType"), QStringLiteral("SUM:B.S_SL"), where);
            c.saleTypePivotSales = GetGroupCaseText(types, QStringLiteral("ItemBh"), QStringLiteral("ItemBh"), title("S_SL_XS"),
                                                    QStringLiteral("XS.SaleType"), QStringLiteral("A.SaleType"), QStringLiteral("SUM:B.S_SL"), where);
        }
    // The outer SELECT names its columns one by one; a pivot column missing from pivotNames would
    // be computed in its block but not reach the result.
    for (const auto &[name, caption] : SQLQueryFieldExt->items())
        c.pivotNames << name;
    // 5. - 9.
    const TQyStockSql built = BuildStockSql(c);
    SQLKCExp = built.kcExp;
    DataSet->setCommandSQL(built.sql);
    DataSet->CommandText = built.sql;
}

// With view option 3 and SQLKCExp "IsNull(S_SL_JH,0)<>0" the answer is "(IsNull(S_SL_JH,0)<>0) and
// S_KCSLNOW<>0". A value outside 1 to 4 gives "1=1", which keeps all rows.
QString TQyStock::QmQueryExpGetRowExp(TDataSetQm *StruFilter, const QString &)
{
    if (!same(cell(StruFilter, "Col_Field"), "ViewOption"))
        return {};
    return StockViewOption(cell(StruFilter, "Col_Value"), SQLKCExp);
}

void TQyStock::SqlQmQueryBeforeOpen(TDataSetQm &DataSet)
{
    // Counts down because a deletion shifts the aggregates behind it.
    for (int i = DataSet.AggregateCount() - 1; i >= 0; --i) {
        const QString name = DataSet.aggregateAt(i).name();
        for (const char *part : {"ZZ", "cf", "JHORDER", "XSORDER"})
            if (name.contains(QLatin1String(part), Qt::CaseInsensitive)) {
                DataSet.DeleteAggregate(name);
                // The aggregate is gone after one match; a name holding two of the parts must not
                // be deleted twice.
                break;
            }
    }
}

void TQyStock::DBGridQm1DblClick(QObject *Sender)
{
    const db::Field *field = DBGridQm1->selectedField();
    // The ending of the field name decides: S_SL_XSTH opens QYXSMX with bill kind 4, S_SL_ZCAdd
    // opens QYZCMX with transfer 2. No selected field, or an ending not listed, leaves the double
    // click to the base.
    const TStockDrill drill = field ? StockDrillOf(field->fieldName()) : TStockDrill{};
    if (drill.dataSet.isEmpty()) {
        TQmQuery::DBGridQm1DblClick(Sender);
        return;
    }
    // 1. The detail's conditions with this window's values.
    TDataSetQm filter(nullptr, QStringLiteral("StockDrillFilter"));
    filter.SQLGet(QStringLiteral("SELECT * FROM QmDBSetQuery Where DBName=:P1 and Col_Projectname ='Default'"), {db::Variant(drill.dataSet)});
    TQmQueryExp exp;
    exp.DataSet = &filter;
    exp.StruFilter = &filter;
    // Link values go in first, so that the bill kind and warehouse set below have the last word.
    SysDBQueryFillLinkValues(&filter, QmQueryExp);
    // 2. - 3.
    if (drill.billNaID != 0)
        filter.UpdateStruFilter(QStringLiteral("BillNaID"), QString::number(drill.billNaID), QString::number(drill.billNaID),
                                QStringLiteral("="), false, 0);
    if (drill.transfer != 0) {
        TDataSetQm *own = SqlQmQuery->StruFilter();
        QString code;
        if (locate(own, "Col_Field", QStringLiteral("B.Ckbh"))) {
            code = cell(own, "Col_Value");
            if (code.isEmpty())
                code = cell(own, "Col_Text");
        }
        // The code serves as its own name when the warehouse list is null or lacks it.
        QString name = code;
        if (TDataSetQm *ck = TSharedLists().Warehouses(); locate(ck, "Key_", code))
            name = cell(ck, "Text");
        if (drill.transfer == 1) {
            filter.UpdateStruFilter(QStringLiteral("Ckbh"), name, code, QStringLiteral("="), false, 0);
        } else {
            // The incoming column counts by receiving warehouse, so the condition moves to Ckbhto;
            // a Ckbh filled from the link would narrow the detail to transfers that also leave
            // from there.
            filter.UpdateStruFilter(QStringLiteral("Ckbh"), QString(), QString(), QStringLiteral("="), false, 0);
            filter.UpdateStruFilter(QStringLiteral("Ckbhto"), name, code, QStringLiteral("="), false, 0);
        }
    }
    // 4.
    OpenQueryByName(drill.dataSet, &exp, 6, QString(), QString());
}

void TQyStock::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmQuery::DBGridQm1QmSetColumnEvent(Sender);
    if (!Sender || !SqlQmQuery->Active())
        return;
    std::vector<grid::GridColumn> columns;
    for (int c = 0; c < DBGridQm1->columnCountEx(); ++c)
        columns.push_back(DBGridQm1->column(c));
    // 1. The pivot columns right behind their total, in their order.
    auto moveBehind = [&columns](const QString &prefix, const char *total, const char *except) {
        // For example, Inven.S_KCSL01, Hpmc, S_KCSL_InvenView becomes Hpmc, S_KCSL_InvenView,
        // Inven.S_KCSL01.
        std::vector<grid::GridColumn> moved;
        for (auto it = columns.begin(); it != columns.end();)
            if (it->fieldName.startsWith(prefix, Qt::CaseInsensitive) && !(except && same(it->fieldName, except))) {
                moved.push_back(*it);
                it = columns.erase(it);
            } else {
                ++it;
            }
        // Searched after the removal, which shifts positions; with no total column the pivots go
        // to the end.
        auto at = std::find_if(columns.begin(), columns.end(), [total](const grid::GridColumn &c) { return same(c.fieldName, total); });
        columns.insert(at == columns.end() ? at : at + 1, moved.begin(), moved.end());
    };
    moveBehind(QStringLiteral("Inven.S_KCSL"), "S_KCSL_InvenView", nullptr);
    moveBehind(QStringLiteral("XSOrder.SaleType"), "S_SL_XSOrder", nullptr);
    // The dot in the prefix keeps the XSOrder.SaleType columns, placed one step earlier, from
    // matching here.
    moveBehind(QStringLiteral("XS.SaleType"), "S_SL_XS", "S_SL_XSOrder");
    // 2. Columns whose values are all zero are hidden unless asked for.
    if (!DBCheckBoxColumnAll->isChecked()) {
        // Only columns with a footer field found in the result are tested. The balances are
        // exempt, so an opening or closing stock of 0 does not hide its column.
        auto asked = [this](const QString &name) {
            return !name.isEmpty() && SqlQmQuery->FindField(name) && !name.endsWith(QLatin1String("InvenFlow"), Qt::CaseInsensitive)
                   && std::none_of(std::begin(kBalances), std::end(kBalances), [&name](const char *b) { return same(name, b); });
        };
        QStringList names;
        for (const grid::GridColumn &col : columns)
            if (asked(col.footerField))
                names << col.footerField;
        // A column stays when its maximum or minimum is not 0.
        const QSet<QString> carrying = FieldsWithValues(names);
        // Assigned both ways: an all-zero column is hidden and one with values is made visible,
        // whatever it was before.
        for (grid::GridColumn &col : columns)
            if (asked(col.footerField))
                col.visible = carrying.contains(col.footerField);
    }
    // The steps above work on copies; the grid takes the new order and visibility together here.
    DBGridQm1->setColumns(std::move(columns));
}
