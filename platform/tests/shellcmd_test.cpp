#include "platform/shellcmd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "platform/tempdir.h"
#include "platform/tests/scoped_env.h"

using Argv = std::vector<std::string>;

TEST(ShellCmd, CommandsAreArgumentVectors)
{
    ShellCmd::RecordingRunner runner;
    ShellCmd::ScopedRunner scope(runner);
    const std::string odd = "/tmp/a \"b\" $HOME; rm -rf x.pdf";

    ShellCmd::OpenTarget(odd);
    ShellCmd::OpenTarget("https://example.org/?a=1&b=2");
    EXPECT_TRUE(ShellCmd::PrintFile(odd));
    EXPECT_TRUE(ShellCmd::PrintFile("-o.pdf"));   // relative name that looks like an option

    const std::vector<Argv> expected = {
        {"xdg-open", odd},
        {"xdg-open", "https://example.org/?a=1&b=2"},
        {"lpr", "-o", "fit-to-page", "-T", "Cantorix", odd},
        {"lpr", "-o", "fit-to-page", "-T", "Cantorix", "./-o.pdf"},
    };
    EXPECT_EQ(runner.commands, expected);
}

TEST(ShellCmd, ResultsFollowWhetherTheCommandStarted)
{
    ShellCmd::RecordingRunner runner;
    ShellCmd::ScopedRunner scope(runner);
    struct Case {
        ShellCmd::RunResult result;
        bool shown;
        bool printed;
    };
    // xdg-open's 1 to 4 (3: no program for the file) showed nothing; lpr only has to start.
    const Case cases[] = {{{true, 0}, true, true}, {{true, 3}, false, true}, {{true, 4}, false, true},
                          {{true, -1}, false, true}, {{false, -1}, false, false}};
    for (const Case& c : cases) {
        runner.result = c.result;
        std::optional<bool> shown;
        ShellCmd::OpenTarget("/x", [&shown](bool s) { shown = s; });
        EXPECT_EQ(shown, c.shown) << c.result.exitStatus;
        EXPECT_EQ(ShellCmd::PrintFile("/x"), c.printed) << c.result.exitStatus;
    }
}

namespace {

// An executable script in the test's own folder.
std::string WriteScript(const std::string& folder, const std::string& name, const std::string& body)
{
    const std::string path = folder + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0700);
    return path;
}

// Delivers the posted messages until done holds; false when it never does.
template <class Done>
bool DeliverUntil(Done done)
{
    for (int i = 0; i < 6000 && !done(); ++i) {
        Messages::DefaultQueue().Deliver();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

}  // namespace

TEST(ShellCmd, TheRealOpenerIsStartedWithoutWaitingAndItsExitIsHeardLater)
{
    // The test's own PATH: an opener that fails, one that runs until told to stop, or none.
    const std::string folder = Paths::PrivateTempDir() + "openers/";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string stop = folder + "stop";
    struct Case {
        const char* opener;   // nullptr: no xdg-open on PATH
        bool waitsForStop;
        bool shown;
    };
    const Case cases[] = {
        {"exit 3", false, false},
        {nullptr, false, false},
        {"exit 0", false, true},
        // Runs as long as a viewer in the foreground: the caller goes on meanwhile.
        {"while [ ! -e \"$STOP\" ]; do /bin/sleep 0.05; done; exit 0", true, true},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "xdg-open";
        unlink(path.c_str());
        if (c.opener)
            (void)WriteScript(folder, "xdg-open", c.opener);
        ScopedEnv env{{"PATH", folder.c_str()}, {"STOP", stop.c_str()}};
        std::optional<bool> shown;
        ShellCmd::OpenTarget("/tmp/report.pdf", [&shown](bool s) { shown = s; });
        if (c.waitsForStop) {
            Messages::DefaultQueue().Deliver();
            EXPECT_FALSE(shown.has_value()) << "the opener is still running";
            std::ofstream(stop) << "";
        }
        EXPECT_TRUE(DeliverUntil([&] { return shown.has_value(); })) << (c.opener ? c.opener : "none");
        EXPECT_EQ(shown, c.shown) << (c.opener ? c.opener : "none");
        unlink(stop.c_str());
    }
}

TEST(ShellCmd, RealRunnerPassesArgumentsUninterpreted)
{
    // A file whose name a shell would split and expand: test -f finds it only
    // when the name arrives as one literal argument.
    const std::string name = Paths::PrivateTempDir() + "a 'b' \"c\" $HOME; `d`";
    const int fd = open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    close(fd);

    struct Case {
        Argv argv;
        bool started;
        int status;
    };
    const Case cases[] = {
        {{"test", "-f", name}, true, 0},
        {{"false"}, true, 1},
        {{"/nonexistent/cantorix-no-such-program"}, false, -1},
        {{}, false, -1},
    };
    for (const auto& c : cases) {
        const ShellCmd::RunResult r = ShellCmd::Runner().Run(c.argv);
        EXPECT_EQ(r.started, c.started) << (c.argv.empty() ? "" : c.argv[0]);
        EXPECT_EQ(r.exitStatus, c.status) << (c.argv.empty() ? "" : c.argv[0]);
    }
    unlink(name.c_str());
}
