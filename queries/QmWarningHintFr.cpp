/*
 * Shows a grid of warnings, one kind per row with its count, and lets the user open a kind or
 * change its number of days. FormCreate connects and opens the data sets; each opening of SqlItem
 * runs SqlItemAfterOpen, which drops the kinds that are not visible in the fast menu. That menu is
 * also the source of the kind names and of the action started by a double click. Changed days go
 * to the local row for display and through SQLWarnSet to the server.
 */
#include "queries/QmWarningHintFr.h"

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/grid/DataGrid.h"
#include "platform/io/IniFile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Read in FormCreate and written in FormClose, so both have to use the same key.
const QString kAutoShow = QStringLiteral("QmWarningHintAutoShow");

}  // namespace

TQmWarningHint::TQmWarningHint(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsNormal;
    resize(420, 420);
    setWindowTitle(QStringLiteral("数据报警"));
}

// Builds the controls and the data sets but opens nothing; FormCreate relies on all of them, and
// on the open handler being in place, when it opens the rows.
void TQmWarningHint::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    DBGridQm1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQm1");
    DBGridQm1->setReadOnlyDe(true);
    outer->addWidget(DBGridQm1, 1);
    auto *barWidget = new QWidget(this);
    auto *bar = new QHBoxLayout(barWidget);
    bar->setContentsMargins(0, 0, 0, 0);
    DBCheckBoxQmAutoShow = ui::CreateNamed<QCheckBox>(barWidget, "DBCheckBoxQmAutoShow", QStringLiteral("启动时显示"));
    bar->addWidget(DBCheckBoxQmAutoShow);
    bar->addStretch(1);
    static const kit::ButtonRow<TQmWarningHint> buttons[] = {
        {"QmBtnRefresh", "刷新", kit::into<&TQmWarningHint::QmBtnRefresh>, kit::NotDefault},
        {"QmBtnExit", "关闭", kit::into<&TQmWarningHint::QmBtnExit>, kit::NotDefault},
    };
    kit::Buttons(*this, buttons, {barWidget, bar});
    outer->addWidget(barWidget);

    SqlItem = new TDataSetQm(this, QStringLiteral("SqlItem"));
    SqlItem->ProviderName = QStringLiteral("DSPDBSrv");
    SqlItem->setQmAlias(QStringLiteral("QmWarningHint"));
    DataSourceQm1 = new TDataSourceQm(this);
    DataSourceQm1->setObjectName(QStringLiteral("DataSourceQm1"));
    DataSourceQm1->setDataSet(SqlItem);
    SQLWarnSet = new TDataSetQm(this, QStringLiteral("SQLWarnSet"));
    SQLWarnSet->ProviderName = QStringLiteral("DSPDBSrv");
    SQLWarnSet->SetCommandText(QStringLiteral("Select * From QmWarnSet"));
    DBGridQm1->setDataSource(DataSourceQm1);

    connect(QmBtnRefresh, &QPushButton::clicked, this, [this] { QmBtnRefreshClick(QmBtnRefresh); });
    connect(QmBtnExit, &QPushButton::clicked, this, [this] { QmBtnExitClick(QmBtnExit); });
    SqlItem->AfterOpenEx = [this](TDataSetQm &ds) { SqlItemAfterOpen(ds); };
    DBGridQm1->OnQmSetColumnEvent = [this](QObject *s) { DBGridQm1QmSetColumnEvent(s); };
    DBGridQm1->OnDblClick = [this](QObject *s) { DBGridQm1DblClick(s); };
    DBGridQm1->OnGetCellParams = [this](TDBGridQm &g, int c, db::Field *f, grid::CellParams &p) {
        DBGridQm1GetCellParams(g, c, f, p);
    };
}

QList<QAction *> TQmWarningHint::kinds() const
{
    // The kind number sits in an action's data. Entries without one, such as separators, convert
    // to 0 and are skipped. Without SysPublic or the menu the list is empty, and then no warning
    // row survives the open handler.
    QList<QAction *> out;
    if (QMenu *menu = SysPublic ? SysPublic->findChild<QMenu *>(QStringLiteral("PopupMenuFast")) : nullptr)
        for (QAction *a : menu->actions())
            if (a->data().toInt() > 0)
                out << a;
    return out;
}

void TQmWarningHint::FormCreate(QObject *Sender)
{
    if (SysData) {
        // The connections have to be set before either data set is opened.
        SqlItem->RemoteServer = &SysData->RODataSnapConnection;
        SQLWarnSet->RemoteServer = &SysData->RODataSnapConnection;
    }
    TQmForm::FormCreate(Sender);
    // The box is ticked unless the setting holds something other than "1": a missing file or key
    // counts as yes.
    DBCheckBoxQmAutoShow->setChecked(!LocalIni || LocalIni->readString(LocalSection, kAutoShow, QStringLiteral("1")) == QLatin1String("1"));
    // The warnings are computed for the login date, or for the present moment when the session has
    // none. The moment becomes part of the command text.
    const QDateTime work = Session().Locale.LoginDate.isValid() ? Session().Locale.LoginDate : QDateTime::currentDateTime();
    SqlItem->SetCommandText(QStringLiteral("Execute ") + QStringLiteral(" QmGetWarnHint ") + SQLQuote(DateTimeToStrStd(work)));
    SqlItem->Open();
    SqlItem->First();
    SQLWarnSet->Open();
}

void TQmWarningHint::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    GridEx().InitGridColumns(DBGridQm1);
    QSet<int> shown;
    // Hidden menu entries do not count, so their kinds are removed from the grid.
    for (QAction *a : kinds())
        if (a->isVisible())
            shown.insert(a->data().toInt());
    DataSet.DisableControls();
    // Runs on every way out: the cursor returns to the first row before the grid starts following
    // it again.
    const auto back = qScopeGuard([&DataSet] {
        DataSet.First();
        DataSet.EnableControls();
    });
    // Only the local result loses the rows: the server keeps counting them.
    Row.Bind(DataSet);
    DataSet.First();
    while (!DataSet.Eof()) {
        // Delete already leaves the cursor on the following row; calling Next after it as well
        // would skip a row unchecked.
        if (!shown.contains(Row.dbType.integer()))
            DataSet.Delete();
        else
            DataSet.Next();
    }
    // Folds the deletes into the loaded data, so they are no longer pending changes that could be
    // sent to the server.
    DataSet.MergeChangeLog();
    DataSet.setIndexFieldNames(QStringLiteral("dbType"));
}

void TQmWarningHint::DBGridQm1QmSetColumnEvent(QObject *)
{
    const int c = DBGridQm1->columnOfField(QStringLiteral("dbType"));
    if (c < 0)
        return;
    grid::GridColumn &col = DBGridQm1->column(c);
    // The event can run again for the same column, so the old entries go first. The two lists are
    // matched by position: the number at one index is shown as the text at the same index, and
    // both must grow together.
    col.pickList.clear();
    col.keyList.clear();
    for (QAction *a : kinds()) {
        col.pickList << a->text();
        col.keyList << QString::number(a->data().toInt());
    }
    DBGridQm1->columnChanged(c);
}

void TQmWarningHint::DBGridQm1GetCellParams(TDBGridQm &, int, db::Field *, grid::CellParams &Params)
{
    // The column and field are ignored, so a whole row turns red once its count is above zero. Row
    // is bound in the open handler, hence the test for an open data set.
    if (SqlItem->Active() && Row.nCount.integer() > 0)
        Params.fontColor = Qt::red;
}

void TQmWarningHint::DBGridQm1DblClick(QObject *)
{
    const db::Field *f = DBGridQm1->selectedField();
    if (!SqlItem->Active() || SqlItem->IsEmpty())
        return;
    if (f && f->fieldName().compare(QLatin1String("Days"), Qt::CaseInsensitive) == 0) {
        const int c = DBGridQm1->columnOfField(QStringLiteral("Days"));
        // Takes the last level of a title such as "Limit|Days", which gives "Days".
        QString prompt = DBGridQm1->column(c).title.section(u'|', -1);
        const int kindColumn = DBGridQm1->columnOfField(QStringLiteral("dbType"));
        if (kindColumn >= 0) {
            // Puts the kind's name before the title, as in "Name:Days". If the kind is not in the
            // list, the plain title serves as the prompt.
            const grid::GridColumn &kind = DBGridQm1->column(kindColumn);
            const qsizetype at = kind.keyList.indexOf(Row.dbType.value().toString());
            if (at >= 0 && at < kind.pickList.size())
                prompt = kind.pickList.at(at) + u':' + prompt;
        }
        const QString current = QString::number(Row.Days.integer());
        // A DaysPrompt that has been set takes the place of the input box. Either way the answer
        // passes through SetDays, which checks it.
        SetDays(DaysPrompt ? DaysPrompt(prompt, current) : InputBoxEx(QString(), prompt, current));
        return;
    }
    // Any other cell starts the menu action whose number equals the row's kind; if none does,
    // nothing happens.
    const int kind = Row.dbType.integer();
    for (QAction *a : kinds())
        if (a->data().toInt() == kind) {
            a->trigger();
            return;
        }
}

void TQmWarningHint::SetDays(const QString &text)
{
    bool whole = false;
    // Empty text, "abc" or "3.5" is no whole number and leaves both data sets untouched.
    const int days = text.trimmed().toInt(&whole);
    if (!whole)
        return;
    const QString kind = Row.dbType.value().toString();
    SqlItem->Edit();
    SqlItem->SetFieldValue(QStringLiteral("Days"), db::Variant(days));
    SqlItem->Post();
    // The edit of the warning row is for display only; merging keeps it from waiting as a change,
    // since the value is stored through SQLWarnSet.
    SqlItem->MergeChangeLog();
    SQLWarnSet->RefreshEx(true);
    // The settings were just read again, so a row added meanwhile is found and edited. Only a kind
    // without a row gets a new one, which keeps it at one row per kind.
    if (SQLWarnSet->Locate(QStringLiteral("DBType"), {db::Variant(kind)})) {
        SQLWarnSet->Edit();
    } else {
        SQLWarnSet->Append();
        SQLWarnSet->SetFieldValue(QStringLiteral("DBType"), db::Variant(kind));
    }
    SQLWarnSet->SetFieldValue(QStringLiteral("Days"), db::Variant(days));
    SQLWarnSet->Post();
    SQLWarnSet->ApplyUpdatesEx();
}

void TQmWarningHint::QmBtnRefreshClick(QObject *)
{
    // Opening again repeats the command and the open handler's filtering. The command text stays
    // that of FormCreate, so the date asked for does not move on.
    SqlItem->Close();
    SqlItem->Open();
}

void TQmWarningHint::QmBtnExitClick(QObject *)
{
    close();
}

void TQmWarningHint::FormClose(QObject *Sender, TCloseAction &Action)
{
    if (LocalIni)
        LocalIni->writeString(LocalSection, kAutoShow, DBCheckBoxQmAutoShow->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    TQmForm::FormClose(Sender, Action);
    // Set after the inherited handler, so that freeing the window has the last word.
    Action = caFree;
}
