#pragma once

#include "core/QmFormFx.h"

#include <QStringList>

class QComboBox;
class QDateTimeEdit;
class QPlainTextEdit;
class TDataSetQm;
class TDataSourceQm;
class TDBEditQm;
class TQmBtn;

// "来电精灵": who is calling, from the customers or else the suppliers, and
// the call registered with what the caller wanted. Stays on top of the
// program while the clerk talks.
class TItem_TelAngel : public TQmForm
{
    Q_OBJECT
public:
    explicit TItem_TelAngel(QWidget *owner = nullptr);

    QComboBox *DBComboBoxCallID = nullptr;
    TDBEditQm *DBEditItembh = nullptr, *DBEditItemMc = nullptr, *DBEditAddr = nullptr, *DBEditLxr = nullptr,
              *DBEditTel = nullptr, *DBEditFax = nullptr, *DBEditSj = nullptr;
    QDateTimeEdit *DBEditTime = nullptr;
    QPlainTextEdit *MemoMsg = nullptr;
    QComboBox *DBComboBoxItemType = nullptr;
    QComboBox *DBComboBoxFType = nullptr;
    TQmBtn *QmBtnTel = nullptr, *QmBtnPrice = nullptr, *QmBtnMx = nullptr;
    TDataSetQm *SQLItem = nullptr;
    TDataSourceQm *DataSourceItem = nullptr;
    TDataSetQm *SQLTel = nullptr;

    // Looks the caller up by the number: customers first, then suppliers.
    void RefreshCallInfo(const QString &vCallId);
    // 5 customer, 0 supplier, 9 unknown.
    int CallerType() const;

    void FormCreate(QObject *Sender) override;
    virtual void QmBtnTelClick();
    virtual void QmBtnPriceClick();
    virtual void QmBtnMxClick();

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCallerType(int type);
};

// The names of the call types from the session's shared list, in table
// order; Refresh reads the list again first.
QStringList CallTypeNames(bool refresh);

// The digits a caller's number is matched by: separators, a country code
// (+86, 0086) and anything that is no digit go. Empty: nothing to match.
QString CallerMatchDigits(const QString &number);
