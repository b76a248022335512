#pragma once
// A set of fields written as a list in a test's table.
#include "settings/Settings.h"

#include <initializer_list>

inline FieldSet fields(std::initializer_list<FieldId> ids) {
    FieldSet set;
    for (FieldId id : ids)
        set.set(Index(id));
    return set;
}
