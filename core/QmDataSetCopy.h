#pragma once

#include <QStringList>

namespace db {
class DataSet;
}

// Merges every row of Source into Dest by KeyField: a row of Dest with the
// same key is updated, other rows are appended. Every writable column both
// have is copied except IdenCol, the server's own numbering; KeepOnExisting
// names columns (case-insensitive) that an existing row keeps and only a new
// row takes. An existing row is edited only where a value differs, so
// merging the same rows twice leaves no change. Returns the rows touched.
int CopyDataSetRecords(db::DataSet &Source, db::DataSet &Dest, const QString &KeyField,
                       const QStringList &KeepOnExisting = {});
