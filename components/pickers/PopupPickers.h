#pragma once

#include <QString>

// Frees every shared pop-up picker (category trees, batches, units, memo,
// calendar, check list): the change of operator and the end of a session,
// after which their datasets would read through a connection that is gone.
void FreePopupPickers();
