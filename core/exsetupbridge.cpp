/*
 * Keeps one function pointer that decides which setup object MakeSetup creates, with null meaning
 * none is made.
 */
#include "core/exsetupbridge.h"

namespace {

ExSetupBridge::tMaker g_maker = nullptr;

}  // namespace

namespace ExSetupBridge {

tMaker Maker() { return g_maker; }

void SetMaker(tMaker maker) { g_maker = maker; }

std::unique_ptr<IUserExerciseSetup> MakeSetup(ISongDatabase* database)
{
    return g_maker ? g_maker(database) : nullptr;
}

}  // namespace ExSetupBridge
