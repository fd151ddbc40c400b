#pragma once

#include "documents/QmBillDataFx.h"

class QLabel;
class TDBComboBoxQm;
class TDBEditQm;

// The bill with a partner, a warehouse and a tax type: the direct base of
// the document forms. It adds their header editors and browse filters,
// restricts the partner lookup, and keeps the lines' tax rate and tax
// columns in step with the header's tax type.
class TQmBillStock : public TQmBillData
{
    Q_OBJECT
public:
    explicit TQmBillStock(QWidget *owner = nullptr);
    ~TQmBillStock() override;

    QLabel *QmLabelItembh = nullptr;
    TDBEditQm *DBEditItembh = nullptr;
    TDBEditQm *DBEditItemmc = nullptr;
    QLabel *QmLabelCkmc = nullptr;
    TDBEditQm *DBEditCkbh = nullptr;
    QLabel *QmLabelTaxRate = nullptr;
    TDBEditQm *DBEditTaxRate = nullptr;
    TDBComboBoxQm *DBComboBoxTaxType = nullptr;
    QLabel *QmLabelQryItemBh = nullptr;
    TDBEditQm *DBEditQmQryItemBh = nullptr;
    QLabel *QmLabelQryCkbh = nullptr;
    TDBEditQm *DBEditQmQryCkbh = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void SqlMasterAfterOpen(db::DataSet &DataSet) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    virtual void DBComboBoxTaxTypeChange(QObject *Sender);
    virtual void DBEditTaxRateUpdateData(QObject *Sender);
    virtual void DBEditCkbhEditButtons0Click(QObject *Sender);
    virtual void DBEditQmQryCkbhEditButtons0Click(QObject *Sender);
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    QString QmSelectBoxMasterGetWhereEx(QObject *Sender) override;

    // The OK path of the warehouse tree: the header's warehouse, and every
    // line's and serial row's with it; an empty key changes nothing.
    void SetHeaderWarehouse(const QString &key);
    // The tax-type combo's choice as the user makes it.
    void ChooseTaxType(int taxType);
    // The text of the header's tax rate (its OnGetText).
    QString TaxRateText(const db::Field &field) const;

protected:
    void SetupUi() override;

private:
    // The warehouse tree of a category alias as a pick list, until the
    // category pop-up exists; '' when cancelled.
    QString pickWarehouse(QWidget *host, const QString &alias, const QString &current);
    bool m_taxTypeChanging = false;
};
