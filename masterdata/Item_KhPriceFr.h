#pragma once

#include "masterdata/QmItemGoodsPriceFx.h"

class QCheckBox;

// The agreed sale prices of a customer (table Price_Kh): the customer first,
// then its goods; with "&S指定销价" a picked goods row or a changed unit
// fills the price of the customer's price kind.
class TItem_KhPrice : public TQmItemPartnerPrice
{
    Q_OBJECT
public:
    explicit TItem_KhPrice(QWidget *owner = nullptr);

    QCheckBox *DBCheckBoxD_SJ = nullptr;
    QCheckBox *DBCheckBoxD_CKSJ = nullptr;
    TQmBtn *QmBtnImport = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void SqlItemFieldChange(db::Field &Sender) override;
    void QmBtnCopyClick(QObject *Sender) override;
    virtual void QmBtnImportClick(QObject *Sender);

    // Imports the rows of a spreadsheet or text file with a header row into
    // the chosen customer's prices; throws (nothing imported) with every bad
    // row's number when a row names goods that do not exist.
    void ImportFile(const QString &FileName);

protected:
    void SetupUi() override;
    void GoodsPicked(TDataSetQm &Goods) override;
    QString UnitPickListSQL(TVarArray &Params) const override;
    const TPartnerSide &Side() const override;

private:
    void fillPriceOfKind(const db::DataSet &Goods);
};
