#pragma once

#include "core/QmFormFx.h"
#include "platform/db/FieldHandle.h"

#include <functional>
#include <tuple>

class QAction;
class QMenu;
class TDBGridQm;
class TDataSetQm;
class TDataSourceQm;
class TQmBtn;

// A report template row as the window lists it.
struct ReportRow
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text RptType{"RptType"};
    fields::Text RptName{"RptName"};
    fields::Flag RptDefa{"RptDefa"};

    auto all() { return std::tie(IdenGuid, RptType, RptName, RptDefa); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// "报表打印格式": the report templates of the window that was active when it
// opened: print, preview or design one, add a blank one, copy one, take one
// from a file or from the system's samples, export one to a file, delete
// one, choose the type's default and the grouping order.
class TSysReportMan : public TQmForm
{
    Q_OBJECT
public:
    explicit TSysReportMan(QWidget *owner = nullptr);

    QString ReportType;
    QString ReportTitle;

    TQmBtn *QmBtn1 = nullptr;
    TQmBtn *QmBtnPreview = nullptr;
    TQmBtn *QmBtnAdd = nullptr;
    TQmBtn *QmBtnDesi = nullptr;
    TQmBtn *QmBtnDele = nullptr;
    TQmBtn *QmBtnExport = nullptr;
    TQmBtn *QmBtn6 = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    TDataSetQm *SQLDataSet = nullptr;
    // SQLDataSet's columns, bound as it opens.
    ReportRow Row;
    TDataSourceQm *DataSource1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *NStyleNew = nullptr;
    QAction *NStyleCopy = nullptr;
    QAction *NStyleImport = nullptr;
    QAction *NStyleMore = nullptr;

    // Reads the templates of ReportType.
    void OpenTemplates();
    // Print (0), preview (1) or design (5) of the current template.
    void QmBtnPreviewClick(int Tag);
    void QmBtnAddClick();
    void NStyleNewClick();
    void NStyleCopyClick();
    void NStyleImportClick();
    void NStyleMoreClick(const QString &SampleName);
    void QmBtnDeleClick();
    void QmBtnExportClick();
    // RptName, with " Copy" appended until no template of the list has it.
    QString UniqueName(const QString &RptName) const;
    void RefreshAndLocate(const QString &RptName);
    // Imports one template file; false (and a message) when it is not taken.
    bool ImportFile(const QString &FileName);
    bool ExportFile(const QString &FileName);

    // Answers the file dialogs in tests and scripted runs: the proposed name
    // and whether the file is to be written; empty: cancelled.
    static std::function<QString(const QString &proposed, bool save)> FileDialogHook;

protected:
    void SetupUi() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString table() const;
    QString currentName() const;
    void beforePost();
    void writeRow();
    void deleteRow();
    void defaultChanged();
    // Stores a whole template as a new row of the type; then the designer.
    void addTemplate(const QString &RptName, const QByteArray &bytes);
    void design(const QString &RptName);
    bool m_writing = false;
};

// The manager over the active window's templates; nothing without one.
void ShowReportMan();
