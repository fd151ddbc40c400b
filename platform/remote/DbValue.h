#pragma once
// Values between the messages and the datasets. Client and server convert
// through these alone, so a type added to either side is mapped once.

#include "platform/db/Variant.h"
#include "platform/remote/RemoteValue.h"

#include <vector>

namespace remote {

// A dataset value as the message value of its wire type.
Value toWire(const db::Variant &v);
// A message value as a dataset value: a Variant is unwrapped, an enum gives
// its name and a struct its "Value" field. Anything else that cannot be a
// field value (an array, a struct without "Value") is a server error.
db::Variant fromWire(const Value &v);

// The parameters of a provider call: an array of Variants, one per ":Pn"
// marker in order. NULL reads as no parameters.
Value toWireParams(const std::vector<db::Variant> &values);
std::vector<db::Variant> fromWireParams(const Value &v);

} // namespace remote
