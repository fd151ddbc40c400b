#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;

namespace db {
class Field;
}

namespace grid {

struct GridColumn;

// One editor per kind of field, the same for a grid cell and a form panel:
// it shows a field's value and writes the user's value back. Its modified
// state is explicit, so that nothing but a real change is written and a
// typed value is written before anything can drop it.
class FieldEditor {
public:
    virtual ~FieldEditor() = default;
    virtual QWidget *widget() = 0;
    // Shows the value of the field's current (or peeked) row; not modified after.
    virtual void display(const db::Field &field) = 0;
    // Shows no value: no field, or no row.
    virtual void displayNothing() = 0;
    // Writes the user's value into the field of a row in edit; throws what
    // the field throws for a value it refuses, leaving the typing as it is.
    virtual void commit(db::Field &field) = 0;
    virtual bool modified() const = 0;
    virtual void setModified(bool modified) = 0;
    // The list or picker of the editor, where it has one.
    virtual void dropDown() {}
};

enum class EditorKind : quint8 { Text, Number, Date, Check, List };

// The kind a field gets in a column (the column may be null: a form panel).
// The writers that the number and date editors share with the edit controls:
// arithmetic is evaluated, an empty text is NULL (not the empty date).
void commitNumberText(db::Field &field, const QString &text);
// The text a date editor commits: a field shown as a time of day takes a
// typed time on the date it holds (the empty date when it holds none).
QString dateTextOf(const db::Field &field, const QString &text);
void commitDateText(db::Field &field, const QString &text);
// The text a number editor shows: a stored 0 shows as nothing.
QString numberDisplayText(const db::Field &field);
// Shows a value in a line edit. The text it shows already is left alone:
// setText repaints the edit (and puts the caret at its end) all the same, and
// a form's edits are shown their values again after every post.
void showLineText(QLineEdit *edit, const QString &text);
// Drops a calendar under a line edit; a picked day replaces its text and
// marks it modified.
void showCalendarPopup(QLineEdit *edit);

EditorKind editorKindOf(const db::Field &field, const GridColumn *column);

using EditorFactory = std::function<FieldEditor *(QWidget *parent, const db::Field &field, const GridColumn *column)>;
// Replaces the editor of a kind; the grid's delegate and the form panels
// both create their editors through createFieldEditor.
void registerFieldEditor(EditorKind kind, EditorFactory factory);
// The editor's widget belongs to parent.
FieldEditor *createFieldEditor(QWidget *parent, const db::Field &field, const GridColumn *column);
FieldEditor *fieldEditorOf(QWidget *widget);

}  // namespace grid
