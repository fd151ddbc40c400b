#pragma once

#include <QWidget>

#include <functional>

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
EditorKind editorKindOf(const db::Field &field, const GridColumn *column);

using EditorFactory = std::function<FieldEditor *(QWidget *parent, const db::Field &field, const GridColumn *column)>;
// Replaces the editor of a kind; the grid's delegate and the form panels
// both create their editors through createFieldEditor.
void registerFieldEditor(EditorKind kind, EditorFactory factory);
// The editor's widget belongs to parent.
FieldEditor *createFieldEditor(QWidget *parent, const db::Field &field, const GridColumn *column);
FieldEditor *fieldEditorOf(QWidget *widget);

}  // namespace grid
