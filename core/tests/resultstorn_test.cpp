// Results files after an append that was cut off half way (the computer
// lost power while a result was stored): what the reading keeps, what it
// says, and where the next append goes.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/datafolder.h"
#include "core/results.h"
#include "core/tests/fake_dialog_host.h"
#include "core/users.h"
#include "core/userstore.h"
#include "platform/langtexts.h"
#include "platform/tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kUser = 31;

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Interval identification of user 31 started on day start, with items items.
tResultInfo Result(double start, int asked, int items = 0)
{
    tResultInfo r;
    DataAxs::SetResultUserId(r.Header, kUser);
    r.Header.ExerciseType = 2;
    r.Header.StartTime = start;
    r.Header.LessonGroup = -1;
    r.Header.Asked = static_cast<std::uint16_t>(asked);
    r.Header.Score = static_cast<std::uint16_t>(asked / 2);
    DataAxs::SetResultLessonTitle(r.Header, "Own setup");
    for (int i = 0; i < items; ++i)
        r.Items.push_back({1, 2, "Own interval " + std::to_string(i)});
    r.Header.ItemCount = static_cast<std::uint16_t>(items);
    r.Attempts = 1;
    return r;
}

std::vector<std::uint8_t> EntryBytes(const tResultInfo& r)
{
    tFileResultV6 h = r.Header;
    h.Check = r.ComputeCheck();
    const auto header = h.Bytes();
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    for (const auto& item : r.GetStoredItems()) {
        std::uint8_t b[kResultItemSize];
        item.ToBytes(b);
        bytes.insert(bytes.end(), b, b + kResultItemSize);
    }
    return bytes;
}

void Append(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& bytes, std::size_t count)
{
    file.insert(file.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

// What a list read: start day, asked and check state of each entry.
struct tSeen {
    double start;
    int asked;
    int check;
    bool operator==(const tSeen&) const = default;
};

void PrintTo(const tSeen& seen, std::ostream* out)
{
    *out << "{" << seen.start << ", asked " << seen.asked << ", check " << seen.check << "}";
}

std::vector<tSeen> Seen(const tResultMemoryList& list)
{
    std::vector<tSeen> seen;
    for (int i = 0; i < list.Count(); ++i)
        seen.push_back({list.GetResult(i)->Header.StartTime, list.GetResult(i)->Header.Asked,
                        list.GetResult(i)->CheckState});
    return seen;
}

class TornResultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_dir + "Data/Results");
        DataAxs::tFolders folders = DataAxs::Folders();
        folders.SharedDataDir = m_dir;
        m_folders = std::make_unique<DataAxs::ScopedFolders>(folders);
        m_store = std::make_unique<tUserFileListV61>(m_dir + "Data/");
        SetUserFileList(m_store.get());
        m_texts.Texts().Set(kTxtResultFileTorn, "%s held a result not written whole (%d bytes).");
        auto user = std::make_unique<tUserInfo>(kUser);
        user->access = 2;   // a teacher: entries are checked on reading
        m_store->SetCurrentUser(m_store->AddUser(std::move(user)));
    }
    void TearDown() override
    {
        SetUserFileList(nullptr);
        m_store.reset();
        m_folders.reset();
    }
    std::vector<tSeen> Load()
    {
        tResultFileList list;
        EXPECT_TRUE(list.LoadUser(kUser));
        return Seen(list);
    }
    // The boxes that named the results file.
    int TornBoxes() const
    {
        int count = 0;
        for (const auto& box : m_dialogs.boxes)
            count += box.message.find(m_path) != std::string::npos
                             && box.message.find("not written whole") != std::string::npos
                         ? 1
                         : 0;
        return count;
    }

    TempFolder m_temp{"tornresults"};
    const std::string m_dir = m_temp.Path();
    std::unique_ptr<DataAxs::ScopedFolders> m_folders;
    std::unique_ptr<tUserFileListV61> m_store;
    LangTexts::ScopedLangTexts m_texts;
    FakeDialogHost m_dialogs;
    DialogHelpers::ScopedDialogHost m_dialogScope{m_dialogs};
    const std::string m_path = m_dir + "Data/Results/Res031.da6";
};

}  // namespace

// A file whose last entry was cut at any byte: the entries before it read
// as they were, the loss is said once with the bytes lost, and the next
// result goes right after the last whole entry, where it reads back whole.
TEST_F(TornResultsTest, ATornTailIsLeftOutAndTheNextAppendStartsAfterTheLastWholeEntry)
{
    const auto first = EntryBytes(Result(46000.25, 10, 2));
    const auto second = EntryBytes(Result(46001.25, 4));
    const auto torn = EntryBytes(Result(46002.25, 6, 3));
    struct tCut {
        const char* where;
        std::size_t keep;   // bytes of the torn entry that reached the disk
    };
    for (const tCut cut : {tCut{"a byte", 1}, tCut{"part of the header", 200}, tCut{"the header less a byte", 365},
                           tCut{"the header", 366}, tCut{"one item of three", 366 + 56},
                           tCut{"all but a byte", torn.size() - 1}}) {
        SCOPED_TRACE(cut.where);
        m_dialogs.boxes.clear();
        std::vector<std::uint8_t> file = first;
        Append(file, second, second.size());
        Append(file, torn, cut.keep);
        WriteFileBytes(m_path, file);

        const std::vector<tSeen> before{{46000.25, 10, 1}, {46001.25, 4, 1}};
        EXPECT_EQ(Load(), before);
        ASSERT_EQ(TornBoxes(), 1) << "the loss is said";
        EXPECT_NE(m_dialogs.boxes.back().message.find(std::to_string(cut.keep) + " bytes"), std::string::npos)
            << m_dialogs.boxes.back().message;
        EXPECT_EQ(Load(), before);
        EXPECT_EQ(TornBoxes(), 1) << "said once, not at every reading";

        ASSERT_TRUE(tResultFileList::AppendToFile(Result(46003.5, 8, 1)));
        const auto appended = EntryBytes(Result(46003.5, 8, 1));
        std::vector<std::uint8_t> expected = first;
        Append(expected, second, second.size());
        Append(expected, appended, appended.size());
        EXPECT_EQ(ReadFileBytes(m_path), expected) << "the torn bytes are cut off";
        EXPECT_EQ(Load(), (std::vector<tSeen>{{46000.25, 10, 1}, {46001.25, 4, 1}, {46003.5, 8, 1}}));
        EXPECT_EQ(TornBoxes(), 1);
        fs::remove(m_path);
    }
}

// Files that an earlier version appended to after a torn entry: the reading
// finds its way back to the whole entries after the torn piece; an entry
// that is whole but fails its check value (edited by hand) stays, marked.
TEST_F(TornResultsTest, WholeEntriesAfterATornPieceAreFoundAndDamagedEntriesStay)
{
    const auto first = EntryBytes(Result(46000.25, 10, 2));
    const auto torn = EntryBytes(Result(46001.25, 6, 3));
    const auto third = EntryBytes(Result(46002.25, 4));
    const auto fourth = EntryBytes(Result(46003.25, 12, 1));
    for (const std::size_t keep : {std::size_t{1}, std::size_t{200}, std::size_t{366}, std::size_t{366 + 100}}) {
        SCOPED_TRACE(keep);
        m_dialogs.boxes.clear();
        std::vector<std::uint8_t> file = first;
        Append(file, torn, keep);
        Append(file, third, third.size());
        Append(file, fourth, fourth.size());
        WriteFileBytes(m_path, file);
        EXPECT_EQ(Load(), (std::vector<tSeen>{{46000.25, 10, 1}, {46002.25, 4, 1}, {46003.25, 12, 1}}));
        EXPECT_EQ(TornBoxes(), 1);
        // The next append writes the file again without the torn piece.
        ASSERT_TRUE(tResultFileList::AppendToFile(Result(46004.5, 3)));
        EXPECT_EQ(ReadFileBytes(m_path).size(), first.size() + third.size() + fourth.size() + 366);
        EXPECT_EQ(Load().size(), 4u);
        fs::remove(m_path);
    }

    m_dialogs.boxes.clear();
    std::vector<std::uint8_t> edited = EntryBytes(Result(46001.25, 6, 3));
    edited[208] = 6;   // the score raised to all right
    std::vector<std::uint8_t> file = first;
    Append(file, edited, edited.size());
    Append(file, third, third.size());
    WriteFileBytes(m_path, file);
    EXPECT_EQ(Load(), (std::vector<tSeen>{{46000.25, 10, 1}, {46001.25, 6, 0}, {46002.25, 4, 1}}));
    EXPECT_EQ(TornBoxes(), 0);
    ASSERT_TRUE(tResultFileList::AppendToFile(Result(46004.5, 3)));
    EXPECT_EQ(ReadFileBytes(m_path).size(), file.size() + 366) << "an edited entry is not cut";
}
