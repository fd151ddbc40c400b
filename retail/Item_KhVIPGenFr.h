#pragma once

#include "core/QmDialogFormFx.h"
#include "retail/NumberRun.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class TDataSetQm;

// "批量生成VIP卡": a numbered run of member cards made at once, before they
// are handed out; the member window issues each when it is first looked up.
class TItem_KhVIPGen : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TItem_KhVIPGen(QWidget *owner = nullptr);

    QLineEdit *DBEditID1 = nullptr, *DBEditID2 = nullptr, *DBEditID0 = nullptr, *DBEditCardKeys = nullptr,
              *DBNUmberEditQm1 = nullptr;
    QComboBox *DBComboBoxCardType = nullptr;
    QDateTimeEdit *DBDATETimeEditBegin = nullptr, *DBDATETimeEditEnd = nullptr;
    TSkipRuleBoxes SkipBoxes;
    TDataSetQm *SQLCards = nullptr;
    // Cards the last run wrote.
    int Written = 0;

    void FormShow(QObject *Sender) override;
    virtual void QmBtnOkClick();

protected:
    void SetupUi() override;
};

// Opens the generator modally with the in-use card types; true when it
// ended with OK.
bool ShowKhVIPGen(QWidget *owner = nullptr);
