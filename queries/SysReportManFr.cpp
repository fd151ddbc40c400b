/*
 * Shows the stored print templates of one report kind in a grid, from which they are printed,
 * previewed, designed, added, copied, imported, exported and deleted. ReportType and ReportTitle
 * must be set before OpenTemplates, as the query and new rows use them. Edits in the grid are
 * posted to SQLDataSet, whose events stamp the row and send it by SQL to the table named by
 * table(). Template contents bypass the dataset: addTemplate inserts them directly, opens the
 * designer and reloads the list. While m_writing is set, posts stay in memory.
 */
#include "queries/SysReportManFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsSys.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/db/FieldHandle.h"
#include "platform/report/ReportModel.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QUuid>

// When set, it answers in place of the file dialogs. It gets the proposed name and true for
// saving, false for opening; an empty result counts as cancelled.
std::function<QString(const QString &, bool)> TSysReportMan::FileDialogHook;

namespace {

const QString kFileFilter = QStringLiteral("Report Style files (*.rmf)|*.RMF");

// Both spellings are listed because the matching of file names can depend on case.
QString qtFilter()
{
    return QStringLiteral("Report Style files (*.rmf *.RMF)");
}

// Taken from the server, so that stamps made on different workstations can be compared.
db::Variant now()
{
    return db::Variant(db::DateTime{QmServerTime()});
}

// The form in the active MDI sub-window. Null when there is no main window, no MDI area or no
// active sub-window.
QWidget *activeForm()
{
    QWidget *main = ApplicationMainForm();
    QMdiArea *area = main ? main->findChild<QMdiArea *>() : nullptr;
    QMdiSubWindow *sub = area ? area->activeSubWindow() : nullptr;
    return sub ? sub->widget() : nullptr;
}

using X = TSysReportMan;
using kit::into;

// The order sets the place of each button in the bar and pairs it with its entry in kTags, so both
// tables have to change together.
const kit::ButtonRow<X> kButtons[] = {
    {"QmBtn1", "直接打印", into<&X::QmBtn1>},
    {"QmBtnPreview", "打印预览", into<&X::QmBtnPreview>},
    {"QmBtnAdd", "新增格式", into<&X::QmBtnAdd>},
    {"QmBtnDesi", "修改格式", into<&X::QmBtnDesi>},
    {"QmBtnDele", "删除格式", into<&X::QmBtnDele>},
    {"QmBtnExport", "导出格式", into<&X::QmBtnExport>},
    {"QmBtn6", "返回", into<&X::QmBtn6>},
};
// The report action each button of the bar runs with the chosen template
// (print, preview, design); -1: a button with a handler of its own.
const int kTags[std::size(kButtons)] = {0, 1, -1, 5, -1, -1, -1};

// Below the divider, the sample templates of the report kind.
const kit::MenuRow<X> kStyleMenu[] = {
    {"NStyleNew", "空白新增", &X::NStyleNew},
    {"NStyleCopy", "复制格式", &X::NStyleCopy},
    {"NStyleImport", "从文件导入", &X::NStyleImport},
    {"NStyleMore", "-", &X::NStyleMore, kit::Separator},
};

}  // namespace

TSysReportMan::TSysReportMan(QWidget *owner) : TQmForm(owner)
{
    setObjectName(QStringLiteral("SysReportMan"));
    setWindowTitle(QStringLiteral("报表打印格式"));
    BorderStyle = bsSizeable;
    // Room for every column of the list: a template is told apart by its stamps.
    resize(900, 460);
}

// Builds the bar, the add menu, the dataset with its events and the grid. Nothing is loaded yet:
// the events are in place before OpenTemplates opens the dataset.
void TSysReportMan::SetupUi()
{
    TQmForm::SetupUi();
    const std::vector<QWidget *> bar = kit::Buttons(*this, kButtons, {this, nullptr});
    for (size_t i = 0; i < bar.size(); ++i) {
        bar[i]->setProperty("Tag", kTags[i]);
        // Buttons are 80 wide at steps of 84, which leaves a gap of 4; the third, at index 2,
        // starts at 176.
        bar[i]->setGeometry(8 + 84 * int(i), 8, 80, 26);
        if (kTags[i] >= 0)
            static_cast<TQmBtn *>(bar[i])->OnClick = [this, tag = kTags[i]](QObject *) { QmBtnPreviewClick(tag); };
    }
    QmBtnDele->OnClick = [this](QObject *) { QmBtnDeleClick(); };
    QmBtnExport->OnClick = [this](QObject *) { QmBtnExportClick(); };
    QmBtn6->setDefault(true);
    // The default button of the dialog, so Enter leaves it with OK.
    QmBtn6->ModalResult = ui::mrOk;

    PopupMenu1 = kit::Menu(*this, "PopupMenu1", kStyleMenu);
    connect(NStyleNew, &QAction::triggered, this, [this] { NStyleNewClick(); });
    connect(NStyleCopy, &QAction::triggered, this, [this] { NStyleCopyClick(); });
    connect(NStyleImport, &QAction::triggered, this, [this] { NStyleImportClick(); });
    QmBtnAdd->OnClick = [this](QObject *) { QmBtnAddClick(); };

    SQLDataSet = new TDataSetQm(this, QStringLiteral("SQLDataSet"));
    SQLDataSet->setQmAlias(QStringLiteral("QmSysreport"));
    // A post runs through beforePost, which stamps the row, and then writeRow, which stores it.
    // The delete is hooked before the event, while the row that gives the key is still current.
    SQLDataSet->BeforePost = [this](db::DataSet &) { beforePost(); };
    SQLDataSet->AfterPost = [this](db::DataSet &) { writeRow(); };
    SQLDataSet->BeforeDelete = [this](db::DataSet &) { deleteRow(); };
    // Row is bound again on each open, and its members may not be read before the first one;
    // currentName and UniqueName therefore test Active first.
    SQLDataSet->AfterOpenEx = [this](TDataSetQm &ds) { Row.Bind(ds); };
    // The new key is made here because writeRow and deleteRow address the table row by IdenGuid.
    // The version name is not set.
    SQLDataSet->OnNewRecord = [this](db::DataSet &) {
        Row.RptType->setValue(db::Variant(ReportType));
        Row.RptName->setValue(db::Variant(ReportTitle));
        Row.IdenGuid->setValue(db::Variant(QUuid::createUuid().toString(QUuid::WithBraces).toUpper()));
    };
    DataSource1 = new TDataSourceQm(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(SQLDataSet);
    DBGridQm1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQm1");
    DBGridQm1->setDataSource(DataSource1);
    DBGridQm1->verticalHeader()->setDefaultSectionSize(24);
    // Moving into the order column shows its hint in the status bar; the column test guards
    // against an index beyond the grid's own columns.
    connect(DBGridQm1->selectionModel(), &QItemSelectionModel::currentColumnChanged, this, [this](const QModelIndex &cur) {
        if (cur.isValid() && cur.column() < DBGridQm1->columnCountEx()
            && DBGridQm1->column(cur.column()).fieldName.compare(u"RptOrder", Qt::CaseInsensitive) == 0)
            ShowStatusText(GetLangText(QStringLiteral("SysReportMan3")));
    });
    // Keeps the grid fitted to the form below the button bar. At 900 by 460 the grid becomes 892
    // by 416.
    struct Relayout : QObject {
        TSysReportMan *f;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Resize)
                f->DBGridQm1->setGeometry(4, 40, f->width() - 8, f->height() - 44);
            // False lets the form handle the event as well.
            return false;
        }
    };
    auto *relayout = new Relayout;
    relayout->f = this;
    // Being a child of the form, the filter is deleted with it.
    relayout->setParent(this);
    installEventFilter(relayout);
    DBGridQm1->setGeometry(4, 40, width() - 8, height() - 44);
}

// One setting decides whether templates belong to the account set's own database or to the shared
// AccMaster. The reads and writes of the list in this dialog go through this name, so they stay on
// the same table.
QString TSysReportMan::table() const
{
    const QString db = Session().App.PiUseSelfReportStyle ? Session().Locale.AccountDataBase : QStringLiteral("AccMaster");
    return db + QStringLiteral(".dbo.QmSysReport");
}

// Empty when the list is closed or has no rows.
QString TSysReportMan::currentName() const
{
    return SQLDataSet->Active() && !SQLDataSet->IsEmpty() ? Row.RptName.text() : QString();
}

// Loads the templates of ReportType afresh and puts the cursor on the first. The template contents
// are not among the columns, so listing stays light and contents are fetched when needed.
void TSysReportMan::OpenTemplates()
{
    QString sql = QStringLiteral("SELECT RptType, sysrpt,RptName,Rptdefa,RptBuildTime, RptBuildName, RptEditTime,RptEditName,RptOrder,"
                                 "RptVerName,RptLangID,RptCustom,IdenGuid,IdenCol FROM ")
        + table() + QStringLiteral(" Where RptType=") + SQLQuote(ReportType);
    const bool dev = Session().Locale.LoginUserID.toUpper() == u"SYSDEV";
    // Other users get the templates of their own version and those with a blank version name; the
    // developer account gets every version.
    if (!dev)
        sql += QStringLiteral(" and ") + QStringLiteral("(RptverName=%1 Or RptVerName= '')").arg(SQLQuote(RptVerName));
    SQLDataSet->Close();
    SQLDataSet->SQLGet(sql);
    // The grid columns are set up anew after the open, so the hiding below has to follow it.
    GridEx().InitGridColumns(DBGridQm1);
    if (!dev) {
        DBGridQm1->ColumnVisible(QStringLiteral("RptVerName"), false);
        DBGridQm1->ColumnVisible(QStringLiteral("RptUser"), false);
    }
    // Hooked after the open, on the field of the result now loaded.
    if (db::Field *f = SQLDataSet->FindField(QStringLiteral("RptDefa")))
        f->OnChange = [this](db::Field &) { defaultChanged(); };
    SQLDataSet->First();
}

// A new row gets the build stamps and a changed one the edit stamps, matching the columns that the
// INSERT and the UPDATE in writeRow carry.
void TSysReportMan::beforePost()
{
    const bool inserting = SQLDataSet->State() == db::DataSetState::Insert;
    SQLDataSet->FieldByName(inserting ? QStringLiteral("RptBuildName") : QStringLiteral("RptEditName")).setValue(db::Variant(Session().Locale.LoginUserID));
    SQLDataSet->FieldByName(inserting ? QStringLiteral("RptBuildTime") : QStringLiteral("RptEditTime")).setValue(now());
}

// The catalogue's table is not one the account set's apply path writes: each
// row goes by its key as it is posted.
void TSysReportMan::writeRow()
{
    // During the loop in defaultChanged the table is already right, so these posts must not send a
    // statement per row.
    if (m_writing)
        return;
    auto v = [this](const char *f) { return SQLDataSet->GetFieldValue(QLatin1String(f)); };
    const db::Variant guid = v("IdenGuid");
    // The table itself is asked whether the key is there, and the answer picks between UPDATE and
    // INSERT.
    const bool exists = GetSQLValue(QStringLiteral("SELECT COUNT(*) FROM ") + table() + QStringLiteral(" WHERE IdenGuid=:P1"), {guid}, QString()).toInt() > 0;
    // Leaves the report type and the build stamps as first stored.
    if (exists)
        ExecSQL(QStringLiteral("UPDATE ") + table()
                    + QStringLiteral(" SET RptName=:P1, RptDefa=:P2, RptOrder=:P3, RptVerName=:P4, RptLangId=:P5, RptEditName=:P6, RptEditTime=:P7 WHERE IdenGuid=:P8"),
                {v("RptName"), db::Variant(v("RptDefa").toBool()), db::Variant(v("RptOrder").toString()), db::Variant(v("RptVerName").toString()),
                 db::Variant(v("RptLangID").toInt()), v("RptEditName"), v("RptEditTime"), guid});
    else
        ExecSQL(QStringLiteral("INSERT INTO ") + table()
                    + QStringLiteral(" (RptType, RptName, RptDefa, RptOrder, RptVerName, RptLangId, RptBuildName, RptBuildTime, IdenGuid) "
                                     "VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9)"),
                {v("RptType"), v("RptName"), db::Variant(v("RptDefa").toBool()), db::Variant(v("RptOrder").toString()),
                 db::Variant(v("RptVerName").toString()), db::Variant(v("RptLangID").toInt()), v("RptBuildName"), v("RptBuildTime"), guid});
    // Keeps at most one default per report kind: ticking one row clears the mark on the others in
    // the table, including those the list does not show.
    if (v("RptDefa").toBool())
        ExecSQL(QStringLiteral("UPDATE ") + table() + QStringLiteral(" SET RptDefa=0 WHERE RptType=:P1 and IdenGuid<>:P2"), {db::Variant(ReportType), guid});
    // The row is stored, so its change leaves the log; a later CancelUpdates then has nothing of
    // it to take back.
    SQLDataSet->MergeChangeLog();
}

// Runs ahead of the dataset's own delete, while Row still reads the row to be removed.
void TSysReportMan::deleteRow()
{
    ExecSQL(QStringLiteral("DELETE FROM ") + table() + QStringLiteral(" WHERE IdenGuid=:P1"), {db::Variant(Row.IdenGuid.text())});
}

// Makes a newly ticked default take effect at once, first in the table and then in the loaded
// rows. Clearing a tick ends here, which also stops the Row.RptDefa.set(false) below from starting
// the work over.
void TSysReportMan::defaultChanged()
{
    if (!Row.RptDefa.value().toBool())
        return;
    // Kept aside because the loop moves the cursor, and needed to find the row again.
    const db::Variant guid(Row.IdenGuid.text());
    // Has to come before m_writing is set: this post is the one that writeRow must store, along
    // with clearing the other defaults.
    SQLDataSet->Post();
    m_writing = true;
    SQLDataSet->DisableControls();
    // Brings the loaded rows in line with the table; the ticked row is skipped by its key.
    for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next())
        if (Row.IdenGuid.text() != guid.toString() && Row.RptDefa.flag()) {
            SQLDataSet->Edit();
            Row.RptDefa.set(false);
            SQLDataSet->Post();
        }
    // These changes mirror what the table already holds, so they are merged and not left pending.
    SQLDataSet->MergeChangeLog();
    m_writing = false;
    SQLDataSet->Locate(QStringLiteral("IdenGuid"), guid);
    SQLDataSet->EnableControls();
}

// Adds " Copy" until no loaded row has the name: with "Invoice" and "Invoice Copy" present,
// "Invoice" becomes "Invoice Copy Copy". The comparison minds the case.
QString TSysReportMan::UniqueName(const QString &RptName) const
{
    QStringList names;
    if (SQLDataSet->Active() && !SQLDataSet->IsEmpty()) {
        // Reading the names moves the cursor, so the row is restored, and the grid is kept still
        // meanwhile.
        const db::Bookmark here = SQLDataSet->GetBookmark();
        SQLDataSet->DisableControls();
        for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next())
            names << Row.RptName.text();
        SQLDataSet->GotoBookmark(here);
        SQLDataSet->EnableControls();
    }
    QString name = RptName;
    while (names.contains(name))
        name += QStringLiteral(" Copy");
    return name;
}

// Drops changes not yet posted, reloads, and returns to the template by name. Whatever should
// survive has to be posted before this call.
void TSysReportMan::RefreshAndLocate(const QString &RptName)
{
    SQLDataSet->CancelUpdates();
    OpenTemplates();
    SQLDataSet->Locate(QStringLiteral("RptName"), db::Variant(RptName));
}

void TSysReportMan::QmBtnPreviewClick(int Tag)
{
    // The report finds the template by its name, so a name still being edited has to reach the
    // table first.
    if (SQLDataSet->State() == db::DataSetState::Edit || SQLDataSet->State() == db::DataSetState::Insert)
        SQLDataSet->Post();
    if (!SQLDataSet->Active() || SQLDataSet->IsEmpty())
        return;
    const QString name = currentName();
    Services().CreateReport()->QmReportExecute(Tag, name, -1);
    // The designer may have changed the stored row, so the list is read again; printing and
    // previewing leave it as it is.
    if (Tag == 5)
        RefreshAndLocate(name);
}

void TSysReportMan::QmBtnAddClick()
{
    // Four is the number of the menu's own entries in kStyleMenu, so the samples are fetched while
    // none have been added yet. Adding an entry to that table means changing this number too.
    if (PopupMenu1->actions().size() == 4) {
        try {
            TDataSetQm samples(nullptr, QStringLiteral("SQLSampleReports"));
            OpenSQL(QStringLiteral("Select RptName From TempUpSpRpt.dbo.QmSysReport Where RptType=:RptType"), {db::Variant(ReportType)},
                    &samples);
            fields::Text name{"RptName"};
            name.bind(samples);
            for (samples.First(); !samples.Eof(); samples.Next()) {
                const QString sample = name.text();
                auto *a = PopupMenu1->addAction(sample);
                // The count already includes the new entry, so the first sample is named NStyle5.
                a->setObjectName(QStringLiteral("NStyle%1").arg(PopupMenu1->actions().size()));
                // The name is captured by value, as the variable ends with the loop pass.
                connect(a, &QAction::triggered, this, [this, sample] { NStyleMoreClick(sample); });
            }
        } catch (const std::exception &) {
            // Without the sample database the menu keeps its own items.
        }
    }
    // Opens at the lower left corner of the button.
    PopupMenu1->popup(QmBtnAdd->mapToGlobal(QPoint(0, QmBtnAdd->height())));
}

// Append fills in type, title and key through OnNewRecord, and Post stamps and stores the row
// through the events. No contents are stored and the designer is not opened.
void TSysReportMan::NStyleNewClick()
{
    SQLDataSet->Append();
    SQLDataSet->Post();
}

// Stores a template with its contents, not as the default and with a blank order, then opens it in
// the designer. The INSERT goes straight to the table because RptMemo2 is not among the loaded
// columns. Callers see to it that the name is free.
void TSysReportMan::addTemplate(const QString &RptName, const QByteArray &bytes)
{
    // Compression works in place, so it gets a copy and the caller's bytes stay as they are.
    QByteArray packed = bytes;
    CompressStream(packed);
    ExecSQL(QStringLiteral("INSERT INTO ") + table()
                + QStringLiteral(" (RptType, RptName, RptDefa, RptOrder, RptVerName, RptLangId, RptBuildName, RptBuildTime, RptMemo2, IdenGuid) "
                                 "VALUES (:P1, :P2, 0, '', :P3, 0, :P4, :P5, :P6, :P7)"),
            {db::Variant(ReportType), db::Variant(RptName), db::Variant(RptVerName), db::Variant(Session().Locale.LoginUserID), now(), db::Variant(packed),
             db::Variant(QUuid::createUuid().toString(QUuid::WithBraces).toUpper())});
    design(RptName);
}

// Action 5 is the one the design button runs. The reload afterwards also brings a row just
// inserted by addTemplate into the list.
void TSysReportMan::design(const QString &RptName)
{
    Services().CreateReport()->QmReportExecute(5, RptName, -1);
    RefreshAndLocate(RptName);
}

void TSysReportMan::NStyleCopyClick()
{
    if (!SQLDataSet->Active() || SQLDataSet->IsEmpty())
        return;
    const QString name = currentName();
    // Read by type and name from the stored templates. The source is itself in the list, so
    // UniqueName gives its copy at least one " Copy".
    std::optional<QByteArray> bytes = Services().CreateReport()->QmReportGet(ReportType, name, false, true);
    if (!bytes)
        bytes = report::ReportTemplate{}.save();  // a blank template copies as blank
    addTemplate(UniqueName(name), *bytes);
}

bool TSysReportMan::ImportFile(const QString &FileName)
{
    // Drops the last suffix only: "Daily.v2.rmf" gives "Daily.v2".
    const QString name = QFileInfo(FileName).completeBaseName();
    // A name already in the list is refused with a message, where copying would pick another name.
    if (SQLDataSet->Locate(QStringLiteral("RptName"), db::Variant(name)))
        RaiseMsg(QStringLiteral("SysReportMan1"));
    QFile f(FileName);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    // A file the program cannot read is refused before anything is stored.
    try {
        // Loaded purely as a check and the result is dropped; the bytes are stored as read. A file
        // that could not be opened comes here as empty bytes.
        report::ReportTemplate::load(bytes);
    } catch (const report::ReportError &err) {
        RaiseMsgFmt(QStringLiteral("SysReportMan4"), {FileName, err.message()});
    }
    addTemplate(name, bytes);
    return true;
}

void TSysReportMan::NStyleImportClick()
{
    const QString file = FileDialogHook ? FileDialogHook(QString(), false)
                                        : QFileDialog::getOpenFileName(this, QString(), QString(), qtFilter());
    // An empty path means the choice was cancelled.
    if (!file.isEmpty())
        ImportFile(file);
}

// Writes the contents of the current template to FileName, replacing what the file held. A
// template without stored contents is exported as a blank one.
bool TSysReportMan::ExportFile(const QString &FileName)
{
    std::optional<QByteArray> bytes = Services().CreateReport()->QmReportGet(ReportType, currentName(), false, true);
    if (!bytes)
        bytes = report::ReportTemplate{}.save();
    QFile f(FileName);
    // A short write counts as a failure just like a failed open, so a full disk can raise the
    // message too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(*bytes) != bytes->size())
        RaiseMsgFmt(QStringLiteral("SysReportMan5"), {FileName});
    return true;
}

void TSysReportMan::QmBtnExportClick()
{
    if (!SQLDataSet->Active() || SQLDataSet->IsEmpty())
        return;
    // Proposes the template's own name, "Daily" giving "Daily.rmf", which ImportFile would turn
    // back into "Daily".
    const QString proposed = currentName() + QStringLiteral(".rmf");
    const QString file = FileDialogHook ? FileDialogHook(proposed, true)
                                        : QFileDialog::getSaveFileName(this, QString(), proposed, qtFilter());
    if (!file.isEmpty())
        ExportFile(file);
}

// Adds a sample as a template of the user's own, under a name that is still free. A sample without
// contents adds nothing.
void TSysReportMan::NStyleMoreClick(const QString &SampleName)
{
    std::optional<QByteArray> sample = Services().CreateReport()->QmReportGet(ReportType, SampleName, true, true);
    if (!sample)
        return;
    const QString name = UniqueName(SampleName);
    // The sample carries its title inside, so it is unpacked to give it the new name and saved
    // again; otherwise title and row name could differ.
    report::ReportTemplate t = report::ReportTemplate::load(*sample);
    t.title = name;
    addTemplate(name, t.save());
}

void TSysReportMan::QmBtnDeleClick()
{
    if (!SQLDataSet->Active() || SQLDataSet->IsEmpty())
        return;
    // The second button is the default, so a hasty Enter does not delete.
    if (MsgBoxFmt(QStringLiteral("SysReportMan2"), {currentName()}, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    // BeforeDelete removes the row from the table; the merge then takes the deletion out of the
    // change log.
    SQLDataSet->Delete();
    SQLDataSet->MergeChangeLog();
}

void TSysReportMan::closeEvent(QCloseEvent *event)
{
    // An edit left open in the grid is posted, and so stored, before the form closes. The dataset
    // is null if SetupUi has not run.
    if (SQLDataSet && (SQLDataSet->State() == db::DataSetState::Edit || SQLDataSet->State() == db::DataSetState::Insert))
        SQLDataSet->Post();
    TQmForm::closeEvent(event);
}

// Opens the dialog for the report of the active form and does nothing when there is none. The form
// is looked up first, as its title becomes the name of new templates.
void ShowReportMan()
{
    QWidget *form = activeForm();
    if (!form)
        return;
    PendingFormName = QStringLiteral("SysReportMan");
    auto *man = CreateForm(new TSysReportMan(ApplicationMainForm()));
    // Both values precede OpenTemplates: the type goes into its query, and OnNewRecord copies both
    // into new rows.
    man->ReportType = man->Services().CreateReport()->ReportType();
    man->ReportTitle = form->windowTitle();
    man->OpenTemplates();
    man->DBGridQm1->setFocus();
    // Blocks until the dialog is closed; the form is deleted here afterwards and must not be used
    // again.
    man->ShowModal();
    delete man;
    if (QWidget *main = ApplicationMainForm())
        main->activateWindow();
}
