#pragma once
// A column's value as the data sets' null-safe reader gives it: a NULL text,
// number or bit reads '', 0 or False, other NULLs stay NULL. Values copied
// from one row to another go through it, so that a NULL read from a left
// join or a new row lands as the blank the tables keep.

#include "core/QmDataSetSupport.h"
#include "platform/db/FieldHandle.h"

inline db::Variant orZero(const fields::Handle &h)
{
    return h.isNull() ? qmdata::ZeroOfType(h->dataType()) : h.value();
}
