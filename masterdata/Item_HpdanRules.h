#pragma once

#include <QColor>
#include <QString>

#include <vector>

// The goods list's rules that need no window, each tested by tables of cases.

// The statement of the highest goods code of a category; :P1 the category
// prefix + "%", :P2 the digits prefix + "%".
QString GoodsMaxCodeInCategorySQL();
// The category part of a goods code: the key up to and including its
// Levels-th "-", '' when the key has fewer dashes.
QString GoodsCategoryPrefix(const QString &categoryKey, int levels);
// The prefix without its dashes: the digits that begin every code of it.
QString GoodsDigitsPrefix(const QString &categoryPrefix);
// The code after Maximum in the category of DigitsPrefix: the serial after
// the prefix plus one, left-padded with "0" to Width; '' when the serial is
// not a whole number.
QString GoodsNextCodeInCategory(const QString &digitsPrefix, const QString &maximum, int width);

// Length by width in the unit of the goods: "㎡" counts millimetres, "c㎡"
// centimetres' hundredths, any other unit the product as it is.
double GoodsArea(double length, double width, const QString &unit);
// Height and width in millimetres by density and length, unrounded.
double GoodsWeight(double length, double width, double height, double density);

// The goods kind a new record of the list FormName gets: 0, the user's
// restricted kind, or the kind named by an "HpdanItemEdit" list.
QString GoodsNewRecordKind(const QString &formName, int rgHpCalcType);

// The font colour of a StopUse cell; invalid when the cell keeps its own.
QColor GoodsStopUseColour(int stopUse);

// True when an applied goods row is sent to the online shop: it was, or now
// is, in state 2.
bool GoodsNeedsShopSync(int stopUseBefore, int stopUseNow);

// True when a date-time number (days since 1899-12-30) is a real date after
// 1900-01-01, the value of goods never listed in the online shop.
bool GoodsWasListedInShop(double timeMyShop);

// The price pop-up's text: the last purchase (when there is one) and the
// average cost.
struct TGoodsLastPurchase {
    bool found = false;
    QString partnerCode, partnerName, date, price;
};
QString GoodsPriceInfoText(const TGoodsLastPurchase &last, const QString &costPrice);

// The pack-size check: the text that refuses Ggxh ("1*12") with
// Pack ("件*瓶"), '' when they fit together or Pack is empty.
QString GoodsPackSizesError(const QString &sizes, const QString &pack);

// ---- barcodes ----

// Digits followed by their GS1 check digit (EAN-13, EAN-8, UPC): from the
// right, digits at odd places weigh 3, at even places 1. Digits must be all
// decimal digits; anything else is returned as it stands.
QString AppendEANCheckDigit(const QString &digits);
// Typed barcode text as stored: trimmed; for a unit's barcode the full-width
// "；" and "，" and "," become ";" and a leading ";" goes; with CheckSum a text
// of 12 digits gets its check digit.
QString GoodsBarcodeText(const QString &typed, bool unitBarcode, bool checkSum);
// The statements of the duplicate check: a further barcode, then a unit's
// own barcode, other than the row :P1, equal to :P2.
QString GoodsBarcodeInBarcodesSQL();
QString GoodsBarcodeInUnitsSQL();
// The highest numeric barcode of the units and of the further barcodes.
QString GoodsMaxUnitBarcodeSQL();
QString GoodsMaxFurtherBarcodeSQL();
// The barcode after the higher of two maxima (numeric texts, '' none),
// keeping the maximum's leading zeros; '' when there is none of 3 characters
// or more that is a whole number above 0.
QString GoodsNextBarcode(const QString &maxUnits, const QString &maxFurther);
// The condition that also finds goods by a further barcode equal to Text or
// ending in it, joined to the row's own condition; '' for 4 characters or fewer.
QString GoodsBarcodeRowExp(const QString &ownExp, const QString &text);

// ---- batch price ----

// Source op Operand for op "+", "-", "*", "/"; 0 for any other operation,
// and for a division by 0 (a price of 0 is never written).
double GoodsAdjustPriceValue(const QString &op, double operand, double source);

// ---- package recipe ----

// '' when a group name may stand (empty, or its first two characters a
// number), else the refusal's text.
QString GoodsModuleGroupError(const QString &group);
struct TGoodsModuleRow {
    QString group;
    double groupQty = 0;
};
// The first row whose group quantity differs from the one the group's first
// row fixed (rows without a group name form one group too); -1 when none.
int GoodsModuleGroupMismatch(const std::vector<TGoodsModuleRow> &rows);
