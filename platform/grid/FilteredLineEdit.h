#pragma once

#include "platform/grid/CharFilter.h"

#include <QLineEdit>
#include <QPointer>

namespace db {
class Field;
}

namespace grid {

// A line edit that filters typed and pasted characters by the in-house rules:
// its own valid characters when set, else those of its field. The number
// flavour accepts arithmetic and pastes only numbers.
class FilteredLineEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Flavour { Text, Number };
    explicit FilteredLineEdit(QWidget *parent = nullptr, Flavour flavour = Flavour::Text);

    Flavour flavour() const { return m_flavour; }
    // The edit's own characters; an empty set falls back to the field's.
    const CharSet &ownValidChars() const { return m_ownChars; }
    void setOwnValidChars(const CharSet &chars) { m_ownChars = chars; }
    // The set that applies now.
    CharSet validChars() const;
    // The field whose size and type the rules read; may be null.
    virtual const db::Field *filterField() const { return m_field; }
    void setFilterField(const db::Field *field) { m_field = field; }

    // Runs the rules for one character as if typed; true when it was taken.
    bool typeChar(QChar c);
    // Filters the clipboard's text as the rules say, puts it back, then pastes.
    void filteredPaste();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // A refused character: a beep, and the key goes no further.
    virtual void refuse();

private:
    Flavour m_flavour;
    CharSet m_ownChars;
    const db::Field *m_field = nullptr;
};

}  // namespace grid
