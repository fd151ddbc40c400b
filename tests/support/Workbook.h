#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <xlsxwriter.h>

namespace testbook {

// A workbook of one sheet as a clerk's spreadsheet program writes it: the
// first row names the columns; below it a figure is a number, while the
// first column keeps its codes as text even where they read as numbers.
inline void writeBook(const QString &path, const QList<QStringList> &rows, const char *sheet)
{
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheet);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            bool number = false;
            const double d = rows[r][c].toDouble(&number);
            if (number && r > 0 && c > 0)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), d, nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
        }
    workbook_close(wb);
}

}  // namespace testbook
