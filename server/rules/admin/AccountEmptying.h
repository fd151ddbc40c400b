#pragma once

namespace sql {

struct ProcContext;

// Runs the emptying the data management window asked for in this
// transaction, if it asked.
void emptyAccountSetOnRequest(ProcContext &cx);

}  // namespace sql
