/*
 * Maintains the catalogue of tables and their columns on top of TSysDictionary, which supplies the
 * master list, the buttons and the saving. SetupUi adds the column grid and registers SQLDBStru as
 * a detail of SqlDBInfo, so it holds the columns of the current table. QmBtnCheckClick brings
 * those rows into line with the server's description of the table, and QmBtn7Click fills in
 * captions and settings from another catalogued table. Both edit through setWhereDiffers where an
 * equal value should be left alone, and both post row by row with the controls disabled.
 */
#include "admin/SysDBStruFr.h"

#include "admin/SYSSelectTableFr.h"
#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataFx.h"
#include "platform/ui/FormBuilder.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kColName = QStringLiteral("Col_Name");
const QString kFromDB = QStringLiteral("Col_fromdb");

// A null and an empty text count as different, although both can read as an empty string;
// otherwise the values are compared by their text, with case taken into account.
bool sameValue(const db::Variant &a, const db::Variant &b)
{
    return a.isNull() == b.isNull() && a.toString() == b.toString();
}

}  // namespace

TSysDBStru::TSysDBStru(QWidget *owner) : TSysDictionary(owner)
{
    setWindowTitle(QStringLiteral("数据字典维护"));
}

QString TSysDBStru::DesignSQL() const
{
    // TSysDictionary::DBComboBoxDBTypeChange adds a WHERE clause to this text, so it must not
    // contain one of its own.
    return QStringLiteral("SELECT * FROM  QmDBInfo");
}

QStringList TSysDBStru::Categories() const
{
    // The first, empty entry stands for no filter. The others are compared with DBType in the
    // query and are also stored in new rows, so changing a text here cuts it off from rows already
    // saved; ReadServerTables also tests for "View".
    return {QString(), QStringLiteral("Basic Table"), QStringLiteral("BillMaster"), QStringLiteral("BillDetail"),
            QStringLiteral("View"), QStringLiteral("System Table")};
}

void TSysDBStru::SetupUi()
{
    TSysDictionary::SetupUi();
    auto *columns = ui::CreateNamed<QWidget>(PageControl1, "TabSheet1");
    PageControl1->addTab(columns, QStringLiteral("字段"));
    auto *layout = new QVBoxLayout(columns);
    DBGridQm2 = ui::CreateNamed<TDBGridQm>(columns, "DBGridQm2");
    layout->addWidget(DBGridQm2, 1);
    auto *sync = new QHBoxLayout;
    DBLookupComboboxQm1 = ui::CreateNamed<QComboBox>(columns, "DBLookupComboboxQm1");
    DBLookupComboboxQm1->setEditable(true);
    QmBtn7 = ui::CreateNamed<TQmBtn>(columns, "QmBtn7", QStringLiteral("同步"));
    sync->addWidget(DBLookupComboboxQm1, 1);
    sync->addWidget(QmBtn7);
    layout->addLayout(sync);

    QmBtnSave = ui::CreateNamed<TQmBtn>(this, "QmBtnSave", QStringLiteral("保存"));
    QmBtnImport = ui::CreateNamed<TQmBtn>(this, "QmBtnImport", QStringLiteral("引用表"));
    QmBtnCheck = ui::CreateNamed<TQmBtn>(this, "QmBtnCheck", QStringLiteral("检查表"));
    QmBtnType = ui::CreateNamed<TQmBtn>(this, "QmBtnType", QStringLiteral("类型"));
    // Position 0 is QmBtn1 from the base class, so the bar reads QmBtn1, QmBtnImport, QmBtnSave,
    // QmBtnCheck, QmBtnType and then the remaining base buttons.
    int at = 1;
    for (QPushButton *b : {static_cast<QPushButton *>(QmBtnImport), static_cast<QPushButton *>(QmBtnSave),
                           static_cast<QPushButton *>(QmBtnCheck), static_cast<QPushButton *>(QmBtnType)}) {
        b->setAutoDefault(false);
        ButtonBar->insertWidget(at++, b);
    }
    // The base class creates no save button of its own and connects this pointer in its
    // FormCreate, so it must be set before that.
    SaveButton = QmBtnSave;

    SQLDBStru = AddDetail(QStringLiteral("SQLDBStru"), QStringLiteral("SELECT * FROM QmDBStruInfo where dbsetidenguid=:IdenGuid"),
                          QStringLiteral("QmDBStruInfo"), DBGridQm2);
    SQLDBNames = new TDataSetQm(this, QStringLiteral("SQLDBNames"));
    SQLTables = new TDataSetQm(this, QStringLiteral("SQLTables"));
}

void TSysDBStru::FormCreate(QObject *Sender)
{
    SqlDBInfo->setQmAlias(QStringLiteral("QmDBInfo"));
    // These two do not go through AddDetail, which gives a detail its provider and connection, so
    // they get both here.
    for (TDataSetQm *ds : {SQLDBNames, SQLTables}) {
        ds->ProviderName = QStringLiteral("DSPDBSrv");
        if (SysData)
            ds->RemoteServer = &SysData->RODataSnapConnection;
    }
    connect(QmBtnImport, &QPushButton::clicked, this, [this] { QmBtnImportClick(); });
    connect(QmBtnCheck, &QPushButton::clicked, this, [this] { QmBtnCheckClick(); });
    connect(QmBtn7, &QPushButton::clicked, this, [this] { QmBtn7Click(); });
    TSysDictionary::FormCreate(Sender);
}

void TSysDBStru::FormShow(QObject *Sender)
{
    // The explicit column list replaces the SELECT * given to AddDetail. It is set before the base
    // FormShow, which opens the master.
    SQLDBStru->SetCommandText(QStringLiteral(
        "SELECT DBNAME, Col_ID, Col_TypeName, Col_Name, Col_Caption, Col_Caption1033, Col_Caption1028, Col_len, Col_Prec, "
        "Col_Scale, Col_fromdb, col_fromdbguid, Col_Fix, Col_Brow, Col_BrowSimp, Col_NotQuery, Col_VerName, DbSetIdenGuid, "
        "idenguid, idencol FROM QmDBStruInfo where dbsetidenguid=:IdenGuid"));
    SQLDBStru->setIndexFieldNames(QStringLiteral("Col_ID"));
    TSysDictionary::FormShow(Sender);
    SQLDBNames->SQLGet(QStringLiteral("Select distinct dbname from QmDBStruInfo"));
    DBLookupComboboxQm1->clear();
    for (SQLDBNames->First(); !SQLDBNames->Eof(); SQLDBNames->Next())
        DBLookupComboboxQm1->addItem(SQLDBNames->GetFieldValue(QStringLiteral("dbname")).toString());
    // Adding the first item to an empty combo box selects it. Clearing the selection keeps
    // QmBtn7Click from taking that table as its source when the user has chosen none.
    DBLookupComboboxQm1->setCurrentIndex(-1);
}

// "取消" of the catalogue does nothing: its rows are applied as they are left.
void TSysDBStru::QmBtnCancelClick() {}

void TSysDBStru::ReadServerTables()
{
    const bool views = DBComboBoxDBType->currentText().compare(QLatin1String("View"), Qt::CaseInsensitive) == 0;
    // sp_tables expects the type with its single quotes inside the argument, hence the double
    // quotes around them. Any category other than "View", the empty one included, asks for tables.
    SQLTables->SQLGet(QStringLiteral("EXEC sp_tables NULL, dbo, NULL, \"'%1'\" ").arg(views ? QStringLiteral("View") : QStringLiteral("Table")));
}

void TSysDBStru::QmBtnImportClick()
{
    // The list is read before the picker is created, so SQLTables is already filled when the
    // picker appears; linkform gives it this form.
    ReadServerTables();
    auto *picker = CreateForm(new TSYSSelectTable(this));
    picker->linkform = this;
    const auto free = qScopeGuard([picker] { delete picker; });
    picker->ShowModal();
}

// Skipping equal values avoids needless assignments, and with them the OnChange handlers that
// assignments may set off.
void TSysDBStru::setWhereDiffers(const QString &field, const db::Variant &value)
{
    if (!sameValue(SQLDBStru->GetFieldValue(field), value))
        SQLDBStru->SetFieldValue(field, value);
}

void TSysDBStru::QmBtnCheckClick()
{
    const QString table = SqlDBInfo->Active() ? SqlDBInfo->GetFieldValue(QStringLiteral("DBName")).toString().trimmed() : QString();
    if (table.isEmpty())
        return;
    // 1
    TDataSetQm server(this, QStringLiteral("SQLServerColumns"));
    server.SQLGet(QStringLiteral("Execute sp_MShelpcolumns :P1, Null, 'ID', 1"), {QStringLiteral("dbo.") + table});
    QSet<QString> listed;
    // Names are collected in lower case because the catalogue may spell a column differently from
    // the server: "ItemBh" and "itembh" are one column here.
    for (server.First(); !server.Eof(); server.Next())
        listed << server.GetFieldValue(QStringLiteral("col_name")).toString().toLower();
    SQLDBStru->DisableControls();
    // The guard runs on every way out, also when a post throws, so the grid does not stay frozen.
    const auto restore = qScopeGuard([this] {
        SQLDBStru->First();
        SQLDBStru->EnableControls();
    });
    // 2
    SQLDBStru->First();
    while (!SQLDBStru->Eof()) {
        // Deleting a row makes the following one current, so Next is called only when the row is
        // kept; calling it in both cases would skip a row after each deletion.
        if (!listed.contains(SQLDBStru->GetFieldValue(kColName).toString().toLower()))
            SQLDBStru->Delete();
        else
            SQLDBStru->Next();
    }
    // 3
    for (server.First(); !server.Eof(); server.Next()) {
        const QString name = server.GetFieldValue(QStringLiteral("col_name")).toString();
        if (SQLDBStru->Locate(kColName, db::Variant(name), {true, false}))
            SQLDBStru->Edit();
        else
            SQLDBStru->Append();
        SQLDBStru->SetFieldValue(QStringLiteral("Col_ID"), server.GetFieldValue(QStringLiteral("col_id")));
        setWhereDiffers(QStringLiteral("DBName"), db::Variant(table));
        // A located row may differ from the server in letter case only; the server's spelling is
        // then taken over.
        setWhereDiffers(kColName, db::Variant(name));
        SQLDBStru->SetFieldValue(QStringLiteral("Col_TypeName"), server.GetFieldValue(QStringLiteral("col_typename")));
        SQLDBStru->SetFieldValue(QStringLiteral("Col_Len"), server.GetFieldValue(QStringLiteral("col_len")));
        // The server's fields carry the lower-case names, for example col_prec for Col_Prec. A
        // null from the server leaves the catalogue's value as it is.
        for (const char *f : {"Col_Prec", "Col_Scale"})
            if (const db::Variant v = server.FieldByName(QString::fromLatin1(f).toLower()).value(); !v.isNull())
                SQLDBStru->SetFieldValue(QLatin1String(f), v);
        SQLDBStru->Post();
    }
    // 4
    TDataSetQm shared(this, QStringLiteral("SQLShared"));
    for (SQLDBStru->First(); !SQLDBStru->Eof(); SQLDBStru->Next()) {
        // Col_fromdb names the column whose caption is shared, as table and column joined by a
        // dot, such as "Khdan.ItemBh". The captions are taken only if exactly one catalogue row
        // has that name; with none or several the row is left unchanged.
        const QString from = SQLDBStru->GetFieldValue(kFromDB).toString();
        if (from.isEmpty()
            || shared.SQLGet(QStringLiteral("Select Col_Caption,Col_Caption1033,Col_Caption1028 From  QmDBStruInfo Where DBName +'.'+Col_Name =%s"),
                             {}, {SQLQuote(from)})
                   != 1)
            continue;
        SQLDBStru->Edit();
        // Col_Caption1028 is not copied here, because the handler that AddDetail puts on
        // Col_Caption derives it when the caption changes.
        for (const char *f : {"Col_Caption", "Col_Caption1033"})
            setWhereDiffers(QLatin1String(f), shared.GetFieldValue(QLatin1String(f)));
        SQLDBStru->Post();
    }
}

void TSysDBStru::QmBtn7Click()
{
    const QString other = DBLookupComboboxQm1->currentText().trimmed();
    if (other.isEmpty() || !SQLDBStru->Active())
        return;
    TDataSetQm source(this, QStringLiteral("SQLSyncSource"));
    if (source.SQLGet(QStringLiteral("Select * From QmDBStruInfo Where DBName=%s"), {}, {SQLQuote(other)}) == 0)
        return;
    SQLDBStru->DisableControls();
    const auto restore = qScopeGuard([this] {
        SQLDBStru->First();
        SQLDBStru->EnableControls();
    });
    for (SQLDBStru->First(); !SQLDBStru->Eof(); SQLDBStru->Next()) {
        const QString name = SQLDBStru->GetFieldValue(kColName).toString();
        // A source column without a caption has nothing to offer, so the whole row is skipped,
        // Col_Fix and Col_VerName included.
        if (!source.Locate(kColName, db::Variant(name), {true, false})
            || source.GetFieldValue(QStringLiteral("Col_Caption")).toString().isEmpty())
            continue;
        SQLDBStru->Edit();
        setWhereDiffers(QStringLiteral("Col_Fix"), source.GetFieldValue(QStringLiteral("Col_Fix")));
        // A row that already refers to another column keeps its reference and captions; only
        // Col_Fix and Col_VerName are updated.
        if (SQLDBStru->GetFieldValue(kFromDB).toString().isEmpty()) {
            // If the source column itself refers elsewhere, that reference is taken over, so this
            // row points at the origin and not at a link in between. Syncing from A, whose x
            // refers to B.x, gives "B.x"; if A's x has no reference, the result is "A.x".
            if (!source.GetFieldValue(kFromDB).toString().isEmpty()) {
                setWhereDiffers(kFromDB, source.GetFieldValue(kFromDB));
                setWhereDiffers(QStringLiteral("col_fromdbguid"), source.GetFieldValue(QStringLiteral("col_fromdbguid")));
            } else {
                setWhereDiffers(kFromDB, db::Variant(other + QLatin1Char('.') + name));
            }
            for (const char *f : {"Col_Caption", "Col_Caption1033"})
                setWhereDiffers(QLatin1String(f), db::Variant(source.GetFieldValue(QLatin1String(f)).toString().trimmed()));
        }
        setWhereDiffers(QStringLiteral("Col_VerName"), db::Variant(source.GetFieldValue(QStringLiteral("Col_VerName")).toString().trimmed()));
        SQLDBStru->Post();
    }
}
