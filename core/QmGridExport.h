#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace grid {
class DataGrid;
}

// The rows of a grid written to a file as the grid shows them: its visible
// columns, their titles and cell texts, every row of its dataset.
enum class TGridExportType { Text = 1, Csv = 2, Html = 3, Rtf = 4, Excel = 5 };

// The extension a type writes ("txt", "csv", "htm", "rtf", "xlsx").
QString GridExportExtension(TGridExportType type);
// Raises ReportError (platform/report) when the file cannot be written.
void ExportGridToFile(grid::DataGrid &grid, const QString &fileName, TGridExportType type);

// The workbook of the Excel item: title rows split at "|" with equal
// neighbours merged and short titles merged downwards, dates as dates,
// numbers as numbers, the footer rows, thin borders around every cell.
void ExportGridToWorkbook(grid::DataGrid &grid, const QString &fileName);

// A merge of title cells: rows and columns from 0, inclusive.
struct TTitleMerge {
    int firstRow, firstCol, lastRow, lastCol;
    QString text;
    friend bool operator==(const TTitleMerge &, const TTitleMerge &) = default;
};
// The title rows of columns whose titles use "|" for levels: the row count
// and the merges (single cells are not listed).
int GridTitleRows(const QStringList &titles);
std::vector<TTitleMerge> GridTitleMerges(const QStringList &titles);
