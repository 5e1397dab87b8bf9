#pragma once

// The exercise setup window's object: working copies of the 14 exercise
// setups and of the tone definitions, the exercise whose page is shown, and
// the three option pages' rules. The caller takes results back only through
// TakeEditedSetup (normal mode) or StoreLessonSetup and GetToneData (the
// course editor's lesson mode). The window is reached through IExSetupWindow.
// No Qt; main thread only.

#include <memory>
#include <string>

#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "music/tonedata.h"
#include "setup/chordpage.h"
#include "setup/melodypage.h"
#include "setup/rhythmpage.h"

namespace ExSetupParent {

constexpr int kPageNone = 0;
constexpr int kPageChord = 1;
constexpr int kPageRhythm = 2;
constexpr int kPageMelody = 3;
int PageKind(int exercise);               // 0 outside 1..14
int DefinitionKind(int exercise);         // 0 none
int ChordMenuCaptionIndex(int exercise);  // -1 none

// Settings record bytes the window keeps.
constexpr int kPsLockToolbars = 599;
constexpr int kPsAnswerInput = 987;
constexpr int kPsChordDetail = 2372;   // 1 shows the structures, 0 the compact list
// The window's placement slot (bytes 22..41); saved only when it closes on the chord page.
constexpr int kPlacementSlot = 1;

// Help topics of the three pages.
constexpr int kHelpChordPage = 10013;
constexpr int kHelpRhythmPage = 10014;
constexpr int kHelpMelodyPage = 10015;

}  // namespace ExSetupParent

// What the object needs of its window (and of the course editor's panel).
class IExSetupWindow {
public:
    virtual ~IExSetupWindow() = default;
    // Puts the container of page kind into the window (or, in lesson mode, the course editor's panel).
    virtual void EmbedPage(int pageKind, bool lessonMode) = 0;
    // Runs the window modally; true for OK.
    virtual bool RunModal() = 0;
    // A page was loaded (or none is shown): the window shows the model.
    virtual void PageShown() = 0;
};

class tTutorLesson;

class tExSetupParentObject {
public:
    tExSetupParentObject(ISongDatabase* database, tProgramSettingsRec& settings);
    ~tExSetupParentObject();

    void SetWindow(IExSetupWindow* window) { m_window = window; }
    // Whether the logged-in user has teacher rights (the pages' Permissions buttons).
    bool Teacher = false;

    // The window on copies of setups and toneData, for one exercise (0 counts as 1).
    bool Execute(int exercise, const tToneDataV6& toneData, const std::string& caption, const tExerciseSetupV6& setups);
    // After OK: stores the open page, copies the definitions back when they
    // changed and the current exercise's setup when it differs.
    void TakeEditedSetup(tToneDataV6& toneData, bool& toneDataChanged, bool& setupChanged, tExerciseSetupV6& setups);
    void ShowExercisePage(int exercise);
    void StoreCurrentPage();
    // The course editor.
    void EditLessonSetup(int exercise);
    void StoreLessonSetup(tExSetupBase& lessonSetup);
    // A copy of the lesson's setup becomes the working setup of its exercise,
    // whose page is shown; null (or a lesson without a setup) shows no page.
    void LoadLessonSetup(const tTutorLesson* lesson);
    void RememberAnswerInput();
    void SetToneData(const tToneDataV6& source);
    void GetToneData(tToneDataV6& target) const { target.Assign(*m_toneData); }
    // 1 piano, 2 guitar, 3 staff; passed on to the chord and melody pages.
    void SetAnswerInput(int kind);
    // The compact-list switch: settings byte 2372.
    void SetShowStructures(bool show) { m_settings.SetByte(ExSetupParent::kPsChordDetail, show ? 1 : 0); }
    // The lock-toolbars switch: settings byte 599.
    bool ToolbarsLocked() const { return m_settings.Byte(ExSetupParent::kPsLockToolbars) != 0; }
    void SetToolbarsLocked(bool locked) { m_settings.SetByte(ExSetupParent::kPsLockToolbars, locked ? 1 : 0); }
    // The help topic of the shown page; 0 in lesson mode or without a page.
    int HelpTopic() const;
    // An exercise action (1..14, anything else 0): in normal mode the open
    // page is stored and the chosen exercise's shown; lesson mode changes nothing.
    void ExerciseChosen(int exercise);
    // Placement slot 1 of the settings record.
    tWindowRect Placement() const { return m_settings.WindowRect(ExSetupParent::kPlacementSlot); }
    void SavePlacement(const tWindowRect& rect) { m_settings.SetWindowRect(ExSetupParent::kPlacementSlot, rect); }

    // Set by every page edit and dialog OK, never by loads; the course editor reads and clears it.
    bool Changed() const { return m_changed; }
    void MarkChanged() { m_changed = true; }
    void ClearChanged() { m_changed = false; }

    // What the window shows for the current exercise.
    bool InstrumentToolbarVisible() const;
    bool ChordItemsVisible() const { return PageKind() == ExSetupParent::kPageChord; }
    bool CompactListVisible() const { return ChordItemsVisible() && m_current != 10; }
    bool ShowStructures() const;
    bool NewEnabled() const;
    // Language ids of the chord-items menu and the New action (0 none).
    int ChordMenuCaptionId() const;
    int NewCaptionId() const;

    int CurrentExercise() const { return m_current; }
    int PageKind() const { return ExSetupParent::PageKind(m_current); }
    int AnswerInput() const { return m_answerInput; }
    bool LessonMode() const { return m_lessonMode; }
    bool ToneDataChanged() const { return m_toneDataChanged; }
    const std::string& WindowCaption() const { return m_caption; }
    tExerciseSetupV6& EditSetups() { return *m_setups; }
    tToneDataV6& EditToneData() { return *m_toneData; }

    ChordPage::tChordPageModel ChordPage;
    RhythmPage::tRytmePageModel RhythmPage;
    MelodyPage::tMelodyPageModel MelodyPage;

private:
    void LoadPage();

    tProgramSettingsRec& m_settings;
    IExSetupWindow* m_window = nullptr;
    std::unique_ptr<tExerciseSetupV6> m_setups;
    std::unique_ptr<tToneDataV6> m_toneData;
    std::string m_caption;
    int m_answerInput = 3;
    int m_current = 0;
    bool m_lessonMode = false;
    bool m_toneDataChanged = false;
    bool m_changed = false;
};
