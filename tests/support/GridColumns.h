#pragma once

#include "platform/grid/DataGrid.h"

#include <QHeaderView>
#include <QStringList>

namespace larktest {

// The fields of a grid's shown columns, in the order the user sees them.
inline QStringList VisibleGridColumns(const grid::DataGrid &grid)
{
    QStringList out;
    for (int v = 0; v < grid.columnCountEx(); ++v) {
        const int c = grid.horizontalHeader()->logicalIndex(v);
        if (grid.columnVisible(c))
            out << grid.column(c).fieldName;
    }
    return out;
}

}  // namespace larktest
