/*
 * Keeps a widget and a dataset field in step in both directions. Signals of the data source lead
 * to showValue(), which fills the widget from the current row; signals of the widget lead to
 * writeValue(), which puts the dataset into edit mode if needed and stores the value. Both look
 * the field up anew through field(), so a closed dataset or a destroyed source leaves nothing to
 * show or write. The m_showing flag keeps the first path from setting off the second.
 */
#include "platform/ui/DataBinding.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace ui {

FieldLink::FieldLink(QWidget *widget, db::DataSource *source, const QString &fieldName)
    : QObject(widget), m_widget(widget), m_source(source), m_fieldName(fieldName)
{
    // FieldLinkOf() finds the link by this name, so the two strings must stay equal.
    setObjectName(QStringLiteral("qmFieldLink"));
    if (source) {
        for (auto signal : {&db::DataSource::activeChanged, &db::DataSource::dataChanged, &db::DataSource::scrolled,
                            &db::DataSource::stateChanged})
            connect(source, signal, this, &FieldLink::showValue);
        // A null field names no single field, so the value is shown again then too; a change of
        // another field is ignored.
        connect(source, &db::DataSource::recordChanged, this, [this](db::Field *changed) {
            if (!changed || changed->fieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0)
                showValue();
        });
    }
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // Merely tabbing through an untouched edit must not put the dataset into edit mode.
            if (edit->isModified())
                writeValue();
        });
    else if (auto *check = qobject_cast<QCheckBox *>(widget))
        connect(check, &QCheckBox::toggled, this, [this] { writeValue(); });
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        connect(combo, &QComboBox::currentTextChanged, this, [this] { writeValue(); });
    showValue();
}

db::Field *FieldLink::field() const
{
    if (!m_source || !m_source->dataSet() || !m_source->dataSet()->Active())
        return nullptr;
    return m_source->dataSet()->FindField(m_fieldName);
}

void FieldLink::showValue()
{
    db::Field *f = field();
    const bool hasRow = f && !(f->dataSet().IsEmpty());
    // setChecked() and setCurrentText() emit the signals that call writeValue(); without this
    // flag, scrolling to another row could write to it.
    m_showing = true;
    if (auto *edit = qobject_cast<QLineEdit *>(m_widget)) {
        edit->setText(hasRow ? f->text() : QString());
        edit->setModified(false);
    } else if (auto *label = qobject_cast<QLabel *>(m_widget)) {
        label->setText(hasRow ? f->displayText() : QString());
    } else if (auto *check = qobject_cast<QCheckBox *>(m_widget)) {
        check->setChecked(hasRow && f->asBoolean());
    } else if (auto *combo = qobject_cast<QComboBox *>(m_widget)) {
        combo->setCurrentText(hasRow ? f->text() : QString());
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(m_widget)) {
        memo->setPlainText(hasRow ? f->asString() : QString());
    }
    m_showing = false;
}

bool FieldLink::writeValue()
{
    if (m_showing)
        return false;
    db::Field *f = field();
    if (!f || f->readOnly() || !m_source->enabled())
        return false;
    // Going into edit mode shows the row again: take the user's value first.
    QString text;
    bool checked = false;
    if (auto *edit = qobject_cast<QLineEdit *>(m_widget))
        text = edit->text();
    else if (auto *check = qobject_cast<QCheckBox *>(m_widget))
        checked = check->isChecked();
    else if (auto *combo = qobject_cast<QComboBox *>(m_widget))
        text = combo->currentText();
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(m_widget))
        text = memo->toPlainText();
    else
        return false;
    db::DataSet &ds = f->dataSet();
    // A dataset already in Edit or Insert is not asked again; otherwise an empty dataset or a
    // refusing source ends the write.
    if (ds.State() != db::DataSetState::Edit && ds.State() != db::DataSetState::Insert) {
        if (ds.IsEmpty() || !m_source->edit())
            return false;
    }
    // The setters mirror the getters in showValue(), so a value is written in the form it was
    // shown in.
    if (qobject_cast<QCheckBox *>(m_widget))
        f->setAsBoolean(checked);
    else if (qobject_cast<QPlainTextEdit *>(m_widget))
        f->setAsString(text);
    else
        f->setText(text);
    return true;
}

FieldLink *BindField(QWidget *widget, db::DataSource *source, const QString &fieldName)
{
    if (!widget)
        return nullptr;
    // The old link goes first, and its connections with it; otherwise two links would write the
    // same widget's value.
    delete FieldLinkOf(widget);
    return new FieldLink(widget, source, fieldName);
}

FieldLink *FieldLinkOf(const QWidget *widget)
{
    return widget ? widget->findChild<FieldLink *>(QStringLiteral("qmFieldLink"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

}  // namespace ui
