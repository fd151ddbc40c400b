#pragma once

#include "documents/QmItemEditFx.h"

class QGridLayout;
class TDBComboBoxQm;
class TDBDateTimeEditQm;
class TDBEditQm;
class TDBNumberEditQm;
class TItem_Hpdan;
class TQmLabel;

// The goods list's record dialog: the plain goods fields, and the goods'
// common packing unit with its rate, kept hidden and written into the unit
// rows when the goods record is posted.
class TItem_HpdanEdit2 : public TQmItemEdit
{
    Q_OBJECT
public:
    explicit TItem_HpdanEdit2(QWidget *owner = nullptr);

    TQmLabel *LabelHpbh = nullptr, *LabelHpmc = nullptr, *LabelLbType = nullptr, *LabelTimeFirstSale = nullptr,
             *LabelCostPrice = nullptr, *LabelD_JH = nullptr, *LabelD_SJ0 = nullptr, *LabelGgxh = nullptr,
             *LabelBarcode = nullptr, *LabelUnit = nullptr, *LabelUnitStaple = nullptr, *LabelUnitRate = nullptr,
             *LabelBZ = nullptr, *LabelPackGgxh = nullptr, *LabelPackColor = nullptr;
    TDBEditQm *DBEdithpbh = nullptr, *DBEditQm1 = nullptr, *DBEditLbType_Hp = nullptr, *DBEditQm4 = nullptr,
              *DBEditd_JH = nullptr, *DBEditQm7 = nullptr, *DBEditQm8 = nullptr, *DBEditBarcode = nullptr,
              *DBEditBZ = nullptr, *DBEditPackGgxh = nullptr, *DBEditPackColor = nullptr;
    TDBDateTimeEditQm *DBDATETimeEditQm1 = nullptr;
    TDBComboBoxQm *DBComboBoxUnit = nullptr, *DBComboBoxUnitStaple = nullptr;
    TDBNumberEditQm *DBNUmberEditQmUnitRate = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void DBEditQm6EditButtons0Click(QObject *Sender);
    virtual void DBComboBoxUnitStapleExit(QObject *Sender);
    // The goods list's post and scroll, while the dialog shows.
    void WritePackingUnit();
    void LoadPackingUnit();

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TItem_Hpdan *goodsList() const;
    static void showField(QWidget *label, bool visible);
};
