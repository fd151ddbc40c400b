/*
 * Adds a lookup to an edit or a grid column: typed text is resolved against a source, and a
 * selection dialog takes over when that fails. setFocusControl hooks the button and the field's
 * OnSetText, and does so again when the host dataset's active state changes. FSetText queries into
 * SQLDataSet, whose current row is the shared result: the resolving methods leave it on the found
 * row and writeKey reads the key there. Rows picked in the dialog return through DoDefaultAddItem,
 * which calls the field's OnSetText, so by default they pass through the same lookup as typed
 * text.
 */
#include "components/pickers/QmSelectBox.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PosSelectFr.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/SelectFormFr.h"
#include "components/pickers/SelectItemFr.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "platform/db/DataSource.h"
#include "platform/grid/GridModel.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"
#include "platform/db/FieldValues.h"

#include <QScopeGuard>

using fields::same;

namespace {

// Prefers the dataset SysData holds under this name. The fallback may itself be null, so callers
// check the result.
TDataSetQm *sharedDataSet(const char *name, TDataSetQm *fallback)
{
    if (SysData)
        if (TDataSetQm *ds = SysData->DataSetByName(QString::fromLatin1(name)))
            return ds;
    return fallback;
}

QString fieldText(const db::DataSet &ds, const QString &name)
{
    return ds.IsEmpty() ? QString() : fields::text(ds, name);
}

}  // namespace

TQmSelectBox::TQmSelectBox(QObject *AOwner) : QObject(AOwner) {}

TQmSelectBox::~TQmSelectBox()
{
    // Cuts the link while the members its handler reads still exist; QObject's own cleanup comes
    // only after they are destroyed.
    disconnect(m_activeLink);
}

// Decides how FSetText resolves a text: these four sources go through GetHpdanUnit, others through
// a SELECT on the key columns.
bool TQmSelectBox::IsGoodsSource() const
{
    return same(SourceDb, QStringLiteral("Hpdan")) || same(SourceDb, QStringLiteral("HpdanMx")) ||
           same(SourceDb, QStringLiteral("HpdanEx")) || same(SourceDb, QStringLiteral("HpdanSelect"));
}

void TQmSelectBox::setFocusControl(QWidget *control)
{
    // The earlier control's source must no longer trigger the handler once another control is set.
    disconnect(m_activeLink);
    m_focusControl = control;
    db::DataSource *source = nullptr;
    if (auto *edit = qobject_cast<TDBEditQm *>(control))
        source = edit->DataSource();
    else if (auto *grid = qobject_cast<grid::DataGrid *>(control))
        source = grid->dataSource();
    // Opening the host dataset recreates its fields: the handler follows.
    if (source)
        m_activeLink = connect(source, &db::DataSource::activeChanged, this, [this] {
            if (m_focusControl)
                QmConnection(nullptr, m_focusControl, nullptr);
        });
    // Connects at once as well, for a dataset that is already open. A null control matches neither
    // cast, so nothing happens.
    QmConnection(nullptr, control, nullptr);
}

// A custom OnSetText replaces the whole lookup in FSetText. The default handler captures this box,
// so the box must exist for as long as the field can call it.
void TQmSelectBox::bindField(db::Field *field)
{
    if (!field)
        return;
    if (OnSetText)
        field->OnSetText = OnSetText;
    else
        field->OnSetText = [this](db::Field &f, const QString &text) { FSetText(f, text); };
}

// May run repeatedly for one control: a button is added only when there is none, and the handlers
// are overwritten rather than added.
void TQmSelectBox::QmConnection(db::Field *, QObject *FControl1, QObject *)
{
    if (auto *edit = qobject_cast<TDBEditQm *>(FControl1)) {
        if (edit->EditButtons.empty())
            edit->addEditButton(TEditButtonStyle::ebsEllipsisEh);
        edit->EditButtons[0].OnClick = [this, edit](QObject *) { QmButtonsClick(edit); };
        if (edit->DataSource() && edit->DataSource()->dataSet() && edit->DataSource()->dataSet()->Active() &&
            !edit->DataField().isEmpty())
            bindField(edit->Field());
        return;
    }
    if (auto *grid = qobject_cast<TDBGridQm *>(FControl1)) {
        const int c = grid->columnOfField(KeyField);
        // A grid that does not show KeyField gets no button and no lookup.
        if (c < 0)
            return;
        grid::GridColumn &column = grid->column(c);
        column.buttonStyle = grid::ButtonStyle::DropDown;
        column.onButtonClick = [this, grid](grid::GridColumn &) { QmButtonsClick(grid); };
        grid->columnChanged(c);
        if (db::DataSet *ds = grid->dataSet(); ds && ds->Active())
            bindField(ds->FindField(KeyField));
    }
}

// Null when the control is gone, is neither kind of host, or has no data source.
db::DataSet *TQmSelectBox::hostDataSet() const
{
    if (auto *edit = qobject_cast<TDBEditQm *>(m_focusControl.data()))
        return edit->DataSource() ? edit->DataSource()->dataSet() : nullptr;
    if (auto *grid = qobject_cast<grid::DataGrid *>(m_focusControl.data()))
        return grid->dataSet();
    return nullptr;
}

void TQmSelectBox::FSetText(db::Field &Sender, const QString &Text)
{
    // The edit or grid that is writing this field is the one to reopen with
    // the text when it does not resolve.
    if (auto *edit = qobject_cast<TDBEditQm *>(m_focusControl.data()); edit && edit->Field() == &Sender)
        m_lastControl = edit;
    else if (auto *grid = qobject_cast<TDBGridQm *>(m_focusControl.data()); grid && grid->selectedField() == &Sender)
        m_lastControl = grid;

    // Handlers get this copy, so the caller's Text stays as typed.
    QString text = Text;
    if (OnSetTextFix)
        OnSetTextFix(Sender, text, true);

    bool resolved = false;
    int n = 0;
    if (IsGoodsSource())
        resolved = resolveGoods(Sender, text, n);
    else
        n = resolveOther(Sender, text);

    // For other sources one hit is written, while none or several open the dialog. For goods,
    // several hits are also written once resolveGoods has settled on a row. An empty text goes to
    // writeKey instead of the dialog.
    if (resolved || n == 1 || text.isEmpty())
        writeKey(Sender);
    else
        openDialogFor(Sender);
}

// Returns true only when several rows were narrowed to one, with SQLDataSet left on it. With at
// most one row it returns false and the caller judges by n. Cancelling the chooser aborts, so the
// field is not written.
bool TQmSelectBox::resolveGoods(db::Field &field, const QString &text, int &n)
{
    db::DataSet *host = &field.dataSet();
    const QString ckbh = host && host->FindField(QStringLiteral("Ckbh")) ? host->FindField(QStringLiteral("Ckbh"))->asString()
                                                                        : QString();
    if (!SQLDataSet)
        SQLDataSet = sharedDataSet("SQLHP", GlobalSQLHP);
    if (!SQLDataSet)
        throw ui::EAbort();
    n = SQLDataSet->SQLGet(QStringLiteral("Execute ") + QStringLiteral("GetHpdanUnit :P1, :P2, :P3"),
                                     {db::Variant(ckbh), db::Variant(text), db::Variant(QString())});
    if (n <= 1)
        return false;
    // Sorting by Hpbh first groups the rows of an article, so comparing the first and last row
    // shows whether they all belong to one.
    SQLDataSet->setSort(QStringLiteral("Hpbh;UnitRate"));
    SQLDataSet->Last();
    const QString lastHpbh = fieldText(*SQLDataSet, QStringLiteral("Hpbh"));
    const int lastType = SQLDataSet->GetFieldValue(QStringLiteral("BarcodeType")).toInt();
    SQLDataSet->First();
    const QString firstHpbh = fieldText(*SQLDataSet, QStringLiteral("Hpbh"));
    if (same(firstHpbh, lastHpbh) && lastType == 9) {
        // Units of one article: the unit whose barcode is the code itself,
        // else the staple unit, else the base unit.
        db::LocateOptions nocase;
        nocase.caseInsensitive = true;
        const db::Variant code(lastHpbh);
        // The order of the attempts is the priority. If A1 has a UnitBasic row at rate 1 and a
        // UnitStaple row at rate 12, and no UnitBarcode equals A1, the first Locate fails and the
        // second stops at rate 12, without asking the user.
        if (SQLDataSet->Locate(QStringLiteral("Hpbh;UnitBarcode;UnitBasic"), {code, code, db::Variant(true)}, nocase) ||
            SQLDataSet->Locate(QStringLiteral("Hpbh;UnitStaple"), {code, db::Variant(true)}, nocase) ||
            SQLDataSet->Locate(QStringLiteral("Hpbh;UnitBasic"), {code, db::Variant(true)}, nocase))
            return true;
    }
    SQLDataSet->First();
    if (PosSelectChoose(SQLDataSet))
        return true;
    // Takes the sort off again, as the dataset may be shared, before the abort leaves the field
    // unwritten.
    SQLDataSet->setSort(QString());
    throw ui::EAbort();
}

// Tries SourceKeys, SourceKeys2 and SourceKeys3 in turn and stops at the first column with a hit.
// If SourceKeys finds 0 rows and SourceKeys2 finds 2, the result is 2 and SourceKeys3 is not
// queried.
int TQmSelectBox::resolveOther(db::Field &field, const QString &text)
{
    QString whereEx;
    if (OnGetWhereEx) {
        const QString extra = OnGetWhereEx(nullptr, &field);
        // The parentheses keep an "or" inside the extra condition from loosening the key condition
        // before it.
        if (!extra.isEmpty())
            whereEx = QStringLiteral(" and  (") + extra + QStringLiteral(") ");
    }
    // A WHERE is appended to SourceSql, so that text must not bring its own WHERE or ORDER BY at
    // the end.
    const QString base = (SourceSql.isEmpty() ? QStringLiteral("SELECT * From ") + SourceDb : SourceSql) +
                         QStringLiteral("\r\n WHERE ");
    if (!SQLDataSet)
        SQLDataSet = sharedDataSet("SqlSelect", GlobalSqlSelect);
    if (!SQLDataSet)
        throw ui::EAbort();
    // The text is bound, never pasted into the statement.
    auto run = [&](const QString &column) {
        QString cond = column + QStringLiteral("=:P1");
        // Keeps an empty text from matching source rows whose key is blank.
        if (text.isEmpty())
            cond += QStringLiteral(" and ") + column + QStringLiteral("<>''");
        return SQLDataSet->SQLGet(base + cond + whereEx, {db::Variant(text)});
    };
    int n = run(SourceKeys);
    if (n == 0 && !SourceKeys2.isEmpty())
        n = run(SourceKeys2);
    if (n == 0 && !SourceKeys3.isEmpty())
        n = run(SourceKeys3);
    return n;
}

// Stores the SourceKeys value of the found row, not the typed text: a text matched through
// SourceKeys2 is replaced by that row's key. Without a result row the key is empty.
void TQmSelectBox::writeKey(db::Field &field)
{
    const QString key = SQLDataSet && SQLDataSet->Active() ? fieldText(*SQLDataSet, SourceKeys) : QString();
    db::DataSet *host = &field.dataSet();
    if (!IsAllowMulti && !key.isEmpty() && host) {
        if (auto *hostQm = dynamic_cast<TDataSetQm *>(host)) {
            // Searching in a clone leaves the host dataset on the row being edited.
            TDataSetQm clone(this);
            clone.CloneCursor(*hostQm, true, true);
            // A hit with the host row's own IdenGuid is that row itself; only another row with the
            // key is a duplicate. The check comes before the field is changed.
            if (clone.Locate(KeyField, db::Variant(key)) &&
                fieldText(clone, QStringLiteral("IdenGuid")) != fieldText(*host, QStringLiteral("IdenGuid")))
                RaiseMsg(QStringLiteral("SysData_PrimaryKey"));
        }
    }
    if (OnSetTextBefore)
        OnSetTextBefore(&field, key);
    if (host && host->State() != db::DataSetState::Edit && host->State() != db::DataSetState::Insert)
        host->Edit();
    field.setValue(db::Variant(key));
    if (OnSetTextAfter)
        OnSetTextAfter(&field, key);
}

// Without a recorded control there is nowhere to open the dialog, and the field keeps its value.
void TQmSelectBox::openDialogFor(db::Field &)
{
    if (!m_lastControl)
        return;
    QmButtonsClick(m_lastControl);
}

// Opens the dialog, or takes over the marked rows if it is already on screen. Any sender other
// than an edit is treated as a call for the grid in m_focusControl.
void TQmSelectBox::QmButtonsClick(QObject *Sender)
{
    QObject *host = Sender;
    QString searchText;
    db::DataSet *target = nullptr;
    bool multi = IsMultiSelect;
    TDBGridQm *grid = nullptr;
    if (auto *edit = qobject_cast<TDBEditQm *>(host)) {
        if (edit->isReadOnly())
            return;
        // Only text typed and not yet stored becomes the search text; otherwise the dialog starts
        // with an empty search.
        searchText = edit->isModified() ? edit->text() : QString();
        target = edit->DataSource() ? edit->DataSource()->dataSet() : nullptr;
        // An edit with a KeyField holds one key, so it takes a single row even when IsMultiSelect
        // is set.
        multi = IsMultiSelect && KeyField.isEmpty();
    } else {
        grid = qobject_cast<TDBGridQm *>(m_focusControl.data());
        if (!grid)
            return;
        const int c = grid->columnOfField(KeyField);
        if (c < 0 || grid->readOnly() || grid->column(c).readOnly)
            return;
        host = grid;
        searchText = grid->editorModified() ? grid->editorText() : QString();
        target = grid->dataSet();
    }

    TSelectForm *dialog = FindOpenForm<TSelectForm>(QmAlias);
    bool chosen = false;
    if (dialog && dialog->isVisible()) {
        // "&A加入" of the dialog on screen: take the marked rows over now.
        chosen = true;
    } else {
        if (grid && !grid->editorMode())
            grid->showEditor();
        const QString where = OnGetWhereEx ? OnGetWhereEx(this, nullptr) : QString();
        if (!dialog) {
            // An alias such as HpdanMx gets the goods form, as only its first five letters are
            // compared, ignoring case.
            const bool goods = QmAlias.left(5).compare(QStringLiteral("Hpdan"), Qt::CaseInsensitive) == 0;
            dialog = goods ? SelectFormOf(QmAlias, &SelectItemFormClass()) : SelectFormOf(QmAlias);
        }
        dialog->SelectBox = this;
        dialog->DBEditSearch->setText(searchText);
        // The dialog may have been used before; marks left from then would otherwise be taken over
        // as new choices.
        dialog->DBGridQm1->gridModel()->clearMarks();
        dialog->DBGridQm1->setMultiSelect(multi);
        dialog->SWhereEx = where;
        dialog->QmFocusControl = host;
        dialog->QmBtnAppend->setVisible(multi && !KeyField.isEmpty() && host);
        chosen = dialog->ShowModal() == ui::mrOk;
    }

    if (!chosen) {
        // Only changes to an existing row are undone; a row being inserted stays for the user to
        // continue.
        if (target && target->State() == db::DataSetState::Edit)
            target->Cancel();
        return;
    }
    TDataSetQm *rows = dialog->SqlItem;
    const std::vector<db::Bookmark> marks = dialog->DBGridQm1->marks();
    if (target)
        target->DisableControls();
    bool controlsOn = false;
    // Runs on every way out of the loop, exceptions included: it balances DisableControls if the
    // loop has not done so and posts a row still being edited.
    const auto finish = qScopeGuard([&] {
        if (target) {
            if (!controlsOn)
                target->EnableControls();
            if (target->State() == db::DataSetState::Edit || target->State() == db::DataSetState::Insert)
                target->Post();
        }
    });
    // With three marks and multi set, row 1 is filled, a row is appended for mark 2 and another
    // for mark 3. Without multi the loop ends after the first valid mark.
    for (size_t i = 0; i < marks.size(); ++i) {
        if (!rows->BookmarkValid(marks[i]))
            continue;
        rows->GotoBookmark(marks[i]);
        // Controls come back before the last item is added, so they follow that change. If the
        // last mark is no longer valid, finish turns them on instead.
        if (i + 1 == marks.size() && target && !controlsOn) {
            target->EnableControls();
            controlsOn = true;
        }
        if (OnAdditem)
            OnAdditem(this);
        else
            DoDefaultAddItem(host, rows->GetFieldValue(SourceKeys));
        if (!multi)
            break;
        if (i + 1 < marks.size() && target)
            target->Append();
    }
}

// Puts one chosen key into the host; a null key is ignored.
void TQmSelectBox::DoDefaultAddItem(QObject *Sender, const db::Variant &Value)
{
    if (Value.isNull())
        return;
    const QString text = Value.toString();
    db::Field *field = nullptr;
    if (auto *edit = qobject_cast<TDBEditQm *>(Sender)) {
        // An edit without a data source only shows the text. OnSetTextAfter then receives a null
        // field, which its handler must accept.
        if (!edit->DataSource()) {
            edit->setText(text);
            if (OnSetTextAfter)
                OnSetTextAfter(nullptr, text);
            return;
        }
        field = edit->Field();
    } else if (auto *grid = qobject_cast<TDBGridQm *>(Sender)) {
        field = grid->dataSet() ? grid->dataSet()->FindField(KeyField) : nullptr;
    }
    if (!field)
        return;
    db::DataSet *ds = &field->dataSet();
    if (ds && ds->State() != db::DataSetState::Edit && ds->State() != db::DataSetState::Insert)
        ds->Edit();
    // Calling the handler directly sends the key through the lookup, so the checks and events in
    // writeKey apply to dialog choices too. Without a handler the text is stored as it is.
    if (field->OnSetText)
        field->OnSetText(*field, text);
    else
        field->setAsString(text);
}
