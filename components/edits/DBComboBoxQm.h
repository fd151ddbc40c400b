#pragma once

#include "components/edits/DBEditQm.h"

#include "platform/db/DataSource.h"
#include "platform/db/Variant.h"

#include <QComboBox>
#include <QPointer>

class TDataSetQm;

// A combo of texts (Items), optionally standing for stored keys (KeyItems).
class TDBComboBoxQm : public QComboBox, public grid::FieldEditor, public TDBEditControlQm {
    Q_OBJECT
public:
    explicit TDBComboBoxQm(QWidget *parent = nullptr);

    // Only stored: forms combine it with their own read-only state.
    void setReadOnlyDe(bool v) { FReadOnlyDe = v; }
    QStringList KeyItems;
    bool AutoDrop = true;
    bool Changing() const;
    // The value the combo stands for: the key of the chosen text, or the text.
    QString Value() const;
    void LoadItemsFromDataSet(TDataSetQm *DataSet, const QString &ItemField, const QString &KeyField);

    QWidget *widget() override { return this; }
    void display(const db::Field &field) override;
    void displayNothing() override;
    void commit(db::Field &field) override;
    bool modified() const override { return m_modified; }
    void setModified(bool m) override { m_modified = m; }
    void dropDown() override { showPopup(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showIndex(int i);
    void listChangeBegins();
    void listChangeEnds();
    bool m_modified = false;
    bool m_showing = false;
    int m_listChanging = 0;
    bool m_modifiedBeforeList = false;
};

void SetComboPickList(QComboBox *Combo, const QString &ItemsText, const QString &KeyItemsText);

// A combo over the rows of a list dataset: it shows ListField and stores
// KeyField. A stored key that the list lacks still shows its text, in the
// special row.
class TDBLookupComboboxQm : public QComboBox, public grid::FieldEditor, public TDBEditControlQm {
    Q_OBJECT
public:
    explicit TDBLookupComboboxQm(QWidget *parent = nullptr);

    void setReadOnlyDe(bool v);
    bool ReadOnly = false;
    bool AutoDrop = true;
    db::DataSource *ListSource() const { return m_listSource; }
    void setListSource(db::DataSource *source);
    QString KeyField;
    QString ListField;
    // Reloads the list from the list dataset.
    void loadList();
    db::Variant KeyValue() const;
    bool Changing(bool vUpdateData);

    bool SpecialRowVisible() const { return m_specialVisible; }
    QString SpecialRowText() const { return m_specialText; }
    db::Variant SpecialRowValue() const { return m_specialValue; }

    QWidget *widget() override { return this; }
    void display(const db::Field &field) override;
    void displayNothing() override;
    void commit(db::Field &field) override;
    bool modified() const override { return m_modified; }
    void setModified(bool m) override { m_modified = m; }
    void dropDown() override { showPopup(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void keyValueChanged();
    // The list row of Key, -1 for a null key or one the list lacks.
    int indexOfKey(const db::Variant &key) const;
    void setSpecialRow(bool visible, const QString &text = {}, const db::Variant &value = {});

    QPointer<db::DataSource> m_listSource;
    std::vector<db::Variant> m_keys;  // by item, after the special row when it shows
    bool m_specialVisible = false;
    QString m_specialText;
    db::Variant m_specialValue;
    bool m_modified = false;
    bool m_showing = false;
};
