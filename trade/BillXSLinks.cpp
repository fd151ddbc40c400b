// The sales delivery's lines from open sales order lines, open picking
// lines and unsettled consignment lines: each line keeps the keys of its
// source (its colour/size rows those of the order's), so that the server
// executes the source as the delivery posts. Lines linked or returned keep
// their goods; returned or settled lines stay.

#include "trade/BillXSFr.h"

#include "components/buttons/QmBtn.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmSession.h"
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
    // Order and picking lines pass through here; the consignment link is built without it and
    // counts in S_SL, not in S_SLUnit.
    link.measures = true;
    link.secondUnit = true;
    return link;
}

// The end date of the source goes where the line keeps it.
void takeEndDate(const db::DataSet &row, db::DataSet &line)
{
    // OrderEndDate wins when the line has both fields, and a line with neither is left alone. A
    // null date in the source does not overwrite what the line already holds.
    const db::Field *end = row.FindField(QStringLiteral("EndDate"));
    db::Field *to = line.FindField(QStringLiteral("OrderEndDate"));
    if (!to)
        to = line.FindField(QStringLiteral("LinkOrderEndDate"));
    if (end && to && !end->isNull())
        to->setValue(end->value());
}

// True only if the user did not ask for lines without quantity, the current goods are not flagged
// ISSil, and the line's BarcodeType is 9. A goods data set without the ISSil field counts as not
// flagged. It reads the engine's current goods and the current line, so both must already stand on
// the goods being linked.
bool quantityTaken(bool noQuantity, TBillXS &bill)
{
    const db::Field *serial = bill.Engine().CurrentGoods->FindField(QStringLiteral("ISSil"));
    return !noQuantity && !(serial && serial->asBoolean()) && bill.Lines.BarcodeType.integer() == 9;
}

}  // namespace

// The handlers capture this, so the form has to outlive the buttons and data sets that call them.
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

// Offers this customer's order lines where neither the order nor the line is ended and the order
// is not cancelled.
QString TBillXS::OrderLinkCondition() const
{
    QString where = QStringLiteral("XSOrder.ItemBh=%1 and XSOrder.RunCancel=0 and XSOrder.Runend=0 and XSOrderMx.MxRunEnd=0")
                        .arg(SQLQuote(Head.ItemBh.text()));
    // Unless users end orders by hand, a line must also have quantity left to deliver. With the
    // option, a fully delivered line is still offered until someone ends it. LinkOrderLines
    // applies the same option when it skips rows, so the two must change together.
    if (!Session().OptionBool(QStringLiteral("BillXSOrderRunendByUser")))
        where += QStringLiteral(" and ") + QStringLiteral("XSOrderMx.S_JHNotSL>0");
    // The warehouse is put in front after arg() has run, so a percent sign in its code is not
    // taken for a place marker.
    if (m_linkCkbh)
        where = QStringLiteral("XSOrder.Ckbh=") + SQLQuote(Head.Ckbh.text()) + QStringLiteral(" and ") + where;
    return where;
}

// A picking line is open while less of it was delivered than it holds, both
// in its unit (the executed quantity is kept in base units beside it).
QString TBillXS::PickLinkCondition() const
{
    // With 4 of 10 delivered the line is offered, with 10 of 10 it is not. LinkPickLines repeats
    // this comparison for each chosen row.
    QString where = QStringLiteral("XSPick.Runend=0 and XSPickMx.MxRunEnd<>1 and XSPickMx.S_JHSLUnit<XSPickMx.S_SlUnit and XSPick.ItemBh=%1")
                        .arg(SQLQuote(Head.ItemBh.text()));
    // For picking the warehouse is compared on the line, while OrderLinkCondition compares it on
    // the order's header.
    if (m_linkCkbh)
        where = QStringLiteral("XSPickMx.Ckbh=") + SQLQuote(Head.Ckbh.text()) + QStringLiteral(" and ") + where;
    return where;
}

QString TBillXS::XSBillLinkCondition() const
{
    // Both values go into one arg() call, which replaces the markers in a single pass, so a
    // customer code containing %2 stays as it is. The test is for not zero, so a negative
    // unsettled quantity is offered too.
    QString where = QStringLiteral("XS.BillNAID in (2021,2022,2026,2027) and XS.%1=%2 and XSMX.S_DepuUnf<>0")
                        .arg(QStringLiteral("ItemBh"), SQLQuote(Head.ItemBh.text()));
    // Forms whose object name starts with BillPSDepu, in upper or lower case, are offered received
    // bills only.
    if (objectName().startsWith(QLatin1String("BillPSDepu"), Qt::CaseInsensitive))
        where += QStringLiteral(" and ") + QStringLiteral("XS.IsReceive =1");
    return where;
}

namespace {

// The first source row with a memo wins: once BZ_XS is filled, by the user or by an earlier row,
// later rows leave it alone.
void takeMemo(const billtables::XS &header, const db::DataSet &row, const char *from)
{
    const db::Field *memo = row.FindField(QLatin1String(from));
    if (memo && !memo->asString().isEmpty() && header.BZ_XS.isEmpty())
        header.BZ_XS.setValue(memo->value());
}

}  // namespace

// Takes the header from the source first, then lets AppendLines turn the chosen rows into delivery
// lines by the rules in link. The header has to come before the lines, because IsEmpty tells
// whether the delivery had lines before this link.
int TBillXS::LinkOrderLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity)
{
    TDataSetQm &M = *SqlMaster;
    billlink::TakeHeader(M, rows, SqlDetail->IsEmpty(), {"Ywbh", "SaleType", "Notecode"}, {"Fkfs", "Address", "Lxr", "SJ", "Tel", "Fax"});
    // The handles read whichever row the data set stands on, so the callbacks below see the row
    // being linked. They hold source by reference, and it must live until AppendLines returns.
    const billlink::SourceLine source(rows);
    // Only a ZK of zero is replaced; a value already given on the delivery stays.
    if (Head.ZK && Head.ZK.num() == 0 && source.ZK && !rows.IsEmpty())
        Head.ZK.setValue(source.ZK.value());
    const bool same = Session().OptionBool(QStringLiteral("BillXsOrderLinkSame"));
    const bool byUser = Session().OptionBool(QStringLiteral("BillXSOrderRunendByUser"));
    const bool goodsPrice = Session().OptionBool(QStringLiteral("BillXsOrderLoadD_sj0"));
    // A pair names the source field and then the line field; a single name serves for both. The
    // ordered quantity S_SL is thus kept as S_OrderSL, while the line's own quantity is what is
    // still open: 10 ordered and 4 delivered give 6.
    billlink::Link link = withMeasures({
        "XSSelectOrder",
        {{"IdenGuid", "JHOrderID"}, {"BillNo", "JHOrderNo"}, {"UseNo", "JHOrderUseno"}, {"KhOrderBillNO"}},
        {{"Scpc"}, {"Scpc2"}, {"Gifts"}, {"LinkFileName"}, {"S_SL", "S_OrderSL"}, {"S_SLText"}},
        "BZ_XSOrderMx",
        "BZ_XSMX",
        "S_SLUnit",
        // What the order line still has open, in its unit.
        [&source](const db::DataSet &) { return source.S_SLUnit.num() - source.S_JHSLUnit.num(); },
        [&](const db::DataSet &row) {
            // Returning true skips the row. Without the option, an order line already linked in
            // this delivery is not added twice.
            if (!same && billlink::AnyLineHolds(*SclDetail, "JHOrderID", source.IdenGuid.text()))
                return true;
            // Taken after the duplicate test, so a row that is already linked does not touch the
            // header memo.
            takeMemo(Head, row, "BZ_XSOrder");
            // An ended line is always skipped. One with nothing left to deliver is skipped only
            // when users do not end orders by hand, as in OrderLinkCondition.
            return source.MXRUNEND.flag() || (!byUser && source.S_JHNotSL.num() <= 0);
        },
        "JHOrderUseno",
    });
    // With BillXsOrderLoadD_sj0 on, the line does not take the order's price, and the order's tax
    // rate stays behind with it.
    link.takesPrice = !goodsPrice;
    if (!goodsPrice)
        link.values.push_back({"TaxRate"});
    link.finish = [this](const db::DataSet &row, db::DataSet &line, bool noQty) {
        takeEndDate(row, line);
        // Goods kept in colours and sizes, or by serial numbers, come without a quantity.
        if (!quantityTaken(noQty, *this))
            Lines.S_SLUnit.set(0);
    };
    const int n = billlink::AppendLines(*this, rows, chosen, link, noQuantity);
    // The last line can still be in insert or edit state here; posting it stores it before
    // linkCommand refreshes the form.
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    return n;
}

// Works like LinkOrderLines, but each line keeps two sets of keys: those of the picking line and
// those of the order behind it. Through the order number, LockLinkedLineColumns then treats it as
// an ordered line as well.
int TBillXS::LinkPickLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity)
{
    TDataSetQm &M = *SqlMaster;
    billlink::TakeHeader(M, rows, SqlDetail->IsEmpty(), {"Ywbh", "SaleType", "Notecode"}, {"Address", "Lxr", "SJ", "Tel", "Fax"});
    const billlink::SourceLine source(rows);
    const bool same = Session().OptionBool(QStringLiteral("BillXsOrderLinkSame"));
    const bool goodsPrice = Session().OptionBool(QStringLiteral("BillXsOrderLoadD_sj0"));
    billlink::Link link = withMeasures({
        "XSSelectPick",
        {{"LinkOrderGuid", "JHOrderID"}, {"LinkOrderNo", "JHOrderNo"}, {"LinkOrderUseno", "JHOrderUseno"}, {"KhOrderBillNO"},
         {"BillNo", "LinkPickNo"}, {"IdenGuid", "LinkPickGuid"}},
        {{"Gifts"}, {"Scpc"}, {"Scpc2"}, {"LinkFileName"}, {"S_OrderSL"}},
        "BZ_XSPickMx",
        "BZ_XSMX",
        "S_SLUnit",
        [&source](const db::DataSet &) { return source.S_SLUnit.num() - source.S_JHSLUnit.num(); },
        [&](const db::DataSet &row) {
            // The test is on the picking line's key, not the order's, so two picking lines of one
            // order line can both be linked.
            if (!same && billlink::AnyLineHolds(*SclDetail, "LinkPickGuid", source.IdenGuid.text()))
                return true;
            takeMemo(Head, row, "BZ_XSPick");
            return source.MXRUNEND.flag() || source.S_JHSLUnit.num() >= source.S_SLUnit.num();
        },
        nullptr,
    });
    link.takesPrice = !goodsPrice;
    if (!goodsPrice)
        link.values.push_back({"TaxRate"});
    // The amount is copied only while nothing was delivered, because it belongs to the whole
    // picking line. With 5 picked and none delivered it fits the 5 on the new line; after 2 were
    // delivered it would be too much for the remaining 3.
    link.finish = [this, &source](const db::DataSet &row, db::DataSet &line, bool noQty) {
        takeEndDate(row, line);
        // A colour/size line that has a quantity takes the amount of a
        // picking line nothing was delivered of yet.
        if (!noQty && !quantityTaken(noQty, *this) && source.S_JHSL.num() == 0 && Lines.S_SLUnit.num() > 0)
            Lines.J_JE.setValue(source.J_JE.value());
    };
    const int n = billlink::AppendLines(*this, rows, chosen, link, noQuantity);
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    return n;
}

int TBillXS::LinkXSBillLines(db::DataSet &rows, const std::vector<db::Bookmark> &chosen, bool noQuantity)
{
    TDataSetQm &M = *SqlMaster;
    // Passes false whether or not the delivery has lines, and asks for SaleType alone.
    billlink::TakeHeader(M, rows, false, {"SaleType"}, {});
    const billlink::SourceLine source(rows);
    billlink::Link link{
        "XSTHSELECTXS",
        {{"BillNo", "LinkXSBillNo"}, {"IdenGuid", "LinkXSBillGuid"}, {"KhOrderBillNo"}, {"JHOrderNo"}, {"JHOrderUseNo", "JHOrderUseno"},
         {"JHOrderID"}},
        {{"Gifts"}, {"Scpc"}, {"Scpc2"}, {"SCDate"}, {"BZDate"}, {"HpWeight"}, {"TaxRate"}},
        "BZ_XSMX",
        "BZ_XSMX",
        "S_SL",
        // What of the consignment line is not settled yet, in base units.
        [&source](const db::DataSet &) { return source.S_DepuUnf.num(); },
        [this, &source](const db::DataSet &) {
            // Here BillXsOrderLinkSame plays no part: a consignment line can stand only once in
            // the delivery, and a settled one is skipped.
            return billlink::AnyLineHolds(*SclDetail, "LinkXSBillGuid", source.IdenGuid.text()) || source.S_DepuUnf.num() == 0;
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
    // All three link conditions filter by the customer, so there is nothing sensible to offer
    // before one is entered.
    if (bill.Head.ItemBh.isEmpty())
        RaiseMsg(QStringLiteral("#BillXS1"));
    // Only the data set's name is filled in for the dialog; the field pairs and callbacks are
    // built later, in the method that take calls.
    const billlink::Link offered{dataSet, {}, {}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    TSelectForm *dialog = billlink::ChooseRows(sender, offered, condition);
    if (!dialog)
        return;
    // A dialog without this check box counts as not ticked.
    auto *noQty = dialog->findChild<QCheckBox *>(QStringLiteral("DBCheckBoxQtyNot"));
    // The rows are read from the dialog's own data set, so the dialog must not be deleted before
    // take returns.
    take(*dialog->SqlItem, billlink::Chosen(*dialog), noQty && noQty->isChecked());
    // A dialog still on screen is kept for further choices; only a closed one is deleted.
    if (!dialog->isVisible())
        delete dialog;
    bill.SqlDetailAfterScroll(*bill.SqlDetail);
    bill.QmEventUpdateState(&bill);
}

}  // namespace

void TBillXS::QmBtnLinkOrderClick(QObject *Sender)
{
    // The data set name stands here for the dialog and again in LinkOrderLines for the lines;
    // change both together.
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
    // The order's own colour/size row is found by order line, colour and size. This waits until
    // the row is posted, since the colour and size are entered only after the row is created.
    billlink::FindRagSource(*this, "SELECT IdenGuid FROM XSOrderRag Where BillMxGuid=:P1 and Colorbh=:P2 and Sizebh=:P3", "JHOrderID");
}

void TBillXS::SqlRagCrossQmRagEditGetColorSize(const QString &ColorGroup, const QString &)
{
    const QString orderNo = Lines.JHOrderNo.text();
    // A line without an order number keeps the lists it already has.
    if (orderNo.isEmpty())
        return;
    const QString line = Lines.JHOrderID.text();
    // The sizes and the colours the order line was ordered in.
    if (!Session().OptionBool(QStringLiteral("DBCheckBoxRagGetAllSize")))
        OpenSQL(QStringLiteral("SELECT distinct XSOrderRag.Sizebh,HPSizeGroupEx.SizeName  From XSOrderRag") + QStringLiteral("\r\n")
                    + QStringLiteral("INNER JOIN Hpdan ON Hpdan.Hpbh=XSOrderRag.Hpbh") + QStringLiteral("\r\n")
                    + QStringLiteral("INNER JOIN HPSizeGroupEx ON HPSizeGroupEx.GroupBh=Hpdan.SizeGroup and HPSizeGroupEx.SizeBh=XSOrderRag.SizeBh")
                    + QStringLiteral("\r\n") + QStringLiteral("Where XSOrderRag.BillMxGuid=:P1"),
                {line}, SourceSizes);
    // The values go by parameter number, not by place in the text: P1 is the order line although
    // P2 appears first. An order line of 3 colours in 4 sizes can have 12 rows, which distinct
    // brings down to 3. ColID is selected because SQL Server wants the sort column of a distinct
    // query in its list.
    OpenSQL(QStringLiteral("SELECT distinct HPColorGroupEx.Colorbh, HPColorGroupEx.ColorName, '' AS Colorbh2, HPColorGroupEx.ColID From XSOrderRag")
                + QStringLiteral("\r\n")
                + QStringLiteral("INNER JOIN HPColorGroupEx ON HPColorGroupEx.ColorBh=XSOrderRag.ColorBh and HPColorGroupEx.GroupBh=:P2")
                + QStringLiteral("\r\n") + QStringLiteral("Where XSOrderRag.BillMxGuid=:P1 Order by HPColorGroupEx.ColId"),
            {line, ColorGroup}, SourceColours);
}

void TBillXS::LockLinkedLineColumns()
{
    if (!SqlDetail->Active() || !DBGridQm1)
        return;
    // Columns that the user's rights make read-only. Since lock also unlocks, each call below has
    // to include this test, or moving to an unlinked line would open a forbidden column.
    auto listed = [this](const char *f) { return FPower && InSemicolonList(FPower->acReadOnlyMx, QLatin1String(f)); };
    auto lock = [this](const char *f, bool readOnly) {
        if (LineColumn(QLatin1String(f)))
            SetLineColumnReadOnly(QLatin1String(f), readOnly);
    };
    const bool ordered = !Lines.JHOrderNo.isEmpty();
    const bool picked = !Lines.LinkPickNo.isEmpty();
    const bool returned = Lines.S_THSL.num() != 0;
    // Without the option the price and amount columns are not touched at all, neither locked nor
    // opened.
    if (Session().OptionBool(QStringLiteral("QmBillXSLinkOrderPrice")))
        for (const char *f : {"D_DJ", "D_DJTax", "D_DJZK", "J_JE", "J_JEZK"})
            lock(f, ordered || picked || listed(f));
    for (const char *f : {"KhOrderBillNo", "Hpbh"})
        lock(f, ordered || returned || listed(f));
    // The unit is also locked where MultiUnit is off, linked or not.
    lock("HpUnitName", ordered || returned || !Session().OptionBool(QStringLiteral("MultiUnit")) || listed("HpUnitName"));
    // An order link leaves these two open; only a returned quantity locks them.
    for (const char *f : {"Scpc", "Scpc2"})
        lock(f, returned || listed(f));
}

void TBillXS::QmBtnDeleteClick(QObject *Sender)
{
    // Checked before the base class deletes, for the line's returned or settled quantity refers to
    // documents that build on it.
    if (SqlDetail->Active() && !SqlDetail->IsEmpty()
        && (Lines.S_THSL.num() != 0 || Lines.S_DepuFin.num() != 0))
        RaiseMsgFmt(QStringLiteral("TRI_U_XSMX_1"), {Lines.Hpbh.text()});
    TQmBillStock::QmBtnDeleteClick(Sender);
}
