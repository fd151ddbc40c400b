#pragma once

#include "queries/QyXsGroupHpTypeSumFr.h"

// The goods-category columns per day instead of per customer.
class TQyXsGroupHpTypeByNDateSum : public TQyXsGroupHpTypeSum
{
    Q_OBJECT
public:
    using TQyXsGroupHpTypeSum::TQyXsGroupHpTypeSum;

protected:
    QString CategoryQuery(const QString &Parent) const override;
    QString CategorySelect(const QString &Columns) const override;
};
