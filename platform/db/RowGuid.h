#pragma once

#include <QString>

namespace db {

// The GUID of a new row: `{XXXXXXXX-XXXX-7XXX-YXXX-XXXXXXXXXXXX}` in capitals,
// a time-ordered UUID (version 7: the milliseconds since 1970, a counter,
// then 62 random bits). Rows made one after another take GUIDs in their order,
// so that each goes in at the end of the indexes that hold them instead of
// at a random page of each: a random GUID per row made a 100,000-row import
// spend most of its time splitting index pages. Within a process they only
// grow, even from one millisecond to the next or when the clock steps back.
// Unique as random ones are, but not unguessable: never a secret or a token.
QString newRowGuid();

// The same, written into `text` (38 characters, no terminating zero).
void writeRowGuid(char *text);

}  // namespace db
