#include "platform/shellcmd.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "platform/messages.h"

extern char** environ;

namespace ShellCmd {
namespace {

// 0 when argv could not be started.
pid_t Spawn(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return 0;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return 0;
    return pid;
}

RunResult WaitFor(pid_t pid)
{
    RunResult result;
    result.started = true;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return result;
    }
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    return result;
}

// Hands each started command's result to its owner on the main thread.
class FinishedMessages final : public Messages::IMessageReceiver {
public:
    static constexpr unsigned kFinished = 1;

    std::intptr_t Add(Finished finished)
    {
        const std::lock_guard guard(m_lock);
        const std::intptr_t id = ++m_lastId;
        m_waiting[id] = {std::move(finished), {}};
        return id;
    }
    void Post(std::intptr_t id, const RunResult& result)
    {
        {
            const std::lock_guard guard(m_lock);
            m_waiting[id].second = result;
        }
        Messages::PostMessage(this, kFinished, id);
    }
    void HandleMessage(unsigned message, std::intptr_t id, std::intptr_t) override
    {
        if (message != kFinished)
            return;
        std::pair<Finished, RunResult> entry;
        {
            const std::lock_guard guard(m_lock);
            const auto it = m_waiting.find(id);
            if (it == m_waiting.end())
                return;
            entry = std::move(it->second);
            m_waiting.erase(it);
        }
        if (entry.first)
            entry.first(entry.second);
    }

private:
    std::mutex m_lock;
    std::intptr_t m_lastId = 0;
    std::map<std::intptr_t, std::pair<Finished, RunResult>> m_waiting;
};

FinishedMessages& Waiting()
{
    // Never destroyed: a waiting thread may post after the exit handlers ran.
    static auto* messages = new FinishedMessages;
    return *messages;
}

class SpawnRunner final : public ICommandRunner {
public:
    RunResult Run(const std::vector<std::string>& argv) override
    {
        const pid_t pid = Spawn(argv);
        return pid == 0 ? RunResult{} : WaitFor(pid);
    }

    void Start(const std::vector<std::string>& argv, Finished finished) override
    {
        const std::intptr_t id = Waiting().Add(std::move(finished));
        const pid_t pid = Spawn(argv);
        if (pid == 0) {
            Waiting().Post(id, {});
            return;
        }
        // The wait sits on its own thread; the result travels back as a message.
        std::thread([pid, id] { Waiting().Post(id, WaitFor(pid)); }).detach();
    }
};

SpawnRunner g_spawnRunner;
ICommandRunner* g_runner = &g_spawnRunner;

// A relative path that starts with '-' would be read as an option by the
// command; "./" keeps it a file name. Absolute paths and addresses pass as they are.
std::string AsOperand(const std::string& target)
{
    if (!target.empty() && target[0] == '-')
        return "./" + target;
    return target;
}

}  // namespace

ICommandRunner& Runner() { return *g_runner; }

ScopedRunner::ScopedRunner(ICommandRunner& runner) : m_previous(g_runner) { g_runner = &runner; }
ScopedRunner::~ScopedRunner() { g_runner = m_previous; }

void OpenTarget(const std::string& target, std::function<void(bool shown)> shown)
{
    Runner().Start({"xdg-open", AsOperand(target)}, [shown = std::move(shown)](const RunResult& result) {
        if (shown)
            shown(Succeeded(result));
    });
}

bool PrintFile(const std::string& path)
{
    return Runner().Run({"lpr", "-o", "fit-to-page", "-T", "Cantorix", AsOperand(path)}).started;
}

}  // namespace ShellCmd
