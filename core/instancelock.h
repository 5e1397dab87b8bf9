#pragma once

// One running copy of the program per shared data folder. The copy that
// runs on a folder holds the lock file "ProgramInstance.lock" in it: an
// advisory file lock that the system drops when the process ends, so a file
// left behind by a copy that crashed counts as free, and the process id and
// computer name written into the file name the holder in the warning. Where
// the file system has no such locks, the written process is looked up
// instead. Other parts that must not run twice on one folder (the results
// journal, say) can ask ProgramLock() whether this process holds it.
// Main thread.

#include <string>

namespace InstanceLock {

inline constexpr const char* kFileName = "ProgramInstance.lock";

// The copy named in the lock file.
struct tHolder {
    long pid = 0;
    std::string host;   // the computer it runs on
};

class tProgramInstanceLock {
public:
    enum class tState {
        Held,          // this process holds the folder
        HeldByOther,   // another running copy holds it; Holder() names it
        Unavailable,   // the lock file cannot be made (a read-only folder, say)
    };

    // Tries to take the lock of the folder (ending in "/").
    explicit tProgramInstanceLock(const std::string& folder);
    ~tProgramInstanceLock();   // gives the folder back
    tProgramInstanceLock(const tProgramInstanceLock&) = delete;
    tProgramInstanceLock& operator=(const tProgramInstanceLock&) = delete;

    tState State() const { return m_state; }
    bool HeldHere() const { return m_state == tState::Held; }
    const tHolder& Holder() const { return m_holder; }
    const std::string& Path() const { return m_path; }

private:
    bool TakeByProcessId();
    void WriteOwn();

    std::string m_path;
    int m_fd = -1;
    tState m_state = tState::Unavailable;
    tHolder m_holder;
};

// This computer's name, as written into the lock file.
std::string HostName();
// The holder a lock file's text names; pid 0 when it names none.
tHolder ParseHolder(const std::string& text);

// The program's own lock while it runs; nullptr when it took none.
tProgramInstanceLock* ProgramLock();
void SetProgramLock(tProgramInstanceLock* lock);

}  // namespace InstanceLock
