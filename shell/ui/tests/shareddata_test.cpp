// What another account of the computer can do to the shared data folder,
// met by the running program: a file replaced by a link is refused and named,
// and a profile whose level was raised by hand logs in with a student's rights.
#include <QApplication>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/osfiles.h"
#include "core/tests/test_account.h"
#include "core/userprofile.h"
#include "core/passwords.h"
#include "core/userstore.h"
#include "platform/langtexts.h"
#include "platform/shellcmd.h"
#include "platform/tests/temp_folder.h"
#include "shell/ui/tests/program_script.h"

namespace {

namespace fs = std::filesystem;
using ProgramScript::tRun;
using ProgramScript::tScript;

std::string DataFolder(const TempFolder& shared) { return shared.Path() + "Cantorix/6.0/"; }

// The profile of the first start's system user, the only one.
std::string OnlyProfile(const TempFolder& shared)
{
    for (const auto& entry : fs::directory_iterator(DataFolder(shared) + "Data/Users/"))
        return entry.path().string();
    return {};
}

// A start of the program that only looks at the logged-in user.
void RunOnce(const std::string& shared, FakeDialogHost* boxes = nullptr, int* level = nullptr)
{
    tRun run{shared};
    tScript script;
    script.Add("logged in", [&] {
        tUserFileList* store = UserFileList();
        if (store == nullptr || store->CurrentUser() == nullptr)
            return false;
        if (level != nullptr)
            *level = store->CurrentUser()->GetEffectiveAccess();
        return true;
    });
    EXPECT_EQ(script.Run(), 0);
    if (boxes != nullptr)
        boxes->boxes = run.host.boxes;
}

bool ShownWith(const FakeDialogHost& host, const std::string& text)
{
    for (const auto& box : host.boxes)
        if (box.message.find(text) != std::string::npos || box.details.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace

// Another account replaced the settings file by a link to a file of the
// user's: the program names the link, starts, and the file is untouched.
TEST(SharedDataFolder, AFileReplacedByALinkIsRefusedAndItsTargetKept)
{
    TempFolder shared{"shared_link"};
    TempFolder outside{"shared_link_outside"};
    RunOnce(shared.Path());
    const std::string settings = DataFolder(shared) + "Data/Setting.da6";
    const std::string victim = outside.Path("precious.txt");
    WriteText(victim, "the user's own file");
    fs::remove(settings);
    fs::create_symlink(victim, settings);

    FakeDialogHost seen;
    RunOnce(shared.Path(), &seen);
    EXPECT_TRUE(ShownWith(seen, OSCommon::RefusedFileText(settings)));
    EXPECT_NE(LangText(OSCommon::kTxtFileRefused).find("%s"), std::string::npos);
    EXPECT_EQ(ReadText(victim), "the user's own file");
    EXPECT_TRUE(fs::is_symlink(settings));
}

// A student's profile raised to administrator by editing the shared file
// (as any account can: the key is a setting anyone reads) logs in with a
// student's rights and says so; the administrator right asked of polkit was
// refused. The real teacher's rights hold.
TEST(SharedDataFolder, AProfileRaisedByHandLogsInAsAStudent)
{
    TempFolder shared{"shared_raised"};
    RunOnce(shared.Path());
    // Another account, never granted the administrator right, edits the profile.
    const tTestAccount other(shared.Path() + "other-", false);
    const std::string profile = OnlyProfile(shared);
    std::vector<std::uint8_t> bytes;
    {
        const std::string sealed = ReadText(profile);
        std::string text;
        ASSERT_TRUE(UserProfile::DecodeCompact({sealed.begin(), sealed.end()}, DataAxs::kDefaultUserFileKey, text));
        const std::size_t at = text.find("<access>5</access>");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 18, "<access>3</access>");
        ASSERT_TRUE(UserProfile::EncodeCompact(text, DataAxs::kDefaultUserFileKey, bytes));
        WriteText(profile, std::string(bytes.begin(), bytes.end()));
    }
    tPolkit refused(1);
    const ShellCmd::ScopedRunner polkit(refused);
    FakeDialogHost seen;
    int level = 0;
    RunOnce(shared.Path(), &seen, &level);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(refused.asked, 1);
    EXPECT_TRUE(ShownWith(seen, "could not be confirmed"));
    // The profile keeps what it claimed; its next start is no different.
    RunOnce(shared.Path(), nullptr, &level);
    EXPECT_EQ(level, 1);
}

// The teacher's level set in the program on an administrator's account
// holds at the next start; a profile of an older version, whose online
// password was inside it, loses it to the account at the first login.
TEST(SharedDataFolder, RightsSetInTheProgramHoldAndTheOnlinePasswordLeavesTheProfile)
{
    TempFolder shared{"shared_teacher"};
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("teacher with a password", [] {
            tUserFileList* store = UserFileList();
            if (store == nullptr || store->CurrentUser() == nullptr)
                return false;
            tUserInfo* user = store->CurrentUser();
            user->access = 2;
            user->SetCloudPassword("secret-pw");
            user->Modified = true;
            EXPECT_TRUE(user->Save());
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
    }
    const std::string profile = OnlyProfile(shared);
    auto profileText = [&] {
        const std::string sealed = ReadText(profile);
        std::string text;
        EXPECT_TRUE(UserProfile::DecodeCompact({sealed.begin(), sealed.end()}, DataAxs::kDefaultUserFileKey, text));
        return text;
    };
    EXPECT_EQ(profileText().find("secret-pw"), std::string::npos);
    EXPECT_NE(profileText().find("<rightsCheck>"), std::string::npos);
    int level = 0;
    tPolkit refused(1);
    {
        const ShellCmd::ScopedRunner polkit(refused);
        RunOnce(shared.Path(), nullptr, &level);
    }
    EXPECT_EQ(level, 2);
    EXPECT_EQ(refused.asked, 0);

    // An older profile: the password inside, in the compact form.
    std::string text = profileText();
    const std::size_t end = text.find("</cloudUsername>");
    ASSERT_NE(end, std::string::npos);
    text.insert(end + 16, "<cloudPassword>older-pw</cloudPassword>");
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(UserProfile::EncodeCompact(text, DataAxs::kDefaultUserFileKey, bytes));
    WriteText(profile, std::string(bytes.begin(), bytes.end()));
    std::string password;
    {
        tRun run{shared.Path()};
        tScript script;
        script.Add("password", [&] {
            tUserFileList* store = UserFileList();
            if (store == nullptr || store->CurrentUser() == nullptr)
                return false;
            password = store->CurrentUser()->GetCloudPassword();
            return true;
        });
        EXPECT_EQ(script.Run(), 0);
    }
    EXPECT_EQ(password, "older-pw");
    EXPECT_EQ(profileText().find("older-pw"), std::string::npos);
    const std::string kept = Paths::PrivateTempDir() + "account-config/cantorix/online-passwords";
    EXPECT_EQ(FileMode(kept), 0600);
}
