#pragma once

// Names of a service table's members that nothing has connected, for the
// program-wiring check: an empty std::function or a null pointer is unset.

#include <string>
#include <vector>

using tUnsetNames = std::vector<std::string>;

// Adds "table.member" to names when member is unset.
template <class T>
void NoteUnset(tUnsetNames& names, const char* table, const char* member, const T& value)
{
    if (!value)
        names.push_back(std::string(table) + "." + member);
}
