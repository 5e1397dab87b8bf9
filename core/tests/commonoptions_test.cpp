/*
 * Checks the settings record shared by the users of one data folder: its byte layout, its option
 * bits, and the counters that hand out user and class IDs. The counters in the file are the ones
 * that count; a record in memory may be out of date, and asking for an ID reads and advances the
 * file. The fixture points the shared data folder at a temporary one and catches message boxes, so
 * the tests can damage the file and see what is reported.
 */
#include "core/commonoptions.h"

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "platform/tests/temp_folder.h"
#include "core/datafolder.h"
#include "core/tests/fake_dialog_host.h"

namespace {

namespace fs = std::filesystem;

class CommonOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_data + "Data");
        DataAxs::tFolders folders;
        folders.SharedDataDir = m_data;
        m_folders = std::make_unique<DataAxs::ScopedFolders>(folders);
    }
    void TearDown() override
    {
        m_folders.reset();
    }
    std::string FilePath() const { return m_data + "Data/Common.da6"; }
    std::vector<std::uint8_t> FileBytes() const
    {
        std::ifstream in(FilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void WriteFile(const std::vector<std::uint8_t>& bytes) const
    {
        std::ofstream(FilePath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    }

    TempFolder m_temp{"common"};
    // Built from m_temp, which must therefore be declared first. File names are appended directly,
    // so the path has to end with a separator.
    const std::string m_data = m_temp.Path();
    std::unique_ptr<DataAxs::ScopedFolders> m_folders;
    FakeDialogHost m_host;
    DialogHelpers::ScopedDialogHost m_scope{m_host};
};

// Reads 16 bits with the low byte first. There is no range check: at + 1 must lie inside the
// vector.
unsigned Word(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

}  // namespace

TEST(CommonSettingsRecord, DefaultsSitAtTheirOffsets)
{
    tCommonSettingsRec rec;
    DataAxs::SetCommonDefaults(rec);
    tMemoryStream stream;
    EXPECT_EQ(rec.Write(stream), 272);
    ASSERT_EQ(stream.Size(), 272);
    EXPECT_EQ(kCommonSettingsSize, 272u);
    const std::vector<std::uint8_t>& b = stream.Bytes();
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 1);
    // The high half of the user ID counter; its low half is the word at 10, so the default counter
    // is 0 << 16 | 2 = 2.
    EXPECT_EQ(Word(b, 2), 0u);
    EXPECT_EQ(b[4], 1);
    EXPECT_EQ(b[5], 1);
    // Bits 7 to 13 are set.
    EXPECT_EQ(Word(b, 6), 0x3F80u);
    EXPECT_EQ(Word(b, 8), 1u);
    EXPECT_EQ(Word(b, 10), 2u);
    EXPECT_EQ(Word(b, 12), 0u);
    EXPECT_EQ(b[14], 0);
    EXPECT_EQ(b[15], 1);
    for (std::size_t i = 16; i < 272; ++i)
        ASSERT_EQ(b[i], 0) << i;

    tMemoryStream back(b);
    tCommonSettingsRec read;
    ASSERT_TRUE(read.Read(back));
    EXPECT_EQ(read, rec);
}

TEST(CommonSettingsRecord, OptionBitsAndCloudAccount)
{
    tCommonSettingsRec rec;
    DataAxs::SetCommonDefaults(rec);
    EXPECT_FALSE(DataAxs::HasCommonOption(rec, kCommonOptionAlternativeCloud));
    EXPECT_TRUE(DataAxs::HasCommonOption(rec, 7));
    DataAxs::SetCommonOption(rec, kCommonOptionAlternativeCloud, true);
    // Option numbers are bit numbers: 0x3F80 gains bit 3 (0x08), and clearing option 13 below
    // takes away 0x2000, leaving 0x1F88.
    EXPECT_EQ(rec.Options, 0x3F88);
    DataAxs::SetCommonOption(rec, 13, false);
    EXPECT_EQ(rec.Options, 0x1F88);

    std::string account(254, 'a');
    account += "\xC3\xA9";   // a two-byte character that does not fit
    DataAxs::SetDefaultCloudAccount(rec, account);
    // 254 + 2 bytes would fill all 256 and leave no room for the closing zero, so the two-byte
    // character is dropped whole.
    EXPECT_EQ(DataAxs::GetDefaultCloudAccount(rec), std::string(254, 'a'));
    EXPECT_EQ(rec.DefaultCloudAccount[255], 0);
}

TEST_F(CommonOptionsTest, ANewDataFolderHandsOutUserTwoAndClassOne)
{
    // An empty file exists but holds no record. Loading returns false, yet both the file and rec
    // hold the defaults afterwards, so false does not mean that rec is unusable.
    WriteFile({});
    tCommonSettingsRec rec;
    EXPECT_FALSE(DataAxs::LoadCommonSettings(rec));   // replaced by the defaults
    EXPECT_EQ(FileBytes().size(), 272u);
    EXPECT_EQ(rec.Options, 0x3F80);
    EXPECT_EQ(DataAxs::NextCommonId(rec, kCommonIdUser), 2u);
    EXPECT_EQ(DataAxs::NextCommonId(rec, kCommonIdClass), 1u);
    EXPECT_EQ(DataAxs::NextCommonId(rec, kCommonIdClass), 2u);
    EXPECT_EQ(rec.UserIdCounter(), 2u);   // the record in memory is not changed
    EXPECT_TRUE(DataAxs::LoadCommonSettings(rec));
    EXPECT_EQ(rec.UserIdCounter(), 3u);
    EXPECT_TRUE(m_host.boxes.empty());
}

TEST_F(CommonOptionsTest, TwoHoldersOfOneFileGetConsecutiveIds)
{
    tCommonSettingsRec first;
    (void)DataAxs::LoadCommonSettings(first);   // missing: created with the defaults
    // Both copies now hold the counter 2. The IDs 2, 3 and 4 below can differ only because each
    // request takes the counter from the file.
    tCommonSettingsRec second = first;
    EXPECT_EQ(DataAxs::NextCommonId(first, kCommonIdUser), 2u);
    EXPECT_EQ(DataAxs::NextCommonId(second, kCommonIdUser), 3u);
    EXPECT_EQ(DataAxs::NextCommonId(first, kCommonIdUser), 4u);

    // Saving a stale record keeps the counters of the file.
    first.AllowNewUsers = 0;
    // With false the counters of the file win over the stale ones in the record, and the record is
    // brought up to date: after 2, 3 and 4 its counter is 5.
    ASSERT_TRUE(DataAxs::SaveCommonSettings(first, false));
    EXPECT_EQ(first.UserIdCounter(), 5u);
    EXPECT_EQ(DataAxs::NextCommonId(second, kCommonIdUser), 5u);
    // Byte 1 is AllowNewUsers. It is still 0 although second, which holds the old value 1, asked
    // for an ID in between: handing out an ID must not write back the caller's other settings.
    EXPECT_EQ(FileBytes()[1], 0);
}

TEST_F(CommonOptionsTest, UserIdsAreNeverInvalidOrInUse)
{
    tCommonSettingsRec rec;
    DataAxs::SetCommonDefaults(rec);
    struct Case { std::uint32_t counter; std::set<std::uint32_t> used; std::uint32_t id; std::uint32_t next; };
    // The search starts at the counter, skips IDs in use and goes from 0xFFFFFF on to 2. With
    // 0xFFFFFF and 2 taken, the last case gives 3. In the case before it the next counter is 8
    // although 8 is in use, since use is checked only when an ID is handed out.
    const Case cases[] = {
        {0, {}, 2, 3},                             // damaged counter
        {1, {}, 2, 3},                             // 1 is the settings template
        {0xFFFF, {}, 0xFFFF, 0x10000},             // the counter goes past 16 bits
        {0x10005, {}, 0x10005, 0x10006},           // and is read back whole
        {0xFFFFFF, {}, 0xFFFFFF, 0x1000000},
        {0x1000000, {}, 2, 3},                     // wraps below 24 bits
        {5, {5, 6, 8}, 7, 8},
        {0xFFFFFF, {0xFFFFFF, 2}, 3, 4},
    };
    for (const Case& c : cases) {
        rec.SetUserIdCounter(c.counter);
        // True stores the counter of the record itself; with false the file would keep its own and
        // the case would not be set up.
        ASSERT_TRUE(DataAxs::SaveCommonSettings(rec, true));
        const auto inUse = [&c](std::uint32_t id) { return c.used.count(id) != 0; };
        EXPECT_EQ(DataAxs::NextCommonId(rec, kCommonIdUser, inUse), c.id) << c.counter;
        const std::vector<std::uint8_t> b = FileBytes();
        // The counter is put together from its two halves: after 0xFFFF the word at 10 is 0 and
        // the word at 2 is 1, which gives 0x10000.
        EXPECT_EQ(Word(b, 10) | Word(b, 2) << 16, c.next) << c.counter;
    }
}

TEST_F(CommonOptionsTest, AClassCounterThatWrappedStartsAtOne)
{
    tCommonSettingsRec rec;
    DataAxs::SetCommonDefaults(rec);
    rec.ClassIdCounter = 0xFFFF;
    ASSERT_TRUE(DataAxs::SaveCommonSettings(rec, true));
    EXPECT_EQ(DataAxs::NextCommonId(rec, kCommonIdClass), 0xFFFFu);
    // The 16-bit counter goes from 0xFFFF to 0, which is not handed out as an ID, so numbering
    // starts again at 1.
    EXPECT_EQ(DataAxs::NextCommonId(rec, kCommonIdClass), 1u);
}

TEST_F(CommonOptionsTest, AFileThatCannotBeOpenedIsReported)
{
    fs::remove_all(m_data + "Data");
    // A plain file in the place of the folder means that the settings can be neither opened nor
    // created.
    std::ofstream(m_data + "Data") << "not a folder";
    tCommonSettingsRec rec;
    EXPECT_FALSE(DataAxs::LoadCommonSettings(rec));
    ASSERT_FALSE(m_host.boxes.empty());
    EXPECT_EQ(m_host.boxes.back().message, "Error: could not open Common.dat");
    // 0 means that no ID could be given, so a caller has to check for it before using the result.
    EXPECT_EQ(DataAxs::NextCommonId(rec, kCommonIdUser), 0u);
}
