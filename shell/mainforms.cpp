/*
 * Describes the main window's menus and actions as constant tables, and works out its placement,
 * background tiling and key handling as plain calculations. The tables refer to each other by
 * name: a menu row names its parent and, where it has one, its action, while many rows with an
 * empty action column are given a handler through the binding table. The functions share no
 * changing state. They take sizes, rectangles or key states by value or constant reference and
 * return a result, so nothing happens to a window until the caller applies it.
 */
#include "shell/mainforms.h"

#include <algorithm>
#include <iterator>

namespace MainForms {

namespace {

using K = tEntryKind;

// Captions and hints come from the language table; the handlers are the
// common form's (named as the window calls them).
constexpr tActionRow kActions[] = {
    {"Action_LoadExSetup", 0, 0, "Ctrl+O", false, true, false, "Menub_LoadExSetupClick"},
    {"Action_SaveExSetup", 0, 0, "Ctrl+S", false, true, false, "Action_SaveExSetupExecute"},
    {"Action_SaveAsExSetup", 0, 0, "", false, true, false, "Action_SaveAsExSetupExecute"},
    {"Action_Tutor_Open", 0, 0, "Ctrl+Alt+O", false, true, false, "Action_Tutor_OpenExecute"},
    {"Action_Tutor_LessonInfo", 0, 0, "", false, false, false, "Action_Tutor_LessonInfoExecute"},
    {"Action_LoginUserInfo", 0, 0, "", false, true, false, "Menub_UserinfoClick"},
    {"Action_ResetResults", 0, 0, "Ctrl+Del", false, false, false, "Menub_ResetResultsClick"},
    {"Action_Print", 0, 0, "Ctrl+P", false, true, false, "Menub_PrintClick"},
    {"Action_Overview", 0, 1, "", false, true, false, "Action_OverviewExecute"},
    {"Action_Ex1_ChordID", 1, 1, "", false, true, false, "Speed1Click"},
    {"Action_Ex2_IntvID", 2, 1, "", false, true, false, "Speed1Click"},
    {"Action_Ex3_IntvComp", 3, 1, "", false, true, false, "Speed1Click"},
    {"Action_Ex4_RhythmImit", 4, 1, "", false, true, false, "Speed1Click"},
    {"Action_Ex5_RhythmRead", 5, 1, "", false, true, false, "Speed1Click"},
    {"Action_Ex6_RhythmCorr", 6, 1, "", false, true, false, "Speed1Click"},
    {"Action_Ex7_ChordINV", 7, 1, "", false, true, false, "Speed1Click"},
    {"Action_Ex8_Scales", 8, 1, "", false, true, false, "Speed1Click"},
    {"Action_Ex9_MelodyDict", 9, 1, "", false, true, false, "Speed1Click"},
    {"Action_Ex10_ChordProg", 10, 1, "", false, true, false, "Speed1Click"},
    {"Action_Ex11_RhythmNotate", 11, 1, "", false, true, false, "Speed1Click"},
    {"Action_Ex12_IntvSing", 12, 1, "", false, true, false, "Speed1Click"},
    {"Action_Ex13_MeloRead", 13, 1, "", false, true, false, "Speed1Click"},
    {"Action_Ex14_MeloImit", 14, 1, "", false, true, false, "Speed1Click"},
    {"Action_ExSetup", 512, 0, "F3", false, false, false, "Action_ExSetupExecute"},
    {"Action_Results", 768, 0, "Ctrl+R", false, false, false, "Action_ResultsExecute"},
    {"Action_UsersStatistics", 1024, 0, "Ctrl+U", false, true, false, "Action_UsersStatisticsExecute"},
    {"Action_TutorEdit", 8704, 0, "", true, true, false, "Action_TutorEditExecute"},
    {"Action_HelpContext", 0, 0, "F1", false, true, false, "SpeedButton4Click"},
    // Ctrl+Alt+F11 may be taken by the desktop; the menu entry stays.
    {"Action_MIDIremote", 2, 0, "Ctrl+Alt+F11", true, false, false, "Menub_AnswerMIDIinClick"},
    {"Action_ViewToolb_Standard", 0, 0, "", false, true, false, "Menub_ViewToolStandardClick"},
    {"Action_ViewToolb_Result", 4, 0, "", false, true, false, "Menub_ViewToolStandardClick"},
    {"Action_ViewToolb_Speed", 5, 0, "", false, true, false, "Menub_ViewToolStandardClick"},
    {"Action_ViewToolb_Extra", 6, 0, "", false, true, false, "Menub_ViewToolStandardClick"},
    {"Action_ViewToolb_Notes", 7, 0, "", false, true, false, "Menub_ViewToolStandardClick"},
    {"Action_View_LockToolb", 0, 0, "", true, true, false, "Action_View_LockToolbExecute"},
    {"Action_MetronomeVisible", 0, 0, "", false, true, false, "SpeedButton12Click"},
    {"Action_MetronomeSound", 0, 0, "", false, true, false, "MetroClick"},
    {"Action_AnswerInput_Staff", 0, 0, "", true, true, false, "Action_AnswerInput_StaffExecute"},
    {"Action_AnswerInput_Buttons", 0, 0, "", true, true, false, "Action_AnswerInput_StaffExecute"},
    {"Action_AnswerInput_Piano", 0, 0, "", true, true, false, "Action_AnswerInput_StaffExecute"},
    {"Action_AnswerInput_Guitar", 0, 0, "", true, true, false, "Action_AnswerInput_StaffExecute"},
    {"Action_AnswerInput_Solfege", 0, 0, "", true, true, false, "Action_AnswerInput_StaffExecute"},
    {"Action_AnswerInput_Text", 0, 0, "", true, true, false, "Action_AnswerInput_StaffExecute"},
    {"Action_AnswerInput_Microphone", 0, 0, "Ctrl+F12", true, true, false, "Action_AnswerInput_StaffExecute"},
    {"Action_AnswerInput_MidiIn", 1, 0, "Ctrl+F11", true, true, false, "Menub_AnswerMIDIinClick"},
    {"Action_MicrophoneTuneWiz", 0, 0, "", false, true, false, "Action_MicrophoneTuneWizExecute"},
    {"Action_ExCtrl_NewQuestion", 0, 0, "F5", false, true, false, "Action_ExCtrl_NewQuestionExecute"},
    {"Action_ExCtrl_RepeatQuestion", 1, 0, "F6", false, true, false, "Action_ExCtrl_NewQuestionExecute"},
    {"Action_ExCtrl_Button3", 2, 0, "F7", false, true, false, "Action_ExCtrl_NewQuestionExecute"},
    {"Action_ExCtrl_Button4", 3, 0, "F8", false, true, false, "Action_ExCtrl_NewQuestionExecute"},
    {"Action_ExCtrl_Stop", 4, 0, "F9", false, true, false, "Action_ExCtrl_NewQuestionExecute"},
    {"Action_ExCtrl_Undo", 5, 0, "Ctrl+Z", false, true, false, "Action_ExCtrl_UndoExecute"},
    {"Action_Clef_Double", 1, 2, "", true, false, true, "Action_Clef_DoubleExecute"},
    {"Action_Clef_Single", 2, 2, "", true, false, false, "Action_Clef_DoubleExecute"},
    {"Action_Clef_G", 3, 2, "", true, false, false, "Action_Clef_DoubleExecute"},
    {"Action_Clef_F", 4, 2, "", true, false, false, "Action_Clef_DoubleExecute"},
    {"Action_Clef_C", 5, 2, "", true, false, false, "Action_Clef_DoubleExecute"},
    {"Action_Clef_Text", 6, 2, "", true, false, false, "Action_Clef_DoubleExecute"},
    {"Action_Clef_G8vb", 8, 2, "", true, false, false, "Action_Clef_DoubleExecute"},
    {"Action_Playstyle_Harm", 0, 3, "", true, false, true, "Action_Playstyle_HarmExecute"},
    {"Action_Playstyle_Up", 1, 3, "", true, false, false, "Action_Playstyle_HarmExecute"},
    {"Action_Playstyle_Down", 2, 3, "", true, false, false, "Action_Playstyle_HarmExecute"},
    {"Action_Highscore", 0, 0, "Ctrl+Shift+H", false, true, false, "Action_HighscoreExecute"},
    {"Action_TempoChange", 0, 0, "", false, true, false, "Action_TempoChangeExecute"},
    {"Action_PublishCourse", 0, 0, "", false, false, false, "Action_PublishCourseExecute"},
    {"Action_MelodyDB", 0, 0, "", false, true, false, "Action_MelodyDBExecute"},
    {"Action_DeleteSelfResults", 0, 0, "", false, true, false, "Action_DeleteSelfResultsExecute"},
};

// These actions are given by name alone and have no row in kActions, so this table supplies no
// shortcut, number or handler for them. The order is that of the matching entries in the
// Menu_Notation part of the menu tree, from Action_Note_Rubber to Action_Note_Doublesharp. The
// language table orders them differently, with Action_Note_Rubber after Action_Note_32th, so the
// two must be matched by name and not by position.
constexpr const char* kNoteActions[] = {
    "Action_Note_Rubber",        "Action_Note_whole",          "Action_Note_half",        "Action_Note_quarter",
    "Action_Note_eighth",        "Action_Note_Sixteenth",      "Action_Note_32th",        "Action_Note_RestToggle",
    "Action_Note_DotToggle",     "Action_Note_TripletToggle",  "Action_Note_QuintupletToggle",
    "Action_Note_SeptupletToggle", "Action_Note_Tied",         "Action_Note_Doubleflat",  "Action_Note_Flat",
    "Action_Note_Natural",       "Action_Note_Sharp",          "Action_Note_Doublesharp",
};

// The columns hold the parent's name, the row's own name, its kind, its action, a number and a
// flag. An empty parent marks a top-level menu, and a parent's row stands before its children, so
// one pass from top to bottom can build the tree. The flag is set on entries that are alternatives
// within a submenu, where the numbers differ. Read the value from the number and not from the
// name: MenubSpin_AutoNewDelay7 carries 5, and MenubSpin_AutoReplayDelay17 carries 20.
constexpr tMenuRow kMenuTree[] = {
    {"", "Menu_File", K::Menu, "", 0, false},
    {"Menu_File", "Menub_LoadExSetup", K::Entry, "Action_LoadExSetup", 0, false},
    {"Menu_File", "Menub_SaveExSetup", K::Entry, "Action_SaveExSetup", 0, false},
    {"Menu_File", "Menub_SaveAsExSetup", K::Entry, "Action_SaveAsExSetup", 0, false},
    {"Menu_File", "TBXSeparatorItem1", K::Separator, "", 0, false},
    {"Menu_File", "Menub_TutorOpen", K::Entry, "Action_Tutor_Open", 0, false},
    {"Menu_File", "Menub_TutorLessonInfo", K::Entry, "Action_Tutor_LessonInfo", 0, false},
    {"Menu_File", "MenuRecentFile1", K::Entry, "", 0, false},
    {"Menu_File", "MenuRecentFile2", K::Entry, "", 0, false},
    {"Menu_File", "MenuRecentFile3", K::Entry, "", 0, false},
    {"Menu_File", "MenuRecentFile4", K::Entry, "", 0, false},
    {"Menu_File", "TBXSeparatorItem2", K::Separator, "", 0, false},
    {"Menu_File", "Menub_Print", K::Entry, "Action_Print", 0, false},
    {"Menu_File", "Menub_Userinfo", K::Entry, "Action_LoginUserInfo", 0, false},
    {"Menu_File", "TBXSeparatorItem22", K::Separator, "", 0, false},
    {"Menu_File", "Menub_ExitCantorix", K::Entry, "", 0, false},

    {"", "Menu_Exercises", K::Menu, "", 0, false},
    {"Menu_Exercises", "Menub_Overview", K::Entry, "Action_Overview", 0, false},
    {"Menu_Exercises", "TBXSeparatorItem3", K::Separator, "", 0, false},
    // the 14 exercise entries are added by ConnectMainWindow

    {"", "Menub_ExerciseSettings", K::Menu, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_ExSetup", K::Entry, "Action_ExSetup", 0, false},
    {"Menub_ExerciseSettings", "TBXSeparatorItem4", K::Separator, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_PlayToneOnClick", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_ShowFirstTone", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_PlayFirstTone", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_ShowKeySignature", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_Showkeyname", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_ShowClaps", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_ShowPitchCurve", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_EvaluateNoteLength", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_Autoanswer", K::Menu, "", 0, false},
    {"Menub_Autoanswer", "Menub_AutoAnswer_Disabled", K::Entry, "", 0, true},
    {"Menub_Autoanswer", "Menub_AutoAnswer_ToneCount", K::Entry, "", 1, true},
    {"Menub_Autoanswer", "Menub_AutoAnswer_CorrectCount", K::Entry, "", 2, true},
    {"Menub_ExerciseSettings", "Menub_Tonenaming", K::Menu, "", 0, false},
    {"Menub_Tonenaming", "Menub_Tonenaming_Standard", K::Entry, "", 0, true},
    {"Menub_Tonenaming", "Menub_Tonenaming_Solfege", K::Entry, "", 1, true},
    {"Menub_Tonenaming", "Menub_Tonenaming_MovableDo", K::Entry, "", 2, true},
    {"Menub_Tonenaming", "Menub_Tonenaming_Numbers", K::Entry, "", 3, true},
    {"Menub_Tonenaming", "Menub_Tonenaming_ScaleDegree", K::Entry, "", 4, true},
    {"Menub_Tonenaming", "Menub_Tonenaming_ScaleDegreeRoman", K::Entry, "", 5, true},
    {"Menub_ExerciseSettings", "Menub_NoteIdentification", K::Menu, "", 0, false},
    {"Menub_NoteIdentification", "Menub_NoteIDAbsolute", K::Entry, "", 0, true},
    {"Menub_NoteIdentification", "Menub_NoteIDAnyoctave", K::Entry, "", 1, true},
    {"Menub_NoteIdentification", "Menub_NoteIDRelative", K::Entry, "", 2, true},
    {"Menub_ExerciseSettings", "Menub_NoteArticulation", K::Menu, "", 0, false},
    {"Menub_NoteArticulation", "Menub_NoteArticulation_Sustained", K::Entry, "", 1, true},
    {"Menub_NoteArticulation", "Menub_NoteArticulation_Legato", K::Entry, "", 2, true},
    {"Menub_NoteArticulation", "Menub_NoteArticulation_Staccato", K::Entry, "", 3, true},
    {"Menub_ExerciseSettings", "Menub_AutoNewQuestion", K::Menu, "", 0, false},
    {"Menub_AutoNewQuestion", "Menub_AutoNew_Disabled", K::Entry, "", 0, true},
    {"Menub_AutoNewQuestion", "Menub_AutoNew_IfCorrect", K::Entry, "", 1, true},
    {"Menub_AutoNewQuestion", "Menub_AutoNew_Always", K::Entry, "", 2, true},
    {"Menub_AutoNewQuestion", "MenubSpin_AutoNewDelay", K::Menu, "", 0, false},
    {"MenubSpin_AutoNewDelay", "MenubSpin_AutoNewDelay2", K::Entry, "", 0, true},
    {"MenubSpin_AutoNewDelay", "MenubSpin_AutoNewDelay3", K::Entry, "", 1, true},
    {"MenubSpin_AutoNewDelay", "MenubSpin_AutoNewDelay4", K::Entry, "", 2, true},
    {"MenubSpin_AutoNewDelay", "MenubSpin_AutoNewDelay5", K::Entry, "", 3, true},
    {"MenubSpin_AutoNewDelay", "MenubSpin_AutoNewDelay7", K::Entry, "", 5, true},
    {"MenubSpin_AutoNewDelay", "MenubSpin_AutoNewDelay9", K::Entry, "", 7, true},
    {"MenubSpin_AutoNewDelay", "MenubSpin_AutoNewDelay12", K::Entry, "", 9, true},
    {"MenubSpin_AutoNewDelay", "MenubSpin_AutoNewDelay15", K::Entry, "", 12, true},
    {"MenubSpin_AutoNewDelay", "MenubSpin_AutoNewDelay17", K::Entry, "", 15, true},
    {"MenubSpin_AutoNewDelay", "MenubSpin_AutoNewDelay20", K::Entry, "", 20, true},
    {"MenubSpin_AutoNewDelay", "MenubSpin_AutoNewDelay30", K::Entry, "", 30, true},
    {"Menub_ExerciseSettings", "Menub_ReplayQuestion", K::Menu, "", 0, false},
    {"Menub_ReplayQuestion", "Menub_AutoReplayQuestion", K::Entry, "", 0, false},
    {"Menub_ReplayQuestion", "MenubSpin_AutoReplayDelay", K::Menu, "", 0, false},
    {"MenubSpin_AutoReplayDelay", "MenubSpin_AutoReplayDelay2", K::Entry, "", 1, true},
    {"MenubSpin_AutoReplayDelay", "MenubSpin_AutoReplayDelay3", K::Entry, "", 2, true},
    {"MenubSpin_AutoReplayDelay", "MenubSpin_AutoReplayDelay4", K::Entry, "", 3, true},
    {"MenubSpin_AutoReplayDelay", "MenubSpin_AutoReplayDelay5", K::Entry, "", 5, true},
    {"MenubSpin_AutoReplayDelay", "MenubSpin_AutoReplayDelay7", K::Entry, "", 7, true},
    {"MenubSpin_AutoReplayDelay", "MenubSpin_AutoReplayDelay9", K::Entry, "", 9, true},
    {"MenubSpin_AutoReplayDelay", "MenubSpin_AutoReplayDelay12", K::Entry, "", 12, true},
    {"MenubSpin_AutoReplayDelay", "MenubSpin_AutoReplayDelay15", K::Entry, "", 15, true},
    {"MenubSpin_AutoReplayDelay", "MenubSpin_AutoReplayDelay17", K::Entry, "", 20, true},
    {"MenubSpin_AutoReplayDelay", "MenubSpin_AutoReplayDelay20", K::Entry, "", 30, true},
    {"Menub_ExerciseSettings", "Menub_ReplayQuestionLimit", K::Menu, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_AnswerTimeLimit", K::Menu, "", 0, false},
    {"Menub_AnswerTimeLimit", "Menub_AnswerTimeLimit0", K::Entry, "", 0, true},
    {"Menub_AnswerTimeLimit", "Menub_AnswerTimeLimit5", K::Entry, "", 5, true},
    {"Menub_AnswerTimeLimit", "Menub_AnswerTimeLimit10", K::Entry, "", 10, true},
    {"Menub_AnswerTimeLimit", "Menub_AnswerTimeLimit20", K::Entry, "", 20, true},
    {"Menub_AnswerTimeLimit", "Menub_AnswerTimeLimit30", K::Entry, "", 30, true},
    {"Menub_AnswerTimeLimit", "Menub_AnswerTimeLimit60", K::Entry, "", 60, true},
    {"Menub_ExerciseSettings", "TBXSeparatorItem5", K::Separator, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_PlayWithmetronome", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_RecordWithMetronome", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_PlayLeadIn", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_AutoShowRhythm", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menu_PlayTonic", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_MetronomeClicks", K::Menu, "", 0, false},
    {"Menub_MetronomeClicks", "Menub_MetronomeClicksNone", K::Entry, "", 0, true},
    {"Menub_MetronomeClicks", "Menub_MetronomeClicksFirstBeat", K::Entry, "", 1, true},
    {"Menub_MetronomeClicks", "Menub_MetronomeClicksCompound", K::Entry, "", 2, true},
    {"Menub_MetronomeClicks", "Menub_MetronomeClicksAllBeats", K::Entry, "", 3, true},
    {"Menub_ExerciseSettings", "TBXSeparatorItem6", K::Separator, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_Guitar_Lefthanded", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_Guitar_ShowDots", K::Entry, "", 0, false},
    {"Menub_ExerciseSettings", "Menub_GuitarTunings", K::Menu, "", 0, false},
    {"Menub_ExerciseSettings", "Menu_AddInterval", K::Menu, "", 0, false},

    {"", "Menu_AnswerInput", K::Menu, "", 0, false},
    {"Menu_AnswerInput", "Menub_AnswerStaff", K::Entry, "Action_AnswerInput_Staff", 0, false},
    {"Menu_AnswerInput", "Menub_AnswerGuitar", K::Entry, "Action_AnswerInput_Guitar", 0, false},
    {"Menu_AnswerInput", "Menub_AnswerPiano", K::Entry, "Action_AnswerInput_Piano", 0, false},
    {"Menu_AnswerInput", "Menub_AnswerName", K::Entry, "Action_AnswerInput_Buttons", 0, false},
    {"Menu_AnswerInput", "Menub_AnswerSolfege", K::Entry, "Action_AnswerInput_Solfege", 0, false},
    {"Menu_AnswerInput", "Menub_AnswerText", K::Entry, "Action_AnswerInput_Text", 0, false},
    {"Menu_AnswerInput", "TBXSeparatorItem7", K::Separator, "", 0, false},
    {"Menu_AnswerInput", "Menub_AnswerMIDIin", K::Entry, "Action_AnswerInput_MidiIn", 0, false},
    {"Menu_AnswerInput", "Menub_AnswerMic", K::Entry, "Action_AnswerInput_Microphone", 0, false},
    {"Menu_AnswerInput", "Menub_MicrophoneWizard", K::Entry, "Action_MicrophoneTuneWiz", 0, false},
    {"Menu_AnswerInput", "Menub_MIDIremote", K::Entry, "Action_MIDIremote", 0, false},

    {"", "Menu_Control", K::Menu, "", 0, false},
    {"Menu_Control", "Menub_Newquestion", K::Entry, "Action_ExCtrl_NewQuestion", 0, false},
    {"Menu_Control", "Menub_Playquestion", K::Entry, "Action_ExCtrl_RepeatQuestion", 0, false},
    {"Menu_Control", "Menub_Playselected", K::Entry, "Action_ExCtrl_Button3", 0, false},
    {"Menu_Control", "Menub_Answer", K::Entry, "Action_ExCtrl_Button4", 0, false},
    {"Menu_Control", "Menub_Stop", K::Entry, "Action_ExCtrl_Stop", 0, false},
    {"Menu_Control", "Menu_Undo", K::Entry, "Action_ExCtrl_Undo", 0, false},
    {"Menu_Control", "TBXSeparatorItem8", K::Separator, "", 0, false},
    {"Menu_Control", "Menub_ShowMetronome", K::Entry, "Action_MetronomeVisible", 0, false},
    {"Menu_Control", "Menub_Playmetronome", K::Entry, "Action_MetronomeSound", 0, false},
    {"Menu_Control", "Menub_SpinEditSpeed", K::Entry, "Action_TempoChange", 0, false},
    {"Menu_Control", "TBXSeparatorItem9", K::Separator, "", 0, false},
    {"Menu_Control", "Menub_PlayHarmonic", K::Entry, "Action_Playstyle_Harm", 0, false},
    {"Menu_Control", "Menub_PlayUp", K::Entry, "Action_Playstyle_Up", 0, false},
    {"Menu_Control", "Menub_PlayDown", K::Entry, "Action_Playstyle_Down", 0, false},

    {"", "Menu_Notation", K::Menu, "", 0, false},
    {"Menu_Notation", "Menub_ClefDouble", K::Entry, "Action_Clef_Double", 0, false},
    {"Menu_Notation", "Menub_ClefSingle", K::Entry, "Action_Clef_Single", 0, false},
    {"Menu_Notation", "Menub_ClefG", K::Entry, "Action_Clef_G", 0, false},
    {"Menu_Notation", "Menub_ClefF", K::Entry, "Action_Clef_F", 0, false},
    {"Menu_Notation", "Menub_ClefC", K::Entry, "Action_Clef_C", 0, false},
    {"Menu_Notation", "Menub_ClefText", K::Entry, "Action_Clef_Text", 0, false},
    {"Menu_Notation", "Menub_ClefG8vb", K::Entry, "Action_Clef_G8vb", 0, false},
    {"Menu_Notation", "TBXSeparatorItem10", K::Separator, "", 0, false},
    {"Menu_Notation", "Menu_Rubber", K::Entry, "Action_Note_Rubber", 0, false},
    {"Menu_Notation", "Menu_Whole", K::Entry, "Action_Note_whole", 0, false},
    {"Menu_Notation", "Menu_Half", K::Entry, "Action_Note_half", 0, false},
    {"Menu_Notation", "Menu_Quarter", K::Entry, "Action_Note_quarter", 0, false},
    {"Menu_Notation", "Menu_Eighth", K::Entry, "Action_Note_eighth", 0, false},
    {"Menu_Notation", "Menu_Sixteenth", K::Entry, "Action_Note_Sixteenth", 0, false},
    {"Menu_Notation", "Menu_32th", K::Entry, "Action_Note_32th", 0, false},
    {"Menu_Notation", "Menu_Rest", K::Entry, "Action_Note_RestToggle", 0, false},
    {"Menu_Notation", "Menu_Dot", K::Entry, "Action_Note_DotToggle", 0, false},
    {"Menu_Notation", "Menu_Triplet", K::Entry, "Action_Note_TripletToggle", 0, false},
    {"Menu_Notation", "Menu_Quintuplet", K::Entry, "Action_Note_QuintupletToggle", 0, false},
    {"Menu_Notation", "Menu_Septuplet", K::Entry, "Action_Note_SeptupletToggle", 0, false},
    {"Menu_Notation", "Menu_Tied", K::Entry, "Action_Note_Tied", 0, false},
    {"Menu_Notation", "Menu_Doubleflat", K::Entry, "Action_Note_Doubleflat", 0, false},
    {"Menu_Notation", "Menu_Flat", K::Entry, "Action_Note_Flat", 0, false},
    {"Menu_Notation", "Menu_Natural", K::Entry, "Action_Note_Natural", 0, false},
    {"Menu_Notation", "Menu_Sharp", K::Entry, "Action_Note_Sharp", 0, false},
    {"Menu_Notation", "Menu_Doublesharp", K::Entry, "Action_Note_Doublesharp", 0, false},
    {"Menu_Notation", "Menu_MouseAccidentals", K::Entry, "Action_Note_MouseAccidentals", 0, false},

    {"", "Menu_Results", K::Menu, "", 0, false},
    {"Menu_Results", "Menub_Results", K::Entry, "Action_Results", 0, false},
    {"Menu_Results", "Menub_HighScore", K::Entry, "Action_Highscore", 0, false},
    {"Menu_Results", "Menub_UsersStatistics", K::Entry, "Action_UsersStatistics", 0, false},
    {"Menu_Results", "Menub_ResetResults", K::Entry, "Action_ResetResults", 0, false},
    {"Menu_Results", "Menub_DeleteSelfResults", K::Entry, "Action_DeleteSelfResults", 0, false},
    {"Menu_Results", "TBXSeparatorItem11", K::Separator, "", 0, false},
    {"Menu_Results", "Menub_ExportResults", K::Entry, "", 0, false},
    {"Menu_Results", "Menub_ExportEmail", K::Entry, "", 7, false},
    {"Menu_Results", "Menub_ExportDisk", K::Entry, "", 6, false},
    {"Menu_Results", "Menub_ExportAdvanced", K::Entry, "", 14, false},
    {"Menu_Results", "Menub_ImportUser", K::Entry, "", 0, false},

    {"", "Menu_Administration", K::Menu, "", 0, false},
    {"Menu_Administration", "Menub_LoginSettings", K::Entry, "", 0, false},
    {"Menu_Administration", "Menub_Administration", K::Entry, "", 0, false},
    {"Menu_Administration", "Menub_UserMaintenance", K::Entry, "", 0, false},
    {"Menu_Administration", "Menub_Classmaintenance", K::Entry, "", 0, false},
    {"Menu_Administration", "TBXSeparatorItem12", K::Separator, "", 0, false},
    {"Menu_Administration", "Menub_TutorEdit", K::Entry, "Action_TutorEdit", 0, false},
    {"Menu_Administration", "Menub_PublishCourse", K::Entry, "Action_PublishCourse", 0, false},
    {"Menu_Administration", "Menub_EmailTutor", K::Entry, "", 0, false},
    {"Menu_Administration", "Menub_DeleteCloudCourse", K::Entry, "", 0, false},
    {"Menu_Administration", "Menub_MelodyDB", K::Entry, "Action_MelodyDB", 0, false},

    {"", "Menu_Options", K::Menu, "", 0, false},
    {"Menu_Options", "Menub_Programsettings", K::Entry, "", 0, false},
    {"Menu_Options", "Menub_MidiDevices", K::Entry, "", 0, false},
    {"Menu_Options", "Menub_ResetMIDIctrl", K::Entry, "", 0, false},
    {"Menu_Options", "Menub_MIDIallnotesoff", K::Entry, "", 0, false},
    {"Menu_Options", "Menub_ShowGuitarTuner", K::Entry, "", 0, false},
    {"Menu_Options", "TBXSeparatorItem13", K::Separator, "", 0, false},
    {"Menu_Options", "Menub_ViewSpeedbars", K::Menu, "", 0, false},
    {"Menub_ViewSpeedbars", "Menub_ViewToolStandard", K::Entry, "Action_ViewToolb_Standard", 0, false},
    {"Menub_ViewSpeedbars", "Menub_ViewToolResult", K::Entry, "Action_ViewToolb_Result", 0, false},
    {"Menub_ViewSpeedbars", "Menub_ViewToolSpeed", K::Entry, "Action_ViewToolb_Speed", 0, false},
    {"Menub_ViewSpeedbars", "Menub_ViewToolExtra", K::Entry, "Action_ViewToolb_Extra", 0, false},
    {"Menub_ViewSpeedbars", "Menub_ViewToolNotes", K::Entry, "Action_ViewToolb_Notes", 0, false},
    {"Menu_Options", "Menub_LockToolbars", K::Entry, "Action_View_LockToolb", 0, false},
    {"Menu_Options", "Menub_DebugInfo", K::Entry, "", 0, false},

    {"", "Menu_Help", K::Menu, "", 0, false},
    {"Menu_Help", "Menub_Contexthelp", K::Entry, "Action_HelpContext", 0, false},
    {"Menu_Help", "Menub_HelpContents", K::Entry, "", 0, false},
    {"Menu_Help", "Menub_HelpTheoryIntervals", K::Entry, "", 1, false},
    {"Menu_Help", "Menub_HelpTheoryIntervalsID", K::Entry, "", 2, false},
    {"Menu_Help", "Menub_HelpTheoryScales", K::Entry, "", 5, false},
    {"Menu_Help", "Menub_HelpTheoryChords", K::Entry, "", 3, false},
    {"Menu_Help", "Menub_HelpTheoryChordProg", K::Entry, "", 4, false},
    {"Menu_Help", "Menub_HelpKbShortcuts", K::Entry, "", 0, false},
    {"Menu_Help", "TBXSeparatorItem45", K::Separator, "", 0, false},
    {"Menu_Help", "Menub_CheckForUpdate", K::Entry, "", 0, false},
    {"Menu_Help", "Menub_CantorixWeb", K::Entry, "", 0, false},
    {"Menu_Help", "Menub_BugsAndSuggestions", K::Entry, "", 0, false},
    {"Menu_Help", "Menub_About", K::Entry, "", 0, false},
};

// Each row pairs an item from kMenuTree with a handler's name, and the items bound here have an
// empty action column there, so none gets two sources for its click. For the two delay menus and
// Menub_AnswerTimeLimit, the submenu is bound and not its entries. Some handlers are shared:
// ExportItemClick serves items numbered 7, 6 and 14, but both ToggleCheckClick items carry 0, so
// there the number cannot tell them apart.
constexpr tBindingRow kBindings[] = {
    {"Menub_PlayToneOnClick", "Menub_PlayToneOnClickClick"},
    {"Menub_ShowFirstTone", "Menub_ShowFirstToneClick"},
    {"Menub_ShowKeySignature", "ToggleCheckClick"},
    {"Menub_Showkeyname", "ToggleCheckClick"},
    {"Menub_ShowClaps", "Menub_ShowClapsClick"},
    {"Menub_ShowPitchCurve", "Menub_ShowPitchCurveClick"},
    {"Menub_PlayFirstTone", "Menub_PlayFirstToneClick"},
    {"Menub_EvaluateNoteLength", "Menub_EvaluateNoteLengthClick"},
    {"Menub_AutoAnswer_Disabled", "AutoAnswerItemClick"},
    {"Menub_AutoAnswer_ToneCount", "AutoAnswerItemClick"},
    {"Menub_AutoAnswer_CorrectCount", "AutoAnswerItemClick"},
    {"Menub_Tonenaming", "Menub_TonenamingClick"},
    {"Menub_Tonenaming_Standard", "TonenamingItemClick"},
    {"Menub_Tonenaming_Solfege", "TonenamingItemClick"},
    {"Menub_Tonenaming_MovableDo", "TonenamingItemClick"},
    {"Menub_Tonenaming_Numbers", "TonenamingItemClick"},
    {"Menub_Tonenaming_ScaleDegree", "TonenamingItemClick"},
    {"Menub_Tonenaming_ScaleDegreeRoman", "TonenamingItemClick"},
    {"Menub_NoteIdentification", "Menub_NoteIdentificationClick"},
    {"Menub_NoteArticulation", "Menub_NoteArticulationClick"},
    {"Menub_NoteArticulation_Sustained", "NoteArticulationItemClick"},
    {"Menub_NoteArticulation_Legato", "NoteArticulationItemClick"},
    {"Menub_NoteArticulation_Staccato", "NoteArticulationItemClick"},
    {"Menub_NoteIDAbsolute", "NoteIDItemClick"},
    {"Menub_NoteIDAnyoctave", "NoteIDItemClick"},
    {"Menub_NoteIDRelative", "NoteIDItemClick"},
    {"Menub_AutoNew_Disabled", "AutoNewItemClick"},
    {"Menub_AutoNew_IfCorrect", "AutoNewItemClick"},
    {"Menub_AutoNew_Always", "AutoNewItemClick"},
    {"Menub_AutoReplayQuestion", "Menub_AutoReplayQuestionClick"},
    {"Menub_AnswerTimeLimit", "AnswerTimeLimitItemClick"},
    {"MenubSpin_AutoNewDelay", "MenubSpin_AutoNewDelayClick"},
    {"MenubSpin_AutoReplayDelay", "MenubSpin_AutoReplayDelay2Click"},
    {"Menub_PlayWithmetronome", "Menub_PlayWithmetronomeClick"},
    {"Menub_RecordWithMetronome", "Menub_RecordWithMetronomeClick"},
    {"Menub_PlayLeadIn", "Menub_PlayLeadInClick"},
    {"Menub_AutoShowRhythm", "Menub_AutoShowRhythmClick"},
    {"Menu_PlayTonic", "Menu_PlayTonicClick"},
    {"Menub_MetronomeClicksNone", "MetronomeClicksItemClick"},
    {"Menub_MetronomeClicksFirstBeat", "MetronomeClicksItemClick"},
    {"Menub_MetronomeClicksCompound", "MetronomeClicksItemClick"},
    {"Menub_MetronomeClicksAllBeats", "MetronomeClicksItemClick"},
    {"Menub_LoginSettings", "Menub_AdministrationClick"},
    {"Menub_Administration", "Menub_AdministrationClick"},
    {"Menub_ExportEmail", "ExportItemClick"},
    {"Menub_ExportDisk", "ExportItemClick"},
    {"Menub_ExportAdvanced", "ExportItemClick"},
    {"Menub_ExportResults", "Menub_ExportResultsClick"},
    {"Menub_ImportUser", "Menub_ImportUserClick"},
    {"Menub_EmailTutor", "Menub_EmailTutorClick"},
    {"Menub_DeleteCloudCourse", "Menub_DeleteCloudCourseClick"},
    {"Menub_ShowGuitarTuner", "Menub_ShowGuitarTunerClick"},
    {"Menub_ExitCantorix", "Menub_ExitCantorixClick"},
    {"Menub_Guitar_Lefthanded", "Menub_Guitar_LefthandedClick"},
    {"Menub_Guitar_ShowDots", "Menub_Guitar_ShowDotsClick"},
    {"Menub_ViewSpeedbars", "Menub_ViewSpeedbarsClick"},
    {"Menu_AddInterval", "AddIntervalItemClick"},
    {"Menub_Programsettings", "Menub_ProgramsettingsClick"},
    {"Menub_MidiDevices", "Menub_MidiDevicesClick"},
    {"Menub_UserMaintenance", "Menub_UserMaintenanceClick"},
    {"Menub_Classmaintenance", "Menub_ClassmaintenanceClick"},
    {"Menub_ResetMIDIctrl", "Menub_ResetMIDIctrlClick"},
    {"Menub_MIDIallnotesoff", "Menub_MIDIallnotesoffClick"},
    {"Menub_HelpContents", "Menub_HelpContentsClick"},
    {"Menub_HelpTheoryIntervals", "TheoryHelpItemClick"},
    {"Menub_HelpTheoryIntervalsID", "TheoryHelpItemClick"},
    {"Menub_HelpTheoryScales", "TheoryHelpItemClick"},
    {"Menub_HelpTheoryChords", "TheoryHelpItemClick"},
    {"Menub_HelpTheoryChordProg", "TheoryHelpItemClick"},
    {"Menub_HelpKbShortcuts", "TheoryHelpItemClick"},
    {"Menub_CheckForUpdate", "Menub_CheckForUpdateClick"},
    {"Menub_CantorixWeb", "Menub_CantorixWebClick"},
    {"Menub_About", "ShowAboutBox"},
    {"Menub_BugsAndSuggestions", "SendFeedbackMail"},
    {"Menub_DebugInfo", "MainToolsClick"},
};

// The values are the numbers of the Action_Ex rows in kActions, and each of 1 to 14 occurs once.
// The position gives the place in the menu: the first value, 3, stands for Action_Ex3_IntvComp,
// and the last, 9, for Action_Ex9_MelodyDict. The numbers start at 1, so they need 1 subtracted
// before use as an array index. A new exercise needs a value here as well as its action row.
constexpr int kExerciseOrder[] = {3, 2, 12, 1, 7, 10, 8, 5, 4, 11, 6, 13, 14, 9};

// Up to index 8 the digit is 9 minus the index, with Ctrl, so index 0 is Ctrl+9 and index 8 is
// Ctrl+1. From index 10 it is the index minus 8, with Alt, so 10 is Alt+2 and 17 is Alt+9. Index
// 9, in the middle, has no key. The 18 strings must fill kAddIntervalCount exactly: a larger count
// would leave null pointers at the end, which AddIntervalShortcut cannot turn into a string_view.
constexpr const char* kAddIntervalKeys[kAddIntervalCount] = {
    "Ctrl+9", "Ctrl+8", "Ctrl+7", "Ctrl+6", "Ctrl+5", "Ctrl+4", "Ctrl+3", "Ctrl+2", "Ctrl+1",
    "",       "Alt+2",  "Alt+3",  "Alt+4",  "Alt+5",  "Alt+6",  "Alt+7",  "Alt+8",  "Alt+9",
};

}  // namespace

// Rows that share a handler often differ in their number: Speed1Click has 1 to 14 and
// Action_ExCtrl_NewQuestionExecute has 0 to 4. The seven rows on Action_AnswerInput_StaffExecute
// all hold 0, so there the number does not separate them. The third column groups rows: 1 for the
// overview and exercises, 2 for clefs, 3 for play styles. In groups 2 and 3 exactly one row sets
// the last flag, Action_Clef_Double and Action_Playstyle_Harm, and a new row should keep it so.
std::span<const tActionRow> Actions() { return kActions; }
// The elements are pointers to string literals, so both the view and the names stay valid for the
// whole run.
std::span<const char* const> NoteActions() { return kNoteActions; }
// Menub_ReplayQuestionLimit, Menub_GuitarTunings and Menu_AddInterval are submenus without child
// rows, so a walk of this table alone leaves them empty. The exercise entries are not in it
// either.
std::span<const tMenuRow> MenuTree() { return kMenuTree; }
// Some bound names are submenus, such as Menub_Tonenaming, so a caller has to look names up among
// K::Menu rows as well as K::Entry rows.
std::span<const tBindingRow> MenuBindings() { return kBindings; }
// The sequence is the menu order and has to be walked as it stands; sorting it would only give 1
// to 14 again.
std::span<const int> ExerciseMenuOrder() { return kExerciseOrder; }

std::string_view AddIntervalShortcut(int index)
{
    // Both ends are checked because the index is signed. A bad index gives an empty view, which
    // has the same length as the result for index 9, so a caller cannot tell "no shortcut" from
    // "no such entry".
    if (index < 0 || index >= kAddIntervalCount)
        return {};
    // The view points at a string literal, so it outlives the call and needs no copy.
    return kAddIntervalKeys[index];
}

// Works on one axis, so a caller covers an area by calling it once for the width and once for the
// height. The result is the start of the first tile and the number of tiles. A box of 100 with a
// picture of 30 gives {0, 4}: tiles at 0, 30, 60 and 90 reach to 120 and leave no gap.
tTiling TileAxis(int boxSize, int pictureSize)
{
    // This also keeps the division further down from dividing by zero. A count of 0 tells the
    // caller to draw nothing.
    if (pictureSize <= 0)
        return {0, 0};
    // A picture larger than the box is centred; a smaller one tiles from 0.
    const int offset = pictureSize > boxSize ? (boxSize - pictureSize) / 2 : 0;
    // This is the index of the tile that contains the box's far edge, counted from the offset. For
    // a box of 100 and a picture of 160 the offset is -30, and 130 / 160 gives 0, so the single
    // centred picture spans -30 to 130.
    const int last = (-offset + boxSize) / pictureSize;
    // The index becomes a count by adding 1. When the picture divides the box exactly, the last
    // tile starts on the far edge and shows nothing: box 90 with picture 30 gives 4, the fourth at
    // 90.
    return {offset, last + 1};
}

// Turns remembered bounds into bounds that can be used on the screens present now. The steps
// depend on each other: the size is raised to its minimum first, then that size decides which
// screen the window is on, and that screen limits the growth towards leastHeight. The rectangle is
// passed by value, so the caller's copy is left alone.
tRect PlaceMainWindow(tRect stored, std::span<const tRect> screens, int leastHeight)
{
    // The minimum comes before the screen test, so that the test and the centring use the size the
    // window will really have.
    stored.width = std::max(stored.width, kMinWidth);
    stored.height = std::max(stored.height, kMinHeight);
    // Without a screen there is nothing to place the window against, so only the minimum size is
    // applied; the position and leastHeight play no part. This also protects the front() call
    // below.
    if (screens.empty())
        return stored;
    // The rectangle is captured by reference, so the test sees the size after it was raised.
    const auto overlaps = [&stored](const tRect& s) {
        // The comparisons are strict, so edges that only touch do not count. A window starting at
        // 1920 is not on a screen that spans 0 to 1920.
        return stored.left < s.left + s.width && s.left < stored.left + stored.width &&
               stored.top < s.top + s.height && s.top < stored.top + stored.height;
    };
    // The first screen with any overlap wins, even by one pixel, and not the one that shows most
    // of the window. The order of the screens therefore matters.
    const auto on = std::find_if(screens.begin(), screens.end(), overlaps);
    const tRect& screen = on != screens.end() ? *on : screens.front();
    // Only a window that is on no screen at all is moved here. One that hangs partly over an edge
    // keeps its position.
    if (on == screens.end()) {
        // The screen's own left edge is added because screens share one coordinate space. On a
        // screen from 1920 with width 1000, a window 800 wide goes to 2020. One 1200 wide would
        // give a negative margin, so the maximum with 0 puts it at 1920.
        stored.left = screen.left + std::max(0, (screen.width - stored.width) / 2);
        stored.top = screen.top + std::max(0, (screen.height - stored.height) / 2);
    }
    // The default bounds of a short screen leave the page too low for the
    // answer inputs an area starts with; the screen often has the room.
    if (const int grown = std::min(leastHeight, screen.height); stored.height < grown) {
        // The target is the smaller of leastHeight and the screen's height, and a window that is
        // already taller is never shrunk to it.
        stored.height = grown;
        const int bottom = screen.top + screen.height;
        // Growing downwards may push the bottom off the screen, so the window moves up by just the
        // excess. With a screen from 0 to 900, a top of 300 and a new height of 700, the bottom
        // would be 1000 and the top becomes 200. As the new height is at most the screen's, the
        // top does not pass the screen's upper edge.
        if (stored.top + stored.height > bottom)
            stored.top = std::max(screen.top, bottom - stored.height);
    }
    // The width has no upper limit here, so a window wider than the screen stays that wide.
    return stored;
}

// Decides what a key press means without carrying it out; the caller acts on the returned fields.
// The first chain picks at most one action, and its order settles keys that fit several cases. A
// condition that takes a key without finding a match still ends the chain, so moving a branch
// changes the meaning of the ones after it.
tKeyResult MainFormKeyDown(const tKeyState& k, bool developerKeys)
{
    tKeyResult r;
    // Without a current exercise no key is interpreted, and that includes the developer keys at
    // the end.
    if (!k.exerciseCurrent)
        return r;
    // These are the Windows virtual-key codes. Letters and digits have the codes of their
    // upper-case ASCII characters, which is why later tests compare with 'N' or '1' directly,
    // whether or not Shift is down.
    constexpr int kCtrl = 17, kEscape = 27, kLeft = 37, kRight = 39, kInsert = 45, kDelete = 46, kF3 = 114;
    // This has to come before the EndDrag test, which also accepts Ctrl. In a clap exercise Ctrl
    // is a tap even when the edit voice manager is present.
    if (k.clapExercise && k.key == kCtrl)
        r.action = tKeyAction::ClapTapDown;
    else if (k.key == kEscape && k.editVoiceManager) {
        // Escape leads to the overview only while the edit voice manager is present; otherwise it
        // reaches the later tests, none of which handles it.
        r.action = tKeyAction::Overview;
        // Escape is the only key that asks for this; the other actions leave the field at its
        // default.
        r.clearKey = true;
    } else if (k.ctrl && k.key == kF3 && k.autoNewEnabled)
        r.action = tKeyAction::ToggleAutoNew;
    else if ((k.key == kInsert || k.key == kCtrl) && k.editVoiceManager)
        r.action = tKeyAction::EndDrag;
    else if (k.ctrl && k.visibleCursorManager) {
        // With Ctrl held and a visible cursor manager, this branch takes all remaining keys.
        // Ctrl+Delete and Ctrl+Alt+N therefore give no action here, although without the cursor
        // manager they would reach the Undo and Alt branches.
        if (k.key == kLeft)
            r.action = tKeyAction::CursorBack;
        else if (k.key == kRight)
            r.action = tKeyAction::CursorForward;
    } else if (k.key == kDelete)
        r.action = tKeyAction::Undo;
    else if (k.alt) {
        // Ctrl is not excluded, so Ctrl+Alt+P repeats the question too when no visible cursor
        // manager has taken the key first.
        if (k.key == 'N')
            r.action = tKeyAction::NewQuestion;
        else if (k.key == 'P')
            r.action = tKeyAction::RepeatQuestion;
        else if (k.key == 'S')
            r.action = tKeyAction::Stop;
    }
    // This is a separate test and not part of the chain, because with a visible cursor manager the
    // Ctrl branch would otherwise swallow these keys.
    if (k.ctrl && k.shift) {
        // Ctrl+Shift+1 works whatever developerKeys says; only Ctrl+Shift+3 depends on it.
        if (k.key == '1')
            r.devKey = tDevKey::ToggleDebugSize;
        else if (k.key == '3' && developerKeys)
            r.devKey = tDevKey::SampleResults;
    }
    return r;
}

// Steps through the five sizes of DebugWindowSize in a circle: 0 to 3 go up by one, 4 goes back to
// 0, and a tag outside the range, such as -1 or 7, also restarts at 0. The 4 here is the last
// index of that table, so adding a size means changing both functions.
int NextDebugSizeTag(int tag) { return tag >= 0 && tag < 4 ? tag + 1 : 0; }

tWindowSize DebugWindowSize(int tag)
{
    // The tag is the index, so the order decides what the cycle shows next: after 1280 by 998
    // comes 1366 by 742, which is wider but lower.
    static constexpr tWindowSize kSizes[] = {{800, 574}, {1024, 742}, {1280, 998}, {1366, 742}, {1920, 1054}};
    // An unknown tag falls back to the first size, 800 by 574, so the array is never read outside
    // its five entries.
    return kSizes[tag >= 0 && tag < 5 ? tag : 0];
}

}  // namespace MainForms
