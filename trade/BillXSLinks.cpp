// The sales delivery's lines from open sales order lines, open picking
// lines and unsettled consignment lines: each line keeps the keys of its
// source (its colour/size rows those of the order's), so that the server
// executes the source as the delivery posts. Lines linked or returned keep
// their goods; returned or settled lines stay.

#include "trade/BillXSFr.h"

#include "components/buttons/QmBtn.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtilsText.h"
#include "documents/RagCross.h"
#include "trade/BillLineLink.h"

#include <QCheckBox>

namespace {

// The measures, their derived columns by option, and the second unit.
billlink::Link withMeasures(billlink::Link link)
{
    link.measures = true;
    link.secondUnit = true;
    return link;
}

// The end date of the source goes where the line keeps it.
void takeEndDate(const db::DataSet &row, db::DataSet &line)
{
    const db::Field *end = row.FindField(QStringLiteral("EndDate"));
    db::Field *to = line.FindField(QStringLiteral("OrderEndDate"));
    if (!to)
        to = line.FindField(QStringLiteral("LinkOrderEndDate"));
    if (end && to && !end->isNull())
        to->setValue(end->value());
}

bool quantityTaken(const db::DataSet &line, bool noQuantity, TQmBillBase &bill)
{
    const db::Field *serial = bill.Engine().CurrentGoods->FindField(QStringLiteral("ISSil"));
    return !noQuantity && !(serial && serial->asBoolean()) && line.FieldByName(QStringLiteral("BarcodeType")).asInteger() == 9;
}

}  // namespace

void TBillXS::bindLinkCommands()
{
    QmBtnLinkOrder->OnClick = [this](QObject *s) { QmBtnLinkOrderClick(s); };
    QmBtnLinkXSPick->OnClick = [this](QObject *s) { QmBtnLinkXSPickClick(s); };
    QmBtnLinkXSBill->OnClick = [this](QObject *s) { QmBtnLinkXSBillClick(s); };
    SqlRag->BeforePost = [this](db::DataSet &ds) { SqlRagBeforePost(ds); };
    SqlRagCross->QmRagEditGetColorSize = [this](const QString &color, const QString &size) {
        SqlRagCrossQmRagEditGetColorSize(color, size);
    };
}

QString TBillXS::OrderLinkCondition() const
{
    QString where = QStringLiteral("XSOrder.ItemBh=%1 and XSOrder.RunCancel=0 and XSOrder.Runend=0 and XSOrderMx.MxRunEnd=0")
                        .arg(SQLQuote(SqlMaster->GetFieldValue(QStringLiteral("ItemBh")).toString()));
    if (!GetOptionBool(QStringLiteral("BillXSOrderRunendByUser")))
        where += QStringLiteral(" and ") + QStringLiteral("XSOrderMx.S_JHNotSL>0");
    if (m_linkCkbh)
        where = QStringLiteral("XSOrder.Ckbh=") + SQLQuote(SqlMaster->GetFieldValue(QStringLiteral("Ckbh")).toString()) + QStringLiteral(" and ") + where;
    return where;
}

// A picking line is open while less of it was delivered than it holds, both
// in its unit (the executed quantity is kept in base units beside it).
QString TBillXS::PickLinkCondition() const
{
    QString where = QStringLiteral("XSPick.Runend=0 and XSPickMx.MxRunEnd<>1 and XSPickMx.S_JHSLUnit<XSPickMx.S_SlUnit and XSPick.ItemBh=%1")
                        .arg(SQLQuote(SqlMaster->GetFieldValue(QStringLiteral("ItemBh")).toString()));
    if (m_linkCkbh)
        where = QStringLiteral("XSPickMx.Ckbh=") + SQLQuote(SqlMaster->GetFieldValue(QStringLiteral("Ckbh")).toString()) + QStringLiteral(" and ") + where;
    return where;
}

QString TBillXS::XSBillLinkCondition() const
{
    QString where = QStringLiteral("XS.BillNAID in (2021,2022,2026,2027) and XS.%1=%2 and XSMX.S_DepuUnf<>0")
                        .arg(QStringLiteral("ItemBh"), SQLQuote(SqlMaster->GetFieldValue(QStringLiteral("ItemBh")).toString()));
    if (objectName().startsWith(QLatin1String("BillPSDepu"), Qt::CaseInsensitive))
        where += QStringLiteral(" and ") + QStringLiteral("XS.IsReceive =1");
    return where;
}

namespace {

// The header takes from the dialog's current row what it lacks: Always
// fields when empty, and Contact fields while the bill has no line.
void takeHeader(TDataSetQm &header, const db::DataSet &row, bool noLines, std::initializer_list<const char *> always,
                std::initializer_list<const char *> contact)
{
    if (row.IsEmpty())
        return;
    if (header.State() == db::DataSetState::Browse)
        header.Edit();
    auto fill = [&](const char *field) {
        db::Field *f = header.FindField(QLatin1String(field));
        const db::Field *r = row.FindField(QLatin1String(field));
        if (f && r && f->asString().isEmpty() && !r->asString().isEmpty())
            f->setValue(r->value());
    };
    for (const char *f : always)
        fill(f);
    if (noLines)
        for (const char *f : contact)
            fill(f);
}

void takeMemo(TDataSetQm &header, const db::DataSet &row, const char *from)
{
    const db::Field *memo = row.FindField(QLatin1String(from));
    if (memo && !memo->asString().isEmpty() && header.GetFieldValue(QStringLiteral("BZ_XS")).toString().isEmpty())
        header.FieldByName(QStringLiteral("BZ_XS")).setValue(memo->value());
}

}  // namespace

int TBillXS::LinkOrderLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity)
{
    TDataSetQm &M = *SqlMaster;
    takeHeader(M, rows, SqlDetail->IsEmpty(), {"Ywbh", "SaleType", "Notecode"}, {"Fkfs", "Address", "Lxr", "SJ", "Tel", "Fax"});
    if (db::Field *zk = M.FindField(QStringLiteral("ZK")); zk && zk->asFloat() == 0 && rows.FindField(QStringLiteral("ZK")) && !rows.IsEmpty())
        zk->setValue(rows.FieldByName(QStringLiteral("ZK")).value());
    const bool same = GetOptionBool(QStringLiteral("BillXsOrderLinkSame"));
    const bool byUser = GetOptionBool(QStringLiteral("BillXSOrderRunendByUser"));
    const bool goodsPrice = GetOptionBool(QStringLiteral("BillXsOrderLoadD_sj0"));
    billlink::Link link = withMeasures({
        "XSSelectOrder",
        {{"IdenGuid", "JHOrderID"}, {"BillNo", "JHOrderNo"}, {"UseNo", "JHOrderUseno"}, {"KhOrderBillNO"}},
        {{"Scpc"}, {"Scpc2"}, {"Gifts"}, {"LinkFileName"}, {"S_SL", "S_OrderSL"}, {"S_SLText"}},
        "BZ_XSOrderMx",
        "BZ_XSMX",
        "S_SLUnit",
        // What the order line still has open, in its unit.
        [](const db::DataSet &row) {
            return row.FieldByName(QStringLiteral("S_SLUnit")).asFloat() - row.FieldByName(QStringLiteral("S_JHSLUnit")).asFloat();
        },
        [&](const db::DataSet &row) {
            if (!same && billlink::AnyLineHolds(*SclDetail, "JHOrderID", row.FieldByName(QStringLiteral("IdenGuid")).asString()))
                return true;
            takeMemo(M, row, "BZ_XSOrder");
            return row.FieldByName(QStringLiteral("MXRUNEND")).asBoolean() || (!byUser && row.FieldByName(QStringLiteral("S_JHNotSL")).asFloat() <= 0);
        },
        "JHOrderUseno",
    });
    link.takesPrice = !goodsPrice;
    if (!goodsPrice)
        link.values.push_back({"TaxRate"});
    link.finish = [this](const db::DataSet &row, db::DataSet &line, bool noQty) {
        takeEndDate(row, line);
        // Goods kept in colours and sizes, or by serial numbers, come without a quantity.
        if (!quantityTaken(line, noQty, *this))
            line.FieldByName(QStringLiteral("S_SLUnit")).setValue(0);
    };
    const int n = billlink::AppendLines(*this, rows, chosen, link, noQuantity);
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    return n;
}

int TBillXS::LinkPickLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity)
{
    TDataSetQm &M = *SqlMaster;
    takeHeader(M, rows, SqlDetail->IsEmpty(), {"Ywbh", "SaleType", "Notecode"}, {"Address", "Lxr", "SJ", "Tel", "Fax"});
    const bool same = GetOptionBool(QStringLiteral("BillXsOrderLinkSame"));
    const bool goodsPrice = GetOptionBool(QStringLiteral("BillXsOrderLoadD_sj0"));
    billlink::Link link = withMeasures({
        "XSSelectPick",
        {{"LinkOrderGuid", "JHOrderID"}, {"LinkOrderNo", "JHOrderNo"}, {"LinkOrderUseno", "JHOrderUseno"}, {"KhOrderBillNO"},
         {"BillNo", "LinkPickNo"}, {"IdenGuid", "LinkPickGuid"}},
        {{"Gifts"}, {"Scpc"}, {"Scpc2"}, {"LinkFileName"}, {"S_OrderSL"}},
        "BZ_XSPickMx",
        "BZ_XSMX",
        "S_SLUnit",
        [](const db::DataSet &row) {
            return row.FieldByName(QStringLiteral("S_SLUnit")).asFloat() - row.FieldByName(QStringLiteral("S_JHSLUnit")).asFloat();
        },
        [&](const db::DataSet &row) {
            if (!same && billlink::AnyLineHolds(*SclDetail, "LinkPickGuid", row.FieldByName(QStringLiteral("IdenGuid")).asString()))
                return true;
            takeMemo(M, row, "BZ_XSPick");
            return row.FieldByName(QStringLiteral("MXRUNEND")).asBoolean()
                   || row.FieldByName(QStringLiteral("S_JHSLUnit")).asFloat() >= row.FieldByName(QStringLiteral("S_SLUnit")).asFloat();
        },
        nullptr,
    });
    link.takesPrice = !goodsPrice;
    if (!goodsPrice)
        link.values.push_back({"TaxRate"});
    link.finish = [this](const db::DataSet &row, db::DataSet &line, bool noQty) {
        takeEndDate(row, line);
        // A colour/size line that has a quantity takes the amount of a
        // picking line nothing was delivered of yet.
        if (!noQty && !quantityTaken(line, noQty, *this) && row.FieldByName(QStringLiteral("S_JHSL")).asFloat() == 0
            && line.FieldByName(QStringLiteral("S_SLUnit")).asFloat() > 0)
            line.FieldByName(QStringLiteral("J_JE")).setValue(row.FieldByName(QStringLiteral("J_JE")).value());
    };
    const int n = billlink::AppendLines(*this, rows, chosen, link, noQuantity);
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    return n;
}

int TBillXS::LinkXSBillLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity)
{
    TDataSetQm &M = *SqlMaster;
    takeHeader(M, rows, false, {"SaleType"}, {});
    billlink::Link link{
        "XSTHSELECTXS",
        {{"BillNo", "LinkXSBillNo"}, {"IdenGuid", "LinkXSBillGuid"}, {"KhOrderBillNo"}, {"JHOrderNo"}, {"JHOrderUseNo", "JHOrderUseno"},
         {"JHOrderID"}},
        {{"Gifts"}, {"Scpc"}, {"Scpc2"}, {"SCDate"}, {"BZDate"}, {"HpWeight"}, {"TaxRate"}},
        "BZ_XSMX",
        "BZ_XSMX",
        "S_SL",
        // What of the consignment line is not settled yet, in base units.
        [](const db::DataSet &row) { return row.FieldByName(QStringLiteral("S_DepuUnf")).asFloat(); },
        [this](const db::DataSet &row) {
            return billlink::AnyLineHolds(*SclDetail, "LinkXSBillGuid", row.FieldByName(QStringLiteral("IdenGuid")).asString())
                   || row.FieldByName(QStringLiteral("S_DepuUnf")).asFloat() == 0;
        },
        nullptr,
    };
    return billlink::AppendLines(*this, rows, chosen, link, noQuantity);
}

namespace {

// The common course of a link command: the customer first, the dialog of the
// link's data set, the chosen rows into lines.
template<class Take>
void linkCommand(TBillXS &bill, QObject *sender, const char *dataSet, const QString &condition, Take take)
{
    if (bill.SqlMaster->GetFieldValue(QStringLiteral("ItemBh")).toString().isEmpty())
        RaiseMsg(QStringLiteral("#BillXS1"));
    const billlink::Link offered{dataSet, {}, {}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    TSelectForm *dialog = billlink::ChooseRows(sender, offered, condition);
    if (!dialog)
        return;
    auto *noQty = dialog->findChild<QCheckBox *>(QStringLiteral("DBCheckBoxQtyNot"));
    take(*dialog->SqlItem, billlink::Chosen(*dialog), noQty && noQty->isChecked());
    if (!dialog->isVisible())
        delete dialog;
    bill.SqlDetailAfterScroll(*bill.SqlDetail);
    bill.QmEventUpdateState(&bill);
}

}  // namespace

void TBillXS::QmBtnLinkOrderClick(QObject *Sender)
{
    linkCommand(*this, Sender, "XSSelectOrder", OrderLinkCondition(),
                [this](db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQty) { LinkOrderLines(rows, chosen, noQty); });
}

void TBillXS::QmBtnLinkXSPickClick(QObject *Sender)
{
    linkCommand(*this, Sender, "XSSelectPick", PickLinkCondition(),
                [this](db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQty) { LinkPickLines(rows, chosen, noQty); });
}

void TBillXS::QmBtnLinkXSBillClick(QObject *Sender)
{
    linkCommand(*this, Sender, "XSTHSELECTXS", XSBillLinkCondition(),
                [this](db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQty) { LinkXSBillLines(rows, chosen, noQty); });
}

void TBillXS::SqlRagNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlRagNewRecord(DataSet);
    billlink::NewRagRow(*this, "JHOrderNo", "JHOrderID");
}

void TBillXS::SqlRagBeforePost(db::DataSet &)
{
    billlink::FindRagSource(*this, "SELECT IdenGuid FROM XSOrderRag Where BillMxGuid=:P1 and Colorbh=:P2 and Sizebh=:P3", "JHOrderID");
}

void TBillXS::SqlRagCrossQmRagEditGetColorSize(const QString &ColorGroup, const QString &)
{
    const QString orderNo = SqlDetail->GetFieldValue(QStringLiteral("JHOrderNo")).toString();
    if (orderNo.isEmpty())
        return;
    const QString line = SqlDetail->GetFieldValue(QStringLiteral("JHOrderID")).toString();
    // The sizes and the colours the order line was ordered in.
    if (!GetOptionBool(QStringLiteral("DBCheckBoxRagGetAllSize")))
        OpenSQL(QStringLiteral("SELECT distinct XSOrderRag.Sizebh,HPSizeGroupEx.SizeName  From XSOrderRag") + QStringLiteral("\r\n")
                    + QStringLiteral("INNER JOIN Hpdan ON Hpdan.Hpbh=XSOrderRag.Hpbh") + QStringLiteral("\r\n")
                    + QStringLiteral("INNER JOIN HPSizeGroupEx ON HPSizeGroupEx.GroupBh=Hpdan.SizeGroup and HPSizeGroupEx.SizeBh=XSOrderRag.SizeBh")
                    + QStringLiteral("\r\n") + QStringLiteral("Where XSOrderRag.BillMxGuid=:P1"),
                {line}, SQLDataSets[1]);
    OpenSQL(QStringLiteral("SELECT distinct HPColorGroupEx.Colorbh, HPColorGroupEx.ColorName, '' AS Colorbh2, HPColorGroupEx.ColID From XSOrderRag")
                + QStringLiteral("\r\n")
                + QStringLiteral("INNER JOIN HPColorGroupEx ON HPColorGroupEx.ColorBh=XSOrderRag.ColorBh and HPColorGroupEx.GroupBh=:P2")
                + QStringLiteral("\r\n") + QStringLiteral("Where XSOrderRag.BillMxGuid=:P1 Order by HPColorGroupEx.ColId"),
            {line, ColorGroup}, SQLDataSets[2]);
}

void TBillXS::LockLinkedLineColumns()
{
    if (!SqlDetail->Active() || !DBGridQm1)
        return;
    auto listed = [this](const char *f) { return FPower && InSemicolonList(FPower->acReadOnlyMx, QLatin1String(f)); };
    auto lock = [this](const char *f, bool readOnly) {
        if (LineColumn(QLatin1String(f)))
            SetLineColumnReadOnly(QLatin1String(f), readOnly);
    };
    const bool ordered = !SqlDetail->GetFieldValue(QStringLiteral("JHOrderNo")).toString().isEmpty();
    const bool picked = !SqlDetail->GetFieldValue(QStringLiteral("LinkPickNo")).toString().isEmpty();
    const bool returned = SqlDetail->GetFieldValue(QStringLiteral("S_THSL")).toDouble() != 0;
    if (GetOptionBool(QStringLiteral("QmBillXSLinkOrderPrice")))
        for (const char *f : {"D_DJ", "D_DJTax", "D_DJZK", "J_JE", "J_JEZK"})
            lock(f, ordered || picked || listed(f));
    for (const char *f : {"KhOrderBillNo", "Hpbh"})
        lock(f, ordered || returned || listed(f));
    lock("HpUnitName", ordered || returned || !GetOptionBool(QStringLiteral("MultiUnit")) || listed("HpUnitName"));
    for (const char *f : {"Scpc", "Scpc2"})
        lock(f, returned || listed(f));
}

void TBillXS::QmBtnDeleteClick(QObject *Sender)
{
    if (SqlDetail->Active() && !SqlDetail->IsEmpty()
        && (SqlDetail->GetFieldValue(QStringLiteral("S_THSL")).toDouble() != 0 || SqlDetail->GetFieldValue(QStringLiteral("S_DepuFin")).toDouble() != 0))
        RaiseMsgFmt(QStringLiteral("TRI_U_XSMX_1"), {SqlDetail->GetFieldValue(QStringLiteral("Hpbh")).toString()});
    TQmBillStock::QmBtnDeleteClick(Sender);
}
