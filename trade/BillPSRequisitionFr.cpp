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

// A goods row of the branch's stock limits with the branch's stock and the
// shipping warehouse's.
struct ReplenishRow
{
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Num UnitRate{"UnitRate"};
    // The upper limit counts in units of HpUnitName, while S_KCSL and S_Inv count in the base
    // unit; Replenish multiplies by UnitRate before it compares them.
    fields::Num cksx{"cksx"};
    fields::Num S_KCSL{"S_KCSL"};
    fields::Num S_Inv{"S_Inv"};

    auto all() { return std::tie(Hpbh, HpUnitName, UnitRate, cksx, S_KCSL, S_Inv); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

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
    // kit::Buttons has just filled QmBtnAuto through the pointer in kButtons, so the handler can
    // be attached only after that call.
    QmBtnAuto->OnClick = [this](QObject *s) { QmBtnAutoClick(s); };
}

void TBillPSRequisition::FormCreate(QObject *Sender)
{
    TBillXSOrder::FormCreate(Sender);
    // The loop takes the addresses of the members so that it can null them. deleteLater removes
    // the widgets only once control is back in the event loop, but the null pointers count at
    // once: code that uses these two buttons on a requisition must test for null.
    for (TQmBtn **b : {&QmBtnLinkBill, &QmBtnLoadBill}) {
        (*b)->deleteLater();
        *b = nullptr;
    }
}

void TBillPSRequisition::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Bound before the base handler runs, so that whatever it sets off in this class already finds
    // Order on the columns of the open dataset.
    Order.Bind(*SqlMaster);
    TBillXSOrder::SqlMasterAfterOpen(DataSet);
}

void TBillPSRequisition::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    OrderLines.Bind(*SqlDetail);
    TBillXSOrder::SqlDetailAfterOpen(DataSet);
}

void TBillPSRequisition::SqlRagAfterOpen(db::DataSet &DataSet)
{
    OrderRag.Bind(*SqlRag);
    TBillXSOrder::SqlRagAfterOpen(DataSet);
}

void TBillPSRequisition::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TBillXSOrder::SqlMasterNewRecord(DataSet);
    // Outside a running application the record keeps just what the base put in.
    if (!AppRunning())
        return;
    // 1. - 3. the shipping warehouse: the user's parent node, or for a store
    // the default warehouse node
    QString w = Session().App.RgCkParent ? QString::number(Session().App.RgCkParent) : QString();
    // For these warehouse types the key found by the query replaces the parent node; when the
    // query finds nothing, the parent node stays.
    if (QList<int>{11, 13, 20, 30}.contains(Session().App.RgCkType)) {
        const QString def = GetSQLValue(QStringLiteral("SELECT Key_ FROM CkType Where CkType=0 and DefaID=1"), QStringLiteral("Key_")).toString();
        if (!def.isEmpty())
            w = def;
    }
    // With no code, or with the key O_, Ckbh is left as the base handler set it.
    if (!w.isEmpty() && w != QLatin1String("O_"))
        Order.Ckbh.set(w);
    // 4. the user's own branch, as if typed
    if (Session().App.RgCkType > 0)
        if (const QString branch = GetListItem(Session().App.RgCkbh1, 0); !branch.isEmpty())
            Order.ItemBh->setText(branch);
}

void TBillPSRequisition::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    // A column can be written only in an edit or insert state; a new record is in one already and
    // is left alone.
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    // The branch chosen is the warehouse that receives the goods.
    fields::Text branch{"ItemBh"};
    if (GlobalSqlSelect && GlobalSqlSelect->Active())
        branch.bind(*GlobalSqlSelect);
    // A Text without a column tests false, so with no active selection the receiving warehouse
    // keeps its value.
    if (branch)
        Order.Ckbhto.set(branch.text());
    // Carries the new warehouse to the lines already entered; lines added later take it from the
    // header in SqlDetailNewRecord.
    if (SqlDetail->Active() && OrderLines.Ckbhto && DBGridQm1 && DBGridQm1->isVisible())
        ApplyToLines("Ckbhto", db::Variant(Order.Ckbhto.text()));
    TBillXSOrder::QmSelectBoxMasterSetTextAfter(Sender, Text);
}

void TBillPSRequisition::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TBillXSOrder::SqlDetailNewRecord(DataSet);
    if (OrderLines.Ckbhto)
        OrderLines.Ckbhto.set(Order.Ckbhto.text());
}

void TBillPSRequisition::SqlRagNewRecord(db::DataSet &DataSet)
{
    // A Rag row follows the warehouse of its line, not of the header, and gets it before the base
    // handler runs.
    if (OrderRag.Ckbhto)
        OrderRag.Ckbhto.set(OrderLines.Ckbhto.text());
    TBillXSOrder::SqlRagNewRecord(DataSet);
}

QString TBillPSRequisition::QmSelectBoxMasterGetWhereEx(QObject *Sender)
{
    const QString where = TBillXSOrder::QmSelectBoxMasterGetWhereEx(Sender);
    const QString own = Session().App.RgCkbh1;
    // A user without an own code sees the partners the base condition allows; otherwise the code
    // serves as a prefix, so its subordinate codes match as well.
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
    // Replenish looks the stock limits up by this code, so it can't be empty.
    if (Order.ItemBh.isEmpty())
        RaiseMsg(QStringLiteral("#QmBillData_ValidItembh"));
    const int answer = MsgBoxFmt(QStringLiteral("%s, 是否加入没有库存的货品？"), {ui::StripMnemonic(QmBtnAuto->text())},
                                 ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
    if (answer == ui::IDCANCEL)
        return;
    // Yes also takes goods the shipping warehouse lacks, No caps each quantity at what it holds,
    // and Cancel has already left with the bill untouched.
    Replenish(answer == ui::IDYES);
}

int TBillPSRequisition::Replenish(bool withoutStock)
{
    // 3. the branch's goods below their lower limit, with the branch's stock
    // and the shipping warehouse's
    TDataSetQm rows(nullptr, QStringLiteral("Replenish"));
    // The left joins keep goods that have no stock row; their null stock passes the condition and
    // counts as zero later. The lower limit is converted to the base unit first: a limit of 2 at a
    // rate of 12 is 24, so goods with 20 in stock are taken.
    OpenSQL(QStringLiteral("SELECT HpPrice.Ckbh, HpPrice.Hpbh, HpPrice.HpUnitName, HpdanEx.UnitRate, HpPrice.cksx, HpPrice.ckxx, vInvenMx.S_KCSL, Inv.S_KCSL as S_Inv")
                + QStringLiteral("\r\n") + QStringLiteral("FROM HpPrice") + QStringLiteral("\r\n")
                + QStringLiteral("INNER JOIN HpdanEx ON HpPrice.hpbh=HpdanEx.hpbh AND HpPrice.HpUnitName=HpdanEx.UnitName") + QStringLiteral("\r\n")
                + QStringLiteral("LEFT JOIN vInvenMx ON HpPrice.Ckbh=vInvenMx.Ckbh and HpPrice.Hpbh=vInvenMx.Hpbh") + QStringLiteral("\r\n")
                + QStringLiteral("LEFT JOIN vInvenMx Inv ON Inv.Hpbh=HpPrice.Hpbh and Inv.Ckbh=")
                + SQLQuote(Order.Ckbh.text())
                // The warehouse's quoted code ends the join: the condition starts on a line of its own.
                + QStringLiteral("\r\n") + QStringLiteral("WHERE HpPrice.Ckbh=:P1 and (HpdanEx.StopUse in (0,1,2,5)) and HpPrice.Ckxx>0 and (vInvenMx.S_KCSL< "
                                 "HpPrice.Ckxx*HpdanEx.UnitRate or vInvenMx.S_KCSL is null)"),
            {Order.ItemBh.text()}, &rows);
    int added = 0;
    ReplenishRow R;
    R.Bind(rows);
    billtables::XSOrderMx line;
    // The duplicate test in the loop reads the goods code through SclDetail, while new lines are
    // written through SqlDetail.
    line.Bind(*SclDetail);
    // 4.
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const double rate = R.UnitRate.num();
        // With an upper limit of 5, a rate of 12 and a branch stock of 20, the need is 60 - 20 =
        // 40. If the warehouse holds 30 and withoutStock is false, it drops to 30.
        double need = R.cksx.num() * rate - R.S_KCSL.num();
        const double held = R.S_Inv.num();
        if (!withoutStock && need > held)
            need = held;
        // Only whole units are ordered: 30 / 12 gives 2, not 2.5. A rate of zero skips the
        // division.
        const double q = std::trunc(rate != 0 ? need / rate : need);
        const QString hpbh = R.Hpbh.text();
        if ((!withoutStock && q <= 0)
            || AnyLine([&hpbh, &line](const db::DataSet &) { return line.Hpbh.text().compare(hpbh, Qt::CaseInsensitive) == 0; }))
            continue;
        SqlDetail->Append();
        // The goods code goes in first, as if typed; unit, rate and quantity follow, so that the
        // values of the stock limit stand over any the code brings with it.
        OrderLines.Hpbh->setText(hpbh);
        OrderLines.HpUnitName.setValue(R.HpUnitName.value());
        OrderLines.HpUnitRate.set(rate);
        OrderLines.S_SLUnit.set(q);
        SqlDetail->Post();
        ++added;
    }
    rows.Close();
    return added;
}
