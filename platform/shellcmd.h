#pragma once

// System commands, always started as an argument vector through a runner:
// no shell ever sees a path, an address or a text, so quotes, "$" or ";"
// in them are passed on unchanged. Tests install a RecordingRunner.

#include <functional>
#include <string>
#include <vector>

namespace ShellCmd {

struct RunResult {
    bool started = false;   // the program could be started
    int exitStatus = -1;    // its exit status; -1 when not started or killed by a signal
};

// What a started command's owner hears once it has ended (or could not start).
using Finished = std::function<void(const RunResult&)>;

// A viewer, browser or mail program showed the target: it started and said so.
inline bool Succeeded(const RunResult& result) { return result.started && result.exitStatus == 0; }

class ICommandRunner {
public:
    virtual ~ICommandRunner() = default;
    // Starts argv[0] (looked up in PATH) with the rest as its arguments and
    // waits for it to end. Main thread.
    virtual RunResult Run(const std::vector<std::string>& argv) = 0;
    // Starts argv[0] the same way and returns at once: openers may keep
    // running as long as the window they show. finished (may be empty) is
    // called later on the main thread, through the posted messages, once the
    // command ended or could not be started. Main thread.
    virtual void Start(const std::vector<std::string>& argv, Finished finished) = 0;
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

// Records each command and answers with result: at once, or with holdStarted
// not before AnswerHeld (a command that is still running).
class RecordingRunner final : public ICommandRunner {
public:
    std::vector<std::vector<std::string>> commands;
    RunResult result{true, 0};
    bool holdStarted = false;
    std::vector<Finished> held;

    RunResult Run(const std::vector<std::string>& argv) override
    {
        commands.push_back(argv);
        return result;
    }
    void Start(const std::vector<std::string>& argv, Finished finished) override
    {
        commands.push_back(argv);
        if (holdStarted)
            held.push_back(std::move(finished));
        else if (finished)
            finished(result);
    }
    void AnswerHeld()
    {
        std::vector<Finished> now;
        now.swap(held);
        for (Finished& f : now)
            if (f)
                f(result);
    }
};

// Hands a file, folder or web address to the desktop (xdg-open) without
// waiting for it. shown (may be empty) hears later whether the opener
// started and exited 0; xdg-open's 1 to 4 mean nothing showed the target.
void OpenTarget(const std::string& target, std::function<void(bool shown)> shown = {});
// Prints a file with lpr, fitted to the page, job title "Cantorix". True
// when lpr could be started.
bool PrintFile(const std::string& path);

}  // namespace ShellCmd
