#pragma once

#include "platform/db/DataPacket.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace io {

// A workbook, text file or database that cannot be read: damaged, locked by a
// password, in an unknown encoding, without the header row it was asked for.
// The message names the file and says what is wrong.
class TableError : public std::runtime_error {
public:
    explicit TableError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// How columns that hold numbers and texts side by side come back, the two
// settings the import code writes before it opens a workbook.
struct ReaderMode {
    // Rows that decide a column's type (0: every row).
    int typeGuessRows = 8;
    // A column of mixed types comes back as text; else the values that do not
    // fit the majority type read NULL.
    bool mixedAsText = false;
};

// The reader settings of this process (written by SetJetExcelImportMode).
ReaderMode &readerMode();

struct SourceOptions {
    // The first row names the columns; else they are F1, F2, ...
    bool header = true;
    ReaderMode mode = readerMode();
};

// The tables of one source: the sheets of a workbook, the one table of a text
// file (named after the file, as "name.txt"), the tables of an Access file.
// Each table comes back whole, as a packet whose columns carry names and types.
class TableSource {
public:
    virtual ~TableSource() = default;
    virtual QStringList tableNames() = 0;
    // Throws TableError for an unknown table or unreadable content.
    virtual db::DataPacket readTable(const QString &name) = 0;
};

// Chooses the reader by the file's extension (.xlsx/.xlsm, .xls, .mdb/.accdb,
// anything else is text) and opens it; throws TableError when the file cannot
// be opened.
std::unique_ptr<TableSource> openTableSource(const QString &path, const SourceOptions &options = {});

std::unique_ptr<TableSource> openXlsx(const QString &path, const SourceOptions &options);
std::unique_ptr<TableSource> openXls(const QString &path, const SourceOptions &options);
std::unique_ptr<TableSource> openMdb(const QString &path, const SourceOptions &options);
std::unique_ptr<TableSource> openTextTable(const QString &path, const SourceOptions &options);

// The part of SQL that callers send to a sheet:
//   SELECT * | col[, col...] FROM [table] [WHERE col=value [AND col=value...]] [GROUP BY col]
// Names compare without regard to case; a value is a number or a quoted text.
// GROUP BY keeps the first row of each group. Throws TableError for anything else.
db::DataPacket queryTable(TableSource &source, const QString &sql);

// Shapes raw cell rows into a packet: names from the first row (or F1...),
// one type per column from the first typeGuessRows rows; mixed columns follow
// the mode. Throws TableError when a header is asked for and the first row
// names no column.
db::DataPacket shapeRows(std::vector<std::vector<db::Variant>> &&rows, const SourceOptions &options,
                         const QString &what);

}  // namespace io
