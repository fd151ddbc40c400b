#pragma once

#include "platform/report/ReportEngine.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace report {

struct PreviewOptions {
    bool allowSave = true;      // save as PDF / JPEG
    bool allowExcel = true;     // save as xlsx
    QString folder;             // proposed folder of the save dialog
    bool printDialog = false;   // the print button asks for printer and pages
    QString printerName;        // empty: the default printer
    std::function<void()> onPrinted;  // after the print button printed
};

// The modal preview of a prepared report: pages, zoom, print, save.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(ReportEngine &engine, const PreviewOptions &options, QWidget *parent = nullptr);

    int currentPage() const { return m_page; }  // from 0
    void showPage(int page);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);  // 1.0 = real size on a 96 dpi screen
    // Writes the report to a file whose type follows its extension
    // (.pdf, .jpg, .xlsx); false (and a message) when that is not allowed.
    bool saveTo(const QString &fileName);
    void print();

private:
    void render();
    ReportEngine &m_engine;
    PreviewOptions m_options;
    int m_page = 0;
    double m_zoom = 1.0;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageView = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoomBox = nullptr;
};

// Shows the preview modally and returns when it is closed.
void showPreview(ReportEngine &engine, const PreviewOptions &options, QWidget *parent = nullptr);

}  // namespace report
