#pragma once

#include <QColor>
#include <QString>
#include <QVariantList>

// The rules of the bill window that need no window: what the state label and
// the audit button show, the browse page's state and void conditions, its
// age limit, and the bill-date window of a save. The window feeds them the
// saved values of the header and shows what they answer.

struct BillStateInput
{
    bool isNew = false;          // the header is an unsaved new row
    bool hasAssessor = false;    // the header has AssessorBh
    QString assessor1, assessor2;
    bool fCalcVoid = false;
    QString userVoid;
    bool fCalcIsOk = false;
    bool isOk = false;
    int isOkLevel = 0;           // the bill kind's BillOkLevel
    bool repeatedEnable = false; // option "QmRepeatedEnable"
    bool acAuditing = false;
    bool acAuditing2 = false;
};

struct BillStateView
{
    QString labelKey;  // message key of the state label; '' shows no text
    QColor labelColor;
    QString auditCaptionKey;
    int auditTag = 0;  // 1: the button gives the second audit
    bool auditEnabled = false;
};

BillStateView BillStateOf(const BillStateInput &in);

namespace billcolor {
inline const QColor Green = QColor(0, 128, 0);
inline const QColor Red = QColor(255, 0, 0);
inline const QColor Blue = QColor(0, 0, 255);
// 12632256: the grey of a bill without quantity.
inline const QColor Grey = QColor(0xC0, 0xC0, 0xC0);
}  // namespace billcolor

// The browse page's state choice, as its combo stores it.
enum BillBrowseState { bbAll = -1, bbNotAudited = 0, bbAudited = 1, bbWaitSecond = 2, bbVoid = 5 };

// The extra WHERE text of the state choice and the void feature, joined
// with " and " (steps 8 and 9 of the browse conditions).
QString BillBrowseStateWhere(const QString &alias, bool hasIsAuditing, bool fCalcVoid, int stateKey,
                             bool rgViewBillAuditing);

// The browse range after the user's age limit: begin and end as days (0:
// none). With a limit N>0 and a begin earlier than today-N the range
// becomes today-N .. today 23:59:59 and the answer is true (the caller
// shows the notice).
bool BillBrowseLimitRange(double &begin, double &end, double serverDay, int limitDays);

// The bill-date window of a save: the message key and its arguments when the
// bill date lies outside the window of "BillNDateMin"/"BillNDateMax" around
// the server's day, else an empty key. Days are whole days since 1899-12-30.
struct BillDateWindowError
{
    QString key;
    double date1 = 0;
    double date2 = 0;
};
BillDateWindowError BillDateWindowCheck(double serverDay, double billDay, int minDays, int maxDays);

// The tax columns a tax type shows (2, 3) or hides (0, 1); other types leave
// them as they are.
enum class TaxColumns { Show, Hide, Keep };
TaxColumns TaxColumnsOf(int taxType);

// The warehouse tree alias of the warehouse button by form name.
QString WarehouseTreeAliasOf(const QString &formName);
