#pragma once

#include <Qt>

namespace grid {

// Every custom role of the grid model, in one place.
enum GridRole : int {
    // The stored value as a QVariant (invalid for NULL).
    RawValueRole = Qt::UserRole + 1,
    IsNullRole,
    // The dataset's row identity (db::Bookmark::row); -1 for the row being inserted.
    BookmarkRole,
    // True on the row being inserted and not yet posted.
    NewRowRole,
    // True on the row in edit (or insert).
    EditingRowRole,
    // True on a marked row.
    MarkedRole,
    // The column's field name.
    FieldNameRole,
    // The text of the cell before hide-duplicates blanked it.
    FullTextRole,
};

}  // namespace grid
