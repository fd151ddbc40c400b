#pragma once

// The query library's windows by class name, and the openers the layers
// below it call: the query windows by data-set name, the condition dialog of
// the bill and list windows and the quick-search settings of the search label.
void RegisterQueryForms();
void UnregisterQueryForms();
