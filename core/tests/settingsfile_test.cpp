/*
 * Checks how program settings move between the global ProgramSettingsRec and a file of fixed
 * 3993-byte records, one per user key, where the record with key 1 serves as the template for
 * users without their own. The fixture points the data folders at a temporary directory and fixes
 * the screen size and the time. Tests plant raw records or let the code write the file, then load,
 * save or delete and compare the bytes on disk with the record in memory. The settings records are
 * process-wide, so the fixture restores them after each test.
 */
#include "core/programsettings.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/tests/temp_folder.h"
#include "platform/tests/scoped_env.h"
#include "core/datafolder.h"
#include "core/settingsaccess.h"
#include "core/textconv.h"
#include "core/tests/fake_dialog_host.h"

namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_data + "Data");
        fs::create_directories(m_data + "Language");
        DataAxs::tFolders folders;
        folders.SharedDataDir = m_data;
        folders.LanguageDir = m_data + "Language/";
        m_folders = std::make_unique<DataAxs::ScopedFolders>(folders);
        DataAxs::SetScreenSize(1440, 900);
        m_savedSettings = ProgramSettingsRec;
        m_savedDefaults = DefaultProgramSettings;
    }
    void TearDown() override
    {
        ProgramSettingsRec = m_savedSettings;
        DefaultProgramSettings = m_savedDefaults;
        OSCommon::SetLanguageCharset(1);
        DataAxs::LanguageKnown = true;
        m_folders.reset();
    }
    std::string FilePath() const { return m_data + "Data/Setting.da6"; }
    std::vector<std::uint8_t> FileBytes() const
    {
        std::ifstream in(FilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Reads four bytes, lowest first. The top byte is made unsigned before its shift because 24
    // places can reach the sign bit of an int. There is no bounds check, so callers assert the
    // file size first.
    static std::int32_t Int32At(const std::vector<std::uint8_t>& b, std::size_t at)
    {
        return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24);
    }
    // Replaces the file with one raw record per key, bypassing the save code, so the values are in
    // stored form: key 5 puts 5 at offset 934, which loads as font size 7.
    void WriteRecordFile(std::initializer_list<std::uint32_t> keys, std::size_t garbage = 0)
    {
        std::ofstream out(FilePath(), std::ios::binary);
        for (const std::uint32_t key : keys) {
            tProgramSettingsRec r = BuiltInProgramSettings();
            r.SetKey(key);
            r.SetInteger(934, static_cast<std::int32_t>(key % 100));   // tells the records apart
            r.SetText(939, 18, "English_US");
            out.write(reinterpret_cast<const char*>(r.Bytes().data()), 3993);
        }
        out << std::string(garbage, 'g');
    }

    // Declaration order matters from here on: m_data is built from m_temp, and m_scope refers to
    // m_host, so each must follow what it uses.
    TempFolder m_temp{"settingsfile"};
    const std::string m_data = m_temp.Path();
    std::unique_ptr<DataAxs::ScopedFolders> m_folders;
    FakeDialogHost m_host;
    DialogHelpers::ScopedDialogHost m_scope{m_host};
    DataAxs::ScopedNow m_now{45000.5};
    tProgramSettingsRec m_savedSettings;
    tProgramSettingsRec m_savedDefaults;
};

}  // namespace

TEST_F(SettingsFileTest, AMissingFileGetsTheTemplateInTheStoredForm)
{
    ASSERT_TRUE(DataAxs::LoadProgramSettings(1));
    const std::vector<std::uint8_t> b = FileBytes();
    ASSERT_EQ(b.size(), 3993u);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2198], 0);
    EXPECT_EQ(Int32At(b, 934), 7);   // font size 9 less 2, as every saved record
    EXPECT_EQ(ProgramSettingsRec.Integer(934), 9);
    // The rectangle starts at offset 2, so its third integer is the right edge: (1440 - 1050) / 2
    // = 195 on the left plus the width of 1050 gives 1245.
    EXPECT_EQ(Int32At(b, 2 + 8), 195 + 1050);   // rectangles computed for the screen
    EXPECT_EQ(ProgramSettingsRec.Double(3917), 44999.0);
    EXPECT_EQ(ProgramSettingsRec.Double(3925), -1.0);

    // The template loads back as it was saved.
    ProgramSettingsRec = BuiltInProgramSettings();
    ASSERT_TRUE(DataAxs::LoadProgramSettings(1));
    EXPECT_EQ(ProgramSettingsRec.Integer(934), 9);
    EXPECT_TRUE(m_host.boxes.empty());
}

TEST_F(SettingsFileTest, FontSizeIsStoredLessTwoAndKeysSplit)
{
    WriteRecordFile({1});
    ASSERT_TRUE(DataAxs::LoadProgramSettings(70000));   // no own record: the template
    EXPECT_EQ(ProgramSettingsRec.Integer(934), 1 + 2);
    ProgramSettingsRec.SetInteger(934, 12);
    ASSERT_TRUE(DataAxs::SaveProgramSettings(70000));
    const std::vector<std::uint8_t> b = FileBytes();
    ASSERT_EQ(b.size(), 2 * 3993u);
    // 70000 is 0x11170: the low two bytes open the record and the third sits apart at offset 2198,
    // because a key above 65535 does not fit in two bytes.
    EXPECT_EQ(b[3993 + 0], 0x70);
    EXPECT_EQ(b[3993 + 1], 0x11);
    EXPECT_EQ(b[3993 + 2198], 0x01);
    EXPECT_EQ(Int32At(b, 3993 + 934), 10);

    ProgramSettingsRec.SetInteger(934, 99);
    ASSERT_TRUE(DataAxs::LoadProgramSettings(70000));
    EXPECT_EQ(ProgramSettingsRec.Integer(934), 12);
    ASSERT_TRUE(DataAxs::SaveProgramSettings(70000));   // in place
    EXPECT_EQ(FileBytes().size(), 2 * 3993u);
}

TEST_F(SettingsFileTest, DeletingKeepsThePlaceAndNewUsersAppend)
{
    WriteRecordFile({1, 5, 6});
    ASSERT_TRUE(DataAxs::DeleteUserSettings(5));
    std::vector<std::uint8_t> b = FileBytes();
    ASSERT_EQ(b.size(), 3 * 3993u);
    // Joins the three key bytes into one number; deletion zeroes them without moving the records
    // behind.
    EXPECT_EQ(b[3993] | b[3993 + 1] << 8 | b[3993 + 2198] << 16, 0);
    EXPECT_EQ(Int32At(b, 3993 + 934), 5);   // the rest of the record stays
    EXPECT_TRUE(DataAxs::DeleteUserSettings(77));   // no record: nothing to do

    ASSERT_TRUE(DataAxs::LoadProgramSettings(5));   // gone: the template
    EXPECT_EQ(ProgramSettingsRec.Integer(934), 1 + 2);
    // The record cleared above is not reused: key 7 goes in as a fourth record at 3 * 3993 =
    // 11979.
    ASSERT_TRUE(DataAxs::SaveProgramSettings(7));
    b = FileBytes();
    ASSERT_EQ(b.size(), 4 * 3993u);
    EXPECT_EQ(b[3 * 3993], 7);
}

TEST_F(SettingsFileTest, ANewRecordIsAppendedOnTheRecordGrid)
{
    // The file is now 3993 + 100 = 4093 bytes. The new record must start at 3993 and overwrite the
    // tail; written at the end it would lie off the grid and the file would grow to 8086 bytes.
    WriteRecordFile({1}, 100);   // a damaged tail
    ASSERT_TRUE(DataAxs::LoadProgramSettings(1));
    ASSERT_TRUE(DataAxs::SaveProgramSettings(9));
    ASSERT_TRUE(DataAxs::LoadProgramSettings(9));
    EXPECT_EQ(ProgramSettingsRec.Key(), 9u);
    EXPECT_EQ(FileBytes().size(), 2 * 3993u);
}

TEST_F(SettingsFileTest, AnEmptyFileGivesTheDefaultsAndStaysEmpty)
{
    // Unlike a missing file, an existing one of zero bytes is not filled with the template: the
    // load reports failure yet still leaves usable defaults in memory.
    std::ofstream(FilePath()).close();
    EXPECT_FALSE(DataAxs::LoadProgramSettings(1));
    EXPECT_EQ(FileBytes().size(), 0u);
    EXPECT_EQ(ProgramSettingsRec.Key(), 1u);
    EXPECT_EQ(ProgramSettingsRec.WindowRect(0).Left, 195);
}

TEST_F(SettingsFileTest, ReadErrorsAreReportedAndShortFilesAreNot)
{
    constexpr const char* kLoad = "Error loading program settings";
    constexpr const char* kSave = "Error saving program settings. Do you have sufficient file rights?";
    enum class File { Unreadable, Short, TemplateOnly };
    struct Case {
        const char* name;
        File file;
        bool save;             // SaveProgramSettings(5) rather than LoadProgramSettings(5)
        bool result;
        const char* box;       // the one box shown, or nullptr
    };
    const Case cases[] = {
        {"unreadable file, load", File::Unreadable, false, false, kLoad},
        {"unreadable file, save", File::Unreadable, true, false, kSave},
        {"file short of a record", File::Short, false, false, nullptr},
        {"no own record, template used", File::TemplateOnly, false, true, nullptr},
    };
    // The unreadable file is a link, which the data folder would refuse
    // before any read; here the read itself must fail.
    const Files::ScopedSharedRoot unguarded{""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the link itself, not its target. Without this the next case would write through
        // the link, and creating a second link over an existing name would throw.
        fs::remove(FilePath());
        m_host.boxes.clear();
        switch (c.file) {
        case File::Unreadable:
            // Reading this file fails with an I/O error at its first byte.
            fs::create_symlink("/proc/self/mem", FilePath());
            break;
        case File::Short:
            WriteText(FilePath(), std::string(100, 'x'));
            break;
        case File::TemplateOnly:
            WriteRecordFile({1});
            break;
        }
        ProgramSettingsRec.SetKey(77);
        const bool result = c.save ? DataAxs::SaveProgramSettings(5) : DataAxs::LoadProgramSettings(5);
        EXPECT_EQ(result, c.result);
        if (!c.box) {
            EXPECT_TRUE(m_host.boxes.empty());
            continue;
        }
        ASSERT_EQ(m_host.boxes.size(), 1u);
        EXPECT_EQ(m_host.boxes[0].message, c.box);
        EXPECT_EQ(m_host.boxes[0].details.rfind("I/O error\n", 0), 0u) << m_host.boxes[0].details;
        if (!c.save) {
            EXPECT_EQ(ProgramSettingsRec.Key(), 1u);   // the defaults are in place
        }
    }
}

TEST_F(SettingsFileTest, AFailedTemplateWriteShowsTheSaveMessage)
{
    // The size limit applies to the whole process and a lowered hard limit cannot normally be
    // raised again, so the load runs in a child. With the signal ignored, the oversized write
    // returns an error instead of killing it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The new file may not grow past 100 bytes: the template does not fit.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool loaded = DataAxs::LoadProgramSettings(1);
        const bool saveBox = m_host.boxes.size() == 1
                             && m_host.boxes[0].message.rfind("Error saving program settings.", 0) == 0;
        // The verdict travels in the exit code, since failures recorded in the child would not
        // reach the parent. _exit skips destructors, which would run the fixture's cleanup a
        // second time.
        _exit(!loaded && saveBox ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SettingsFileTest, TheLanguageComesFromTheSystemWhenNoneIsStored)
{
    std::ofstream(m_data + "Language/Russian.lan") << "x";
    // LC_ALL and LC_MESSAGES normally outrank LANG, so values from the machine running the test
    // must not take part.
    const ScopedEnv env({{"LANGUAGE", "ru_RU"}, {"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", "ru_RU.UTF-8"}});

    ASSERT_TRUE(DataAxs::LoadProgramSettings(1));   // the defaults carry no language
    EXPECT_FALSE(DataAxs::LanguageKnown);
    EXPECT_EQ(ProgramSettingsRec.Text(939, 18), "Russian");
    EXPECT_EQ(OSCommon::LanguageCharset(), 204);
    ASSERT_TRUE(DataAxs::SaveProgramSettings(3));
    EXPECT_EQ(FileBytes()[3993 + 939], 0);   // a chosen-for-you name is not stored

    ProgramSettingsRec.SetText(939, 18, "../../x");
    // With this set, the save stores the name. Left false, it would blank the field, and the load
    // below would find Russian without ever meeting the bad name.
    DataAxs::LanguageKnown = true;
    ASSERT_TRUE(DataAxs::SaveProgramSettings(3));
    ASSERT_TRUE(DataAxs::LoadProgramSettings(3));
    EXPECT_EQ(ProgramSettingsRec.Text(939, 18), "Russian");   // not a bare name: chosen again
}

TEST_F(SettingsFileTest, TodaysTrainingTimeIsCarriedOverOnlyForToday)
{
    WriteRecordFile({1});
    struct Case { double stored; double carried; };
    // The whole part is the day and the fraction the training time. Today is 45000, so 45000.25
    // carries 0.25, while yesterday's 44999.75, a zero and a negative day carry nothing.
    const Case cases[] = {{45000.25, 0.25}, {44999.75, 0.0}, {0.0, 0.0}, {-45000.25, 0.0}};
    for (const Case& c : cases) {
        ProgramSettingsRec = BuiltInProgramSettings();
        ProgramSettingsRec.SetDouble(3985, c.stored);
        ASSERT_TRUE(DataAxs::SaveProgramSettings(1));
        ASSERT_TRUE(DataAxs::LoadProgramSettings(1));
        EXPECT_DOUBLE_EQ(DataAxs::TodaysTrainingTime, c.carried) << c.stored;
    }
}
