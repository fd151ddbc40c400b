#pragma once

#include "documents/QmBillStockFr.h"

class QScrollArea;

// "提成比例设置": the sales commission rates per goods category, kept as a
// bill. Each line is a category with twenty discount tiers, each with the
// percent earned when the sale is paid on time and when paid late; the
// tiers of the current line are edited in the panel beside the lines.
class TBillXSTcRate : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillXSTcRate(QWidget *owner = nullptr);
    ~TBillXSTcRate() override;

    static constexpr int Tiers = 20;
    QWidget *QmPanelTier = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QScrollArea *ScrollBox2 = nullptr;

    void FormShow(QObject *Sender) override;
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;
    virtual void LbTypeHpButtonClick();
    // F11: between the current line and its tiers.
    void SwitchTierFocus();

protected:
    void SetupUi() override;

private:
    void buildTiers();
};
