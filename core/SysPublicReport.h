#pragma once

#include "platform/report/ReportEngine.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;
class TDataSetQm;
namespace grid {
class DataGrid;
}

// The program's report: our engine plus the two load events the template
// manager hooks, and what a run shows (print dialog, preview buttons).
class TRMReportQm : public report::ReportEngine
{
public:
    QString Name = QStringLiteral("RMReportQm1");
    QString FileName;
    std::function<void(TRMReportQm &)> OnLoadReportBefore;
    std::function<void(TRMReportQm &)> OnLoadReportAfter;
    // After the report went to a printer (directly or from the preview).
    std::function<void(TRMReportQm &)> OnPrintReport;
    // When set, a direct print writes this PDF file instead of using a printer.
    QString PrintFileName;
    bool ShowPrintDialog = false;
    bool PreviewSaveButtons = true;
    QString PreviewFolder;
    // Loads a template: OnLoadReportBefore, the engine's load, its after-load event.
    void LoadFromStream(const QByteArray &bytes);
};

// The report state the colour/size matrices and the print events share.
extern bool RptRagPrintEmpty;
extern QString RptDetailSort;
extern QString RptDetailSortSaved;
extern db::Bookmark RptBookmark;

// The shared report objects of SysPublic: the report and its data links, the
// print menu every window pops from its print button, the template store
// with its local cache, the grid export and the barcode-label rows.
class TSysPublicReport : public QObject
{
public:
    explicit TSysPublicReport(QObject *owner = nullptr);
    ~TSysPublicReport() override;

    report::ReportDataLink RMDBMaster;
    report::ReportDataLink RMDBDetail;
    report::ReportDataLink RMDBBillAcc;
    report::ReportDataLink RMDBSil;
    report::ReportDataLink RMDBBarcode;
    TRMReportQm RMReportQm1;
    // The designer's save-report handler; replaced by the template manager.
    std::function<void(TRMReportQm &, bool saveAs, bool &saved)> RMDesigner1SaveReport;

    QMenu *PMenuPrint = nullptr;
    QAction *NReportPrint = nullptr;
    QAction *NReportPreview = nullptr;
    QAction *NReportExcel1 = nullptr;
    QAction *NReportExcel2 = nullptr;
    QAction *N13 = nullptr;
    QAction *NReportDesi = nullptr;
    QAction *NReportManager = nullptr;
    QAction *NPMenuPrintSepar2 = nullptr;
    QMenu *NReportMore = nullptr;

    grid::DataGrid *FDBGridEh = nullptr;
    // The line grid of the bill being printed.
    grid::DataGrid *RMDBDetailGrid = nullptr;
    std::function<void(TRMReportQm &)> RMReportDocEvent;
    QString RMDBDetailFilter;
    // The template manager (subsystem 8) plugs in here.
    static inline std::function<void()> ShowReportMan;
    // Answers the save dialog of the export items in tests and scripted runs:
    // given the proposed name, the chosen file and type (1..5); empty: cancelled.
    std::function<QString(const QString &proposed, int &fileType)> SaveDialogHook;
    // Opens an exported workbook for the user (the desktop's program for it).
    std::function<void(const QString &fileName)> OpenExported;

    // A list or query window's print button: the report walks the window's
    // rows under Alias (no master, settlement or serial rows), runs the
    // window's own load-after event, remembers the current row and pops the
    // window's templates under Button.
    void PrintRowsOfWindow(db::DataSet *rows, const QString &alias, grid::DataGrid *grid,
                           QObject *button, bool acEditRpt, bool acExportFile,
                           std::function<void()> loadAfter);

    // The menu and its rights.
    void QmPrintConPopup(QObject *Sender);
    void QmReportSetPower(bool acEditRpt, bool acExportFile);
    void NReportClick(QAction *item);
    // A window's print button: the menu filled for the report's window and
    // popped up under the button.
    void ShowPrintMenu(QWidget *button);
    void NReportExcel1Click();
    void NReportExcel2Click();

    // A template through the local cache; nullopt when there is none. Also
    // leaves the template's row in SqlRptDesi.
    std::optional<QByteArray> QmReportGet(const QString &RptType, QString RptName, bool vDesiReport, bool vFromTemp);
    // Runs a template: mode 0 print, 1 preview, 5 design (others as 1).
    void QmReportExecute(int Mode, const QString &RptName, int IPrinterIndex = -1);
    void QmReportExecute(QObject *Sender, const QString &RptName, int IPrinterIndex = -1);
    void DesignerSaveReport(TRMReportQm &Report, bool saveAs, bool &saved);
    // Barcode labels of a barcode-print bill into SQLBarcode, or into the
    // database file Barcode.mdb of the temporary folder when none is given.
    void QmBillExportBarcode(TDataSetQm *SQLMaster, TDataSetQm *SQLDetail, const QString &SBillMxGuid, TDataSetQm *SQLBarcode);

    // The table and cache file a template of that type and name lives in.
    QString ReportTable(bool vDesiReport) const;
    QString ReportCacheFile(const QString &RptType, const QString &RptName) const;
    // The report type: the name of the owner of the report's data set.
    QString ReportType() const;
    // What the last run laid out (for the callers that check it).
    int LastMode = -1;

private:
    TDataSetQm *rptDesi() const;
    void setReportVariables();
    void reportBeginDoc(bool finalPass);
    void reportEndDoc(bool finalPass);
    void reportBeforePrint(const report::Band &band);
    void reportGetValue(const QString &request, db::Variant &value);
    void rptDesiBeforePost();
    void writeCacheFile(const QString &file, const QByteArray &bytes, const QDateTime &editTime);
    QString saveDialog(const QString &filter, int &fileType);
    bool m_filterReplaced = false;
};

// The report functions every template may call.
void RegisterReportFunctions();

// The labels of one line: the whole quantity, or with `byGgxh` the packs of
// the last factor of Ggxh ("1*12") rounded up when that factor exceeds 1.
int BarcodeLabelCount(double qty, const QString &ggxh, bool byGgxh);
// A label's barcode: the barcode, then with serials the last `serialLen`
// digits of the zero-padded label number.
QString BarcodeWithSerial(const QString &barcode, qint64 number, int serialLen);
