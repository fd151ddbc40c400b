#pragma once

class TDataSetQm;
class TDBComboBoxQm;
class TQmSession;

// The delivery addresses of a sales bill's customer: the list behind the
// header's address combo and the contacts an address chosen there brings.
// The delivery, the sales order and the sales return share them.
namespace customeraddr {

// The customer's addresses into the combo, each its code and its address
// padded to their columns, keyed by code; the header's address stays chosen.
// Nothing for a user who may not see customers' contacts.
void Load(TDBComboBoxQm *combo, const TDataSetQm &header, const TQmSession &session);

// The address chosen in the combo: the header's AddrBh, and its address and
// contacts (no code: the customer's own).
void Take(TDBComboBoxQm *combo, TDataSetQm &header);

}  // namespace customeraddr
