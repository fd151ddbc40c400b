#pragma once

namespace sql {

class AccountSet;
struct BillApply;

// The sales delivery window reads the day's quantity and the customer's debt
// before it saves, and asks for an authorisation only when its bill would
// pass the daily cap or reach the credit limit. Two clerks saving at once
// would each read the figures without the other's bill and both pass; so a
// window whose checks passed without asking sends what it checked with the
// save (BillApply::recheck), and the save's transaction asks the same two
// questions again on the figures as they stand under the write lock, before
// its changes. A save whose answer changed is refused whole; the window then
// asks its own question. Saves that send nothing (from orders, imports, a
// window whose clerk was asked) are not checked.
//
// The text: items "key=value" joined by ';', unknown ones passed over.
//   credit=<this bill's share of the customer's debt>   the credit limit
//   day=<yyyy-MM-dd>;cap=<the cap>;qty=<this bill's quantity>   the daily cap
// The customer and the bill number are the save's own (vItemBh, vBillNo).
void recheckSale(AccountSet &account, const BillApply &bill);

}  // namespace sql
