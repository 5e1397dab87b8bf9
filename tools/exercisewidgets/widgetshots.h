#pragma once

// The writers of cx_exercise_widgets: each renders some widgets offscreen
// into PNG files in a folder and answers whether every file was written.

#include <string>
#include <vector>

namespace WidgetShots {

using tWriter = bool (*)(const std::string& folder);

// Writers registered by the shot files (static registration).
std::vector<tWriter>& Writers();

struct tRegister {
    explicit tRegister(tWriter writer) { Writers().push_back(writer); }
};

}  // namespace WidgetShots
