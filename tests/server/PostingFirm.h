/*
 * Provides the known data, the bill builders and the readings that posting tests are made of.
 * PostingSuite starts the server with addTestFirm, which writes goods, partners and opening stock;
 * a test then sets a kind's level, saves bills from the builders and compares what read returns
 * for its probes. Fixed keys hold this together: a builder puts one on a bill or line, a later
 * bill names it as its link, and a probe's SQL finds the row by it. Since the keys repeat, a
 * linked bill has to be removed before another with the same key is saved.
 */
#pragma once
// The firm the posting tests work on and the figures they watch: the suite's
// own goods, partners and stock on a real larksrv, so that every figure is
// known, and the bills they save, built as the bill windows build them.

#include "BillClient.h"

#include "platform/remote/RemoteTestSupport.h"
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"
#include "support/ServerSuite.h"

#include <cstring>

namespace postingtest {

using larktest::Bill;
using larktest::BillClient;
using larktest::newBill;
using larktest::Values;

// Fixed keys of the lines later bills link to.
inline const QString kOrderLine = QStringLiteral("{0A000000-0000-0000-0000-000000000001}");
inline const QString kQuoteLine = QStringLiteral("{0A000000-0000-0000-0000-000000000002}");
inline const QString kSaleLine = QStringLiteral("{0A000000-0000-0000-0000-000000000003}");
inline const QString kReceiptLine = QStringLiteral("{0A000000-0000-0000-0000-000000000004}");
// This key and the next belong to whole bills, the four above to lines: in the cases, payments
// name a bill in JHNOID, while goods lines name the line they follow.
inline const QString kSaleBill = QStringLiteral("{0A000000-0000-0000-0000-0000000000B1}");
inline const QString kReceiptBill = QStringLiteral("{0A000000-0000-0000-0000-0000000000B2}");

// The figures a case watches.
struct Probe {
    const char *name;
    // Has to yield a single number, because read fetches it through BillClient::number.
    const char *sql;
};
// Adds up the article's rows in the warehouse, and coalesce makes it 0 when there are none, so the
// figure can be read before the first movement.
inline const Probe kStock{"stock TP01@CK01", "SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TP01'"};
inline const Probe kValue{"value TP01@CK01", "SELECT coalesce(sum(J_KCJE), 0) FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TP01'"};
// An average price cannot be added up over rows like a quantity, so this picks one row by its
// Scpc.
inline const Probe kCost{"cost TP01@CK01", "SELECT Cost_Price FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TP01' AND Scpc = ''"};
inline const Probe kStock2{"stock TP01@CK02", "SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Ckbh = 'CK02' AND Hpbh = 'TP01'"};
inline const Probe kValue2{"value TP01@CK02", "SELECT coalesce(sum(J_KCJE), 0) FROM Inventory WHERE Ckbh = 'CK02' AND Hpbh = 'TP01'"};
inline const Probe kRag{"black S of TR01@CK01",
                 "SELECT coalesce(sum(S_KCSL), 0) FROM InventoryRag WHERE Ckbh = 'CK01' AND Hpbh = 'TR01' "
                 "AND ColorBh = '01' AND SizeBh = 'S'"};
inline const Probe kRag2{"black S of TR01@CK02",
                  "SELECT coalesce(sum(S_KCSL), 0) FROM InventoryRag WHERE Ckbh = 'CK02' AND Hpbh = 'TR01' "
                  "AND ColorBh = '01' AND SizeBh = 'S'"};
inline const Probe kRagStock{"stock TR01@CK01", "SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TR01'"};
// Counts rows instead of adding quantities: the serial number gives 1 while it is in CK01 with
// InvState 0, and no longer counts once it is sold or moved to CK02.
inline const Probe kSilA{"SN-A in CK01", "SELECT COUNT(*) FROM InvenSil WHERE Hpbh = 'TS01' AND Barcode1 = 'SN-A' AND Ckbh = 'CK01' AND InvState = 0"};
inline const Probe kSilA2{"SN-A in CK02", "SELECT COUNT(*) FROM InvenSil WHERE Hpbh = 'TS01' AND Barcode1 = 'SN-A' AND Ckbh = 'CK02' AND InvState = 0"};
inline const Probe kSilNew{"SN-N in CK01", "SELECT COUNT(*) FROM InvenSil WHERE Hpbh = 'TS01' AND Barcode1 = 'SN-N' AND Ckbh = 'CK01' AND InvState = 0"};
inline const Probe kSilStock{"stock TS01@CK01", "SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TS01'"};
inline const Probe kMaterial{"stock TM01@CK01", "SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TM01'"};
inline const Probe kMaterialValue{"value TM01@CK01", "SELECT coalesce(sum(J_KCJE), 0) FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TM01'"};
inline const Probe kProduct{"stock TA01@CK02", "SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Ckbh = 'CK02' AND Hpbh = 'TA01'"};
inline const Probe kProductValue{"value TA01@CK02", "SELECT coalesce(sum(J_KCJE), 0) FROM Inventory WHERE Ckbh = 'CK02' AND Hpbh = 'TA01'"};
// Rows without stock are passed over, so a price left on an emptied row does not count and the
// figure is 0 again once the assembly is taken back.
inline const Probe kProductCost{"cost TA01@CK02", "SELECT coalesce(max(CASE WHEN S_KCSL > 0 THEN Cost_Price END), 0) FROM Inventory WHERE Ckbh = 'CK02' AND Hpbh = 'TA01'"};
inline const Probe kPart{"stock TM01@CK02", "SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Ckbh = 'CK02' AND Hpbh = 'TM01'"};
inline const Probe kPartValue{"value TM01@CK02", "SELECT coalesce(sum(J_KCJE), 0) FROM Inventory WHERE Ckbh = 'CK02' AND Hpbh = 'TM01'"};
// The same query as kProductValue under another name, so that a failure in the split case speaks
// of a part.
inline const Probe kPart2Value{"value TA01@CK02 as a part", "SELECT coalesce(sum(J_KCJE), 0) FROM Inventory WHERE Ckbh = 'CK02' AND Hpbh = 'TA01'"};
// The open amounts of one customer are told apart by NoType: 0 here, 1 for kAdvance and 5 for
// kDeposit. An amount booked under the wrong type therefore shows in a case that watches them
// together.
inline const Probe kDue{"TK01 owes", "SELECT coalesce(sum(J_JEWF), 0) FROM Khysmx WHERE ItemBh = 'TK01' AND NoType = 0"};
inline const Probe kAdvance{"TK01 advance", "SELECT coalesce(sum(J_JEWF), 0) FROM Khysmx WHERE ItemBh = 'TK01' AND NoType = 1"};
inline const Probe kDeposit{"TK01 deposits", "SELECT coalesce(sum(J_JEWF), 0) FROM Khysmx WHERE ItemBh = 'TK01' AND NoType = 5"};
inline const Probe kOwed{"owed TG01", "SELECT coalesce(sum(J_JEWF), 0) FROM Gysyfmx WHERE ItemBh = 'TG01' AND NoType = 0"};
inline const Probe kCash{"cash", "SELECT J_JESUM FROM Item_Account WHERE ItemName = '现金'"};
inline const Probe kBank{"bank", "SELECT J_JESUM FROM Item_Account WHERE ItemName = '工商银行基本户'"};
// The key is spelled out in the SQL and has to equal kOrderLine; the probes below that read a
// single line repeat their keys in the same way.
inline const Probe kOrderOpen{"order line open", "SELECT S_JHNotSL FROM XSOrderMx WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000001}'"};
inline const Probe kOrderDone{"order line executed", "SELECT S_JHSL FROM XSOrderMx WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000001}'"};
inline const QString kOrderRag = QStringLiteral("{0A000000-0000-0000-0000-000000000005}");
inline const Probe kOrderRagOpen{"order's black S open", "SELECT S_JHNotSL FROM XSOrderRag WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000005}'"};
inline const Probe kOrderRagDone{"order's black S executed", "SELECT S_JHSL FROM XSOrderRag WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000005}'"};
// Uses the same key as the sales order line, which does not clash because the two kinds of order
// keep their lines in different tables.
inline const Probe kJhOrderOpen{"purchase order line open",
                         "SELECT S_JHNotSL FROM JHOrderMx WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000001}'"};
inline const Probe kQuoteOpen{"quotation line open", "SELECT S_UnFinSl FROM XSQuoteMx WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000002}'"};
inline const Probe kSaleReturned{"sale line returned", "SELECT S_THSL FROM XSMx WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000003}'"};
// Reads the same row as kSaleReturned in another column, as settled and returned quantities are
// counted separately.
inline const Probe kConsignDone{"consignment line settled",
                         "SELECT S_DepuFin FROM XSMx WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000003}'"};
inline const Probe kReceiptReturned{"receipt line returned",
                             "SELECT S_THSL FROM JHMx WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000004}'"};

// A goods line in base units at a price (with tax, no discount).
inline Values goods(const char *hpbh, double qty, double price, Values more = {})
{
    // The base unit has rate 1, so both quantities are equal, and without discount or separate tax
    // the three amounts are too: 3 at 15 gives 45 in each.
    Values v{{"Hpbh", hpbh}, {"HpUnitName", "个"}, {"HpUnitRate", 1.0}, {"S_SLUnit", qty}, {"S_SL", qty},
             {"D_DJ", price}, {"J_JE", qty * price}, {"J_JEZK", qty * price}, {"J_JEHS", qty * price}};
    // Added behind the standard fields without replacing them: a name already set above would
    // stand in the list twice. Callers use this for links, costs and a line's own warehouse.
    for (auto &m : more)
        v.push_back(std::move(m));
    return v;
}

inline Bill sale(Values header = {})
{
    // Put in front of the caller's fields, not merged with them, so the header passed in should
    // not name the warehouse or customer again.
    header.insert(header.begin(), {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}});
    return newBill("BillXS", "XS", std::move(header));
}

inline Bill receipt(Values header = {})
{
    header.insert(header.begin(), {{"Ckbh", "CK01"}, {"ItemBh", "TG01"}});
    return newBill("BillJH", "JH", std::move(header));
}

// The bill dated Day (the suite's bills are dated 14 December 2026).
inline Bill dated(Bill b, QDate day)
{
    // The names are C strings, so strcmp is needed; == would compare addresses. A header without
    // NDate is left as it is.
    for (auto &[name, value] : b.header)
        if (std::strcmp(name, "NDate") == 0)
            value = db::Variant::fromDate(day);
    return b;
}

// The bill dated that day of December 2026.
inline Bill on(Bill b, int day)
{
    return dated(std::move(b), QDate(2026, 12, day));
}

// No bills to save first.
inline std::vector<Bill> none()
{
    return {};
}

// The delivery (receipt) that later bills link to by its fixed keys.
inline Bill linkedSale(double qty, Values header = {})
{
    // Sells at 15 goods that cost 10, so 5 pieces make 75 due and take 50 of value. Returns and
    // settlements link to the line's key, payments to the bill's.
    Bill s = sale(std::move(header));
    s.keyed(kSaleBill);
    s.line(goods("TP01", qty, 15), kSaleLine);
    return s;
}

inline Bill linkedReceipt(double qty)
{
    // The price of 10 equals the opening average of TP01, so this receipt adds stock and debt
    // without moving the cost, and a case's own figures stay easy to work out.
    Bill r = receipt();
    r.keyed(kReceiptBill);
    r.line(goods("TP01", qty, 10), kReceiptLine);
    return r;
}

inline Bill purchaseOrder(double qty)
{
    Bill o = newBill("BillJHOrder", "JHOrder", {{"Ckbh", "CK01"}, {"ItemBh", "TG01"}});
    o.line(goods("TP01", qty, 10), kOrderLine);
    return o;
}

inline Bill salesOrder(double qty)
{
    Bill o = newBill("BillXSOrder", "XSOrder", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}});
    o.line(goods("TP01", qty, 15), kOrderLine);
    return o;
}

// A sales order of TR01: black S 6 (its row keyed), white M 4.
inline Bill salesOrderBySize()
{
    Bill o = newBill("BillXSOrder", "XSOrder", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}});
    // The sizes add up to the line's 10. The keyed black S row is the one kOrderRagOpen and
    // kOrderRagDone read.
    o.line(goods("TR01", 10, 50), kOrderLine).rag("01", "S", 6, {}, kOrderRag).rag("02", "M", 4);
    return o;
}

// The suite's own goods, partners and stock, so that every figure is known:
// TP01 plain (100 at 10.00 in CK01), TM01 and TA01 (below), TR01 by colour and size (black S and
// white M, 10 each), TS01 with serial numbers SN-A and SN-B.
inline void addTestFirm(const QString &dataDir)
{
    // Writes straight into the account set under dataDir, without going through the server or its
    // bills.
    auto acc = sql::AccountSet::open(dataDir, QStringLiteral("LarkData"), sql::standardProcedures());
    // Quantities kept in two places have to agree: TR01 has 20 in InventoryQc and 10 + 10 in
    // InventoryRag, TS01 has 2 and two serial numbers. The key of TP01 joins it to its unit row,
    // and those of TK01 and TG01 are named again by the opening balance cases.
    for (const char *sql : {
             // The settlement lines as the settlement window saves them (the
             // account set has them once the sales bill brings its table).
             "CREATE TABLE IF NOT EXISTS BillAcc (BillGuid uniqueidentifier, AccName nvarchar(50) NOT NULL DEFAULT '', "
             "J_Gat numeric(18,2) NOT NULL DEFAULT 0, J_Pay numeric(18,2) NOT NULL DEFAULT 0, "
             "J_Acc numeric(18,2) NOT NULL DEFAULT 0, J_Back numeric(18,2) NOT NULL DEFAULT 0, "
             "IdenCol int, IdenGuid uniqueidentifier NOT NULL PRIMARY KEY)",
             "INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, IdenGuid) VALUES ('TP01', '测试货品', '个', "
             "'{0A000000-0000-0000-0000-0000000000D1}')",
             "INSERT INTO HpdanUnit (HPIdenGuid, UnitName, UnitRate, UnitBasic) VALUES "
             "('{0A000000-0000-0000-0000-0000000000D1}', '个', 1, 1)",
             "INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, BarcodeType, ColorGroup, SizeGroup) VALUES ('TR01', '测试服装', '件', 0, '01', '01')",
             "INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, IsSil) VALUES ('TS01', '测试手机', '台', 1)",
             "INSERT INTO InventoryQc (Ckbh, Hpbh, S_KCQC, D_DJ, J_JE) VALUES ('CK01', 'TP01', 100, 10, 1000)",
             // TM01 a material (10 at 5.00 in CK01), TA01 a product assembled from it.
             "INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit) VALUES ('TM01', '测试材料', '个')",
             "INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit) VALUES ('TA01', '测试成品', '套')",
             "INSERT INTO InventoryQc (Ckbh, Hpbh, S_KCQC, D_DJ, J_JE) VALUES ('CK01', 'TM01', 10, 5, 50)",
             "INSERT INTO InventoryQc (Ckbh, Hpbh, S_KCQC, D_DJ, J_JE) VALUES ('CK01', 'TR01', 20, 50, 1000)",
             "INSERT INTO InventoryRag (Ckbh, Hpbh, ColorBh, SizeBh, S_KCSL) VALUES ('CK01', 'TR01', '01', 'S', 10)",
             "INSERT INTO InventoryRag (Ckbh, Hpbh, ColorBh, SizeBh, S_KCSL) VALUES ('CK01', 'TR01', '02', 'M', 10)",
             "INSERT INTO InventoryQc (Ckbh, Hpbh, S_KCQC, D_DJ, J_JE) VALUES ('CK01', 'TS01', 2, 300, 600)",
             "INSERT INTO InvenSil (Ckbh, Hpbh, Barcode1) VALUES ('CK01', 'TS01', 'SN-A')",
             "INSERT INTO InvenSil (Ckbh, Hpbh, Barcode1) VALUES ('CK01', 'TS01', 'SN-B')",
             "INSERT INTO Khdan (ItemBh, Itemmc, ItemType, IdenGuid) VALUES ('TK01', '测试客户', 5, "
             "'{0A000000-0000-0000-0000-0000000000C1}')",
             "INSERT INTO Gysdan (ItemBh, Itemmc, IdenGuid) VALUES ('TG01', '测试供应商', "
             "'{0A000000-0000-0000-0000-0000000000C2}')",
         })
        acc->execNative(QString::fromUtf8(sql));
}

// googletest runs SetUpTestSuite once per suite, so its tests share one server and one firm, and
// whatever a test leaves posted is seen by the next.
class PostingSuite : public larktest::ServerSuite {
protected:
    static void SetUpTestSuite()
    {
        remotetest::ensureApp();
        startSuiteServer(addTestFirm);
    }
};

// The figures as they are now, in the order of the probes.
inline std::vector<double> read(BillClient &c, const std::vector<Probe> &probes)
{
    // The results line up with the probes by index, which is how a test subtracts two readings and
    // names the figure that differs. The queries run one after another, so nothing should be saved
    // between them.
    std::vector<double> v;
    for (const Probe &p : probes)
        v.push_back(c.number(QString::fromUtf8(p.sql)));
    return v;
}

// The confirmation level of a bill kind: 0 posts on save, 1 once audited.
inline void setLevel(BillClient &c, const char *billName, int level)
{
    // Opening balances pass an empty name and have no level to set. The level is stored in the
    // account set and outlives the case, so a test that raises it has to put 0 back.
    if (*billName)
        c.execute(QStringLiteral("UPDATE No_BillID SET BillOkLevel = %1 WHERE BillName = '%2'").arg(level).arg(
            QLatin1String(billName)));
}

}  // namespace postingtest
