#pragma once

#include "components/edits/DBEditQm.h"

#include <QPlainTextEdit>

// A text of several lines bound to a field (an SQL text, a remark): typing
// puts the row in edit and writes the field at once, so that a save or a
// move to another row takes what stands in the editor.
class TDBMemoQm : public QPlainTextEdit, public grid::FieldEditor, public TDBEditControlQm {
    Q_OBJECT
public:
    explicit TDBMemoQm(QWidget *parent = nullptr);

    QWidget *widget() override { return this; }
    void display(const db::Field &field) override;
    void displayNothing() override;
    void commit(db::Field &field) override;
    bool modified() const override { return m_modified; }
    void setModified(bool m) override { m_modified = m; }

private:
    bool m_modified = false;
    bool m_showing = false;
};
