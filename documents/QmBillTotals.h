#pragma once

class QString;
class TQmBillEngine;

// The header's totals against the lines, the line being edited counted as it
// stands (as the grid's footer counts it).
namespace billtotals {

// The lines' total of a line field.
double LineTotal(const TQmBillEngine &engine, const QString &line);
// The header's totals differ from what MasterSum would write now.
bool Behind(const TQmBillEngine &engine);
// A line field the header's totals are made of: a change of any other field
// of a line leaves them where they stand.
bool CountsIn(const QString &lineField);

}  // namespace billtotals
