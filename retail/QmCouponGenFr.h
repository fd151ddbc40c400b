#pragma once

#include "core/QmDialogFormFx.h"
#include "retail/NumberRun.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class TDataSetQm;
class QPushButton;
class TQmCoupon;

// "批量操作": makes a numbered run of coupons, or gives every coupon the list
// shows the same type, dates, value, goods and state.
class TQmCouponGen : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TQmCouponGen(QWidget *owner = nullptr);

    QLineEdit *DBEditPrefix = nullptr, *DBEditFirst = nullptr, *DBEditCount = nullptr, *DBEditAmount = nullptr,
              *DBEditHpbh = nullptr, *DBEditHpmc = nullptr;
    QLabel *LabelPrefix = nullptr, *LabelFirst = nullptr, *LabelCount = nullptr;
    QComboBox *DBComboBoxType = nullptr, *DBComboBoxState = nullptr, *DBComboBoxUnit = nullptr;
    QDateTimeEdit *DBDATETimeEditBegin = nullptr, *DBDATETimeEditEnd = nullptr;
    QCheckBox *DBCheckBoxPrintAuto = nullptr;
    TSkipRuleBoxes SkipBoxes;
    QPushButton *QmBtnGen = nullptr, *QmBtnBat = nullptr, *QmBtnPrint = nullptr;
    TQmCoupon *ParentForm = nullptr;
    TDataSetQm *SQLWork = nullptr;

    // Keeps the generate or the batch-edit controls.
    void SetGenerate(bool generate);
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    virtual void DBComboBoxTypeChange();
    virtual void DBEditHpbhExit();
    virtual void QmBtnGenClick();
    virtual void QmBtnBatClick();
    virtual void QmBtnPrintClick(bool ask);

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString iniSection() const;
    TCouponRun runOf() const;
    void focusFirst();
};

// The list's two buttons: generate (true) or batch edit.
void ShowCouponGen(TQmCoupon *List, bool Generate);
