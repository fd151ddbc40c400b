/*
 * Supplies the editors for single fields and the text rules they share. A kind is chosen from the
 * column and the field, and the factory registered for that kind builds the widget. Each built-in
 * editor is both a Qt widget and a FieldEditor: display loads a field and clears the modified
 * mark, input by the user sets it, and commit writes the content back. Commit leaves the mark
 * alone, so the caller clears it once the write has succeeded.
 */
#include "platform/grid/FieldEditor.h"

#include "platform/db/Field.h"
#include "platform/grid/FilteredLineEdit.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/NumberExpression.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QDate>
#include <QLineEdit>

#include <map>

namespace grid {

namespace {

// Uses the modified mark of QLineEdit itself, which typing sets and setText clears. Subclasses
// change the shown text through shownText and the write through commit, while display stays
// common.
class TextEditor : public FilteredLineEdit, public FieldEditor {
public:
    TextEditor(QWidget *parent, Flavour flavour) : FilteredLineEdit(parent, flavour) { setFrame(false); }
    QWidget *widget() override { return this; }
    void display(const db::Field &field) override
    {
        setFilterField(&field);
        showLineText(this, shownText(field));
        // Needed even after showLineText, which skips setText when the text is equal and would
        // then leave an old mark standing.
        setModified(false);
    }
    void displayNothing() override
    {
        showLineText(this, QString());
        setModified(false);
    }
    void commit(db::Field &field) override { field.setText(text()); }

protected:
    virtual QString shownText(const db::Field &field) const { return field.text(); }
    bool modified() const override { return isModified(); }
    // The qualified name reaches the line edit's own setter; a plain call would recurse into this
    // override.
    void setModified(bool m) override { QLineEdit::setModified(m); }
};

// A zero is shown as an empty line, so commit should follow modified(), as FieldBinding does: an
// untouched zero is then not written back as empty text.
class NumberEditor : public TextEditor {
public:
    explicit NumberEditor(QWidget *parent) : TextEditor(parent, Flavour::Number) {}
    void commit(db::Field &field) override { commitNumberText(field, text()); }

protected:
    QString shownText(const db::Field &field) const override { return numberDisplayText(field); }
};

class DateEditor : public TextEditor {
public:
    explicit DateEditor(QWidget *parent) : TextEditor(parent, Flavour::Text)
    {
        setOwnValidChars(CharSet::of(u"0123456789-: "));
    }
    void commit(db::Field &field) override { commitDateText(field, text()); }
    void dropDown() override { showCalendarPopup(this); }
};

class CheckEditor : public QCheckBox, public FieldEditor {
public:
    explicit CheckEditor(QWidget *parent) : QCheckBox(parent)
    {
        // toggled also fires when display or displayNothing changes the box, which is why both
        // clear the mark after setChecked and not before.
        connect(this, &QCheckBox::toggled, this, [this] { m_modified = true; });
    }
    QWidget *widget() override { return this; }
    void display(const db::Field &field) override
    {
        setChecked(field.asBoolean());
        m_modified = false;
    }
    void displayNothing() override
    {
        setChecked(false);
        m_modified = false;
    }
    void commit(db::Field &field) override { field.setAsBoolean(isChecked()); }
    bool modified() const override { return m_modified; }
    void setModified(bool m) override { m_modified = m; }

private:
    bool m_modified = false;
};

// Texts and keys run in parallel by index. With texts A, B and keys 1, 2, the value 2 selects
// index 1, shows B and is committed as 2. Without keys the text itself is the value, and text
// outside the list is allowed.
class ListEditor : public QComboBox, public FieldEditor {
public:
    ListEditor(QWidget *parent, const GridColumn &column) : QComboBox(parent), m_keys(column.keyList)
    {
        addItems(column.pickList);
        setMaxVisibleItems(std::max(1, column.dropDownRows));
        // Free text only where no key stands behind the texts.
        setEditable(m_keys.isEmpty());
        // Connected after addItems, so filling the list does not count as a change. m_showing
        // tells a selection made by display from one made by the user.
        connect(this, &QComboBox::currentIndexChanged, this, [this] { m_modified = !m_showing; });
        // The line edit exists only once setEditable(true) has run. textEdited, unlike
        // textChanged, stays silent when display sets the text.
        if (lineEdit())
            connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_modified = true; });
    }
    QWidget *widget() override { return this; }
    void display(const db::Field &field) override
    {
        m_showing = true;
        const QString value = field.asString();
        const int i = int(m_keys.isEmpty() ? findText(value) : m_keys.indexOf(value));
        setCurrentIndex(i);
        // Runs after setCurrentIndex, which puts the item's text, or none for -1, into the line; a
        // value missing from the list is still shown this way.
        if (QLineEdit *edit = lineEdit())
            showLineText(edit, field.text());
        m_showing = false;
        m_modified = false;
    }
    void displayNothing() override
    {
        m_showing = true;
        setCurrentIndex(-1);
        m_showing = false;
        m_modified = false;
    }
    void commit(db::Field &field) override
    {
        const int i = currentIndex();
        // With keys, no selection (-1) writes empty text.
        if (!m_keys.isEmpty())
            field.setText(i >= 0 && i < m_keys.size() ? m_keys.at(i) : QString());
        else
            field.setText(currentText());
    }
    bool modified() const override { return m_modified; }
    void setModified(bool m) override { m_modified = m; }
    void dropDown() override { showPopup(); }

protected:
    // The first text typed into the cell takes the place of what it showed,
    // as in a cell of plain text, instead of being added after a default
    // such as the unit "个"; it may come as a key or from the input method.
    void keyPressEvent(QKeyEvent *event) override
    {
        // Must select before the base class handles the key, so that the typed character replaces
        // the selection. Backspace, Enter and control combinations carry no printable text and
        // leave the content alone.
        if (!event->text().isEmpty() && event->text().at(0).isPrint())
            replaceShown();
        QComboBox::keyPressEvent(event);
    }
    void inputMethodEvent(QInputMethodEvent *event) override
    {
        // Composition text counts as well, since it appears in the line before anything is
        // committed.
        if (!event->commitString().isEmpty() || !event->preeditString().isEmpty())
            replaceShown();
        QComboBox::inputMethodEvent(event);
    }

private:
    // Works once per shown value: typing "ab" replaces the old text with "a", which sets
    // m_modified, so "b" is appended. Does nothing when the combo is not editable.
    void replaceShown()
    {
        // A caret put inside the text by the clerk edits it there.
        if (QLineEdit *edit = lineEdit();
            edit && !m_modified && !edit->hasSelectedText() && edit->cursorPosition() == edit->text().size())
            edit->selectAll();
    }

    QStringList m_keys;
    bool m_modified = false;
    bool m_showing = false;
};

std::map<EditorKind, EditorFactory> &factories()
{
    // Built on first use, so a registration made during static initialization elsewhere still
    // finds the built-in entries and can replace them.
    static std::map<EditorKind, EditorFactory> map{
        {EditorKind::Text, [](QWidget *p, const db::Field &, const GridColumn *) -> FieldEditor * {
             return new TextEditor(p, FilteredLineEdit::Flavour::Text);
         }},
        {EditorKind::Number, [](QWidget *p, const db::Field &, const GridColumn *) -> FieldEditor * {
             return new NumberEditor(p);
         }},
        {EditorKind::Date, [](QWidget *p, const db::Field &, const GridColumn *) -> FieldEditor * {
             return new DateEditor(p);
         }},
        {EditorKind::Check, [](QWidget *p, const db::Field &, const GridColumn *) -> FieldEditor * {
             return new CheckEditor(p);
         }},
        {EditorKind::List, [](QWidget *p, const db::Field &f, const GridColumn *c) -> FieldEditor * {
             // The list editor takes its texts and keys from the column, so a bare field falls
             // back to plain text.
             if (!c)
                 return new TextEditor(p, FilteredLineEdit::Flavour::Text);
             Q_UNUSED(f)
             return new ListEditor(p, *c);
         }},
    };
    return map;
}

}  // namespace

void commitNumberText(db::Field &field, const QString &text)
{
    const QString t = text.trimmed();
    // Blank input is stored as empty text and not as 0.
    if (t.isEmpty()) {
        field.setText(QString());
        return;
    }
    if (const std::optional<double> v = evaluateNumber(t, decimalSeparator()))
        field.setAsFloat(*v);
    else
        field.setText(t);  // the field's own message for what it cannot read
}

// Completes a time typed into a field whose edit format is a time of day, so that the day is kept:
// a field holding 2024-05-03 10:00 and the text "14:30" give "2024-05-03 14:30". Text with a
// hyphen is taken to bring its own date, and a null field uses the day of kEmptyDate.
QString dateTextOf(const db::Field &field, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !db::isTimeOfDayFormat(field.editFormat()) || t.contains(u'-'))
        return t;
    const QDate day = (field.isNull() ? db::daysToDateTime(db::kEmptyDate) : field.value().toQDateTime()).date();
    return day.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + t;
}

void commitDateText(db::Field &field, const QString &text)
{
    const QString t = dateTextOf(field, text);
    // Blank text stays blank through dateTextOf, so it clears the field even where a time of day
    // is expected.
    if (t.isEmpty())
        field.clear();
    else
        field.setText(t);
}

QString numberDisplayText(const db::Field &field)
{
    const QString t = field.text();
    // Compares the formatted text, not the value: "0" is blanked while "0.00" stays visible.
    return t == QLatin1String("0") ? QString() : t;
}

void showLineText(QLineEdit *edit, const QString &text)
{
    // setText would move the caret to the end and drop the selection and undo history, so equal
    // text is left untouched.
    if (edit->text() != text)
        edit->setText(text);
}

void showCalendarPopup(QLineEdit *edit)
{
    auto *calendar = new QCalendarWidget(edit);
    calendar->setObjectName(QStringLiteral("CalendarPopup"));
    calendar->setWindowFlags(Qt::Popup);
    // The popup deletes itself on closing; having the edit as parent also removes it if the edit
    // goes first.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    // Only days a date field holds; text that is no such day opens on today.
    calendar->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
    // The first ten characters hold the day, so "2024-05-03 14:30" opens on 2024-05-03.
    const QDate shown = QDate::fromString(edit->text().left(10), QStringLiteral("yyyy-MM-dd"));
    calendar->setSelectedDate(shown.isValid() && shown > QDate(1900, 1, 1) ? shown : QDate::currentDate());
    QObject::connect(calendar, &QCalendarWidget::clicked, edit, [edit, calendar](const QDate &d) {
        edit->setText(d.toString(QStringLiteral("yyyy-MM-dd")));
        // Must follow setText, which clears the mark; otherwise the picked day would not be
        // written.
        edit->setModified(true);
        calendar->close();
    });
    // A popup is a window of its own, so its place is given in screen coordinates, just below the
    // edit.
    calendar->move(edit->mapToGlobal(QPoint(0, edit->height())));
    calendar->show();
}

// The order decides: a pick list on the column wins over the data type, so a Boolean field with
// one gets a list and not a check box. Dates are tested before numbers, so a field answering to
// both gets the date editor.
EditorKind editorKindOf(const db::Field &field, const GridColumn *column)
{
    if (column && (column->kind() == ColumnKind::PickList || column->kind() == ColumnKind::KeyPickList))
        return EditorKind::List;
    if (field.dataType() == db::FieldType::Boolean)
        return EditorKind::Check;
    if (field.isDateTime())
        return EditorKind::Date;
    if (field.isNumeric())
        return EditorKind::Number;
    return EditorKind::Text;
}

// Replaces the factory of that kind for the whole process; editors already created are unaffected.
// An empty factory makes createFieldEditor return null for the kind.
void registerFieldEditor(EditorKind kind, EditorFactory factory)
{
    factories()[kind] = std::move(factory);
}

FieldEditor *createFieldEditor(QWidget *parent, const db::Field &field, const GridColumn *column)
{
    // find is used because operator[] would insert an empty entry for an unknown kind.
    const auto it = factories().find(editorKindOf(field, column));
    return it == factories().end() || !it->second ? nullptr : it->second(parent, field, column);
}

FieldEditor *fieldEditorOf(QWidget *widget)
{
    // QWidget and FieldEditor are unrelated bases of an editor, so only a run-time cast can cross
    // between them. It gives null for a null pointer or for a widget that is no field editor.
    return dynamic_cast<FieldEditor *>(widget);
}

}  // namespace grid
