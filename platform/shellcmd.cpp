#include "platform/shellcmd.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace ShellCmd {
namespace {

class SpawnRunner final : public ICommandRunner {
public:
    RunResult Run(const std::vector<std::string>& argv) override
    {
        RunResult result;
        if (argv.empty())
            return result;
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
            return result;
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

bool OpenTarget(const std::string& target)
{
    return Runner().Run({"xdg-open", AsOperand(target)}).started;
}

bool PrintFile(const std::string& path)
{
    return Runner().Run({"lpr", "-o", "fit-to-page", "-T", "Cantorix", AsOperand(path)}).started;
}

int ComposeMail(const std::string& subject, const std::string& body, const std::string& attachment,
                const std::string& address)
{
    std::vector<std::string> argv = {"xdg-email", "--subject", subject, "--body", body};
    if (!attachment.empty()) {
        argv.push_back("--attach");
        argv.push_back(attachment);
    }
    argv.push_back(AsOperand(address));
    const RunResult result = Runner().Run(argv);
    return result.started ? result.exitStatus : -1;
}

}  // namespace ShellCmd
