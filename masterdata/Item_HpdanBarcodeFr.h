#pragma once

#include "documents/QmItemEditFx.h"

#include <QPointer>

class QLineEdit;
class TDBGridQm;
class TItem_Hpdan;
namespace db {
class Field;
}

// The further barcodes of one unit of a goods record: the goods list's
// current goods and unit row, their barcodes other than the unit's own in a
// grid, a scan box that adds what it reads.
class TItem_HpdanBarcode : public TQmItemEdit
{
    Q_OBJECT
public:
    explicit TItem_HpdanBarcode(QWidget *owner = nullptr);

    // The goods list that opens the dialog names itself here just before.
    static inline QPointer<TItem_Hpdan> PendingGoods;

    QLineEdit *DBEditBarcode = nullptr;
    TDBGridQm *DBGridQM1 = nullptr;
    TQmBtn *QmBtnDele = nullptr;
    QPointer<TItem_Hpdan> Goods;
    bool PiDeBarcodeRepeat = false;
    bool PiDEBarcodeCheckSUM = false;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void SQLEditAfterOpen(TDataSetQm &DataSet);
    virtual void SQLEditAfterScroll(TDataSetQm &DataSet);
    virtual void SQLEditNewRecord(TDataSetQm &DataSet);
    virtual void SQLEditFieldValidate(db::Field &Sender);
    virtual void DBGridQM1QmSetColumnEvent(QObject *Sender);
    virtual void DBEditBarcodeEnter();
    virtual void QmBtnDeleClick(QObject *Sender);
    void QmBtnOkClick(QObject *Sender) override;
    // Refuses Text when a further barcode of another row (Guid) holds it.
    void CheckBarcodeUnique(const QString &Text, const QString &Guid);

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int barcodeType() const;
    QString unitGuid() const;
};
