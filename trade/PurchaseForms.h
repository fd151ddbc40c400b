#pragma once

class TDBComboBoxQm;

// What the purchase forms (order, receipt, return) share beyond the stock bill.

// The account's purchase types, in a header combo and a browse filter (nullptr: none).
void LoadPurchaseTypes(TDBComboBoxQm *edit, TDBComboBoxQm *browse);
// The right to enter purchase prices without any automatic price.
bool HasPriceZeroRight();
