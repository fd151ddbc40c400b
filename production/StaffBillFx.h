#pragma once

#include "documents/QmBillStockFr.h"

// What the bills whose lines are people share (the process report, the wage
// sheet, the reward bill): no partner, warehouse, staff or tax in the header, and
// the line lookup picks an employee.
class TStaffBill : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TStaffBill(QWidget *owner = nullptr);

protected:
    void SetupUi() override;
    // The line lookup: employees of Source (keys code and name) into KeyField.
    void UseStaffLookup(const char *source, const char *keyField);
    // The line lookup's condition with only the employees in service.
    QString InService(const QString &where) const;
};
