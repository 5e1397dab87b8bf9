#pragma once

// System commands, always started as an argument vector through a runner:
// no shell ever sees a path, an address or a text, so quotes, "$" or ";"
// in them are passed on unchanged. Tests install a RecordingRunner.

#include <string>
#include <vector>

namespace ShellCmd {

struct RunResult {
    bool started = false;   // the program could be started
    int exitStatus = -1;    // its exit status; -1 when not started or killed by a signal
};

class ICommandRunner {
public:
    virtual ~ICommandRunner() = default;
    // Starts argv[0] (looked up in PATH) with the rest as its arguments and
    // waits for it to end. Main thread.
    virtual RunResult Run(const std::vector<std::string>& argv) = 0;
};

// The installed runner; the real one (posix_spawnp, waitpid) by default.
ICommandRunner& Runner();

class ScopedRunner {
public:
    explicit ScopedRunner(ICommandRunner& runner);
    ~ScopedRunner();
    ScopedRunner(const ScopedRunner&) = delete;
    ScopedRunner& operator=(const ScopedRunner&) = delete;

private:
    ICommandRunner* m_previous;
};

// Records each command and answers with result.
class RecordingRunner final : public ICommandRunner {
public:
    std::vector<std::vector<std::string>> commands;
    RunResult result{true, 0};

    RunResult Run(const std::vector<std::string>& argv) override
    {
        commands.push_back(argv);
        return result;
    }
};

// Hands a file, folder or web address to the desktop (xdg-open). True when
// the command could be started; its exit status is not examined.
bool OpenTarget(const std::string& target);
// Prints a file with lpr, fitted to the page, job title "Cantorix". True
// when lpr could be started.
bool PrintFile(const std::string& path);
// Opens a new mail message in the user's mail program (xdg-email) with
// subject, body, one attachment (may be empty) and one recipient address.
// Returns the command's exit status, -1 when it could not be started.
int ComposeMail(const std::string& subject, const std::string& body, const std::string& attachment,
                const std::string& address);

}  // namespace ShellCmd
