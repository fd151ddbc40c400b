#pragma once

#include <QString>

#include <memory>

class QObject;
class TDataSetQm;
class TDataSourceQm;
class TQmSession;
class TDBComboBoxQm;
class TDBLookupComboboxQm;

// What the sales forms before the delivery (quotation, order, picking) share
// beyond the order bill.

// The account's sale types, in a header combo and a browse filter (nullptr: none).
void LoadSaleTypes(TDBComboBoxQm *edit, TDBComboBoxQm *browse);
// The sale type marked as default; '' when none is.
QString DefaultSaleType();
// The discount of a sale type; 0 for a code that is no sale type.
double SaleTypeDiscount(const QString &code);

// The settlement methods of a header lookup, read from the session's list
// (no server trip) into List, which Source shows in Lookup.
void BindSettlementMethods(TDataSetQm *list, TDataSourceQm *source, TDBLookupComboboxQm *lookup);

// The customer just picked (the lookup's row) gives its default discount to
// an empty header discount.
void TakeCustomerDiscount(TDataSetQm &header);

// The sales deliveries that executed the bill numbered BillNo (menu
// "订单执行情况"), in their dialog, shown modally.
void ShowOrderExecution(QObject *owner, const QString &billNo);

// The stock-taking terminal's import ("盘点机.."); refused while its receiver
// program is not in the program folder.
void RunCheckPad(const TQmSession &session);
