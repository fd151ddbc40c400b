#pragma once

#include "platform/db/Variant.h"

#include <QString>
#include <functional>

struct sqlite3;

namespace sql {

// Refuses (SqlError::userMessage) the delete of a master record or category
// that other rows still use: goods with stock or bill lines, a partner with
// bills, a category or area with members, a warehouse with stock or bills.
// OldValue gives the deleted row's value of a column (NULL when absent).
void RefuseDeleteInUse(sqlite3 *db, const QString &table, const std::function<db::Variant(const QString &column)> &oldValue);

}  // namespace sql
