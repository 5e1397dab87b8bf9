/*
 * Connects the core user data with tExerciseSetupV6: core makes setups through the installed
 * MakeUserSetup, and UserExerciseSetup hands out the user's object, which the user keeps owning.
 */
#include "setups/usersetup.h"

#include <memory>

#include "core/users.h"

namespace {

std::unique_ptr<IUserExerciseSetup> MakeUserSetup(ISongDatabase* database)
{
    return std::make_unique<tExerciseSetupV6>(database);
}

}  // namespace

namespace DataAxs {

void InstallUserExerciseSetups() { ExSetupBridge::SetMaker(&MakeUserSetup); }

tExerciseSetupV6* UserExerciseSetup(tBaseUser& user, ISongDatabase* database)
{
    user.EnsureExerciseSetup(database);
    return dynamic_cast<tExerciseSetupV6*>(user.ExerciseSetup.get());
}

}  // namespace DataAxs
