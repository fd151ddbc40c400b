#pragma once

#include <QString>
#include <vector>

// The sales delivery's own rules without a window: what its save checks,
// points, promotion discount and header totals compute from the values the
// form reads. Amounts come back rounded to the cent, through the decimal
// text of the value, so that no total carries binary noise.
namespace xs {

// The variants of the one form class are told apart by the end of the form
// name, without regard to case.
bool NameEndsWith(const QString &formName, const char *suffix);
bool IsDepute(const QString &formName);   // consignment delivery
bool IsDepure(const QString &formName);   // consignment return
bool IsDepay(const QString &formName);    // consignment settlement
// The names that settle or return consignments link to earlier deliveries
// instead of orders and picking bills.
bool LinksToSalesBill(const QString &formName);
// Deliveries and returns on consignment are done once their goods are settled.
bool ShowsSettledState(const QString &formName);

// Points earned by an amount: whole steps of JfJeWhen (1 when 0), each worth JfAddStep.
double PointsEarned(double amount, double jfJeWhen, double jfAddStep);

struct PromotionTier {
    double zk = 0;
    double qty = 0;
    double amount = 0;
};
// The discount of the first tier (in ascending discount) that the bill reaches; 0 when none.
double PromotionDiscount(std::vector<PromotionTier> tiers, double billQty, double billAmount);

// Whether today's quantity with this bill goes over the daily cap (0: no cap).
bool DayCapExceeded(int cap, double soldToday, double thisBill);

// What this bill adds to the customer's debt in the credit check.
struct CreditShareInput {
    bool headerNew = false;
    bool headerChanged = false;
    double jewf = 0;
    double storedJewf = 0;
    bool sameCustomer = false;
};
double CreditShare(const CreditShareInput &in);

struct CreditRow {
    QString name;
    double qcyfje = 0;    // opening receivable
    double due = 0;       // receivable of sales
    double advance = 0;   // advance not yet offset
    double dueSum = 0;
    double dueMax = 0;
};
bool CreditAsks(const CreditRow &row, double share);
// The question of the authorisation box, one fact per line.
QString CreditText(const CreditRow &row, double share);

// The line serial written after a save: the bill number and the last three
// digits of "00" followed by the record number.
QString LineSerialNo(const QString &billNo, int recNo);

// The header's received, discount and open amounts from its settlement fields.
struct HeaderMoney {
    double jehssum = 0;
    double jeth = 0;
    double fkJEPay = 0;
    double fkAdvance = 0;
    double fkLos = 0;
    double fkAdvanceDec = 0;
    double fkVip = 0;
    bool hasVip = false;
    bool isNew = true;
    // Stored values of a saved header.
    double oldJEFK = 0;
    double oldFkJEPay = 0;
    double oldFkAdvance = 0;
    bool oldLosSumNull = true;
    double oldJELosSUM = 0;
    double oldFkLos = 0;
};
struct HeaderTotals {
    double jefk = 0;
    double jeLosSum = 0;
    double jewf = 0;
};
HeaderTotals HeaderSettlement(const HeaderMoney &m);

}  // namespace xs
