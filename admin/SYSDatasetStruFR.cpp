/*
 * Maintains data set definitions: a QmDBSetInfo record with its SQL text and source tables, its
 * field rows in SqlDBSetStru and its query rows in SqlDBQuery. SetupUi builds the pages and then
 * the details that feed their grids; FormCreate hooks the data set events before the base class
 * starts its work. The list box is the working copy of the record's FROMDB: scrolling loads it,
 * the table buttons write it back, and the pick list and the query picker read it. The larger
 * methods run the SQL to generate field rows, match rows to one table, or tidy the SQL text.
 */
#include "admin/SYSDatasetStruFR.h"

#include "admin/DataSetStruRules.h"
#include "admin/SYSDatasetStruFilterFR.h"
#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/edits/DBMemoQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmGridExport.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataFx.h"
#include "documents/WindowKit.h"
#include "platform/grid/GridColumn.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SqlHighlighter.h"
#include "platform/ui/TextReplaceDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using D = TSYSDataSetStru;

// Col_Name is the field's name in the query result, while Col_TableName and Col_FieldName say
// which table and column it comes from. An alias makes the first and the last differ.
const QString kColName = QStringLiteral("Col_Name");
const QString kTableName = QStringLiteral("Col_TableName");
const QString kFieldName = QStringLiteral("Col_FieldName");

// These edits are bound to DataSourceInfo, so they show and change the current QmDBSetInfo record.
const kit::FieldRow<D> kDefinition[] = {
    {"QmLabelDBName", "数据集名称", kit::plain<QLabel>, "DBEditDBName", kit::plain<TDBEditQm>, "DBName", 0, 0, 0, 0},
    {"QmLabelDBCaption", "数据集标题", kit::plain<QLabel>, "DBEditDBCaption", kit::plain<TDBEditQm>, "DBCaption", 1, 0, 0, 0},
    {"QmLabelDBCaption1033", "英文标题", kit::plain<QLabel>, "DBEditDBCaption1033", kit::plain<TDBEditQm>, "DbCaption1033", 2, 0, 0, 0},
    {"QmLabelDBFormClass", "表单类", kit::plain<QLabel>, "DBEditDBFormClass", kit::plain<TDBEditQm>, "DBFormClass", 0, 0, 0, 1},
    {"QmLabelLinkRagObject", "表单对象", kit::plain<QLabel>, "DBEditLinkRagObject", kit::plain<TDBEditQm>, "LinkRagObject", 1, 0, 0, 1},
    {"QmLabelDispRagField", "Rag Field", kit::plain<QLabel>, "DBEditDispRagField", kit::plain<TDBEditQm>, "DispRagField", 2, 0, 0, 1},
    {"QmLabelLinkRpt", "关联报表", kit::plain<QLabel>, "DBEditLinkRpt", kit::plain<TDBEditQm>, "LinkRpt", 0, 0, 0, 2},
    {"QmLabelLinkRptKeys", "关联报表字段", kit::plain<QLabel>, "DBEditLinkRptKeys", kit::plain<TDBEditQm>, "LinkRptKeys", 1, 0, 0, 2},
};

// Bound to the data source of DBGridQm2, so the panel edits the field row that is current in the
// grid.
const kit::FieldRow<D> kFieldPanel[] = {
    {"QmLabelLookupDataSet", "lookupdataset", kit::plain<QLabel>, "DBEditLookupDataSet", kit::into<&D::DBEditLookupDataSet>, "lookupdataset", 0},
    {"QmLabelLookupKeyField", "lookupkeyfield", kit::plain<QLabel>, "DBEditLookupKeyField", kit::into<&D::DBEditLookupKeyField>, "lookupkeyfield", 1},
    {"QmLabelLookupKeys", "lookupkeys", kit::plain<QLabel>, "DBEditLookupKeys", kit::into<&D::DBEditLookupKeys>, "lookupkeys", 2},
    {"QmLabelLookupResultField", "lookupresultfield", kit::plain<QLabel>, "DBEditLookupResultField", kit::into<&D::DBEditLookupResultField>, "lookupresultfield", 3},
    {"QmLabelPickList", "PickList", kit::plain<QLabel>, "DBEditPickList", kit::into<&D::DBEditPickList>, "Col_PickList", 0, 0, 0, 1},
    {"QmLabelPickList1033", "PickList1033", kit::plain<QLabel>, "DBEditPickList1033", kit::into<&D::DBEditPickList1033>, "Col_PickList1033", 1, 0, 0, 1},
    {"QmLabelPickList1028", "PickList1028", kit::plain<QLabel>, "DBEditPickList1028", kit::into<&D::DBEditPickList1028>, "Col_PickList1028", 2, 0, 0, 1},
    {"QmLabelKeyList", "KeyList", kit::plain<QLabel>, "DBEditKeyList", kit::into<&D::DBEditKeyList>, "Col_KeyList", 3, 0, 0, 1},
    {"QmLabelLinkField", "LinkField", kit::plain<QLabel>, "DBEditLinkField", kit::into<&D::DBEditLinkField>, "Col_LinkField", 0, 0, 0, 2},
    {"QmLabelUserEvent", "UserEvent", kit::plain<QLabel>, "DBEditUserEvent", kit::into<&D::DBEditUserEvent>, "col_userevent", 1, 0, 0, 2},
};

// Col_PickList and Col_KeyList appear in the field panel as well, but here they belong to the
// query rows behind DBGridQm3.
const kit::FieldRow<D> kQueryPanel[] = {
    {"QmLabelQueryPickList", "PickList", kit::plain<QLabel>, "DBEditQueryPickList", kit::into<&D::DBEditQueryPickList>, "Col_PickList", 0},
    {"QmLabelQueryKeyList", "KeyList", kit::plain<QLabel>, "DBEditQueryKeyList", kit::into<&D::DBEditQueryKeyList>, "Col_KeyList", 0, 0, 0, 1},
};

// Captions the generation gives whatever the catalogue says.
QString fixedCaption(const QString &name)
{
    static const std::pair<const char *, const char *> captions[] = {
        {"AssessorMc", "审核人"}, {"AssessorMc2", "复审人"}, {"ywmc", "经手人"}, {"zdrmc", "制单人"}};
    for (const auto &[field, caption] : captions)
        if (name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(caption);
    // The empty string tells QmBtnFieldClick to take both captions from the catalogue. For a
    // listed name it leaves the English caption empty.
    return {};
}

// For these names QmBtnFieldClick sets Col_Fix even if neither the catalogue nor the SQL text asks
// for it. The comparison ignores case.
bool alwaysFixed(const QString &name)
{
    for (const char *n : {"GysItemmc", "LbType_HpText", "LbType_KhText", "LbType_GysText"})
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "table.column" of a result field, "dbo." taken off.
std::pair<QString, QString> originOf(const db::Field &f)
{
    QString origin = f.origin();
    if (origin.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        origin.remove(0, 4);
    const qsizetype dot = origin.indexOf(u'.');
    // "dbo.Inventory.S_KCSL" gives "Inventory" and "S_KCSL". Text without a dot comes back whole
    // as the table with an empty column, and an empty origin gives two empty strings; the callers
    // test for these cases.
    if (dot < 0)
        return {origin, QString()};
    return {origin.left(dot), origin.mid(dot + 1)};
}

}  // namespace

TSYSDataSetStru::TSYSDataSetStru(QWidget *owner) : TSysDictionary(owner)
{
    setWindowTitle(QStringLiteral("系统架构设计"));
    setObjectName(QStringLiteral("SYSDATASETSTRU"));
}

QString TSYSDataSetStru::DesignSQL() const
{
    return QStringLiteral("Select * FROM QmDBSetInfo Order by DBCaption");
}

QStringList TSYSDataSetStru::Categories() const
{
    return {QString(),
            QStringLiteral("Basic Table"),     QStringLiteral("BillMaster"),       QStringLiteral("BillDetail"),
            QStringLiteral("View"),            QStringLiteral("Query"),            QStringLiteral("System Table"),
            QStringLiteral("Purchase Report"), QStringLiteral("Sales Report"),     QStringLiteral("POS Report"),
            QStringLiteral("Reinforce Report"), QStringLiteral("Inventory Report"), QStringLiteral("Financial Report"),
            QStringLiteral("Production report"), QStringLiteral("Sales analysis"), QStringLiteral("Integrated Report"),
            QStringLiteral("User Report"),     QStringLiteral("HR Report")};
}

void TSYSDataSetStru::SetupUi()
{
    // The base has to go first: ButtonBar, PageControl1 and DataSourceInfo are used below and are
    // not created here.
    TSysDictionary::SetupUi();
    QmBtn4 = ui::CreateNamed<TQmBtn>(this, "QmBtn4", QStringLiteral("保存"));
    QmBtn4->setAutoDefault(false);
    ButtonBar->insertWidget(1, QmBtn4);
    SaveButton = QmBtn4;

    const char *const pages[] = {"数据集设置", "字段", "数据集查询设置", "备注"};
    QWidget *sheets[4];
    for (int i = 0; i < 4; ++i) {
        // The object names run from TabSheet1 to TabSheet4 while the tab indexes run from 0 to 3.
        // QmBtn13Click picks its data set by these indexes, so reordering the pages affects it.
        sheets[i] = ui::CreateNamed<QWidget>(PageControl1, QStringLiteral("TabSheet%1").arg(i + 1).toLatin1().constData());
        PageControl1->addTab(sheets[i], QString::fromUtf8(pages[i]));
    }
    // The pages come before the details, since AddDetail is handed the grids that buildFieldPage
    // and buildQueryPage create.
    buildDefinitionPage(sheets[0]);
    buildFieldPage(sheets[1]);
    buildQueryPage(sheets[2]);
    SqlDBSetStru = AddDetail(QStringLiteral("SqlDBSetStru"), QStringLiteral("SELECT * FROM  QmDBSetStru where DbSetIdenGuid=:IdenGuid"),
                             QString(), DBGridQm2);
    // Only rows with Col_ProjectName 'Default' are read. FormCreate's OnNewRecord writes the same
    // value, without which a new row would drop out of the list at the next read.
    SqlDBQuery = AddDetail(QStringLiteral("SqlDBQuery"),
                           QStringLiteral("Select * from QmDbsetQuery where  DbSetIdenGuid=:IdenGuid\r\nAnd Col_ProjectName='Default'"),
                           QStringLiteral("QmDbsetQueryEdit"), DBGridQm3);
    // The panel takes its data source from the grid, and the build methods set none there, so this
    // has to follow AddDetail. The cast is unchecked: the grid's source must really be a
    // TDataSourceQm.
    kit::Fields(*this, kFieldPanel, kit::Cells{FieldPanel, new QGridLayout(FieldPanel)},
                static_cast<TDataSourceQm *>(DBGridQm2->dataSource()));
    auto *queryGrid = new QGridLayout(QueryPanel);
    kit::Fields(*this, kQueryPanel, kit::Cells{QueryPanel, queryGrid}, static_cast<TDataSourceQm *>(DBGridQm3->dataSource()));
    QmBtnFilterAdd = ui::CreateNamed<TQmBtn>(QueryPanel, "QmBtnFilterAdd", QStringLiteral("添加查询"));
    QmBtnFilterAdd->setAutoDefault(false);
    queryGrid->addWidget(QmBtnFilterAdd, 0, 4);
    auto *remark = new QVBoxLayout(sheets[3]);
    DBMemoRemark = ui::CreateNamed<TDBMemoQm>(sheets[3], "DBMemoRemark");
    DBMemoRemark->setDataSource(DataSourceInfo);
    DBMemoRemark->setDataField(QStringLiteral("DBMEMO"));
    remark->addWidget(DBMemoRemark);
}

void TSYSDataSetStru::buildDefinitionPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *fields = new QWidget(page);
    kit::Fields(*this, kDefinition, kit::Cells{fields, new QGridLayout(fields)}, DataSourceInfo);
    layout->addWidget(fields);

    auto *middle = new QHBoxLayout;
    auto *tables = new QVBoxLayout;
    tables->addWidget(new QLabel(QStringLiteral("来源表"), page));
    ListBoxFromDB = ui::CreateNamed<QListWidget>(page, "ListBoxFromDB");
    ListBoxFromDB->setMaximumWidth(220);
    tables->addWidget(ListBoxFromDB, 1);
    DBComboBoxLinkTable = ui::CreateNamed<QComboBox>(page, "DBComboBoxLinkTable");
    // Editable, so that a table missing from the list can be typed in; QmBtn7Click reads the text
    // and not the index.
    DBComboBoxLinkTable->setEditable(true);
    tables->addWidget(DBComboBoxLinkTable);
    auto *tableButtons = new QHBoxLayout;
    QmBtn7 = ui::CreateNamed<TQmBtn>(page, "QmBtn7", QStringLiteral("添加"));
    QmBtn10 = ui::CreateNamed<TQmBtn>(page, "QmBtn10", QStringLiteral("删除"));
    QmBtn5 = ui::CreateNamed<TQmBtn>(page, "QmBtn5", QStringLiteral("对应字段"));
    for (TQmBtn *b : {QmBtn7, QmBtn10, QmBtn5}) {
        // In a dialog Qt lets Enter press an autoDefault button. With that off, Enter in
        // DBEditRepl reaches just its returnPressed handler.
        b->setAutoDefault(false);
        tableButtons->addWidget(b);
    }
    tables->addLayout(tableButtons);
    middle->addLayout(tables);

    auto *sql = new QVBoxLayout;
    auto *sqlBar = new QHBoxLayout;
    QmBtn15 = ui::CreateNamed<TQmBtn>(page, "QmBtn15", QStringLiteral("SQL优化"));
    QmBtn15->setAutoDefault(false);
    DBEditRepl = ui::CreateNamed<QLineEdit>(page, "DBEditRepl");
    QmBtnReplace = ui::CreateNamed<TQmBtn>(page, "QmBtnReplace", QStringLiteral("&R替换"));
    QmBtnReplace->setAutoDefault(false);
    sqlBar->addWidget(QmBtn15);
    sqlBar->addWidget(DBEditRepl, 1);
    sqlBar->addWidget(QmBtnReplace);
    sql->addLayout(sqlBar);
    SynMemo1 = ui::CreateNamed<TDBMemoQm>(page, "SynMemo1");
    SynMemo1->setFont(QFont(QStringLiteral("Courier New")));
    SynMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    new ui::SqlHighlighter(SynMemo1->document());
    SynMemo1->setDataSource(DataSourceInfo);
    SynMemo1->setDataField(QStringLiteral("DBSQL"));
    sql->addWidget(SynMemo1, 1);
    middle->addLayout(sql, 1);
    layout->addLayout(middle, 1);
}

void TSYSDataSetStru::buildFieldPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("字段查找"), page));
    DBEditFieldLocate = ui::CreateNamed<QLineEdit>(page, "DBEditFieldLocate");
    bar->addWidget(DBEditFieldLocate);
    DBCheckBoxIndex = ui::CreateNamed<QCheckBox>(page, "DBCheckBoxIndex", QStringLiteral("重新生成顺序"));
    DBCheckBoxDelInvalid = ui::CreateNamed<QCheckBox>(page, "DBCheckBoxDelInvalid", QStringLiteral("删除无效字段"));
    QmBtnField = ui::CreateNamed<TQmBtn>(page, "QmBtnField", QStringLiteral("生成字段>>"));
    QmBtn13 = ui::CreateNamed<TQmBtn>(page, "QmBtn13", QStringLiteral("删除字段"));
    QmBtn14 = ui::CreateNamed<TQmBtn>(page, "QmBtn14", QStringLiteral("导出"));
    bar->addWidget(DBCheckBoxIndex);
    bar->addWidget(DBCheckBoxDelInvalid);
    bar->addStretch(1);
    for (TQmBtn *b : {QmBtnField, QmBtn13, QmBtn14}) {
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    layout->addLayout(bar);
    DBGridQm2 = ui::CreateNamed<TDBGridQm>(page, "DBGridQm2");
    // Field rows are not typed in at the end of the grid; QmBtnFieldClick appends them from the
    // fields of the query result.
    DBGridQm2->setAllowAppend(false);
    layout->addWidget(DBGridQm2, 1);
    FieldPanel = new QWidget(page);
    layout->addWidget(FieldPanel);
}

void TSYSDataSetStru::buildQueryPage(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    DBGridQm3 = ui::CreateNamed<TDBGridQm>(page, "DBGridQm3");
    DBGridQm3->setAllowAppend(false);
    layout->addWidget(DBGridQm3, 1);
    QueryPanel = new QWidget(page);
    layout->addWidget(QueryPanel);
}

void TSYSDataSetStru::FormCreate(QObject *Sender)
{
    SqlDBInfo->setQmAlias(QStringLiteral("QmDBSetInfo"));
    // The pick list of the col_fromdb column depends on the source tables, so it is filled anew
    // each time the field rows are opened.
    SqlDBSetStru->AfterOpenEx = [this](TDataSetQm &) { fillFromDBPickList(); };
    // A new field row is shown in the grid and the edit panel at the table's
    // width, as a row the database made itself would be.
    auto owner = SqlDBSetStru->OnNewRecord;
    // The handler already in place is kept and runs first, so these defaults come on top of what
    // it fills in. It is called without a test and so must be set by now, unlike the AfterScroll
    // handler below, which may be empty.
    SqlDBSetStru->OnNewRecord = [owner](db::DataSet &ds) {
        owner(ds);
        for (const char *shown : {"Col_VisibleInGrid", "Col_VisibleInEdit", "Col_VisibleSys"})
            if (db::Field *f = ds.FindField(QLatin1String(shown)))
                f->setValue(db::Variant(true));
        if (db::Field *width = ds.FindField(QStringLiteral("Col_Width")))
            width->setValue(db::Variant(80));
    };
    SqlDBQuery->OnNewRecord = [this](db::DataSet &ds) {
        ds.FieldByName(QStringLiteral("DBName")).setAsString(SqlDBInfo->GetFieldValue(QStringLiteral("DBName")).toString());
        ds.FieldByName(QStringLiteral("Col_ProjectName")).setAsString(QStringLiteral("Default"));
        ds.FieldByName(QStringLiteral("Col_VisibleSys")).setValue(db::Variant(1));
    };
    auto scrolled = SqlDBInfo->AfterScroll;
    // Chained in the same way: the former handler sees the scroll first, then the list box is
    // reloaded so that it belongs to the record now current.
    SqlDBInfo->AfterScroll = [this, scrolled](db::DataSet &ds) {
        if (scrolled)
            scrolled(ds);
        loadSourceTables();
    };
    connect(QmBtnField, &QPushButton::clicked, this, [this] { QmBtnFieldClick(); });
    connect(QmBtn5, &QPushButton::clicked, this, [this] { QmBtn5Click(); });
    connect(ListBoxFromDB, &QListWidget::itemDoubleClicked, this, [this] { QmBtn5Click(); });
    connect(QmBtn13, &QPushButton::clicked, this, [this] { QmBtn13Click(); });
    connect(QmBtnFilterAdd, &QPushButton::clicked, this, [this] { QmBtnFilterAddClick(); });
    connect(QmBtn7, &QPushButton::clicked, this, [this] { QmBtn7Click(); });
    connect(QmBtn10, &QPushButton::clicked, this, [this] { QmBtn10Click(); });
    connect(QmBtn15, &QPushButton::clicked, this, [this] { QmBtn15Click(); });
    connect(QmBtnReplace, &QPushButton::clicked, this, [this] { QmBtnReplaceClick(); });
    connect(QmBtn14, &QPushButton::clicked, this, [this] { QmBtn14Click(); });
    // textEdited fires for the user's typing only, so setting the text from code starts no search.
    connect(DBEditFieldLocate, &QLineEdit::textEdited, this, [this] { DBEditFieldLocateChange(); });
    connect(DBEditRepl, &QLineEdit::returnPressed, this, [this] { DBEditReplKeyPress(); });
    // Comes last so that the alias, the event handlers and the button connections are in place
    // before the base does its part with the data sets.
    TSysDictionary::FormCreate(Sender);
}

void TSYSDataSetStru::FormShow(QObject *Sender)
{
    TSysDictionary::FormShow(Sender);
    TDataSetQm tables(this, QStringLiteral("SQLLinkTables"));
    tables.SQLGet(QStringLiteral("SELECT DISTINCT DBName FROM dbo.QmDBStruInfo ORDER BY DBName"));
    for (tables.First(); !tables.Eof(); tables.Next())
        DBComboBoxLinkTable->addItem(tables.GetFieldValue(QStringLiteral("DBName")).toString());
    DBComboBoxLinkTable->setCurrentIndex(DBComboBoxLinkTable->count() > 0 ? 0 : -1);
    PageControl1->setCurrentIndex(0);
}

QStringList TSYSDataSetStru::sourceTables() const
{
    QStringList out;
    for (int i = 0; i < ListBoxFromDB->count(); ++i)
        out << ListBoxFromDB->item(i)->text().trimmed();
    return out;
}

void TSYSDataSetStru::loadSourceTables()
{
    // The list is rebuilt from the record, so entries not yet written to FROMDB are lost here.
    // "Inventory; Vendor;" gives the two items "Inventory" and "Vendor": empty parts are skipped
    // and blanks around a name are cut.
    ListBoxFromDB->clear();
    for (const QString &t : SqlDBInfo->GetFieldValue(QStringLiteral("FROMDB")).toString().split(u';', Qt::SkipEmptyParts))
        ListBoxFromDB->addItem(t.trimmed());
    // Selecting the first table gives QmBtn5Click and QmBtn10Click an item to work on right away.
    if (ListBoxFromDB->count() > 0)
        ListBoxFromDB->setCurrentRow(0);
}

void TSYSDataSetStru::storeSourceTables()
{
    const QStringList tables = sourceTables();
    // An empty list is not written: FROMDB and the pick list keep their former values.
    if (tables.isEmpty())
        return;
    const QString joined = tables.join(u';');
    // The comparison keeps the record out of edit state when nothing changed. After a change the
    // record is left in edit state, since this method does not post it.
    if (SqlDBInfo->GetFieldValue(QStringLiteral("FROMDB")).toString() != joined) {
        SqlDBInfo->Edit();
        SqlDBInfo->SetFieldValue(QStringLiteral("FROMDB"), joined);
    }
    fillFromDBPickList();
}

void TSYSDataSetStru::fillFromDBPickList()
{
    grid::GridColumn *column = DBGridQm2->FindColumnByField(QStringLiteral("col_fromdb"));
    const QStringList tables = sourceTables();
    // Without a table the statement below would end at "dbname=", so the method has to stop here.
    // The pick list then stays as it was.
    if (!column || tables.isEmpty())
        return;
    QStringList terms;
    // Each name is quoted before it goes into the SQL text. Tables A and B give a condition of the
    // form dbname='A' or dbname='B', and the result holds entries such as "A.Qty".
    for (const QString &t : tables)
        terms << SQLQuote(t);
    TDataSetQm names(this, QStringLiteral("SQLFromDB"));
    names.SQLGet(QStringLiteral("Select dbname+'.'+col_name as Col_FromDB from QmDBStruInfo Where dbname=")
                 + terms.join(QStringLiteral(" or dbname=")));
    QStringList list;
    for (names.First(); !names.Eof(); names.Next())
        list << names.GetFieldValue(QStringLiteral("Col_FromDB")).toString();
    SetColumnPickList(column, list.join(u';'), QString());
}

void TSYSDataSetStru::QmBtn7Click()
{
    const QString table = DBComboBoxLinkTable->currentText().trimmed();
    // Names differing only in case count as the same table. The list is the reference here, not
    // the FROMDB text.
    if (table.isEmpty() || sourceTables().contains(table, Qt::CaseInsensitive))
        return;
    ListBoxFromDB->addItem(table);
    storeSourceTables();
}

void TSYSDataSetStru::QmBtn10Click()
{
    if (QListWidgetItem *item = ListBoxFromDB->currentItem()) {
        // Deleting a QListWidgetItem also takes it out of its list, so storeSourceTables already
        // sees the shorter list.
        delete item;
        storeSourceTables();
    }
}

void TSYSDataSetStru::QmBtn13Click()
{
    // Works on the rows of the visible page: tab 1 is the field page, tab 2 the query page. On the
    // other tabs rows is null and nothing is deleted.
    TDataSetQm *rows = PageControl1->currentIndex() == 2 ? SqlDBQuery : PageControl1->currentIndex() == 1 ? SqlDBSetStru : nullptr;
    if (rows && rows->Active() && !rows->IsEmpty())
        rows->Delete();
}

// Brings the field rows into line with the result of the definition's SQL in two passes. The first
// goes through the result's fields and finds or appends a row for each; the second goes through
// the rows, fills in catalogue data and picks out rows the result no longer has. The SQL is run
// before any row is touched, so a failing statement leaves the rows alone.
void TSYSDataSetStru::QmBtnFieldClick()
{
    // 1
    const QString text = SqlDBInfo->GetFieldValue(QStringLiteral("DBSQL")).toString();
    if (text.trimmed().isEmpty())
        RaiseMsg(QStringLiteral("SysDataSetStru1"));
    // 2
    TDataSetQm result(this, QStringLiteral("SQLGenerate"));
    // A text such as "  execute pList 1" is run as it stands; anything else is first passed
    // through DataSetSQLGen. The trailing blank is part of the test, so "Exec pList" is not taken
    // as a command.
    const bool command = text.trimmed().startsWith(QLatin1String("Execute "), Qt::CaseInsensitive);
    QString sql = text;
    if (!command) {
        result.setCommandSQL(text);
        sql = DataSetSQLGen(result, nullptr, true);
    }
    // Upper case because the searches below are case-sensitive. For a command it stays empty, so
    // neither of them can match.
    const QString upperSql = command ? QString() : sql.toUpper();
    result.SQLGet(sql);

    // A row still being edited has to be settled before Locate and Append move the cursor.
    SqlDBSetStru->CheckBrowseMode();
    const QString oldSort = SqlDBSetStru->IndexFieldNames();
    SqlDBSetStru->DisableControls();
    QStringList added, missing;
    {
        // The guard also runs when an exception leaves the block; otherwise the grid would stay
        // disabled and sorted by table. The inner block ends before the message box, so the grid
        // is already live again while the message is shown.
        const auto restore = qScopeGuard([this, oldSort] {
            // 6
            SqlDBSetStru->setIndexFieldNames(oldSort.isEmpty() ? QStringLiteral("Col_ID") : oldSort);
            SqlDBSetStru->First();
            SqlDBSetStru->EnableControls();
        });
        // 3, 4
        dsstru::FieldNumbering numbering;
        // The first table found among the rows becomes the main table, and later rows from
        // elsewhere are made read-only.
        QString mainTable;
        QSet<QString> inResult;
        for (int i = 0; i < result.FieldCount(); ++i) {
            const db::Field &f = result.fieldAt(i);
            const QString name = f.fieldName();
            // Collected in lower case for the second pass, which looks up each row's name the same
            // way.
            inResult << name.toLower();
            const bool found = SqlDBSetStru->Locate(kColName, db::Variant(name), {true, false});
            if (found) {
                SqlDBSetStru->Edit();
            } else {
                SqlDBSetStru->Append();
                added << name;
            }
            auto [table, column] = originOf(f);
            // With neither an origin nor the S_KCSL case below, a row keeps the table and column
            // it already had.
            if (!table.isEmpty()) {
                SqlDBSetStru->SetFieldValue(kTableName, table);
                SqlDBSetStru->SetFieldValue(kFieldName, column);
            } else if (name.compare(QLatin1String("S_KCSL"), Qt::CaseInsensitive) == 0
                       && upperSql.contains(QLatin1String("VINVENMX.S_KCSL"))) {
                SqlDBSetStru->SetFieldValue(kTableName, QStringLiteral("Inventory"));
                SqlDBSetStru->SetFieldValue(kFieldName, QStringLiteral("S_KCSL"));
            }
            // Read back from the row and not from originOf, so a table kept from before counts
            // too. If the first field comes from Inventory, a later one from Vendor becomes
            // read-only, and so does a computed field without a table. Col_ReadOnly is only ever
            // set here, not cleared.
            const QString rowTable = SqlDBSetStru->GetFieldValue(kTableName).toString();
            if (mainTable.isEmpty())
                mainTable = rowTable;
            else if (rowTable.compare(mainTable, Qt::CaseInsensitive) != 0)
                SqlDBSetStru->SetFieldValue(QStringLiteral("Col_ReadOnly"), true);
            // A known row keeps its Col_ID unless the box asks for a new order; a new row is
            // numbered in either case.
            if (!found || DBCheckBoxIndex->isChecked())
                SqlDBSetStru->SetFieldValue(QStringLiteral("Col_ID"), numbering.next(name));
            // Written for found rows as well, so that a row takes over the spelling the result
            // uses.
            SqlDBSetStru->SetFieldValue(kColName, name);
            SqlDBSetStru->SetFieldValue(QStringLiteral("Col_Type"), QStringLiteral("1"));
            SqlDBSetStru->Post();
        }
        // 5
        SqlDBSetStru->setIndexFieldNames(kTableName);
        TDataSetQm catalogue(this, QStringLiteral("SQLCatalogue"));
        QString readTable;
        // When the result has HpUnitRate, its UnitRate field is hidden further down, even with a
        // caption.
        const bool unitRateHidden = result.FindField(QStringLiteral("HpUnitRate")) != nullptr;
        SqlDBSetStru->First();
        while (!SqlDBSetStru->Eof()) {
            const QString name = SqlDBSetStru->GetFieldValue(kColName).toString();
            // A row the result no longer has is named in the closing message whether or not it is
            // deleted.
            if (!inResult.contains(name.toLower())) {
                missing << name;
                if (DBCheckBoxDelInvalid->isChecked()) {
                    // No Next after Delete: the cursor already stands on the following row, and
                    // moving on would skip it.
                    SqlDBSetStru->Delete();
                    continue;
                }
                SqlDBSetStru->Next();
                continue;
            }
            const QString table = SqlDBSetStru->GetFieldValue(kTableName).toString();
            if (!table.isEmpty()) {
                // With ten rows of Inventory followed by four of Vendor this reads twice.
                // readTable starts empty and table is not empty here, so the first row with a
                // table always causes a read.
                if (table.compare(readTable, Qt::CaseInsensitive) != 0) {
                    catalogue.SQLGet(QStringLiteral("Select Col_Name,Col_TypeName,Col_Caption,Col_Caption1033,Col_Caption1028,Col_Fix "
                                                    "From QMDBSTRUINFO Where DBName=:P1"),
                                     {table});
                    readTable = table;
                }
                // The lookup uses the source column and not the result's name, so an aliased field
                // still finds its entry. A row without an entry keeps its type, captions and
                // visibility.
                if (catalogue.Locate(kColName, SqlDBSetStru->GetFieldValue(kFieldName), {true, false})) {
                    const db::Bookmark at = SqlDBSetStru->GetBookmark();
                    SqlDBSetStru->Edit();
                    SqlDBSetStru->SetFieldValue(QStringLiteral("Col_TypeName"), catalogue.GetFieldValue(QStringLiteral("Col_TypeName")));
                    QString caption = fixedCaption(name);
                    QString english;
                    if (caption.isEmpty()) {
                        caption = catalogue.GetFieldValue(QStringLiteral("Col_Caption")).toString();
                        english = catalogue.GetFieldValue(QStringLiteral("Col_Caption1033")).toString();
                    }
                    // Only empty captions are filled, so those entered by hand survive another
                    // generation.
                    if (SqlDBSetStru->GetFieldValue(QStringLiteral("Col_Caption")).toString().isEmpty())
                        SqlDBSetStru->SetFieldValue(QStringLiteral("Col_Caption"), caption);
                    if (SqlDBSetStru->GetFieldValue(QStringLiteral("Col_Caption1033")).toString().isEmpty())
                        SqlDBSetStru->SetFieldValue(QStringLiteral("Col_Caption1033"), english);
                    // Tested after the caption was filled in: a row that still has none is hidden.
                    // The value is written on each run and replaces a visibility chosen by hand.
                    const bool visible = !SqlDBSetStru->GetFieldValue(QStringLiteral("Col_Caption")).toString().isEmpty()
                                         && !(name.compare(QLatin1String("UnitRate"), Qt::CaseInsensitive) == 0 && unitRateHidden);
                    SqlDBSetStru->SetFieldValue(QStringLiteral("Col_VisibleSys"), visible);
                    if (catalogue.GetFieldValue(QStringLiteral("Col_Fix")).toBool())
                        SqlDBSetStru->SetFieldValue(QStringLiteral("Col_Fix"), true);
                    // Brackets in the SQL mark a fixed field: for the field Qty the text is
                    // searched for "[QTY]". The three tests around here can only switch Col_Fix
                    // on, so a row that already has it keeps it.
                    if (!SqlDBSetStru->GetFieldValue(QStringLiteral("Col_Fix")).toBool() && !command
                        && upperSql.contains(QLatin1Char('[') + name.toUpper() + QLatin1Char(']')))
                        SqlDBSetStru->SetFieldValue(QStringLiteral("Col_Fix"), true);
                    if (alwaysFixed(name))
                        SqlDBSetStru->SetFieldValue(QStringLiteral("Col_Fix"), true);
                    SqlDBSetStru->Post();
                    // Posting may move the row within the sort by table.
                    if (SqlDBSetStru->BookmarkValid(at))
                        SqlDBSetStru->GotoBookmark(at);
                }
            }
            SqlDBSetStru->Next();
        }
    }
    if (!added.isEmpty() || !missing.isEmpty())
        MsgBox(QStringLiteral("@新增的字段:\r\n") + added.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n不存在字段:\r\n")
                   + missing.join(QStringLiteral("\r\n")),
               ui::MB_ICONERROR);
}

// Fills in the source of field rows from the selected table alone, without running the
// definition's SQL. It matches by name, so aliased fields are found only if the table has a column
// named like the alias.
void TSYSDataSetStru::QmBtn5Click()
{
    QListWidgetItem *selected = ListBoxFromDB->currentItem();
    // RaiseMsg must not return here, since selected is dereferenced right after it.
    if (!selected)
        RaiseMsg(QStringLiteral("SysDataSetStru2"));
    const QString source = selected->text().trimmed();
    TDataSetQm empty(this, QStringLiteral("SQLMatch"));
    // The condition 1=2 yields no rows; only the column descriptions are wanted.
    empty.SQLGet(QStringLiteral("SELECT ") + QStringLiteral(" Top 1 * From ") + source + QStringLiteral(" WHERE ") + QStringLiteral("1=2"));
    SqlDBSetStru->CheckBrowseMode();
    SqlDBSetStru->DisableControls();
    // Ends the disabled state on each way out, also when an edit or a post throws.
    const auto restore = qScopeGuard([this] {
        SqlDBSetStru->First();
        SqlDBSetStru->EnableControls();
    });
    for (SqlDBSetStru->First(); !SqlDBSetStru->Eof(); SqlDBSetStru->Next()) {
        const QString name = SqlDBSetStru->GetFieldValue(kColName).toString();
        const db::Field *f = empty.FindField(name);
        if (!f)
            continue;
        auto [table, column] = originOf(*f);
        // Without an origin, the selected table and the row's own name are used. An origin without
        // a dot was returned by originOf as the table, so it is replaced by the selected table and
        // the column is cleared. A full origin stands: for a view it can name the table beneath
        // it.
        if (f->origin().isEmpty()) {
            table = source;
            column = name;
        } else if (!f->origin().contains(u'.')) {
            table = source;
            column.clear();
        } else if (table.isEmpty()) {
            table = source;
        }
        const QString own = SqlDBSetStru->GetFieldValue(kTableName).toString();
        // A row already assigned to another table is left alone, so matching Inventory cannot take
        // over a row that belongs to Vendor. Rows without a table are filled, and those of the
        // same table get their column refreshed.
        if (!own.isEmpty() && own.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        SqlDBSetStru->Edit();
        SqlDBSetStru->SetFieldValue(kTableName, table);
        SqlDBSetStru->SetFieldValue(kFieldName, column);
        SqlDBSetStru->Post();
    }
}

void TSYSDataSetStru::QmBtnFilterAddClick()
{
    auto *picker = CreateForm(new TSYSDatasetStruFilter(this));
    // Frees the picker once ShowModal has returned, or if anything before that throws.
    const auto free = qScopeGuard([picker] { delete picker; });
    picker->DBName = SqlDBInfo->GetFieldValue(QStringLiteral("DBName")).toString();
    picker->DBComboBoxDBName->addItems(sourceTables());
    // Qt makes the first added item current by itself. Passing through -1 turns the following
    // setCurrentIndex(0) into a real change, which emits currentIndexChanged again.
    picker->DBComboBoxDBName->setCurrentIndex(-1);
    if (picker->DBComboBoxDBName->count() > 0)
        picker->DBComboBoxDBName->setCurrentIndex(0);
    picker->ShowModal();
}

QString TSYSDataSetStru::SQLFormatFile()
{
    // The parts are joined without a separator, so AppPath has to end with one.
    return MyLocale.AppPath + QStringLiteral("Resource/SQLFormat.txt");
}

// Tidies the SQL text in a fixed order: spacing, then the names of tables and their columns as the
// database spells them, then the word list. The source table list is completed along the way. The
// word list file is opened first, so a missing file stops the run before anything is changed.
void TSYSDataSetStru::QmBtn15Click()
{
    QFile words(SQLFormatFile());
    if (!words.open(QIODevice::ReadOnly))
        RaiseMsgFmt(QStringLiteral("SysDataSetStru3"), {SQLFormatFile()});
    const QStringList list = QString::fromUtf8(words.readAll()).split(u'\n');
    QString sql = dsstru::TidySpacing(SqlDBInfo->GetFieldValue(QStringLiteral("DBSQL")).toString());
    TDataSetQm lookup(this, QStringLiteral("SQLTidy"));
    for (const QString &name : dsstru::SourceNames(sql)) {
        // SQLGet's result of 0 means that the database has no object of that name, so the name is
        // neither listed nor respelt.
        if (lookup.SQLGet(QStringLiteral("SELECT Name FROM SYSOBJECTS WHERE NAME=:P1"), {name}) == 0)
            continue;
        const QString spelt = lookup.GetFieldValue(QStringLiteral("Name")).toString();
        bool listed = false;
        for (int i = 0; i < ListBoxFromDB->count(); ++i)
            if (ListBoxFromDB->item(i)->text().trimmed().compare(spelt, Qt::CaseInsensitive) == 0) {
                ListBoxFromDB->item(i)->setText(spelt);
                listed = true;
            }
        if (!listed)
            ListBoxFromDB->addItem(spelt);
    }
    for (const QString &table : sourceTables()) {
        sql = dsstru::Respell(sql, table);
        // Reads no rows; the field names of the empty result supply the spelling of the columns.
        // If two tables spell a column differently, the one later in the list has the last say.
        lookup.SQLGet(QStringLiteral("SELECT * FROM %s Where 1=2"), {}, {table});
        for (int i = 0; i < lookup.FieldCount(); ++i)
            sql = dsstru::Respell(sql, lookup.fieldAt(i).fieldName());
    }
    // Applied after the database's spellings, so the word list decides where both touch the same
    // word.
    for (const QString &line : list)
        sql = dsstru::ApplyWordListLine(sql, line);
    // The new text goes into the record but is not posted here, so it can still be cancelled.
    // storeSourceTables then writes the list completed above to FROMDB.
    SqlDBInfo->Edit();
    SqlDBInfo->SetFieldValue(QStringLiteral("DBSQL"), sql);
    storeSourceTables();
}

void TSYSDataSetStru::DBEditFieldLocateChange()
{
    const db::Variant text(DBEditFieldLocate->text());
    // The name is tried first and the caption only if no name matches, so a text that fits both
    // finds the row by name.
    if (SqlDBSetStru->Active() && !SqlDBSetStru->Locate(kColName, text, {true, true}))
        SqlDBSetStru->Locate(QStringLiteral("Col_Caption"), text, {true, true});
}

void TSYSDataSetStru::DBEditReplKeyPress()
{
    const QString word = DBEditRepl->text().trimmed();
    // Without a word or a current record there is nothing to respell, and Edit would have no row
    // to work on.
    if (word.isEmpty() || !SqlDBInfo->Active() || SqlDBInfo->IsEmpty())
        return;
    SqlDBInfo->Edit();
    SqlDBInfo->SetFieldValue(QStringLiteral("DBSQL"), dsstru::Respell(SqlDBInfo->GetFieldValue(QStringLiteral("DBSQL")).toString(), word));
    // Posts at once, whereas QmBtn15Click leaves the record in edit state.
    SqlDBInfo->Post();
}

// The writer makes an xlsx workbook: the proposed name says so.
void TSYSDataSetStru::QmBtnReplaceClick()
{
    // Created at first use and then kept. The form is its parent and deletes it in the end.
    if (!ReplaceDialog1)
        ReplaceDialog1 = new ui::TextReplaceDialog(this);
    ReplaceDialog1->ShowFor(SynMemo1);
}

void TSYSDataSetStru::QmBtn14Click()
{
    if (!SqlDBSetStru->Active())
        return;
    const QString proposed = SqlDBInfo->GetFieldValue(QStringLiteral("DBName")).toString() + QStringLiteral(".xlsx");
    // If SaveDialog is set, it supplies the file name in place of the desktop's dialog. Either way
    // an empty name means cancelled, and nothing is exported.
    const QString file = SaveDialog ? SaveDialog(proposed)
                                    : QFileDialog::getSaveFileName(this, QString(), proposed, QStringLiteral("Excel (*.xlsx)"));
    if (!file.isEmpty())
        ExportGridToWorkbook(*DBGridQm2, file);
}
