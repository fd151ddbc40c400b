// The reward bill: an employee in service, the wage item the amount goes to
// (only items in use whose name ends with "*"), and the amount.

#include "production/BillPeRewardFr.h"
#include "production/HandleValues.h"
#include "production/ProductionSelections.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "documents/WindowKit.h"
#include "platform/grid/DataGrid.h"

namespace {

using X = TBillPeReward;

const kit::LookupRow<X> kLookups[] = {
    {"QmSelectBoxKhdan", &X::QmSelectBoxKhdan, "Khdan", "Itembh", "Itemmc", "KhdanSelect", "ItemBh"},
};

}  // namespace

TBillPeReward::TBillPeReward(QWidget *owner) : TStaffBill(owner)
{
    setObjectName(QStringLiteral("BillPeReward"));
    setWindowTitle(QStringLiteral("奖罚数据录入单"));
    UseBillTables(QStringLiteral("PeReward"), Partner::Supplier, false);
    SqlRag->setQmAlias(QString());
}

void TBillPeReward::SetupUi()
{
    TStaffBill::SetupUi();
    kit::Build(*this, BillPlaces(), {.header = {}, .footer = {}, .buttons = {}, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = kLookups});
    UseStaffLookup("RydanMx", "Rybh");
}

void TBillPeReward::FormShow(QObject *Sender)
{
    // Set before the base's FormShow so that lines are already picked by employee while it runs.
    QmDeltailPickField = QStringLiteral("Rybh");
    TStaffBill::FormShow(Sender);
}

void TBillPeReward::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    // Bound first, so that Lines is usable in whatever the base handler sets off.
    Lines.Bind(*SqlDetail);
    TStaffBill::SqlDetailAfterOpen(DataSet);
}

// Fills the reward type's list from the wage sheet's columns. An item captioned "X*" with Col_Name
// DecField3 is shown as "[应扣]X*" and kept as DecField3. The wage sheet later looks up its own
// field by that key when it imports the rewards, so the keys must remain its column names.
void TBillPeReward::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TStaffBill::DBGridQm1QmSetColumnEvent(Sender);
    // The amount is typed by hand here, so its column is opened again after the base has set up
    // the grid.
    if (LineColumn(Lines.J_JE.name()))
        SetLineColumnReadOnly(Lines.J_JE.name(), false);
    grid::GridColumn *type = LineColumn(Lines.RewardType.name());
    if (!type)
        return;
    TDataSetQm items(nullptr, QStringLiteral("RewardItems"));
    OpenSQL(QStringLiteral("select col_caption,col_captionuser,Col_Name,col_VisibleSys,Col_visibleingrid,idenguid,idencol   from qmdbsetstru "
                           "where dbname = ")
                + SQLQuote(QStringLiteral("PeWageMx")) + QStringLiteral(" and (col_Name like ") + SQLQuote(QStringLiteral("DecField%"))
                + QStringLiteral(" or col_Name like ") + SQLQuote(QStringLiteral("AddField%")) + QStringLiteral(") and Col_VisibleSys = 1   Order by col_Name"),
            &items);
    selections::WageItem item;
    item.Bind(items);
    for (items.First(); !items.Eof(); items.Next()) {
        const QString caption = item.col_captionuser.text();
        if (!caption.endsWith(u'*'))
            continue;
        const QString name = item.Col_Name.text();
        // The query admits only names beginning with AddField or DecField, so whatever is not an
        // addition is a deduction.
        const bool paid = name.startsWith(QLatin1String("ADD"), Qt::CaseInsensitive);
        // Caption and key are matched by position: each must be added together with the other, and
        // unmarked items skipped for both.
        type->pickList << (paid ? QStringLiteral("[应发]") : QStringLiteral("[应扣]")) + caption;
        type->keyList << name;
    }
    // Tells the grid about the column once its lists are complete.
    DBGridQm1->columnChanged(DBGridQm1->columnOfField(Lines.RewardType.name()));
}

QString TBillPeReward::QmSelectBoxDetailGetWhereEx(QObject *Sender)
{
    // Narrows the base's condition to staff in service instead of replacing it.
    return InService(TStaffBill::QmSelectBoxDetailGetWhereEx(Sender));
}

void TBillPeReward::QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text)
{
    TStaffBill::QmSelectBoxDetailSetTextAfter(Sender, Text);
    TDataSetQm *row = QmSelectBoxDetail->SQLDataSet;
    if (Text.isEmpty() || !row || !row->Active() || row->IsEmpty())
        return;
    // The employee's row brings the line's columns of the same names.
    billtables::PeRewardMx staff;
    // The line's own table type is bound to the employee's row, which works because the column
    // names agree. A column the row lacks stays unbound, and the line's field is then left as it
    // is.
    staff.Bind(*row);
    const auto &L = Lines;
    for (const auto &[to, from] : {std::pair{&L.Rymc, &staff.Rymc}, std::pair{&L.RyDept, &staff.RyDept}, std::pair{&L.RyDeptText, &staff.RyDeptText}})
        if (*from)
            to->setValue(orZero(*from));
}

void TBillPeReward::SqlDetailFieldChange(db::Field &)
{
    // Rewards carry an amount only: no line calculation.
}
