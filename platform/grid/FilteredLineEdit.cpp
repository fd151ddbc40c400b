/*
 * Screens typed and pasted characters before they enter the line edit. Both routes ask validChars
 * for the set in force; a typed character is judged with its caret and selection, a paste as one
 * whole text. Other keys go on to QLineEdit.
 */
#include "platform/grid/FilteredLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

namespace grid {

FilteredLineEdit::FilteredLineEdit(QWidget *parent, Flavour flavour) : QLineEdit(parent), m_flavour(flavour) {}

CharSet FilteredLineEdit::validChars() const
{
    if (!m_ownChars.isEmpty())
        return m_ownChars;
    const db::Field *f = filterField();
    CharSet chars = f ? fieldValidChars(*f) : CharSet();
    if (chars.isEmpty() && m_flavour == Flavour::Number)
        chars = numberEditChars();
    return chars;
}

bool FilteredLineEdit::typeChar(QChar c)
{
    TypedChar key;
    key.text = text();
    key.caret = cursorPosition();
    // selectionStart() is -1 when nothing is selected, so the caret stands in as the start of an
    // empty selection.
    key.selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    key.selLength = int(selectedText().size());
    key.ch = c;
    const CharSet chars = validChars();
    const bool ok = m_flavour == Flavour::Number ? acceptNumberChar(key, chars) : acceptEditChar(key, chars, filterField());
    if (!ok) {
        refuse();
        return false;
    }
    insert(QString(c));
    return true;
}

void FilteredLineEdit::filteredPaste()
{
    QClipboard *clip = QApplication::clipboard();
    const QString text = clip ? clip->text() : QString();
    if (!text.isEmpty()) {
        const CharSet chars = validChars();
        // A text edit whose set is empty leaves the clipboard as it is and pastes all of it.
        if (m_flavour == Flavour::Number)
            clip->setText(numberPasteText(text));
        else if (!chars.isEmpty())
            clip->setText(filterPastedText(text, chars));
    }
    if (!isReadOnly())
        paste();
}

void FilteredLineEdit::refuse()
{
    QApplication::beep();
}

void FilteredLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        filteredPaste();
        event->accept();
        return;
    }
    const QString t = event->text();
    // Backspace (code 8) and Ctrl shortcuts fail this test and reach QLineEdit. A refused
    // character still has its event accepted, so the parent does not get it.
    if (!isReadOnly() && t.size() == 1 && t.at(0).unicode() >= 32 && !(event->modifiers() & Qt::ControlModifier)) {
        typeChar(t.at(0));
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace grid
