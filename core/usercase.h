#pragma once

// Locale-aware case mapping of user names, cloud names and course paths
// (full Unicode, so "straße" upper-cases to "STRASSE"). Any thread.

#include <string>
#include <string_view>

namespace UserCase {

std::string Upper(std::string_view text);
std::string Lower(std::string_view text);

}  // namespace UserCase
