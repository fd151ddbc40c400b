/*
 * Declares the dialog for a single member card type, built on the generic item editor. The base
 * class supplies the data source and the saving, and the overrides here add the bound controls,
 * the points switch and a last correction on OK.
 */
#pragma once

#include "documents/QmItemDataFx.h"
#include "documents/QmItemEditFx.h"

class QLabel;
class TDBCheckBoxQm;
class TDBComboBoxQm;
class TDBEditQm;
class TDBNumberEditQm;

// "会员类型": one card type. The points rules are typed only while the type
// keeps points, and a points step is never per zero spending.
class TItem_KhVipCardTypeEdit : public TQmItemEdit
{
    Q_OBJECT
public:
    explicit TItem_KhVipCardTypeEdit(QWidget *owner = nullptr);

    // The control pointers stay null until SetupUi has run, so nothing may use them from the
    // constructor.
    QLabel *LabelItembh = nullptr, *LabelDiscountType = nullptr, *LabelDisCount = nullptr, *LabelJfJeWhen = nullptr,
           *LabelJfAddStep = nullptr, *LabelJfJeBegin = nullptr, *LabelDiscount5 = nullptr, *LabelDiscount6 = nullptr,
           *LabelDiscountBirth = nullptr, *LabelBirthdayBefore = nullptr, *LabelBirthdayAfter = nullptr;
    TDBEditQm *DBEditItembh = nullptr;
    TDBComboBoxQm *DBComboBoxDiscountType = nullptr;
    TDBNumberEditQm *DBEditDisCount = nullptr, *DBEditJfJeWhen = nullptr, *DBEditJfAddStep = nullptr,
                    *DBEditJfJeBegin = nullptr, *DBEditDiscount5 = nullptr, *DBEditDiscount6 = nullptr,
                    *DBEditDiscountBirth = nullptr, *DBEditBirthdayBefore = nullptr, *DBEditBirthdayAfter = nullptr;
    TDBCheckBoxQm *DBCheckBoxStopUse = nullptr, *DBCheckBoxIsUseJf = nullptr, *DBCheckBoxNeedAuditing = nullptr,
                  *DBCheckBoxDefaID = nullptr;

    void FormShow(QObject *Sender) override;
    void QmBtnOkClick(QObject *Sender) override;
    // Called by the box's click and by FormShow alike; it ignores its argument and reads the box.
    virtual void DBCheckBoxIsUseJfClick(QObject *Sender);

protected:
    void SetupUi() override;
};
