/*
 * Drives Startup::ProgramMain with a recording set of steps and checks the order of the calls, the
 * exit code and the error boxes. RecordingSteps writes the steps into one log and plays the
 * outside world through its public fields: steps that throw, a refused data location, the outcome
 * of the login. A test sets those fields, runs ProgramMain and compares the log as a whole, from
 * some step on, or by single names. The last test stands apart and covers LocaleCountry.
 */
#include "shell/startup.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/fake_dialog_host.h"

namespace {

using Startup::InitStep;
using Startup::ShutStep;
using Startup::StartStep;

// Records every step by name and number; steps listed in failing throw.
class RecordingSteps : public Startup::IStartupSteps {
public:
    std::vector<std::string> log;
    std::set<std::string> failing;
    bool refuseDataFiles = false;
    Login::tStartupLoginResult login = Login::tStartupLoginResult::LoggedIn;
    bool userAfterLogin = true;
    bool firstRun = false;
    bool terminated = false;
    // False until the login step sets it from userAfterLogin, so ProgramMain sees a current user
    // only after that step.
    bool user = false;

    void InitModules() override { Note("modules"); }
    void SetApplicationTitle(const std::string& title) override { Note("title " + title); }
    void Run(StartStep step) override
    {
        Note("start" + std::to_string(static_cast<int>(step)));
        if (step == StartStep::InitDataLocation && refuseDataFiles)
            terminated = true;
    }
    void CreateForms() override { Note("forms"); }
    void Run(InitStep step) override { Note("init" + std::to_string(static_cast<int>(step))); }
    Login::tStartupLoginResult RunStartupLogin() override
    {
        Note("login");
        user = userAfterLogin;
        return login;
    }
    void RestoreDefaultSettings() override { Note("defaults"); }
    std::string SettingsFilePath() const override { return "/data/Data/Setting.da6"; }
    bool HasCurrentUser() const override { return user; }
    bool Terminated() const override { return terminated; }
    void Terminate() override
    {
        Note("terminate");
        terminated = true;
    }
    void RunEventLoop() override { Note("loop"); }
    void Run(ShutStep step) override { Note("shut" + std::to_string(static_cast<int>(step))); }
    bool FirstRunOfThisBuild() const override { return firstRun; }

    bool Logged(const std::string& name) const { return std::find(log.begin(), log.end(), name) != log.end(); }
    std::vector<std::string> From(const std::string& first) const
    {
        // The result includes first itself and is empty if first was never logged.
        auto it = std::find(log.begin(), log.end(), first);
        return {it, log.end()};
    }

private:
    void Note(const std::string& name)
    {
        // Logged before the throw, so a failing step still appears in the log. The exception text,
        // such as "start15 failed", is what the tests expect in the details of the box.
        log.push_back(name);
        if (failing.count(name))
            throw std::runtime_error(name + " failed");
    }
};

class StartupOrder : public ::testing::Test {
protected:
    RecordingSteps steps;
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost scoped{host};
};

TEST_F(StartupOrder, ServicesFormsLoginLoopShutdown)
{
    EXPECT_EQ(Startup::ProgramMain(steps), 0);
    std::vector<std::string> expected = {"modules", "title Cantorix Studio"};
    // The numbers are the enum values. Start step 7 and shutdown step 5 do not occur in this run,
    // and the login stands between init steps 17 and 19. The whole log is compared, so a missing,
    // extra or swapped step fails the test.
    for (int s : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
        expected.push_back("start" + std::to_string(s));
    expected.push_back("forms");
    for (int s = 1; s <= 17; ++s)
        expected.push_back("init" + std::to_string(s));
    expected.push_back("login");
    for (int s = 19; s <= 36; ++s)
        expected.push_back("init" + std::to_string(s));
    expected.push_back("loop");
    // The timer thread is joined (7) before the player is freed (8).
    for (int s : {1, 2, 3, 4, 6, 7, 8})
        expected.push_back("shut" + std::to_string(s));
    EXPECT_EQ(steps.log, expected);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(StartupOrder, FirstRunOpensSettingsStoreFileAtExit)
{
    steps.firstRun = true;
    (void)Startup::ProgramMain(steps);
    // Shutdown step 5 joins the sequence only when firstRun is set; the normal run above goes from
    // 4 to 6.
    EXPECT_EQ(steps.From("shut4"), (std::vector<std::string>{"shut4", "shut5", "shut6", "shut7", "shut8"}));
}

TEST_F(StartupOrder, RefusedDataLocationMakesNoFormAndFreesOnlyServices)
{
    steps.refuseDataFiles = true;
    EXPECT_EQ(Startup::ProgramMain(steps), 0);
    EXPECT_FALSE(steps.Logged("start8"));
    EXPECT_FALSE(steps.Logged("forms"));
    EXPECT_FALSE(steps.Logged("loop"));
    // No forms exist at this point, so the exit runs just shutdown steps 6 and 8. A refusal is an
    // orderly end: the code is 0 and no box opens.
    EXPECT_EQ(steps.From("start6"), (std::vector<std::string>{"start6", "shut6", "shut8"}));
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(StartupOrder, FailingServiceEndsStartupWithOneBox)
{
    // A throwing start step is fatal: unlike the init steps in the next test, it ends the run with
    // code 1 before the forms are made.
    steps.failing = {"start15"};
    EXPECT_EQ(Startup::ProgramMain(steps), 1);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "Error starting Cantorix");
    EXPECT_EQ(host.boxes[0].details, "start15 failed");
    EXPECT_EQ(steps.From("start15"), (std::vector<std::string>{"start15", "shut6", "shut8"}));
}

TEST_F(StartupOrder, FailingStepsAreReportedAndPassed)
{
    struct Case {
        const char* step;
        std::string headline;
        bool defaults;
    };
    // These init steps are not fatal: startup goes on to the event loop. Steps 2 and 22 have
    // headlines of their own, the other two share the general one, and only step 22, which names
    // the settings file, also restores the defaults.
    const Case cases[] = {
        {"init2", "Error loading cursors and image resources", false},
        {"init22", "Error loading settings\r\n/data/Data/Setting.da6", true},
        {"init8", "Error starting Cantorix", false},
        {"init26", "Error starting Cantorix", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        RecordingSteps run;
        run.failing = {c.step};
        host.boxes.clear();
        EXPECT_EQ(Startup::ProgramMain(run), 0);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].message, c.headline);
        EXPECT_EQ(host.boxes[0].details, std::string(c.step) + " failed");
        EXPECT_EQ(run.Logged("defaults"), c.defaults);
        EXPECT_TRUE(run.Logged("init36"));
        EXPECT_TRUE(run.Logged("loop"));
    }
}

TEST_F(StartupOrder, LoginOutcomeDecidesWhetherTheProgramRuns)
{
    struct Case {
        const char* name;
        Login::tStartupLoginResult result;
        bool user;
        int exitCode;
        bool runs;
    };
    // A failed login ends the program with code 1 only if there is no current user; with one,
    // startup goes on. Cancelling ends it with code 0.
    const Case cases[] = {
        {"logged in", Login::tStartupLoginResult::LoggedIn, true, 0, true},
        {"error with a current user", Login::tStartupLoginResult::Failed, true, 0, true},
        {"error without a user", Login::tStartupLoginResult::Failed, false, 1, false},
        {"cancelled", Login::tStartupLoginResult::Cancelled, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSteps run;
        run.login = c.result;
        run.userAfterLogin = c.user;
        EXPECT_EQ(Startup::ProgramMain(run), c.exitCode);
        EXPECT_EQ(run.Logged("init19"), c.runs);
        EXPECT_EQ(run.Logged("loop"), c.runs);
        // Shutdown runs in full either way: the services and lists exist.
        EXPECT_TRUE(run.Logged("shut4"));
        EXPECT_TRUE(run.Logged("shut7"));
    }
}

TEST(LocaleCountry, CutsCharsetAndModifierFirst)
{
    struct Case {
        const char* locale;
        const char* country;
    };
    // The result is the part between the first underscore and the next, so sr_Latn_RS gives Latn.
    // For en_US.UTF-8@x_y the cut leaves en_US, which keeps the underscore in the modifier out of
    // the search.
    const Case cases[] = {
        {"zh_CN.UTF-8", "CN"}, {"zh_CN", "CN"},       {"de_DE@euro", "DE"}, {"sr_Latn_RS", "Latn"},
        {"de", ""},            {"C.UTF-8", ""},       {"", ""},             {"en_US.UTF-8@x_y", "US"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Startup::LocaleCountry(c.locale), c.country) << c.locale;
}

}  // namespace
