/*
 * Shows the balances of customers or suppliers up to a cut-off date, with Customers() choosing the
 * wording, the date field and the view condition. Each run needs a date range, whose end is
 * written into the command text and which is remembered for later quick searches. Once rows are
 * loaded, the footer adds the share of each age band in the amount due.
 */
#include "queries/QyKhYskSumFr.h"

#include "components/edits/QmLabel.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmLabelSearch.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmQueryExp.h"
#include "documents/WindowKit.h"
#include "platform/grid/GridColumn.h"
#include "platform/ui/FormBuilder.h"
#include "queries/QmQueryColumns.h"
#include "queries/QySalesSql.h"
#include "queries/QueryFields.h"

#include <QHBoxLayout>

namespace {

// What the period's decrease adds up, for the receivables or the payables.
const kit::FieldRow<TQyKhYskSum> kCustomersNote[] = {
    {nullptr, "本期应收减少=减少收款+减少退货+减少折让", nullptr, "QmLabel1", kit::into<&TQyKhYskSum::QmLabel1>, nullptr},
};
// Both tables fill the same QmLabel1 member; SetupUi uses just one of them.
const kit::FieldRow<TQyKhYskSum> kSuppliersNote[] = {
    {nullptr, "本期应付减少=减少付款+减少退货+减少折让", nullptr, "QmLabel1", kit::into<&TQyKhYskSum::QmLabel1>, nullptr},
};

}  // namespace

void TQyKhYskSum::SetupUi()
{
    TQmQuery::SetupUi();
    kit::Fields(*this, Customers() ? kCustomersNote : kSuppliersNote,
                kit::Place{QMPanel2, qobject_cast<QHBoxLayout *>(QMPanel2->layout()), 1}, nullptr);
    QmQueryExp->OnGetRowExp = [this](TDataSetQm *filter, const QString &exp) { return QmQueryExpGetRowExp(filter, exp); };
    // The second footer line carries the age bands' shares.
    DBGridQm1->setFooterRowCount(2);
    DBGridQm1->onFooterText = [this](grid::DataGrid &, int column, QString &text) { DBGridQm1GetFooterParams(column, text); };
    // A quick search clears every condition but its own, the date with them;
    // the balances mean nothing without their cut-off date, so the search
    // keeps the period of the run before.
    QmLabelSearch->OnGetWhereEx = [this](QObject *) {
        // LocateFilterRow also moves to the date row, so the text test and the edit below act on
        // that row. Before the first run m_range is empty and nothing is restored.
        TDataSetQm *rows = SqlQmQuery->StruFilter();
        if (!m_range.isEmpty() && LocateFilterRow(rows, dateRow()) && FilterRowText(rows, dateRow()).trimmed().isEmpty()) {
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("Col_Text"), db::Variant(m_range));
            rows->Post();
        }
        return QString();
    };
}

// The date condition goes by this name both when it is read for the cut-off and when a quick
// search restores it, so the two stay in step.
QString TQyKhYskSum::dateRow() const
{
    return Customers() ? QStringLiteral("KhyskFlow.NDate") : QStringLiteral("GysFkFlow.NDate");
}

// Without a date row the command text stays as the base made it; a date row left blank stops the
// run with a message. Only the end of the range becomes the cut-off.
void TQyKhYskSum::QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter)
{
    TQmQuery::QmQueryExpGetCommandText(DataSet, StruFilter);
    const QString row = dateRow();
    if (!LocateFilterRow(StruFilter, row))
        return;
    const QString range = FilterRowRange(StruFilter, row).trimmed();
    if (range.isEmpty())
        RaiseMsg(QStringLiteral("@必须输入有效的日期！"));
    m_range = range;
    DataSet->CommandText = BalanceCutOff(DataSet->CommandText, DateTimeToStrStd(ParseRangeEnd(range)));
}

// Supplies an expression for the ViewOption row alone; other rows get an empty string.
QString TQyKhYskSum::QmQueryExpGetRowExp(TDataSetQm *StruFilter, const QString &)
{
    const queryfields::Condition row(*StruFilter);
    if (row.Col_Field.text().compare(QLatin1String("ViewOption"), Qt::CaseInsensitive) != 0)
        return {};
    return BalanceViewCondition(row.Col_Value.trimmed(), Customers());
}

void TQyKhYskSum::DBGridQm1GetFooterParams(int Column, QString &Text)
{
    const QString field = DBGridQm1->column(Column).fieldName;
    // The prefix is 9 characters long, so J_JEHSSUM1 passes as an age band while plain J_JEHSSUM
    // does not.
    if (!field.startsWith(QLatin1String("J_JEHSSUM"), Qt::CaseInsensitive) || field.size() <= 9 || !SqlQmQuery->Active()
        || !SqlQmQuery->FindField(QStringLiteral("J_DueNow")))
        return;
    // Both sums have to be registered before AggValue can read them.
    SqlQmQuery->AggregatesAdd(QStringLiteral("J_DueNow"), QStringLiteral("SUM(J_DueNow)"));
    SqlQmQuery->AggregatesAdd(field, QStringLiteral("SUM(%1)").arg(field));
    const QString share = AgeingShareText(SqlQmQuery->AggValue(field), SqlQmQuery->AggValue(QStringLiteral("J_DueNow")));
    // The line break puts the share on the second footer line, below any text already there.
    Text += u'\n' + share;
}
