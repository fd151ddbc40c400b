/*
 * Writes a workbook of one sheet through libxlsxwriter, turning its failures to create or save the
 * file into ReportError. Cells are addressed by zero-based row and column, and their looks come
 * from a small set of shared formats. The file itself is written only when the book is closed, so
 * close() comes last, after the cells, merges and widths.
 */
#include "platform/report/XlsxBook.h"

#include "platform/report/ReportModel.h"

#include <xlsxwriter.h>

namespace report {

XlsxBook::XlsxBook(const QString &fileName, const QString &sheetName) : m_fileName(fileName)
{
    m_book = workbook_new(fileName.toLocal8Bit().constData());
    if (!m_book)
        throw ReportError(QStringLiteral("Cannot write the file %1").arg(fileName));
    // Excel takes sheet names of at most 31 characters.
    m_sheet = workbook_add_worksheet(m_book, sheetName.left(31).toUtf8().constData());
}

XlsxBook::~XlsxBook()
{
    // Still set only when close() was not called; the file is then written here, with its result
    // dropped.
    if (m_book)
        workbook_close(m_book);
}

lxw_format *XlsxBook::format(bool bordered, bool centred, bool date)
{
    // One bit for each trait, so a bordered date is 1 | 4 = 5, and each combination is created
    // once per book.
    const int key = (bordered ? 1 : 0) | (centred ? 2 : 0) | (date ? 4 : 0);
    // A null format gives the cell the default look.
    if (!key)
        return nullptr;
    lxw_format *&f = m_formats[key];
    if (!f) {
        f = workbook_add_format(m_book);
        if (bordered)
            format_set_border(f, LXW_BORDER_THIN);
        if (centred) {
            format_set_align(f, LXW_ALIGN_CENTER);
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        }
        if (date)
            format_set_num_format(f, "yyyy-mm-dd");
    }
    return f;
}

void XlsxBook::writeText(int row, int col, const QString &text, bool bordered, bool centred)
{
    worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), format(bordered, centred, false));
}

void XlsxBook::writeNumber(int row, int col, double value, bool bordered)
{
    worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value, format(bordered, false, false));
}

void XlsxBook::writeDate(int row, int col, double days, bool bordered)
{
    // Excel keeps a date as a count of days, so only the number format makes it one: 45292 shows
    // as 2024-01-01.
    worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), days, format(bordered, false, true));
}

void XlsxBook::writeBlank(int row, int col, bool bordered)
{
    // Without a border there is no format, and libxlsxwriter then leaves the blank cell out.
    worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(col), format(bordered, false, false));
}

void XlsxBook::merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString &text, bool bordered)
{
    // Merged text is centred both ways; the range must span at least two cells.
    worksheet_merge_range(m_sheet, lxw_row_t(firstRow), lxw_col_t(firstCol), lxw_row_t(lastRow), lxw_col_t(lastCol),
                          text.toUtf8().constData(), format(bordered, true, false));
}

void XlsxBook::setColumnWidth(int col, double chars)
{
    worksheet_set_column(m_sheet, lxw_col_t(col), lxw_col_t(col), chars, nullptr);
}

void XlsxBook::close()
{
    // Given up before closing, as workbook_close frees the book even when it fails: the destructor
    // must not close it again after the throw.
    lxw_workbook *book = std::exchange(m_book, nullptr);
    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Cannot write the file %1: %2").arg(m_fileName, QString::fromUtf8(lxw_strerror(err))));
}

}  // namespace report
