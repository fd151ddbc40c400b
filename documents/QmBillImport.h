#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Field;
}

// Numbers of any width: what the import and export treat as quantities and amounts.
bool QmIsNumericField(const db::Field &f);

// The kind of a line-import file by its name (and, for other text, by its
// first line): 1 the terminal's "Database.txt", 2 its "rk.txt"/"ck.txt",
// 0 a workbook ending in "xls", 3 text whose first line holds one comma,
// 5 any other text.
int QmBillImportFileKind(const QString &fileName);

// Writes the Schema.ini beside a text file (replacing one there) that tells
// the text reader its layout.
void QmWriteSchemaIni(const QString &fileName, bool fixed, bool colNameHeader, const QStringList &columns);
// The layout of a line-import file of the given kind (nothing for kind 0).
void QmWriteImportSchema(const QString &fileName, int kind);
// The layout of a serial-number file: three text columns, fixed width when
// no separator is given.
void QmWriteSerialSchemaIni(const QString &fileName, bool colNameHeader, const QString &separator);
