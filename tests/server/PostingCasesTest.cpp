// The posting rules of every bill family against the real larksrv: each case
// saves a bill (after the bills it links to), takes it through audit,
// un-audit, void or delete as its rules allow, and after each step reads the
// stock, cost, open quantities, open items and account balances it moves, as
// changes against the figures before the case. Every case ends with nothing
// posted, and the figures must then be exactly as before.
#include "PostingFirm.h"

#include <functional>

using namespace postingtest;

namespace {

// A new value needs a branch in actName and in the test's switch; without the second, the step
// would call nothing and still compare figures.
enum class Act { Save, Audit, Unaudit, Void, Delete };

// The expected numbers are totals since the base reading, not the effect of this step alone: when
// audit moves stock by -3 and un-audit takes it back, un-audit expects 0, not 3.
struct Step {
    Act act;
    // Has to follow the order of the case's probes and be as long as that list, because the test
    // indexes both with one counter.
    std::vector<double> expected;  // per probe, the change against the figures before the case
};

// Bills are given as functions, so they are built when the case runs and not when the table is.
// The test then passes one Bill object through the steps, so they act on the same bill.
struct PostingCase {
    const char *name;
    // Empty for the opening balances, which have no bill kind; setLevel then changes nothing.
    const char *billName;  // its kind's confirmation level is set for the case
    int level;
    std::function<std::vector<Bill>()> linked;  // saved (and posted) before the case's figures are read
    std::function<Bill()> bill;
    std::vector<Probe> probes;
    std::vector<Step> steps;
};

// Names the step for SCOPED_TRACE, so a wrong figure tells which step it followed. The return
// after the switch covers a value outside the enum.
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

// Built on the first call and kept until the program ends, so the reference stays valid. The cases
// run in this order on one server and share its stock and accounts, so a case has to leave the
// figures as it found them for the next one's numbers to hold.
const std::vector<PostingCase> &postingCases()
{
    static const std::vector<PostingCase> cases = {
        {"sales delivery, posted when saved", "BillXS", 0, none,
         [] {
             // Cost and price move apart: 3 at the average cost of 10 take 30 from the stock
             // value, while 3 at 15 make 45, of which 20 is paid in cash and 25 stays due. At
             // level 0 the save posts this, audit and un-audit leave it alone, and void takes it
             // back.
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
             // Nothing is paid, so the full 45 is due. At level 1 un-audit takes back what audit
             // posted, and the second audit must give the same figures again, neither doubled nor
             // missing.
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
             // The last argument, false, makes this the draft, so its save moves nothing even at
             // level 0. Once audit has posted 2 pieces and 30 due, un-audit keeps them, as at
             // level 0 elsewhere, and it is the delete that takes them back.
             Bill b = newBill("BillXS", "XS", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}}, false);
             b.line(goods("TP01", 2, 15));
             return b;
         },
         {kStock, kDue},
         {{Act::Save, {0, 0}}, {Act::Audit, {-2, 30}}, {Act::Unaudit, {-2, 30}}, {Act::Delete, {0, 0}}}},
        {"delivery paid beyond its total keeps the rest as advance", "BillXS", 0, none,
         [] {
             // 60 is paid against 3 x 15 = 45. Nothing stays due, the 15 in J_FkAdvance shows up
             // as advance, and cash gets the whole 60.
             Bill b = sale({{"AccName", "现金"}, {"J_FkJEPay", 60.0}, {"J_FkAdvance", 15.0}});
             b.line(goods("TP01", 3, 15));
             return b;
         },
         {kDue, kAdvance, kCash},
         {{Act::Save, {0, 15, 60}}, {Act::Void, {0, 0, 0}}}},
        {"delivery settled on several accounts", "BillXS", 0, none,
         [] {
             Bill b = sale({{"AccName", "现金"}, {"J_FkJEPay", 45.0}});
             b.line(goods("TP01", 3, 15));
             // The rows decide the accounts: cash gets 20 and the bank 25, although the header
             // names cash with their sum, 45. The third row's 5 must reach neither of the two
             // probed accounts.
             for (const auto &[account, paid] : {std::pair{"现金", 20.0}, std::pair{"工商银行基本户", 25.0},
                                                 std::pair{"结算优惠", 5.0}})
                 b.rowsOf(QStringLiteral("BillAcc"))
                     .push_back({{"BillGuid", b.guid}, {"IdenGuid", larktest::newGuid()}, {"AccName", account},
                                 {"J_Gat", paid}, {"J_Pay", paid}});
             return b;
         },
         {kCash, kBank},
         {{Act::Save, {20, 25}}, {Act::Audit, {20, 25}}, {Act::Unaudit, {20, 25}}, {Act::Void, {0, 0}}}},
        {"deposit taken on a sales order", "BillXSOrder", 0, none,
         [] {
             Bill b = salesOrder(10);
             // The header carries no payment, so the 100 in cash comes from this settlement row.
             // The order moves no stock, yet its money is posted at once.
             b.rowsOf(QStringLiteral("BillAcc"))
                 .push_back({{"BillGuid", b.guid}, {"IdenGuid", larktest::newGuid()}, {"AccName", "现金"},
                             {"J_Gat", 100.0}, {"J_Pay", 100.0}});
             return b;
         },
         {kStock, kCash},
         {{Act::Save, {0, 100}}, {Act::Void, {0, 0}}}},
        {"receipt paid from several accounts", "BillJH", 1, none,
         [] {
             Bill b = receipt();
             b.line(goods("TP01", 10, 13));
             // On a receipt the money goes out, hence -30 and -100, which together pay the line's
             // 10 x 13 = 130. The second amount field is J_Acc here, where the sales bills above
             // fill J_Pay.
             for (const auto &[account, paid] : {std::pair{"现金", 30.0}, std::pair{"工商银行基本户", 100.0}})
                 b.rowsOf(QStringLiteral("BillAcc"))
                     .push_back({{"BillGuid", b.guid}, {"IdenGuid", larktest::newGuid()}, {"AccName", account},
                                 {"J_Gat", paid}, {"J_Acc", paid}});
             return b;
         },
         {kCash, kBank},
         {{Act::Save, {0, 0}}, {Act::Audit, {-30, -100}}, {Act::Unaudit, {0, 0}}, {Act::Delete, {0, 0}}}},
        {"consignment delivery moves stock, owes nothing", "BillXS", 0, none,
         [] {
             Bill b = sale({{"IsDepute", 1}});
             b.line(goods("TP01", 5, 15));
             return b;
         },
         {kStock, kDue},
         {{Act::Save, {-5, 0}}, {Act::Void, {0, 0}}}},
        {"consignment settlement owes, moves no stock", "BillXS", 0,
         [] { return std::vector<Bill>{linkedSale(5, {{"IsDepute", 1}})}; },
         [] {
             Bill b = sale();
             // The link names the line of the consignment delivery of 5. Those goods left before
             // the base was read, so settling 2 moves no stock, makes 2 x 15 = 30 due and raises
             // the settled quantity by 2.
             b.line(goods("TP01", 2, 15, {{"LinkXSBillGuid", kSaleLine}}));
             return b;
         },
         {kStock, kDue, kConsignDone},
         {{Act::Save, {0, 30, 2}}, {Act::Void, {0, 0, 0}}}},
        {"delivery of a sales order", "BillXS", 0, [] { return std::vector<Bill>{salesOrder(10)}; },
         [] {
             Bill b = sale();
             // JHOrderID names the order's line, so 4 of its 10 pass from open to executed: +4 and
             // -4.
             b.line(goods("TP01", 4, 15, {{"JHOrderID", kOrderLine}}));
             return b;
         },
         {kStock, kOrderDone, kOrderOpen},
         {{Act::Save, {-4, 4, -4}}, {Act::Void, {0, 0, 0}}}},
        {"delivery of an order's colours and sizes", "BillXS", 0, [] { return std::vector<Bill>{salesOrderBySize()}; },
         [] {
             Bill b = sale();
             // The 3 pieces are 2 black S and 1 white M. Both count on the order line, which shows
             // 3 executed, but the order's black S row moves by 2, the quantity of the row that
             // names it in LinkGuid.
             b.line(goods("TR01", 3, 50, {{"JHOrderID", kOrderLine}})).rag("01", "S", 2, {{"LinkGuid", kOrderRag}}).rag("02", "M", 1);
             return b;
         },
         {kRag, kOrderDone, kOrderRagDone, kOrderRagOpen},
         {{Act::Save, {-2, 3, 2, -2}}, {Act::Void, {0, 0, 0, 0}}}},
        {"picking of an order's colours and sizes", "BillXSPick", 0, [] { return std::vector<Bill>{salesOrderBySize()}; },
         [] {
             Bill b = newBill("BillXSPick", "XSPick", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}});
             // A picking line names its order line in LinkOrderGuid, not in JHOrderID as a
             // delivery does. Picking 5 of the 6 black S counts as executed both on the line and
             // on its size row.
             b.line(goods("TR01", 5, 50, {{"LinkOrderGuid", kOrderLine}})).rag("01", "S", 5, {{"LinkGuid", kOrderRag}});
             return b;
         },
         {kOrderDone, kOrderRagDone, kOrderRagOpen},
         {{Act::Save, {5, 5, -5}}, {Act::Delete, {0, 0, 0}}}},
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
             // SN-A stands in CK01 from the start, so its count falls from 1 to 0 along with the
             // article's quantity.
             b.line(goods("TS01", 1, 300)).sil("SN-A");
             return b;
         },
         {kSilStock, kSilA},
         {{Act::Save, {-1, -1}}, {Act::Delete, {0, 0}}}},
        {"sales return offset against the account", "BillXSTH", 0,
         [] { return std::vector<Bill>{linkedSale(5)}; },
         [] {
             Bill b = newBill("BillXSTH", "XSTH", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}, {"NoType", 2}});
             // NoType 2 takes 2 x 15 = 30 off the customer's debt and leaves cash alone. The stock
             // value rises by D_COST_PRICE, 2 x 10 = 20, not by the selling price, and JHGuid
             // names the delivery line whose returned quantity becomes 2.
             b.line(goods("TP01", 2, 15, {{"JHGuid", kSaleLine}, {"D_COST_PRICE", 10.0}}));
             return b;
         },
         {kStock, kValue, kDue, kSaleReturned, kCash},
         {{Act::Save, {2, 20, -30, 2, 0}}, {Act::Audit, {2, 20, -30, 2, 0}}, {Act::Unaudit, {2, 20, -30, 2, 0}},
          {Act::Void, {0, 0, 0, 0, 0}}}},
        {"sales return refunded in cash", "BillXSTH", 1, none,
         [] {
             // NoType 0 with an account name pays the 30 out of cash instead, so the debt does not
             // change.
             Bill b = newBill("BillXSTH", "XSTH", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}, {"NoType", 0}, {"AccName", "现金"}});
             b.line(goods("TP01", 2, 15, {{"D_COST_PRICE", 10.0}}));
             return b;
         },
         {kStock, kDue, kCash},
         {{Act::Save, {0, 0, 0}}, {Act::Audit, {2, 0, -30}}, {Act::Unaudit, {0, 0, 0}}, {Act::Delete, {0, 0, 0}}}},
        {"purchase receipt moves the average cost", "BillJH", 0, none,
         [] {
             // The goods cost more than the stock they join, so the average moves: (1000 + 130) /
             // 110 = 10.2727, which is 0.2727 above 10. Of the 130, 100 leaves the bank and 30
             // stays owed. Void has to restore the average too, not just quantity and value.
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
             // Void meets a bill that un-audit has already taken back, so it must not reverse the
             // 10 pieces and the 130 owed a second time.
             b.line(goods("TP01", 10, 13));
             return b;
         },
         {kStock, kValue, kOwed},
         {{Act::Save, {0, 0, 0}}, {Act::Audit, {10, 130, 130}}, {Act::Unaudit, {0, 0, 0}}, {Act::Void, {0, 0, 0}}}},
        {"receipt of a purchase order", "BillJH", 0,
         [] { return std::vector<Bill>{purchaseOrder(10)}; },
         [] {
             Bill b = receipt();
             b.line(goods("TP01", 6, 10, {{"JHOrderID", kOrderLine}}));
             return b;
         },
         {kStock, kJhOrderOpen},
         {{Act::Save, {6, -6}}, {Act::Void, {0, 0}}}},
        {"receipt of a purchase order, audited and taken back in turn", "BillJH", 1,
         [] { return std::vector<Bill>{purchaseOrder(10)}; },
         [] {
             Bill b = receipt();
             // The order's open quantity has to follow the bill both ways: 10, 4 after audit, 10
             // after un-audit, then the same again. The 60 owed is 6 x 10.
             b.line(goods("TP01", 6, 10, {{"JHOrderID", kOrderLine}}));
             return b;
         },
         {kStock, kJhOrderOpen, kOwed},
         {{Act::Save, {0, 0, 0}},
          {Act::Audit, {6, -6, 60}},
          {Act::Unaudit, {0, 0, 0}},
          {Act::Audit, {6, -6, 60}},
          {Act::Unaudit, {0, 0, 0}},
          {Act::Delete, {0, 0, 0}}}},
        {"purchase return of a receipt, audited and taken back in turn", "BillJHTH", 1,
         [] { return std::vector<Bill>{linkedReceipt(5)}; },
         [] {
             // Level 1 is set for BillJHTH alone. The linked receipt is a BillJH at level 0, so
             // its save posts it and there are goods and a debt for this return to reduce.
             Bill b = newBill("BillJHTH", "JHTH", {{"Ckbh", "CK01"}, {"ItemBh", "TG01"}, {"NoType", 2}});
             b.line(goods("TP01", 2, 10, {{"LinkGuid", kReceiptLine}}));
             return b;
         },
         {kStock, kOwed, kReceiptReturned},
         {{Act::Save, {0, 0, 0}},
          {Act::Audit, {-2, -20, 2}},
          {Act::Unaudit, {0, 0, 0}},
          {Act::Audit, {-2, -20, 2}},
          {Act::Unaudit, {0, 0, 0}},
          {Act::Void, {0, 0, 0}}}},
        {"receipt of a new serial number", "BillJH", 0, none,
         [] {
             Bill b = receipt();
             // SN-N is not among the firm's serial numbers, so the receipt has to bring it into
             // stock: its count goes from 0 to 1, and back to 0 on void.
             b.line(goods("TS01", 1, 100)).sil("SN-N");
             return b;
         },
         {kSilStock, kSilNew},
         {{Act::Save, {1, 1}}, {Act::Void, {0, 0}}}},
        {"purchase return of a receipt", "BillJHTH", 0,
         [] { return std::vector<Bill>{linkedReceipt(5)}; },
         [] {
             Bill b = newBill("BillJHTH", "JHTH", {{"Ckbh", "CK01"}, {"ItemBh", "TG01"}, {"NoType", 2}});
             b.line(goods("TP01", 2, 10, {{"LinkGuid", kReceiptLine}}));
             return b;
         },
         {kStock, kValue, kOwed, kReceiptReturned},
         {{Act::Save, {-2, -20, -20, 2}}, {Act::Void, {0, 0, 0, 0}}}},
        {"transfer between warehouses", "BillZC", 0, none,
         [] {
             // The lines cover plain goods, goods by colour and size, and a serial number. What
             // leaves CK01 must arrive in CK02 at the same value, 4 x 10 = 40, so the probes come
             // in pairs of opposite sign.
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
        {"assembly: the product comes in at its materials' cost", "BillZZ", 1, none,
         [] {
             Bill b = newBill("BillZZ", "ZZ", {{"Ckbh", "CK01"}, {"Ckbhto", "CK02"}, {"Hpbh", "TA01"}, {"S_SLUnit", 4.0},
                                               {"S_SL", 4.0}, {"S_ZZSL", 2.0}, {"S_ZZSing", 2.0}});
             // The materials leave CK01 at 6 x 10 = 60 and 8 x 5 = 40, so the 4 products enter
             // CK02 worth 100, or 25 each. TA01 has no stock before, so the change in its cost is
             // the whole cost.
             b.line(goods("TP01", 6, 10));
             b.line(goods("TM01", 8, 5));
             return b;
         },
         {kStock, kValue, kMaterial, kMaterialValue, kProduct, kProductValue, kProductCost},
         {{Act::Save, {0, 0, 0, 0, 0, 0, 0}},
          {Act::Audit, {-6, -60, -8, -40, 4, 100, 25}},
          {Act::Unaudit, {0, 0, 0, 0, 0, 0, 0}},
          {Act::Audit, {-6, -60, -8, -40, 4, 100, 25}},
          {Act::Void, {0, 0, 0, 0, 0, 0, 0}}}},
        {"split: the parts share the article's value by their amounts", "BillCf", 0, none,
         [] {
             // The article leaves Ckbhto, CK01, and the parts enter Ckbh, CK02. As in the
             // assembly, Ckbh is the warehouse of the lines and Ckbhto that of the article in the
             // header, but the goods flow the other way.
             Bill b = newBill("BillCf", "CF", {{"Ckbh", "CK02"}, {"Ckbhto", "CK01"}, {"Hpbh", "TP01"}, {"S_SLUnit", 3.0},
                                               {"S_SL", 3.0}});
             // The line amounts, 6 x 2 = 12 and 1 x 8 = 8, serve as weights for the 30 that the
             // article was worth: 30 x 12 / 20 = 18 and 30 x 8 / 20 = 12. The parts together hold
             // exactly the value that left.
             b.line(goods("TM01", 6, 2, {{"Ckbh", "CK02"}}));
             b.line(goods("TA01", 1, 8, {{"Ckbh", "CK02"}}));
             return b;
         },
         {kStock, kValue, kPart, kPartValue, kPart2Value},
         {{Act::Save, {-3, -30, 6, 18, 12}}, {Act::Delete, {0, 0, 0, 0, 0}}}},
        {"loss written off", "BillDisCard", 0, none,
         [] {
             Bill b = newBill("BillDisCard", "DisCard", {{"Ckbh", "CK01"}});
             b.line(goods("TP01", 3, 10));
             return b;
         },
         {kStock, kValue},
         {{Act::Save, {-3, -30}}, {Act::Void, {0, 0}}}},
        {"goods borrowed in", "BillIvBorrowIn", 0, none,
         [] {
             Bill b = newBill("BillIvBorrowIn", "IvBorrowIn", {{"Ckbh", "CK01"}, {"ItemBh", "TG01"}});
             // The goods come in at the line's price, 5 x 12 = 60, but borrowing creates no debt
             // in money, so the amount owed stays put.
             b.line(goods("TP01", 5, 12));
             return b;
         },
         {kStock, kValue, kOwed},
         {{Act::Save, {5, 60, 0}}, {Act::Delete, {0, 0, 0}}}},
        {"cost adjustment revalues the stock", "BillPdAdjustPrice", 0, none,
         [] {
             Bill b = newBill("BillPdAdjustPrice", "PdAdjustPrice", {{"Ckbh", "CK01"}});
             // The 100 is the stock being revalued, not a movement. At 12 it is worth 1200 against
             // the 1000 in J_JECost; the difference of 200 goes to the value and raises the
             // average by 200 / 100 = 2.
             b.line(goods("TP01", 100, 12, {{"J_JECost", 1000.0}, {"J_JELost", 200.0}}));
             return b;
         },
         {kStock, kValue, kCost},
         {{Act::Save, {0, 200, 2}}, {Act::Void, {0, 0, 0}}}},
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
             // JHID names the quotation's line by its fixed key, so ordering 4 of the 10 quoted
             // lowers its open quantity by 4.
             b.line(goods("TP01", 4, 15, {{"JHID", kQuoteLine}}));
             return b;
         },
         {kStock, kQuoteOpen},
         {{Act::Save, {0, -4}}, {Act::Delete, {0, 0}}}},
        {"customer receipt settles a delivery", "BillXsPay", 0,
         [] { return std::vector<Bill>{linkedSale(3)}; },
         [] {
             Bill b = newBill("BillXsPay", "XSSK",
                              {{"ItemBh", "TK01"}, {"AccName", "工商银行基本户"}, {"NoType", 0}, {"J_FkJEPay", 40.0}});
             // JHNOID names the delivery as a whole, not its line. The 40 received and the 5 in
             // J_FkLos together settle its 3 x 15 = 45, while the bank gets just the 40.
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
        {"receipt offsets a deposit and an advance to the cent", "BillXsPay", 0,
         [] {
             // NoType 5 is what kDeposit sums and NoType 1 what kAdvance sums. Both bills are
             // saved before the base is read, so their cash is already in it and the cash probe
             // expects 0.
             Bill deposit = newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"AccName", "现金"}, {"NoType", 5},
                                                          {"J_FkJEPay", 29.99}});
             Bill advance = newBill("BillXsPay", "XSSK", {{"ItemBh", "TK01"}, {"AccName", "现金"}, {"NoType", 1},
                                                          {"J_FkAdvance", 10.02}});
             return std::vector<Bill>{linkedSale(3), deposit, advance};
         },
         [] {
             // The bank's 4.98, the deposit's 29.99 and the advance's 10.02 make the 44.99 on the
             // line, and 0.01 in J_FkLos completes the 45.00 due. A cent lost in one of these
             // parts shows in its probe.
             Bill b = newBill("BillXsPay", "XSSK",
                              {{"ItemBh", "TK01"}, {"AccName", "工商银行基本户"}, {"NoType", 0}, {"J_FkJEPay", 4.98},
                               {"J_FkSubDec", 29.99}, {"J_FkAdvanceDec", 10.02}});
             b.line({{"JHNOID", kSaleBill}, {"NoType", 0}, {"J_FKJE", 44.99}, {"J_FkLos", 0.01}});
             return b;
         },
         {kDue, kDeposit, kAdvance, kBank, kCash},
         {{Act::Save, {-45, -29.99, -10.02, 4.98, 0}}, {Act::Void, {0, 0, 0, 0, 0}}}},
        {"supplier payment settles a receipt", "BillJHPay", 0,
         [] { return std::vector<Bill>{linkedReceipt(5)}; },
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
             // A negative amount lowers what is owed, here by 8.
             b.line({{"ItemName", "折让"}, {"J_JE", -8.0}});
             return b;
         },
         {kOwed},
         {{Act::Save, {0}}, {Act::Audit, {-8}}, {Act::Unaudit, {0}}, {Act::Delete, {0}}}},
        {"opening receivable", "", 0, none,
         [] {
             // An opening balance is a plain row, not a bill, so its steps are save and delete. It
             // names the customer by the key addTestFirm gives TK01, and the two must stay equal
             // for kDue to see the 88.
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

class PostingCases : public PostingSuite {};

}  // namespace

// A call that fails ends the whole test, since the figures after it would mean little; a wrong
// figure is recorded and the run goes on.
TEST_F(PostingCases, EachFamilyThroughItsSteps)
{
    BillClient c(port);
    for (const PostingCase &pc : postingCases()) {
        SCOPED_TRACE(pc.name);
        // Set before the linked bills are saved, because those of the same kind follow it too,
        // such as the consignment delivery behind its settlement.
        setLevel(c, pc.billName, pc.level);
        std::vector<Bill> linked = pc.linked();
        const std::vector<double> before = read(c, pc.probes);
        for (Bill &l : linked)
            ASSERT_EQ(larktest::failureMessage([&] { c.save(l); }), QString());
        // The steps are measured from here, so the linked bills' own effect drops out; the first
        // reading is kept for the check at the end, when they are gone as well.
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
        // Taken back in reverse, so a bill goes before those saved ahead of it; the case's own
        // bill, which links to them, is already gone.
        for (auto it = linked.rbegin(); it != linked.rend(); ++it)
            ASSERT_EQ(larktest::failureMessage([&] { c.remove(*it); }), QString());
        const std::vector<double> after = read(c, pc.probes);
        for (size_t i = 0; i < pc.probes.size(); ++i)
            EXPECT_NEAR(after[i], before[i], 0.00005) << "after the case: " << pc.probes[i].name;
        // Equal figures could still hide postings that cancel out, so the journals themselves must
        // have no rows left for the bill or for the linked delivery and receipt.
        for (const char *journal : {"lark_posting", "lark_account_posting"})
            EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillGuid IN ('%2', '%3', '%4')")
                                   .arg(QLatin1String(journal), bill.guid, kSaleBill, kReceiptBill)),
                      0) << journal;
        // Later cases save linked bills of this kind without setting its level and count on them
        // being posted at once.
        setLevel(c, pc.billName, 0);
    }
}
