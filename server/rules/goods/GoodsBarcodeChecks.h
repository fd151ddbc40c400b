#pragma once

struct sqlite3;

namespace sql {

// A goods barcode names one goods unit: the goods window refuses a barcode
// that another row holds before it saves, but two users adding one barcode
// at once would each find none. These checks hold the window's rule under
// the write lock, whichever way the barcode is written, with the window's
// words ("TxItemData_Exist" naming the goods, unit and barcode that hold
// it), unless the account lets barcodes repeat ("DeBarcodeRepeat").
void installGoodsBarcodeChecks(sqlite3 *db);

// Held while the calling thread writes barcodes that were checked already
// as they were stored elsewhere: the base unit rows made from their goods
// records, each of which passed its own check with that barcode (or kept
// it as it was). A check per row would cost an import of many goods a
// third of its time again.
class BarcodeChecksPaused
{
public:
    BarcodeChecksPaused();
    ~BarcodeChecksPaused();
    BarcodeChecksPaused(const BarcodeChecksPaused &) = delete;
    BarcodeChecksPaused &operator=(const BarcodeChecksPaused &) = delete;
};

}  // namespace sql
