/*
 * Spreads sales over generated period columns and leads a selected cell back to its period.
 * QmQueryExpGetCommandText reads step, view and date range from the filter, splices the columns
 * into the SELECT and fills FDateList; SqlQmQueryAfterOpen then titles and shows those columns,
 * and QmQueryExpGetLinkValue turns the selected one into its dates. FDateList ties the three
 * together: entry i - 1 belongs to column i, so it has to be filled before the query opens.
 */
#include "queries/QyXSSUMDaysFr.h"

#include "components/grid/DBGridQm.h"
#include "components/pickers/QmLabelSearch.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmQueryExp.h"
#include "platform/db/Field.h"
#include "queries/QmQueryColumns.h"
#include "queries/QySalesSql.h"
#include "queries/QueryFields.h"
#include "platform/db/FieldHandle.h"

namespace {

const QStringList kStems = {QStringLiteral("S_SL"), QStringLiteral("J_JEHS")};

// The first day after a range whose end may carry a time of day.
QDate endDay(const QDateTime &end)
{
    // The result is an exclusive end: a range ending on the 10th at 00:00 gives the 10th, one
    // ending on the 10th at 23:59:59 gives the 11th.
    return end.time() == QTime(0, 0) ? end.date() : end.date().addDays(1);
}

}  // namespace

void TQyXSSUMDays::SetupUi()
{
    TQmQuery::SetupUi();
    QmQueryExp->OnGetLinkValue = [this](TDataSetQm *filter) { return QmQueryExpGetLinkValue(filter); };
    // A quick search clears every condition but its own, the date range with
    // them; the periods are columns of that range, so the search keeps the
    // range of the run before.
    QmLabelSearch->OnGetWhereEx = [this](QObject *) {
        TDataSetQm *rows = SqlQmQuery->StruFilter();
        // The old range is put back only if there was one and the date row is blank, so a range
        // the user has entered is kept.
        if (!m_range.isEmpty() && LocateFilterRow(rows, QStringLiteral("XSALL.NDate"))
            && FilterRowText(rows, QStringLiteral("XSALL.NDate")).trimmed().isEmpty()) {
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("Col_Text"), db::Variant(m_range));
            rows->Post();
        }
        // The hook contributes no condition of its own; its effect is the edited filter row.
        return QString();
    };
}

void TQyXSSUMDays::QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter)
{
    TQmQuery::QmQueryExpGetCommandText(DataSet, StruFilter);
    // 1.
    const QString step = FilterRowValue(StruFilter, QStringLiteral("SumType")).trimmed();
    // Any value but 7 or 31, a blank included, means one column per day.
    vStep = step == QLatin1String("7") ? 7 : step == QLatin1String("31") ? 31 : 1;
    if (LocateFilterRow(StruFilter, QStringLiteral("ViewType"))) {
        const QString view = queryfields::Condition(*StruFilter).Col_Value.trimmed();
        // A blank view keeps the one of the run before; text that is no number becomes 0.
        if (!view.isEmpty())
            vViewType = view.toInt();
    }
    // Without a date row both days are today and the range text stays empty, which also clears the
    // range remembered for quick searches.
    QDate start = QDate::currentDate(), end = start;
    QString range;
    if (LocateFilterRow(StruFilter, QStringLiteral("XSALL.NDate"))) {
        range = FilterRowRange(StruFilter, QStringLiteral("XSALL.NDate"));
        start = ParseRangeBegin(range).date();
        end = endDay(ParseRangeEnd(range));
    }
    // 2.-4.
    const TPeriodColumns periods = PeriodColumns(start, end, vStep, vViewType);
    // Checked before m_range and FDateList are replaced, so that a refused range does not displace
    // the last good one.
    if (!periods.error.isEmpty())
        RaiseMsg(u'@' + periods.error);
    m_range = range;
    FDateList = periods.dates;
    // 5.
    const QString text = ReplaceMarker(DataSet->CommandText, QStringLiteral("--CommandText1"), periods.text);
    SqlQmQuery->Close();
    // The number of period columns changes from run to run, so field definitions of the previous
    // SELECT must not survive.
    SqlQmQuery->FieldDefs.clear();
    SqlQmQuery->CommandText = text;
    // 6.
    DropGeneratedColumns(*this, kStems);
}

void TQyXSSUMDays::SqlQmQueryAfterOpen(TDataSetQm &DataSet)
{
    TQmQuery::SqlQmQueryAfterOpen(DataSet);
    // The totals' captions head the day columns; a report may leave either out.
    fields::Num totalQty{"S_SL"}, totalAmount{"J_JEHS"};
    totalQty.bind(DataSet);
    totalAmount.bind(DataSet);
    const QString quantity = totalQty ? totalQty->displayLabel() : QString();
    const QString amount = totalAmount ? totalAmount->displayLabel() : QString();
    for (int i = 1; i <= FDateList.size(); ++i) {
        const QDate first = QDate::fromString(FDateList.at(i - 1).section(u'=', 0, 0), Qt::ISODate);
        const QString day = DateToStrStd(first);
        // Weeks are numbered by their place in the range, months by the calendar: the second
        // column reads "2周:" by week, but "4月:" by month if its first day lies in April.
        const QString prefix = vStep == 7    ? QString::number(i) + QStringLiteral("周:") + day
                               : vStep == 31 ? QString::number(first.month()) + QStringLiteral("月:") + day
                                             : day;
        // Padded to two digits to match the generated field names: period 3 is S_SL03 and
        // J_JEHS03.
        const QString nn = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        // View 0 shows quantities and amounts, 1 only quantities, 2 only amounts.
        if (vViewType < 2)
            ShowGeneratedColumn(*this, QStringLiteral("S_SL") + nn, prefix + u'|' + quantity, 8 * 8, true);
        if (vViewType == 0 || vViewType == 2)
            ShowGeneratedColumn(*this, QStringLiteral("J_JEHS") + nn, prefix + u'|' + amount, 8 * 8, true);
    }
}

QString TQyXSSUMDays::QmQueryExpGetLinkValue(TDataSetQm *StruFilter)
{
    if (!queryfields::Condition(*StruFilter).Col_Field.text().endsWith(QLatin1String(".NDate"), Qt::CaseInsensitive))
        return {};
    const db::Field *field = DBGridQm1->selectedField();
    const int k = field ? PeriodColumnNumber(field->fieldName()) : 0;
    // Column numbers count from 1 and the list from 0, so period 3 takes entry 2. A column outside
    // the generated periods, or no selection, gives an empty value.
    return k >= 1 && k <= FDateList.size() ? FDateList.at(k - 1) : QString();
}
