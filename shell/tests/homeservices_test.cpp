#include "shell/homescreen.h"

#include <memory>

#include <gtest/gtest.h>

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
    const DialogHelpers::ScopedDialogHost dialogs(host);
    TempFolder folder("homeservices");
    const std::string path = folder.Path("plan.tut");
    {
        tFileTutor course;
        course.Header.Title = "Ear basics";
        course.Groups.Grouping = 2;
        course.Header.Grouping = 2;
        tLessonGroup& week = course.GetGroupList(0).Add(std::make_unique<tLessonGroup>("Week 1", 0, 0));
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
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Title, "Ear basics");
    EXPECT_EQ(header->Grouping, 2);
    EXPECT_EQ(header->FileName, path);
    ASSERT_EQ(header->Areas[0].size(), 1u);
    EXPECT_EQ(header->Areas[0][0].Name, "Week 1");
    ASSERT_EQ(header->Areas[0][0].Lessons.size(), 2u);
    EXPECT_EQ(header->Areas[0][0].Lessons[1].Area, 4);
    EXPECT_EQ(header->Areas[0][0].Lessons[1].Name, "Claps");
    EXPECT_EQ(services->ReadCourseHeader(folder.Path("missing.tut")), nullptr);
}

}  // namespace
