// The staff list: a stopped employee carries the working date he stopped on,
// the department's name follows its key, and the attribute columns offer
// only the values of their kind in use.

#include "masterdata/Item_RydanFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/SysDataFx.h"
#include "documents/SysDataSetStruOrderFr.h"
#include "documents/WindowKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/FormBuilder.h"
#include "platform/db/FieldHandle.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The columns of several values and the attribute kind each picks from.
const std::pair<const char *, const char *> kMultiValue[] = {{"JobTitle", "03-"}, {"JobTech", "04-"}, {"JobSpec", "05-"}};

// Writes a field only if the data set has it, so a list opened without that column passes quietly
// where FieldByName would be the wrong call.
void setIf(TDataSetQm &ds, const char *field, const db::Variant &v)
{
    if (db::Field *f = ds.FindField(QLatin1String(field)))
        f->setValue(v);
}

using X = TItem_Rydan;

// The work groups are read by the lookup's own statement.
const kit::LookupRow<X> kLookups[] = {
    {"QmSelectWorkGroup", &X::QmSelectWorkGroup, "Item_WorkGroup", "Itembh", "ItemName", nullptr, "WorkGroupBh"},
};

const kit::FieldRow<X> kResume[] = {
    {nullptr, nullptr, nullptr, "DBMemoRyResume", kit::into<&X::DBMemoRyResume>, nullptr, 0, 0, kit::Stretch},
};

}  // namespace

// PickValues is a replaceable function, set here to the standard picker; DBGridQm1EditButtonClick
// only relies on getting a text back, empty for no choice.
TItem_Rydan::TItem_Rydan(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("员工资料"));
    TabSheetPictureTag = 0;
    PickValues = [](TDataSetQm *values) {
        QString text;
        SelectStruOrder(values, QStringLiteral("ItemBh"), text);
        return text;
    };
}

// Adds the staff list's own data sets, work group lookup and résumé memo to what the base has
// built. The two helper data sets only get their statements here; FormCreate opens them.
void TItem_Rydan::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("Rydan"));
    SQLRyAttr = new TDataSetQm(this, QStringLiteral("SQLRyAttr"));
    SQLRyAttr->SetCommandText(QStringLiteral("SELECT * FROM RyAttr"));
    SqlDept = new TDataSetQm(this, QStringLiteral("SqlDept"));
    SqlDept->SetCommandText(QStringLiteral("select * from item_dept"));
    kit::Lookups(*this, kLookups);
    QmSelectWorkGroup->SourceSql = QStringLiteral("Select * From Item_WorkGroup");
    QmSelectWorkGroup->setFocusControl(DBGridQm1);
    // The résumé fills the memo page above the remark.
    PageControl1->setTabText(PageControl1->indexOf(TabSheetMemo), QStringLiteral("简历/备注(&6)"));
    // Position 0 puts the memo at the top of the page's layout.
    kit::Fields(*this, kResume, kit::Place{TabSheetMemo, qobject_cast<QVBoxLayout *>(TabSheetMemo->layout()), 0}, nullptr);
    // Copies the memo into RyResume at every change of text. The focus test separates typing from
    // the setPlainText of SqlItemAfterScroll, which raises the same signal; without it, moving
    // through the list would put each row into edit state.
    connect(DBMemoRyResume, &QPlainTextEdit::textChanged, this, [this] {
        if (!SqlItem->Active() || SqlItem->IsEmpty() || !DBMemoRyResume->hasFocus())
            return;
        // Only a browsing data set needs Edit; a row being edited or inserted already takes the
        // value.
        if (SqlItem->State() == db::DataSetState::Browse)
            SqlItem->Edit();
        fields::Text resume{"RyResume"};
        resume.bind(*SqlItem);
        resume->setAsString(DBMemoRyResume->toPlainText());
    });
    QmBtnSearch->show();
}

// The helper data sets open before the base starts the form, so the attribute values and
// department names are there for whatever the base then triggers.
void TItem_Rydan::FormCreate(QObject *Sender)
{
    SQLRyAttr->Open();
    SqlDept->Open();
    TQmItemData::FormCreate(Sender);
}

// The base decides first; a refused close leaves the shared department list untouched. That list
// is refreshed only if it is already open.
bool TItem_Rydan::FormCloseQuery(QObject *Sender)
{
    const bool close = TQmItemData::FormCloseQuery(Sender);
    // The documents' department list follows what the list changed.
    if (close && SysData)
        if (TDataSetQm *depts = SysData->DataSetByName(QStringLiteral("SQLDept")); depts && depts->Active())
            depts->Refresh();
    return close;
}

// Reads attributes and departments before the staff rows, so that refreshed rows meet current pick
// values and names.
void TItem_Rydan::QmBtnRefreshClick(QObject *Sender)
{
    SQLRyAttr->Refresh();
    SqlDept->Refresh();
    TQmItemData::QmBtnRefreshClick(Sender);
}

// StopUse and RyDept are the two fields whose changes SqlItemFieldChange acts on. Each is looked
// up first, as the opened list may lack it.
void TItem_Rydan::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemAfterOpen(DataSet);
    for (const char *f : {"StopUse", "RyDept"})
        if (SqlItem->FindField(QLatin1String(f)))
            SqlItem->SetFieldDefaultEvent(QLatin1String(f), false);
}

// Brings the memo to the current row. While the user is typing in it the memo is left alone, since
// setPlainText would reset the cursor and the undo history.
void TItem_Rydan::SqlItemAfterScroll(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemAfterScroll(DataSet);
    fields::Text resume{"RyResume"};
    resume.bind(*SqlItem);
    if (!DBMemoRyResume->hasFocus() && resume)
        DBMemoRyResume->setPlainText(resume.text());
}

// A new employee starts with both sales flags set. The warehouse comes from the session's settings
// and is therefore filled only while the application is running.
void TItem_Rydan::SqlItemNewRecord(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemNewRecord(DataSet);
    if (AppRunning())
        setIf(*SqlItem, "Ckbh", db::Variant(Session().App.RgCkbh1));
    setIf(*SqlItem, "IsSales", db::Variant(true));
    setIf(*SqlItem, "IsSalesShop", db::Variant(true));
}

// Keeps the derived fields in line with StopUse and RyDept. The writes to StopDate and RyDeptmc
// may come back through here, but match neither name, so the chain ends.
void TItem_Rydan::SqlItemFieldChange(db::Field &Sender)
{
    TQmItemData::SqlItemFieldChange(Sender);
    const QString name = Sender.fieldName();
    if (name.compare(QLatin1String("StopUse"), Qt::CaseInsensitive) == 0) {
        // Stopping stamps the working date; clearing the flag keeps it.
        if (Sender.asBoolean())
            setIf(*SqlItem, "StopDate", Session().Locale.LoginDate.isValid() ? db::Variant::fromDateTime(Session().Locale.LoginDate) : db::Variant());
    } else if (name.compare(QLatin1String("RyDept"), Qt::CaseInsensitive) == 0) {
        // An unknown key, or a department list that isn't open, gives an empty name, so the row
        // doesn't keep the name of its former department.
        const db::Variant text = SqlDept->Active() ? SqlDept->Lookup(QStringLiteral("Key_"), Sender.value(), QStringLiteral("Text")) : db::Variant();
        setIf(*SqlItem, "RyDeptmc", text.isNull() ? db::Variant(QString()) : text);
    }
}

// Collects the codes of one kind, leaving out stopped ones. The kind must match exactly, dash
// included, as in "01-". It walks the shared SQLRyAttr itself, so a filter in force there would
// shorten the result.
QStringList TItem_Rydan::AttrValues(const QString &kind)
{
    QStringList values;
    // The walk below moves the cursor of a data set others use too; the bookmark puts it back.
    const db::Bookmark here = SQLRyAttr->GetBookmark();
    fields::Text attrKind{"ItemType"}, attrCode{"ItemBh"};
    fields::Flag attrStopped{"StopUse"};
    fields::bindAll(*SQLRyAttr, std::tie(attrKind, attrCode, attrStopped));
    for (SQLRyAttr->First(); !SQLRyAttr->Eof(); SQLRyAttr->Next())
        if (attrKind.text() == kind && !attrStopped.flag())
            values << attrCode.text();
    SQLRyAttr->GotoBookmark(here);
    return values;
}

// Sets up the attribute columns once the base has prepared the grid. Job and xl take one value
// from a plain pick list, while the kMultiValue columns get a button that opens the picker. A
// column the user's layout lacks gives an index below 0 and is skipped.
void TItem_Rydan::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmItemData::DBGridQm1QmSetColumnEvent(Sender);
    for (const auto &[field, kind] : {std::pair{"Job", "01-"}, std::pair{"xl", "02-"}}) {
        const int c = DBGridQm1->columnOfField(QLatin1String(field));
        if (c < 0)
            continue;
        DBGridQm1->column(c).pickList = AttrValues(QLatin1String(kind));
        DBGridQm1->columnChanged(c);
    }
    for (const auto &[field, kind] : kMultiValue) {
        const int c = DBGridQm1->columnOfField(QLatin1String(field));
        if (c < 0)
            continue;
        grid::EditButton button;
        button.style = grid::ButtonStyle::DropDown;
        // The name is copied into the handler, which outlives this loop.
        const QString name = QLatin1String(field);
        button.onClick = [this, name](grid::GridColumn &, grid::EditButton &) { DBGridQm1EditButtonClick(name); };
        // Assigning the whole list replaces earlier buttons, so running the setup again doesn't
        // add a second one.
        DBGridQm1->column(c).editButtons = {button};
        DBGridQm1->columnChanged(c);
    }
}

// Lets the user pick values for one multi-value column of the current row and stores the row at
// once. A new row is refused, because the closing Post would save it before it is filled in.
void TItem_Rydan::DBGridQm1EditButtonClick(const QString &FieldName)
{
    const char *kind = nullptr;
    for (const auto &[field, k] : kMultiValue)
        if (FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            kind = k;
    if (!kind || !SqlItem->Active() || SqlItem->IsEmpty() || SqlItem->State() == db::DataSetState::Insert)
        return;
    // For JobTitle the filter reads ItemType='03-' and StopUse=0, so the picker sees only that
    // kind's values in use.
    SQLRyAttr->FilterEnable(QStringLiteral("ItemType='") + QLatin1String(kind) + QStringLiteral("' and StopUse=0"));
    const QString text = PickValues(SQLRyAttr);
    // Dropped before the test for an empty answer, so a cancelled pick can't leave the filter on
    // and starve AttrValues of the other kinds.
    SQLRyAttr->FilterDisable();
    // No choice means no change: the field keeps its former values.
    if (text.isEmpty())
        return;
    if (SqlItem->State() == db::DataSetState::Browse)
        SqlItem->Edit();
    SqlItem->FieldByName(FieldName).setAsString(text + QStringLiteral(";"));
    SqlItem->Post();
}
