/*
 * Checks how the administrator right is asked for through pkcheck, how the login name and full
 * name of an account are read, and how an access level selects the edition. In the polkit tests a
 * recording runner replaces the real command runner for one scope, so the test picks the exit
 * status and can read the command line back. The edition is global state, which its fixture puts
 * back to 0 after each test.
 */
#include "core/adminrights.h"

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/shellcmd.h"

namespace {

TEST(AdminRights, AsksPolkitForTheProgramsOwnAction)
{
    ShellCmd::RecordingRunner runner;
    ShellCmd::ScopedRunner scoped(runner);
    // No result is set on the runner, so its default has to read as a started command with exit
    // status 0, the one outcome in the tables below that counts as granted.
    EXPECT_TRUE(AdminRights::RequestAdminRight());
    ASSERT_EQ(runner.commands.size(), 1u);
    const std::vector<std::string>& argv = runner.commands[0];
    // Compared as a whole vector, so the order and the split into words both count. Without
    // --allow-user-interaction, polkit would not let an agent ask the user.
    const std::vector<std::string> expected = {"pkcheck", "--action-id", AdminRights::kCreateAdminAction,
                                               "--process", AdminRights::ProcessSubject(),
                                               "--allow-user-interaction"};
    EXPECT_EQ(argv, expected);
}

TEST(AdminRights, ProcessSubjectNamesThisProcessWithItsStartTime)
{
    const std::string subject = AdminRights::ProcessSubject();
    const std::string pid = std::to_string(getpid()) + ",";
    const std::string uid = "," + std::to_string(getuid());
    ASSERT_EQ(subject.rfind(pid, 0), 0u) << subject;
    // Strictly longer, so that the start time between the two parts is not empty and the lengths
    // subtracted below cannot wrap. For "1234,56789,1000" that is 15 > 5 + 5, which leaves the
    // five digits "56789".
    ASSERT_GT(subject.size(), pid.size() + uid.size()) << subject;
    EXPECT_EQ(subject.substr(subject.size() - uid.size()), uid) << subject;
    const std::string start = subject.substr(pid.size(), subject.size() - pid.size() - uid.size());
    EXPECT_EQ(start.find_first_not_of("0123456789"), std::string::npos) << subject;
}

TEST(AdminRights, OnlyAGrantedRightCounts)
{
    struct Case { ShellCmd::RunResult result; bool granted; };
    const Case cases[] = {
        {{true, 0}, true},     // confirmed
        {{true, 1}, false},    // refused
        {{true, 2}, false},    // no authentication agent
        {{true, 3}, false},    // dismissed (older polkit)
        {{true, 126}, false},  // polkit not running
        {{true, 127}, false},  // polkit failed to check
        {{false, -1}, false},  // polkit missing
    };
    for (const auto& c : cases) {
        ShellCmd::RecordingRunner runner;
        runner.result = c.result;
        ShellCmd::ScopedRunner scoped(runner);
        EXPECT_EQ(AdminRights::RequestAdminRight(), c.granted) << c.result.exitStatus;
    }
}

// Why the right was not given, so that a box can say so when nobody was asked.
TEST(AdminRights, TheAnswerTellsWhyTheRightWasNotGiven)
{
    using A = AdminRights::tAdminAnswer;
    struct Case { ShellCmd::RunResult result; A answer; };
    // Statuses 1 and 3 are both a refusal. Status -1 appears twice with different answers, so
    // whether the command started has to be looked at as well: started gives CheckFailed, not
    // started gives NotInstalled.
    const Case cases[] = {
        {{true, 0}, A::Granted},     {{true, 1}, A::Refused},       {{true, 3}, A::Refused},
        {{true, 2}, A::NoAgent},     {{true, 126}, A::NotRunning},  {{true, 127}, A::CheckFailed},
        {{true, -1}, A::CheckFailed}, {{false, -1}, A::NotInstalled},
    };
    for (const auto& c : cases) {
        ShellCmd::RecordingRunner runner;
        runner.result = c.result;
        ShellCmd::ScopedRunner scoped(runner);
        EXPECT_EQ(AdminRights::AskAdminRight(), c.answer) << c.result.started << " " << c.result.exitStatus;
    }
}

TEST(AdminRights, FullNameFromGecos)
{
    struct Case { const char* gecos; const char* login; const char* name; };
    // The name is the text before the first comma, and "&" stands for the login name with a
    // capital: "& Miller,,," with "ann" gives "Ann Miller". An empty first field gives an empty
    // name and does not fall back to the login.
    const Case cases[] = {
        {"Jane Doe,Room 4,555-1234,", "jane", "Jane Doe"},
        {"Jane Doe", "jane", "Jane Doe"},
        {"& Miller,,,", "ann", "Ann Miller"},
        {",,,", "ann", ""},
        {"", "ann", ""},
        {"Jürgen Groß", "jg", "Jürgen Groß"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdminRights::FullNameFromGecos(c.gecos, c.login), c.name) << c.gecos;
}

TEST(AdminRights, LoginNameComesFromThePasswordDatabase)
{
    // The old text shows whether a failed call empties the string: false with "stale" still in it
    // would break the comparison below.
    std::string name = "stale";
    const bool ok = AdminRights::GetLoginUserName(name, false);
    EXPECT_EQ(ok, !name.empty());
    if (ok) {
        EXPECT_EQ(name.find_first_of(":\n"), std::string::npos);
    }
}

class EditionsTest : public ::testing::Test {
protected:
    void TearDown() override { Editions::SetEdition(0); }
};

TEST_F(EditionsTest, AccessLevelsSetTheEdition)
{
    struct Case { int level; std::uint8_t before; std::uint8_t after; };
    // Levels 1 and 5 select edition 1, levels 2 and 3 select edition 2. Levels 0, 4 and 6 leave
    // the edition as it was, which is why each case sets its own starting edition.
    const Case cases[] = {
        {1, 0, 1}, {5, 2, 1}, {2, 0, 2}, {3, 1, 2}, {0, 2, 2}, {4, 1, 1}, {6, 0, 0},
    };
    for (const auto& c : cases) {
        Editions::SetEdition(c.before);
        Editions::ApplyAccessLevel(c.level);
        EXPECT_EQ(Editions::Edition(), c.after) << "level " << c.level;
    }
}

TEST_F(EditionsTest, NamesAndLetters)
{
    EXPECT_EQ(Editions::EditionName(0), "Cantorix");
    EXPECT_EQ(Editions::EditionName(1), "Cantorix Studio");
    EXPECT_EQ(Editions::EditionName(2), "Cantorix Mentor");
    EXPECT_EQ(Editions::EditionLetter(0), Editions::EditionLetter(1));
    // Editions 0 and 1 share a letter, so the pairwise check starts at 1.
    const char distinct[] = {Editions::EditionLetter(1), Editions::EditionLetter(2), Editions::EditionLetter(3),
                             Editions::EditionLetter(4)};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(distinct[i], distinct[j]) << i << " " << j;
}

}  // namespace
