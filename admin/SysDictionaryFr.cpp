/*
 * Provides the common part of the dictionary windows: a filtered master list in SqlDBInfo, with
 * details that follow its current row. A derived class supplies the query, the categories, the
 * details and the save button; its SetupUi creates the details through AddDetail, and FormCreate
 * then hooks up the handlers before FormShow opens the master. Field handlers carry a changed
 * caption into its traditional counterpart and a changed table name into the detail rows. Pending
 * changes are applied by the save button, before another category is loaded and when the window
 * closes.
 */
#include "admin/SysDictionaryFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataFx.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kDBName = QStringLiteral("DBName");
const QString kDBCaption = QStringLiteral("DBCaption");
const QString kTraditional = QStringLiteral("1028");

// Only these base fields are converted. Their 1028 copies are not in the list, so writing a copy
// does not start another conversion.
bool followsTraditional(const QString &field)
{
    return field.compare(QLatin1String("Col_Caption"), Qt::CaseInsensitive) == 0
           || field.compare(QLatin1String("Col_PickList"), Qt::CaseInsensitive) == 0
           || field.compare(QLatin1String("DBCaption"), Qt::CaseInsensitive) == 0;
}

}  // namespace

TSysDictionary::TSysDictionary(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsMDIChild;
}

void TSysDictionary::SetupUi()
{
    auto *outer = new QHBoxLayout(this);
    auto *split = ui::CreateNamed<QSplitter>(this, "Splitter1");
    outer->addWidget(split);

    auto *list = new QWidget(split);
    auto *left = new QVBoxLayout(list);
    left->setContentsMargins(0, 0, 0, 0);
    DBComboBoxDBType = ui::CreateNamed<QComboBox>(list, "DBComboBoxDBType");
    DBEditQmQry = ui::CreateNamed<QLineEdit>(list, "DBEditQmQry");
    DBGridInfo = ui::CreateNamed<TDBGridQm>(list, "DBGridQm1");
    // The grid itself adds no rows; QmBtn1Click appends them.
    DBGridInfo->setAllowAppend(false);
    left->addWidget(DBComboBoxDBType);
    left->addWidget(DBEditQmQry);
    left->addWidget(DBGridInfo, 1);

    auto *right = new QWidget(split);
    auto *pages = new QVBoxLayout(right);
    pages->setContentsMargins(0, 0, 0, 0);
    PageControl1 = ui::CreateNamed<QTabWidget>(right, "PageControl1");
    pages->addWidget(PageControl1, 1);
    // Derived classes insert their own buttons into this bar by position, so the order in which
    // the base buttons are added below matters to them.
    ButtonBar = new QHBoxLayout;
    pages->addLayout(ButtonBar);
    split->setStretchFactor(1, 3);

    QmBtn1 = ui::CreateNamed<TQmBtn>(right, "QmBtn1", QStringLiteral("新增表"));
    QmBtnCancel = ui::CreateNamed<TQmBtn>(right, "QmBtnCancel", QStringLiteral("取消"));
    QmBtn6 = ui::CreateNamed<TQmBtn>(right, "QmBtn6", QStringLiteral("删除表"));
    QmBtnCHT = ui::CreateNamed<TQmBtn>(right, "QmBtnCHT", QStringLiteral("生成繁体"));
    QmBtnCHT2 = ui::CreateNamed<TQmBtn>(right, "QmBtnCHT2", QStringLiteral("重建繁体"));
    for (QPushButton *b : {static_cast<QPushButton *>(QmBtn1), static_cast<QPushButton *>(QmBtnCancel),
                           static_cast<QPushButton *>(QmBtn6), static_cast<QPushButton *>(QmBtnCHT),
                           static_cast<QPushButton *>(QmBtnCHT2)}) {
        // In a dialog, an auto-default button can be pressed by Enter while the user is typing in
        // a field.
        b->setAutoDefault(false);
        ButtonBar->addWidget(b);
    }

    SqlDBInfo = new TDataSetQm(this, QStringLiteral("SqlDBInfo"));
    SqlDBInfo->ProviderName = QStringLiteral("DSPDBSrv");
    DataSourceInfo = new TDataSourceQm(this);
    DataSourceInfo->setDataSet(SqlDBInfo);
    DBGridInfo->setDataSource(DataSourceInfo);
}

TDataSetQm *TSysDictionary::AddDetail(const QString &name, const QString &sql, const QString &alias, TDBGridQm *grid)
{
    auto *detail = new TDataSetQm(this, name);
    // The data source is owned by the detail and the detail by the form, so neither needs to be
    // deleted by hand.
    auto *source = new TDataSourceQm(detail);
    source->setDataSet(detail);
    if (grid)
        grid->setDataSource(source);
    detail->ProviderName = QStringLiteral("DSPDBSrv");
    if (SysData)
        detail->RemoteServer = &SysData->RODataSnapConnection;
    detail->SetCommandText(sql);
    if (!alias.isEmpty())
        detail->setQmAlias(alias);
    // Each detail row holds its master's key in DbSetIdenGuid, and the :IdenGuid parameter in a
    // detail's query selects by it.
    detail->setQmMasterKeyField(QStringLiteral("DbSetIdenGuid"));
    detail->setQmParentDataSet(SqlDBInfo);
    // The handlers are attached after every open, when the fields exist. The grid may be null, for
    // a detail that is not shown in one.
    detail->AfterOpen = [grid](db::DataSet &ds) {
        if (grid)
            GridEx().InitGridColumns(grid);
        for (int i = 0; i < ds.FieldCount(); ++i)
            if (followsTraditional(ds.fieldAt(i).fieldName()))
                ds.fieldAt(i).OnChange = [](db::Field &f) { FollowTraditional(f); };
    };
    detail->OnNewRecord = [this](db::DataSet &ds) {
        ds.FieldByName(kDBName).setAsString(SqlDBInfo->GetFieldValue(kDBName).toString());
    };
    // DBName repeats the master's name in each detail row. It is set once more before posting, so
    // a different value typed into the detail does not survive; an equal one is not assigned
    // again.
    detail->BeforePost = [this](db::DataSet &ds) {
        const QString name = SqlDBInfo->GetFieldValue(kDBName).toString();
        if (ds.FieldByName(kDBName).asString() != name)
            ds.FieldByName(kDBName).setAsString(name);
    };
    return detail;
}

void TSysDictionary::FormCreate(QObject *Sender)
{
    if (SysData)
        SqlDBInfo->RemoteServer = &SysData->RODataSnapConnection;
    // DesignSQL and Categories are virtual, so they are called here and not in the constructor,
    // where the derived class's versions would not be reached yet.
    SqlDBInfo->SetCommandText(DesignSQL());
    SqlDBInfo->QmAutoApplyUpdates = true;
    SqlDBInfo->QmAutoRefreshRecord = true;
    // The list is filled before currentIndexChanged is connected below. Adding items to an empty
    // combo box selects the first, which would otherwise run DBComboBoxDBTypeChange and open the
    // data too early.
    DBComboBoxDBType->addItems(Categories());
    SqlDBInfo->AfterOpen = [this](db::DataSet &ds) {
        GridEx().InitGridColumns(DBGridInfo);
        if (db::Field *caption = ds.FindField(kDBCaption))
            caption->OnChange = [](db::Field &f) { FollowTraditional(f); };
        // Renaming a table passes the new name to the rows of each open detail at once, without
        // waiting for the master to be posted.
        if (db::Field *name = ds.FindField(kDBName))
            name->OnChange = [this](db::Field &f) {
                for (TDataSetQm *detail : Details())
                    if (detail->Active())
                        RenameRows(*detail, f.asString());
            };
    };
    // A new row takes the category being shown, so it still belongs to the filtered list; with the
    // empty category the type is left for the user to enter.
    SqlDBInfo->OnNewRecord = [this](db::DataSet &ds) {
        if (db::Field *type = ds.FindField(QStringLiteral("DBTYPE")); type && !DBComboBoxDBType->currentText().isEmpty())
            type->setAsString(DBComboBoxDBType->currentText());
    };
    SqlDBInfo->BeforePost = [](db::DataSet &ds) {
        // Name and caption are both required, and blanks alone do not count. The exception stops
        // the post after the message has been shown.
        if (ds.FieldByName(kDBName).asString().trimmed().isEmpty() || ds.FieldByName(kDBCaption).asString().trimmed().isEmpty()) {
            MsgBox(QStringLiteral("SysDBStru1"), ui::MB_ICONERROR);
            throw ui::EAbort();
        }
    };
    connect(QmBtn1, &QPushButton::clicked, this, [this] { QmBtn1Click(); });
    // SaveButton comes from the derived class, whose SetupUi must have set it by now.
    connect(SaveButton, &QAbstractButton::clicked, this, [this] { QmBtnSaveClick(); });
    connect(QmBtnCancel, &QPushButton::clicked, this, [this] { QmBtnCancelClick(); });
    connect(QmBtn6, &QPushButton::clicked, this, [this] { QmBtn6Click(); });
    connect(QmBtnCHT, &QPushButton::clicked, this, [this] { QmBtnCHTClick(); });
    connect(QmBtnCHT2, &QPushButton::clicked, this, [this] { QmBtnCHT2Click(); });
    connect(DBComboBoxDBType, &QComboBox::currentIndexChanged, this, [this] { DBComboBoxDBTypeChange(); });
    connect(DBEditQmQry, &QLineEdit::textEdited, this, [this] { DBEditQmQryChange(); });
    TQmForm::FormCreate(Sender);
}

void TSysDictionary::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    // If the window is shown again while its data is open, the rows and their pending changes are
    // kept.
    if (!SqlDBInfo->Active())
        SqlDBInfo->Open();
}

// Pending changes are applied as the window closes; a refused apply keeps it
// open with them.
void TSysDictionary::FormClose(QObject *Sender, TCloseAction &Action)
{
    try {
        if (SqlDBInfo->Active()) {
            // An edit still in progress is ended first, so that ModifiEx and ApplyUpdatesEx take
            // it into account.
            SqlDBInfo->CheckBrowseMode();
            if (SqlDBInfo->ModifiEx())
                SqlDBInfo->ApplyUpdatesEx();
        }
    } catch (...) {
        // Returning here skips the base FormClose, and caNone cancels the close after the error
        // has been reported.
        Action = caNone;
        ui::Application::instance()->handleException(std::current_exception());
        return;
    }
    TQmForm::FormClose(Sender, Action);
}

void TSysDictionary::FollowTraditional(db::Field &changed)
{
    if (!followsTraditional(changed.fieldName()))
        return;
    // The target is the field's own name with the suffix added: Col_Caption is copied to
    // Col_Caption1028. A dataset without such a field is left alone.
    db::Field *copy = changed.dataSet().FindField(changed.fieldName() + kTraditional);
    if (!copy)
        return;
    const QString traditional = ToTraditional(changed.asString());
    // An unchanged copy is not assigned again, which spares a needless modification.
    if (copy->asString() != traditional)
        copy->setAsString(traditional);
}

void TSysDictionary::RenameRows(TDataSetQm &Detail, const QString &Name)
{
    const db::Bookmark at = Detail.GetBookmark();
    Detail.DisableControls();
    // The walk below moves the cursor through the whole detail, so the guard brings the user back
    // to the former row if its bookmark still holds, and turns the controls on again even after an
    // exception.
    const auto restore = qScopeGuard([&Detail, at] {
        if (Detail.BookmarkValid(at))
            Detail.GotoBookmark(at);
        Detail.EnableControls();
    });
    for (Detail.First(); !Detail.Eof(); Detail.Next())
        if (Detail.FieldByName(kDBName).asString() != Name) {
            Detail.Edit();
            Detail.FieldByName(kDBName).setAsString(Name);
            Detail.Post();
        }
}

void TSysDictionary::QmBtn1Click()
{
    SqlDBInfo->Append();
}

void TSysDictionary::QmBtnSaveClick()
{
    SqlDBInfo->CheckBrowseMode();
    SqlDBInfo->ApplyUpdatesEx();
}

void TSysDictionary::QmBtnCancelClick()
{
    SqlDBInfo->CancelUpdatesEx(true);
}

void TSysDictionary::QmBtn6Click()
{
    if (!SqlDBInfo->Active() || SqlDBInfo->IsEmpty())
        return;
    // "No" is the preselected answer, so pressing Enter without reading does not delete the table.
    if (MsgBox(QStringLiteral("SysDBStru2"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDYES)
        SqlDBInfo->Delete();
}

// Works on the detail rows of the current master row only. Names from DetailCaptionFields that a
// detail lacks are skipped, so one list can serve details with different fields.
void TSysDictionary::RenewTraditional()
{
    const QStringList captions = DetailCaptionFields();
    for (TDataSetQm *detail : Details()) {
        if (!detail->Active())
            continue;
        detail->DisableControls();
        // The guard belongs to one pass of the loop, so each detail is back on its first row with
        // its controls enabled before the next one starts.
        const auto restore = qScopeGuard([detail] {
            detail->First();
            detail->EnableControls();
        });
        for (detail->First(); !detail->Eof(); detail->Next()) {
            detail->Edit();
            for (const QString &name : captions)
                if (db::Field *f = detail->FindField(name))
                    FollowTraditional(*f);
            detail->Post();
        }
    }
}

void TSysDictionary::QmBtnCHTClick()
{
    RenewTraditional();
}

void TSysDictionary::QmBtnCHT2Click()
{
    SqlDBInfo->DisableControls();
    const auto restore = qScopeGuard([this] { SqlDBInfo->EnableControls(); });
    // The details follow the master's cursor, so each step makes RenewTraditional work on another
    // table's rows. The master's own DBCaption is not converted here.
    for (SqlDBInfo->First(); !SqlDBInfo->Eof(); SqlDBInfo->Next())
        RenewTraditional();
}

void TSysDictionary::DBComboBoxDBTypeChange()
{
    const QString category = DBComboBoxDBType->currentText();
    QString sql = DesignSQL();
    if (!category.isEmpty()) {
        // The condition goes before the ORDER BY of the design text.
        const qsizetype order = sql.indexOf(QLatin1String("Order by"), 0, Qt::CaseInsensitive);
        // With "View" chosen, "SELECT * FROM T Order by N" becomes "SELECT * FROM T  WHERE
        // DBType='View' Order by N"; a text without ORDER BY gets the condition at its end.
        const QString where = QStringLiteral(" WHERE DBType=") + SQLQuote(category) + QLatin1Char(' ');
        if (order >= 0)
            sql.insert(order, where);
        else
            sql += where;
    }
    // Pending changes belong to the rows about to be closed, so they are applied first. If that
    // throws, Close is not reached and the old list stays open.
    SqlDBInfo->CheckBrowseMode();
    if (SqlDBInfo->ModifiEx())
        SqlDBInfo->ApplyUpdatesEx();
    SqlDBInfo->Close();
    SqlDBInfo->SetCommandText(sql);
    SqlDBInfo->Open();
    SqlDBInfo->First();
}

void TSysDictionary::DBEditQmQryChange()
{
    // Only moves the cursor to a matching table and does not filter the list. It is tied to
    // textEdited, so it reacts to typing and not to text set by code.
    if (SqlDBInfo->Active())
        SqlDBInfo->Locate(kDBName, db::Variant(DBEditQmQry->text()), {true, true});
}
