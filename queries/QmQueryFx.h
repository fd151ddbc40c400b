#pragma once

#include "core/QmFormFx.h"
#include "queries/QmQuerySql.h"

#include <QSet>
#include <QTimer>

#include <memory>

class QCheckBox;
class QLabel;
class QMenu;
class QSplitter;
class QWidget;
class TDataSetQm;
class TDataSourceQm;
class TDBEditQm;
class TDBGridQm;
class TImageQm;
class TQmBtn;
class TQmLabel;
class TQmLabelSearch;
class TQmModulePower;
class TQmQueryExp;
struct TFormClass;

namespace db {
class Field;
}
namespace grid {
struct CellParams;
}

// The query window: the result of one SELECT of the data dictionary in a
// read-only grid, narrowed by the condition dialog, a quick search and the
// opener's extra WHERE, refreshed by hand or every minute, printed through
// the report services, charted, and linked to further queries and to the
// bills whose numbers it lists. Its form name is its data set's name. The
// derived windows re-bind its handlers and call the inherited one.
class TQmQuery : public TQmForm
{
    Q_OBJECT
public:
    explicit TQmQuery(QWidget *owner = nullptr);
    ~TQmQuery() override;

    // The document kind marked by a double-click (0 none).
    qint16 CurrBillNaID = 0;
    TQmModulePower *FPower = nullptr;
    bool QueryByDefault = false;
    QString QueryWhereEx;
    QWidget *QmPanelEx = nullptr;
    QSplitter *SplitterEx = nullptr;
    TDBGridQm *DBGridRag = nullptr;
    TImageQm *ImageLive = nullptr;
    // The generated pivot columns; null until a window creates them.
    std::unique_ptr<TNameValues> SQLQueryFieldExt;
    std::unique_ptr<TNameValues> SQLQueryFieldTitle;
    std::unique_ptr<TNameValues> SQLQueryFieldVisible;
    // Variables a window names for its report (column titles of its run).
    TNameValues ReportVariables;

    // Components by their names.
    QWidget *QMPanel1 = nullptr;
    QLabel *QmLabelTitle1 = nullptr;
    TQmLabelSearch *QmLabelSearch = nullptr;
    TDBEditQm *DBEditSearch = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    QWidget *QMPanel2 = nullptr;
    TQmLabel *QmLabelHint = nullptr;
    TQmBtn *QmBtnSearch = nullptr;
    TQmBtn *QmBtnRefresh = nullptr;
    TQmBtn *QmBtnPrint = nullptr;
    TQmBtn *QmBtnChart = nullptr;
    TQmBtn *QmBtnLinkRpt = nullptr;
    QCheckBox *DBCheckBoxAutoRef = nullptr;
    TDataSetQm *SqlQmQuery = nullptr;
    TDataSourceQm *DataSourceQm1 = nullptr;
    TQmQueryExp *QmQueryExp = nullptr;
    QMenu *PopupMenuLinkRpt = nullptr;
    TDataSetQm *SqlRag = nullptr;
    QTimer *TimerAutoRef = nullptr;

    void CreatePanelEx(bool vReadOnly);
    // A grid in the extra panel over Rows (its source named SourceName),
    // its columns from the dictionary rows of Rows' alias on each open.
    TDBGridQm *CreatePanelExGrid(TDataSetQm *Rows, const char *GridName, const char *SourceName);
    void InitImageLive();
    void RefreshHint();
    // One aggregated column per category of SQLType and summed field; the
    // names go to SQLQueryFieldExt and SQLQueryFieldTitle (created here when
    // they are not yet).
    QString GetGroupCaseText(TDataSetQm *SQLType, const QString &STypeBh, const QString &STypeName,
                             const QString &SGroupTitle, const QString &SFieldName, const QString &SFieldWhen,
                             const QString &SFieldSUM, const QString &SWhere);
    QString GetGroupCaseField(const QString &SFieldName) const;
    // The fields of Names that hold a value other than 0 (or NULL) in some
    // row of the result: one pass over the rows, however many columns ask.
    QSet<QString> FieldsWithValues(const QStringList &Names);
    // True while a run of the query is under way (refreshes wait for it).
    bool Running() const { return m_running > 0; }

    // Published handlers.
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    virtual bool FormCloseQuery(QObject *Sender);
    virtual void QmBtnSearchClick(QObject *Sender);
    virtual void QmBtnRefreshClick(QObject *Sender);
    virtual void QmBtnChartClick(QObject *Sender);
    virtual void QmBtnPrintClick(QObject *Sender);
    virtual void QmBtnLinkRptClick(QObject *Sender);
    virtual void DBCheckBoxAutoRefClick(QObject *Sender);
    virtual void TimerAutoRefTimer(QObject *Sender);
    virtual void DBGridQm1DblClick(QObject *Sender);
    virtual void DBGridQm1GetCellParams(TDBGridQm &Grid, int Column, db::Field *Field, grid::CellParams &Params);
    virtual void DBGridQm1QmSetColumnEvent(QObject *Sender);
    virtual void QmLabelHintClick(QObject *Sender);
    virtual void SqlQmQueryAfterOpen(TDataSetQm &DataSet);
    virtual void SqlQmQueryAfterScroll(TDataSetQm &DataSet);
    virtual void SqlQmQueryBeforeClose(TDataSetQm &DataSet);
    virtual void SqlRagAfterOpen(TDataSetQm &DataSet);
    virtual QString QmQueryExpGetWhereEx(QObject *Sender);
    virtual void QmQueryExpAfterExecute(QObject *Sender);
    virtual void QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter);
    virtual void QmEventReportLoadAfter(QObject *Sender);
    // Opens the linked query of a menu item (or the first one without).
    void OpenLinkRpt(QObject *Sender);

protected:
    void SetupUi() override;
    void closeEvent(QCloseEvent *event) override;
    // Runs the query expression with Sender, counted as a run; a window's
    // first run and every refresh go through here.
    void runQuery(QObject *Sender);
    void postPending();

private:
    void loadRights();
    void buildLinkMenu();
    QString m_template;  // the data set's stored SELECT, markers unfilled
    int m_running = 0;
    friend class TQmQueryRun;
};

// Opens the query window of a data set by its name (the only way query
// windows open): an open window of that name is reused; a new one takes the
// class, SELECT, caption and links of its QmDBSetInfo row. Null when the
// data set has no definition or the window could not be opened.
TQmForm *OpenQueryByName(const QString &DBName, TQmQueryExp *QueryExp, int PowerType, const QString &SearchText,
                         const QString &WhereEx);

// The query window classes a definition may name, in registration order;
// a class whose window is not built yet opens as the base window.
const std::vector<TFormClass> &QueryFormClasses();

// The text of a coded query column: its own text on screen, the pick-list
// entry of its code while a report is produced.
QString PickListPrintText(db::Field &field, const QStringList &picks, const QStringList &codes, bool display);
