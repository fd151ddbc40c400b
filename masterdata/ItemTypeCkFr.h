#pragma once

#include "documents/ItemTypeFr.h"

class QGroupBox;
class TDBComboBoxQm;

// The tree of warehouses, branches and stores (table CkType): the category
// editor with the warehouse's attributes, the organisation-type rules, the
// limits of a user bound to a warehouse, the matching customer record and
// the logged-in user's default warehouse.
class TItemTypeCk : public TItemType
{
    Q_OBJECT
public:
    explicit TItemTypeCk(QWidget *owner = nullptr);

    QCheckBox *DBCheckBoxDefaID = nullptr;
    QCheckBox *DBCheckBoxDefaPosID = nullptr;
    TDBComboBoxQm *DBComboBoxDefaPrice = nullptr;
    TDBEditQm *DBEditDefaZk = nullptr;
    TDBEditQm *DBEditBillNoType = nullptr;
    QCheckBox *DBCheckBoxCkCostType = nullptr;
    QCheckBox *DBCheckBoxIsPriAccount = nullptr;
    TDBEditQm *DBEditProfitRate = nullptr;
    QGroupBox *GroupBoxCkType = nullptr;
    TDBComboBoxQm *DBComboBoxCkType = nullptr;
    TDBEditQm *DBEditItemBh = nullptr;
    QCheckBox *DBCheckBoxClientageType = nullptr;
    QCheckBox *DBCheckBoxCheckReceive = nullptr;

    void FormCreate(QObject *Sender) override;
    void PageControl1Change(QObject *Sender) override;
    bool PageControl1Changing(QObject *Sender) override;
    void QmBtn1Click(QObject *Sender) override;
    void QmBtn3Click(QObject *Sender) override;
    void QmBtn2Click(QObject *Sender) override;
    void QmBtnDeleteClick(QObject *Sender) override;
    void QmTreeQmonDoedit(db::DataSet &DataSet) override;

    // The organisation type the combo shows (0 when none).
    int SelectedCkType() const;

protected:
    void SetupUi() override;

private:
    // A user bound to a warehouse may not touch it or what is above it.
    void checkOwnLevel() const;
    void typeChanged();
};
