#pragma once

// The program over the Qt windows and the exercise engine's kernel.

#include <string>
#include <vector>

#include "shell/programsteps.h"

// ProgramMain with the real kernel; returns the exit status. The observer,
// when given, sees each step after the forms begin and end.
int RunCantorixProgram(const std::vector<std::string>& files, tProgramSteps::tStepObserver observer = {});
