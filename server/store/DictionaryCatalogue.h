#pragma once

struct sqlite3;

namespace sql {

// Fills the data dictionary's catalogue of an account set from its own data
// sets: each data set's SELECT names the tables and views it reads (kept as
// its source tables where it lists none), and each of them is catalogued with
// its columns as the file declares them, captioned as the data sets already
// caption them. Rows that are there already are left as they are.
void fillDictionaryCatalogue(sqlite3 *db);

}  // namespace sql
