#pragma once

#include <QString>

// The duplicate check that every goods barcode passes, wherever it is typed:
// a further barcode (and, with AlsoUnits, a unit's own barcode) of another
// row than Key holding Text refuses it with "TxItemData_Exist" naming the
// goods, unit and barcode; with WarnOnly ("DeBarcodeRepeat") the same text is
// shown as information and the barcode is kept.
void CheckGoodsBarcodeUnique(const QString &key, const QString &text, bool alsoUnits, bool warnOnly);
