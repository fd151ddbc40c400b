/*
 * Builds a stock query whose columns depend on the warehouses in use, then labels and shows those
 * columns in the grid. Preparing the command text reads the view type and warehouse prefix from
 * the filter and writes the columns into the SELECT. After the open, the same warehouse list is
 * walked again to match each numbered column with its name. Both walks must therefore give the
 * same warehouses in the same order.
 */
#include "queries/QyInventoryViewFr.h"

#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmQueryExp.h"
#include "core/SysDataFx.h"
#include "platform/db/Field.h"
#include "queries/QmQueryColumns.h"
#include "queries/QySalesSql.h"
#include "queries/QueryFields.h"

namespace {

// The amount stem has to stay last: SqlQmQueryAfterOpen recognises it by position and leaves the
// loop there.
const QStringList kStems = {QStringLiteral("S_KCSL"), QStringLiteral("J_KCJE")};

// Pads to four digits, so 3 becomes "0003" and the third warehouse's quantity field is S_KCSL0003.
QString number(int k)
{
    return QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'));
}

}  // namespace

void TQyInventoryView::SetupUi()
{
    TQmQuery::SetupUi();
    SqlQmQuery->BeforeOpen = [this](db::DataSet &) { SqlQmQueryBeforeOpen(*SqlQmQuery); };
}

void TQyInventoryView::FormCreate(QObject *Sender)
{
    vViewType = 0;
    TQmQuery::FormCreate(Sender);
}

// Moves the cursor of the shared data set, opening it if needed. A prefix "01" takes in "0102", an
// empty prefix takes in every warehouse not stopped, and without the data set the list is empty.
QList<std::pair<QString, QString>> TQyInventoryView::warehouses() const
{
    QList<std::pair<QString, QString>> list;
    TDataSetQm *ck = SysData ? SysData->DataSetByName(QStringLiteral("SqlCkType")) : nullptr;
    if (!ck)
        return list;
    if (!ck->Active())
        ck->Open();
    const queryfields::TreeNode node(*ck);
    for (ck->First(); !ck->Eof(); ck->Next()) {
        const QString key = node.Key_.text();
        if (!node.StopUse.flag() && key.startsWith(SCkbh, Qt::CaseInsensitive))
            list.append({key, node.Text.text()});
    }
    return list;
}

void TQyInventoryView::QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter)
{
    // 1.
    const QString view = LocateFilterRow(StruFilter, QStringLiteral("ViewType"))
                             ? queryfields::Condition(*StruFilter).Col_Value.trimmed()
                             : QString();
    // Only the first character counts, so a value starting with "1" gives 1; blank or non-numeric
    // text gives 0.
    vViewType = view.isEmpty() ? 0 : view.left(1).toInt();
    SCkbh = FilterRowValue(StruFilter, QStringLiteral("vInvenMx.Ckbh"));
    // 2.
    const QString quantity = DataSet->QmAlias().compare(QLatin1String("QyInventoryViewRag"), Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("(CASE WHEN HpdanEx.BarcodeType=9 then vInvenMx.S_KCSL else InventoryRag.S_KCSL end)")
                                 : QStringLiteral("vInvenMx.S_KCSL");
    // 3.-4.
    QStringList keys;
    for (const auto &[key, name] : warehouses())
        keys << key;
    const QString text = ReplaceMarker(DataSet->CommandText, QStringLiteral("--CommandText1"),
                                       WarehouseColumns(keys, quantity, vViewType));
    SqlQmQuery->Close();
    // The set of columns changes with the warehouses, so definitions from the last run must not
    // survive.
    SqlQmQuery->FieldDefs.clear();
    SqlQmQuery->CommandText = text;
    DropGeneratedColumns(*this, kStems);
}

// Clears the generated columns again at each open, including one that did not pass through the
// command text step.
void TQyInventoryView::SqlQmQueryBeforeOpen(TDataSetQm &)
{
    DropGeneratedColumns(*this, kStems);
}

void TQyInventoryView::SqlQmQueryAfterOpen(TDataSetQm &DataSet)
{
    TQmQuery::SqlQmQueryAfterOpen(DataSet);
    ReportVariables.clear();
    db::Field *total = DataSet.FindField(QStringLiteral("S_KCSL"));
    int k = 0;
    for (const auto &[key, name] : warehouses()) {
        // Counts before any column is skipped, so a missing field does not shift the numbers of
        // the warehouses after it.
        const QString nnnn = number(++k);
        for (const QString &stem : kStems) {
            const bool amount = stem == kStems.last();
            if (amount && vViewType != 1)
                break;
            const QString field = stem + nnnn;
            db::Field *f = DataSet.FindField(field);
            if (!f)
                continue;
            f->setDisplayLabel(name + (amount ? QStringLiteral("|金额") : QStringLiteral("|数量")));
            DataSet.AggregatesAdd(field + QStringLiteral("Max"), QStringLiteral("Max(%1)").arg(field));
            DataSet.AggregatesAdd(field + QStringLiteral("Min"), QStringLiteral("Min(%1)").arg(field));
            // Both extremes are zero only if no row has a value. A sum would not do: 5 and -5 add
            // up to 0, yet the column must show.
            if (DataSet.AggValue(field + QStringLiteral("Max")) == 0 && DataSet.AggValue(field + QStringLiteral("Min")) == 0) {
                DataSet.AggregatesAdd(field, QStringLiteral("SUM(%1)").arg(field));
                continue;
            }
            if (!amount) {
                ReportVariables.add(QStringLiteral("Title") + nnnn, name);
                // Warehouse quantities are displayed by the same text handler as the total
                // quantity.
                if (total)
                    f->OnGetText = total->OnGetText;
            }
            ShowGeneratedColumn(*this, field, f->displayLabel(), amount ? 70 : 60);
        }
    }
}
