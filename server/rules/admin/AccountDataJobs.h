#pragma once

#include "platform/db/DataPacket.h"

#include <vector>

namespace sql {

struct ProcContext;

// Closes off the account set at the end of a closed period: the bills before
// it go, what they moved becomes the openings.
void closeOffAccountSet(ProcContext &cx, const std::vector<db::Variant> &args);

// Runs the emptying the data management window asked for in this
// transaction, if it asked.
void emptyAccountSetOnRequest(ProcContext &cx);

}  // namespace sql
