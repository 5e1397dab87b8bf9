// The system settings: what OK writes into "Common.da6" and the program,
// what Cancel leaves alone, the login rules, the advanced boxes, and the
// server installation's data location and tools.

#include "setup/systemsettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/settingsaccess.h"
#include "core/tests/fake_dialog_host.h"
#include "core/tests/user_fixtures.h"
#include "platform/langtexts.h"

namespace {

// Binary mode keeps the bytes as they are, so two results compare exactly. A file that can't be
// opened gives an empty string, not an error.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a saved common record with known values and replaces the services that would
// reach the installation. The fakes answer from the fixture's fields and log their calls in its
// vectors, so a test steers the dialog by setting a field and then reads what came through.
class SystemSettings : public ::testing::Test {
protected:
    SystemSettings()
    {
        // The advanced flag is static and outlives a dialog, so it is cleared before and after
        // each test.
        tSystemadmin::HideAdvancedForTests();
        tCommonSettingsRec rec;
        DataAxs::SetCommonDefaults(rec);
        rec.AuthenticationKind = 0;
        rec.AllowNewUsers = 1;
        // Both options start switched on, so a test can tell a value that was cleared from one
        // that was never set.
        DataAxs::SetCommonOption(rec, kCommonOptionSystemProxy, true);
        DataAxs::SetCommonOption(rec, kCommonOptionAlternativeCloud, true);
        DataAxs::SetDefaultCloudAccount(rec, "school");
        // EXPECT and not ASSERT, because ASSERT returns from the function and a constructor does
        // not allow that.
        EXPECT_TRUE(DataAxs::SaveCommonSettings(rec, true));
        m_saved = CommonSettingsRec;

        // Starts from the services in force and overrides just the members these tests steer or
        // watch.
        tSystemSettingsServices s = SystemSettingsServices();
        s.SelectAlternativeCloud = [this](bool on) { alternative.push_back(on); };
        s.SetUseSystemProxy = [this](bool on) { proxy.push_back(on); };
        s.IsServerInstallation = [this] { return server; };
        s.UsesDefaultPath = [this] { return storedDefault; };
        s.DataPath = [this] { return storedPath; };
        s.DefaultSharedDataPath = [] { return std::string("/shared/Cantorix/6.0/"); };
        // folder goes in and out: the call is logged as it came, then a trailing "Data/" is cut,
        // so "/net/cantorix/Data/" becomes "/net/cantorix/". The cut happens even when the answer
        // is a refusal.
        s.ConfirmDataLocation = [this](std::string& folder) {
            confirmed.push_back(folder);
            if (folder.ends_with("Data/"))
                folder.resize(folder.size() - 5);
            return acceptLocation;
        };
        // Logs the location without changing storedDefault or storedPath; a test that needs them
        // to follow has to set them itself.
        s.SaveDataLocation = [this](bool useDefault, const std::string& path) {
            saved.push_back({useDefault, path});
            return true;
        };
        s.UserIds = [] { return std::vector<std::int32_t>{4, 5, 6}; };
        // Reports the user's id as the number removed, so the total over users 4, 5 and 6 is 15.
        s.DeleteResultsUpTo = [this](std::int32_t id, double, int& removed) {
            removed = id;
            return true;
        };
        m_services = std::make_unique<ScopedSystemSettingsServices>(s);
    }
    ~SystemSettings() override
    {
        CommonSettingsRec = m_saved;
        tSystemadmin::HideAdvancedForTests();
    }

    std::string CommonFile() const { return FileBytes(DataAxs::CommonSettingsPath()); }

    ScratchDataFolder folder;
    FakeDialogHost host;
    // Refers to host, which therefore has to be declared first.
    DialogHelpers::ScopedDialogHost dialogs{host};
    LangTexts::ScopedLangTexts texts;
    std::vector<bool> alternative, proxy;
    bool server = false;
    bool storedDefault = true;
    std::string storedPath = "/shared/Cantorix/6.0/";
    bool acceptLocation = true;
    std::vector<std::string> confirmed;
    std::vector<std::pair<bool, std::string>> saved;

private:
    tCommonSettingsRec m_saved;
    // Declared last and so destroyed first: the fakes hold this fixture's address, and the fields
    // they use must still exist while they are installed.
    std::unique_ptr<ScopedSystemSettingsServices> m_services;
};

TEST_F(SystemSettings, OkWritesTheCommonRecordAndCancelLeavesTheFileAlone)
{
    const std::string before = CommonFile();
    tSystemadmin dialog;
    dialog.Show();
    EXPECT_EQ(dialog.CloudAccount(), "school");
    dialog.AuthenticationClick(1);
    dialog.SetCloudAccount("Big School");
    dialog.SetProxy(false);
    dialog.SetAlternativeCloud(false);
    EXPECT_EQ(CommonFile(), before) << "nothing is written before OK";

    // The first dialog stays open with its edits while the second one reads the file, which shows
    // that the edits live in the dialog alone.
    tSystemadmin again;   // the next showing reloads the file: the edits are gone
    again.Show();
    EXPECT_EQ(again.AuthenticationMode(), 0);
    EXPECT_EQ(CommonFile(), before);

    ASSERT_TRUE(dialog.CloseWithOk());
    tCommonSettingsRec stored;
    ASSERT_TRUE(DataAxs::LoadCommonSettings(stored));
    EXPECT_EQ(stored.AuthenticationKind, 1);
    // The account name is typed with capitals and comes back in lower case.
    EXPECT_EQ(DataAxs::GetDefaultCloudAccount(stored), "big school");
    EXPECT_FALSE(DataAxs::HasCommonOption(stored, kCommonOptionSystemProxy));
    EXPECT_FALSE(DataAxs::HasCommonOption(stored, kCommonOptionAlternativeCloud));
    // Exactly one call with false: the setters did not reach the services, OK did.
    EXPECT_EQ(proxy, std::vector<bool>{false});
    EXPECT_EQ(alternative, std::vector<bool>{false});
}

TEST_F(SystemSettings, CloudLoginClearsAndDisablesNewUsersEvenWhileHidden)
{
    tSystemadmin dialog;
    dialog.Show();
    EXPECT_FALSE(dialog.AllowNewUsersVisible()) << "only a server installation shows it";
    EXPECT_TRUE(dialog.AllowNewUsers());
    EXPECT_TRUE(dialog.AllowNewUsersEnabled());
    // Mode 2 clears the box and locks it. Returning to mode 0 unlocks it but leaves it cleared, so
    // the 1 from the fixture ends as 0 after OK although the box was not visible.
    dialog.AuthenticationClick(2);
    EXPECT_FALSE(dialog.AllowNewUsers());
    EXPECT_FALSE(dialog.AllowNewUsersEnabled());
    dialog.AuthenticationClick(0);
    EXPECT_TRUE(dialog.AllowNewUsersEnabled());
    EXPECT_FALSE(dialog.AllowNewUsers()) << "choosing another mode does not tick it again";
    ASSERT_TRUE(dialog.CloseWithOk());
    EXPECT_EQ(CommonSettingsRec.AllowNewUsers, 0);
}

TEST_F(SystemSettings, AdvancedBoxesAppearWithCtrlAAndKeepTheirHiddenValues)
{
    tSystemadmin dialog;
    dialog.Show();
    EXPECT_FALSE(tSystemadmin::AdvancedVisible());
    // Takes both Ctrl and A: A without Ctrl and Ctrl with B are refused.
    EXPECT_FALSE(dialog.KeyDown(false, 'A'));
    EXPECT_FALSE(dialog.KeyDown(true, 'B'));
    EXPECT_FALSE(tSystemadmin::AdvancedVisible());
    // OK with the boxes hidden must store the loaded values, not those of an untouched control.
    // Both options were on and have to stay on.
    ASSERT_TRUE(dialog.CloseWithOk());   // saved while invisible
    EXPECT_TRUE(DataAxs::HasCommonOption(CommonSettingsRec, kCommonOptionSystemProxy));
    EXPECT_TRUE(DataAxs::HasCommonOption(CommonSettingsRec, kCommonOptionAlternativeCloud));
    EXPECT_EQ(alternative, std::vector<bool>{true});
    EXPECT_TRUE(dialog.KeyDown(true, 'A'));
    tSystemadmin later;
    later.Show();
    EXPECT_TRUE(tSystemadmin::AdvancedVisible()) << "for the rest of the run";
}

TEST_F(SystemSettings, ServerInstallationChecksTheLocationBeforeStoring)
{
    // Set before Show, which decides about the server tabs.
    server = true;
    const std::string before = CommonFile();
    tSystemadmin dialog;
    dialog.Show();
    EXPECT_TRUE(dialog.ServerTabsShown());
    EXPECT_TRUE(dialog.UseDefault());
    EXPECT_FALSE(dialog.PathEnabled());
    EXPECT_EQ(dialog.DefaultDirectoryText(), "(/shared/Cantorix/6.0/)");
    // The proposed date is thirty days before today; the tolerance is there because dates are
    // doubles.
    EXPECT_NEAR(dialog.CutDate(), DataAxs::Today() - 30, 1e-9);

    dialog.PathEdited("/net/cantorix/Data/");
    EXPECT_FALSE(dialog.UseDefault()) << "typing chooses the specific folder";
    acceptLocation = false;
    EXPECT_FALSE(dialog.CloseWithOk());
    EXPECT_EQ(dialog.ActiveTab(), kSystemTabDatafiles);
    // The refused folder comes back shortened, since the dialog shows what ConfirmDataLocation
    // left in its argument.
    EXPECT_EQ(dialog.Path(), "/net/cantorix/");
    EXPECT_TRUE(dialog.PathFocus());
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(CommonFile(), before) << "a refused location stores nothing";

    acceptLocation = true;
    EXPECT_TRUE(dialog.CloseWithOk());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], (std::pair<bool, std::string>{false, "/net/cantorix/"}));
    EXPECT_EQ(host.boxes.size(), 1u) << "the changed location is announced";

    dialog.UseDefaultClick(true);
    storedDefault = true;
    // Editing the path selects the specific folder, so the default has to be clicked once more
    // afterwards. The choice then equals what the fakes report as stored, and no second
    // announcement appears.
    dialog.PathEdited(storedPath);
    dialog.UseDefaultClick(true);
    EXPECT_TRUE(dialog.CloseWithOk());
    EXPECT_EQ(confirmed.back(), "/shared/Cantorix/6.0/");
    EXPECT_EQ(host.boxes.size(), 1u) << "an unchanged location is not announced";
}

TEST_F(SystemSettings, DeletingResultsReportsEachUnreadableDateAndTheTotal)
{
    server = true;
    SetLangText(SystemSettingsText::kTxtDeleteDone, "%d removed for %d users");
    SetLangText(SystemSettingsText::kTxtDeleteProgress, "%d/%d");
    tSystemadmin dialog;
    dialog.Show();
    std::vector<std::string> lines;
    dialog.DeleteResults([] { return 46000.0; }, [&](const std::string& l) { lines.push_back(l); });
    // One progress line for each of the three users, then an empty one that clears the display.
    EXPECT_EQ(lines, (std::vector<std::string>{"1/3", "2/3", "3/3", ""}));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "15 removed for 3 users");

    host.boxes.clear();
    // The date is read anew for each user, so an unreadable one gives three error boxes, and the
    // total makes four. The progress callback may be empty.
    dialog.DeleteResults([]() -> double { throw std::invalid_argument("no date"); }, {});
    ASSERT_EQ(host.boxes.size(), 4u);
    EXPECT_EQ(host.boxes[0].message, "Date format error");
    EXPECT_EQ(host.boxes[3].message, "0 removed for 3 users");
    EXPECT_TRUE(dialog.DeleteEnabled());
}

}  // namespace
