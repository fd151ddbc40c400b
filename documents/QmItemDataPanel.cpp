/*
 * Gives list forms their field panel, memo editor, category picker and search and value-list
 * helpers, mostly through plain Qt widget pointers, so that callers need not know the concrete
 * editor classes. Functions that take such a pointer cast it back to the type they need and do
 * nothing, or return null or false, when it is something else. A panel needs its data source set
 * before editors can be added to it, because the field is looked up in that source's dataset.
 * Value lists travel as parallel item and key lists, which must keep the same length and order on
 * their way to the grid column and the panel's combo box.
 */
#include "documents/QmItemDataPanel.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/panels/DBPanelEdit.h"
#include "components/grid/Item_MemoFr.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/QmLabelSearch.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "platform/db/FieldHandle.h"
#include "platform/db/Field.h"
#include "platform/grid/FieldBinding.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

// Gives null both for a null pointer and for a widget of another class, so callers test the result
// before using it.
TDBPanelEdit *panelOf(QWidget *w)
{
    return qobject_cast<TDBPanelEdit *>(w);
}

// The memo editor: shows its field and writes it back when the focus leaves.
class TItemMemo : public QPlainTextEdit, public grid::FieldEditor
{
public:
    explicit TItemMemo(QWidget *parent) : QPlainTextEdit(parent), binding(this, this) {}
    QWidget *widget() override { return this; }
    void display(const db::Field &field) override
    {
        showing = true;
        setPlainText(field.asString());
        showing = false;
        // The text now equals the field's, so there is nothing to write back until the next key
        // press.
        m_modified = false;
    }
    void displayNothing() override
    {
        showing = true;
        clear();
        showing = false;
        m_modified = false;
    }
    void commit(db::Field &field) override { field.setAsString(toPlainText()); }
    bool modified() const override { return m_modified; }
    void setModified(bool m) override { m_modified = m; }
    grid::FieldBinding binding;
    bool showing = false;
    bool m_modified = false;

protected:
    // The base class gets the key even in a read-only memo, so that scrolling and copying by
    // keyboard go on working; only a writable memo is marked as modified.
    void keyPressEvent(QKeyEvent *e) override
    {
        QPlainTextEdit::keyPressEvent(e);
        if (!showing && !isReadOnly())
            m_modified = true;
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        binding.updateData();
        QPlainTextEdit::focusOutEvent(e);
    }
};

}  // namespace

QWidget *NewItemDataPanel(QWidget *parent)
{
    return new TDBPanelEdit(parent);
}

void SetItemDataPanelHook(QWidget *panel, std::function<void(QWidget *)> hook)
{
    // The stored function ignores the argument it is called with and hands the hook the panel
    // itself. It holds a bare panel pointer, which is enough because the function is a member of
    // that same panel.
    if (TDBPanelEdit *p = panelOf(panel))
        p->HsCreateControl = [p, hook = std::move(hook)](QObject *) { hook(p); };
}

void SetItemDataPanelSource(QWidget *panel, TDataSourceQm *source)
{
    if (TDBPanelEdit *p = panelOf(panel))
        p->setDataSource(source);
}

void RefreshItemDataPanel(QWidget *panel, const QFont &font)
{
    TDBPanelEdit *p = panelOf(panel);
    if (!p)
        return;
    // Both fonts are set before the refresh, so that the refresh already finds them.
    p->setControlFont(font);
    p->setLabelFont(font);
    p->RefreshControls(true);
}

void SetItemDataPanelReadOnly(QWidget *panel, bool readOnly)
{
    if (TDBPanelEdit *p = panelOf(panel))
        p->setReadOnly(readOnly);
}

// The editor classes are tried in turn and the first match gets the read-only flag; a widget of
// another class only loses its keyboard focus. Disabling a combo box and removing the focus policy
// happen for true only: a later call with false changes the flag and leaves those two as they are.
void SetItemDataEditorReadOnly(QWidget *editor, bool readOnly)
{
    if (auto *e = qobject_cast<TDBEditQm *>(editor))
        e->setReadOnlyDe(readOnly);
    else if (auto *n = qobject_cast<TDBNumberEditQm *>(editor))
        n->setReadOnlyDe(readOnly);
    else if (auto *d = qobject_cast<TDBDateTimeEditQm *>(editor))
        d->setReadOnlyDe(readOnly);
    else if (auto *c = qobject_cast<TDBCheckBoxQm *>(editor))
        c->setReadOnlyDe(readOnly);
    else if (auto *l = qobject_cast<TDBLookupComboboxQm *>(editor))
        l->setReadOnlyDe(readOnly);
    else if (auto *b = qobject_cast<TDBComboBoxQm *>(editor)) {
        b->setReadOnlyDe(readOnly);
        if (readOnly)
            b->setEnabled(false);
    }
    if (editor && readOnly)
        editor->setFocusPolicy(Qt::NoFocus);
}

QWidget *ItemDataPanelControl(QWidget *panel, const QString &fieldName)
{
    TDBPanelEdit *p = panelOf(panel);
    return p ? p->Controls.HsFindControlByField(fieldName) : nullptr;
}

// Returns null when the panel has no data source or dataset, or the dataset lacks the field. The
// items and keys are used for the combo box kind only; the other kind lets the panel choose the
// editor.
QWidget *AddItemDataPanelEditor(QWidget *panel, const QString &fieldName, TItemPanelEditor kind, const QStringList &items,
                                const QStringList &keys)
{
    TDBPanelEdit *p = panelOf(panel);
    db::DataSet *ds = p && p->DataSource() ? p->DataSource()->dataSet() : nullptr;
    const db::Field *field = ds ? ds->FindField(fieldName) : nullptr;
    if (!field)
        return nullptr;
    if (kind == TItemPanelEditor::ComboBox) {
        TDBPanelEditControl *c = p->Controls.Add(field->fieldName(), pectComboBox);
        auto *combo = c ? qobject_cast<TDBComboBoxQm *>(c->FDBControl.data()) : nullptr;
        if (combo) {
            combo->clear();
            combo->addItems(items);
            combo->KeyItems = keys;
            // The editor showed the field before it had a list to show it by.
            combo->display(*field);
        }
        return combo;
    }
    // Editors for texts, numbers, flags and dates only.
    using db::FieldType;
    switch (field->dataType()) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::AutoInc:
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::BCD:
    case FieldType::FMTBcd:
    case FieldType::Boolean:
    case FieldType::DateTime:
        break;
    default:
        // Leaves before the panel is asked for a control, so a field of an unsupported type adds
        // nothing to it.
        return nullptr;
    }
    TDBPanelEditControl *c = p->Controls.Add(field->fieldName(), pectAuto);
    return c ? c->FDBControl.data() : nullptr;
}

QPlainTextEdit *NewItemDataMemo(QWidget *parent)
{
    return new TItemMemo(parent);
}

void BindItemDataMemo(QPlainTextEdit *memo, TDataSourceQm *source)
{
    // TItemMemo has no Q_OBJECT macro, so qobject_cast cannot recognise it and dynamic_cast is
    // needed. Memos not made by NewItemDataMemo are left alone.
    if (auto *m = dynamic_cast<TItemMemo *>(memo))
        m->binding.setDataSource(source);
}

void SetItemDataMemoField(QPlainTextEdit *memo, const QString &fieldName)
{
    if (auto *m = dynamic_cast<TItemMemo *>(memo))
        m->binding.setFieldName(fieldName);
}

void SetItemDataMemoReadOnly(QPlainTextEdit *memo, bool readOnly)
{
    if (memo)
        memo->setReadOnly(readOnly);
}

QString ItemDataLbTypeKey(const QString &alias, int kind)
{
    return GetLbTypeKey(alias, kind);
}

QString ItemDataLbTypeTable(const QString &fieldName)
{
    return GetLbTypeTable(fieldName);
}

QString ItemDataItemTypeTable(const QString &alias, int kind)
{
    return GetItemTypeTable(alias, kind);
}

// The key and text are written only when true is returned; otherwise the caller's values stay
// untouched. An empty table name means there is nothing to choose from, and no pop-up is opened.
bool ItemDataPickCategory(QWidget *host, const QString &table, const QString &current, QString &key, QString &text)
{
    if (table.isEmpty() || !PopSelectItemTypeExecute(host, table, current))
        return false;
    key = PopSelectItemTypeGetKey(table);
    text = PopSelectItemTypeGetText(table);
    return true;
}

bool ItemDataEditPhrases(QWidget *grid, const QString &fieldName)
{
    auto *g = qobject_cast<TDBGridQm *>(grid);
    const int column = g ? g->columnOfField(fieldName) : -1;
    // A column of -1 stands for a wrong widget or a missing field; testing it first keeps a null
    // grid out of the call.
    return column >= 0 && ItemMemoExecute(g, column);
}

void ItemDataQueryDialog(TDataSetQm *dataSet, TQmQueryExp *queryExp)
{
    if (!queryExp)
        return;
    // The shared condition dialog runs the list with what the clerk set; a
    // program without it re-reads the list as it stands.
    if (TQmQueryExp::ConditionDialog && dataSet)
        TQmQueryExp::ConditionDialog(dataSet, queryExp);
    else
        queryExp->DoExecute(queryExp);
}

bool ItemDataHasQuickConditions(TDataSetQm &conditions)
{
    fields::Flag quick{"Col_Quick"};
    quick.bind(conditions);
    if (!conditions.Active() || !quick)
        return false;
    // The search moves the current row of a dataset the caller also uses, so its place is
    // remembered here and restored afterwards if the bookmark is still valid.
    const db::Bookmark at = conditions.GetBookmark();
    bool any = false;
    // The result is tested after Next has run, so a hit leaves the cursor one row past the
    // matching one.
    for (conditions.First(); !conditions.Eof() && !any; conditions.Next())
        any = quick.flag();
    if (!at.isNull() && conditions.BookmarkValid(at))
        conditions.GotoBookmark(at);
    return any;
}

// Builds the condition over the code, name and py fields, skipping those the dataset lacks.
// Returns an empty string when no field is left or the text is blank.
QString ItemDataFallbackQuickWhere(TDataSetQm &dataSet, const TItemPrimaryFields &fields, const QString &text)
{
    std::vector<TSearchColumn> columns;
    for (const QString &name : {fields.Code, fields.Name, QStringLiteral("py")}) {
        const db::Field *f = name.isEmpty() ? nullptr : dataSet.FindField(name);
        if (!f)
            continue;
        // Keeps what follows the last dot: "dbo.Item" becomes "Item", and a name without a dot
        // stays whole.
        QString table = f->originTable().section(u'.', -1);
        columns.push_back({table, f->fieldName()});
    }
    if (columns.empty() || text.trimmed().isEmpty())
        return {};
    return QuickSearchWhere(text, columns, dataSet.CommandText);
}

TItemValueList ItemValueList(const QString &messageKey, const char *keys)
{
    TItemValueList list;
    list.Keys = QString::fromLatin1(keys).split(u';');
    list.Items = GetLangText(messageKey).split(u';');
    // The keys decide the length. With keys "0;1;2" and the text "No;Yes" the third item becomes
    // blank; a text with four parts loses its last one below. Each item thus keeps a key at its
    // own index.
    while (list.Items.size() < list.Keys.size())
        list.Items << QString();
    list.Items = list.Items.mid(0, list.Keys.size());
    return list;
}

// Gives 32 entries: a blank one with key 0, the days 1 to 30 with their own numbers as keys, and
// the month end. The last entry has index 31 but key 32, so an index must not be used as a key.
TItemValueList ItemCheckOutDateList(const QString &DayText, const QString &MonthEnd)
{
    TItemValueList list{{QString()}, {QStringLiteral("0")}};
    for (int day = 1; day <= 30; ++day) {
        // Works on a copy, since replace changes the string in place and every day needs the
        // placeholder again: "Day %s" gives "Day 5" for key 5.
        list.Items << QString(DayText).replace(QStringLiteral("%s"), QString::number(day));
        list.Keys << QString::number(day);
    }
    list.Items << MonthEnd;
    list.Keys << QStringLiteral("32");
    return list;
}

void FillItemValueList(QComboBox *combo, const TItemValueList &list)
{
    combo->clear();
    combo->addItems(list.Items);
    // A plain combo box has no place for keys and gets the items only.
    if (auto *qm = dynamic_cast<TDBComboBoxQm *>(combo)) {
        qm->KeyItems = list.Keys;
        // Refilled lists select their first item; a bound combo shows its row's value again.
        if (const db::Field *f = qm->Field())
            qm->display(*f);
    }
}

// The grid must not be null, while the panel may be. A field shown in just one of the two is
// updated there alone. Without leftAligned the column keeps the alignment it has.
void SetItemFieldValueList(TDBGridQm *grid, QWidget *panel, const QString &field, const TItemValueList &list,
                           bool leftAligned)
{
    if (const int c = grid->columnOfField(field); c >= 0) {
        grid::GridColumn &column = grid->column(c);
        column.pickList = list.Items;
        column.keyList = list.Keys;
        if (leftAligned)
            column.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        // Called after the lists and the alignment are in place, so the grid is told once about
        // the finished column.
        grid->columnChanged(c);
    }
    if (auto *combo = qobject_cast<QComboBox *>(ItemDataPanelControl(panel, field)))
        FillItemValueList(combo, list);
}
