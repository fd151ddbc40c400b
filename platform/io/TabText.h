#pragma once

#include "platform/db/DataPacket.h"

#include <QString>

#include <stdexcept>

namespace io {

class TabTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the tab-separated text that data files of the program are kept in:
// `#` starts a comment line, the first other line names the columns, every
// further line is one row. Escapes: `\t`, `\n`, `\r`, `\\`, and `\N` alone for
// NULL; an empty cell is the empty text. Every column comes back as a wide
// string as long as its longest value. Throws TabTextError naming the line of
// a row whose number of cells is wrong.
db::DataPacket readTabText(const QString &text);

}  // namespace io
