/*
 * Offers the captioned catalogue columns of one source table and turns the marked ones into
 * condition rows of the designer that owns the picker. Choosing a table reruns SQLQuery for that
 * table and the data set in DBName, and the automatic marking follows at once. The user may then
 * change the marks before the add button copies them into the designer's SqlDBQuery. DBName has to
 * be set before a table is chosen, because it is read at that moment.
 */
#include "admin/SYSDatasetStruFilterFR.h"

#include "admin/DataSetStruRules.h"
#include "admin/SYSDatasetStruFR.h"
#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/SysDataFx.h"
#include "platform/ui/FormBuilder.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>

TSYSDatasetStruFilter::TSYSDatasetStruFilter(QWidget *owner) : TQmForm(owner)
{
    setWindowTitle(QStringLiteral("添加查询条件"));
    resize(640, 480);
    vFieldQuick = dsstru::QuickSearchList();
}

void TSYSDatasetStruFilter::SetupUi()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("来源表"), this));
    DBComboBoxDBName = ui::CreateNamed<QComboBox>(this, "DBComboBoxDBName");
    top->addWidget(DBComboBoxDBName, 1);
    QmBtnSelect = ui::CreateNamed<TQmBtn>(this, "QmBtnSelect", QStringLiteral("自动选择"));
    QmBtnAddFilter = ui::CreateNamed<TQmBtn>(this, "QmBtnAddFilter", QStringLiteral("添加查询"));
    // In a QDialog an auto-default button answers the Enter key; turning that off keeps Enter in
    // the combo box from adding conditions.
    for (TQmBtn *b : {QmBtnSelect, QmBtnAddFilter}) {
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    layout->addLayout(top);
    DBGridQm1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQm1");
    DBGridQm1->setReadOnly(true);
    DBGridQm1->setAllowAppend(false);
    // The marks of this multiple selection are the only link between the automatic choice, the
    // user's corrections and QmBtnAddFilterClick.
    DBGridQm1->setMultiSelect(true);
    layout->addWidget(DBGridQm1, 1);
    SQLQuery = new TDataSetQm(this, QStringLiteral("SQLQuery"));
    SQLQuery->ProviderName = QStringLiteral("DSPDBSrv");
    auto *source = new TDataSourceQm(SQLQuery);
    source->setDataSet(SQLQuery);
    DBGridQm1->setDataSource(source);
}

void TSYSDatasetStruFilter::FormCreate(QObject *Sender)
{
    if (SysData)
        SQLQuery->RemoteServer = &SysData->RODataSnapConnection;
    SQLQuery->setQmAlias(QStringLiteral("QmDBStruInfo"));
    // P1 is the source table and P2 the data set being designed. Conditions store their column as
    // table.column, so a column Name of table Goods drops out once the data set has a condition
    // Goods.Name. The same form is built in QmBtnAddFilterClick, and the two must stay alike.
    // Columns whose caption is null fail the <>'' test as well.
    SQLQuery->SetCommandText(
        QStringLiteral("SELECT * FROM  QmDBStruInfo WHERE  DBName=:P1 and Col_Caption <>'' and  not Exists(Select IdenGuid From QmDBSetQuery \r\n\t"
                       "Where QmDBSetQuery.DBName =:P2 and Col_Field =QmDBStruInfo.DBName+'.'+QmDBStruInfo.Col_Name)\r\n\tOrder By Col_ID"));
    // Set before any table can be chosen, so that the grid columns are initialised after each
    // opening of the query.
    SQLQuery->AfterOpen = [this](db::DataSet &) { GridEx().InitGridColumns(DBGridQm1); };
    connect(DBComboBoxDBName, &QComboBox::currentIndexChanged, this, [this] { DBComboBoxDBNameChange(); });
    connect(QmBtnSelect, &QPushButton::clicked, this, [this] { QmBtnSelectClick(); });
    connect(QmBtnAddFilter, &QPushButton::clicked, this, [this] { QmBtnAddFilterClick(); });
    TQmForm::FormCreate(Sender);
}

// Parameters are filled by position, table first and data set second, as P1 and P2 stand in the
// text. The marking needs the new rows, so it comes after Open. An empty table name leaves the
// rows shown before.
void TSYSDatasetStruFilter::DBComboBoxDBNameChange()
{
    const QString table = DBComboBoxDBName->currentText().trimmed();
    if (table.isEmpty())
        return;
    SQLQuery->Close();
    SQLQuery->Params[0].value = db::Variant(table);
    SQLQuery->Params[1].value = db::Variant(DBName);
    SQLQuery->Open();
    QmBtnSelectClick();
}

// Marks a column when the template data set already uses it as a condition or when its name is in
// the fixed list. Each row is set either way, so marks made by hand are replaced.
void TSYSDatasetStruFilter::QmBtnSelectClick()
{
    const QString table = DBComboBoxDBName->currentText().trimmed();
    if (table.isEmpty() || !SQLQuery->Active())
        return;
    // 1
    QSet<QString> templ;
    bool useTemplate = false;
    if (const dsstru::ConditionTemplate t = dsstru::TemplateOf(table); !t.dataSet.isEmpty()) {
        TDataSetQm rows(this, QStringLiteral("SQLTemplate"));
        // SubString counts from 1 and cuts the table part off: with a start of 7, Goods.Name
        // yields Name. The percent sign left after the third placeholder is the wildcard of LIKE.
        rows.SQLGet(QStringLiteral("SELECT SubString(Col_Field,%1, 50) as Col_Field FROM QmDBSetQuery Where DBName ='%2' and Col_Field like '%3%' "
                                   "order By Col_Index ")
                        .arg(t.from)
                        .arg(t.dataSet, t.prefix));
        useTemplate = rows.Active();
        // Names are held in lower case and compared in lower case below, so the template matches
        // whatever the spelling.
        for (rows.First(); !rows.Eof(); rows.Next())
            templ << rows.GetFieldValue(QStringLiteral("Col_Field")).toString().toLower();
    }
    // 2
    const db::Bookmark at = SQLQuery->GetBookmark();
    SQLQuery->DisableControls();
    // Runs on every way out of the method: the cursor returns to the remembered row, if that still
    // exists, before the grid is allowed to redraw.
    const auto restore = qScopeGuard([this, at] {
        if (SQLQuery->BookmarkValid(at))
            SQLQuery->GotoBookmark(at);
        SQLQuery->EnableControls();
    });
    int row = 0;
    for (SQLQuery->First(); !SQLQuery->Eof(); SQLQuery->Next(), ++row) {
        const QString name = SQLQuery->GetFieldValue(QStringLiteral("Col_Name")).toString();
        // The row number starts at 0 and advances with the data set, which ties each mark to the
        // grid row of the same position.
        const bool pick = (useTemplate && templ.contains(name.toLower())) || dsstru::InNameList(name, dsstru::AutoSelectList());
        DBGridQm1->setMarked(row, pick);
    }
}

// Works only when the parent is the designer window; with any other parent, or before a table was
// opened, nothing happens.
void TSYSDatasetStruFilter::QmBtnAddFilterClick()
{
    auto *designer = qobject_cast<TSYSDataSetStru *>(parent());
    if (!designer || !SQLQuery->Active())
        return;
    TDataSetQm *conditions = designer->SqlDBQuery;
    for (const db::Bookmark &bm : DBGridQm1->marks()) {
        SQLQuery->GotoBookmark(bm);
        const QString name = SQLQuery->GetFieldValue(QStringLiteral("Col_Name")).toString();
        const QString field = SQLQuery->GetFieldValue(QStringLiteral("DBName")).toString() + QLatin1Char('.') + name;
        // SQLQuery is not reopened after adding, so a column added a moment ago can still be
        // marked. It is then found here and updated instead of being appended twice.
        if (conditions->Locate(QStringLiteral("Col_Field"), db::Variant(field), {true, false}))
            conditions->Edit();
        else
            conditions->Append();
        conditions->SetFieldValue(QStringLiteral("Col_Field"), field);
        conditions->SetFieldValue(QStringLiteral("Col_Caption"), SQLQuery->GetFieldValue(QStringLiteral("Col_Caption")));
        conditions->SetFieldValue(QStringLiteral("Col_Index"), SQLQuery->GetFieldValue(QStringLiteral("Col_id")));
        conditions->SetFieldValue(QStringLiteral("Col_Fromdbguid"), SQLQuery->GetFieldValue(QStringLiteral("IdenGuid")));
        conditions->SetFieldValue(QStringLiteral("Col_FieldType"), SQLQuery->GetFieldValue(QStringLiteral("Col_TypeName")));
        conditions->SetFieldValue(QStringLiteral("Col_QryType"), dsstru::ConditionQryType(name));
        // A quick-search column is made visible too. For a column that is neither quick nor
        // visible both flags stay unassigned, so an edited row keeps the values it had.
        if (dsstru::ConditionIsQuick(name)) {
            // The quick-search flag is a bit here.
            conditions->SetFieldValue(QStringLiteral("Col_Quick"), true);
            conditions->SetFieldValue(QStringLiteral("Col_Visible"), true);
        } else if (dsstru::ConditionIsVisible(name)) {
            conditions->SetFieldValue(QStringLiteral("Col_Visible"), true);
        }
        conditions->Post();
    }
}
