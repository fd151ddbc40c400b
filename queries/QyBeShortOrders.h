#pragma once

#include <QString>

#include <functional>

namespace db {
class DataSet;
}

class TDataSetQm;
class TQmBillData;
class TQmSession;

// Purchase orders for the materials that sales orders lack: what both
// shortage windows do with their rows.
namespace beshort {

// The texts a window words its own way.
struct Wording
{
    const char *noSupplierColumn;  // the result lacks GysMaster
    const char *question;          // the argument of "QmApp_AskContinue"
};

// How a window's rows become order lines; the shortage windows keep the
// defaults: the shortage S_BeShort in base units, the window opened when
// it is not.
struct OrderRules
{
    // The quantity of the current row; Yes is the answer to the question.
    std::function<double(const db::DataSet &rows, bool yes)> quantity;
    // Whether the current row may be ordered at all (besides its supplier,
    // quantity and the user's warehouse).
    std::function<bool(const db::DataSet &rows)> takes;
    // Lines in the purchase unit of the row (HpPriceUnitName, HpPriceUnitRate).
    bool purchaseUnit = false;
    // The order window must be open already (else "QyXSOrderBOMBeShort1").
    bool windowOpen = false;
};

// One new purchase order per main supplier and issuing warehouse of Rows
// (MaterialField the material code): every row with a supplier, a shortage
// above 0 and, for a user kept to a warehouse, that warehouse, in the order
// of supplier and warehouse; a material takes one line per order, with the
// first row's shortage. Returns what the final box lists ('' when no order
// was saved); the messages of the checks stop it before anything is made.
// The warehouse the user is kept to is the session's.
QString GenerateOrders(const TQmSession &session, TDataSetQm &rows, const char *materialField, const Wording &wording,
                       const OrderRules &rules = {});
// The current row's material into the open purchase order (its line left in
// edit for the user), unless the order has it already.
void AddToOpenOrder(TDataSetQm &rows, const QString &orderFormName);
// The purchase-order window the generation writes into, opened as the menu
// opens it; its checks raise.
TQmBillData *PurchaseOrderWindow(bool open = true);

}  // namespace beshort
