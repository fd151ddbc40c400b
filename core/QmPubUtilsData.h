#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class DataSet;
class Field;
class Variant;
struct Param;
} // namespace db

// The texts of Field over all rows of its dataset joined with Sep; the
// dataset is left on its first row.
QString JoinFieldValues(db::Field &field, const QString &sep);
void DataSetToStrings(db::DataSet &dataSet, QStringList *strings1, const QString &fieldName1, QStringList *strings2,
                      const QString &fieldName2);
db::Field *FindFirstField(const db::DataSet &dataSet, const QStringList &names);

// Copies the current row (or every row) of Source into Dest: fields that are
// not read-only, exist in Dest and are not in the ";"-list ExceptFields nor
// "IdenCol"; those in NewOnlyFields only into rows Dest inserted. With a
// KeyField the Dest row with the same key is updated, or a new one appended.
void CopyDataSetRecord(db::DataSet &source, db::DataSet &dest, const QString &keyField = {},
                       const QString &exceptFields = {}, const QString &newOnlyFields = {});
void CopyDataSetRecords(db::DataSet &source, db::DataSet &dest, const QString &keyField = {},
                        const QString &exceptFields = {}, const QString &newOnlyFields = {});
void CopyNumberedFields(db::DataSet &source, const QString &sourceName, db::DataSet &dest, const QString &destName);
// The goods' measures of a source line (HpLen to HpWeight) into a line that
// has them, and of the derived ones (R_SLArea, R_SLVolume, R_SLWeight) those
// the account keeps per line (its measure option 10); a field that takes no
// typing or already holds the value is left alone.
void CopyLineMeasures(const db::DataSet &source, db::DataSet &dest, int areaType, int volumeType, int weightType);

// Params[i] := Values[i]; raises db::DataSetError when Params has fewer items.
void VarToParams(const std::vector<db::Variant> &values, std::vector<db::Param> &params);
