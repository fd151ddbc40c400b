#pragma once

#include "queries/QyKhYskSumFr.h"

// What is owed to each supplier, as the customers' balances show it.
class TQyGysYfkSum : public TQyKhYskSum
{
    Q_OBJECT
public:
    using TQyKhYskSum::TQyKhYskSum;

protected:
    bool Customers() const override { return false; }
};
