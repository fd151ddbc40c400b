/*
 * Shows a server table's first rows and column description, and copies that description into the
 * catalogue of the window that opened the picker. The opener is reached through linkform: its
 * SQLTables supplies the names, its SqlDBInfo receives the table row and its SQLDBStru the column
 * rows. Choosing a name loads both grids, and confirming reads the rows already held in
 * SQLColumns, not the server again. Without linkform the list stays empty and both buttons do
 * nothing.
 */
#include "admin/SYSSelectTableFr.h"

#include "admin/SysDBStruFr.h"
#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataFx.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QString kTableName = QStringLiteral("TABLE_NAME");

}  // namespace

TSYSSelectTable::TSYSSelectTable(QWidget *owner) : TQmForm(owner)
{
    setWindowTitle(QStringLiteral("选择服务器表"));
    resize(720, 520);
}

void TSYSSelectTable::SetupUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    DBLookupComboboxEh1 = ui::CreateNamed<QComboBox>(this, "DBLookupComboboxEh1");
    top->addRow(QStringLiteral("引用表名"), DBLookupComboboxEh1);
    layout->addLayout(top);
    auto *split = ui::CreateNamed<QSplitter>(this, "Splitter1");
    split->setOrientation(Qt::Vertical);
    // Created as children of the splitter, the grids become its panes without being added to a
    // layout.
    DBGridPreview = ui::CreateNamed<TDBGridQm>(split, "DBGridPreview");
    DBGridColumns = ui::CreateNamed<TDBGridQm>(split, "DBGridColumns");
    for (TDBGridQm *g : {DBGridPreview, DBGridColumns}) {
        g->setReadOnly(true);
        g->setAllowAppend(false);
    }
    layout->addWidget(split, 1);
    auto *bar = new QHBoxLayout;
    QmBtn1 = ui::CreateNamed<TQmBtn>(this, "QmBtn1", QStringLiteral("确认引用"));
    QmBtn2 = ui::CreateNamed<TQmBtn>(this, "QmBtn2", QStringLiteral("刷新"));
    bar->addStretch(1);
    bar->addWidget(QmBtn1);
    bar->addWidget(QmBtn2);
    layout->addLayout(bar);

    SQLPreview = new TDataSetQm(this, QStringLiteral("SQLPreview"));
    SQLColumns = new TDataSetQm(this, QStringLiteral("SQLColumns"));
    // Each data set gets its own source and grid, so the sample rows and the column description
    // scroll independently.
    for (auto [ds, grid] : {std::pair{SQLPreview, DBGridPreview}, std::pair{SQLColumns, DBGridColumns}}) {
        ds->ProviderName = QStringLiteral("DSPDBSrv");
        auto *source = new TDataSourceQm(ds);
        source->setDataSet(ds);
        grid->setDataSource(source);
    }
}

void TSYSSelectTable::FormCreate(QObject *Sender)
{
    if (SysData)
        for (TDataSetQm *ds : {SQLPreview, SQLColumns})
            ds->RemoteServer = &SysData->RODataSnapConnection;
    connect(QmBtn1, &QPushButton::clicked, this, [this] { QmBtn1Click(); });
    connect(QmBtn2, &QPushButton::clicked, this, [this] { QmBtn2Click(); });
    connect(DBLookupComboboxEh1, &QComboBox::currentIndexChanged, this, [this] { DBLookupComboboxEh1Change(); });
    TQmForm::FormCreate(Sender);
}

// The opener sets linkform after creating the picker: the list is filled as
// it shows.
void TSYSSelectTable::FormShow(QObject *Sender)
{
    fillTables();
    TQmForm::FormShow(Sender);
}

// Reads the names from the opener's open data set, moving that data set's cursor to the end.
// Called when the form shows and again after a refresh.
void TSYSSelectTable::fillTables()
{
    // The first item added to an empty combo box becomes current, which would query that table
    // while the list is still being filled. The signals therefore stay blocked until the index is
    // back at -1, and the user starts with no table selected.
    const QSignalBlocker quiet(DBLookupComboboxEh1);
    DBLookupComboboxEh1->clear();
    if (!linkform || !linkform->SQLTables->Active())
        return;
    for (linkform->SQLTables->First(); !linkform->SQLTables->Eof(); linkform->SQLTables->Next())
        DBLookupComboboxEh1->addItem(linkform->SQLTables->GetFieldValue(kTableName).toString());
    DBLookupComboboxEh1->setCurrentIndex(-1);
}

void TSYSSelectTable::DBLookupComboboxEh1Change()
{
    const QString table = DBLookupComboboxEh1->currentText().trimmed();
    if (table.isEmpty())
        return;
    SQLPreview->SQLGet(QStringLiteral("select top 10 * from ") + table);
    // The name is looked up in the dbo schema. The N in front of the quoted text makes it a
    // Unicode literal, so names with Chinese characters survive.
    SQLColumns->SQLGet(QStringLiteral("execute sp_MShelpcolumns N") + SQLQuote(QStringLiteral("dbo.") + table)
                       + QStringLiteral(", null, ") + SQLQuote(QStringLiteral("id")) + QStringLiteral(", 1 "));
}

// The opener rereads the server's tables first, since fillTables only copies what is in its data
// set. The selection is cleared by this.
void TSYSSelectTable::QmBtn2Click()
{
    if (!linkform)
        return;
    linkform->ReadServerTables();
    fillTables();
}

// Needs a chosen table, an opener and a loaded column description. A table already in the
// catalogue is refused with a message, and its rows stay as they are.
void TSYSSelectTable::QmBtn1Click()
{
    const QString table = DBLookupComboboxEh1->currentText().trimmed();
    if (table.isEmpty() || !linkform || !SQLColumns->Active())
        return;
    TDataSetQm *tables = linkform->SqlDBInfo;
    TDataSetQm *columns = linkform->SQLDBStru;
    // A row still being edited in the opener has to be settled before Locate moves the cursor.
    tables->CheckBrowseMode();
    if (tables->Locate(QStringLiteral("DBNAME"), db::Variant(table), {true, false})) {
        MsgBox(QStringLiteral("SysDBStru3"), ui::MB_ICONERROR);
        return;
    }
    tables->Append();
    tables->SetFieldValue(QStringLiteral("DBNAME"), table);
    tables->SetFieldValue(QStringLiteral("DBCAPTION"), table);
    tables->Post();
    // Comes after the Post, when the new table is the opener's current row, and before column rows
    // are appended.
    columns->QmRequeryDataSet();
    columns->DisableControls();
    // Also runs when a Post below raises, so the opener's grid is not left frozen; it then stands
    // on the first column.
    const auto restore = qScopeGuard([columns] {
        columns->First();
        columns->EnableControls();
    });
    for (SQLColumns->First(); !SQLColumns->Eof(); SQLColumns->Next()) {
        columns->Append();
        columns->SetFieldValue(QStringLiteral("DBNAME"), table);
        // The source fields are read by lower-case name: col_NAME is filled from col_name.
        for (const char *f : {"col_id", "col_NAME", "col_typename", "col_len", "col_prec"})
            columns->SetFieldValue(QLatin1String(f), SQLColumns->GetFieldValue(QString::fromLatin1(f).toLower()));
        // A column without a scale is stored with 0 instead of null.
        const db::Variant scale = SQLColumns->FieldByName(QStringLiteral("col_scale")).value();
        columns->SetFieldValue(QStringLiteral("col_scale"), scale.isNull() ? db::Variant(0) : scale);
        columns->Post();
    }
}
