/*
 * Holds the home screen's component tables as constants and hands them out as spans. The arrays
 * live as long as the program, so a caller may keep a span.
 */
#include "shell/homeforms.h"

namespace HomeForms {

namespace {

// The position in the table is the area number minus 1, not the order on screen. Area 3 is entry 2
// with top 14, area 2 follows at 41 and area 12 at 68: rows within a group are 27 pixels apart. A
// reordered entry would give its button to another area.
constexpr tAreaButton kAreaButtons[14] = {
    {"SpeedButton10", 113, 200}, {"SpeedButton9", 41, 400},    {"SpeedButton5", 14, 600},
    {"SpeedButton8", 266, 800},  {"SpeedButton11", 239, 1000}, {"SpeedButton7", 320, 1200},
    {"SpeedButton14", 140, 1400}, {"SpeedButton12", 194, 1600}, {"SpeedButton6", 418, 1800},
    {"SpeedButton13", 167, 2000}, {"SpeedButton3", 293, 1100},  {"SpeedButton4", 68, 450},
    {"SpeedButton15", 364, 1830}, {"SpeedButton16", 391, 1840},
};

constexpr tTeacherRow kTeacherRows[5] = {
    {"SpeedButton_CourseEditor", "Label_CourseEditor", 17, "Action_TutorEdit"},
    {"SpeedButton_MelodyDB", "Label_MelodyDB", 1964, "Action_MelodyDB"},
    {"SpeedButton_StudentOverview", "Label_StudentOverview", 47, "Action_UsersStatistics"},
    {"SpeedButton_UserAdmin", "Label_UserAdmin", 24, "Menub_UserMaintenance"},
    {"SpeedButton_ClassAdmin", "Label_ClassAdmin", 23, "Menub_Classmaintenance"},
};

constexpr const char* kTextComponents[] = {
    "Label_TrainingMode", "Label_ExerciseArea", "Label_WhatExerciseToChoose", "Label_Group",
    "Label_Lessons",      "Label_LessonInfo",   "Button_Begin",
};

}  // namespace

std::span<const tAreaButton> AreaButtons() { return kAreaButtons; }
std::span<const tTeacherRow> TeacherRows() { return kTeacherRows; }
std::span<const char* const> TextComponents() { return kTextComponents; }

}  // namespace HomeForms
