#pragma once

// The home screen's named components as its window makes them: the
// exercise-area buttons with their tops and caption texts, the teachers'
// shortcut rows and every other component that shows a language text. The
// window builds itself from these tables and the text-row checks read them.

#include <span>

namespace HomeForms {

struct tAreaButton {
    const char* name;
    int top;       // on Panel_ExerciseArea
    int caption;   // language text of the caption
};
// By area number 1..14 (element area - 1): the interval group (3, 2, 12),
// the chord and scale group (1, 7, 10, 8), the rhythm group (5, 4, 11, 6)
// and the melody group (13, 14, 9) from top to bottom.
std::span<const tAreaButton> AreaButtons();

struct tTeacherRow {
    const char* button;
    const char* label;
    int caption;
    const char* command;   // the common form's action, or its handler with "Click" appended
};
// The five rows of Panel_Teacher, top to bottom.
std::span<const tTeacherRow> TeacherRows();

// Every other component of the form that a language text names.
std::span<const char* const> TextComponents();

}  // namespace HomeForms
