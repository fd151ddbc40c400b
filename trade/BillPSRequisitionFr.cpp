// The distribution requisition order: the branch as partner and receiving
// warehouse, and the replenishment from the branch's stock limits.

#include "trade/BillPSRequisitionFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "platform/ui/MessageBox.h"

#include <QLabel>

#include <cmath>

namespace {

using X = TBillPSRequisition;

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnAuto", "智能补货", kit::into<&X::QmBtnAuto>},
};

}  // namespace

TBillPSRequisition::TBillPSRequisition(QWidget *owner) : TBillXSOrder(owner)
{
    setObjectName(QStringLiteral("BillPSRequisition"));
    setWindowTitle(QStringLiteral("分销配货订单"));
    QmSelectBoxMaster->QmAlias = QStringLiteral("KhdanSelectDist");
}

void TBillPSRequisition::SetupUi()
{
    TBillXSOrder::SetupUi();
    QmLabelItembh->setText(QStringLiteral("分支机构&G"));
    QmLabelCkmc->setText(QStringLiteral("发货仓库&R"));
    kit::Buttons(*this, kButtons, BillPlaces().buttons);
    QmBtnAuto->OnClick = [this](QObject *s) { QmBtnAutoClick(s); };
}

void TBillPSRequisition::FormCreate(QObject *Sender)
{
    TBillXSOrder::FormCreate(Sender);
    for (TQmBtn **b : {&QmBtnLinkBill, &QmBtnLoadBill}) {
        (*b)->deleteLater();
        *b = nullptr;
    }
}

void TBillPSRequisition::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TBillXSOrder::SqlMasterNewRecord(DataSet);
    if (!QmApplication)
        return;
    // 1. - 3. the shipping warehouse: the user's parent node, or for a store
    // the default warehouse node
    QString w = QmApplication->RgCkParent ? QString::number(QmApplication->RgCkParent) : QString();
    if (QList<int>{11, 13, 20, 30}.contains(QmApplication->RgCkType)) {
        const QString def = GetSQLValue(QStringLiteral("SELECT Key_ FROM CkType Where CkType=0 and DefaID=1"), QStringLiteral("Key_")).toString();
        if (!def.isEmpty())
            w = def;
    }
    if (!w.isEmpty() && w != QLatin1String("O_"))
        SqlMaster->FieldByName(QStringLiteral("Ckbh")).setValue(w);
    // 4. the user's own branch, as if typed
    if (QmApplication->RgCkType > 0)
        if (const QString branch = GetListItem(QmApplication->RgCkbh1, 0); !branch.isEmpty())
            SqlMaster->FieldByName(QStringLiteral("ItemBh")).setText(branch);
}

void TBillPSRequisition::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    if (GlobalSqlSelect && GlobalSqlSelect->Active() && GlobalSqlSelect->FindField(QStringLiteral("ItemBh")))
        SqlMaster->FieldByName(QStringLiteral("Ckbhto")).setValue(GlobalSqlSelect->GetFieldValue(QStringLiteral("ItemBh")));
    if (SqlDetail->Active() && SqlDetail->FindField(QStringLiteral("Ckbhto")) && DBGridQm1 && DBGridQm1->isVisible())
        ApplyToLines("Ckbhto", SqlMaster->GetFieldValue(QStringLiteral("Ckbhto")));
    TBillXSOrder::QmSelectBoxMasterSetTextAfter(Sender, Text);
}

void TBillPSRequisition::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TBillXSOrder::SqlDetailNewRecord(DataSet);
    if (db::Field *to = SqlDetail->FindField(QStringLiteral("Ckbhto")))
        to->setValue(SqlMaster->GetFieldValue(QStringLiteral("Ckbhto")));
}

void TBillPSRequisition::SqlRagNewRecord(db::DataSet &DataSet)
{
    if (db::Field *to = SqlRag->FindField(QStringLiteral("Ckbhto")))
        to->setValue(SqlDetail->GetFieldValue(QStringLiteral("Ckbhto")));
    TBillXSOrder::SqlRagNewRecord(DataSet);
}

QString TBillPSRequisition::QmSelectBoxMasterGetWhereEx(QObject *Sender)
{
    const QString where = TBillXSOrder::QmSelectBoxMasterGetWhereEx(Sender);
    const QString own = QmApplication ? QmApplication->RgCkbh1 : QString();
    if (own.isEmpty())
        return where;
    return AddWithSep(where, QStringLiteral("KhdanEx.Itembh like ") + SQLQuote(own + u'%'), QStringLiteral(" and "));
}

QString TBillPSRequisition::QmQueryExpGetWhereEx(QObject *Sender)
{
    return AddWithSep(TBillXSOrder::QmQueryExpGetWhereEx(Sender), QStringLiteral("KhdanEx.ItemType>10"), QStringLiteral(" and "));
}

void TBillPSRequisition::QmBtnAutoClick(QObject *)
{
    if (SqlMaster->GetFieldValue(QStringLiteral("ItemBh")).toString().isEmpty())
        RaiseMsg(QStringLiteral("#QmBillData_ValidItembh"));
    const int answer = MsgBoxFmt(QStringLiteral("%s, 是否加入没有库存的货品？"), {ui::StripMnemonic(QmBtnAuto->text())},
                                 ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
    if (answer == ui::IDCANCEL)
        return;
    Replenish(answer == ui::IDYES);
}

int TBillPSRequisition::Replenish(bool withoutStock)
{
    // 3. the branch's goods below their lower limit, with the branch's stock
    // and the shipping warehouse's
    TDataSetQm rows(nullptr, QStringLiteral("Replenish"));
    OpenSQL(QStringLiteral("SELECT HpPrice.Ckbh, HpPrice.Hpbh, HpPrice.HpUnitName, HpdanEx.UnitRate, HpPrice.cksx, HpPrice.ckxx, vInvenMx.S_KCSL, Inv.S_KCSL as S_Inv")
                + QStringLiteral("\r\n") + QStringLiteral("FROM HpPrice") + QStringLiteral("\r\n")
                + QStringLiteral("INNER JOIN HpdanEx ON HpPrice.hpbh=HpdanEx.hpbh AND HpPrice.HpUnitName=HpdanEx.UnitName") + QStringLiteral("\r\n")
                + QStringLiteral("LEFT JOIN vInvenMx ON HpPrice.Ckbh=vInvenMx.Ckbh and HpPrice.Hpbh=vInvenMx.Hpbh") + QStringLiteral("\r\n")
                + QStringLiteral("LEFT JOIN vInvenMx Inv ON Inv.Hpbh=HpPrice.Hpbh and Inv.Ckbh=")
                + SQLQuote(SqlMaster->GetFieldValue(QStringLiteral("Ckbh")).toString())
                // The warehouse's quoted code ends the join: the condition starts on a line of its own.
                + QStringLiteral("\r\n") + QStringLiteral("WHERE HpPrice.Ckbh=:P1 and (HpdanEx.StopUse in (0,1,2,5)) and HpPrice.Ckxx>0 and (vInvenMx.S_KCSL< "
                                 "HpPrice.Ckxx*HpdanEx.UnitRate or vInvenMx.S_KCSL is null)"),
            {SqlMaster->GetFieldValue(QStringLiteral("ItemBh"))}, &rows);
    int added = 0;
    // 4.
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const double rate = rows.FieldByName(QStringLiteral("UnitRate")).asFloat();
        double need = rows.FieldByName(QStringLiteral("cksx")).asFloat() * rate - rows.FieldByName(QStringLiteral("S_KCSL")).asFloat();
        const double held = rows.FieldByName(QStringLiteral("S_Inv")).asFloat();
        if (!withoutStock && need > held)
            need = held;
        const double q = std::trunc(rate != 0 ? need / rate : need);
        const QString hpbh = rows.FieldByName(QStringLiteral("Hpbh")).asString();
        if ((!withoutStock && q <= 0) || AnyLine([&hpbh](const db::DataSet &l) {
                return l.FieldByName(QStringLiteral("Hpbh")).asString().compare(hpbh, Qt::CaseInsensitive) == 0;
            }))
            continue;
        SqlDetail->Append();
        SqlDetail->FieldByName(QStringLiteral("Hpbh")).setText(hpbh);
        SqlDetail->FieldByName(QStringLiteral("HpUnitName")).setValue(rows.FieldByName(QStringLiteral("HpUnitName")).value());
        SqlDetail->FieldByName(QStringLiteral("HpUnitRate")).setValue(rate);
        SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(q);
        SqlDetail->Post();
        ++added;
    }
    rows.Close();
    return added;
}
