#pragma once

// Where each language text goes: the rows that put a text into a control of
// a form, the exercise texts, and the id sets of the four assignment
// routines. Data only; tLanguageAssigner (shell/langassign.h) applies them.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Language {

// The property a row writes.
enum class tLangProperty : std::uint8_t {
    Caption,   // caption of a form (empty object), control, menu item or action
    Hint,      // hint of a control or action
    Item,      // entry Item of a list, or item Item of a menu
};

// What a target receives, made from the entry's text T.
enum class tLangValue : std::uint8_t {
    Text,             // T
    Ellipsis,         // T + "..." (commands that open a window)
    NoAmpersands,     // T without "&" (hints never show accelerator marks)
    AmpersandFirst,   // "&" + T (the Help menus)
    Colon,            // T + ":" (labels in front of a field)
    Www,              // T + " (www)" (opens a web page)
    Octave8vb,        // T + " (8vb)"
    EnsureAmpersand,  // T with "&" in front when it has none
    EllipsisBeta,     // T + "... (beta)"
    NextButton,       // "&" + T + " >"
    PreviousButton,   // "< &" + T
};

std::string ApplyValue(tLangValue value, std::string_view text);

struct tLangControlRow {
    int Id;
    const char* Form;     // class name of the form, "tCantorixMain"
    const char* Object;   // object name of the component; "" for the form itself
    tLangProperty Property;
    tLangValue Value;
    int Item;             // entry index for Item rows
};

// When the targets on a form are written.
enum class tFormCondition : std::uint8_t {
    Always,         // created at start-up (written once it is registered)
    WhenCreated,    // created on demand: only while it exists
    ConfigWizard,   // only while the configuration wizard exists
    TeacherForms,   // only once the teacher forms are created
};
tFormCondition FormCondition(std::string_view form);

// Control rows of the routines, in the order their targets are written.
// Special branches (toolbar widths, menus built from the text, answer
// instrument names) are code in the assigner.
std::span<const tLangControlRow> MainControlRows();
std::span<const tLangControlRow> ProgramSettingsControlRows();
std::span<const tLangControlRow> MicWizardControlRows();
std::span<const tLangControlRow> TeacherFormsControlRows();

// The ids each routine knows.
struct tIdRange {
    int First;
    int Last;
};
std::span<const tIdRange> MainIds();
std::span<const tIdRange> ProgramSettingsIds();
std::span<const tIdRange> MicWizardIds();
std::span<const tIdRange> TeacherFormsIds();
bool Contains(std::span<const tIdRange> ranges, int id);

// Number under which the registry keeps the second variable that a few ids
// fill ("b" variables: 80, 90, 93, 4351, 4374, 5110).
constexpr int SecondTextNumber(int id) { return -id; }

// Exercise texts, reached through the kernel's exercise list.
enum class tExerciseTextKind : std::uint8_t {
    Button,      // caption of window-state button Index (0..4)
    StateText,   // window-state text Index (1..3)
    Field,       // text field of the exercise, named by Index (the id that names it: 5221, 211 ...)
};
// Indexes of the window-state texts (StateText): Text1 is the exercise's
// second info text, Text2 and Text3 its two further texts.
constexpr int kStateText1 = 1;
constexpr int kStateText2 = 2;
constexpr int kStateText3 = 3;
struct tExerciseTextRow {
    int Id;
    tExerciseTextKind Kind;
    int Index;
    std::uint16_t Exercises;   // bit i: exercise i (1..14)
};
std::span<const tExerciseTextRow> ExerciseTextRows();

}  // namespace Language
