#pragma once

#include "documents/QmBillStockFr.h"

#include <QStringList>

class QVBoxLayout;
class TPageControlQm;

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

    virtual void PageControl2Change(QObject *Sender);
    QString QmSelectBoxDetailGetWhereEx(QObject *Sender) override;
    void QmBtnSaveClick(QObject *Sender) override;
    void QmBtnPrintClick(QObject *Sender) override;

    // The filter of the lines on the page shown ('' on other pages).
    QString LineFilter() const;
    // Adds a lower page named Name captioned Caption; its layout is returned.
    QVBoxLayout *AddPage(const char *name, const QString &caption, QWidget **page);

protected:
    void SetupUi() override;
    // Runs Body with every line visible, the filter of the page back afterwards.
    template<class F> void WithAllLines(F body);
    // The header's product: its code, name and unit.
    QString Product() const;

private:
    void showLinesOn(QWidget *page);
};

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
