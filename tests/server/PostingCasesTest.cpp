// The posting rules of every bill family against the real larksrv: each case
// saves a bill (after the bills it links to), takes it through audit,
// un-audit, void or delete as its rules allow, and after each step reads the
// stock, cost, open quantities, open items and account balances it moves, as
// changes against the figures before the case. Every case ends with nothing
// posted, and the figures must then be exactly as before.
#include "BillClient.h"

#include "platform/remote/RemoteTestSupport.h"
#include "server/sql/AccountSet.h"
#include "server/sql/Procedures.h"
#include "support/ServerSuite.h"

#include <functional>

using larktest::Bill;
using larktest::BillClient;
using larktest::newBill;
using larktest::Values;

namespace {

// Fixed keys of the lines later bills link to.
const QString kOrderLine = QStringLiteral("{0A000000-0000-0000-0000-000000000001}");
const QString kQuoteLine = QStringLiteral("{0A000000-0000-0000-0000-000000000002}");
const QString kSaleLine = QStringLiteral("{0A000000-0000-0000-0000-000000000003}");
const QString kReceiptLine = QStringLiteral("{0A000000-0000-0000-0000-000000000004}");
const QString kSaleBill = QStringLiteral("{0A000000-0000-0000-0000-0000000000B1}");
const QString kReceiptBill = QStringLiteral("{0A000000-0000-0000-0000-0000000000B2}");

// The figures a case watches.
struct Probe {
    const char *name;
    const char *sql;
};
const Probe kStock{"stock TP01@CK01", "SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TP01'"};
const Probe kValue{"value TP01@CK01", "SELECT coalesce(sum(J_KCJE), 0) FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TP01'"};
const Probe kCost{"cost TP01@CK01", "SELECT Cost_Price FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TP01' AND Scpc = ''"};
const Probe kStock2{"stock TP01@CK02", "SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Ckbh = 'CK02' AND Hpbh = 'TP01'"};
const Probe kValue2{"value TP01@CK02", "SELECT coalesce(sum(J_KCJE), 0) FROM Inventory WHERE Ckbh = 'CK02' AND Hpbh = 'TP01'"};
const Probe kRag{"black S of TR01@CK01",
                 "SELECT coalesce(sum(S_KCSL), 0) FROM InventoryRag WHERE Ckbh = 'CK01' AND Hpbh = 'TR01' "
                 "AND ColorBh = '01' AND SizeBh = 'S'"};
const Probe kRag2{"black S of TR01@CK02",
                  "SELECT coalesce(sum(S_KCSL), 0) FROM InventoryRag WHERE Ckbh = 'CK02' AND Hpbh = 'TR01' "
                  "AND ColorBh = '01' AND SizeBh = 'S'"};
const Probe kRagStock{"stock TR01@CK01", "SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TR01'"};
const Probe kSilA{"SN-A in CK01", "SELECT COUNT(*) FROM InvenSil WHERE Hpbh = 'TS01' AND Barcode1 = 'SN-A' AND Ckbh = 'CK01' AND InvState = 0"};
const Probe kSilA2{"SN-A in CK02", "SELECT COUNT(*) FROM InvenSil WHERE Hpbh = 'TS01' AND Barcode1 = 'SN-A' AND Ckbh = 'CK02' AND InvState = 0"};
const Probe kSilNew{"SN-N in CK01", "SELECT COUNT(*) FROM InvenSil WHERE Hpbh = 'TS01' AND Barcode1 = 'SN-N' AND Ckbh = 'CK01' AND InvState = 0"};
const Probe kSilStock{"stock TS01@CK01", "SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'TS01'"};
const Probe kDue{"TK01 owes", "SELECT coalesce(sum(J_JEWF), 0) FROM Khysmx WHERE ItemBh = 'TK01' AND NoType = 0"};
const Probe kAdvance{"TK01 advance", "SELECT coalesce(sum(J_JEWF), 0) FROM Khysmx WHERE ItemBh = 'TK01' AND NoType = 1"};
const Probe kOwed{"owed TG01", "SELECT coalesce(sum(J_JEWF), 0) FROM Gysyfmx WHERE ItemBh = 'TG01' AND NoType = 0"};
const Probe kCash{"cash", "SELECT J_JESUM FROM Item_Account WHERE ItemName = '现金'"};
const Probe kBank{"bank", "SELECT J_JESUM FROM Item_Account WHERE ItemName = '工商银行基本户'"};
const Probe kOrderOpen{"order line open", "SELECT S_JHNotSL FROM XSOrderMx WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000001}'"};
const Probe kOrderDone{"order line executed", "SELECT S_JHSL FROM XSOrderMx WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000001}'"};
const Probe kJhOrderOpen{"purchase order line open",
                         "SELECT S_JHNotSL FROM JHOrderMx WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000001}'"};
const Probe kQuoteOpen{"quotation line open", "SELECT S_UnFinSl FROM XSQuoteMx WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000002}'"};
const Probe kSaleReturned{"sale line returned", "SELECT S_THSL FROM XSMx WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000003}'"};
const Probe kConsignDone{"consignment line settled",
                         "SELECT S_DepuFin FROM XSMx WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000003}'"};
const Probe kReceiptReturned{"receipt line returned",
                             "SELECT S_THSL FROM JHMx WHERE IdenGuid = '{0A000000-0000-0000-0000-000000000004}'"};

// A goods line in base units at a price (with tax, no discount).
Values goods(const char *hpbh, double qty, double price, Values more = {})
{
    Values v{{"Hpbh", hpbh}, {"HpUnitName", "个"}, {"HpUnitRate", 1.0}, {"S_SLUnit", qty}, {"S_SL", qty},
             {"D_DJ", price}, {"J_JE", qty * price}, {"J_JEZK", qty * price}, {"J_JEHS", qty * price}};
    for (auto &m : more)
        v.push_back(std::move(m));
    return v;
}

Bill sale(Values header = {})
{
    header.insert(header.begin(), {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}});
    return newBill("BillXS", "XS", std::move(header));
}

Bill receipt(Values header = {})
{
    header.insert(header.begin(), {{"Ckbh", "CK01"}, {"ItemBh", "TG01"}});
    return newBill("BillJH", "JH", std::move(header));
}

enum class Act { Save, Audit, Unaudit, Void, Delete };

struct Step {
    Act act;
    std::vector<double> expected;  // per probe, the change against the figures before the case
};

struct PostingCase {
    const char *name;
    const char *billName;  // its kind's confirmation level is set for the case
    int level;
    std::function<std::vector<Bill>()> linked;  // saved (and posted) before the case's figures are read
    std::function<Bill()> bill;
    std::vector<Probe> probes;
    std::vector<Step> steps;
};

const char *actName(Act a)
{
    switch (a) {
    case Act::Save: return "save";
    case Act::Audit: return "audit";
    case Act::Unaudit: return "un-audit";
    case Act::Void: return "void";
    case Act::Delete: return "delete";
    }
    return "";
}

std::vector<Bill> none()
{
    return {};
}

Bill salesOrder(double qty)
{
    Bill o = newBill("BillXSOrder", "XSOrder", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}});
    o.line(goods("TP01", qty, 15), kOrderLine);
    return o;
}

const std::vector<PostingCase> &postingCases()
{
    static const std::vector<PostingCase> cases = {
        {"sales delivery, posted when saved", "BillXS", 0, none,
         [] {
             Bill b = sale({{"AccName", "现金"}, {"J_FkJEPay", 20.0}});
             b.line(goods("TP01", 3, 15));
             return b;
         },
         {kStock, kValue, kDue, kCash},
         {{Act::Save, {-3, -30, 25, 20}},
          {Act::Audit, {-3, -30, 25, 20}},
          {Act::Unaudit, {-3, -30, 25, 20}},
          {Act::Void, {0, 0, 0, 0}}}},
        {"sales delivery, posted when audited", "BillXS", 1, none,
         [] {
             Bill b = sale();
             b.line(goods("TP01", 3, 15));
             return b;
         },
         {kStock, kValue, kDue},
         {{Act::Save, {0, 0, 0}},
          {Act::Audit, {-3, -30, 45}},
          {Act::Unaudit, {0, 0, 0}},
          {Act::Audit, {-3, -30, 45}},
          {Act::Unaudit, {0, 0, 0}},
          {Act::Delete, {0, 0, 0}}}},
        {"draft delivery posts when its audit sets the flag", "BillXS", 0, none,
         [] {
             Bill b = newBill("BillXS", "XS", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}}, false);
             b.line(goods("TP01", 2, 15));
             return b;
         },
         {kStock, kDue},
         {{Act::Save, {0, 0}}, {Act::Audit, {-2, 30}}, {Act::Unaudit, {-2, 30}}, {Act::Delete, {0, 0}}}},
        {"consignment delivery moves stock, owes nothing", "BillXS", 0, none,
         [] {
             Bill b = sale({{"IsDepute", 1}});
             b.line(goods("TP01", 5, 15));
             return b;
         },
         {kStock, kDue},
         {{Act::Save, {-5, 0}}, {Act::Void, {0, 0}}}},
        {"consignment settlement owes, moves no stock", "BillXS", 0,
         [] {
             Bill c = newBill("BillXS", "XS", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}, {"IsDepute", 1}});
             c.guid = kSaleBill;
             c.header[0].second = kSaleBill;
             c.line(goods("TP01", 5, 15), kSaleLine);
             return std::vector<Bill>{c};
         },
         [] {
             Bill b = sale();
             b.line(goods("TP01", 2, 15, {{"LinkXSBillGuid", kSaleLine}}));
             return b;
         },
         {kStock, kDue, kConsignDone},
         {{Act::Save, {0, 30, 2}}, {Act::Void, {0, 0, 0}}}},
        {"delivery of a sales order", "BillXS", 0, [] { return std::vector<Bill>{salesOrder(10)}; },
         [] {
             Bill b = sale();
             b.line(goods("TP01", 4, 15, {{"JHOrderID", kOrderLine}}));
             return b;
         },
         {kStock, kOrderDone, kOrderOpen},
         {{Act::Save, {-4, 4, -4}}, {Act::Void, {0, 0, 0}}}},
        {"delivery by colour and size", "BillXS", 0, none,
         [] {
             Bill b = sale();
             b.line(goods("TR01", 2, 50)).rag("01", "S", 2);
             return b;
         },
         {kRagStock, kRag},
         {{Act::Save, {-2, -2}}, {Act::Void, {0, 0}}}},
        {"delivery of a serial number", "BillXS", 0, none,
         [] {
             Bill b = sale();
             b.line(goods("TS01", 1, 300)).sil("SN-A");
             return b;
         },
         {kSilStock, kSilA},
         {{Act::Save, {-1, -1}}, {Act::Delete, {0, 0}}}},
        {"sales return offset against the account", "BillXSTH", 0,
         [] {
             Bill s = sale();
             s.guid = kSaleBill;
             s.header[0].second = kSaleBill;
             s.line(goods("TP01", 5, 15), kSaleLine);
             return std::vector<Bill>{s};
         },
         [] {
             Bill b = newBill("BillXSTH", "XSTH", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}, {"NoType", 2}});
             b.line(goods("TP01", 2, 15, {{"JHGuid", kSaleLine}, {"D_COST_PRICE", 10.0}}));
             return b;
         },
         {kStock, kValue, kDue, kSaleReturned, kCash},
         {{Act::Save, {2, 20, -30, 2, 0}}, {Act::Audit, {2, 20, -30, 2, 0}}, {Act::Unaudit, {2, 20, -30, 2, 0}},
          {Act::Void, {0, 0, 0, 0, 0}}}},
        {"sales return refunded in cash", "BillXSTH", 1, none,
         [] {
             Bill b = newBill("BillXSTH", "XSTH", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}, {"NoType", 0}, {"AccName", "现金"}});
             b.line(goods("TP01", 2, 15, {{"D_COST_PRICE", 10.0}}));
             return b;
         },
         {kStock, kDue, kCash},
         {{Act::Save, {0, 0, 0}}, {Act::Audit, {2, 0, -30}}, {Act::Unaudit, {0, 0, 0}}, {Act::Delete, {0, 0, 0}}}},
        {"purchase receipt moves the average cost", "BillJH", 0, none,
         [] {
             Bill b = receipt({{"AccName", "工商银行基本户"}, {"J_FkJEPay", 100.0}});
             b.line(goods("TP01", 10, 13));
             return b;
         },
         {kStock, kValue, kCost, kOwed, kBank},
         {{Act::Save, {10, 130, 0.2727, 30, -100}},
          {Act::Audit, {10, 130, 0.2727, 30, -100}},
          {Act::Unaudit, {10, 130, 0.2727, 30, -100}},
          {Act::Void, {0, 0, 0, 0, 0}}}},
        {"purchase receipt posted when audited", "BillJH", 1, none,
         [] {
             Bill b = receipt();
             b.line(goods("TP01", 10, 13));
             return b;
         },
         {kStock, kValue, kOwed},
         {{Act::Save, {0, 0, 0}}, {Act::Audit, {10, 130, 130}}, {Act::Unaudit, {0, 0, 0}}, {Act::Void, {0, 0, 0}}}},
        {"receipt of a purchase order", "BillJH", 0,
         [] {
             Bill o = newBill("BillJHOrder", "JHOrder", {{"Ckbh", "CK01"}, {"ItemBh", "TG01"}});
             o.line(goods("TP01", 10, 10), kOrderLine);
             return std::vector<Bill>{o};
         },
         [] {
             Bill b = receipt();
             b.line(goods("TP01", 6, 10, {{"JHOrderID", kOrderLine}}));
             return b;
         },
         {kStock, kJhOrderOpen},
         {{Act::Save, {6, -6}}, {Act::Void, {0, 0}}}},
        {"receipt of a new serial number", "BillJH", 0, none,
         [] {
             Bill b = receipt();
             b.line(goods("TS01", 1, 100)).sil("SN-N");
             return b;
         },
         {kSilStock, kSilNew},
         {{Act::Save, {1, 1}}, {Act::Void, {0, 0}}}},
        {"purchase return of a receipt", "BillJHTH", 0,
         [] {
             Bill r = receipt();
             r.guid = kReceiptBill;
             r.header[0].second = kReceiptBill;
             r.line(goods("TP01", 5, 10), kReceiptLine);
             return std::vector<Bill>{r};
         },
         [] {
             Bill b = newBill("BillJHTH", "JHTH", {{"Ckbh", "CK01"}, {"ItemBh", "TG01"}, {"NoType", 2}});
             b.line(goods("TP01", 2, 10, {{"LinkGuid", kReceiptLine}}));
             return b;
         },
         {kStock, kValue, kOwed, kReceiptReturned},
         {{Act::Save, {-2, -20, -20, 2}}, {Act::Void, {0, 0, 0, 0}}}},
        {"transfer between warehouses", "BillZC", 0, none,
         [] {
             Bill b = newBill("BillZC", "ZC", {{"Ckbh", "CK01"}, {"Ckbhto", "CK02"}});
             b.line(goods("TP01", 4, 10));
             b.line(goods("TR01", 1, 50)).rag("01", "S", 1);
             b.line(goods("TS01", 1, 300)).sil("SN-A");
             return b;
         },
         {kStock, kValue, kStock2, kValue2, kRag, kRag2, kSilA, kSilA2},
         {{Act::Save, {-4, -40, 4, 40, -1, 1, -1, 1}},
          {Act::Audit, {-4, -40, 4, 40, -1, 1, -1, 1}},
          {Act::Unaudit, {-4, -40, 4, 40, -1, 1, -1, 1}},
          {Act::Void, {0, 0, 0, 0, 0, 0, 0, 0}}}},
        {"picking of a sales order", "BillXSPick", 0, [] { return std::vector<Bill>{salesOrder(10)}; },
         [] {
             Bill b = newBill("BillXSPick", "XSPick", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}});
             b.line(goods("TP01", 3, 15, {{"LinkOrderGuid", kOrderLine}}));
             return b;
         },
         {kStock, kOrderOpen},
         {{Act::Save, {0, -3}}, {Act::Void, {0, 0}}}},
        {"sales order from a quotation", "BillXSOrder", 0,
         [] {
             Bill q = newBill("BillXsQuote", "XSQuote", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}});
             q.line(goods("TP01", 10, 15), kQuoteLine);
             return std::vector<Bill>{q};
         },
         [] {
             Bill b = newBill("BillXSOrder", "XSOrder", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}});
             b.line(goods("TP01", 4, 15, {{"JHID", kQuoteLine}}));
             return b;
         },
         {kStock, kQuoteOpen},
         {{Act::Save, {0, -4}}, {Act::Delete, {0, 0}}}},
        {"customer receipt settles a delivery", "BillXsPay", 0,
         [] {
             Bill s = sale();
             s.guid = kSaleBill;
             s.header[0].second = kSaleBill;
             s.line(goods("TP01", 3, 15), kSaleLine);
             return std::vector<Bill>{s};
         },
         [] {
             Bill b = newBill("BillXsPay", "XSSK",
                              {{"ItemBh", "TK01"}, {"AccName", "工商银行基本户"}, {"NoType", 0}, {"J_FkJEPay", 40.0}});
             b.line({{"JHNOID", kSaleBill}, {"NoType", 0}, {"J_FKJE", 40.0}, {"J_FkLos", 5.0}});
             return b;
         },
         {kDue, kBank},
         {{Act::Save, {-45, 40}}, {Act::Audit, {-45, 40}}, {Act::Unaudit, {-45, 40}}, {Act::Void, {0, 0}}}},
        {"advance received", "BillXsPay", 1, none,
         [] {
             return newBill("BillXsPay", "XSSK",
                            {{"ItemBh", "TK01"}, {"AccName", "现金"}, {"NoType", 1}, {"J_FkAdvance", 100.0}});
         },
         {kAdvance, kCash},
         {{Act::Save, {0, 0}}, {Act::Audit, {100, 100}}, {Act::Unaudit, {0, 0}}, {Act::Delete, {0, 0}}}},
        {"supplier payment settles a receipt", "BillJHPay", 0,
         [] {
             Bill r = receipt();
             r.guid = kReceiptBill;
             r.header[0].second = kReceiptBill;
             r.line(goods("TP01", 5, 10), kReceiptLine);
             return std::vector<Bill>{r};
         },
         [] {
             Bill b = newBill("BillJHPay", "JHFK",
                              {{"ItemBh", "TG01"}, {"AccName", "工商银行基本户"}, {"NoType", 0}, {"J_FkJEPay", 50.0}});
             b.line({{"JHNOID", kReceiptBill}, {"NoType", 0}, {"J_FKJE", 50.0}});
             return b;
         },
         {kOwed, kBank},
         {{Act::Save, {-50, -50}}, {Act::Void, {0, 0}}}},
        {"other income", "BillEarnOther", 0, none,
         [] {
             Bill b = newBill("BillEarnOther", "EarnOther", {{"AccName", "现金"}});
             b.line({{"ItemName", "废品收入"}, {"J_JE", 200.0}});
             b.line({{"ItemName", "租金收入"}, {"J_JE", 100.0}});
             return b;
         },
         {kCash, kBank},
         {{Act::Save, {300, 0}}, {Act::Audit, {300, 0}}, {Act::Unaudit, {300, 0}}, {Act::Void, {0, 0}}}},
        {"other expense posted when audited", "BillPayOther", 1, none,
         [] {
             Bill b = newBill("BillPayOther", "PayOther", {{"AccName", "工商银行基本户"}});
             b.line({{"ItemName", "水电费"}, {"J_JE", 120.0}});
             return b;
         },
         {kCash, kBank},
         {{Act::Save, {0, 0}}, {Act::Audit, {0, -120}}, {Act::Unaudit, {0, 0}}, {Act::Delete, {0, 0}}}},
        {"money transfer", "BillMoveMoney", 0, none,
         [] {
             return newBill("BillMoveMoney", "MoveMoney",
                            {{"AccName", "现金"}, {"accnameto", "工商银行基本户"}, {"j_jefk", 500.0}});
         },
         {kCash, kBank},
         {{Act::Save, {-500, 500}}, {Act::Audit, {-500, 500}}, {Act::Unaudit, {-500, 500}}, {Act::Void, {0, 0}}}},
        {"internal loan", "BillAcBorrowPay", 0, none,
         [] { return newBill("BillAcBorrowPay", "AcBorrowPay", {{"AccName", "现金"}, {"j_jefk", 200.0}}); },
         {kCash},
         {{Act::Save, {-200}}, {Act::Delete, {0}}}},
        {"receivable adjustment", "BillXSAdj", 0, none,
         [] {
             Bill b = newBill("BillXSAdj", "XSAdj", {{"ItemBh", "TK01"}});
             b.line({{"ItemName", "运费"}, {"J_JE", 15.0}});
             return b;
         },
         {kDue},
         {{Act::Save, {15}}, {Act::Audit, {15}}, {Act::Unaudit, {15}}, {Act::Void, {0}}}},
        {"payable adjustment", "BillJHAdj", 1, none,
         [] {
             Bill b = newBill("BillJHAdj", "JHAdj", {{"ItemBh", "TG01"}});
             b.line({{"ItemName", "折让"}, {"J_JE", -8.0}});
             return b;
         },
         {kOwed},
         {{Act::Save, {0}}, {Act::Audit, {-8}}, {Act::Unaudit, {0}}, {Act::Delete, {0}}}},
        {"opening receivable", "", 0, none,
         [] {
             return larktest::plainRows("khdanQc", {{"GysIdenGuid", "{0A000000-0000-0000-0000-0000000000C1}"},
                                                    {"NDate", db::Variant::fromDate(QDate(2026, 1, 1))},
                                                    {"J_JE", 88.0}});
         },
         {kDue},
         {{Act::Save, {88}}, {Act::Delete, {0}}}},
        {"opening payable", "", 0, none,
         [] {
             return larktest::plainRows("GysdanQc", {{"GysIdenGuid", "{0A000000-0000-0000-0000-0000000000C2}"},
                                                     {"NDate", db::Variant::fromDate(QDate(2026, 1, 1))},
                                                     {"J_JE", 66.0}});
         },
         {kOwed},
         {{Act::Save, {66}}, {Act::Delete, {0}}}},
    };
    return cases;
}

// The suite's own goods, partners and stock, so that every figure is known:
// TP01 plain (100 at 10.00 in CK01), TR01 by colour and size (black S and
// white M, 10 each), TS01 with serial numbers SN-A and SN-B.
void addTestFirm(const QString &dataDir)
{
    auto acc = sql::AccountSet::open(dataDir, QStringLiteral("LarkData"), sql::standardProcedures());
    for (const char *sql : {
             "INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, IdenGuid) VALUES ('TP01', '测试货品', '个', "
             "'{0A000000-0000-0000-0000-0000000000D1}')",
             "INSERT INTO HpdanUnit (HPIdenGuid, UnitName, UnitRate, UnitBasic) VALUES "
             "('{0A000000-0000-0000-0000-0000000000D1}', '个', 1, 1)",
             "INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, BarcodeType, ColorGroup, SizeGroup) VALUES ('TR01', '测试服装', '件', 0, '01', '01')",
             "INSERT INTO Hpdan (Hpbh, Hpmc, HpUnit, IsSil) VALUES ('TS01', '测试手机', '台', 1)",
             "INSERT INTO InventoryQc (Ckbh, Hpbh, S_KCQC, D_DJ, J_JE) VALUES ('CK01', 'TP01', 100, 10, 1000)",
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

class PostingCases : public larktest::ServerSuite {
protected:
    static void SetUpTestSuite()
    {
        remotetest::ensureApp();
        startSuiteServer(addTestFirm);
    }
};

std::vector<double> read(BillClient &c, const std::vector<Probe> &probes)
{
    std::vector<double> v;
    for (const Probe &p : probes)
        v.push_back(c.number(QString::fromUtf8(p.sql)));
    return v;
}

void setLevel(BillClient &c, const char *billName, int level)
{
    if (*billName)
        c.execute(QStringLiteral("UPDATE No_BillID SET BillOkLevel = %1 WHERE BillName = '%2'").arg(level).arg(
            QLatin1String(billName)));
}

}  // namespace

TEST_F(PostingCases, EachFamilyThroughItsSteps)
{
    BillClient c(port);
    for (const PostingCase &pc : postingCases()) {
        SCOPED_TRACE(pc.name);
        setLevel(c, pc.billName, pc.level);
        std::vector<Bill> linked = pc.linked();
        const std::vector<double> before = read(c, pc.probes);
        for (Bill &l : linked)
            ASSERT_EQ(larktest::failureMessage([&] { c.save(l); }), QString());
        const std::vector<double> base = read(c, pc.probes);
        Bill bill = pc.bill();
        for (const Step &step : pc.steps) {
            SCOPED_TRACE(actName(step.act));
            const QString error = larktest::failureMessage([&] {
                switch (step.act) {
                case Act::Save: c.save(bill); break;
                case Act::Audit: c.audit(bill); break;
                case Act::Unaudit: c.unaudit(bill); break;
                case Act::Void: c.voidBill(bill); break;
                case Act::Delete: c.remove(bill); break;
                }
            });
            ASSERT_EQ(error, QString());
            const std::vector<double> now = read(c, pc.probes);
            for (size_t i = 0; i < pc.probes.size(); ++i)
                EXPECT_NEAR(now[i] - base[i], step.expected[i], 0.00005) << pc.probes[i].name;
        }
        // Nothing of the case stays posted once its bills are gone.
        if (bill.saved)
            c.remove(bill);
        for (auto it = linked.rbegin(); it != linked.rend(); ++it)
            ASSERT_EQ(larktest::failureMessage([&] { c.remove(*it); }), QString());
        const std::vector<double> after = read(c, pc.probes);
        for (size_t i = 0; i < pc.probes.size(); ++i)
            EXPECT_NEAR(after[i], before[i], 0.00005) << "after the case: " << pc.probes[i].name;
        for (const char *journal : {"lark_posting", "lark_account_posting"})
            EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillGuid IN ('%2', '%3', '%4')")
                                   .arg(QLatin1String(journal), bill.guid, kSaleBill, kReceiptBill)),
                      0) << journal;
        setLevel(c, pc.billName, 0);
    }
}

namespace {

// A bill the rules refuse: nothing of it is saved and nothing is posted.
struct RefusedCase {
    const char *name;
    std::function<std::vector<Bill>()> linked;
    // Makes the change that must fail on the client; returns the bill whose
    // state must stay as it was.
    std::function<Bill(BillClient &, std::vector<Bill> &)> attempt;
    const char *message;
};

Bill trySave(BillClient &c, Bill b)
{
    c.save(b);
    return b;
}

const std::vector<RefusedCase> &refusedCases()
{
    static const std::vector<RefusedCase> cases = {
        {"unknown goods", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = sale();
             b.line(goods("TP01", 1, 15));
             b.line(goods("NOPE", 1, 15));
             return trySave(c, b);
         },
         "第2行: 货品NOPE不存在"},
        {"unknown warehouse", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = sale();
             b.line(goods("TP01", 1, 15, {{"Ckbh", "CK99"}}));
             return trySave(c, b);
         },
         "第1行: 仓库CK99不存在"},
        {"transfer without a receiving warehouse", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = newBill("BillZC", "ZC", {{"Ckbh", "CK01"}});
             b.line(goods("TP01", 1, 10));
             return trySave(c, b);
         },
         "第1行: 没有指定调入仓库"},
        {"serial number not in stock", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = sale();
             b.line(goods("TS01", 1, 300)).sil("SN-Z");
             return trySave(c, b);
         },
         "第1行: 序列号SN-Z不在仓库CK01的库存中"},
        {"serial number already in stock", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = receipt();
             b.line(goods("TS01", 1, 100)).sil("SN-B");
             return trySave(c, b);
         },
         "第1行: 序列号SN-B已经在库存中"},
        {"link to a line that does not exist", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = sale();
             b.line(goods("TP01", 1, 15, {{"JHOrderID", kOrderLine}}));
             return trySave(c, b);
         },
         "第1行: 关联的单据明细已经不存在"},
        {"settling more than is open",
         [] {
             Bill s = sale();
             s.guid = kSaleBill;
             s.header[0].second = kSaleBill;
             s.line(goods("TP01", 3, 15));
             return std::vector<Bill>{s};
         },
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"AccName", "现金"}, {"J_FkJEPay", 50.0}});
             b.line({{"JHNOID", kSaleBill}, {"NoType", 0}, {"J_FKJE", 50.0}});
             return trySave(c, b);
         },
         "的结算金额超过了未结金额"},
        {"voiding a delivery a receipt has settled",
         [] {
             Bill s = sale();
             s.guid = kSaleBill;
             s.header[0].second = kSaleBill;
             s.line(goods("TP01", 3, 15));
             Bill k = newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"AccName", "现金"}, {"J_FkJEPay", 45.0}});
             k.line({{"JHNOID", kSaleBill}, {"NoType", 0}, {"J_FKJE", 45.0}});
             return std::vector<Bill>{s, k};
         },
         [](BillClient &c, std::vector<Bill> &linked) {
             c.voidBill(linked[0]);
             return linked[0];
         },
         "已经结算，请先删除或作废结算它的收付款单"},
        {"offsetting more advance than there is", none,
         [](BillClient &c, std::vector<Bill> &) {
             return trySave(c, newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"NoType", 2}, {"J_FkAdvanceDec", 10.0}}));
         },
         "预收(付)款余额不足"},
        {"an account that does not exist", none,
         [](BillClient &c, std::vector<Bill> &) {
             Bill b = newBill("BillEarnOther", "EarnOther", {{"AccName", "没有的帐户"}});
             b.line({{"ItemName", "租金收入"}, {"J_JE", 100.0}});
             return trySave(c, b);
         },
         "的结算帐户没有的帐户不存在"},
        {"a transfer to no account", none,
         [](BillClient &c, std::vector<Bill> &) {
             return trySave(c, newBill("BillMoveMoney", "MoveMoney", {{"AccName", "现金"}, {"j_jefk", 500.0}}));
         },
         "没有指定转入帐户"},
    };
    return cases;
}

}  // namespace

// A refused change rolls back the bill and its postings together: the
// figures stay, a new bill is not there, a changed one keeps its state.
TEST_F(PostingCases, RefusedChangesLeaveNothingBehind)
{
    BillClient c(port);
    const std::vector<Probe> figures{kStock, kValue, kSilStock, kSilA, kDue, kAdvance, kCash, kBank};
    for (const RefusedCase &rc : refusedCases()) {
        SCOPED_TRACE(rc.name);
        std::vector<Bill> linked = rc.linked ? rc.linked() : std::vector<Bill>{};
        for (Bill &l : linked)
            ASSERT_EQ(larktest::failureMessage([&] { c.save(l); }), QString());
        const std::vector<double> before = read(c, figures);
        const QString journalRows =
            QStringLiteral("SELECT (SELECT COUNT(*) FROM lark_posting) + (SELECT COUNT(*) FROM lark_account_posting)");
        const double journal = c.number(journalRows);
        Bill tried;
        const QString error = larktest::failureMessage([&] { tried = rc.attempt(c, linked); });
        EXPECT_TRUE(error.contains(QString::fromUtf8(rc.message))) << error.toStdString();
        EXPECT_EQ(read(c, figures), before);
        EXPECT_EQ(c.number(journalRows), journal);
        for (Bill &l : linked)
            EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdenGuid = '%2' AND UserVoid = ''")
                                   .arg(l.table, l.guid)),
                      1);
        for (auto it = linked.rbegin(); it != linked.rend(); ++it)
            ASSERT_EQ(larktest::failureMessage([&] { c.remove(*it); }), QString());
    }
    // A refused save leaves no header or line behind.
    EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM XSMx WHERE Hpbh IN ('NOPE', 'TP01', 'TS01')")), 0);
    EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM XS WHERE ItemBh = 'TK01'")), 0);
    EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM ZC WHERE Ckbhto = ''")), 0);
}

// Stock below zero: refused unless the account option allows it or the user
// may approve it (administrator, or the right "QmMinusStock").
TEST_F(PostingCases, NegativeStockFollowsOptionAndRights)
{
    BillClient admin(port);
    BillClient clerk(port, QStringLiteral("0001"));
    struct Row {
        const char *setUp;
        bool clerkMay;
    };
    const Row rows[] = {
        {"UPDATE QmAccountOption SET OptionValue = '0' WHERE OptionName = 'AllowMinusStock'", false},
        {"UPDATE UserPower SET IsChecked = 1 WHERE UserID = '0001' AND ModuleKey_ LIKE '%QmMinusStock-'", true},
        {"UPDATE UserPower SET IsChecked = 0 WHERE UserID = '0001' AND ModuleKey_ LIKE '%QmMinusStock-'", false},
        {"INSERT INTO QmAccountOption (OptionName, OptionValue, zdrbh) VALUES ('AllowMinusStock', '1', '')", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.setUp);
        admin.execute(QString::fromUtf8(r.setUp));
        for (BillClient *who : {&clerk, &admin}) {
            Bill b = sale();
            b.line(goods("TP01", 1000, 15));
            const QString error = larktest::failureMessage([&] { who->save(b); });
            if (who == &admin || r.clerkMay) {
                EXPECT_EQ(error, QString());
                admin.remove(b);
            } else {
                // Once, as the client's error translation reads it.
                EXPECT_EQ(error, QStringLiteral("An exception was raised on the server: SQL Error Code: 50000 "
                                                "第1行: 货品TP01在仓库CK01的库存不足，现有100，需要1000"));
            }
        }
    }
    admin.execute(QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName = 'AllowMinusStock'"));
    EXPECT_EQ(admin.number(QString::fromUtf8(kStock.sql)), 100);
}

// The procedures the client calls as operations of the data service answer
// like "Execute Name": a goods code's units, the stock panel by colour and
// size. The server's audit of one bill posts it.
TEST_F(PostingCases, ProcedureOperationsAndTheServersAudit)
{
    BillClient c(port);
    auto packet = [](const remote::ParamList &answer) {
        return db::decodePacket(remote::requireParam(answer, QStringLiteral("Result")).toBinary());
    };
    const db::DataPacket units = packet(c.call(QStringLiteral("QmDBSrv"), QStringLiteral("GetHpdanUnit"),
                                               {{QStringLiteral("Hpbh"), remote::Value::string(QStringLiteral("TP01"))}}));
    ASSERT_EQ(units.rows.size(), 1u);
    EXPECT_EQ(units.rows[0][size_t(units.fieldIndex(QStringLiteral("S_KCSL")))].toDouble(), 100);
    const db::DataPacket rag = packet(c.call(QStringLiteral("QmDBSrv"), QStringLiteral("GetBillInvenRag"),
                                             {{QStringLiteral("Ckbh"), remote::Value::string(QStringLiteral("CK01"))},
                                              {QStringLiteral("Hpbh"), remote::Value::string(QStringLiteral("TR01"))}}));
    EXPECT_EQ(rag.rows.size(), 2u);

    setLevel(c, "BillXS", 1);
    Bill b = sale();
    b.line(goods("TP01", 3, 15));
    c.save(b);
    EXPECT_EQ(c.number(QString::fromUtf8(kStock.sql)), 100);
    // The browse page's audit through the server, as an SQL batch: the posting
    // that follows is the server's own.
    c.execute(QStringLiteral("Execute QmBillAuditing '%1', 'XS;XSMx', '销售出货单'").arg(b.guid));
    EXPECT_EQ(c.number(QString::fromUtf8(kStock.sql)), 97);
    EXPECT_NE(c.number(QStringLiteral("SELECT IsAuditing FROM XS WHERE IdenGuid = '%1'").arg(b.guid)), 0);
    b.audited = true;
    c.unaudit(b);
    c.remove(b);
    setLevel(c, "BillXS", 0);
    EXPECT_EQ(c.number(QString::fromUtf8(kStock.sql)), 100);
}
