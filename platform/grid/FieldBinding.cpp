#include "platform/grid/FieldBinding.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/FieldEditor.h"

#include <QWidget>

namespace grid {

FieldBinding::FieldBinding(QWidget *editorWidget, FieldEditor *editor)
    : QObject(editorWidget), m_widget(editorWidget), m_editor(editor)
{
}

void FieldBinding::setDataSource(db::DataSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        for (auto signal : {&db::DataSource::activeChanged, &db::DataSource::scrolled})
            connect(m_source, signal, this, &FieldBinding::showValue);
        // Going into edit or posting (a new row's post changes the row set as
        // well) leaves the values as they were: a form of twenty editors
        // hears of every header post and edit.
        for (auto signal : {&db::DataSource::stateChanged, &db::DataSource::dataChanged})
            connect(m_source, signal, this, [this] {
                if (!showsSameValues())
                    showValue();
            });
        connect(m_source, &db::DataSource::recordChanged, this, [this](db::Field *changed) {
            // A notice that names no field (a save's keys, a post) concerns
            // the editor only where its row or the values it showed changed.
            if (changed ? changed->fieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0 : !showsCurrentRow())
                showValue();
        });
    }
    showValue();
}

void FieldBinding::setFieldName(const QString &name)
{
    m_fieldName = name;
    m_found = {};
    showValue();
}

db::Field *FieldBinding::field() const
{
    db::DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds || !ds->Active())
        return nullptr;
    if (ds != m_found.dataSet || ds->fieldsGeneration() != m_found.generation)
        m_found = {ds, ds->fieldsGeneration(), ds->FindField(m_fieldName)};
    return m_found.field;
}

bool FieldBinding::editing() const
{
    db::Field *f = field();
    return f && (f->dataSet().State() == db::DataSetState::Edit || f->dataSet().State() == db::DataSetState::Insert);
}

void FieldBinding::showValue()
{
    // What the user is typing stays until it is written or abandoned; going
    // into edit mode to write it must not show the row over it.
    if (m_updating || (m_editor->modified() && m_widget->hasFocus()))
        return;
    db::Field *f = field();
    m_shown.dataSet = nullptr;
    if (f && !f->dataSet().IsEmpty()) {
        db::DataSet &ds = f->dataSet();
        db::FieldSet read;
        {
            const db::DataSet::ReadTrace trace(ds, read);
            m_editor->display(*f);
        }
        m_shown = {&ds, ds.fieldsGeneration(), ds.GetBookmark().row, ds.State(), {}, f->displayFormat(), f->editFormat()};
        for (int i = 0; i < ds.FieldCount(); ++i)
            if (read.contains(i))
                m_shown.values.emplace_back(i, ds.fieldAt(i).value());
        return;
    }
    m_editor->displayNothing();
}

bool FieldBinding::showsCurrentRow() const
{
    if (!showsSameValues())
        return false;
    const db::DataSet &ds = field()->dataSet();
    return ds.State() == m_shown.state && ds.GetBookmark().row == m_shown.row;
}

bool FieldBinding::showsSameValues() const
{
    const db::Field *f = field();
    if (!f || m_editor->modified())
        return false;
    const db::DataSet &ds = f->dataSet();
    if (&ds != m_shown.dataSet || ds.fieldsGeneration() != m_shown.generation || ds.IsEmpty()
        || f->displayFormat() != m_shown.displayFormat || f->editFormat() != m_shown.editFormat)
        return false;
    for (const auto &[i, value] : m_shown.values)
        if (i >= ds.FieldCount() || !(ds.fieldAt(i).value() == value))
            return false;
    return true;
}

bool FieldBinding::updateData()
{
    db::Field *f = field();
    // A write that opens a window (a lookup's list) moves the focus away
    // while it runs: that focus change must not write the same text again.
    if (m_updating || !f || !m_editor->modified() || f->readOnly())
        return false;
    {
        m_updating = true;
        struct Done {
            bool &flag;
            ~Done() { flag = false; }
        } done{m_updating};
        if (!editing() && !m_source->edit())
            return false;
        m_editor->commit(*f);
        m_editor->setModified(false);
    }
    showValue();
    return true;
}

}  // namespace grid
