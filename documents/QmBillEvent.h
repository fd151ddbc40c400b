#pragma once

#include "core/QmVCLUtils.h"

#include <QObject>
#include <QString>
#include <functional>

using TQmBillGoto = std::function<void(const QString &vBillNo)>;

// The event component "BillEvent" of every bill form: the hooks through which
// derived bill forms join the framework's totals, checks, prices and saving.
class TQmBillEvent : public QObject
{
    Q_OBJECT
public:
    explicit TQmBillEvent(QObject *owner = nullptr);

    TNotifyEvent OnBillMasterSum;
    TNotifyEvent OnBillSaveBefore;
    TNotifyEvent OnBillSaveAfter;
    // Declared for header checks; nothing fires it.
    TNotifyEvent OnBillCheckMaster;
    TNotifyEvent OnBillCheckDetail;
    TNotifyEvent OnBillCheckRag;
    TNotifyEvent OnBillGetPrice;
    TQmBillGoto OnBillGoto;
    TNotifyEvent OnBillNewAfter;
    // An article and unit already on another line: True asks, False refuses.
    bool QmAllowmultiHpbh = false;
    bool QmAllowDelMx = true;
    // Set by bills that write held stock per line.
    bool QmCalcInvenCur = false;

    static void Fire(const TNotifyEvent &event, QObject *sender)
    {
        if (event)
            event(sender);
    }
};
