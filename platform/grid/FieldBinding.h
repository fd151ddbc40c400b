#pragma once

#include "platform/db/DataSet.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <utility>
#include <vector>

namespace db {
class DataSource;
}  // namespace db

namespace grid {

class FieldEditor;

// Binds one field editor of a form to a field of a data source: the editor
// shows the current row whenever the dataset moves or changes (unless the
// user is typing in it), and updateData writes its value back, putting the
// dataset into edit first. A form panel binds its editors the same way.
class FieldBinding : public QObject {
    Q_OBJECT
public:
    FieldBinding(QWidget *editorWidget, FieldEditor *editor);

    db::DataSource *dataSource() const { return m_source; }
    void setDataSource(db::DataSource *source);
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    db::Field *field() const;
    // The dataset is open and in edit or insert.
    bool editing() const;

    void showValue();
    // Writes a modified editor into the field; false when nothing was written.
    // A value the field refuses throws, leaving the editor's text as it is.
    bool updateData();

private:
    // The editor shows what it showed last: the same row, and the fields its
    // text was made of hold the same values (the editor's own typing aside).
    bool showsCurrentRow() const;
    // What it showed is what it would show now, whichever row or state: the
    // fields its text was made of hold the same values in the same formats.
    bool showsSameValues() const;

    // What the editor showed last.
    struct Shown {
        const db::DataSet *dataSet = nullptr;
        quint64 generation = 0;
        int row = -1;
        db::DataSetState state = db::DataSetState::Inactive;
        std::vector<std::pair<int, db::Variant>> values;  // by field index
        QString displayFormat, editFormat;
    };
    Shown m_shown;
    // The field found for the name last, while its dataset keeps its fields.
    struct Found {
        const db::DataSet *dataSet = nullptr;
        quint64 generation = 0;
        db::Field *field = nullptr;
    };
    mutable Found m_found;
    QWidget *m_widget;
    FieldEditor *m_editor;
    QPointer<db::DataSource> m_source;
    QString m_fieldName;
    bool m_updating = false;
};

}  // namespace grid
