#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/FieldHandle.h"

#include <functional>
#include <initializer_list>
#include <tuple>
#include <vector>

class TQmBillBase;
class TSelectForm;
class QObject;
class QString;

// Filling a bill's lines from lines of earlier bills (a receipt from orders,
// a purchase return from receipts, a sales return from deliveries): each
// source row of the selection dialog becomes one line that keeps the keys of
// its source, so that the server's posting closes and re-opens the source's
// quantities. The three links differ only in the table a Link is.
namespace billlink {

struct Copy {
    const char *from;
    const char *to = nullptr;  // nullptr: the same name
};

struct Link {
    // The dictionary data set of the selection dialog.
    const char *dataSet;
    // Copied before the goods are entered, so the goods lookup sees the link.
    std::vector<Copy> keys;
    // Copied after the goods, in order, where the row has the column.
    std::vector<Copy> values;
    // The line memo and its numbered fellows.
    const char *memoFrom;
    const char *memoTo;
    // The line field that takes the open quantity, and that quantity.
    const char *quantityField;
    std::function<double(const db::DataSet &row)> openQuantity;
    // A row that gives no line.
    std::function<bool(const db::DataSet &row)> skip;
    // The line field holding the source's reference number (header UseNo).
    const char *useNoField;
    // The account option that marks a linked return as re-opening the source.
    const char *returnFlagOption = nullptr;
    // The goods' measures the row has, and the derived measures the account
    // keeps per line (its measure option 10).
    bool measures = false;
    // The second unit's quantity, when the bill counts one.
    bool secondUnit = false;
    // The source's price (with tax or without, as the bill counts tax);
    // else the line keeps the goods' own.
    bool takesPrice = true;
    // The link's own rule for each new line, last (Row its source row).
    std::function<void(const db::DataSet &row, db::DataSet &line, bool noQuantity)> finish;
};

// The quantities of a source line (an order's, a quotation's, a picking
// bill's or a consignment delivery's) a link reads from the selection's rows,
// bound once to the rows: the link walks them by bookmark.
struct SourceLine
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Num S_SL{"S_SL"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Num S_JHSL{"S_JHSL"};
    fields::Num S_JHSLUnit{"S_JHSLUnit"};
    fields::Num S_JHNotSL{"S_JHNotSL"};
    fields::Num S_OrderSLUnit{"S_OrderSLUnit"};
    fields::Num S_DepuUnf{"S_DepuUnf"};
    fields::Num J_JE{"J_JE"};
    fields::Num ZK{"ZK"};
    fields::Flag MXRUNEND{"MXRUNEND"};

    explicit SourceLine(const db::DataSet &rows)
    {
        fields::bindAll(rows, std::tie(IdenGuid, S_SL, S_SLUnit, S_JHSL, S_JHSLUnit, S_JHNotSL, S_OrderSLUnit, S_DepuUnf, J_JE,
                                       ZK, MXRUNEND));
    }
};

// The rows of a selection the dialog left marked (its current row when none is).
std::vector<db::Bookmark> Chosen(TSelectForm &dialog);

// One line per chosen row of Rows as the link's table says; the quantity is
// left to the goods lookup when NoQuantity (the dialog's "不导入数量") is
// ticked. Returns the lines appended; a line's error ends the walk and the
// lines before it stay.
int AppendLines(TQmBillBase &bill, db::DataSet &rows, const std::vector<db::Bookmark> &chosen, const Link &link,
                bool noQuantity);

// The dialog of the link's data set for Button (a visible one is reused);
// nullptr when it was cancelled. Condition limits its rows.
TSelectForm *ChooseRows(QObject *button, const Link &link, const QString &condition);

// Whether a line holds Value in Field (without case), walked on the lines'
// clone so that the current line stays.
bool AnyLineHolds(db::DataSet &clone, const char *field, const QString &value);

// The header takes from the dialog's current row what it lacks: the Always
// fields when empty, and the Contact fields too while the bill has no line.
// A dialog without rows leaves the header as it is.
void TakeHeader(db::DataSet &header, const db::DataSet &row, bool noLines, std::initializer_list<const char *> always,
                std::initializer_list<const char *> contact);

}  // namespace billlink

namespace billlink {

// A new colour/size row of a linked line names the source bill (the line's
// NoField); its source row is found when it is posted.
void NewRagRow(TQmBillBase &bill, const char *noField, const char *keyField);
// Before a colour/size row of the current line is posted: the key of the
// source's colour/size row of the same colour and size (Sql with the line's
// KeyField, the colour and the size), when exactly one is found.
void FindRagSource(TQmBillBase &bill, const char *sql, const char *keyField);

}  // namespace billlink
