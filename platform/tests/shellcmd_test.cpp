#include "platform/shellcmd.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/tempdir.h"

using Argv = std::vector<std::string>;

TEST(ShellCmd, CommandsAreArgumentVectors)
{
    ShellCmd::RecordingRunner runner;
    ShellCmd::ScopedRunner scope(runner);
    const std::string odd = "/tmp/a \"b\" $HOME; rm -rf x.pdf";

    EXPECT_TRUE(ShellCmd::OpenTarget(odd));
    EXPECT_TRUE(ShellCmd::OpenTarget("https://example.org/?a=1&b=2"));
    EXPECT_TRUE(ShellCmd::PrintFile(odd));
    EXPECT_TRUE(ShellCmd::PrintFile("-o.pdf"));   // relative name that looks like an option
    EXPECT_EQ(ShellCmd::ComposeMail("It's \"done\"", "line 1\nline 2", "/tmp/r.pdf", "a@b.example"), 0);
    EXPECT_EQ(ShellCmd::ComposeMail("s", "b", "", "a@b.example"), 0);

    const std::vector<Argv> expected = {
        {"xdg-open", odd},
        {"xdg-open", "https://example.org/?a=1&b=2"},
        {"lpr", "-o", "fit-to-page", "-T", "Cantorix", odd},
        {"lpr", "-o", "fit-to-page", "-T", "Cantorix", "./-o.pdf"},
        {"xdg-email", "--subject", "It's \"done\"", "--body", "line 1\nline 2", "--attach", "/tmp/r.pdf", "a@b.example"},
        {"xdg-email", "--subject", "s", "--body", "b", "a@b.example"},
    };
    EXPECT_EQ(runner.commands, expected);
}

TEST(ShellCmd, ResultsFollowWhetherTheCommandStarted)
{
    ShellCmd::RecordingRunner runner;
    ShellCmd::ScopedRunner scope(runner);
    runner.result = {true, 3};   // started, then failed: still "started"
    EXPECT_TRUE(ShellCmd::OpenTarget("/x"));
    EXPECT_TRUE(ShellCmd::PrintFile("/x"));
    EXPECT_EQ(ShellCmd::ComposeMail("s", "b", "", "a@b"), 3);
    runner.result = {false, -1};
    EXPECT_FALSE(ShellCmd::OpenTarget("/x"));
    EXPECT_FALSE(ShellCmd::PrintFile("/x"));
    EXPECT_EQ(ShellCmd::ComposeMail("s", "b", "", "a@b"), -1);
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
