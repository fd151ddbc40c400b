#pragma once

#include <QString>

#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace report {

// A new xlsx file written through libxlsxwriter: one sheet, cells by row and
// column from 0. close() writes the file and raises ReportError on failure.
class XlsxBook
{
public:
    explicit XlsxBook(const QString &fileName, const QString &sheetName = QStringLiteral("Sheet1"));
    ~XlsxBook();
    XlsxBook(const XlsxBook &) = delete;
    XlsxBook &operator=(const XlsxBook &) = delete;

    void writeText(int row, int col, const QString &text, bool bordered = false, bool centred = false);
    void writeNumber(int row, int col, double value, bool bordered = false);
    // A date as the days since 1899-12-30, shown "yyyy-mm-dd".
    void writeDate(int row, int col, double days, bool bordered = false);
    void writeBlank(int row, int col, bool bordered = false);
    void merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString &text, bool bordered = true);
    void setColumnWidth(int col, double chars);
    void close();

private:
    lxw_format *format(bool bordered, bool centred, bool date);
    QString m_fileName;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_formats[8] = {};
};

}  // namespace report
