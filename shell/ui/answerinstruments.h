#pragma once

// The answer instruments of the exercise page and the answer managers of the
// common form. The instruments are hidden children of the page, named as the
// answer area looks them up; the managers live as long as the form. Setting
// up an exercise picks the manager of its kind and hands it to the
// instruments. Main thread.

#include <memory>

#include <QPointer>

#include "instruments/external.h"
#include "instruments/ui/answerbuttons.h"
#include "instruments/ui/guitar.h"
#include "instruments/ui/piano.h"
#include "instruments/ui/solfege.h"
#include "instruments/ui/staff.h"
#include "instruments/ui/textdisplay.h"

class QWidget;
class tCXBasicManager;
class tCXEditVoiceManager;
class tManagerToolbarGUI;
class tCXChordProgManager;
class tCXClapManager;
class tCXPitchManager;
class tCXRhythmCorrectionManager;
class tCXInvisibleCursorManager;
class tCXVisibleCursorManager;
class tExerciseBaseClass;

namespace InstrumentArt {
struct tCommonImageSets;
}

class tAnswerInstruments {
public:
    explicit tAnswerInstruments(QWidget& page);
    ~tAnswerInstruments();
    tAnswerInstruments(const tAnswerInstruments&) = delete;
    tAnswerInstruments& operator=(const tAnswerInstruments&) = delete;

    // The manager for an exercise's manager kind; null for kinds this page
    // has no manager of (and for 0).
    tCXBasicManager* ManagerOfKind(int kind);
    // Connects the exercise (null: none) to its manager and the instruments to it.
    void SetupAnswerManagers(tExerciseBaseClass* exercise);
    // The exercise writes its answer note by note at a cursor (the dictations):
    // the note-entry toolbar is shown for it.
    bool WritesNoteByNote(const tExerciseBaseClass* exercise);
    // The note-entry toolbar follows the manager when it edits a voice and
    // leaves the one before.
    void ConnectNoteToolbar(tCXBasicManager* manager, tManagerToolbarGUI& toolbar);
    // The piano takes the piano profile, the fretboard the current string profile.
    void ApplyInstrumentProfiles();
    // The fretboard's pictures: 1 the second set, else the first.
    void SetGuitarImageSet(int set);

    // Null once the page has freed them (the page may go first at shutdown).
    tPianoWidget* Piano() const { return m_piano; }
    tMultipleChoiceWidget* MultipleChoice() const { return m_choices; }
    tChordQualityWidget* ChordQuality() const { return m_qualities; }
    tTextInstrumentWidget* TextInstrument() const { return m_text; }
    tStaffWidget* Staff() const { return m_staff; }
    tGuitarWidget* Guitar() const { return m_guitar; }
    tSolfegeWidget* Solfege() const { return m_solfege; }
    // The MIDI keyboard and the microphone, which have no window.
    tCXMidiInput& MidiInput() { return *m_midiInput; }
    tCXAudioInput& AudioInput() { return *m_audioInput; }
    // The managers of the clap, sung-melody and rhythm-correction exercises.
    tCXClapManager& ClapManager() { return *m_clap; }
    tCXPitchManager& PitchManager() { return *m_pitch; }
    tCXRhythmCorrectionManager& RhythmCorrectionManager() { return *m_rhythmCorrection; }

private:
    void Detach();

    std::unique_ptr<InstrumentArt::tCommonImageSets> m_sets;
    std::unique_ptr<tCXBasicManager> m_basic;
    std::unique_ptr<tCXVisibleCursorManager> m_visibleCursor;
    std::unique_ptr<tCXChordProgManager> m_chordProg;
    std::unique_ptr<tCXInvisibleCursorManager> m_invisibleCursor;
    std::unique_ptr<tCXRhythmCorrectionManager> m_rhythmCorrection;
    std::unique_ptr<tCXClapManager> m_clap;
    std::unique_ptr<tCXPitchManager> m_pitch;
    tCXEditVoiceManager* m_toolbarManager = nullptr;
    std::unique_ptr<tCXMidiInput> m_midiInput = std::make_unique<tCXMidiInput>();
    std::unique_ptr<tCXAudioInput> m_audioInput = std::make_unique<tCXAudioInput>();
    QPointer<tPianoWidget> m_piano;
    QPointer<tMultipleChoiceWidget> m_choices;
    QPointer<tChordQualityWidget> m_qualities;
    QPointer<tTextInstrumentWidget> m_text;
    QPointer<tStaffWidget> m_staff;
    QPointer<tGuitarWidget> m_guitar;
    QPointer<tSolfegeWidget> m_solfege;
};
