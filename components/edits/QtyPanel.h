#pragma once

#include "components/edits/DBEditQm.h"
#include "platform/db/DataSource.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

class QLabel;

// A unit editor of the quantity panel: Tab reaches the panel's key handler
// and Enter types nothing.
class TQtyEdit : public TDBNumberEditQm
{
    Q_OBJECT
public:
    explicit TQtyEdit(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// Several packing units of one quantity (boxes, packs, pieces) typed at
// once over the quantity cell of a line grid; the field keeps the smallest
// unit. UnitPack names the units and Ggxh says how many of each level make
// one of the level above, both largest first and "*"-separated.
class TQtyPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TQtyPanel(QWidget *parent = nullptr);

    QString DataField() const { return m_dataField; }
    void setDataField(const QString &field);
    db::DataSource *DataSource() const { return m_source; }
    void setDataSource(db::DataSource *source);
    db::Field *Field() const;
    bool ReadOnly() const { return FReadOnly; }
    void setReadOnly(bool readOnly);
    bool isUpdateValue = false;

    void UpdateEdit();
    void UpdateEditUnit(const QString &vUnitGgxh, const QString &vUnitPack);
    void UpdateEditValue();
    void UpdatePos();
    void EditUnitSetFocus();
    // The editor of the line's own unit (its HpUnitName among the levels),
    // else the smallest level's.
    TQtyEdit *OwnUnitEditor() const;
    // The width every level of the current units needs, labels included.
    int RequiredWidth() const;

    // The value each level shows for a stored quantity (largest first, 0
    // for an empty editor) and the quantity of typed level values.
    static std::vector<double> SplitQty(double qty, const QStringList &ggxh, int levels);
    static double SumQty(const std::vector<double> &values, const QStringList &ggxh);
    // The first pack size of Ggxh that converts nothing (missing, not a
    // number, not above 0) among the levels used; '' when all convert.
    static QString UnusablePackSize(const QStringList &ggxh, int levels);

    QLabel *FLabelUnit1 = nullptr;
    QLabel *FLabelUnit2 = nullptr;
    QLabel *FLabelUnit3 = nullptr;
    TQtyEdit *FEditUnit1 = nullptr;
    TQtyEdit *FEditUnit2 = nullptr;
    TQtyEdit *FEditUnit3 = nullptr;
    QFrame *FPanel = nullptr;
    QPointer<TQtyEdit> FEditUnitLast;
    QStringList FUnitGgxh;
    QStringList FUnitPack;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TQtyEdit *editor(int i) const;
    int editorWidth(int i) const;
    QLabel *label(int i) const;
    // Throws when the typed levels or the pack sizes cannot be summed.
    void writeValue();
    // writeValue, its refusal shown with the editors reset to the field.
    bool tryWriteValue(TQtyEdit *edit);
    bool editorKeyDown(TQtyEdit *edit, QKeyEvent *event);
    void leaveToGrid(TQtyEdit *edit, QKeyEvent *event);
    void hideToGrid();
    void focusEditor(TQtyEdit *edit);

    QString m_dataField;
    QPointer<db::DataSource> m_source;
    QList<QMetaObject::Connection> m_links;
    bool FReadOnly = false;
};
