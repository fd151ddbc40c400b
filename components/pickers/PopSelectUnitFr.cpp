/*
 * Offers the units of one article with their prices in a popup and keeps the price the user picks.
 * PopSelectUnitExecute takes the shared window, gives its data set the SQL for article, bill kind
 * and partner, clears the last choice and runs the popup. Clicks and Enter go through
 * DBGridQM1CellClick, which leaves the result in QmSelectPrice and QmSelectUnitName on the form,
 * for the caller to read after a true result.
 */
#include "components/pickers/PopSelectUnitFr.h"

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "platform/db/Field.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kName = QStringLiteral("PopSelectUnit");

bool isSales(const QString &kind)
{
    return kind.startsWith(QLatin1String("XS"), Qt::CaseInsensitive);
}

}  // namespace

// The partner price lists keep their price in D_SJ.
QString PopSelectUnitSQL(const QString &BillKind, const QString &Hpbh, const QString &PartnerCode)
{
    // The list ends in a comma, so one D_Price column has to follow: the partner's price if a
    // partner is given, otherwise D_XSPrice for sales kinds and D_JHPrice for the rest.
    QString sql = QStringLiteral(
        "SELECT  H.IdenCol, H.Hpbh, H.UnitName, H.UnitBasic, H.UnitStaple, H.UnitRate, H.UnitBarcode, \r\n"
        "H.Cost_Price, H.D_JH, H.D_SJ0, H.D_SJ1, h.D_SJ2, h.D_SJ3, h.D_SJ4, h.D_SJ5, H.HpDiscount,H.DiscountHpType,H.StopZK, \r\n"
        "h.D_SJCsmach, h.D_SJDN, h.D_SJUP, h.D_CXDJ, h.D_SJMember, h.D_JHPrice, h.D_XSPrice, h.D_CxPrice, \r\n");
    if (!PartnerCode.isEmpty())
        sql += QStringLiteral(" D_Price=Price.D_SJ");
    else if (isSales(BillKind))
        sql += QStringLiteral(" D_Price=h.D_XSPrice ");
    else
        sql += QStringLiteral(" D_Price=h.D_JHPrice ");
    sql += QStringLiteral("\r\n") + QStringLiteral("From HpdanEx h") + QStringLiteral("\r\n");
    // The left join keeps units the partner has no price for, with a null D_Price. Kind "XS01"
    // with partner "A1" joins Price_Kh, a kind without the XS prefix joins Price_Gys. One arg call
    // fills both places, so a "%1" inside the partner code is not substituted again.
    if (!PartnerCode.isEmpty())
        sql += QStringLiteral("LEFT JOIN Price_%1 Price on Price.hpbh = h.Hpbh and Price.HpUnitName=h.UnitName and Price.Itembh =%2")
                   .arg(isSales(BillKind) ? QStringLiteral("Kh") : QStringLiteral("Gys"), SQLQuote(PartnerCode));
    sql += QStringLiteral(" WHERE ") + QStringLiteral("h.hpbh =%1").arg(SQLQuote(Hpbh));
    return sql;
}

TPopSelectUnit::TPopSelectUnit(QWidget *owner) : TQmPopupForm(owner)
{
    resize(560, 220);
}

void TPopSelectUnit::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 3, 3, 3);
    SQLUnit = new TDataSetQm(this, QStringLiteral("SQLUnit"));
    SQLUnit->setQmAlias(QStringLiteral("HpdanUnitBill"));
    DataSourceUnit = new TDataSourceQm(this);
    DataSourceUnit->setObjectName(QStringLiteral("DataSourceUnit"));
    DataSourceUnit->setDataSet(SQLUnit);
    DBGridQM1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQM1");
    DBGridQM1->setReadOnly(true);
    DBGridQM1->setAllowAppend(false);
    DBGridQM1->setDataSource(DataSourceUnit);
    outer->addWidget(DBGridQM1, 1);
    auto *bottom = new QHBoxLayout;
    QmLabelPrice = ui::CreateNamed<QLabel>(this, "QmLabelPrice", QStringLiteral("已经选定价格:"));
    bottom->addWidget(QmLabelPrice, 1);
    AddPopupButtons(this, bottom, QmBtnOk, QmBtnCancel, QStringLiteral("&O确定"), QStringLiteral("&C取消"));
    outer->addLayout(bottom);
    // The first click of a double click has already chosen the price through clicked, so closing
    // is all that is left.
    DBGridQM1->OnDblClick = [this](QObject *) { ClosePopup(this, ui::mrOk); };
    // By keys: the arrows go to a unit, or to one of its prices, Enter takes it.
    AcceptPopupOnEnter(this, DBGridQM1, [this] { DBGridQM1CellClick(DBGridQM1->selectedColumn()); });
    connect(DBGridQM1, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { DBGridQM1CellClick(index.column()); });
}

void TPopSelectUnit::FormShow(QObject *Sender)
{
    TQmPopupForm::FormShow(Sender);
    HintPopSelectUnit1 = GetLangText(QStringLiteral("PopSelectUnit1"));
    QmLabelPrice->setText(HintPopSelectUnit1);
    DBGridQM1->setFocus();
}

void TPopSelectUnit::DBGridQM1CellClick(int Column)
{
    // Cleared before the checks, so a click on a column that is no price, such as UnitName, leaves
    // 0 and not the earlier price.
    QmSelectPrice = 0;
    if (Column < 0 || Column >= DBGridQM1->columnCountEx())
        return;
    const QString field = DBGridQM1->column(Column).fieldName;
    if (!field.startsWith(QLatin1String("D_"), Qt::CaseInsensitive))
        return;
    db::Field *f = SQLUnit->FindField(field);
    if (!f)
        return;
    // Name and price are read from the data set's current row, so the clicked row must be current
    // by now.
    QmSelectUnitName = SQLUnit->GetFieldValue(QStringLiteral("UnitName")).toString();
    QmSelectPrice = f->asFloat();
    QmLabelPrice->setText(HintPopSelectUnit1 + QmSelectUnitName + QLatin1Char(' ') + f->displayText());
}

TPopSelectUnit *PopSelectUnitForm()
{
    if (auto *open = FindOpenForm<TPopSelectUnit>())
        return open;
    PendingFormName = kName;
    return CreateForm(new TPopSelectUnit(nullptr));
}

bool PopSelectUnitExecute(QWidget *HostControl, const QString &BillKind, const QString &Hpbh, const QString &PartnerCode)
{
    TPopSelectUnit *form = PopSelectUnitForm();
    TDataSetQm *units = form->SQLUnit;
    const QString sql = PopSelectUnitSQL(BillKind, Hpbh, PartnerCode);
    units->setCommandSQL(sql);
    units->SetCommandText(sql);
    // The window is reused, so later calls only refresh. The grid columns set up at the first
    // opening still fit, because each form of the query returns the same column names, D_Price
    // included.
    if (units->Active()) {
        units->RefreshEx(true);
        units->First();
    } else {
        units->Open();
        GridEx().InitGridColumns(form->DBGridQM1);
    }
    form->QmSelectPrice = 0;
    form->QmSelectUnitName.clear();
    const TQmApplication *app = QmApplication;
    // Without an application object the price counts as hidden. Sales kinds show D_Price
    // regardless, and the column is set both ways because the last call may have hidden it.
    const bool hideCost = !app || !app->PrViewCostPrice || app->RgCkType > 0;
    if (hideCost && !BillKind.startsWith(QLatin1String("XS"), Qt::CaseInsensitive))
        form->DBGridQM1->ColumnVisible(QStringLiteral("D_PRICE"), false);
    else
        form->DBGridQM1->ColumnVisible(QStringLiteral("D_PRICE"), true);
    return form->Execute(HostControl);
}
