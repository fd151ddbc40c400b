#pragma once

#include <QString>

namespace db {
class DataSet;
class Variant;
}
class TQmModulePower;

// The rights rows of one user and module (PowerID, IsChecked,
// PowerReadOnlyMx) into a bill's rights object. A few rows are named apart
// from the flag they set (acRptEdit, acReAuditing), one is kept only by
// users who are not restricted to branches, and two have the inverted
// sense: a checked acPriceEdit takes price editing away, and acBillViewOther
// restricts the browse page to the user's own bills.
void BillPowerFromRows(TQmModulePower &Power, db::DataSet &Rows, int RgCkType);

// Whether a bill may be edited, from what the form knows of it and of the
// user. Dates are day numbers (0 or less: none).
struct TBillReadOnlyInput
{
    // The header is a saved row (unchanged or changed), not a new one.
    bool Saved = false;
    // The bill's maker is the logged-in user.
    bool OwnBill = false;
    bool acBillEditSelf = false;
    bool acBillEditOther = false;
    double AccountDateMax = 0;
    double NDate = 0;
    QString MasterAlias;
    // The header has IsAuditing, and its stored value.
    bool HasAuditing = false;
    bool StoredAuditing = false;
    bool CalcVoid = false;
    QString UserVoid;
    // Warehouse restriction of the user (';'-list of prefixes) and its kind.
    QString RgCkbh1;
    int RgCkType = 0;
    bool HasCkbh = false;
    QString Ckbh;
    QString FormName;
    QString ItemBh;
};

bool BillReadOnly(const TBillReadOnlyInput &In);

// The warehouse whose stock the panel shows for a line ('' all).
struct TBillInvenInput
{
    QString FormName;
    QString Ckbhto;
    bool LinesHaveCkbh = false;
    QString LineCkbh;
    bool RgViewAllInven = false;
    bool HasStockGrid = false;
    bool StockCurrChecked = false;
};

QString BillInvenWarehouse(const TBillInvenInput &In);

// The days within which a user may change the money of a receipt
// (UserInfo.BillXSPayEditDays; 0: no limit, also for an account set without
// the column).
int ReceiptEditDays(const QString &userId);
// A stored receipt is past Days (above 0) once today, by the server's
// clock, minus the day it is stored as dated reaches them.
bool ReceiptEditDaysOver(int days, const db::Variant &storedNDate);
