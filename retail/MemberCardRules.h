#pragma once
// The member card window's rules that stand apart from its widgets: the card
// types in use, the default type, the account of a type, the top-up gift,
// the top-up limit and when a member's own data is locked.

#include <QStringList>

// The codes of the card types in use, in their order.
QStringList MemberCardTypes();
// The code of the in-use type marked default; empty when none.
QString DefaultMemberCardType();
// The name of the first settlement account of the type; empty when none.
QString AccountNameOfType(int AccType);
// The largest gift of the tiers whose threshold is at or below Amount; 0
// for an amount of 0 or less or when no tier applies.
double TopUpGift(double Amount);

// A limit of 0 or less is no limit.
bool TopUpOverLimit(double Amount, double Limit);
// A card whose issue date is the empty date 1900-01-01 (or none) is not
// handed out yet.
bool IsNotIssued(double VIPOut);
// Days plus a number of calendar months, the day of the month kept where
// the month has it.
double AddMonthsToDays(double Days, int Months);
// The member's own data is read-only without the right to edit it, for a
// card issued by another shop than the operator's, and in the top-up and
// points modes.
bool MemberDataLocked(bool acVIPOut, bool Issued, const QString &Shop, const QString &OperatorShop, bool TransactionMode);
