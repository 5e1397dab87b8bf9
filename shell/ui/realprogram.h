#pragma once

// The program over the Qt windows and the exercise engine's kernel.

#include <string>
#include <vector>

// ProgramMain with the real kernel; returns the exit status.
int RunCantorixProgram(const std::vector<std::string>& files);
