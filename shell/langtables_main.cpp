// Control rows of the main routine. The common form's actions carry the
// captions and hints that their menu items and buttons show; the visible
// window's rows are its own menus.

#include "shell/langtables.h"

namespace Language {

namespace {

using P = tLangProperty;
using V = tLangValue;

// The three rows under this name set text on items that the menu tree in shell/mainforms.cpp lists
// with an empty action column: Menu_File, Menu_Help and Menub_BugsAndSuggestions. With no action
// to supply a caption, the item itself has to receive it. The name is a plain string that the
// compiler cannot check against a form, so a misspelling still builds; keeping it in one constant
// at least makes the rows agree with each other.
constexpr const char* kMain = "tCantorixMain";
// Only spelling ties the rows under this name to the rest of the program. The action names are the
// same strings that kActions, kNoteActions and the action column of the menu tree use, so a rename
// in one table leaves the others compiling while they no longer mean the same action. Letter case
// counts too: Action_Note_whole and Action_Note_Sixteenth differ in style and must be copied
// exactly as they stand.
constexpr const char* kCommon = "tTalMainCommon";

// A row joins a text id to one property of one control, and the V value selects the form of the
// text. An action with a caption and a hint therefore needs two rows: id 10 gives
// Action_LoadExSetup an Ellipsis caption and a Text hint. One id may also serve two controls, as
// 5175 does for Action_Clef_G with Text and Action_Clef_G8vb with Octave8vb. Ids do not ascend
// through the table, since 7028 is followed by 341 and 2000 by 1100, so a binary search by id
// would miss rows.
constexpr tLangControlRow kMainRows[] = {
    // visible window
    {5, kMain, "Menu_File", P::Caption, V::Text, 0},
    {80, kMain, "Menu_Help", P::Caption, V::AmpersandFirst, 0},
    {86, kMain, "Menub_BugsAndSuggestions", P::Caption, V::Www, 0},

    // common form: file, course and user commands
    {6, kCommon, "Action_Overview", P::Caption, V::Text, 0},
    {10, kCommon, "Action_LoadExSetup", P::Caption, V::Ellipsis, 0},
    {10, kCommon, "Action_LoadExSetup", P::Hint, V::Text, 0},
    {14, kCommon, "Action_SaveAsExSetup", P::Caption, V::Ellipsis, 0},
    {14, kCommon, "Action_SaveAsExSetup", P::Hint, V::Text, 0},
    {15, kCommon, "Action_Tutor_Open", P::Caption, V::Text, 0},
    {15, kCommon, "Action_Tutor_Open", P::Hint, V::Text, 0},
    {17, kCommon, "Action_TutorEdit", P::Caption, V::Ellipsis, 0},
    {17, kCommon, "Action_TutorEdit", P::Hint, V::Text, 0},
    {18, kCommon, "Action_Print", P::Caption, V::Ellipsis, 0},
    {20, kCommon, "Action_SaveExSetup", P::Caption, V::Text, 0},
    {21, kCommon, "Action_Results", P::Caption, V::Ellipsis, 0},
    {21, kCommon, "Action_Results", P::Hint, V::NoAmpersands, 0},
    {22, kCommon, "Action_LoginUserInfo", P::Caption, V::Ellipsis, 0},
    {22, kCommon, "Action_LoginUserInfo", P::Hint, V::Text, 0},
    {31, kCommon, "Action_AnswerInput_MidiIn", P::Caption, V::Text, 0},
    {31, kCommon, "Action_AnswerInput_MidiIn", P::Hint, V::NoAmpersands, 0},
    {32, kCommon, "Action_AnswerInput_Microphone", P::Caption, V::Text, 0},
    {32, kCommon, "Action_AnswerInput_Microphone", P::Hint, V::NoAmpersands, 0},
    {34, kCommon, "Action_MIDIremote", P::Caption, V::Text, 0},
    {34, kCommon, "Action_MIDIremote", P::Hint, V::NoAmpersands, 0},
    {44, kCommon, "Action_ExSetup", P::Caption, V::Ellipsis, 0},
    {44, kCommon, "Action_ExSetup", P::Hint, V::Text, 0},
    {47, kCommon, "Action_UsersStatistics", P::Caption, V::Ellipsis, 0},
    {47, kCommon, "Action_UsersStatistics", P::Hint, V::Text, 0},
    {60, kCommon, "Action_ViewToolb_Standard", P::Caption, V::Text, 0},
    {61, kCommon, "Action_ViewToolb_Result", P::Caption, V::Text, 0},
    {62, kCommon, "Action_ViewToolb_Speed", P::Caption, V::Text, 0},
    {65, kCommon, "Action_View_LockToolb", P::Caption, V::Text, 0},
    {80, kCommon, "Action_HelpContext", P::Hint, V::Text, 0},
    {208, kCommon, "Action_ExCtrl_Undo", P::Caption, V::Text, 0},
    {3439, kCommon, "Action_ViewToolb_Notes", P::Caption, V::Text, 0},
    {4374, kCommon, "Action_Tutor_LessonInfo", P::Caption, V::Ellipsis, 0},
    {4600, kCommon, "Action_ResetResults", P::Caption, V::Ellipsis, 0},
    {5153, kCommon, "Action_TempoChange", P::Caption, V::Text, 0},
    {5600, kCommon, "Action_MicrophoneTuneWiz", P::Caption, V::Text, 0},
    {7028, kCommon, "Action_PublishCourse", P::Caption, V::Text, 0},

    // play styles
    {341, kCommon, "Action_Playstyle_Harm", P::Caption, V::Text, 0},
    {341, kCommon, "Action_Playstyle_Harm", P::Hint, V::NoAmpersands, 0},
    {347, kCommon, "Action_Playstyle_Up", P::Caption, V::Text, 0},
    {347, kCommon, "Action_Playstyle_Up", P::Hint, V::NoAmpersands, 0},
    {353, kCommon, "Action_Playstyle_Down", P::Caption, V::Text, 0},
    {353, kCommon, "Action_Playstyle_Down", P::Hint, V::NoAmpersands, 0},

    // note entry
    {3440, kCommon, "Action_Note_whole", P::Caption, V::Text, 0},
    {3440, kCommon, "Action_Note_whole", P::Hint, V::NoAmpersands, 0},
    {3441, kCommon, "Action_Note_half", P::Caption, V::Text, 0},
    {3441, kCommon, "Action_Note_half", P::Hint, V::NoAmpersands, 0},
    {3442, kCommon, "Action_Note_quarter", P::Caption, V::Text, 0},
    {3442, kCommon, "Action_Note_quarter", P::Hint, V::NoAmpersands, 0},
    {3443, kCommon, "Action_Note_eighth", P::Caption, V::Text, 0},
    {3443, kCommon, "Action_Note_eighth", P::Hint, V::NoAmpersands, 0},
    {3444, kCommon, "Action_Note_Sixteenth", P::Caption, V::Text, 0},
    {3444, kCommon, "Action_Note_Sixteenth", P::Hint, V::NoAmpersands, 0},
    {3445, kCommon, "Action_Note_32th", P::Caption, V::Text, 0},
    {3445, kCommon, "Action_Note_32th", P::Hint, V::NoAmpersands, 0},
    {3450, kCommon, "Action_Note_Rubber", P::Caption, V::Text, 0},
    {3450, kCommon, "Action_Note_Rubber", P::Hint, V::NoAmpersands, 0},
    {3451, kCommon, "Action_Note_RestToggle", P::Caption, V::Text, 0},
    {3451, kCommon, "Action_Note_RestToggle", P::Hint, V::NoAmpersands, 0},
    {3452, kCommon, "Action_Note_DotToggle", P::Caption, V::Text, 0},
    {3452, kCommon, "Action_Note_DotToggle", P::Hint, V::NoAmpersands, 0},
    {3453, kCommon, "Action_Note_TripletToggle", P::Caption, V::Text, 0},
    {3453, kCommon, "Action_Note_TripletToggle", P::Hint, V::NoAmpersands, 0},
    {3454, kCommon, "Action_Note_QuintupletToggle", P::Caption, V::Text, 0},
    {3454, kCommon, "Action_Note_QuintupletToggle", P::Hint, V::NoAmpersands, 0},
    {3455, kCommon, "Action_Note_SeptupletToggle", P::Caption, V::Text, 0},
    {3455, kCommon, "Action_Note_SeptupletToggle", P::Hint, V::NoAmpersands, 0},
    {3456, kCommon, "Action_Note_Tied", P::Caption, V::Text, 0},
    {3456, kCommon, "Action_Note_Tied", P::Hint, V::NoAmpersands, 0},
    {3460, kCommon, "Action_Note_Doubleflat", P::Caption, V::Text, 0},
    {3460, kCommon, "Action_Note_Doubleflat", P::Hint, V::NoAmpersands, 0},
    {3461, kCommon, "Action_Note_Flat", P::Caption, V::Text, 0},
    {3461, kCommon, "Action_Note_Flat", P::Hint, V::NoAmpersands, 0},
    {3462, kCommon, "Action_Note_Natural", P::Caption, V::Text, 0},
    {3462, kCommon, "Action_Note_Natural", P::Hint, V::NoAmpersands, 0},
    {3464, kCommon, "Action_Note_Sharp", P::Caption, V::Text, 0},
    {3464, kCommon, "Action_Note_Sharp", P::Hint, V::NoAmpersands, 0},
    {3466, kCommon, "Action_Note_Doublesharp", P::Caption, V::Text, 0},
    {3466, kCommon, "Action_Note_Doublesharp", P::Hint, V::NoAmpersands, 0},
    {3467, kCommon, "Action_Note_MouseAccidentals", P::Caption, V::Text, 0},
    {3467, kCommon, "Action_Note_MouseAccidentals", P::Hint, V::NoAmpersands, 0},

    // answer inputs
    {3780, kCommon, "Action_AnswerInput_Staff", P::Caption, V::Text, 0},
    {3780, kCommon, "Action_AnswerInput_Staff", P::Hint, V::NoAmpersands, 0},
    {3782, kCommon, "Action_AnswerInput_Buttons", P::Caption, V::Text, 0},
    {3782, kCommon, "Action_AnswerInput_Buttons", P::Hint, V::NoAmpersands, 0},
    {3784, kCommon, "Action_AnswerInput_Piano", P::Caption, V::Text, 0},
    {3784, kCommon, "Action_AnswerInput_Piano", P::Hint, V::NoAmpersands, 0},
    {3786, kCommon, "Action_AnswerInput_Solfege", P::Caption, V::Text, 0},
    {3786, kCommon, "Action_AnswerInput_Solfege", P::Hint, V::NoAmpersands, 0},
    {3788, kCommon, "Action_AnswerInput_Text", P::Caption, V::Text, 0},
    {3788, kCommon, "Action_AnswerInput_Text", P::Hint, V::NoAmpersands, 0},

    // metronome and clefs
    {5156, kCommon, "Action_MetronomeVisible", P::Caption, V::Text, 0},
    {5156, kCommon, "Action_MetronomeVisible", P::Hint, V::NoAmpersands, 0},
    {5157, kCommon, "Action_MetronomeSound", P::Caption, V::Text, 0},
    {5157, kCommon, "Action_MetronomeSound", P::Hint, V::NoAmpersands, 0},
    {5173, kCommon, "Action_Clef_Double", P::Caption, V::Text, 0},
    {5174, kCommon, "Action_Clef_Single", P::Caption, V::Text, 0},
    {5175, kCommon, "Action_Clef_G", P::Caption, V::Text, 0},
    {5175, kCommon, "Action_Clef_G8vb", P::Caption, V::Octave8vb, 0},
    {5176, kCommon, "Action_Clef_F", P::Caption, V::Text, 0},
    {5177, kCommon, "Action_Clef_C", P::Caption, V::Text, 0},
    {5178, kCommon, "Action_Clef_Text", P::Caption, V::Text, 0},

    // the exercise areas and the song database; the home screen's buttons
    // join these ids with the home screen's own rows
    {200, kCommon, "Action_Ex1_ChordID", P::Caption, V::Text, 0},
    {200, kCommon, "Action_Ex1_ChordID", P::Hint, V::Text, 0},
    {400, kCommon, "Action_Ex2_IntvID", P::Caption, V::Text, 0},
    {400, kCommon, "Action_Ex2_IntvID", P::Hint, V::Text, 0},
    {600, kCommon, "Action_Ex3_IntvComp", P::Caption, V::Text, 0},
    {600, kCommon, "Action_Ex3_IntvComp", P::Hint, V::Text, 0},
    {800, kCommon, "Action_Ex4_RhythmImit", P::Caption, V::Text, 0},
    {800, kCommon, "Action_Ex4_RhythmImit", P::Hint, V::Text, 0},
    {1000, kCommon, "Action_Ex5_RhythmRead", P::Caption, V::Text, 0},
    {1000, kCommon, "Action_Ex5_RhythmRead", P::Hint, V::Text, 0},
    {1200, kCommon, "Action_Ex6_RhythmCorr", P::Caption, V::Text, 0},
    {1200, kCommon, "Action_Ex6_RhythmCorr", P::Hint, V::Text, 0},
    {1400, kCommon, "Action_Ex7_ChordINV", P::Caption, V::Text, 0},
    {1400, kCommon, "Action_Ex7_ChordINV", P::Hint, V::Text, 0},
    {1600, kCommon, "Action_Ex8_Scales", P::Caption, V::Text, 0},
    {1600, kCommon, "Action_Ex8_Scales", P::Hint, V::Text, 0},
    {1800, kCommon, "Action_Ex9_MelodyDict", P::Caption, V::Text, 0},
    {1800, kCommon, "Action_Ex9_MelodyDict", P::Hint, V::Text, 0},
    {2000, kCommon, "Action_Ex10_ChordProg", P::Caption, V::Text, 0},
    {2000, kCommon, "Action_Ex10_ChordProg", P::Hint, V::Text, 0},
    {1100, kCommon, "Action_Ex11_RhythmNotate", P::Caption, V::Text, 0},
    {1100, kCommon, "Action_Ex11_RhythmNotate", P::Hint, V::Text, 0},
    {450, kCommon, "Action_Ex12_IntvSing", P::Caption, V::Text, 0},
    {450, kCommon, "Action_Ex12_IntvSing", P::Hint, V::Text, 0},
    {1830, kCommon, "Action_Ex13_MeloRead", P::Caption, V::Text, 0},
    {1830, kCommon, "Action_Ex13_MeloRead", P::Hint, V::Text, 0},
    {1840, kCommon, "Action_Ex14_MeloImit", P::Caption, V::Text, 0},
    {1840, kCommon, "Action_Ex14_MeloImit", P::Hint, V::Text, 0},
    {1964, kCommon, "Action_MelodyDB", P::Caption, V::Text, 0},
};

}  // namespace

// The span is a view of the constant table above and copies no rows. The table has static storage,
// so the view stays valid for the whole run and may be kept by a caller. Its length comes from the
// array itself, so a row added to kMainRows is included without a count to update. The table is in
// an unnamed namespace, which makes this function the way to reach it from other source files.
std::span<const tLangControlRow> MainControlRows() { return kMainRows; }

// The dialogs bring their rows when they are built.
std::span<const tLangControlRow> ProgramSettingsControlRows() { return {}; }
// An empty span has size 0, so a loop over it runs no times and a caller can walk it exactly as it
// walks MainControlRows. Taking front() or element 0 of it is undefined, so code that needs a
// first row has to test empty() beforehand.
std::span<const tLangControlRow> MicWizardControlRows() { return {}; }
// Any rows returned from here need static storage, as kMainRows has. A span does not own its
// elements, so one made over an array local to the function would dangle as soon as the function
// returned. The empty braces build a default span, which refers to no array at all.
std::span<const tLangControlRow> TeacherFormsControlRows() { return {}; }

}  // namespace Language
