#pragma once

#include "documents/QmBillStockFr.h"
#include "documents/WindowKit.h"

class QLabel;

// The bill of an open commitment: a quotation or an inquiry, an order, a
// picking bill. It moves no stock; its lines keep what later bills executed
// of them and what is left open, its header a paused state (runcancel) and
// an executed one (RunEnd) that later bills read before they offer its
// lines. What these bills share beyond the stock bill.
class TQmBillOrder : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TQmBillOrder(QWidget *owner = nullptr);

    // The executed or paused state on the title panel.
    QLabel *QmLabelStateEx = nullptr;

    // Browse rows: green once executed, else red while paused.
    void DBGridQm2GetCellParams(int Column, db::Field *Field, grid::CellParams &Params) override;
    // The price per pack stands right, as a figure.
    void DBGridQm1QmSetColumnEvent(QObject *Sender) override;

    // The discount Zk into every line but those of goods that take none
    // (StopZK); with Ask, and while the discount column shows, the question
    // "本单所有折扣为：%s，是否继续？" comes first. The totals follow.
    void ApplyDiscountToLines(double zk, bool ask);
    // Field of every line := Value (no time stamps).
    void ApplyToLines(const char *field, const db::Variant &value);

protected:
    void SetupUi() override;

    // A new line takes the header's delivery date, pause flag and discount
    // (the discount without the line's change rules).
    void TakeOrderDefaults();
    // Open := max(0, Ordered - Done) on the current row of Data, written only
    // when it differs; nothing when Data lacks one of the fields.
    static void KeepOpen(db::DataSet &data, const char *open, const char *ordered, const char *done);
    // The open quantities of the current line (goods without colour/size
    // only: the others' come from their colour/size rows), in base and line
    // units, from the executed columns Done and Done + "Unit".
    void KeepLineOpen(const char *open, const char *done);
    // True while a line not closed by hand (MxRunEnd) has Qty above Done.
    bool AnyLineOpen(const char *qty, const char *done) const;
    // The header's RunEnd := no line open, the header posted.
    void ComputeRunEnd(const char *qty, const char *done);
    // Paused in red, else executed in green while RunEnd is set; hidden on
    // an empty list, and off the edit page when EditPageOnly.
    void ShowRunState(bool editPageOnly);
    // The browse state combo with the order states "未完成订单" (21) and
    // "已完成订单" (22).
    void UseOrderStates();
    // Where plus the condition of the browse state 21 or 22 on Table.
    QString RunStateCondition(QObject *Sender, const QString &where, const char *table) const;
    // The partner stays once a line was executed (Done not 0), with the hint
    // of key "BillJHOrder_jhsl".
    void LockExecutedPartner(const char *done);
    // A sales line priced below its cost (CostField times its unit rate when
    // CostByUnit) or below the retail price, as the options ask; a line fully
    // taken by later bills (S_SLUnit ≤ DoneUnit) in green.
    void MarkSalesLine(grid::CellParams &params, const char *costField, bool costByUnit, const char *doneUnit);
    bool m_priceWarn = false, m_priceWarnCost = false;
};
