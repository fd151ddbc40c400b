#pragma once

#include "platform/db/Variant.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace db {
class DataSet;
class Field;
}
class QWidget;
class TDataSetQm;
class TDBEditQm;
class TDBGridQm;

// The lookup beside a data-aware edit or a grid column: typed text is
// resolved to one row of a source table (by SourceKeys, then SourceKeys2,
// then SourceKeys3; goods through the procedure GetHpdanUnit) and that
// row's key is written into the field; anything else opens the selection
// dialog of QmAlias with the text as search, and the marked rows are taken
// over through the same lookup. Typed text reaches the SQL only as a bound
// parameter.
class TQmSelectBox : public QObject
{
    Q_OBJECT
public:
    explicit TQmSelectBox(QObject *AOwner = nullptr);
    ~TQmSelectBox() override;

    // Published, in declaration order.
    TDataSetQm *SQLDataSet = nullptr;
    QString SourceDb;
    QString SourceKeys;
    QString SourceKeys2;
    QString SourceKeys3;
    QString SourceSql;
    QWidget *FocusControl() const { return m_focusControl; }
    void setFocusControl(QWidget *control);
    bool IsMultiSelect = false;
    QString KeyField;
    QString QmAlias;
    // The sender is the field while typed text is resolved (Box null) and the
    // box when its button opens the dialog (Field null).
    std::function<QString(QObject *Box, db::Field *Field)> OnGetWhereEx;
    std::function<db::Variant(const QString &vParam)> OnGetParamValue;
    std::function<void(QObject *Sender)> OnAdditem;
    bool IsAllowMulti = true;
    bool IsValidEmptyValue = false;
    std::function<void(db::Field &Sender, const QString &Hpbh, const QString &HpUnitName)> OnSetHpbh;
    std::function<void(db::Field &Sender, const QString &Text)> OnSetText;
    std::function<void(db::Field &Sender, QString &Text, bool DisplayText)> OnSetTextFix;
    std::function<void(db::Field *Sender, const QString &Text)> OnSetTextBefore;
    std::function<void(db::Field *Sender, const QString &Text)> OnSetTextAfter;

    // Carried for the bill base.
    bool IsMultiAsk = true;

    void FSetText(db::Field &Sender, const QString &Text);
    void QmConnection(db::Field *Field, QObject *FControl1, QObject *FContro2);
    void QmButtonsClick(QObject *Sender);
    void DoDefaultAddItem(QObject *Sender, const db::Variant &Value);

    // True for the goods sources, which resolve through GetHpdanUnit.
    bool IsGoodsSource() const;
    // The control that last wrote its text into the bound field.
    QObject *LastControl() const { return m_lastControl; }

private:
    void bindField(db::Field *field);
    db::DataSet *hostDataSet() const;
    db::Field *boundField() const;
    bool resolveGoods(db::Field &field, const QString &text, int &n);
    int resolveOther(db::Field &field, const QString &text);
    void writeKey(db::Field &field);
    void openDialogFor(db::Field &field);

    QPointer<QWidget> m_focusControl;
    QPointer<QObject> m_lastControl;
    QMetaObject::Connection m_activeLink;
};
