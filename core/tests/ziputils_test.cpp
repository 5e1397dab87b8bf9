/*
 * Checks unpacking and packing of zip archives on files built for each test. Archives that need
 * exact entry names, stored bytes or huge sizes are written with libzip directly, while
 * ArchiveHelper builds those that test packing itself. Unpacking is judged by the returned bool,
 * the error text and what is left in the stream or folder. MakeArchive and WriteFile hand back
 * full paths in the fixture's temporary folder, and an output folder exists before UnzipAll is
 * called on it.
 */
#include "core/ziputils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>

#include "core/archivehelper.h"
#include "core/streams.h"
#include "platform/tempdir.h"
#include "platform/tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// An entry of size zero bytes that never stands in memory whole.
struct ZeroSource {
    zip_uint64_t size = 0;
    zip_uint64_t at = 0;

    // libzip pulls the data through this callback while zip_close runs, one command per call. A
    // negative result means failure, and zero from a read means the end of the data.
    static zip_int64_t Call(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* self = static_cast<ZeroSource*>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            self->at = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // The rest caps each read: a size of 10 with a length of 8 gives 8, then 2, then 0,
            // which ends the entry.
            const zip_uint64_t n = std::min(length, self->size - self->at);
            std::fill_n(static_cast<std::uint8_t*>(data), n, 0);
            self->at += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            // Nothing is released here, because the state belongs to the test and not to the
            // source.
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = self->size;
            // libzip reads only the fields flagged valid, so the size needs its bit.
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return 2 * sizeof(int);
        case ZIP_SOURCE_SUPPORTS:
            // The list is variadic and ends at -1. A command left out, such as seeking, counts as
            // unsupported and would get -1 from the default branch.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return -1;
        }
    }
};

struct Entry { std::string name; std::string content; };

class ZipFixture : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_temp.Path(name); }

    // Builds an archive with entries under exactly the given names, stored
    // uncompressed so a test can find and damage the bytes.
    std::string MakeArchive(const std::string& name, const std::vector<Entry>& entries) const
    {
        const std::string path = Path(name);
        int code = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        EXPECT_NE(archive, nullptr);
        for (const auto& e : entries) {
            // The final 0 keeps ownership of the bytes with the caller. libzip reads them only in
            // zip_close, so entries must stay alive until then.
            zip_source_t* source = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
            const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            EXPECT_GE(index, 0) << e.name;
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }

    std::string WriteFile(const std::string& name, const std::string& content) const
    {
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the path is returned.
        std::ofstream(Path(name), std::ios::binary) << content;
        return Path(name);
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static std::string Text(const tMemoryStream& s)
    {
        return std::string(s.Bytes().begin(), s.Bytes().end());
    }

    TempFolder m_temp{"zip"};
    // Initialised from m_temp, so it must stay declared after it.
    const std::string m_dir = m_temp.Path();
};

}   // namespace

TEST(ZipNames, BareNamesAndUsability)
{
    struct Case { const char* entry; const char* bare; bool usable; };
    // The bare name is whatever follows the last slash or backslash. The unusable ones are empty
    // or start with a dot, which covers folder entries, the two dot names and hidden files.
    const Case cases[] = {
        {"ExpData.cx6", "ExpData.cx6", true},
        {"one/two/ExpData.cx6", "ExpData.cx6", true},
        {"win\\path\\Res001.da6", "Res001.da6", true},
        {"mixed/a\\b.txt", "b.txt", true},
        {"folder/", "", false},
        {"..", "..", false},
        {"a/.", ".", false},
        {"x/.hidden", ".hidden", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZipUtils::BareEntryName(c.entry), c.bare) << c.entry;
        EXPECT_EQ(ZipUtils::IsUsableBareName(ZipUtils::BareEntryName(c.entry)), c.usable) << c.entry;
    }
}

TEST_F(ZipFixture, EntryFoundByBareNameWithOrWithoutFolder)
{
    const std::string flat = MakeArchive("flat.zip", {{"ExpData.cx6", "flat data"}});
    const std::string nested = MakeArchive("nested.zip", {{"other.txt", "x"}, {"u/v/ExpData.cx6", "nested"}});
    for (const auto& [archive, expected] : {std::pair{flat, "flat data"}, std::pair{nested, "nested"}}) {
        tMemoryStream s;
        // The folder asked for occurs in neither archive: folders are ignored on both sides and
        // only ExpData.cx6 is compared.
        EXPECT_TRUE(ZipUtils::UnzipEntryToStream(archive, "one/two/ExpData.cx6", s)) << archive;
        EXPECT_EQ(Text(s), expected);
    }
    // Nothing stays behind in the private temporary folder.
    EXPECT_FALSE(fs::exists(Paths::PrivateTempDir() + "ExpData.cx6"));
}

TEST_F(ZipFixture, EntryAppendsAtStreamPositionAndLastMatchWins)
{
    const std::string archive = MakeArchive("two.zip", {{"a/same.txt", "first"}, {"b/same.txt", "second"}});
    tMemoryStream s;
    s.Write("<<", 2);
    ASSERT_TRUE(ZipUtils::UnzipEntryToStream(archive, "same.txt", s));
    // Both entries match, yet only the later one is written, and after the two bytes already
    // there.
    EXPECT_EQ(Text(s), "<<second");
}

TEST_F(ZipFixture, MissingEntryLeavesStreamUntouched)
{
    const std::string archive = MakeArchive("one.zip", {{"ExpData.cx6", "data"}});
    tMemoryStream s;
    s.Write("keep", 4);
    // Position 1 is neither start nor end, so a stray rewind or append would show.
    s.Seek(1, tSeekOrigin::soBeginning);
    std::string error;
    for (const char* name : {"Missing.cx6", "..", ""}) {
        EXPECT_FALSE(ZipUtils::UnzipEntryToStream(archive, name, s, &error)) << name;
        EXPECT_EQ(Text(s), "keep");
        EXPECT_EQ(s.Position(), 1);
    }
    EXPECT_EQ(error, "");   // not a reader error

    // Non-empty starting values show that a failed call clears its outputs.
    std::uint32_t size = 7;
    std::vector<std::uint8_t> data{1};
    EXPECT_FALSE(ZipUtils::UnzipEntryToMemory(archive, "Missing.cx6", size, data));
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(data.empty());
}

TEST_F(ZipFixture, UnreadableArchivesAreReported)
{
    const std::string notZip = WriteFile("plain.zip", "this is not an archive at all, just text");
    for (const std::string& archive : {Path("absent.zip"), notZip}) {
        std::string error;
        tMemoryStream s;
        EXPECT_FALSE(ZipUtils::UnzipEntryToStream(archive, "ExpData.cx6", s, &error)) << archive;
        EXPECT_NE(error, "") << archive;
        // Cleared so that a message from the first call cannot pass for one from the second.
        error.clear();
        EXPECT_FALSE(ZipUtils::UnzipAll(archive, m_dir, &error)) << archive;
        EXPECT_NE(error, "") << archive;
    }
}

TEST_F(ZipFixture, DamagedEntryFailsWithoutPartialFile)
{
    const std::string content(5000, 'q');
    const std::string archive = MakeArchive("bad.zip", {{"Res001.da6", content}});
    std::string bytes = ReadFile(archive);
    const std::size_t at = bytes.find(content);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 2500] = 'Q';   // the stored CRC no longer matches
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;

    fs::create_directory(Path("out"));
    std::string error;
    EXPECT_FALSE(ZipUtils::UnzipAll(archive, Path("out"), &error));
    EXPECT_NE(error, "");
    // A CRC can be judged only after the last byte, when output may already be on disk, so a
    // failure must also leave no file behind.
    EXPECT_FALSE(fs::exists(Path("out/Res001.da6")));
    std::uint32_t size = 0;
    std::vector<std::uint8_t> data;
    EXPECT_FALSE(ZipUtils::UnzipEntryToMemory(archive, "Res001.da6", size, data));
}

TEST_F(ZipFixture, UnzipAllFlattensIntoTheFolderOnly)
{
    // Seven entries become three files: of the two Res001.da6 the later wins, the parent and drive
    // paths are cut to their bare names, and the last three are skipped without failing the call.
    const std::string archive = MakeArchive("all.zip", {
        {"a/Res001.da6", "older"},
        {"b/Res001.da6", "newer"},
        {"../escape.txt", "inside"},
        {"c:\\users\\x\\User001.da6", "profile"},
        {"sub/", ""},
        {"sub/.hidden", "hidden"},
        {"a/..", "dots"},
    });
    const std::string out = Path("out");
    fs::create_directory(out);
    ASSERT_TRUE(ZipUtils::UnzipAll(archive, out));

    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(out)) {
        EXPECT_TRUE(item.is_regular_file()) << item.path();
        names.push_back(item.path().filename().string());
    }
    // Directory order is unspecified; after sorting, capitals come before small letters.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Res001.da6", "User001.da6", "escape.txt"}));
    EXPECT_EQ(ReadFile(out + "/Res001.da6"), "newer");
    EXPECT_EQ(ReadFile(out + "/escape.txt"), "inside");
    EXPECT_FALSE(fs::exists(Path("escape.txt")));
}

TEST_F(ZipFixture, UnzipAllDoesNotFollowPlantedLinks)
{
    const std::string archive = MakeArchive("link.zip", {{"victim.txt", "overwritten"}});
    const std::string victim = WriteFile("victim.txt", "original");
    const std::string out = Path("out");
    fs::create_directory(out);
    fs::create_symlink(victim, out + "/victim.txt");
    // The name in the output folder is a link to a file outside it. The call fails and writes
    // nothing through the link.
    EXPECT_FALSE(ZipUtils::UnzipAll(archive, out));
    EXPECT_EQ(ReadFile(victim), "original");
}

TEST_F(ZipFixture, PackedFilesRoundTripByBareName)
{
    fs::create_directory(Path("src"));
    const std::string big(100000, 'm');   // compresses: deflate really runs
    const std::vector<std::string> files = {WriteFile("src/ExpData.cx6", big), WriteFile("src/User001.da6", "user")};
    const std::string archive = Path("export.zip");
    ASSERT_TRUE(ArchiveHelper::ZipFilesToArchive(archive, files));
    // Below 10000 bytes is out of reach for stored data, so this proves the compression.
    EXPECT_LT(fs::file_size(archive), big.size() / 10);

    std::uint32_t size = 0;
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(ZipUtils::UnzipEntryToMemory(archive, "ExpData.cx6", size, data));
    EXPECT_EQ(size, big.size());
    EXPECT_EQ(std::string(data.begin(), data.end()), big);
    tMemoryStream s;
    ASSERT_TRUE(ZipUtils::UnzipEntryToStream(archive, "User001.da6", s));
    EXPECT_EQ(Text(s), "user");
}

TEST_F(ZipFixture, PackingFailuresLeaveTheOldArchive)
{
    const std::string archive = MakeArchive("old.zip", {{"keep.txt", "kept"}});
    const std::string good = WriteFile("good.txt", "g");
    fs::create_directory(Path("other"));
    const std::string sameName = WriteFile("other/good.txt", "h");

    // The first list fails after a file that can be read; the second would put two entries named
    // good.txt in one archive.
    const std::vector<std::vector<std::string>> failing = {{good, Path("missing.txt")}, {good, sameName}};
    for (const auto& files : failing) {
        EXPECT_FALSE(ArchiveHelper::ZipFilesToArchive(archive, files));
        // Reading the old entry after each failure shows that the target is replaced only on
        // success.
        tMemoryStream s;
        EXPECT_TRUE(ZipUtils::UnzipEntryToStream(archive, "keep.txt", s));
        EXPECT_EQ(Text(s), "kept");
    }
    EXPECT_FALSE(ArchiveHelper::ZipFilesToArchive(Path("no/such/folder.zip"), {good}));
}

TEST_F(ZipFixture, EmptyListGivesAValidEmptyArchive)
{
    const std::string archive = Path("empty.zip");
    // libzip by default leaves no file when an archive without entries is closed, so this case
    // does not follow from the general one.
    ASSERT_TRUE(ArchiveHelper::ZipFilesToArchive(archive, {}));
    const std::string out = Path("out");
    fs::create_directory(out);
    EXPECT_TRUE(ZipUtils::UnzipAll(archive, out));
    EXPECT_TRUE(fs::is_empty(out));
}

// A bomb: a few hundred KiB that unpack to more than the cap. It used to be
// unpacked whole (and asked for twice its size in memory).
TEST_F(ZipFixture, EntriesAreCappedWhenUnpacked)
{
    const std::string path = Path("bomb.zip");
    {
        int code = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(archive, nullptr);
        // The source keeps only this address and reads through it in zip_close; static storage
        // keeps the object alive whatever way the test ends.
        static ZeroSource big;
        // One byte above the cap is the smallest size that must be refused.
        big.size = ZipUtils::kMaxEntryBytes + 1;
        zip_source_t* source = zip_source_function(archive, &ZeroSource::Call, &big);
        const zip_int64_t index = zip_file_add(archive, "big.xml", source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
        static ZeroSource small;
        small.size = 1u << 20;
        source = zip_source_function(archive, &ZeroSource::Call, &small);
        ASSERT_GE(zip_file_add(archive, "small.xml", source, ZIP_FL_ENC_UTF_8), 0);
        ASSERT_EQ(zip_close(archive), 0);
    }
    // Under 2 MiB on disk, so the refusal must come from the unpacked size and not the archive's.
    ASSERT_LT(fs::file_size(path), 2u << 20);
    tMemoryStream s;
    std::string error;
    EXPECT_FALSE(ZipUtils::UnzipEntryToStream(path, "big.xml", s, &error));
    EXPECT_EQ(s.Size(), 0);
    EXPECT_FALSE(error.empty());
    std::uint32_t size = 7;
    std::vector<std::uint8_t> data;
    EXPECT_FALSE(ZipUtils::UnzipEntryToMemory(path, "big.xml", size, data));
    EXPECT_EQ(size, 0u);
    // A cap of the caller's own, and within it the entry unpacks whole.
    EXPECT_FALSE(ZipUtils::UnzipEntryToMemory(path, "small.xml", size, data, nullptr, 64u << 10));
    // small.xml has 1048576 bytes: a cap of 65536 refuses it and a cap of exactly its size lets it
    // through, so the limit is inclusive.
    EXPECT_TRUE(ZipUtils::UnzipEntryToMemory(path, "small.xml", size, data, nullptr, 1u << 20));
    EXPECT_EQ(size, 1u << 20);
    // Nothing stays behind in the private temporary folder.
    EXPECT_FALSE(fs::exists(Paths::PrivateTempDir() + "big.xml"));
    EXPECT_FALSE(fs::exists(Paths::PrivateTempDir() + "small.xml"));
}
