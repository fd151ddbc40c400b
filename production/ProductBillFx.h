#pragma once

#include "documents/QmBillStockFr.h"

#include <QStringList>

class QVBoxLayout;
class TPageControlQm;
class TQmImageViewFram;

// What the bill of materials and the production task share: a product in
// the header (the header lookup picks goods, not a partner) and the lower
// pages of the window, on two of which the lines stand, filtered to the
// materials ("生产投料") or the auxiliary materials ("生产辅料", goods of
// calculation type 7). Save and print see every line.
class TProductBill : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TProductBill(QWidget *owner = nullptr);

    TPageControlQm *PageControl2 = nullptr;
    QWidget *TabSheetMaterial = nullptr;
    QWidget *TabSheetAux = nullptr;

    // The product's own pictures (those of its goods record, shown only) and
    // the pictures of how it is made.
    TQmImageViewFram *QmImageProduct = nullptr;
    TQmImageViewFram *QmImageProcess = nullptr;

    // The browse page's box "主供应商": bills of products whose main
    // supplier is the one typed, or picked through its button.
    QLabel *QmLabelQryGysMaster = nullptr;
    TDBEditQm *DBEditQryGysMaster = nullptr;
    TQmSelectBox *QmSelectBoxQryGysMaster = nullptr;

    virtual void PageControl2Change(QObject *Sender);
    // Fills both picture strips; a product not among the goods, or no key of
    // process pictures, shows an empty strip.
    void LoadProductImages();
    QString QmSelectBoxDetailGetWhereEx(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void QmBtnPrintClick(QObject *Sender) override;

    // Where adds the main-supplier condition of the browse box, if any.
    QString WithMainSupplier(const QString &where) const;
    // The filter of the lines on the page shown ('' on other pages), with
    // the window's own condition on the lines.
    QString LineFilter() const;
    virtual QString OwnLineFilter() const { return {}; }
    // Adds a lower page named Name captioned Caption; its layout is returned.
    QVBoxLayout *AddPage(const char *name, const QString &caption, QWidget **page);

protected:
    void SetupUi() override;
    // Runs Body with every line visible, the filter of the page back afterwards.
    template<class F> void WithAllLines(F body);
    // The header's product: its code, name and unit.
    QString Product() const;
    // Adds the pages "货品图片" and "工艺效果图"; new process pictures hang on the header.
    void AddPicturePages();
    // The key the process pictures hang on ('' none).
    virtual QString ProcessPicturesKey() const = 0;

private:
    void showLinesOn(QWidget *page);
};

// The header's lookup picks the product (goods by code or name) into Hpbh,
// its name shown from NameField.
void UseProductLookup(TQmBillStock &bill, const char *nameField);
// Moves the current row of rows numbered 1 … n in IdCol by Offset places
// (-1 up, +1 down), its neighbour taking its place; the first row does not
// go up nor the last down.
void MoveNumberedRow(TDataSetQm &rows, int offset);
// A code chosen through the lookup brings the name the row shows beside it,
// read from the master table the code belongs to.
void LinkNameOnChoice(TQmSelectBox &box, const QString &table, const QString &nameField);

template<class F> void TProductBill::WithAllLines(F body)
{
    const QString filter = SqlDetail->Filtered() ? SqlDetail->Filter() : QString();
    SqlDetail->FilterDisable();
    struct Back
    {
        TDataSetQm *lines;
        QString filter;
        ~Back()
        {
            if (!filter.isEmpty() && lines->Active())
                lines->FilterEnable(filter);
        }
    } back{SqlDetail, filter};
    body();
}
