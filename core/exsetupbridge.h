#pragma once

// A user's exercise setup as the user data sees it. The setup object itself
// (tExerciseSetupV6) lives in setups, above core and music; that
// library installs the maker at start-up (InstallUserExerciseSetups). With
// no maker installed a profile keeps its setup as the Base64 text it read.
// Main thread only.

#include <memory>
#include <string>

class ISongDatabase;   // declared by setups; only passed through here

class IUserExerciseSetup {
public:
    virtual ~IUserExerciseSetup() = default;
    // The stream form of the setups in Base64 (76-character lines).
    virtual void SaveToBase64(std::string& text) = 0;
    // False for text that is no setup stream; the setups then stay as they were.
    virtual bool LoadFromBase64(const std::string& text) = 0;
};

namespace ExSetupBridge {

using tMaker = std::unique_ptr<IUserExerciseSetup> (*)(ISongDatabase* database);

// The installed maker, or nullptr.
tMaker Maker();
void SetMaker(tMaker maker);
// A new setup linked to the song database (may be nullptr); nullptr when no
// maker is installed.
std::unique_ptr<IUserExerciseSetup> MakeSetup(ISongDatabase* database);

// Installs a maker for one test and puts the previous one back.
class ScopedMaker {
public:
    explicit ScopedMaker(tMaker maker) : m_previous(Maker()) { SetMaker(maker); }
    ~ScopedMaker() { SetMaker(m_previous); }
    ScopedMaker(const ScopedMaker&) = delete;
    ScopedMaker& operator=(const ScopedMaker&) = delete;

private:
    tMaker m_previous;
};

}  // namespace ExSetupBridge
