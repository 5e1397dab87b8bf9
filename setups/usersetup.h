#pragma once

// The users' exercise setups: installs the maker through which the user
// data (core) makes a tExerciseSetupV6 for a user, and reaches a user's
// setup as that type. Main thread only.

#include "setups/exsetups.h"

class tBaseUser;

namespace DataAxs {

// Called at start-up (and by tests) before the first user profile is read.
void InstallUserExerciseSetups();
// The user's setup, made and loaded first when missing (EnsureExerciseSetup);
// nullptr when no maker is installed or the setup is of another kind.
tExerciseSetupV6* UserExerciseSetup(tBaseUser& user, ISongDatabase* database);

}  // namespace DataAxs
