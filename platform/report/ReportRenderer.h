#pragma once

#include "platform/report/ReportPages.h"

class QPainter;
class QPrinter;

namespace report {

// Paints one laid-out page with its top-left corner at the painter's origin,
// `pxPerMm` device pixels to the millimetre.
void paintPage(QPainter &painter, const LaidPage &page, double pxPerMm);

// Whole reports to files and printers; errors raise ReportError.
void exportPdf(const PreparedReport &report, const QString &fileName);
// One JPEG per page: "name.jpg" for one page, else "name_1.jpg", "name_2.jpg"...
QStringList exportJpeg(const PreparedReport &report, const QString &fileName, int dpi = 150);
// Sheet per page: texts placed in cells by their rows and columns.
void exportXlsx(const PreparedReport &report, const QString &fileName);
// Pages from..to (1-based, 0 = all), the given copies, collated.
void printReport(const PreparedReport &report, QPrinter &printer, int fromPage = 0, int toPage = 0, int copies = 1);

// The printers the system knows (CUPS), and its default.
QStringList printerNames();
QString defaultPrinterName();

}  // namespace report
