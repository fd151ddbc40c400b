/*
 * Shows a shortage query with a second grid that totals the stock of the current row's goods per
 * warehouse. SetupUi adds the order button and the check box, FormShow builds the lower grid and
 * opens SqlInv without a goods number, and from then on every scroll of the main query reopens
 * SqlInv for the new row. Orders are generated by beshort::GenerateOrders from the main query's
 * rows.
 */
#include "queries/QyXSOrderBOMBeShortFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "documents/WindowKit.h"
#include "platform/ui/FormBuilder.h"
#include "queries/QyBeShortOrders.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

using X = TQyXSOrderBOMBeShort;

// Created hidden; FormCreate shows the button once the base class has done its own creation work.
const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnJHOrderGen", "&O生成到采购订单", kit::into<&X::QmBtnJHOrderGen>, kit::NotDefault | kit::Hidden},
};

}  // namespace

TQyXSOrderBOMBeShort::TQyXSOrderBOMBeShort(QWidget *owner) : TQmQuery(owner)
{
    SqlInv = new TDataSetQm(this, QStringLiteral("SqlInv"));
    SqlInv->setQmAlias(QStringLiteral("HpdanInventory"));
}

void TQyXSOrderBOMBeShort::SetupUi()
{
    TQmQuery::SetupUi();
    auto *bottom = qobject_cast<QHBoxLayout *>(QMPanel2->layout());
    kit::Buttons(*this, kButtons, {QMPanel2, bottom, 1});
    DBCheckBoxRound = ui::CreateNamed<QCheckBox>(QMPanel2, "DBCheckBoxRound", QStringLiteral("四舍五入到整数"));
    bottom->insertWidget(1, DBCheckBoxRound);
    QmBtnJHOrderGen->OnClick = [this](QObject *s) { QmBtnJHOrderGenClick(s); };
}

void TQyXSOrderBOMBeShort::FormCreate(QObject *Sender)
{
    TQmQuery::FormCreate(Sender);
    QmBtnJHOrderGen->setVisible(true);
}

void TQyXSOrderBOMBeShort::FormShow(QObject *Sender)
{
    TQmQuery::FormShow(Sender);
    CreatePanelEx(true);
    auto *box = new QVBoxLayout(QmPanelEx);
    box->setContentsMargins(0, 0, 0, 0);
    DBGridInv = ui::CreateNamed<TDBGridQm>(QmPanelEx, "DBGridInv");
    auto *source = new TDataSourceQm(this);
    source->setDataSet(SqlInv);
    DBGridInv->setDataSource(source);
    DBGridInv->setReadOnly(true);
    box->addWidget(DBGridInv);
    SqlInv->SetCommandText(QStringLiteral("select ckmc,sum(s_kcsl)  as s_kcsl,sum(s_orderjhsl) as s_orderjhsl ,sum(s_orderxssl) as s_orderxssl   from VInventoryMx\r\n"
                                          "  WHERE HPBH =:TMPHPBH\r\ngroup by hpbh,ckmc\r\n"));
    // A null parameter matches no HPBH, so this first Open yields the columns for the grid set-up
    // below but no rows.
    if (db::Param *p = SqlInv->FindParam(QStringLiteral("TMPHPBH")))
        p->value = db::Variant();
    SqlInv->Open();
    GridEx().InitGridColumns(DBGridInv);
}

void TQyXSOrderBOMBeShort::SqlQmQueryAfterScroll(TDataSetQm &DataSet)
{
    TQmQuery::SqlQmQueryAfterScroll(DataSet);
    // The main query can scroll before FormShow has opened SqlInv; such scrolls are skipped.
    if (!SqlInv->Active())
        return;
    // The goods number's field depends on the form's name, compared without regard to case: hpbhMt
    // for this one name, hpbh for any other.
    const char *field = Name().compare(QLatin1String("QYXSORDERBOMBeShort"), Qt::CaseInsensitive) == 0 ? "hpbhMt" : "hpbh";
    if (db::Param *p = SqlInv->FindParam(QStringLiteral("TMPHPBH")))
        p->value = SqlQmQuery->GetFieldValue(QLatin1String(field));
    // The new parameter value takes effect only when the SELECT runs again, hence the close and
    // reopen.
    SqlInv->Close();
    SqlInv->Open();
}

void TQyXSOrderBOMBeShort::QmBtnJHOrderGenClick(QObject *)
{
    beshort::GenerateOrders(Session(), *SqlQmQuery, "HpbhMt", {"设置显示出主供应商字段才能使用此功能!", "根据发料仓欠料数生成采购订单"});
}
