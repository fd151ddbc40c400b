#pragma once

class TQmBillStock;

// Handing a sales order's (or a picking bill's) lines to a purchase
// document the user has opened on a new empty bill: the target's header takes
// the source's warehouse, salesman and memo, and each source line becomes a
// target line entered by its goods code and ordered quantity, as the user
// would type them.
namespace billexport {

struct Target {
    const char *formClass;     // TBillJH or TBillJHOrder
    const char *notOpen;       // the refusal when no window opened
    const char *notEmpty;      // the refusal when the target is not a new empty bill
    bool notEmptyRaises;       // else an error box, and nothing is copied
    bool noSupplierRaises;     // else an error box
    const char *headerMemo;    // BZ_JH or BZ_JHOrder
    const char *lineMemo;      // BZ_JHMX or BZ_JHOrderMx
    bool takesUseNo;           // the purchase order keeps the order's number
    bool rebuildsRag;          // the target's colour/size matrix after each line
    bool updatesState;
};

// The purchase window of Target opened (or found) for an export, checked to
// be on a new empty bill; nullptr after an error box.
TQmBillStock *OpenTarget(const Target &target);

// Source's lines into the target window; the caller has read its bill again
// from the server first, so that what goes is what is stored. SourceMemo / SourceLineMemo name the
// source's header memo and line memo.
void Export(TQmBillStock &source, const char *sourceMemo, const char *sourceLineMemo, const Target &target);

// Whether Bill shows its edit page on a new bill without lines.
bool OnNewEmptyBill(TQmBillStock &bill);

}  // namespace billexport
