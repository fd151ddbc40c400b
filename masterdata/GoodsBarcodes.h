#pragma once

#include <QString>

// The duplicate check that every goods barcode passes, wherever it is typed,
// a unit's own or a further one: a further barcode or a unit's barcode of
// another row than Key holding Text refuses it with "TxItemData_Exist"
// naming the goods, unit and barcode (a scanner finds goods by either, so
// each kind is asked about the other); with WarnOnly ("DeBarcodeRepeat")
// the same text is shown as information and the barcode is kept.
void CheckGoodsBarcodeUnique(const QString &key, const QString &text, bool warnOnly);
