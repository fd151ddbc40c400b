/*
 * Runs a report window from its conditions to the grid, the printed report and the linked windows.
 * SetupUi creates the parts and hooks their events, and FormCreate then binds them to server,
 * rights and filter. A run goes through QmQueryExp, which calls back for the extra condition and
 * the SQL text; the opened result then sets up field texts and grid columns. A running count keeps
 * runs from overlapping. The SQLQueryField lists carry generated pivot columns from the SQL text
 * to the grid and on to the report variables, so they are filled in that order.
 */
#include "queries/QmQueryFx.h"
#include "documents/BillKeys.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/views/ImageQm.h"
#include "components/buttons/QmBtn.h"
#include "components/edits/QmLabel.h"
#include "components/pickers/QmLabelSearch.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEventFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsSys.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/QmServerFileCache.h"
#include "core/QmUserPowers.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "queries/SysChartFr.h"
#include "queries/QueryFields.h"
#include "platform/db/FieldHandle.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

// Counts a run of the window's query while it lasts, on every way out.
class TQmQueryRun
{
public:
    // The count goes up here and down in the destructor, so an exception from the query cannot
    // leave the window marked as running.
    explicit TQmQueryRun(TQmQuery &q) : m_q(q) { ++m_q.m_running; }
    ~TQmQueryRun() { --m_q.m_running; }
    // A copy would lower the count once more than it was raised.
    TQmQueryRun(const TQmQueryRun &) = delete;
    TQmQueryRun &operator=(const TQmQueryRun &) = delete;

private:
    TQmQuery &m_q;
};

namespace {

// Integer types are left out, so a negative code or id keeps its normal colour when
// DBGridQm1GetCellParams asks here.
bool isNumeric(const db::Field &f)
{
    switch (f.dataType()) {
    case db::FieldType::Float:
    case db::FieldType::Currency:
    case db::FieldType::BCD:
    case db::FieldType::FMTBcd: return true;
    default: return false;
    }
}

// A field whose value names a bill that a double-click opens.
bool namesBill(const QString &field)
{
    // These names must match whole; any other field need only contain BillNo. LinkBillNo therefore
    // passes, while BillNaID does not.
    for (const char *n : {"JHOrderNo", "LinkOrderNo", "JHNO", "LinkProjectNo"})
        if (field.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return field.contains(QLatin1String("BillNo"), Qt::CaseInsensitive);
}

// Enter on a cell of a bill number opens the bill, as a double click there
// does. Elsewhere Enter goes on from cell to cell as it did.
class BillNumberEnter : public QObject
{
public:
    // The grid becomes the parent and deletes the filter with itself, so m_grid stays valid for as
    // long as the filter exists.
    BillNumberEnter(TDBGridQm *grid, std::function<void()> open) : QObject(grid), m_grid(grid), m_open(std::move(open)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_grid || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() != Qt::NoModifier)
            return false;
        // A cell that is empty or blank, or whose field names no bill, leaves the key to the grid.
        const db::Field *field = m_grid->selectedField();
        if (!field || field->isNull() || field->asString().trimmed().isEmpty() || !namesBill(field->fieldName()))
            return false;
        m_open();
        // True keeps the key from the grid, which would otherwise also act on it after the bill
        // has opened.
        return true;
    }

private:
    TDBGridQm *m_grid;
    std::function<void()> m_open;
};

bool rightChecked(db::DataSet &rows, const char *power)
{
    return TQmApplication::PowerRowChecked(rows, QLatin1String(power));
}

}  // namespace

TQmQuery::TQmQuery(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsMDIChild;
    resize(900, 560);
}

TQmQuery::~TQmQuery() = default;

// Builds the controls from top to bottom, then the data sets and helpers, and connects them last,
// when everything a handler refers to exists. FormCreate uses these members without checking them,
// so this has to run first.
void TQmQuery::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);

    QMPanel1 = ui::CreateNamed<QWidget>(this, "QMPanel1");
    auto *top = new QHBoxLayout(QMPanel1);
    top->setContentsMargins(4, 0, 4, 0);
    QmLabelTitle1 = ui::CreateNamed<QLabel>(QMPanel1, "QmLabelTitle1", QStringLiteral("Report"));
    QFont title = QmLabelTitle1->font();
    title.setPointSizeF(title.pointSizeF() * 1.4);
    title.setBold(true);
    QmLabelTitle1->setFont(title);
    QmLabelSearch = ui::CreateNamed<TQmLabelSearch>(QMPanel1, "QmLabelSearch", QStringLiteral("(&F3)快捷查找"));
    DBEditSearch = ui::CreateNamed<TDBEditQm>(QMPanel1, "DBEditSearch");
    DBEditSearch->setMaximumWidth(240);
    top->addWidget(QmLabelTitle1);
    top->addStretch(1);
    top->addWidget(QmLabelSearch);
    top->addWidget(DBEditSearch);
    outer->addWidget(QMPanel1);

    DBGridQm1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQm1");
    DBGridQm1->setReadOnlyDe(true);
    DBGridQm1->setFooterRowCount(1);
    DBGridQm1->setMultiSelect(true);
    outer->addWidget(DBGridQm1, 1);

    QMPanel2 = ui::CreateNamed<QWidget>(this, "QMPanel2");
    QMPanel2->setFixedHeight(36);
    auto *bottom = new QHBoxLayout(QMPanel2);
    bottom->setContentsMargins(4, 2, 4, 2);
    QmLabelHint = ui::CreateNamed<TQmLabel>(QMPanel2, "QmLabelHint", QStringLiteral("筛选条件:"));
    // Without the automatic fill a label does not paint its Window colour, and the pale yellow set
    // below would not show.
    QmLabelHint->setAutoFillBackground(true);
    QPalette hint = QmLabelHint->palette();
    hint.setColor(QPalette::Window, QColor(255, 255, 225));
    QmLabelHint->setPalette(hint);
    QmLabelHint->setCursor(Qt::PointingHandCursor);
    bottom->addWidget(QmLabelHint, 1);
    static const kit::ButtonRow<TQmQuery> bar[] = {
        {"QmBtnSearch", "&S查找", kit::into<&TQmQuery::QmBtnSearch>, kit::NotDefault},
        {"QmBtnRefresh", "&R刷新", kit::into<&TQmQuery::QmBtnRefresh>, kit::NotDefault},
        {"QmBtnPrint", "&P打印", kit::into<&TQmQuery::QmBtnPrint>, kit::NotDefault},
        {"QmBtnChart", "&G图表", kit::into<&TQmQuery::QmBtnChart>, kit::NotDefault},
        {"QmBtnLinkRpt", "&G相关报表", kit::into<&TQmQuery::QmBtnLinkRpt>, kit::NotDefault},
    };
    // This fills the button members named in the table, which the connections further down depend
    // on.
    kit::Buttons(*this, bar, {QMPanel2, bottom});
    DBCheckBoxAutoRef = ui::CreateNamed<QCheckBox>(QMPanel2, "DBCheckBoxAutoRef", QStringLiteral("自动刷新"));
    bottom->addWidget(DBCheckBoxAutoRef);
    outer->addWidget(QMPanel2);

    SqlQmQuery = new TDataSetQm(this, QStringLiteral("SqlQmQuery"));
    SqlQmQuery->ProviderName = QStringLiteral("DSPDBSrv");
    // A large result shows its first rows while the rest is read.
    SqlQmQuery->ReadInBlocks = true;
    DataSourceQm1 = new TDataSourceQm(this);
    DataSourceQm1->setObjectName(QStringLiteral("DataSourceQm1"));
    DataSourceQm1->setDataSet(SqlQmQuery);
    QmQueryExp = new TQmQueryExp(this);
    QmQueryExp->setObjectName(QStringLiteral("QmQueryExp"));
    QmQueryExp->DataSet = SqlQmQuery;
    FPower = new TQmModulePower(this);
    FPower->setObjectName(QStringLiteral("FPower"));
    PopupMenuLinkRpt = new QMenu(this);
    PopupMenuLinkRpt->setObjectName(QStringLiteral("PopupMenuLinkRpt"));
    SqlRag = new TDataSetQm(this, QStringLiteral("SqlRag"));
    SqlRag->ProviderName = QStringLiteral("DSPDBSrv");
    SqlRag->setQmMasterKeyField(QStringLiteral("BillMxGuid"));
    SqlRag->setQmParentKeyField(QStringLiteral("BillMxGuid"));
    TimerAutoRef = new QTimer(this);
    TimerAutoRef->setObjectName(QStringLiteral("TimerAutoRef"));
    // One minute between refreshes; the timer stays idle until the check box starts it.
    TimerAutoRef->setInterval(60000);

    DBGridQm1->setDataSource(DataSourceQm1);
    QmLabelSearch->DataSource = DataSourceQm1;
    QmLabelSearch->FocusDBGrid = DBGridQm1;
    QmLabelSearch->DataQueryExp = QmQueryExp;
    QmLabelSearch->setFocusControl(DBEditSearch);

    connect(QmBtnSearch, &QPushButton::clicked, this, [this] { QmBtnSearchClick(QmBtnSearch); });
    connect(QmBtnRefresh, &QPushButton::clicked, this, [this] { QmBtnRefreshClick(QmBtnRefresh); });
    connect(QmBtnPrint, &QPushButton::clicked, this, [this] { QmBtnPrintClick(QmBtnPrint); });
    connect(QmBtnChart, &QPushButton::clicked, this, [this] { QmBtnChartClick(QmBtnChart); });
    connect(QmBtnLinkRpt, &QPushButton::clicked, this, [this] { QmBtnLinkRptClick(QmBtnLinkRpt); });
    connect(DBCheckBoxAutoRef, &QCheckBox::clicked, this, [this] { DBCheckBoxAutoRefClick(DBCheckBoxAutoRef); });
    connect(TimerAutoRef, &QTimer::timeout, this, [this] { TimerAutoRefTimer(TimerAutoRef); });
    QmLabelHint->installEventFilter(this);
    DBGridQm1->OnDblClick = [this](QObject *s) { DBGridQm1DblClick(s); };
    // Only the bill is opened: a window's own double click may do more (the
    // shortage summary's adds the row to a purchase order).
    DBGridQm1->installEventFilter(new BillNumberEnter(DBGridQm1, [this] { TQmQuery::DBGridQm1DblClick(DBGridQm1); }));
    DBGridQm1->OnQmSetColumnEvent = [this](QObject *s) { DBGridQm1QmSetColumnEvent(s); };
    DBGridQm1->OnGetCellParams = [this](TDBGridQm &g, int c, db::Field *f, grid::CellParams &p) {
        DBGridQm1GetCellParams(g, c, f, p);
    };
    QmQueryExp->OnGetWhereEx = [this](QObject *s) { return QmQueryExpGetWhereEx(s); };
    QmQueryExp->AfterExecute = [this](QObject *s) { QmQueryExpAfterExecute(s); };
    // Goes through the virtual method, so a descendant such as TQmQueryEx can add its own columns
    // to the text of the run.
    QmQueryExp->OnGetCommandText = [this](TDataSetQm *ds, TDataSetQm *filter) { QmQueryExpGetCommandText(ds, filter); };
    SqlQmQuery->AfterOpenEx = [this](TDataSetQm &ds) { SqlQmQueryAfterOpen(ds); };
    SqlQmQuery->AfterScroll = [this](db::DataSet &) { SqlQmQueryAfterScroll(*SqlQmQuery); };
    SqlQmQuery->BeforeClose = [this](db::DataSet &) { SqlQmQueryBeforeClose(*SqlQmQuery); };
    // Rows go on arriving after the open has returned, so a failed read has no caller to report
    // to. The error is shown from here, and only while the application is running.
    SqlQmQuery->AfterRead = [](db::ClientDataSet &, const QString &error) {
        if (!error.isEmpty() && AppRunning())
            ShowApplicationException(std::make_exception_ptr(db::DataSetError(error)));
    };
    SqlRag->AfterOpenEx = [this](TDataSetQm &ds) { SqlRagAfterOpen(ds); };
    QmEvent->OnReportLoadAfter = [this](QObject *s) { QmEventReportLoadAfter(s); };
}

// ---- creation ----------------------------------------------------------------

void TQmQuery::FormCreate(QObject *Sender)
{
    QueryWhereEx.clear();
    // The servers are set before the base class's FormCreate, so whatever that starts already
    // finds them in place.
    if (SysData) {
        SqlQmQuery->RemoteServer = &SysData->RODataSnapConnection;
        SqlRag->RemoteServer = &SysData->RODataSnapConnection;
    }
    TQmForm::FormCreate(Sender);
    const TQmAppSettings &s = Session().App;
    // Any one of the three options is enough to keep the unit fields; they are appended to the
    // fields already kept instead of replacing them.
    if (s.PiUseUnitPack || s.PiQmBillPriceByUnit || s.PiQmBillJeByUnit)
        SqlQmQuery->inKeepField = AddWithSep(SqlQmQuery->inKeepField, QStringLiteral("HpUnitRate;UnitRate;ggxh;UnitPack;"),
                                             QStringLiteral(";"));
    if (QmLabelSearch->isVisibleTo(this))
        DBEditSearch->setFocus();
    QmLabelTitle1->setText(Caption());
    QmLabelHint->setToolTip(QmLabelHint->text());
    loadRights();
    QueryByDefault = Session().OptionBool(Name() + QStringLiteral(".QueryByDefault"), QString(), false);
    QmQueryExp->DataSet = SqlQmQuery;
    // The window's name serves as the alias, which QmQueryExpGetCommandText reads back when it
    // fills the date markers of the stored text.
    SqlQmQuery->setQmAlias(Name());
    if (const QString sort = GetDataSetSortOption(SqlQmQuery); !sort.isEmpty())
        SqlQmQuery->setSort(sort);
    QmQueryExp->StruFilter = SqlQmQuery->StruFilter();
}

void TQmQuery::loadRights()
{
    TDataSetQm rows(nullptr, QStringLiteral("SQLRights"));
    ReadUserPowers(Name(), QString(), rows);
    TQmModulePower &p = *FPower;
    // No rows of the module: the manager, who holds every right.
    const bool all = rows.IsEmpty();
    p.acPrint = all || rightChecked(rows, "acPrint");
    p.acEditRpt = all || rightChecked(rows, "acRptEdit");
    p.acExportFile = all || rightChecked(rows, "acExportFile");
    p.acAuditing = all || rightChecked(rows, "acAuditing");
    // This right takes something away, so having every right turns it off, unlike the four above.
    p.acPriceHide = !all && rightChecked(rows, "acPriceHide");
    rows.Close();
    // Hidden as well as disabled, so a user without the right does not see a button that never
    // answers.
    QmBtnPrint->setVisible(p.acPrint);
    QmBtnPrint->setEnabled(p.acPrint);
}

void TQmQuery::FormShow(QObject *Sender)
{
    // The shared controls' Alt keys, none answered by two controls.
    billkeys::ApplyShared(*this);
    // Keeps the search box from being cut off in a larger font: with its bottom at 20 the panel
    // gets 34, with its bottom at 40 it gets 45.
    QMPanel1->setMinimumHeight(std::max(34, DBEditSearch->geometry().bottom() + 5));
    TQmForm::FormShow(Sender);
}

void TQmQuery::FormDestroy(QObject *Sender)
{
    // Stopped before anything else is torn down, so no tick starts a refresh in a window that is
    // going away.
    TimerAutoRef->stop();
    TQmForm::FormDestroy(Sender);
    SQLQueryFieldExt.reset();
    SQLQueryFieldTitle.reset();
    SQLQueryFieldVisible.reset();
}

bool TQmQuery::FormCloseQuery(QObject *)
{
    // Only a row being edited or inserted, in a window that saves its own changes, raises the
    // question; otherwise the window may close at once.
    if (!SqlQmQuery->QmAutoApplyUpdates || (SqlQmQuery->State() != db::DataSetState::Edit && SqlQmQuery->State() != db::DataSetState::Insert))
        return true;
    // The third button, Cancel, is the default, so a hasty Enter keeps the window open. Yes saves
    // and closes, No drops the changes and closes, and anything else refuses the close.
    switch (MsgBox(QStringLiteral("TxItemData_ASKSAVE"), ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON3)) {
    case ui::IDYES: postPending(); return true;
    case ui::IDNO: SqlQmQuery->CancelUpdatesEx(true); return true;
    default: return false;
    }
}

void TQmQuery::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery(this)) {
        event->ignore();
        return;
    }
    TQmForm::closeEvent(event);
}

void TQmQuery::postPending()
{
    if (!SqlQmQuery->QmAutoApplyUpdates || !SqlQmQuery->Active())
        return;
    // A row still being edited is settled first; otherwise its change could be missing from the
    // count below and would not be sent.
    SqlQmQuery->CheckBrowseMode();
    if (SqlQmQuery->ChangeCount() > 0)
        SqlQmQuery->ApplyUpdatesEx();
}

// ---- running -------------------------------------------------------------------

void TQmQuery::runQuery(QObject *Sender)
{
    // A run under way is never joined by a second one (a timer fires while
    // the first waits for the server).
    if (Running())
        return;
    TQmQueryRun run(*this);
    QmQueryExp->DoExecute(Sender);
}

void TQmQuery::QmBtnSearchClick(QObject *)
{
    if (Running())
        return;
    // Edits are saved before the dialog opens, since the run it may start replaces the rows they
    // belong to.
    postPending();
    // The count is held for as long as the dialog call lasts, so the timer starts no refresh
    // behind it.
    TQmQueryRun run(*this);
    if (TQmQueryExp::ConditionDialog)
        TQmQueryExp::ConditionDialog(SqlQmQuery, QmQueryExp);
    RefreshHint();
}

void TQmQuery::QmBtnRefreshClick(QObject *)
{
    if (Running())
        return;
    // With no result open there is nothing to refresh, so the user is asked for conditions
    // instead. The click has to come before the run is counted, or QmBtnSearchClick would see a
    // run under way and return.
    if (!SqlQmQuery->Active()) {
        QmBtnSearch->click();
        return;
    }
    {
        // The inner block ends the run before the focus moves and the sound plays.
        TQmQueryRun run(*this);
        // Detail rows are read again here only when they hang on no parent data set.
        if (SqlRag->Active() && (!SqlRag->QmParentDataSet()))
            SqlRag->RefreshEx(true);
        SqlQmQuery->CancelUpdatesEx(true);
        SqlQmQuery->RefreshEx(true);
        SqlQmQuery->First();
    }
    if (isVisible() && DBGridQm1->isEnabled() && DBGridQm1->isVisible())
        DBGridQm1->setFocus();
    // The sound belongs to automatic refreshing, and is played only if the new result has rows to
    // draw attention to.
    if (DBCheckBoxAutoRef->isChecked() && SqlQmQuery->RecordCount() > 0)
        PlaySoundFile(QDir(Session().Locale.AppPath).filePath(QStringLiteral("Resource/EventHint05.wav")));
}

void TQmQuery::DBCheckBoxAutoRefClick(QObject *)
{
    // In the active window the timer refreshes only while the grid has the focus, so ticking the
    // box hands it over straight away.
    DBGridQm1->setFocus();
    if (DBCheckBoxAutoRef->isChecked())
        TimerAutoRef->start();
    else
        TimerAutoRef->stop();
}

void TQmQuery::TimerAutoRefTimer(QObject *)
{
    // Nor does it cut short the rows of the last run still arriving.
    if (!DBCheckBoxAutoRef->isChecked() || Running() || SqlQmQuery->Reading())
        return;
    // A cell editor is a child of the grid, so focus inside it counts as focus on the grid.
    const bool gridFocused = DBGridQm1->hasFocus() || (QApplication::focusWidget() && DBGridQm1->isAncestorOf(QApplication::focusWidget()));
    QMdiSubWindow *sub = MdiSubWindow();
    const bool active = !sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub;
    // A user busy elsewhere in the active window, for instance typing in the search box, is not
    // interrupted. A window in the background is refreshed wherever its focus was.
    if (gridFocused || !active)
        QmBtnRefresh->click();
}

QString TQmQuery::QmQueryExpGetWhereEx(QObject *)
{
    return QueryWhereEx;
}

void TQmQuery::QmQueryExpAfterExecute(QObject *)
{
    RefreshHint();
}

void TQmQuery::QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter)
{
    const QString alias = DataSet->QmAlias();
    QString range;
    if (StruFilter && StruFilter->Active()) {
        db::LocateOptions nocase;
        nocase.caseInsensitive = true;
        // Without an NDate condition the range stays empty, and the markers are filled from an
        // empty range.
        if (StruFilter->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("NDate")), nocase))
            range = queryfields::Condition(*StruFilter).Col_Text.text();
    }
    // The stored template is filled afresh on every run, so a later run with
    // another date range does not keep the dates of the first.
    const QString stored = m_template.isEmpty() ? DataSet->CommandSQL() : m_template;
    const QString filled = FillCommissionMarkers(alias, stored, range);
    // Filling changed nothing, so the run keeps the text it already has. If no template was kept
    // before, the next run looks at the stored text again.
    if (filled == stored)
        return;
    // Kept once, before the next line overwrites the text it was taken from; later runs start from
    // this copy.
    if (m_template.isEmpty())
        m_template = stored;
    DataSet->setCommandSQL(filled);
    // The run's text was made from the template as it stood (a later run: from
    // the last fill), so it is made again from this fill.
    const QString generated = DataSetSQLGen(*DataSet, DataSet->StruField(), true);
    // If no text can be generated from the fields, the markers are filled directly in the text of
    // the run.
    DataSet->CommandText = generated.isEmpty() ? FillCommissionMarkers(alias, DataSet->CommandText, range) : generated;
}

void TQmQuery::RefreshHint()
{
    QString caption = QmLabelHint->text();
    // Everything up to the first colon is the fixed label and the rest is the last run's text:
    // "筛选条件:A" followed by a run with B gives "筛选条件:B", not both.
    const qsizetype colon = caption.indexOf(u':');
    caption = (colon >= 0 ? caption.left(colon + 1) : caption) + QmQueryExp->ExpressionText;
    QmLabelHint->setText(caption);
    QmLabelHint->setToolTip(caption);
}

void TQmQuery::QmLabelHintClick(QObject *)
{
    QApplication::clipboard()->setText(QmLabelHint->text());
}

// ---- the result ----------------------------------------------------------------

void TQmQuery::SqlQmQueryAfterOpen(TDataSetQm &DataSet)
{
    // A result with the margin and the discount shows the margin as the
    // account's rule for it says.
    fields::Num margin{"J_JEML"}, discount{"J_JEZK"};
    margin.bind(DataSet);
    discount.bind(DataSet);
    TQmEvent *events = AppEvents();
    // Both fields must be in the result, because the rule for the margin is applied only to
    // results that also carry the discount.
    if (margin && discount && events) {
        margin->OnGetText = [events](db::Field &f, QString &t, bool d) {
            events->GetTextJ_JEMLField(f, t, d);
        };
    }
    if (db::Field *file = DataSet.FindField(QStringLiteral("LinkFileName"))) {
        TDBGridQm *grid = DBGridQm1;
        // The cell shows just the file name, so C:/docs/a.pdf reads a.pdf. While that cell is
        // being edited the full path is given, otherwise the editor would start from the short
        // name and the folder would be lost on saving.
        file->OnGetText = [grid](db::Field &f, QString &text, bool) {
            if (f.isNull()) {
                text.clear();
                return;
            }
            const db::Field *selected = grid->selectedField();
            const bool editing = grid->hasFocus() && selected == &f && (grid->editorMode() || !grid->inplaceEditor());
            text = editing ? f.asString() : QFileInfo(f.asString()).fileName();
        };
    }
    GridEx().InitGridColumns(DBGridQm1);
    // Made at the first result with a goods field and kept for later ones, so a refresh does not
    // create a second picture.
    if (DataSet.FindField(QStringLiteral("Hpbh")) && Session().App.PiQmBillImageLive && !ImageLive)
        InitImageLive();
}

void TQmQuery::SqlQmQueryAfterScroll(TDataSetQm &DataSet)
{
    // FieldsWithValues walks the rows with controls disabled; this check spares it a picture
    // request at each step.
    if (!ImageLive || DataSet.ControlsDisabled())
        return;
    // Cleared first, so a row without a picture does not go on showing that of the row before.
    ImageLive->setPicture(QImage());
    const db::Field *goods = DataSet.FindField(QStringLiteral("Hpbh"));
    if (!goods)
        return;
    if (const auto stream = GetGoodsPictureStream(goods->asString(), 0); stream && !stream->isEmpty())
        ImageLive->LoadFromStream(*stream, QStringLiteral("a.jpg"));
}

void TQmQuery::SqlQmQueryBeforeClose(TDataSetQm &)
{
    // The list exists only after a run with pivot columns; other windows keep their columns
    // untouched.
    if (!SQLQueryFieldExt)
        return;
    std::vector<grid::GridColumn> kept;
    for (int c = 0; c < DBGridQm1->columnCountEx(); ++c)
        if (!SQLQueryFieldExt->contains(DBGridQm1->column(c).fieldName))
            kept.push_back(DBGridQm1->column(c));
    // The generated columns leave the grid while the list can still name them. Nothing is replaced
    // when none were found.
    if (int(kept.size()) != DBGridQm1->columnCountEx())
        DBGridQm1->setColumns(std::move(kept));
}

void TQmQuery::SqlRagAfterOpen(TDataSetQm &)
{
    if (DBGridRag)
        GridEx().InitGridColumns(DBGridRag);
}

void TQmQuery::DBGridQm1GetCellParams(TDBGridQm &, int, db::Field *Field, grid::CellParams &Params)
{
    if (!SqlQmQuery->Active() || !Field)
        return;
    // Only numeric fields of the types above are tested, and a null is not taken for a number.
    if (isNumeric(*Field) && !Field->isNull() && Field->asFloat() < 0)
        Params.fontColor = Qt::red;
    // The shortage column is red and bold whatever its value, even when it is positive.
    if (Field->fieldName().compare(QLatin1String("S_KCShort"), Qt::CaseInsensitive) == 0) {
        Params.fontColor = Qt::red;
        Params.font.setBold(true);
    }
    // Zero means that no bill kind is marked. Otherwise the cells of the kind last double-clicked
    // turn yellow in every row that has it.
    if (CurrBillNaID > 0 && Field->fieldName().compare(QLatin1String("BillNaID"), Qt::CaseInsensitive) == 0
        && Field->asInteger() == CurrBillNaID)
        Params.background = Qt::yellow;
}

void TQmQuery::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    // A call without a sender asks for a new run, not for columns. The text is emptied so that the
    // run has to make it afresh.
    if (!Sender) {
        SqlQmQuery->CommandText.clear();
        runQuery(nullptr);
        return;
    }
    // 1. The generated pivot columns that carry data, numbered for the report.
    if (SQLQueryFieldExt) {
        SQLQueryFieldVisible = std::make_unique<TNameValues>();
        std::vector<grid::GridColumn> columns;
        // Starts from the columns already there, so the generated ones are appended behind them
        // and the whole list is set once.
        for (int c = 0; c < DBGridQm1->columnCountEx(); ++c)
            columns.push_back(DBGridQm1->column(c));
        QHash<QString, int> counts;
        QStringList present;
        for (const auto &[name, caption] : SQLQueryFieldExt->items())
            if (SqlQmQuery->FindField(name))
                present << name;
        // A column without data is one whose maximum and minimum are both 0;
        // one pass over the rows finds them all.
        const QSet<QString> carrying = FieldsWithValues(present);
        for (const auto &[name, caption] : SQLQueryFieldExt->items()) {
            if (!SqlQmQuery->FindField(name))
                continue;
            // The sum is registered even for a field that gets no column, so every generated field
            // in the result has its total.
            SqlQmQuery->AggregatesAdd(name, QStringLiteral("SUM(%1)").arg(name));
            const bool empty = !carrying.contains(name);
            // A field that carries no data, or that already has its column, is not added a second
            // time.
            if (empty || DBGridQm1->columnOfField(name) >= 0)
                continue;
            grid::GridColumn column;
            column.fieldName = name;
            column.title = caption;
            column.width = 70;
            column.alignment = Qt::AlignVCenter | Qt::AlignRight;
            column.footerKind = grid::FooterKind::Sum;
            column.footerField = name;
            columns.push_back(column);
            // The last two characters are taken as a running number and replaced by a count
            // without gaps. If S_SL01 and S_SL03 carry data and S_SL02 does not, the report names
            // S_SL01 and S_SL02 point to the columns S_SL01 and S_SL03.
            const QString stem = name.left(name.size() - 2);
            const int n = ++counts[stem];
            SQLQueryFieldVisible->add(stem + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), name);
        }
        DBGridQm1->setColumns(std::move(columns));
        // The names left over get an empty column, S_SL03 in that example, so a report template
        // that refers to them still finds a variable.
        for (const auto &[name, caption] : SQLQueryFieldExt->items())
            if (!SQLQueryFieldVisible->contains(name))
                SQLQueryFieldVisible->add(name, QString());
    }
    // 2.-4. Pick lists, hidden prices, bill kinds and the stock shortage.
    QStringList kinds, keys;
    if (SysData)
        SysData->GetBillNoPrefixes(kinds, keys);
    // Runs after the generated columns have been added, so the rules for hidden prices and pick
    // lists reach those too.
    for (int c = 0; c < DBGridQm1->columnCountEx(); ++c) {
        grid::GridColumn &col = DBGridQm1->column(c);
        if (col.fieldName.isEmpty())
            continue;
        // The prefixes D_ and J_ are what marks a price or amount here; a new price field needs
        // one of them to be hidden by this right.
        if (FPower->acPriceHide && (col.fieldName.startsWith(QLatin1String("D_"), Qt::CaseInsensitive)
                                    || col.fieldName.startsWith(QLatin1String("J_"), Qt::CaseInsensitive)))
            DBGridQm1->setColumnVisible(c, false);
        // A pick list the column already has is respected; only an empty one is filled with the
        // known bill kinds.
        if (col.fieldName.compare(QLatin1String("BillNaID"), Qt::CaseInsensitive) == 0 && col.pickList.isEmpty()) {
            col.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            SetColumnPickList(&col, kinds.join(u';'), keys.join(u';'));
            DBGridQm1->columnChanged(c);
        }
        // Both lists are captured by value, because the columns may be replaced while the field
        // still calls this.
        if (!col.pickList.isEmpty() && !col.keyList.isEmpty())
            if (db::Field *field = SqlQmQuery->FindField(col.fieldName))
                field->OnGetText = [picks = col.pickList, codes = col.keyList](db::Field &f, QString &text, bool display) {
                    text = PickListPrintText(f, picks, codes, display);
                };
    }
}

// The grid shows a coded column through its pick list by itself; a report
// reads the field, so while one is produced the field gives the picked text.
QString PickListPrintText(db::Field &field, const QStringList &picks, const QStringList &codes, bool display)
{
    const QString own = FieldPlainText(field, display);
    // Outside report printing the field keeps its own text, so the grid is free to translate the
    // code itself.
    if (!IsReportPrinting || field.isNull())
        return own;
    // The two lists run in parallel: with codes 1;2 and picks A;B, the value 2 prints as B. A code
    // that is not listed, or has no pick at its place, prints as it is.
    const qsizetype at = codes.indexOf(field.asString());
    return at >= 0 && at < picks.size() ? picks.at(at) : own;
}

// ---- drill-down and linked queries ----------------------------------------------

void TQmQuery::DBGridQm1DblClick(QObject *)
{
    db::Field *field = DBGridQm1->selectedField();
    if (!field) {
        OpenLinkRpt(nullptr);
        return;
    }
    const QString name = field->fieldName();
    // This field ends the double click here whether or not the file could be opened; a missing
    // file does not lead on to a linked query.
    if (name.compare(QLatin1String("LinkFileName"), Qt::CaseInsensitive) == 0) {
        const QString path = field->asString().trimmed();
        if (!path.isEmpty() && QFileInfo::exists(path))
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return;
    }
    if (name.compare(QLatin1String("BillNaID"), Qt::CaseInsensitive) == 0) {
        const qint16 kind = qint16(field->asInteger());
        // A second double click on the same kind takes the mark off again: from 0 to 5, then back
        // to 0. The method then goes on, so a linked query can still open.
        CurrBillNaID = CurrBillNaID == kind ? 0 : kind;
        DBGridQm1->viewport()->update();
    }
    if (field->isNull()) {
        OpenLinkRpt(nullptr);
        return;
    }
    // A bill number opens its bill; every other field leads to the first linked query, if there is
    // one.
    if (namesBill(name) && SysPublic)
        SysPublic->QmBillNo2Class(field->asString());
    else
        OpenLinkRpt(nullptr);
}

void TQmQuery::QmBtnLinkRptClick(QObject *)
{
    postPending();
    if (QmQueryExp->QmLinkRpts.isEmpty() || !PopupMenuLinkRpt->isEmpty())
        return;
    buildLinkMenu();
    // Popped without a loop of its own: the window goes on while it shows.
    PopupMenuLinkRpt->popup(QmBtnLinkRpt->mapToGlobal(QPoint(0, QmBtnLinkRpt->height())));
}

void TQmQuery::buildLinkMenu()
{
    // Each linked name becomes a test for a key ending in that name and a hyphen, joined by Or and
    // bracketed so that the version test below applies to all of them.
    QStringList terms;
    for (const QString &linked : QmQueryExp->QmLinkRpts)
        terms << QStringLiteral(" Key_ like ") + SQLQuote(u'%' + linked + u'-');
    // The query name is cut out of the module key: the parent part is removed, the text from the
    // fifth character on is taken, and its hyphens go. A remainder of RPT-QYSALE- gives QYSALE.
    // Entries with no version name are listed beside those of the current one.
    const QString sql =
        QStringLiteral("SELECT Replace(Substring(Replace(Key_,Parent,%1),5,100),%2,%3) as dbname ,Text FROM QmModule Where (")
            .arg(SQLQuote(QString()), SQLQuote(QStringLiteral("-")), SQLQuote(QString()))
        + terms.join(QStringLiteral(" Or ")) + QStringLiteral(")") + QStringLiteral(" and (VerName=")
        + SQLQuote(QString()) + QStringLiteral(" Or VerName=") + SQLQuote(RptVerName) + QStringLiteral(")");
    TDataSetQm rows(nullptr, QStringLiteral("LinkRpt"));
    rows.SQLGet(sql);
    fields::Text title{"Text"}, dbName{"dbname"};
    title.bind(rows);
    dbName.bind(rows);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        QAction *item = PopupMenuLinkRpt->addAction(title.text());
        // The object name carries the query to open; OpenLinkRpt cuts off this prefix again, so
        // the two must change together.
        item->setObjectName(QStringLiteral("LinkRpt_") + dbName.text());
        connect(item, &QAction::triggered, this, [this, item] { OpenLinkRpt(item); });
    }
}

void TQmQuery::OpenLinkRpt(QObject *Sender)
{
    if (QmQueryExp->QmLinkRpts.isEmpty())
        return;
    const auto *item = qobject_cast<QAction *>(Sender);
    // The prefix LinkRpt_ is eight characters long, so the name starts at index 8. Without a menu
    // item, as after a double click, the first linked query is taken.
    const QString name = item ? item->objectName().mid(8, 50) : QmQueryExp->QmLinkRpts.first();
    OpenQueryByName(name, QmQueryExp, 6, QString(), QString());
}

// ---- chart and printing -----------------------------------------------------------

void TQmQuery::QmBtnChartClick(QObject *)
{
    // A large result may still be arriving in blocks, and a chart drawn now would show only the
    // rows read so far.
    SqlQmQuery->WaitForRows();
    postPending();
    QmShowGridChart(DBGridQm1);
}

void TQmQuery::QmBtnPrintClick(QObject *)
{
    postPending();
    if (!SqlQmQuery->Active()) {
        ShowStatusText(QStringLiteral("没有数据可打印!"));
        // The status line has already told the user, so the abort only ends the action.
        throw ui::EAbort();
    }
    // The callback goes through the event instead of calling the method, so a handler a window has
    // put in its place is used for printing as well.
    Services().CreateReport(SysPublic)->PrintRowsOfWindow(SqlQmQuery, QStringLiteral("SqlQmQuery"), DBGridQm1, QmBtnPrint,
                                                        FPower->acEditRpt, FPower->acExportFile,
                                                        [this] { QmEvent->OnReportLoadAfter(this); });
}

void TQmQuery::QmEventReportLoadAfter(QObject *)
{
    TRMReportQm &rm = Services().CreateReport(SysPublic)->RMReportQm1;
    std::vector<std::pair<QString, QString>> variables = {{QStringLiteral("QmExpNDate"), QmQueryExp->ExpressionNDate},
                                                          {QStringLiteral("QmExpDetail"), QmQueryExp->ExpressionText}};
    if (SQLQueryFieldVisible)
        for (const auto &[name, column] : SQLQueryFieldVisible->items()) {
            // A name with a column prints that field of the current row. One left without a column
            // prints 0 and has an empty title, so the template needs no test of its own.
            const bool data = !column.isEmpty();
            variables.emplace_back(name, data ? QStringLiteral("[SqlQmQuery.\"%1\"]").arg(column) : QStringLiteral("0"));
            variables.emplace_back(name + QStringLiteral(".Title"),
                                   data && SQLQueryFieldTitle ? SQLQueryFieldTitle->value(column) : QString());
        }
    // The window's own variables come after the standard ones and are passed on in that order.
    for (const auto &[name, value] : ReportVariables.items())
        variables.emplace_back(name, value);
    for (const auto &[name, value] : variables)
        rm.report.setVariable(QString(), name, value);
    // A template that was upgraded is marked as changed, so the report knows it differs from the
    // stored one.
    if (UpgradeQueryTemplate(rm.report))
        rm.modified = true;
}

// ---- panels ----------------------------------------------------------------------

void TQmQuery::CreatePanelEx(bool)
{
    // The panel is made once; later calls find it and leave the layout as it is.
    if (QmPanelEx)
        return;
    auto *outer = qobject_cast<QVBoxLayout *>(layout());
    SplitterEx = new QSplitter(Qt::Vertical, this);
    SplitterEx->setObjectName(QStringLiteral("SplitterEx"));
    SplitterEx->setChildrenCollapsible(false);
    // The place of the grid is noted before it is taken out, so the splitter lands between the
    // title and the button bar as the grid did.
    const int at = outer->indexOf(DBGridQm1);
    outer->removeWidget(DBGridQm1);
    SplitterEx->addWidget(DBGridQm1);
    QmPanelEx = ui::CreateNamed<QFrame>(SplitterEx, "QmPanelEx");
    static_cast<QFrame *>(QmPanelEx)->setFrameShadow(QFrame::Sunken);
    SplitterEx->addWidget(QmPanelEx);
    // A height that was never saved, or is above 400, becomes 240. In a window 560 high the grid
    // then gets 320 and the panel 240; the grid is never asked to take less than 100.
    int height = LoadFormSize(QmPanelEx).height();
    if (height == 0 || height > 400)
        height = 240;
    SplitterEx->setSizes({std::max(100, this->height() - height), height});
    outer->insertWidget(at, SplitterEx, 1);
}

// Adds a grid for Rows to the lower panel, creating the panel when needed. Several calls put their
// grids side by side, as the panel has one horizontal layout.
TDBGridQm *TQmQuery::CreatePanelExGrid(TDataSetQm *Rows, const char *GridName, const char *SourceName)
{
    CreatePanelEx(false);
    if (!QmPanelEx->layout())
        new QHBoxLayout(QmPanelEx);
    auto *grid = ui::CreateNamed<TDBGridQm>(QmPanelEx, GridName);
    grid->setFooterRowCount(1);
    auto *source = new TDataSourceQm(this);
    source->setObjectName(QLatin1String(SourceName));
    source->setDataSet(Rows);
    grid->setDataSource(source);
    QmPanelEx->layout()->addWidget(grid);
    // This takes the place of any handler Rows had for its opening, so a window with its own has
    // to set it afterwards and set up the columns there.
    Rows->AfterOpenEx = [grid](TDataSetQm &) {
        GridEx().InitGridColumns(grid);
    };
    return grid;
}

void TQmQuery::InitImageLive()
{
    // With a lower panel the picture takes a fixed strip in it; without one it floats over the
    // grid as its child.
    ImageLive = ui::CreateNamed<TImageQm>(QmPanelEx ? QmPanelEx : static_cast<QWidget *>(DBGridQm1), "ImageLive");
    ImageLive->AutoSize = false;
    ImageLive->Stretch = true;
    ImageLive->Proportional = true;
    if (QmPanelEx) {
        if (!QmPanelEx->layout())
            new QHBoxLayout(QmPanelEx);
        ImageLive->setFixedWidth(320);
        QmPanelEx->layout()->addWidget(ImageLive);
    } else {
        // Lower right corner, 20 from the right edge and 42 from the bottom: in a grid of 900 by
        // 500 the picture starts at 560, 218.
        ImageLive->setGeometry(DBGridQm1->width() - 320 - 20, DBGridQm1->height() - 240 - 42, 320, 240);
        ImageLive->raise();
    }
    ImageLive->show();
}

// ---- pivot columns ----------------------------------------------------------------

QString TQmQuery::GetGroupCaseText(TDataSetQm *SQLType, const QString &STypeBh, const QString &STypeName,
                                   const QString &SGroupTitle, const QString &SFieldName, const QString &SFieldWhen,
                                   const QString &SFieldSUM, const QString &SWhere)
{
    // The lists are created only when missing, so several pivots of one run collect in the same
    // ones; clearing them between runs is left to the caller.
    if (!SQLQueryFieldExt)
        SQLQueryFieldExt = std::make_unique<TNameValues>();
    if (!SQLQueryFieldTitle)
        SQLQueryFieldTitle = std::make_unique<TNameValues>();
    // A list that is already open is read again, so categories added since then get their column.
    if (SQLType->Active())
        SQLType->RefreshEx(true);
    else
        SQLType->Open();
    TGroupCaseRequest r;
    r.groupTitle = SGroupTitle;
    r.fieldName = SFieldName;
    r.fieldWhen = SFieldWhen;
    r.fieldSum = SFieldSUM;
    r.where = SWhere;
    // At most 20 categories become columns; the rest of a longer list is left out.
    for (SQLType->First(); !SQLType->Eof() && r.categories.size() < 20; SQLType->Next())
        r.categories.push_back({SQLType->GetFieldValue(STypeBh).toString(), SQLType->GetFieldValue(STypeName).toString()});
    SQLType->First();
    // This local hides the namespace of the same name, which is why it is written with a leading
    // :: further down.
    const QStringList fields = GroupCaseFields(SFieldSUM);
    for (const QString &f : fields) {
        const qsizetype dot = f.indexOf(u'.');
        const QString caption = SqlQmQuery->GetStruFieldCaption(dot >= 0 ? f.mid(dot + 1) : f);
        // Only the lowest level of a title is wanted: 数量|出库 gives 出库. A title without a bar is
        // taken whole.
        r.captions << caption.section(u'|', -1);
    }
    // Sum fields given without a table get the table the field dictionary names for the first of
    // them. If the dictionary has no such row or no table there, they stay without a prefix.
    if (!fields.isEmpty() && !fields.first().contains(u'.')) {
        TDataSetQm *stru = SqlQmQuery->StruField();
        db::LocateOptions nocase;
        nocase.caseInsensitive = true;
        if (stru && stru->Active() && stru->Locate(QStringLiteral("Col_Name"), db::Variant(fields.first()), nocase)) {
            ::fields::Text tableName{"Col_TableName"};
            tableName.bind(*stru);
            if (const QString table = tableName.trimmed(); !table.isEmpty())
                r.tablePrefix = table + u'.';
        }
    }
    return GroupCaseText(r, *SQLQueryFieldExt, *SQLQueryFieldTitle);
}

// Returns those of Names that hold a value other than null and 0 in at least one row. Names that
// the result lacks are ignored.
QSet<QString> TQmQuery::FieldsWithValues(const QStringList &Names)
{
    QSet<QString> found;
    TDataSetQm &q = *SqlQmQuery;
    std::vector<std::pair<QString, db::Field *>> pending;
    for (const QString &name : Names)
        if (db::Field *f = q.FindField(name))
            pending.emplace_back(name, f);
    if (pending.empty() || !q.Active())
        return found;
    // Keeps grid and picture still while the cursor runs through the rows.
    db::ControlsDisabler still(q);
    const db::Bookmark at = q.GetBookmark();
    // A field is dropped from the search at its first value, and the walk ends once none is left.
    // Only a field without data forces a pass over all rows.
    for (q.First(); !q.Eof() && !pending.empty(); q.Next())
        for (auto it = pending.begin(); it != pending.end();)
            if (!it->second->isNull() && it->second->asFloat() != 0) {
                found.insert(it->first);
                // The erase returns the next position, so the iterator advances only in the other
                // branch.
                it = pending.erase(it);
            } else {
                ++it;
            }
    // An empty result has no row to return to.
    if (!at.isNull())
        q.GotoBookmark(at);
    return found;
}

QString TQmQuery::GetGroupCaseField(const QString &SFieldName) const
{
    // Before any pivot has been made there is no list, and the answer is empty.
    return SQLQueryFieldExt ? GroupCaseField(*SQLQueryFieldExt, SFieldName) : QString();
}
