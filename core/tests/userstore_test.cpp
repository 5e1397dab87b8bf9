/*
 * Saves, loads, finds and deletes users through a store, then checks the outcome in the raw bytes
 * of the index, its mirror and the per-user profile files. Users made by MakeUser take ids 1, 2, 3
 * in order of creation, and file names and byte offsets in the tests depend on that order. Damage
 * is made by reading a file whole, changing its bytes and writing it back before the store reads
 * it again.
 */
#include "core/userstore.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/crc32.h"
#include "core/sharedfiles.h"
#include "core/streams.h"
#include "core/tests/fake_dialog_host.h"
#include "core/tests/user_fixtures.h"
#include "platform/clock.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    tMemoryStream s;
    s.LoadFromFile(path);
    return s.Bytes();
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    tMemoryStream(bytes).SaveToFile(path);
}

class UserStoreTest : public UserStoreFixture {
protected:
    // A saved user with details, as the user editor makes one.
    tUserInfo* MakeUser(const std::string& name, const std::string& last = "Berg")
    {
        // Starts with details present, because a user known only from its index entry refuses to
        // save.
        auto made = tUserInfo::CreateWithDetails(true);
        made->SetUserName(name);
        made->SetLastName(last);
        made->SetFirstName("F" + name);
        tUserInfo* u = store.AddUser(std::move(made));
        EXPECT_TRUE(u->Save());
        return u;
    }
};

TEST_F(UserStoreTest, ProfileFileNames)
{
    // The id is padded to three digits but not cut: 7 becomes 007 and 1234 keeps its four.
    EXPECT_EQ(store.GetUserFileName(7), folder.data + "Users/User007.da6");
    EXPECT_EQ(store.GetUserFileName(42), folder.data + "Users/User042.da6");
    EXPECT_EQ(store.GetUserFileName(1234), folder.data + "Users/User1234.da6");
}

TEST_F(UserStoreTest, EntriesAre512BytesWithCrc)
{
    MakeUser("anna");
    MakeUser("bert");
    const auto index = ReadFile(store.IndexPath());
    ASSERT_EQ(index.size(), 2u * kIndexEntrySize);
    EXPECT_EQ(ReadFile(store.MirrorPath()), index);
    for (int e = 0; e < 2; ++e) {
        // An entry is 4 leading bytes, up to 504 of payload and a 4-byte CRC at offset 508.
        const std::uint8_t* entry = index.data() + e * kIndexEntrySize;
        EXPECT_EQ(entry[0], 1);
        EXPECT_EQ(entry[2], 0);
        // The CRC is stored low byte first and covers only the 508 bytes before it. The top byte
        // is widened to unsigned before the shift, since 0x80 or more shifted by 24 would reach
        // the sign bit of an int.
        const std::uint32_t stored = entry[508] | entry[509] << 8 | entry[510] << 16 | std::uint32_t(entry[511]) << 24;
        EXPECT_EQ(stored, Progress::CRC32Buffer(entry, 508));
        EXPECT_EQ(entry[4], e + 1);   // ids from the counter
    }
    EXPECT_TRUE(std::filesystem::exists(store.GetUserFileName(1)));
    EXPECT_NE(ReadFile(store.GetUserFileName(1)).at(0), '<');   // the profile is never text
}

TEST_F(UserStoreTest, DeletedDamagedAndCutEntriesAreNotListed)
{
    MakeUser("anna");
    MakeUser("bert");
    MakeUser("carl");
    // Both calls are needed because a lookup also consults the mirror, where a live copy of anna
    // would still be found.
    ASSERT_TRUE(store.WriteIndexEntry(*store.GetUser(0), false, true));   // anna deleted in place
    ASSERT_TRUE(store.WriteIndexEntry(*store.GetUser(0), true, true));
    auto index = ReadFile(store.IndexPath());
    ASSERT_EQ(index.size(), 3u * kIndexEntrySize);
    // Byte 532 lies in the second entry, so its CRC no longer fits while the neighbours stay
    // intact.
    index[kIndexEntrySize + 20] ^= 0xFF;                                 // bert damaged
    const auto whole = index;
    index.resize(index.size() - 10);                                     // carl cut short
    WriteFile(store.IndexPath(), index);
    store.LoadAllUsers();
    // Of the 1526 bytes only 502 belong to carl. The mirror still holds bert and carl whole, so a
    // zero count also shows that loading does not fall back on it.
    EXPECT_EQ(store.Count(), 0);
    WriteFile(store.IndexPath(), whole);
    store.LoadAllUsers();
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(store.GetUser(0)->username, "CARL");
    EXPECT_FALSE(store.GetUser(0)->DetailsLoaded);
    std::unique_ptr<tUserInfo> found;
    EXPECT_EQ(store.FindUser("", "anna", nullptr, &found), nullptr);
}

TEST_F(UserStoreTest, UserOnlyInMirrorIsFoundAndRepaired)
{
    MakeUser("anna");
    MakeUser("bert");
    auto index = ReadFile(store.IndexPath());
    index.resize(kIndexEntrySize);   // the index lost bert
    WriteFile(store.IndexPath(), index);
    std::unique_ptr<tUserInfo> found;
    tUserInfo* u = store.FindUser("", "BERT", nullptr, &found);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->userID, 2);
    // The lookup also writes: the missing entry is copied back, so both files hold two entries
    // again.
    EXPECT_EQ(ReadFile(store.IndexPath()), ReadFile(store.MirrorPath()));
    EXPECT_EQ(store.FindUser("", "", nullptr, &found), nullptr);
}

TEST_F(UserStoreTest, PayloadLimitIs504Bytes)
{
    // 24 bytes of fixed fields; the three names fill the rest.
    auto user = tUserInfo::CreateWithDetails(true);
    user->userID = 5;
    user->username = std::string(480, 'A');
    user->Modified = true;
    tMemoryStream entryFile;
    tMemoryStream payload;
    user->WriteIndexData(payload);
    ASSERT_EQ(payload.Size(), 504);
    EXPECT_TRUE(tUserFileListV61::PackIndexRecord(entryFile, payload, false));
    EXPECT_EQ(entryFile.Size(), kIndexEntrySize);
    EXPECT_TRUE(host.boxes.empty());

    user->username += "B";
    user->Modified = true;
    // At 505 bytes the save fails before a profile is written, so no profile appears without an
    // index entry.
    EXPECT_FALSE(store.SaveUser(*user));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "Unable to save user");
    EXPECT_EQ(host.boxes[0].details, "Size of name or username is too big");
    EXPECT_FALSE(std::filesystem::exists(store.GetUserFileName(5)));
}

TEST_F(UserStoreTest, UserReadFromIndexIsNeverSavedOverItsProfile)
{
    tUserInfo* anna = MakeUser("anna");
    anna->email = "kept@example.org";
    ASSERT_TRUE(anna->Save());
    const auto profile = ReadFile(store.GetUserFileName(1));
    // Empties the list first, since a reload can keep an object already in memory together with
    // its details.
    store.ClearUsers();
    store.LoadAllUsers();
    tUserInfo* partial = store.GetUser(0);
    ASSERT_FALSE(partial->DetailsLoaded);
    partial->SetFirstName("Changed");
    // The email comes from the profile and not from the index, so writing this user out would lose
    // it. Both ways of saving must refuse until LoadDetails has run.
    EXPECT_FALSE(partial->Save());
    EXPECT_FALSE(store.SaveUser(*partial));
    EXPECT_EQ(ReadFile(store.GetUserFileName(1)), profile);
    ASSERT_TRUE(partial->LoadDetails());
    EXPECT_EQ(partial->email, "kept@example.org");
}

TEST_F(UserStoreTest, MissingProfileMarksDetailsLoaded)
{
    tUserInfo u(77);
    // With no file there is nothing to overwrite, so the user counts as loaded. An unreadable file
    // leaves the flag false, which keeps a later save from replacing it.
    EXPECT_FALSE(store.ReloadUser(u));
    EXPECT_TRUE(u.DetailsLoaded);
    WriteFile(store.GetUserFileName(78), {'x', 'y'});
    tUserInfo v(78);
    EXPECT_FALSE(store.ReloadUser(v));
    EXPECT_FALSE(v.DetailsLoaded);
}

TEST_F(UserStoreTest, NoIdMeansNoSave)
{
    services.nextId = 0;
    auto user = tUserInfo::CreateWithDetails(true);
    user->SetUserName("x");
    EXPECT_FALSE(store.SaveUser(*user));
    EXPECT_EQ(user->userID, -1);
    // ReadFile runs only when the index exists; a missing index and an empty one both pass.
    EXPECT_FALSE(std::filesystem::exists(store.IndexPath()) && !ReadFile(store.IndexPath()).empty());
}

TEST_F(UserStoreTest, DeleteUser)
{
    tUserInfo* anna = MakeUser("anna");
    MakeUser("bert");
    tUserInfo stranger(9);
    EXPECT_FALSE(store.DeleteUser(stranger));   // not in the index: nothing freed
    EXPECT_TRUE(services.settingsDeleted.empty());
    EXPECT_TRUE(services.resultsDeleted.empty());

    ASSERT_TRUE(store.DeleteUser(*anna));
    EXPECT_EQ(services.settingsDeleted, std::set<std::int32_t>{1});
    EXPECT_EQ(store.Count(), 1);
    EXPECT_FALSE(std::filesystem::exists(store.GetUserFileName(1)));
    EXPECT_EQ(ReadFile(store.IndexPath()).size(), 2u * kIndexEntrySize);   // entry kept, count 0
    EXPECT_EQ(ReadFile(store.IndexPath())[0], 0);
    store.LoadAllUsers();
    EXPECT_EQ(store.Count(), 1);
}

TEST_F(UserStoreTest, LoadAllKeepsCurrentObjectAndStartUser)
{
    tUserInfo* anna = MakeUser("anna");
    MakeUser("bert");
    store.SetCurrentUser(anna);
    // Set in memory only, so an object rebuilt from disk would not have it.
    anna->email = "in memory";
    store.LoadAllUsers();
    ASSERT_EQ(store.Count(), 2);
    EXPECT_EQ(store.GetUser(0), anna);
    EXPECT_EQ(store.CurrentUser(), anna);
    EXPECT_EQ(anna->email, "in memory");
    EXPECT_EQ(store.StartUser(), anna);

    ASSERT_TRUE(store.DeleteUser(*anna));
    store.LoadAllUsers();
    EXPECT_EQ(store.StartUser(), store.GetUser(0));   // its id vanished: the first user
    EXPECT_EQ(store.StartUser()->username, "BERT");
}

TEST_F(UserStoreTest, FailedProfileWriteLeavesOldFile)
{
    tUserInfo* anna = MakeUser("anna");
    const auto before = ReadFile(store.GetUserFileName(1));
    {
        // Another program reads the profile; the user gives up waiting.
        const auto reader = tSharedFiles::OpenShared(store.GetUserFileName(1), false);
        ASSERT_NE(reader, nullptr);
        // Cancel ends the retries; the recorded sleeps checked below show that the save waited
        // before giving up.
        host.defaultAnswer = DialogHelpers::idCancel;
        anna->email = "new@example.org";
        EXPECT_FALSE(anna->Save());
    }
    EXPECT_EQ(ReadFile(store.GetUserFileName(1)), before);
    EXPECT_FALSE(sleeper.sleeps.empty());
    // The reader closed at the end of the block, so the same change, still held in memory, now
    // gets through.
    ASSERT_TRUE(anna->Save());
    EXPECT_NE(ReadFile(store.GetUserFileName(1)), before);
    for (const auto& entry : std::filesystem::directory_iterator(folder.data + "Users"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);   // no leftovers
}

}  // namespace
