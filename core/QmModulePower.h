#pragma once

#include <QObject>
#include <QString>

// The action rights of one form, filled by the form's rights loader. Every
// right starts denied except editing prices.
class TQmModulePower : public QObject
{
    Q_OBJECT
public:
    explicit TQmModulePower(QObject *owner = nullptr) : QObject(owner) {}

    bool acNew = false;
    bool acEdit = false;
    bool acDel = false;
    bool acPrint = false;
    bool acEditRpt = false;
    bool acEditPicture = false;
    bool acEditMemo = false;
    bool acXsCash = false;
    bool acBillEditSelf = false;
    bool acBillEditOther = false;
    // A checked row restricts: the user browses only the bills he made.
    bool acBillViewOther = false;
    bool acPriceEdit = true;
    bool acPriceHide = false;
    bool acAuditing = false;
    bool acAuditing2 = false;
    bool acAuditingRe = false;
    bool acVoid = false;
    bool acBillDraft = false;
    bool acExportFile = false;
    bool acNegative = false;
    // Line fields that are read-only for the user.
    QString acReadOnlyMx;
};
