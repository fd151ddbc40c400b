/*
 * Keeps a multi-line editor and its field in step: a change of the text is written at once, while
 * m_showing marks text set by code so that it is not written back.
 */
#include "components/edits/DBMemoQm.h"

#include "platform/db/Field.h"

TDBMemoQm::TDBMemoQm(QWidget *parent) : QPlainTextEdit(parent)
{
    initBinding(this, this);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing || isReadOnly())
            return;
        m_modified = true;
        if (Field())
            UpdateData();
    });
}

void TDBMemoQm::display(const db::Field &field)
{
    const QString text = field.asString();
    // Setting the same text again would send the cursor to the start in the middle of typing.
    if (text == toPlainText())
        return;
    m_showing = true;
    setPlainText(text);
    m_showing = false;
    m_modified = false;
}

void TDBMemoQm::displayNothing()
{
    m_showing = true;
    clear();
    m_showing = false;
    m_modified = false;
}

void TDBMemoQm::commit(db::Field &field)
{
    field.setAsString(toPlainText());
}
