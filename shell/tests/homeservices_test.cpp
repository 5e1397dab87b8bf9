/*
 * Tests the program's own home screen services on real course files in a temporary folder. Each
 * test builds a course in memory, saves it, and reads it back through ReadCourseHeader. One checks
 * that title, grouping, groups and lessons survive that trip; the other damages the saved bytes
 * first and expects a null header instead of an exception.
 */
#include "shell/homescreen.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "setups/exsetups.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/lessongroups.h"
#include "courses/tutor.h"
#include "courses/tutorlesson.h"
#include "music/tonedata.h"
#include "platform/tests/temp_folder.h"

namespace {

// The home screen shows a course from what the program reads of its file:
// title, grouping and each group's lessons with their areas and names.
TEST(ProgramHomeScreenServices, ReadsGroupsAndLessonsOfACourseFile)
{
    FakeDialogHost host;
    // Installed before any course is saved or read, so that a dialog raised on the way goes to the
    // fake host. It is declared after the host and so is removed before the host is destroyed.
    const DialogHelpers::ScopedDialogHost dialogs(host);
    TempFolder folder("homeservices");
    const std::string path = folder.Path("plan.tut");
    {
        tFileTutor course;
        course.Header.Title = "Ear basics";
        // The grouping is set both in the group lists and in the header, and the header's value is
        // what the test expects to read back.
        course.Groups.Grouping = 2;
        course.Header.Grouping = 2;
        // Add takes ownership and returns a reference to the stored group, which the loop below
        // then fills.
        tLessonGroup& week = course.GetGroupList(0).Add(std::make_unique<tLessonGroup>("Week 1", 0, 0));
        // The two lessons of one group have different areas, so the checks on the second lesson
        // show that area and name are read per lesson and in order.
        for (const auto& [area, name] : {std::pair{2, "Thirds"}, std::pair{4, "Claps"}}) {
            auto lesson = std::make_unique<tTutorLesson>(area, 0);
            lesson->Name = name;
            (void)week.AddLesson(std::move(lesson));
        }
        tToneDataV6 definitions;
        ASSERT_TRUE(course.SaveToFile(path, definitions));
    }
    const auto services = CreateProgramHomeScreenServices(nullptr);
    const std::unique_ptr<tHomeCourseHeader> header = services->ReadCourseHeader(path);
    // Fatal on failure, because the following checks dereference the pointer. The size checks
    // below are fatal for the same reason: they guard the indexing.
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Title, "Ear basics");
    EXPECT_EQ(header->Grouping, 2);
    EXPECT_EQ(header->FileName, path);
    ASSERT_EQ(header->Areas[0].size(), 1u);
    EXPECT_EQ(header->Areas[0][0].Name, "Week 1");
    ASSERT_EQ(header->Areas[0][0].Lessons.size(), 2u);
    EXPECT_EQ(header->Areas[0][0].Lessons[1].Area, 4);
    EXPECT_EQ(header->Areas[0][0].Lessons[1].Name, "Claps");
    // A file that does not exist gives null, the same answer as for a course that cannot be read.
    EXPECT_EQ(services->ReadCourseHeader(folder.Path("missing.tut")), nullptr);
}

// The home screen reads the current course at every start. A course whose
// song database has a version below 0 used to throw out of that read, and the
// program stayed on its splash screen: now the course is just not shown.
TEST(ProgramHomeScreenServices, ACourseWithAHostileSongDatabaseIsNotShown)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost dialogs(host);
    TempFolder folder("homeservices-hostile");
    const std::string path = folder.Path("hostile.tut");
    {
        tFileTutor course;
        course.Groups.Grouping = 1;
        course.Header.Grouping = 1;
        course.SongDatabase = std::make_unique<tStreamSongDatabase>(true);
        ASSERT_TRUE(course.SongDatabase->Open(false));
        auto song = std::make_unique<tCXSong>("", "", "Tune", "", 120, 4, false, 0, 0);
        // The raw pointer is taken before SaveSong receives the owning pointer, because the song's
        // id is needed later for the reference in the lesson.
        tCXSong* stored = song.get();
        ASSERT_TRUE(course.SongDatabase->SaveSong(song, false));
        tLessonGroup& group = course.GetGroupList(9).Add(std::make_unique<tLessonGroup>("", 0, 9));
        auto lesson = std::make_unique<tTutorLesson>(9, 0);
        tDatabaseExSetup* setup = DataAxs::AsDatabaseExSetup(lesson->Setup.get());
        ASSERT_NE(setup, nullptr);
        setup->QuestionSource = 0;
        // The lesson refers to the song by its id, so the saved course has a use for its song
        // database.
        setup->SongRefs.Add({stored->GetID(), 1, 0, 0, 1});
        (void)group.AddLesson(std::move(lesson));
        tToneDataV6 definitions;
        ASSERT_TRUE(course.SaveToFile(path, definitions));
    }
    std::vector<char> bytes;
    {
        // Binary mode keeps the bytes and offsets exact, and the inner scope closes the file
        // before it is written again.
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string chunk = "CXMD";
    const auto at = std::search(bytes.begin(), bytes.end(), chunk.begin(), chunk.end());
    ASSERT_NE(at, bytes.end());
    // The database image starts eight bytes after the start of the tag. The check that follows
    // confirms it by the text that opens an SQLite file, so a changed chunk layout fails here
    // rather than damaging the wrong bytes.
    const std::size_t database = static_cast<std::size_t>(at - bytes.begin()) + 8;
    ASSERT_EQ(std::string(bytes.begin() + static_cast<long>(database), bytes.begin() + static_cast<long>(database) + 6),
              "SQLite");
    // SQLite keeps user_version as a four-byte big-endian integer at offset 60 of its header. Four
    // 0xFF bytes read as -1 when signed.
    for (int i = 0; i < 4; ++i)
        bytes[database + 60 + static_cast<std::size_t>(i)] = static_cast<char>(0xFF);   // user_version -1
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the course is read.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    const auto services = CreateProgramHomeScreenServices(nullptr);
    std::unique_ptr<tHomeCourseHeader> header;
    // The header is assigned inside the macro and checked after it, so an exception and a wrongly
    // accepted course show up as separate failures.
    EXPECT_NO_THROW(header = services->ReadCourseHeader(path));
    EXPECT_EQ(header, nullptr);
}

}  // namespace
