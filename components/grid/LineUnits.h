#pragma once

namespace db {
class DataSet;
}

// Quantities in the lines' own units add up only while every line is in one
// unit: 12 boxes and 444 bottles make no 456 of anything. True when every
// line with a unit (HpUnitName) has the same one, the line being edited as it
// stands, and for lines without the field.
bool GridExLinesInOneUnit(const db::DataSet &ds);
