/*
 * Binds two kinds of combo to a dataset field: one over plain texts with optional keys, one over
 * the rows of a list dataset. display() shows the field's value, a change of row or text sets
 * m_modified, and commit() stores what the combo stands for. While a value is being shown
 * m_showing is raised, so the change handlers do not take the moving row for input. The text combo
 * also brackets every change of its item list, and the lookup combo adds a special row for a
 * stored key that its list lacks. Row numbers link items to keys, so both lists must stay in step.
 */
#include "components/edits/DBComboBoxQm.h"

#include "core/QmDataSetFx.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/FieldBinding.h"
#include "platform/grid/FieldEditor.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleOptionComboBox>

#include <utility>

namespace {

bool isEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Empty parts are kept: "A;;B" gives three entries, so texts and keys still match by position.
QStringList strictList(const QString &text)
{
    return text.split(QLatin1Char(';'));
}

}  // namespace

// An empty text leaves its list untouched, so items and keys can be set in separate calls. Keys
// are taken only by a TDBComboBoxQm; another combo gets just the items.
void SetComboPickList(QComboBox *Combo, const QString &ItemsText, const QString &KeyItemsText)
{
    if (!Combo)
        return;
    if (!ItemsText.isEmpty()) {
        Combo->clear();
        Combo->addItems(strictList(ItemsText));
    }
    if (!KeyItemsText.isEmpty())
        if (auto *qm = qobject_cast<TDBComboBoxQm *>(Combo))
            qm->KeyItems = strictList(KeyItemsText);
    if (Combo->count() > 7)
        Combo->setMaxVisibleItems(14);
}

// ---- TDBComboBoxQm -------------------------------------------------------------

TDBComboBoxQm::TDBComboBoxQm(QWidget *parent) : QComboBox(parent)
{
    initBinding(this, this);
    setEditable(true);
    setMaxVisibleItems(16);
    setInsertPolicy(NoInsert);
    // Outside display() and list changes any move of the row counts as a change, also one made by
    // a program's setCurrentIndex.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_showing && m_listChanging == 0)
            m_modified = true;
    });
    // textEdited fires for typing only, so the setEditText calls below do not mark the combo
    // modified.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_modified = true; });
    // Filling or refilling the list moves the current row by itself (to the
    // first item, or to none): no choice of the user's, so it is never
    // written into the field; the field's own value shows again over it.
    QAbstractItemModel *items = model();
    // These connections belong to the model the combo has now; after a setModel the new model's
    // changes would go unnoticed.
    for (auto begin : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved})
        connect(items, begin, this, [this] { listChangeBegins(); });
    for (auto end : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(items, end, this, [this] { listChangeEnds(); });
    connect(items, &QAbstractItemModel::modelAboutToBeReset, this, [this] { listChangeBegins(); });
    connect(items, &QAbstractItemModel::modelReset, this, [this] { listChangeEnds(); });
}

// Changes can nest, so m_listChanging counts the depth. Only the step from 0 to 1 saves
// m_modified, and only the step from 1 back to 0 restores it.
void TDBComboBoxQm::listChangeBegins()
{
    if (m_listChanging++ == 0)
        m_modifiedBeforeList = m_modified;
}

void TDBComboBoxQm::listChangeEnds()
{
    // An end without a begin is ignored, which keeps the counter from going below zero.
    if (m_listChanging == 0 || --m_listChanging > 0)
        return;
    m_modified = m_modifiedBeforeList;
    // Unsaved input stays as it is, and a display() already under way is not entered a second
    // time.
    if (m_modified || m_showing)
        return;
    const db::Field *f = Field();
    if (f && !f->dataSet().IsEmpty())
        display(*f);
}

QString TDBComboBoxQm::Value() const
{
    const int i = currentIndex();
    // With keys, the text must still be that of the current row. With keys "1;2" and row 1 "Card",
    // the text "Card" gives "2", but "Car" gives an empty string.
    if (!KeyItems.isEmpty())
        return i >= 0 && i < KeyItems.size() && itemText(i) == currentText() ? KeyItems.at(i) : QString();
    return currentText();
}

// The header's combos are shown their values again after every post.
void TDBComboBoxQm::showIndex(int i)
{
    // The same row is not enough: other text may have been typed over it, and setCurrentIndex puts
    // the item's text back.
    if (currentIndex() != i || (lineEdit() && lineEdit()->text() != itemText(i)))
        setCurrentIndex(i);
}

void TDBComboBoxQm::display(const db::Field &field)
{
    m_showing = true;
    const QString value = field.asString();
    if (!KeyItems.isEmpty()) {
        const int i = int(KeyItems.indexOf(value));
        // More keys than items could point past the last row, so such a key shows no row.
        showIndex(i < count() ? i : -1);
        // An unknown key shows as empty text. As m_modified is cleared below, focusOutEvent does
        // not write that emptiness over the stored key.
        if (i < 0)
            setEditText(QString());
    } else {
        // Without keys a value the list lacks gives row -1, yet its text is still put into the
        // line edit.
        showIndex(findText(value));
        if (QLineEdit *edit = lineEdit())
            grid::showLineText(edit, field.text());
    }
    m_showing = false;
    m_modified = false;
}

void TDBComboBoxQm::displayNothing()
{
    m_showing = true;
    setCurrentIndex(-1);
    setEditText(QString());
    m_showing = false;
    m_modified = false;
}

void TDBComboBoxQm::commit(db::Field &field)
{
    field.setText(Value());
}

bool TDBComboBoxQm::Changing() const
{
    db::Field *f = Field();
    // The values are compared instead of m_modified being read, so picking another row and then
    // the old one again is no change.
    return f && fieldEditing() && Value() != f->asString();
}

void TDBComboBoxQm::LoadItemsFromDataSet(TDataSetQm *DataSet, const QString &ItemField, const QString &KeyField)
{
    clear();
    KeyItems.clear();
    if (!DataSet || !DataSet->Active())
        return;
    db::Field *item = DataSet->FindField(ItemField);
    db::Field *key = KeyField.isEmpty() ? nullptr : DataSet->FindField(KeyField);
    QStringList items;
    for (int pos = 0; pos < DataSet->RecordCount(); ++pos) {
        // While the peek lives, item and key read the row at pos. Each row adds one text and, with
        // a key field, one key; an unknown ItemField gives empty texts.
        const db::DataSet::RowPeek peek(*DataSet, DataSet->BookmarkAt(pos));
        items << (item ? item->asString() : QString());
        if (key)
            KeyItems << key->asString();
    }
    // The keys are complete before the items go in: adding items makes listChangeEnds show the
    // field, which looks its value up in KeyItems.
    addItems(items);
    // New items under a shown field: the combo shows the field's value, not the first item.
    if (const db::Field *f = Field())
        display(*f);
}

void TDBComboBoxQm::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    // A closing popup hands the focus back with PopupFocusReason; without this test the list would
    // drop down again at once.
    if (enteredFromKeyboard(event->reason()) && count() > 0 && AutoDrop && event->reason() != Qt::PopupFocusReason
        && event->reason() != Qt::ActiveWindowFocusReason)
        showPopup();
}

void TDBComboBoxQm::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // Opening a popup also takes the focus away, but the user has not left the combo, so nothing
    // is written yet.
    if (event->reason() != Qt::PopupFocusReason && m_modified && Field())
        UpdateData();
}

void TDBComboBoxQm::mousePressEvent(QMouseEvent *event)
{
    QComboBox::mousePressEvent(event);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect button = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
    // The base class has already handled the arrow. A press on the text opens the list only in a
    // combo without keys.
    if (AutoDrop && !button.contains(event->position().toPoint()) && !view()->isVisible() && KeyItems.isEmpty())
        showPopup();
}

void TDBComboBoxQm::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        event->accept();
        selectNext(this, true);
        return;
    }
    // Deleting part of a text would break its match with the row, and Value() would then give no
    // key.
    if (event->key() == Qt::Key_Delete && !KeyItems.isEmpty()) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Pause) {
        showPopup();
        return;
    }
    // Left moves within the text until the cursor stands at its start, and only then leaves the
    // combo.
    if (event->key() == Qt::Key_Left && lineEdit() && lineEdit()->cursorPosition() == 0) {
        selectNext(this, false);
        return;
    }
    if (event->key() == Qt::Key_Right) {
        selectNext(this, true);
        return;
    }
    QComboBox::keyPressEvent(event);
}

// ---- TDBLookupComboboxQm ----------------------------------------------------------

TDBLookupComboboxQm::TDBLookupComboboxQm(QWidget *parent) : QComboBox(parent)
{
    setObjectName(QString());
    initBinding(this, this);
    setMaxVisibleItems(16);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (m_showing)
            return;
        m_modified = true;
        keyValueChanged();
    });
    // A row picked from the list is the field's value at once, so the rules
    // that follow it (a payment method's account) run before the clerk goes on.
    connect(this, &QComboBox::activated, this, [this] {
        // Picking the current row again leaves m_modified false, so nothing is written.
        if (m_modified && Field())
            UpdateData();
    });
}

void TDBLookupComboboxQm::setReadOnlyDe(bool v)
{
    FReadOnlyDe = v;
    if (v)
        ReadOnly = true;
    // The enabled state is set only here; assigning the public ReadOnly by itself does not change
    // it.
    setEnabled(!ReadOnly);
}

// KeyField and ListField are read when the list loads. Set them before the source, or call
// loadList() after changing them.
void TDBLookupComboboxQm::setListSource(db::DataSource *source)
{
    // Without this the old source would go on reloading the list, and setting the same source
    // twice would load it twice per signal.
    if (m_listSource)
        disconnect(m_listSource, nullptr, this, nullptr);
    m_listSource = source;
    if (source) {
        connect(source, &db::DataSource::activeChanged, this, &TDBLookupComboboxQm::loadList);
        connect(source, &db::DataSource::dataChanged, this, &TDBLookupComboboxQm::loadList);
        connect(source, &db::DataSource::rowChanged, this, &TDBLookupComboboxQm::loadList);
    }
    loadList();
}

// Rebuilds items and m_keys together under m_showing, then shows the field again. Without an
// active dataset, a key field or at least one list field found, the list stays empty.
void TDBLookupComboboxQm::loadList()
{
    m_showing = true;
    clear();
    m_keys.clear();
    db::DataSet *ds = m_listSource ? m_listSource->dataSet() : nullptr;
    db::Field *key = ds && ds->Active() ? ds->FindField(KeyField) : nullptr;
    // A list of several fields ("ItemName;J_MAXJE") names its text first;
    // the others follow it in the row's tip.
    const QStringList listFields = (ListField.isEmpty() ? KeyField : ListField).split(u';', Qt::SkipEmptyParts);
    std::vector<db::Field *> list;
    if (ds && ds->Active())
        for (const QString &name : listFields)
            if (db::Field *f = ds->FindField(name.trimmed()))
                list.push_back(f);
    if (key && !list.empty()) {
        for (int pos = 0; pos < ds->RecordCount(); ++pos) {
            const db::DataSet::RowPeek peek(*ds, ds->BookmarkAt(pos));
            addItem(list.front()->displayText());
            if (list.size() > 1) {
                QStringList tip;
                for (const db::Field *f : list)
                    tip << f->displayText();
                setItemData(count() - 1, tip.join(QStringLiteral("  ")), Qt::ToolTipRole);
            }
            // Exactly one key per added item: the row number is the index into m_keys.
            m_keys.push_back(key->value());
        }
    }
    // clear() has removed the special row along with the others. Were the flag left on, display()
    // would remove row 0 again, now a real one.
    m_specialVisible = false;
    m_showing = false;
    if (db::Field *f = Field())
        display(*f);
}

db::Variant TDBLookupComboboxQm::KeyValue() const
{
    const int i = currentIndex();
    // The special row shifts the others by one: row 0 is the stored key, row 1 is m_keys[0], row 2
    // is m_keys[1]. No row gives a null key.
    if (m_specialVisible) {
        if (i == 0)
            return m_specialValue;
        return i > 0 && size_t(i - 1) < m_keys.size() ? m_keys[size_t(i - 1)] : db::Variant();
    }
    return i >= 0 && size_t(i) < m_keys.size() ? m_keys[size_t(i)] : db::Variant();
}

void TDBLookupComboboxQm::setSpecialRow(bool visible, const QString &text, const db::Variant &value)
{
    // The old state is restored instead of false, because display() and displayNothing() call this
    // while their own m_showing is up.
    const bool wasShowing = m_showing;
    m_showing = true;  // the combo's change handler stays out meanwhile
    if (m_specialVisible)
        removeItem(0);
    m_specialVisible = visible;
    m_specialText = text;
    m_specialValue = value;
    if (visible) {
        insertItem(0, text);
        setCurrentIndex(0);
    }
    m_showing = wasShowing;
}

// The result is an index into m_keys and equals the combo's row only while the special row is
// hidden, so callers hide it first. Among duplicate keys the first wins.
int TDBLookupComboboxQm::indexOfKey(const db::Variant &key) const
{
    if (key.isNull())
        return -1;
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (db::Variant::compare(m_keys[i], key) == 0)
            return int(i);
    return -1;
}

void TDBLookupComboboxQm::keyValueChanged()
{
    if (m_specialVisible && currentIndex() == 0)
        return;
    // A row of the list was picked: the stored key's own row goes, the pick stays.
    const db::Variant picked = KeyValue();
    setSpecialRow(false);
    const bool wasShowing = std::exchange(m_showing, true);
    if (const int index = indexOfKey(picked); index >= 0)
        setCurrentIndex(index);
    m_showing = wasShowing;
}

void TDBLookupComboboxQm::display(const db::Field &field)
{
    m_showing = true;
    if (m_specialVisible)
        setSpecialRow(false);
    const int index = indexOfKey(field.value());
    setCurrentIndex(index);
    m_showing = false;
    m_modified = false;
    // A stored key the list lacks still shows its text.
    db::DataSet *list = m_listSource ? m_listSource->dataSet() : nullptr;
    // The dataset itself is asked as well, so the special row appears only for a key that is
    // really absent there. KeyValue() then returns the stored key, and m_modified stays false.
    if (index < 0 && !field.isNull() && !field.asString().isEmpty() && list && list->Active()
        && list->FindRecord(KeyField, {field.value()}).isNull())
        setSpecialRow(true, field.displayText(), field.value());
}

void TDBLookupComboboxQm::displayNothing()
{
    m_showing = true;
    setSpecialRow(false);
    setCurrentIndex(-1);
    m_showing = false;
    m_modified = false;
}

void TDBLookupComboboxQm::commit(db::Field &field)
{
    // With no row chosen this sets the field to null.
    field.setValue(KeyValue());
}

bool TDBLookupComboboxQm::Changing(bool vUpdateData)
{
    db::Field *f = Field();
    if (!f || !fieldEditing())
        return false;
    const db::Variant key = KeyValue();
    // Nullness is compared first, so compare() only sees two non-null values, and null against
    // null is no change.
    const bool changed = key.isNull() != f->isNull() || (!key.isNull() && db::Variant::compare(key, f->value()) != 0);
    if (changed && vUpdateData) {
        m_modified = true;
        UpdateData();
    }
    // Worked out before the write, so the result is true even when the field has just taken the
    // key.
    return changed;
}

void TDBLookupComboboxQm::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    if (enteredFromKeyboard(event->reason()) && AutoDrop && event->reason() != Qt::PopupFocusReason
        && event->reason() != Qt::ActiveWindowFocusReason)
        showPopup();
}

void TDBLookupComboboxQm::mousePressEvent(QMouseEvent *event)
{
    // Only the button drops the list; a click into the text only focuses.
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QRect button = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
    // Handled here because a non-editable QComboBox would open its list on a press anywhere.
    if (event->button() == Qt::LeftButton && !button.contains(event->position().toPoint())) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void TDBLookupComboboxQm::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    // List rows as tall as the control, at least 30 pixels.
    view()->setStyleSheet(QStringLiteral("QAbstractItemView::item { min-height: %1px; }").arg(std::max(30, height())));
}

void TDBLookupComboboxQm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Pause) {
        showPopup();
        return;
    }
    if (event->key() == Qt::Key_Delete && m_listSource) {
        event->accept();
        return;
    }
    if (isEnter(event)) {
        // The list is closed and a pending pick written before the focus moves on; this class has
        // no focusOutEvent of its own to do it later.
        if (view()->isVisible())
            hidePopup();
        if (m_modified && Field())
            UpdateData();
        event->accept();
        selectNext(this, true);
        return;
    }
    QComboBox::keyPressEvent(event);
}
