#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class QObject;
class TQmBillData;
class TSysPublicReport;

// What the libraries above core hand back down for the program's run: one
// object per application object, reached through it and through every
// session snapshot it makes. The registration of a library sets its part
// here at start-up, and a test sets what it needs on the object it holds.
class TQmServices
{
public:
    // How OpenForm hands a pending bill number to a document window's event
    // component "BillEvent"; true when the window took the number (the
    // document framework sets it).
    std::function<bool(QObject *billEvent, const QString &billNo)> BillGoto;

    // The barcode check of a bill, shown modally; false when the bill may
    // not be checked now (the document framework sets it).
    std::function<bool(TQmBillData &bill)> CheckBarcodeDialog;

    // The shared report objects: made on first use as a child of owner
    // (SysPublic when none), and gone with their owner.
    TSysPublicReport *CreateReport(QObject *owner = nullptr);
    // The report objects if they were made and still stand, else nullptr.
    TSysPublicReport *Report() const;

private:
    QPointer<TSysPublicReport> m_report;
};
