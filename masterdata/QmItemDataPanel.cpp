/*
 * Builds the field panel and the memo of a master-data window behind plain QWidget and
 * QPlainTextEdit pointers, so callers never see the concrete classes. A refresh throws the panel's
 * page away, lets the caller's hook add editors for the fields it wants, and puts the read-only
 * state back. The data source has to be set before that, since each editor's type and caption come
 * from the field found through it. The rest maps list aliases and key fields to category tables
 * and prepares quick-search conditions.
 */
#include "masterdata/QmItemDataPanel.h"

#include "components/DBComboBoxQm.h"
#include "components/DBEditQm.h"
#include "components/QmLabelSearch.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "platform/db/Field.h"
#include "platform/grid/FieldBinding.h"

#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>

namespace {

// The field panel: caption and editor pairs in one column.
class TItemPanel : public QScrollArea
{
public:
    // Builds an empty page at once, so form and widget() are valid before the first refresh.
    explicit TItemPanel(QWidget *parent) : QScrollArea(parent)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        rebuildPage();
    }
    // Starts over with an empty page. takeWidget hands the old page to the caller, so deleting it
    // here also deletes the editors that are its children. Pointers to them held elsewhere are
    // dead after this.
    void rebuildPage()
    {
        delete takeWidget();
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("DBPanelEditPage"));
        form = new QFormLayout(page);
        form->setContentsMargins(4, 4, 4, 4);
        setWidget(page);
        editors.clear();
    }
    std::function<void(QWidget *)> hook;
    // A QPointer turns null when the source is destroyed, which AddItemDataPanelEditor checks
    // before use.
    QPointer<TDataSourceQm> source;
    QFormLayout *form = nullptr;
    std::vector<std::pair<QString, QPointer<QWidget>>> editors;
    // Kept on the panel because editors come and go; RefreshItemDataPanel applies it to the new
    // ones.
    bool readOnly = false;
};

// Gives null for a widget that isn't a field panel, and the functions below then do nothing. It
// uses dynamic_cast because the class has no Q_OBJECT for qobject_cast to work with.
TItemPanel *panelOf(QWidget *w)
{
    return dynamic_cast<TItemPanel *>(w);
}

// Locks or frees one editor, which must not be null. Each editor class has its own setReadOnlyDe,
// hence the chain of casts. A locked editor also leaves the tab order.
void setEditorReadOnly(QWidget *w, bool ro)
{
    if (auto *e = qobject_cast<TDBEditQm *>(w))
        e->setReadOnlyDe(ro);
    else if (auto *n = qobject_cast<TDBNumberEditQm *>(w))
        n->setReadOnlyDe(ro);
    else if (auto *d = qobject_cast<TDBDateTimeEditQm *>(w))
        d->setReadOnlyDe(ro);
    else if (auto *c = qobject_cast<TDBCheckBoxQm *>(w))
        c->setReadOnlyDe(ro);
    else if (auto *b = qobject_cast<TDBComboBoxQm *>(w)) {
        b->setReadOnlyDe(ro);
        b->setEnabled(!ro);
    }
    w->setFocusPolicy(ro ? Qt::NoFocus : Qt::StrongFocus);
}

// The memo editor: shows its field and writes it back when the focus leaves.
class TItemMemo : public QPlainTextEdit, public grid::FieldEditor
{
public:
    // The memo passes itself twice, once as the widget and once as the field editor the binding
    // calls back.
    explicit TItemMemo(QWidget *parent) : QPlainTextEdit(parent), binding(this, this) {}
    QWidget *widget() override { return this; }
    void display(const db::Field &field) override
    {
        showing = true;
        setPlainText(field.asString());
        showing = false;
        // Text that came from the field isn't the user's change, so the mark is cleared and
        // leaving the memo has nothing new to store.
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
    // The key is handled first, then the text is marked as changed, unless the memo is read-only.
    // The mark is what modified() reports to the binding.
    void keyPressEvent(QKeyEvent *e) override
    {
        QPlainTextEdit::keyPressEvent(e);
        if (!showing && !isReadOnly())
            m_modified = true;
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        // Hands the text to the binding before the base finishes the loss of focus.
        binding.updateData();
        QPlainTextEdit::focusOutEvent(e);
    }
};

}  // namespace

QWidget *NewItemDataPanel(QWidget *parent)
{
    return new TItemPanel(parent);
}

void SetItemDataPanelHook(QWidget *panel, std::function<void(QWidget *)> hook)
{
    if (TItemPanel *p = panelOf(panel))
        p->hook = std::move(hook);
}

void SetItemDataPanelSource(QWidget *panel, TDataSourceQm *source)
{
    if (TItemPanel *p = panelOf(panel))
        p->source = source;
}

// Rebuilds the panel: empty page first, then the hook, which gets the panel itself and can call
// AddItemDataPanelEditor on it. New editors start out writable, so a locked panel must lock them
// again. An unlocked panel leaves them as the hook made them.
void RefreshItemDataPanel(QWidget *panel, const QFont &font)
{
    TItemPanel *p = panelOf(panel);
    if (!p)
        return;
    p->setFont(font);
    p->rebuildPage();
    if (p->hook)
        p->hook(p);
    for (auto &[name, editor] : p->editors)
        if (editor && p->readOnly)
            setEditorReadOnly(editor, true);
}

// Remembers the state for later refreshes and applies it to the present editors. An editor whose
// qmReadOnly property is true stays locked even when the panel is opened for editing.
void SetItemDataPanelReadOnly(QWidget *panel, bool readOnly)
{
    TItemPanel *p = panelOf(panel);
    if (!p)
        return;
    p->readOnly = readOnly;
    for (auto &[name, editor] : p->editors)
        if (editor)
            setEditorReadOnly(editor, readOnly || editor->property("qmReadOnly").toBool());
}

// Finds an editor by field name, ignoring case. The result is good only until the next refresh,
// which deletes it.
QWidget *ItemDataPanelControl(QWidget *panel, const QString &fieldName)
{
    if (TItemPanel *p = panelOf(panel))
        for (auto &[name, editor] : p->editors)
            if (SameText(name, fieldName))
                return editor;
    return nullptr;
}

// Adds one editor under the field's caption and returns it; the page owns it. The result is null
// without a panel, a source, a data set or the field, and for a field type with no editor. Items
// and keys are used only for a combo box; otherwise the field's data type picks the editor.
QWidget *AddItemDataPanelEditor(QWidget *panel, const QString &fieldName, TItemPanelEditor kind, const QStringList &items,
                                const QStringList &keys)
{
    TItemPanel *p = panelOf(panel);
    if (!p || !p->source || !p->source->dataSet())
        return nullptr;
    const db::Field *field = p->source->dataSet()->FindField(fieldName);
    if (!field)
        return nullptr;
    QWidget *page = p->widget();
    QWidget *editor = nullptr;
    auto bind = [&](TDBEditControlQm *e) {
        e->setDataSource(p->source);
        // Takes the data set's own spelling of the name, so the binding, the object name and the
        // entry in editors agree whatever case the caller used.
        e->setDataField(field->fieldName());
    };
    if (kind == TItemPanelEditor::ComboBox) {
        auto *c = new TDBComboBoxQm(page);
        c->addItems(items);
        c->KeyItems = keys;
        bind(c);
        editor = c;
    } else {
        using db::FieldType;
        switch (field->dataType()) {
        case FieldType::Boolean: {
            auto *c = new TDBCheckBoxQm(page);
            bind(c);
            editor = c;
            break;
        }
        case FieldType::DateTime: {
            auto *d = new TDBDateTimeEditQm(page);
            bind(d);
            editor = d;
            break;
        }
        case FieldType::String:
        case FieldType::WideString: {
            auto *e = new TDBEditQm(page);
            bind(e);
            editor = e;
            break;
        }
        case FieldType::AutoInc:
        case FieldType::Smallint:
        case FieldType::Integer:
        case FieldType::Float:
        case FieldType::BCD:
        case FieldType::FMTBcd: {
            auto *n = new TDBNumberEditQm(page);
            bind(n);
            editor = n;
            break;
        }
        default:
            return nullptr;
        }
    }
    editor->setObjectName(QStringLiteral("DBPanelEdit_") + field->fieldName());
    p->form->addRow(field->displayLabel(), editor);
    p->editors.emplace_back(field->fieldName(), editor);
    return editor;
}

QPlainTextEdit *NewItemDataMemo(QWidget *parent)
{
    return new TItemMemo(parent);
}

// A plain QPlainTextEdit that NewItemDataMemo didn't make is ignored.
void BindItemDataMemo(QPlainTextEdit *memo, TDataSourceQm *source)
{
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

// Finds the key field of a list's category, or of its area when kind is 2. The alias is matched by
// its beginning and without regard to case, so KhdanEdit is treated like Khdan. Hpdan and Rydan
// have no area and give an empty text.
QString ItemDataLbTypeKey(const QString &alias, int kind)
{
    struct Row {
        const char *prefix, *category, *area;
    };
    static const Row rows[] = {{"Hpdan", "LbType_Hp", ""},
                               {"Khdan", "LbType_Kh", "AreaTypeKey"},
                               {"KhVIP", "LbType_Kh", "AreaTypeKey"},
                               {"Gysdan", "LbType_Gys", "AreaTypeKey"},
                               {"Rydan", "RyDept", ""}};
    for (const Row &r : rows)
        if (alias.startsWith(QLatin1String(r.prefix), Qt::CaseInsensitive))
            return QLatin1String(kind == 2 ? r.area : r.category);
    return {};
}

// Names the table a key field takes its values from; an unlisted field gives an empty text.
QString ItemDataLbTypeTable(const QString &fieldName)
{
    struct Row {
        const char *field, *table;
    };
    static const Row rows[] = {{"LbType_Hp", "HPType"},   {"LbType_Kh", "KHType"},  {"LbType_Gys", "GysType"},
                               {"AreaTypeKey", "AreaType"}, {"RyDept", "ITEM_DEPT"}, {"DeptBh", "ITEM_DEPT"},
                               {"Ckbh", "ckType"},          {"FileType", "QmFileType"}};
    for (const Row &r : rows)
        if (SameText(fieldName, QLatin1String(r.field)))
            return QLatin1String(r.table);
    return {};
}

// Chains the two lookups: Khdan with kind 2 gives AreaTypeKey and then AreaType. Hpdan with kind 2
// gives an empty field name, which matches no row, so the table is empty too.
QString ItemDataItemTypeTable(const QString &alias, int kind)
{
    return ItemDataLbTypeTable(ItemDataLbTypeKey(alias, kind));
}

bool ItemDataPickCategory(QWidget *, const QString &, const QString &, QString &, QString &)
{
    return false;
}

bool ItemDataEditPhrases(QWidget *, const QString &)
{
    return false;
}

void ItemDataQueryDialog(TDataSetQm *, TQmQueryExp *queryExp)
{
    if (queryExp)
        queryExp->DoExecute(queryExp);
}

// Looks for one condition with Col_Quick set and stops at the first. It moves the cursor of the
// caller's data set, so the position is marked before the walk and restored if still valid.
bool ItemDataHasQuickConditions(TDataSetQm &conditions)
{
    if (!conditions.Active() || !conditions.FindField(QStringLiteral("Col_Quick")))
        return false;
    const db::Bookmark at = conditions.GetBookmark();
    bool any = false;
    for (conditions.First(); !conditions.Eof() && !any; conditions.Next())
        any = conditions.FieldByName(QStringLiteral("Col_Quick")).asBoolean();
    if (!at.isNull() && conditions.BookmarkValid(at))
        conditions.GotoBookmark(at);
    return any;
}

// Builds a quick-search condition over the code, the name and the py column, leaving out those the
// data set doesn't have.
QString ItemDataFallbackQuickWhere(TDataSetQm &dataSet, const TItemPrimaryFields &fields, const QString &text)
{
    std::vector<TSearchColumn> columns;
    for (const QString &name : {fields.Code, fields.Name, QStringLiteral("py")}) {
        const db::Field *f = name.isEmpty() ? nullptr : dataSet.FindField(name);
        if (!f)
            continue;
        // Keeps the part after the last dot: dbo.Khdan becomes Khdan, and a name without a dot
        // stays whole.
        QString table = f->originTable().section(u'.', -1);
        columns.push_back({table, f->fieldName()});
    }
    // With no column to search or only blanks typed, the empty result means no condition.
    if (columns.empty() || text.trimmed().isEmpty())
        return {};
    return QuickSearchWhere(text, columns, dataSet.CommandText);
}
