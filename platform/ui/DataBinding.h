#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace db {
class DataSource;
class Field;
}  // namespace db

namespace ui {

// Binds one widget to one field of a data source's dataset: the widget shows
// the current row's value whenever the dataset scrolls, opens or changes, and
// the user's edit is written back (the dataset goes into edit mode first when
// the source allows it). Line edits, labels, check boxes, combo boxes and
// plain text edits are understood. The link belongs to the widget.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    FieldLink(QWidget *widget, db::DataSource *source, const QString &fieldName);

    db::DataSource *dataSource() const { return m_source; }
    const QString &fieldName() const { return m_fieldName; }
    // The bound field, nullptr while the dataset is closed or lacks it.
    db::Field *field() const;
    // Shows the current value (the "display" step).
    void showValue();
    // Writes the widget's value back (the "set value" step); false when it
    // could not be written (no row, read-only, refused by the field).
    bool writeValue();

private:
    QWidget *m_widget;
    QPointer<db::DataSource> m_source;
    QString m_fieldName;
    bool m_showing = false;
};

// Makes the link; replaces an earlier link of the widget.
FieldLink *BindField(QWidget *widget, db::DataSource *source, const QString &fieldName);
// The widget's link, nullptr when it is not data-aware.
FieldLink *FieldLinkOf(const QWidget *widget);

}  // namespace ui
