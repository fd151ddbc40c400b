/*
 * Answers the bill window's display and date questions from plain values, without touching a
 * dataset or a widget. The functions keep nothing between calls and do not depend on one another,
 * so they can be called in whatever order. BillStateOf builds one view for both the state label
 * and the audit button; the others return SQL text, a clamped range, a message key with its dates,
 * a column choice or an alias.
 */
#include "documents/QmBillState.h"

#include <cmath>

BillStateView BillStateOf(const BillStateInput &in)
{
    BillStateView v;
    // Values whose feature is off are blanked first, so the rules below test only for emptiness:
    // with fCalcVoid false, a filled userVoid counts as not void.
    const QString a1 = in.hasAssessor ? in.assessor1 : QString();
    const QString a2 = in.hasAssessor ? in.assessor2 : QString();
    const QString voidBy = in.fCalcVoid ? in.userVoid : QString();
    const bool ok = in.fCalcIsOk ? in.isOk : false;

    v.auditCaptionKey = QStringLiteral("QmBillData_AuditBill");
    if (!voidBy.isEmpty()) {
        v.auditEnabled = false;
    } else if (!a1.isEmpty()) {
        // A second audit needs the first assessor named, the second still empty and the option on;
        // acAuditing2 then decides whether the button is enabled.
        if (in.repeatedEnable && a2.isEmpty()) {
            v.auditTag = 1;
            v.auditCaptionKey = QStringLiteral("QmBillData_AuditAgain");
            v.auditEnabled = in.acAuditing2;
        } else {
            v.auditEnabled = false;
        }
    } else {
        v.auditTag = 0;
        v.auditEnabled = in.acAuditing;
    }

    // The first rule that applies: a void bill reads void even when audited.
    v.labelColor = billcolor::Green;
    if (in.isNew) {
        v.labelKey = QStringLiteral("QmBillData_StateNewBill");
    } else if (!voidBy.isEmpty()) {
        v.labelKey = QStringLiteral("QmBillData_StateInvalid");
        v.labelColor = billcolor::Red;
    } else if (!a1.isEmpty() && !a2.isEmpty()) {
        v.labelKey = QStringLiteral("QmBillData_Audit03");
    } else if (!a1.isEmpty() && in.repeatedEnable) {
        v.labelKey = QStringLiteral("QmBillData_Audit02");
        v.labelColor = billcolor::Blue;
    } else if (!a1.isEmpty()) {
        v.labelKey = QStringLiteral("QmBillData_Audit01");
    } else if (ok && in.isOkLevel >= 1) {
        v.labelKey = QStringLiteral("QmBillData_StateDone");
    } else if (ok) {
        // Done with isOkLevel below 1: the label shows no text and the colour stays green.
        v.labelKey.clear();
    } else if (in.fCalcIsOk) {
        v.labelKey = QStringLiteral("QmBillData_StateDraft");
    }
    return v;
}

QString BillBrowseStateWhere(const QString &alias, bool hasIsAuditing, bool fCalcVoid, int stateKey,
                             bool rgViewBillAuditing)
{
    QStringList parts;
    // bbAll and bbVoid add no audit condition. With alias B, bbAudited gives B.IsAuditing=1.
    if (!rgViewBillAuditing && hasIsAuditing) {
        if (stateKey == bbNotAudited || stateKey == bbAudited)
            parts << QStringLiteral("%1.%2=%3").arg(alias, QStringLiteral("IsAuditing")).arg(stateKey);
        else if (stateKey == bbWaitSecond)
            parts << alias + QStringLiteral(".") + QStringLiteral("IsAuditing") + QStringLiteral("=1 and AssessorBh2 =''");
    }
    // Void bills are listed only under their own choice.
    if (fCalcVoid)
        parts << (stateKey == bbVoid ? QStringLiteral("UserVoid<>''") : QStringLiteral("UserVoid=''"));
    return parts.join(QStringLiteral(" and "));
}

bool BillBrowseLimitRange(double &begin, double &end, double serverDay, int limitDays)
{
    if (limitDays <= 0)
        return false;
    const double today = std::floor(serverDay);
    if (begin >= today - limitDays)
        return false;
    // With serverDay 45000.6 and a limit of 30, a begin of 44960 becomes 44970, while 44970 itself
    // passes unchanged. A begin of 0 is clamped too.
    begin = today - limitDays;
    end = today + 1 - 1.0 / 86400;
    return true;
}

BillDateWindowError BillDateWindowCheck(double serverDay, double billDay, int minDays, int maxDays)
{
    BillDateWindowError e;
    const double D = std::floor(serverDay);
    const double B = std::floor(billDay);
    // With server day 100 and minDays 3, bill day 97 fails and date2 is 98, the earliest day
    // accepted. With maxDays 3, bill day 103 fails and 102 is the latest. A limit of 0 or less
    // switches its side off.
    if (minDays > 0 && D - B >= minDays) {
        e.key = QStringLiteral("QmBillData_Hint11");
        e.date1 = D;
        e.date2 = D - minDays + 1;
    } else if (maxDays > 0 && B - D >= maxDays) {
        e.key = QStringLiteral("QmBillData_Hint10");
        e.date1 = D;
        e.date2 = D + maxDays - 1;
    }
    return e;
}

TaxColumns TaxColumnsOf(int taxType)
{
    if (taxType == 0 || taxType == 1)
        return TaxColumns::Hide;
    if (taxType == 2 || taxType == 3)
        return TaxColumns::Show;
    return TaxColumns::Keep;
}

QString WarehouseTreeAliasOf(const QString &formName)
{
    static const struct
    {
        const char *form;
        const char *alias;
    } rows[] = {
        {"BillPDBill", "CKTYPE8"},
        {"BillPSReinforce", "CkTypeBillPSReinforce"},
        {"BillPSRequisition", "CkTypeBillPSReinforceTh"},
        {"BillPSReinforceTh", "CkTypeBillPSReinforceTh"},
        {"BillPSDepute", "CkTypeBillPSDepute"},
        {"BillPSDepure", "CkTypeBillPSDepure"},
    };
    // Names match whatever their case; a form that is not in the table gets CkType0.
    for (const auto &r : rows)
        if (formName.compare(QLatin1String(r.form), Qt::CaseInsensitive) == 0)
            return QLatin1String(r.alias);
    return QStringLiteral("CkType0");
}
