#pragma once

// The program over the Qt windows and the exercise engine's kernel.

#include <memory>
#include <string>
#include <vector>

#include "shell/programsteps.h"

// ProgramMain with the real kernel; returns the exit status. The observers,
// when given, see each step after the forms and each step before them begin
// and end.
int RunCantorixProgram(const std::vector<std::string>& files, tProgramSteps::tStepObserver observer = {},
                       tProgramSteps::tStartStepObserver startObserver = {});

// The windows the installed program opens besides the kernel's: the language
// targets, the online service's progress windows, the file chooser, tuner
// and wizard forms. Made after the dialog host; what they replaced comes back
// when this goes.
class tProgramForms {
public:
    tProgramForms();
    ~tProgramForms();
    tProgramForms(const tProgramForms&) = delete;
    tProgramForms& operator=(const tProgramForms&) = delete;

private:
    struct tState;
    std::unique_ptr<tState> m_state;
};
