/*
 * Adds a quick search to a sales query: a date range and a customer text on the top panel. Both
 * are written into the condition rows of SqlQmQuery->StruFilter() just before a run. A text that
 * matches few customers becomes a list of codes in its row; one that matches too many is kept in
 * m_customerText, and QmQueryExpGetRowExp turns it into a subquery. What the panel's own button
 * wrote is rolled back after its run.
 */
#include "queries/QyXsmxFr.h"

#include "components/buttons/QmBtn.h"
#include "components/buttons/QmSPBtnDate.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "documents/WindowKit.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"
#include "queries/QmQueryColumns.h"
#include "queries/QueryFields.h"
#include "platform/db/FieldHandle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>

namespace {

using X = TQyXsmx;
using kit::into;

// The date range's button captions its first editor.
const kit::FieldRow<X> kConditions[] = {
    {"QmSPBtnDate", "开单日期&D", into<&X::QmSPBtnDate>, "DBDATETimeEditBegin", into<&X::DBDATETimeEditBegin>, nullptr},
    {"QmLabelTo", "至", into<&X::QmLabelTo>, "DBDATETimeEditEnd", into<&X::DBDATETimeEditEnd>, nullptr},
    {"LabelEditItemSelect", "往来单位", into<&X::LabelEditItemSelect>, "DBEditItem", into<&X::DBEditItem>, nullptr, 0, 160},
};

const kit::ButtonRow<X> kFind[] = {
    {"QmBtnQuery", "查找", into<&X::QmBtnQuery>},
};

}  // namespace

void TQyXsmx::SetupUi()
{
    TQmQuery::SetupUi();
    kit::Strip(*this, kConditions, kFind, {QMPanel1, qobject_cast<QHBoxLayout *>(QMPanel1->layout()), 1});
    QmSPBtnDate->QmDateBegin = DBDATETimeEditBegin;
    QmSPBtnDate->QmDateEnd = DBDATETimeEditEnd;
    DBEditItem->addEditButton(TEditButtonStyle::ebsEllipsisEh,
                              [this](QObject *s) { DbEditItemSelectEditButtons0Click(s); });
    connect(QmBtnQuery, &QPushButton::clicked, this, [this] { QmBtnQueryClick(QmBtnQuery); });
    // Lets this class supply the SQL of single condition rows while the query expression is built.
    QmQueryExp->OnGetRowExp = [this](TDataSetQm *filter, const QString &exp) { return QmQueryExpGetRowExp(filter, exp); };
}

void TQyXsmx::FormCreate(QObject *Sender)
{
    TQmQuery::FormCreate(Sender);
    QueryByDefault = true;
}

void TQyXsmx::writeRow(const QString &field, const QString &text, const QString &op)
{
    TDataSetQm *filter = SqlQmQuery->StruFilter();
    // The hidden rows the top panel writes are beyond the dialog's filter.
    const bool filtered = filter->Filtered();
    // Locating works on the visible rows only, so the filter is lifted first and put back by the
    // guard on each way out.
    filter->setFiltered(false);
    const auto refilter = qScopeGuard([filter, filtered] { filter->setFiltered(filtered); });
    if (!LocateFilterRow(filter, field))
        return;
    filter->Edit();
    filter->SetFieldValue(QStringLiteral("Col_Text"), text);
    filter->SetFieldValue(QStringLiteral("Col_QryType"), op);
    // The key of an earlier choice is cleared, since it would no longer belong to the new text.
    filter->SetFieldValue(QStringLiteral("Col_Value"), QString());
    filter->Post();
}

void TQyXsmx::writeDateRow()
{
    writeRow(QStringLiteral("NDate"), QmSPBtnDate->GetValue(), QString());
}

void TQyXsmx::writeCustomerRow()
{
    // Cleared first, so that a text kept by an earlier run cannot reach QmQueryExpGetRowExp.
    m_customerText.clear();
    const QString text = DBEditItem->text().trimmed();
    DBEditItem->setText(text);
    if (text.isEmpty())
        return;
    TDataSetQm found(nullptr, QStringLiteral("Customers"));
    // One row more than the limit is asked for: 201 rows back mean that more than 200 customers
    // match, without counting them all.
    found.SQLGet(QStringLiteral("SELECT TOP %1 Itembh FROM KhdanEx Where ItemBh like :P1 or Itemmc like :P1").arg(kListedCustomers + 1),
                 {text + u'%', QuoteStrWith(text, u'%')});
    if (found.IsEmpty())
        return;
    if (found.RecordCount() > kListedCustomers) {
        // The row still gets the raw text, so it counts as filled; its SQL comes from
        // QmQueryExpGetRowExp instead.
        m_customerText = text;
        writeRow(QStringLiteral("ItemBh"), text, QStringLiteral("="));
        return;
    }
    QStringList codes;
    fields::Text itemBh{"ItemBh"};
    itemBh.bind(found);
    for (found.First(); !found.Eof(); found.Next())
        codes << itemBh.text();
    writeRow(QStringLiteral("ItemBh"), codes.join(u';'), QStringLiteral("="));
}

// Returns an empty string for rows it does not handle; only the ItemBh row gets an expression, and
// only while m_customerText is set.
QString TQyXsmx::QmQueryExpGetRowExp(TDataSetQm *StruFilter, const QString &)
{
    if (m_customerText.isEmpty())
        return {};
    const queryfields::Condition row(*StruFilter);
    if (row.Col_Field.text().compare(QLatin1String("ItemBh"), Qt::CaseInsensitive) != 0)
        return {};
    // Col_KeyList, when filled, holds the field name to compare in the SQL; the plain ItemBh is
    // the fallback.
    QString field = row.Col_KeyList.trimmed();
    if (field.isEmpty())
        field = QStringLiteral("ItemBh");
    // The code is matched from its start and the name anywhere: for "ab" the patterns are 'ab%'
    // and '%ab%'.
    const QString like = LikeLiteral(m_customerText);
    return u'(' + field + QStringLiteral(" IN (SELECT Itembh FROM KhdanEx Where ItemBh like ") + SQLQuote(like + u'%')
           + QStringLiteral(" or Itemmc like ") + SQLQuote(u'%' + like + u'%') + QStringLiteral("))");
}

void TQyXsmx::QmBtnQueryClick(QObject *)
{
    TDataSetQm *filter = SqlQmQuery->StruFilter();
    // Unsaved changes to the conditions are dropped before the panel writes its own, so the run
    // starts from the rows as loaded.
    filter->CancelUpdates();
    // The top panel's values serve this run only.
    const auto back = qScopeGuard([this, filter] {
        filter->CancelUpdates();
        m_customerText.clear();
    });
    writeDateRow();
    writeCustomerRow();
    // QmBtnSearch is the sender that QmQueryExpAfterExecute skips, so the panel's dates stay as
    // typed.
    runQuery(QmBtnSearch);
}

void TQyXsmx::QmBtnSearchClick(QObject *Sender)
{
    writeDateRow();
    TQmQuery::QmBtnSearchClick(Sender);
}

void TQyXsmx::QmQueryExpAfterExecute(QObject *Sender)
{
    TQmQuery::QmQueryExpAfterExecute(Sender);
    // In this case the dates came from the panel itself, so there is nothing to copy back.
    if (Sender == QmBtnSearch)
        return;
    if (const QString range = FilterRowText(SqlQmQuery->StruFilter(), QStringLiteral("XSAll.NDate")); !range.isEmpty())
        QmSPBtnDate->SetValue(range);
}

void TQyXsmx::DbEditItemSelectEditButtons0Click(QObject *)
{
    TSelectForm *dialog = SelectFormExecute(DBEditItem, QStringLiteral("KhdanSelect"), QString(), false, QString());
    if (dialog && dialog->ModalResult() == ui::mrOk)
    {
        fields::Text itemBh{"ItemBh"};
        itemBh.bind(*dialog->SqlItem);
        DBEditItem->setText(itemBh.text());
    }
}
