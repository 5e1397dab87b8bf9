/*
 * Checks how the program learns of a newer build and sends the user to the update page. Plain
 * tests cover the build code and the page address. The fixture points the update site at a
 * loopback service with a canned reply and records shell commands in place of starting a browser.
 * The running build is 656 throughout, and the build last offered is kept per user, in memory and
 * on disk.
 */
#include "users/updatecheck.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "platform/shellcmd.h"
#include "users/tests/cloudfixture.h"

namespace {

class UpdateCheckTest : public CloudStoreTest {
protected:
    UpdateCheckTest()
    {
        service.SetHandler(nullptr);
        CheckForUpdate::SetUpdateSiteAddress("https://127.0.0.1:" + std::to_string(service.port));
        DataAxs::SetLanguageName(ProgramSettingsRec, "English_US");
    }
    ~UpdateCheckTest() override
    {
        CheckForUpdate::SetUpdateSiteAddress("");
        ProgramSettingsRec = saved;
    }

    // One check to its end: the reply handled and the request released.
    void RunCheck()
    {
        // Constructing the check sends the request, and a null Request marks its end. The wait
        // must finish before check leaves scope, because destroying it earlier drops the request
        // and nothing is asked.
        tUpdateCheck check;
        ASSERT_TRUE(WaitUntil([&] { return check.Request == nullptr; }));
    }

    std::int32_t StoredBuild()
    {
        // A second list over the same folder gives the value on disk, not the one teacher holds in
        // memory. The result is -1 when the user is not found, which matches no build expected
        // here.
        tUserFileListV61 reread(folder.data);
        reread.LoadAllUsers();
        for (int i = 0; i < reread.Count(); ++i)
            if (reread.GetUser(i)->cloudUsername == "teach") {
                (void)reread.ReloadUser(*reread.GetUser(i));
                return reread.GetUser(i)->lastNotifiedUpdateBuild;
            }
        return -1;
    }

    // Initialised before the constructor body changes the language, so the destructor can put the
    // earlier settings back.
    tProgramSettingsRec saved = ProgramSettingsRec;
    ShellCmd::RecordingRunner runner;
    ShellCmd::ScopedRunner scopedRunner{runner};
};

}   // namespace

TEST(UpdateBuildCode, KindInTheLowBitsAndTheProgramsDigits)
{
    struct Case {
        std::int32_t build, kind;
        std::int32_t code;
        const char* digits;
    };
    // Build 656 of kind 1 gives (656 - 600) * 4 + 1 = 225, and 225 = 3 * 64 + 33 is written 3x.
    // Builds 599 and 1624 fall outside the range and add nothing, so only the kind is left. The
    // kind is cut to its two low bits: 7 and -1 both become 3, giving 227. A code of 0 has no
    // digits at all.
    const Case cases[] = {
        {656, 1, 225, "3x"}, {600, 1, 1, "1"},    {1623, 1, 4093, "_Z"}, {599, 1, 1, "1"},
        {1624, 1, 1, "1"},   {656, 7, 227, "3z"}, {656, -1, 227, "3z"},  {600, 0, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckForUpdate::EncodeBuildCode(c.build, c.kind), c.code) << c.build << "/" << c.kind;
        EXPECT_EQ(CheckForUpdate::EncodeBase64Digits(c.code), c.digits) << c.code;
    }
    EXPECT_EQ(CheckForUpdate::EncodeBase64Digits(64), "10");
    EXPECT_EQ(CheckForUpdate::EncodeBase64Digits(63), "_");
}

TEST(UpdatePage, AddressCarriesBuildSystemAndLanguage)
{
    // No fixture restores the global settings here, so the test does it. Its checks are EXPECT,
    // which carry on after a failure, so the restore at the end is still reached.
    const tProgramSettingsRec saved = ProgramSettingsRec;
    CheckForUpdate::SetUpdateSiteAddress("https://maker.invalid");
    struct Case {
        const char* language;
        std::string tail;
    };
    const Case cases[] = {
        {"English_US", ""},
        {"english_us", ""},
        {"deutsch", "&lan=deutsch"},
        {"Italiano", "&lan=italiano"},
        {"Fran\xc3\xa7" "ais", "&lan=fran%C3%A7ais"},
        {"a&b c", "&lan=a%26b%20c"},
    };
    for (const Case& c : cases) {
        DataAxs::SetLanguageName(ProgramSettingsRec, c.language);
        EXPECT_EQ(CheckForUpdate::BuildUpdateUrl(), "https://maker.invalid/download/update_v6.php?build=3x&os=osx" + c.tail)
            << c.language;
    }
    EXPECT_EQ(CheckForUpdate::LatestBuildFileUrl(), "https://maker.invalid/download/studio-61.txt");
    CheckForUpdate::SetUpdateSiteAddress("");
    ProgramSettingsRec = saved;
}

TEST_F(UpdateCheckTest, NewerBuildIsOfferedOncePerUser)
{
    host.answers = {DialogHelpers::idNo};
    service.Set({200, " 700\r\n"});
    RunCheck();
    EXPECT_EQ(service.LastHead().rfind("GET /download/studio-61.txt HTTP/1.1", 0), 0u) << service.LastHead();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "T7051");
    EXPECT_EQ(host.boxes[0].details, "T7052\n\nT7053");
    EXPECT_EQ(host.boxes[0].flags, 0x24);
    EXPECT_TRUE(runner.commands.empty());
    EXPECT_EQ(teacher->lastNotifiedUpdateBuild, 700);
    EXPECT_EQ(StoredBuild(), 700);

    RunCheck();   // the same build again
    EXPECT_EQ(host.boxes.size(), 1u);

    host.answers = {DialogHelpers::idYes};
    service.Set({200, "701"});
    RunCheck();
    ASSERT_EQ(host.boxes.size(), 2u);
    ASSERT_EQ(runner.commands.size(), 1u);
    EXPECT_EQ(runner.commands[0].back(), CheckForUpdate::BuildUpdateUrl());
    EXPECT_EQ(StoredBuild(), 701);
}

// Whatever the reply, only a whole number newer than the user's build asks.
TEST_F(UpdateCheckTest, RepliesThatAskNothing)
{
    struct Case {
        const char* name;
        FakeCloud::tBehaviour reply;
        std::int32_t notifiedBefore, notifiedAfter;
    };
    const Case cases[] = {
        {"the running build", {200, "656"}, 656, 656},
        {"an older notice is raised to the running build first", {200, "656"}, 600, 656},
        {"not a number", {200, "7OO"}, 656, 656},
        {"empty", {200, ""}, 656, 656},
        {"not found", {404, "900"}, 656, 656},
        {"too long to be a number", {200, std::string(5000, '9')}, 656, 656},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        teacher->lastNotifiedUpdateBuild = c.notifiedBefore;
        ASSERT_TRUE(store.SaveUser(*teacher));
        service.Set(c.reply);
        RunCheck();
        EXPECT_TRUE(host.boxes.empty());
        EXPECT_EQ(teacher->lastNotifiedUpdateBuild, c.notifiedAfter);
    }
}

TEST_F(UpdateCheckTest, NoCurrentUserAsksAndStoresNothing)
{
    store.SetCurrentUser(nullptr);
    service.Set({200, "900"});
    RunCheck();
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(StoredBuild(), 656);
}

TEST_F(UpdateCheckTest, DestroyedWhileRunningAsksNothing)
{
    service.Set({200, "900", 0, false, 0, true});
    {
        tUpdateCheck check;
        // The scope may end only once the service holds the request, so that the destructor meets
        // a check in flight.
        ASSERT_TRUE(WaitUntil([&] { return service.Held() == 1; }));
    }
    EXPECT_TRUE(WaitUntil([] { return AsyncHTTP::LiveCount() == 0; }));
    service.ReleaseHeld();
    // Delivers anything the late reply may have queued, so that a message to the destroyed check
    // would show up here.
    Messages::DefaultQueue().Deliver();
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(teacher->lastNotifiedUpdateBuild, 656);
}

TEST_F(UpdateCheckTest, SelfFreeingCheckEndsOnItsOwn)
{
    service.Set({200, "656"});
    tUpdateCheck::StartSelfFreeing();
    EXPECT_TRUE(WaitUntil([] { return AsyncHTTP::LiveCount() == 0; }));
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(UpdateCheckTest, UpdatePageShowsItsAddressWhenNoBrowserStarts)
{
    DataAxs::SetLanguageName(ProgramSettingsRec, "deutsch");
    CheckForUpdate::OpenUpdatePage();
    EXPECT_TRUE(host.boxes.empty());
    ASSERT_EQ(runner.commands.size(), 1u);
    runner.result = {false, -1};
    CheckForUpdate::OpenUpdatePage();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, CheckForUpdate::BuildUpdateUrl());   // "&" as it is
    EXPECT_NE(host.boxes[0].message.find("&os=osx&lan=deutsch"), std::string::npos);
    runner.result = {true, 3};   // xdg-open found no browser
    CheckForUpdate::OpenUpdatePage();
    EXPECT_EQ(host.boxes.size(), 2u);
}
