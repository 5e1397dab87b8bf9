/*
 * Checks course headers, reading them from files, the title cache and the search for a standard
 * course, with streams in memory and files in temporary folders. Course files are assembled from a
 * sample header as a container with the header chunk and an empty trailing chunk, then read back
 * whole or cut short. Tests that need folder macros first install their own folders, because the
 * code under test expands the same macros.
 */
#include "courses/tutorheader.h"

#include <gtest/gtest.h>

#include "core/datafolder.h"
#include "core/streams.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/standardcourse.h"
#include "courses/titlecache.h"
#include "platform/files.h"
#include "platform/tests/temp_folder.h"

#include <filesystem>

namespace {

// A course file: container, a CXTH chunk of the header and a trailing chunk.
std::vector<std::uint8_t> CourseFile(const tTutorHeaderV6& header, const char (&container)[5] = "CC61")
{
    tMemoryStream stream;
    // The container's size is known only after its content is written, so its place is remembered
    // in position and filled in at the end.
    OSCommon::WriteLongwordValue(stream, OSCommon::ChunkId(container));
    std::int64_t position = 0;
    OSCommon::BeginChunk(stream, position);
    int size = header.WriteChunk(stream);
    OSCommon::WriteLongwordValue(stream, OSCommon::ChunkId("XXXX"));
    OSCommon::WriteLongwordValue(stream, 0);
    // Id and size of the trailing chunk, which has no body. WriteChunk's count already includes
    // the 8 bytes in front of the header body.
    size += 8;
    (void)OSCommon::PatchChunkSize(stream, position, static_cast<std::uint32_t>(size));
    return stream.Bytes();
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // Built from a range, the string keeps zero bytes; a plain char pointer would end at the first
    // one.
    WriteText(path, std::string(bytes.begin(), bytes.end()));
}

tTutorHeaderV6 SampleHeader()
{
    tTutorHeaderV6 header;
    header.Grouping = 1;
    header.CreationTime = 45000.25;
    header.CourseID = 0xCAFE;
    header.Title = "Ear basics";
    header.Description = "Two lines\nof text";
    header.Author = "Ann";
    // Table 2 is filled before table 0, so the round trip shows that records are written in table
    // order and not in the order they were added.
    header.Groups[2].push_back({"Seconds", 3, 0, 2, ""});
    header.Groups[2].push_back({"", 1, 1, 2, ""});
    header.Groups[0].push_back({"Plan", 2, 0, 0, ""});
    return header;
}

}  // namespace

TEST(TutorHeader, TitleAndUnsavedKey)
{
    tTutorHeaderV6 header;
    EXPECT_EQ(header.GetTitle(), "");
    // With no title of its own the header falls back to the file name, without the folder and
    // without anything from the first dot on.
    header.FileName = "/some/folder/Scales.basic.tut";
    EXPECT_EQ(header.GetTitle(), "Scales");
    header.FileName = "Plain";
    EXPECT_EQ(header.GetTitle(), "Plain");
    header.Title = "Own";
    EXPECT_EQ(header.GetTitle(), "Own");

    // Creation time -1: -863999 rounded half up, -864000 ties to even.
    tTutorHeaderV6 unsaved;
    unsaved.CourseID = 5;
    // The upper 32 bits come from the creation time and are negative here, hence the signed cast;
    // the lower 32 bits are the course ID.
    EXPECT_EQ(static_cast<std::int32_t>(unsaved.GetCourseKey() >> 32), -863999);
    EXPECT_EQ(static_cast<std::int32_t>(unsaved.GetOldCourseKey() >> 32), -864000);
    EXPECT_EQ(unsaved.GetCourseKey() & 0xFFFFFFFFu, 5u);
    EXPECT_TRUE(unsaved.MatchesCourseKey(unsaved.GetCourseKey()));
    EXPECT_TRUE(unsaved.MatchesCourseKey(unsaved.GetOldCourseKey()));
    // The course ID alone is no key, since the upper half has to match too.
    EXPECT_FALSE(unsaved.MatchesCourseKey(5));
}

TEST(TutorHeader, ChunkRoundTripDropsAreasAbove14)
{
    tTutorHeaderV6 header = SampleHeader();
    tMemoryStream stream;
    const int written = header.WriteChunk(stream);
    EXPECT_EQ(written, static_cast<int>(stream.Size()));
    stream.Seek(8, tSeekOrigin::soBeginning);
    tTutorHeaderV6 back;
    ASSERT_TRUE(back.ReadBody(stream));
    EXPECT_EQ(back.FormatMarker, kTutorFormatChunks);
    EXPECT_EQ(back.GetCourseKey(), header.GetCourseKey());
    EXPECT_EQ(back.Description, header.Description);
    ASSERT_EQ(back.Groups[2].size(), 2u);
    EXPECT_EQ(back.Groups[2][0].Name, "Seconds");
    EXPECT_EQ(back.Groups[2][0].LessonCount, 3);
    EXPECT_EQ(back.Groups[0].size(), 1u);   // table 0 first

    // A record of area 20 is dropped; the others stay.
    std::vector<std::uint8_t> bytes = stream.Bytes();
    const std::size_t firstArea = 8 + 16 + 4;   // fixed fields, then number and count of the first record
    // Guards the computed offset 28: if the first record's area were not there, the next line
    // would change some other field.
    ASSERT_EQ(bytes[firstArea], 0);
    bytes[firstArea] = 20;
    tMemoryStream changed(bytes);
    changed.Seek(8, tSeekOrigin::soBeginning);
    tTutorHeaderV6 dropped;
    ASSERT_TRUE(dropped.ReadBody(changed));
    EXPECT_TRUE(dropped.Groups[0].empty());
    EXPECT_EQ(dropped.Groups[2].size(), 2u);

    // Cut inside the group records: false.
    for (std::size_t cut : {std::size_t{3}, std::size_t{20}, std::size_t{40}}) {
        // Cuts count from the body, behind the 8 bytes of id and size: 3 ends within the 16 bytes
        // of fixed fields, 20 just before the first record's area.
        tMemoryStream shortStream(std::vector<std::uint8_t>(stream.Bytes().begin() + 8, stream.Bytes().begin() + 8 + static_cast<long>(cut)));
        tTutorHeaderV6 h;
        EXPECT_FALSE(h.ReadBody(shortStream)) << cut;
    }
}

TEST(ReadCourseHeader, BothContainersMacrosAndDamage)
{
    TempFolder folder("tutorheader");
    DataAxs::tFolders folders = DataAxs::Folders();
    folders.CommonDir = folder.Path();
    const DataAxs::ScopedFolders scope(folders);
    const tTutorHeaderV6 header = SampleHeader();
    for (const char* container : {"CC61", "CXTF"}) {
        // CourseFile takes a five-character array by reference, so the loop's pointer cannot be
        // passed on; the second letter, C or X, picks the matching literal.
        WriteBytes(folder.Path("c.tut"), container[1] == 'C' ? CourseFile(header) : CourseFile(header, "CXTF"));
        const auto read = TutorAxs::ReadCourseHeader("$$COMMON$$/c.tut");
        ASSERT_NE(read, nullptr) << container;
        EXPECT_EQ(read->FileName, folder.Path("c.tut"));
        EXPECT_EQ(read->Title, "Ear basics");
        EXPECT_EQ(read->Groups[2].size(), 2u);
    }
    std::vector<std::uint8_t> damaged = CourseFile(header);
    // Two chunk heads of 8 bytes leave 14 bytes of header body, less than its 16 bytes of fixed
    // fields.
    damaged.resize(30);
    WriteBytes(folder.Path("d.tut"), damaged);
    EXPECT_EQ(TutorAxs::ReadCourseHeader(folder.Path("d.tut")), nullptr);
    WriteText(folder.Path("e.tut"), "not a course at all");
    EXPECT_EQ(TutorAxs::ReadCourseHeader(folder.Path("e.tut")), nullptr);
    EXPECT_EQ(TutorAxs::ReadCourseHeader(folder.Path("missing.tut")), nullptr);
    EXPECT_EQ(TutorAxs::ReadCourseHeader(""), nullptr);

    // The older format: magic word, then the 446-byte record.
    std::vector<std::uint8_t> old(2 + kOldTutorHeaderSize, 0);
    old[0] = 0xAA;
    old[1] = 0x5E;
    old[2] = 3;
    old[3] = 'O';
    old[4] = 'l';
    old[5] = 'd';
    // Running totals, not counts: an area's lessons are its entry minus the one before, so area 1
    // has 3 - 0 = 3, area 2 has 3 - 3 = 0 and area 3 has 5 - 3 = 2.
    const int starts[] = {0, 3, 3, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    for (int i = 0; i < 13; ++i)
        old[2 + 348 + 2 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(starts[i]);
    WriteBytes(folder.Path("old.tut"), old);
    const auto oldHeader = TutorAxs::ReadCourseHeader(folder.Path("old.tut"));
    ASSERT_NE(oldHeader, nullptr);
    EXPECT_EQ(oldHeader->FormatMarker, kTutorFormatOld);
    EXPECT_EQ(oldHeader->Title, "Old");
    EXPECT_EQ(oldHeader->Grouping, 1);
    EXPECT_EQ(oldHeader->Groups[1][0].LessonCount, 3);
    EXPECT_EQ(oldHeader->Groups[2][0].LessonCount, 0);
    EXPECT_EQ(oldHeader->Groups[3][0].LessonCount, 2);
    // Area 14 lies beyond the old record's counts and still gets its one group.
    EXPECT_EQ(oldHeader->Groups[14].size(), 1u);
}

TEST(CourseTitleCache, CachesOnlyReadableFiles)
{
    TempFolder folder("titlecache");
    tCourseTitleCache cache;
    const std::string path = folder.Path("Later.one.tut");
    EXPECT_EQ(cache.GetTitle(path), "");
    EXPECT_EQ(cache.GetTitle(path), "");
    EXPECT_EQ(cache.Count(), 0);
    tTutorHeaderV6 header;
    WriteBytes(path, CourseFile(header));   // an empty title: the file name stands in
    EXPECT_EQ(cache.GetTitle(path), "Later");
    EXPECT_EQ(cache.Count(), 1);
    // With the file gone, the title can come only from the cache.
    std::remove(path.c_str());
    EXPECT_EQ(cache.GetTitle(path), "Later");   // kept for the run
    EXPECT_EQ(cache.GetTitle(""), "");
    for (int i = 0; i < 12; ++i)
        cache.Add("f" + std::to_string(i), "t");   // grows past its first ten entries
    // One title read from the file plus twelve added ones; neither the failed reads nor the empty
    // name left an entry.
    EXPECT_EQ(cache.Count(), 13);
    EXPECT_EQ(cache.GetTitle("f11"), "t");
}

TEST(FindStandardCourse, EachStep)
{
    TempFolder folder("standardcourse");
    DataAxs::tFolders folders = DataAxs::Folders();
    // Both folders end in a slash because file names are appended to them directly.
    folders.CommonDir = folder.Path("Common/");
    folders.LanguageDir = folder.Path("Language/");
    std::filesystem::create_directories(folders.CommonDir);
    std::filesystem::create_directories(folders.LanguageDir);
    const DataAxs::ScopedFolders scope(folders);
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost hostScope(host);
    // Run before each case, because a search that copies a course leaves it in Common, where it
    // would answer the next case too early.
    const auto reset = [&] {
        for (const std::string& dir : {folders.CommonDir, folders.LanguageDir})
            for (const auto& entry : std::filesystem::directory_iterator(dir))
                std::filesystem::remove(entry.path());
    };
    struct Case {
        const char* name;
        std::vector<std::string> common;
        std::vector<std::string> language;
        std::string languageName;
        std::uint8_t kind;
        bool found;
        std::string path;
    };
    // The number in a name is the step expected to answer. Some cases also lay out files of later
    // steps to show the order: in case 5 the Italian course in Common wins over the English one in
    // Language, and in case 6 English wins over a name that sorts before it.
    const Case cases[] = {
        {"1 in Common", {"Stdtut_German_DE.tut"}, {}, "German_DE", 0, true, "$$COMMON$$/Stdtut_German_DE.tut"},
        {"2 copied", {}, {"Stdtut_German_DE.tut"}, "German_DE", 0, true, "$$COMMON$$/Stdtut_German_DE.tut"},
        {"3 base in Common", {"Stdtut_German.tut"}, {}, "German_DE", 0, true, "$$COMMON$$/Stdtut_German.tut"},
        {"4 base copied", {}, {"Stdtut_German.tut"}, "German_DE", 0, true, "$$COMMON$$/Stdtut_German.tut"},
        // Without "_" the base is empty: "Stdtut_.tut" would be steps 3 and 4's file.
        {"no _: no base steps", {}, {"Stdtut_.tut", "Stdtut_English_US.tut"}, "German", 0, true,
         "$$COMMON$$/Stdtut_English_US.tut"},
        {"5 any in Common", {"Stdtut_Italian.tut"}, {"Stdtut_English_US.tut"}, "German_DE", 0, true,
         "$$COMMON$$/Stdtut_Italian.tut"},
        {"6 English", {}, {"Stdtut_English_US.tut", "Stdtut_Aa.tut"}, "German_DE", 0, true,
         "$$COMMON$$/Stdtut_English_US.tut"},
        {"7 any in Language", {}, {"Stdtut_French.tut"}, "German_DE", 0, true, "$$COMMON$$/Stdtut_French.tut"},
        {"jazz", {"Stdtut_German_DE.tut", "Jzztut_German_DE.tut"}, {}, "German_DE", 1, true,
         "$$COMMON$$/Jzztut_German_DE.tut"},
        {"8 nothing", {"Jzztut_German_DE.tut"}, {}, "German_DE", 0, false, ""},
    };
    for (const Case& c : cases) {
        reset();
        for (const std::string& name : c.common)
            WriteText(folders.CommonDir + name, "c");
        for (const std::string& name : c.language)
            WriteText(folders.LanguageDir + name, "l");
        std::string path;
        EXPECT_EQ(TutorAxs::FindStandardCourse(path, c.kind, c.languageName), c.found) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
        if (c.found) {
            // A course found in Language must by now exist in Common, where the returned path
            // points.
            EXPECT_TRUE(Files::IsRegularFile(DataAxs::ExpandPathMacros(path))) << c.name;
        }
    }
    EXPECT_TRUE(host.boxes.empty());

    // A copy refused (the target exists, but not as a file): False.
    reset();
    WriteText(folders.LanguageDir + "Stdtut_German_DE.tut", "l");
    std::filesystem::create_directories(folders.CommonDir + "Stdtut_German_DE.tut");
    std::string path;
    EXPECT_FALSE(TutorAxs::FindStandardCourse(path, 0, "German_DE"));
    std::filesystem::remove(folders.CommonDir + "Stdtut_German_DE.tut");

    // The lookup adapter reaches the same search and the headers.
    tCourseLookup lookup([] { return std::string("German_DE"); }, nullptr);
    reset();
    WriteText(folders.CommonDir + "Jzztut_German_DE.tut", "c");
    EXPECT_EQ(lookup.FindStandardCourse(true), "$$COMMON$$/Jzztut_German_DE.tut");
    EXPECT_EQ(lookup.FindStandardCourse(false), "");
    std::string title = "old";
    // The file exists but holds a single letter, so no header is read and the caller's title stays
    // as it was.
    EXPECT_FALSE(lookup.ReadCourseHeader(folders.CommonDir + "Jzztut_German_DE.tut", title));
    EXPECT_EQ(title, "old");
}
