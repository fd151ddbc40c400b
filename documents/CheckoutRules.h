#pragma once

// The settlement window's money rules without a window: which accounts it
// offers, what an amount typed on a line does, and what is still due. All
// amounts are rounded to the cent through their decimal text.
namespace checkout {

// What the bill's header has, which switches accounts on.
struct HeaderFeatures {
    bool hasFkLos = false;
    bool hasAdvanceDec = false;
    bool hasSubDec = false;
    bool purchase = false;  // header alias beginning with "JH"
};

// Money accounts offered in the pick list and filled automatically.
bool IsPickMoneyAccount(int accType);
bool OffersAccount(int accType, const HeaderFeatures &header);
// Amounts that only their payment flow may set.
bool AmountReadOnly(int accType);
// The header field that mirrors a line of that type; nullptr for none.
const char *MirrorField(int accType);

// The amount due: the bill total less what others settled, discounted or
// returned (for a posted bill, less its own stored settlement).
struct DueInput {
    double jehssum = 0;
    bool posted = false;
    double storedJEFK = 0;
    double storedFkJEPay = 0;
    bool advanceShown = false;
    double storedFkAdvance = 0;
    bool hasFkLos = false;
    double storedJELosSUM = 0;
    double storedFkLos = 0;
    double jeth = 0;
};
double AmountDue(const DueInput &in);

enum class AmountError { None, OverOpen, LosLimit, LosOverOpen, AdvanceOver };

struct AmountCheck {
    double value = 0;          // the amount typed
    double remaining = 0;      // open amount plus what this line covers now
    bool isOrder = false;
    bool accountGivesChange = false;
    double autoAdvance = 100;  // an excess this large is kept as advance
    double currentAdvance = 0;
    bool advanceShown = false;
    int accType = 0;
    double losLimit = 0;       // the user's discount limit, 0 none
    double availableAdvance = 0;
};
struct AmountResult {
    AmountError error = AmountError::None;
    double back = 0;           // change on this line
    bool setAdvance = false;
    double advance = 0;        // the header's advance when setAdvance
};
AmountResult CheckAmount(const AmountCheck &in);

}  // namespace checkout
