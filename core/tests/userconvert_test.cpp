/*
 * Builds version-6.0 user records byte by byte and checks how they are read and converted into the
 * per-user store. MakeRecord fills one record and ends with its checksum, and WriteOldStore lines
 * up intact, damaged, free and cut-off records in one file. The tests then read the records
 * through the field accessors, through tUserInfo, through the import of the whole file and through
 * lookups in the old store. Dialogs raised by the store land in host.boxes, where the tests read
 * the messages.
 */
#include "core/userconvert.h"

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/streams.h"
#include "core/tests/fake_dialog_host.h"
#include "core/tests/user_fixtures.h"
#include "platform/clock.h"
#include "platform/langtexts.h"

namespace {

// Writes the characters without a terminator. Callers start from a zeroed record, so the byte
// after the text is already 0 as long as the text is shorter than its field.
void PutText(tV6UserRecord& r, int offset, const std::string& text)
{
    std::memcpy(&r[offset], text.data(), text.size());
}

// Lays out one course-state block: the area in its first byte, then a table with 4 bytes per area,
// holding two little-endian 16-bit values. Only the entry of the given area is filled.
void PutBlock(tV6UserRecord& r, int offset, std::uint8_t area, std::uint16_t first, std::uint16_t second)
{
    r[offset] = area;
    // Area 4 puts its pair at offset + 17, area 1 at offset + 5.
    const int pair = offset + 1 + 4 * area;
    r[pair] = first & 0xFF;
    r[pair + 1] = first >> 8;
    r[pair + 2] = second & 0xFF;
    r[pair + 3] = second >> 8;
}

// A version-6.0 record as the old program wrote it.
tV6UserRecord MakeRecord(std::uint16_t id, const std::string& name, const std::string& password)
{
    tV6UserRecord r{};
    r[0] = id & 0xFF;
    r[1] = id >> 8;
    r[V6Record::kAccess] = 2;
    PutText(r, V6Record::kUserName, name);
    tScrambledField pw{};
    DataAxs::ScrambleShortString(password, pw);
    std::memcpy(&r[V6Record::kPassword], pw.data(), pw.size());
    PutText(r, V6Record::kName, "Eva_von_Berg");
    PutText(r, V6Record::kEmail, "eva@example.org");
    r[V6Record::kVoiceRange] = 6;
    PutText(r, V6Record::kOwnChoice, "$$COMMON$$/own.tut");
    // With course mode 1 this record reads as ceCourse. AssignToUser sets it to 0, leaves the
    // setup type at 1 and expects ceFile.
    r[V6Record::kCourseMode] = 1;
    // Kind 3 makes the own choice the current course state.
    r[V6Record::kCurrentKind] = 3;
    r[V6Record::kSetupType] = 1;
    r[V6Record::kFreeExercise] = 8;
    PutBlock(r, V6Record::kStandardBlock, 4, 2, 3);
    PutBlock(r, V6Record::kOwnBlock, 1, 7, 9);
    const double when = 45123.5;
    std::memcpy(&r[V6Record::kSyncLocal], &when, 8);   // little-endian host
    r[V6Record::kSyncServer] = 0x10;
    // Low byte first: 0x14 and 0x08 read back as 0x0814.
    r[V6Record::kOptions] = 0x14;
    r[V6Record::kOptions + 1] = 0x08;
    // Must stay the last write, since a byte changed afterwards no longer matches the stored
    // checksum.
    DataAxs::V6StoreCrc(r);
    return r;
}

class ConvertTest : public UserStoreFixture {
protected:
    // Returns void because ASSERT_TRUE requires it; a failed save ends this helper but not the
    // calling test.
    void WriteOldStore()
    {
        tMemoryStream file;
        const tV6UserRecord good = MakeRecord(3, "EVA", "alt-pw");
        tV6UserRecord bad = MakeRecord(4, "BROKEN", "x");
        // Flipped after the checksum was stored, so the record counts as damaged while its name
        // stays readable for the message.
        bad[100] ^= 1;
        tV6UserRecord free = MakeRecord(0, "FREE", "x");
        const tV6UserRecord second = MakeRecord(9, "OTTO", "pw9");
        for (const tV6UserRecord* r : {&good, static_cast<const tV6UserRecord*>(&bad), static_cast<const tV6UserRecord*>(&free), &second})
            file.Write(r->data(), r->size());
        file.Write(good.data(), 600);   // cut short
        ASSERT_TRUE(file.SaveToFile(folder.data + "Users.da6"));
    }
};

TEST(V6Record, SizeAndNameSplits)
{
    // Records lie back to back in the file, so a changed size would shift each one after the
    // first.
    EXPECT_EQ(sizeof(tV6UserRecord), 1652u);
    struct Case {
        const char* field;
        const char* first;
        const char* last;
    };
    // The first underscore separates the names and later ones stay in the last name. Without an
    // underscore the last name is empty.
    const Case cases[] = {{"Eva_Berg", "Eva", "Berg"}, {"Eva", "Eva", ""}, {"Eva_von_Berg", "Eva", "von_Berg"}};
    for (const Case& c : cases) {
        tV6UserRecord r{};
        PutText(r, V6Record::kName, c.field);
        EXPECT_EQ(DataAxs::V6GetFirstName(r), c.first);
        EXPECT_EQ(DataAxs::V6GetLastName(r), c.last);
    }
    tV6UserRecord r{};
    // 40 small letters come back as 31 capitals: the name is cut to length and upper-cased.
    DataAxs::V6SetUserName(r, std::string(40, 'q'));
    EXPECT_EQ(DataAxs::V6GetUserName(r), std::string(31, 'Q'));
}

TEST(V6Record, AssignToUser)
{
    // This test has no fixture, so it lowers the hashing cost itself.
    Passwords::ScopedIterations fast(20);
    tUserInfo u;
    u.AssignFromV6Record(MakeRecord(3, "EVA", "alt-pw").data());
    EXPECT_EQ(u.userID, 3);
    EXPECT_EQ(u.access, 2);
    EXPECT_EQ(u.username, "EVA");
    EXPECT_TRUE(u.CheckPassword("alt-pw"));   // re-hashed from the scrambled field
    EXPECT_EQ(u.firstname, "Eva");
    EXPECT_EQ(u.lastname, "von_Berg");
    EXPECT_EQ(u.voiceRange, 6);
    EXPECT_EQ(u.cloudLastSyncLocaltime, 45123.5);
    EXPECT_EQ(u.cloudLastSyncServertime, 0x10);
    EXPECT_EQ(u.userOptions, 0x0814);
    EXPECT_EQ(u.CurrentMode.SetupType, ceCourse);
    EXPECT_EQ(u.CurrentMode.FreeExercise, 8);
    ASSERT_NE(u.CurrentMode.OwnChoice, nullptr);
    EXPECT_EQ(u.CurrentMode.Current, u.CurrentMode.OwnChoice);
    EXPECT_EQ(u.CurrentMode.OwnChoice->CurrentArea, 1);
    EXPECT_EQ(u.CurrentMode.OwnChoice->Progress[1].second, 9);
    EXPECT_EQ(u.CurrentMode.GetState(0)->Progress[4].first, 2);
    EXPECT_TRUE(u.DetailsLoaded);

    // Current kind 2 without a teacher course falls back to the standard state.
    tV6UserRecord r = MakeRecord(5, "X", "");
    // The checksum is not renewed after these changes, and the fields are still expected to be
    // read: assigning a record does not depend on it.
    r[V6Record::kCurrentKind] = 2;
    r[V6Record::kCourseMode] = 0;
    tUserInfo v;
    v.AssignFromV6Record(r.data());
    EXPECT_EQ(v.CurrentMode.Current, v.CurrentMode.GetState(0));
    EXPECT_EQ(v.CurrentMode.SetupType, ceFile);
    EXPECT_FALSE(v.HasPassword());
    // The same object is assigned again, so the state pointer left by the first call must be
    // cleared too.
    r[V6Record::kCurrentKind] = 4;
    v.AssignFromV6Record(r.data());
    EXPECT_EQ(v.CurrentMode.Current, nullptr);
}

TEST_F(ConvertTest, ConvertsValidRecordsAndPutsOldFileAside)
{
    WriteOldStore();
    // With numbers 1 and 2 taken, the old file has to become Users3.bak.
    for (const char* old : {"Users1.bak", "Users2.bak"})
        tMemoryStream().SaveToFile(folder.data + old);
    // An older index is replaced, not merged.
    auto stale = tUserInfo::CreateWithDetails(true);
    stale->SetUserName("stale");
    ASSERT_TRUE(store.SaveUser(*store.AddUser(std::move(stale))));
    // Empties the list in memory; the stale entry stays on disk for the import to replace.
    store.ClearUsers();
    LangTexts::ScopedLangTexts texts;
    SetLangText(5046, "User record damaged: %s");

    ASSERT_TRUE(store.ImportV6Users());
    // Just the damaged record is reported. The free one and the 600-byte rest are passed over
    // silently.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "User record damaged: BROKEN");
    EXPECT_FALSE(std::filesystem::exists(folder.data + "Users.da6"));
    EXPECT_TRUE(std::filesystem::exists(folder.data + "Users3.bak"));
    // The import writes to disk and leaves the list empty until LoadAllUsers.
    EXPECT_EQ(store.Count(), 0);

    store.LoadAllUsers();
    ASSERT_EQ(store.Count(), 2);
    EXPECT_EQ(store.GetUser(0)->userID, 3);
    EXPECT_EQ(store.GetUser(1)->userID, 9);
    EXPECT_EQ(std::filesystem::file_size(store.MirrorPath()), 2u * kIndexEntrySize);
    ASSERT_TRUE(store.Login("", "otto", true, "pw9"));
    EXPECT_EQ(store.CurrentUser()->CurrentMode.GetCourseFileOf(3, -1), folder.root + "Common/own.tut");
}

TEST_F(ConvertTest, FailedConversionKeepsOldStore)
{
    WriteOldStore();
    std::filesystem::remove_all(folder.data + "Users");
    tMemoryStream().SaveToFile(folder.data + "Users");   // a file where the folder belongs
    host.defaultAnswer = DialogHelpers::idCancel;
    EXPECT_FALSE(store.ImportV6Users());
    EXPECT_TRUE(std::filesystem::exists(folder.data + "Users.da6"));
    // The old file is not renamed when the conversion fails, so the import can be tried again.
    EXPECT_FALSE(std::filesystem::exists(folder.data + "Users1.bak"));
    EXPECT_EQ(host.boxes.back().message, "Error converting users");
}

TEST_F(ConvertTest, OldStoreLookups)
{
    WriteOldStore();
    tUserFileListV6 old(folder.data);
    std::unique_ptr<tUserInfo> found;
    ASSERT_NE(old.FindUser("", "otto", nullptr, &found), nullptr);
    EXPECT_EQ(found->userID, 9);
    EXPECT_EQ(old.FindUser("", "broken", nullptr, &found), nullptr);
    // Deleting works in place: otto is no longer found, but the file keeps its length of 4 * 1652
    // + 600 = 7208 bytes.
    EXPECT_TRUE(old.MarkRecordDeleted(old.RecordPath(), 9));
    EXPECT_EQ(old.FindUser("", "otto", nullptr, &found), nullptr);
    EXPECT_EQ(std::filesystem::file_size(old.RecordPath()), 4u * kV6UserRecordSize + 600);
}

}  // namespace
