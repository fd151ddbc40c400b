// The bill window's rules without a window: state label and audit button,
// the browse page's state conditions and age limit, the save's date window,
// the tax columns and the warehouse tree by form.

#include "documents/QmBillState.h"

#include "BillTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Calls the bill rules with hand-made inputs and compares the labels, colours, SQL conditions,
// dates and aliases they return. Most tests keep their cases in a local table and walk it in a
// loop, so a new rule usually needs just one more row. For the state rules, saved() builds a
// common starting input and a test changes single fields on its copy before the copy enters the
// table. No state passes from one test to the next.
struct StateCase
{
    const char *what;
    BillStateInput in;
    const char *label;
    QColor color;
    const char *audit;
    int tag;
    bool enabled;
};

// Turns on the three field flags (hasAssessor, fCalcVoid, fCalcIsOk) and the first audit right,
// and leaves the second right off. A case that needs something else must change the returned copy,
// as the test below does for a new bill, a missing posting flag and the second right.
BillStateInput saved(const char *a1, const char *a2, const char *voidBy, bool ok, int level = 0, bool repeated = false)
{
    BillStateInput in;
    in.hasAssessor = true;
    in.assessor1 = QString::fromLatin1(a1);
    in.assessor2 = QString::fromLatin1(a2);
    in.fCalcVoid = true;
    in.userVoid = QString::fromLatin1(voidBy);
    in.fCalcIsOk = true;
    in.isOk = ok;
    in.isOkLevel = level;
    in.repeatedEnable = repeated;
    in.acAuditing = true;
    in.acAuditing2 = false;
    return in;
}

TEST(BillStateRules, LabelAndAuditButtonFollowTheSavedValues)
{
    // Posted like the "posted" case, whose label is empty, so the label for a new bill shows that
    // isNew is decided before the posting state.
    BillStateInput fresh = saved("", "", "", true);
    fresh.isNew = true;
    // Differs from the "draft" case only in fCalcIsOk. Without that flag isOk = false must not
    // yield the draft label.
    BillStateInput noFlag = saved("", "", "", false);
    noFlag.fCalcIsOk = false;
    BillStateInput secondRight = saved("SYSTEM", "", "", true, 0, true);
    secondRight.acAuditing2 = true;
    // The rows also fix the precedence. Void wins over audited, and an audited bill reads as
    // audited although it is posted too. With repeated auditing, one assessor gives Audit02 with
    // tag 1 and the AuditAgain caption, and a second assessor brings tag 0 and the plain caption
    // back. That waiting state is enabled by acAuditing2 alone: acAuditing is true in both of its
    // rows, yet only secondRight expects an enabled button.
    const StateCase cases[] = {
        {"new bill", fresh, "QmBillData_StateNewBill", billcolor::Green, "QmBillData_AuditBill", 0, true},
        {"void and audited reads void", saved("SYSTEM", "", "SYSTEM", false), "QmBillData_StateInvalid", billcolor::Red,
         "QmBillData_AuditBill", 0, false},
        {"audited twice", saved("SYSTEM", "0001", "", true, 0, true), "QmBillData_Audit03", billcolor::Green,
         "QmBillData_AuditBill", 0, false},
        {"audited, second audit waits", saved("SYSTEM", "", "", true, 0, true), "QmBillData_Audit02", billcolor::Blue,
         "QmBillData_AuditAgain", 1, false},
        {"second audit with its right", secondRight, "QmBillData_Audit02", billcolor::Blue, "QmBillData_AuditAgain", 1, true},
        {"audited once", saved("SYSTEM", "", "", true), "QmBillData_Audit01", billcolor::Green, "QmBillData_AuditBill", 0,
         false},
        {"posted, kind with audit level", saved("", "", "", true, 1), "QmBillData_StateDone", billcolor::Green,
         "QmBillData_AuditBill", 0, true},
        {"posted", saved("", "", "", true), "", billcolor::Green, "QmBillData_AuditBill", 0, true},
        {"draft", saved("", "", "", false), "QmBillData_StateDraft", billcolor::Green, "QmBillData_AuditBill", 0, true},
        {"no posting flag", noFlag, "", billcolor::Green, "QmBillData_AuditBill", 0, true},
    };
    for (const StateCase &c : cases) {
        SCOPED_TRACE(c.what);
        const BillStateView v = BillStateOf(c.in);
        EXPECT_EQ(v.labelKey, QString::fromLatin1(c.label));
        EXPECT_EQ(v.labelColor, c.color);
        EXPECT_EQ(v.auditCaptionKey, QString::fromLatin1(c.audit));
        EXPECT_EQ(v.auditTag, c.tag);
        EXPECT_EQ(v.auditEnabled, c.enabled);
    }
}

TEST(BillStateRules, BrowseStateConditions)
{
    struct Case
    {
        int key;
        bool hasIsAuditing, fCalcVoid, rgViewBillAuditing;
        // The expected SQL is compared character by character, including the blank before ='' in
        // the AssessorBh2 condition. The void condition appears only with fCalcVoid. Without
        // hasIsAuditing the audited key gives no condition at all, and with rgViewBillAuditing the
        // same key is ignored and only the void condition is left.
        const char *where;
    } cases[] = {
        {bbAll, true, true, false, "UserVoid=''"},
        {bbNotAudited, true, true, false, "JH.IsAuditing=0 and UserVoid=''"},
        {bbAudited, true, false, false, "JH.IsAuditing=1"},
        {bbWaitSecond, true, false, false, "JH.IsAuditing=1 and AssessorBh2 =''"},
        {bbVoid, true, true, false, "UserVoid<>''"},
        {bbAudited, false, false, false, ""},
        {bbAudited, true, true, true, "UserVoid=''"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(BillBrowseStateWhere(QStringLiteral("JH"), c.hasIsAuditing, c.fCalcVoid, c.key, c.rgViewBillAuditing),
                  QString::fromLatin1(c.where));
    }
}

TEST(BillStateRules, AgeLimitCutsTheRangeToTheLastDays)
{
    // Dates are day numbers: the whole part is the day, the fraction the time of day.
    const double today = 46000;
    double begin = today - 30, end = today;
    // At 46000.4 with a limit of 7 days, begin moves from 45970 to 45993. The time of day in the
    // third argument does not shift it, and end is stretched to the last second of today.
    EXPECT_TRUE(BillBrowseLimitRange(begin, end, today + 0.4, 7));
    EXPECT_EQ(begin, today - 7);
    EXPECT_NEAR(end, today + 1 - 1.0 / 86400, 1e-9);
    // 45997 already lies within the 7 days, so the function returns false and leaves begin alone.
    begin = today - 3;
    end = today;
    EXPECT_FALSE(BillBrowseLimitRange(begin, end, today, 7));
    EXPECT_EQ(begin, today - 3);
    // A limit of 0 means no limit, so even 300 days back is not cut.
    begin = today - 300;
    EXPECT_FALSE(BillBrowseLimitRange(begin, end, today, 0));
}

TEST(BillStateRules, DateWindowOfASave)
{
    const double D = 46000;
    struct Case
    {
        double bill;
        int min, max;
        const char *key;
        // Today counts as one of the days. With min = 3 the earliest bill day is D - 2, and with
        // max = 2 the latest is D + 1. D - 3 + 0.9 fails like D - 3 because the bill's time of day
        // is dropped. A limit of 0 switches its side off, which lets D - 400 pass. On an error d1
        // is today and d2 the last day still allowed.
        double d1, d2;
    } cases[] = {
        {D - 2, 3, 0, "", 0, 0},
        {D - 3, 3, 0, "QmBillData_Hint11", D, D - 2},
        {D - 3 + 0.9, 3, 0, "QmBillData_Hint11", D, D - 2},
        {D + 1, 0, 2, "", 0, 0},
        {D + 2, 0, 2, "QmBillData_Hint10", D, D + 1},
        {D - 400, 0, 0, "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bill - D);
        // The current time is passed as noon, while date1 is expected as the whole day D.
        const BillDateWindowError e = BillDateWindowCheck(D + 0.5, c.bill, c.min, c.max);
        EXPECT_EQ(e.key, QString::fromLatin1(c.key));
        if (!e.key.isEmpty()) {
            EXPECT_EQ(e.date1, c.d1);
            EXPECT_EQ(e.date2, c.d2);
        }
    }
}

TEST(BillStateRules, TaxColumnsAndWarehouseTrees)
{
    EXPECT_EQ(TaxColumnsOf(0), TaxColumns::Hide);
    EXPECT_EQ(TaxColumnsOf(1), TaxColumns::Hide);
    EXPECT_EQ(TaxColumnsOf(2), TaxColumns::Show);
    EXPECT_EQ(TaxColumnsOf(3), TaxColumns::Show);
    // A value outside the known ones must give Keep, neither showing nor hiding the columns.
    EXPECT_EQ(TaxColumnsOf(7), TaxColumns::Keep);
    // The form name is matched without regard to case. BillPSDepute and BillPSDepure differ in one
    // letter and have separate aliases, so neither spelling may be adjusted to the other.
    // BillPSRequisition shares the alias of BillPSReinforceTh.
    const std::pair<const char *, const char *> trees[] = {
        {"BillPDBill", "CKTYPE8"},
        {"billpdbill", "CKTYPE8"},
        {"BillPSReinforce", "CkTypeBillPSReinforce"},
        {"BillPSRequisition", "CkTypeBillPSReinforceTh"},
        {"BillPSReinforceTh", "CkTypeBillPSReinforceTh"},
        {"BillPSDepute", "CkTypeBillPSDepute"},
        {"BillPSDepure", "CkTypeBillPSDepure"},
        {"BillJH", "CkType0"},
    };
    for (const auto &[form, alias] : trees)
        EXPECT_EQ(WarehouseTreeAliasOf(QLatin1String(form)), QLatin1String(alias)) << form;
}

}  // namespace
