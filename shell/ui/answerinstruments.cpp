/*
 * Builds the on-screen answer instruments on one page and connects them to the manager that takes
 * the answers of the current exercise. The constructor creates the managers once and the widgets
 * hidden, with images from one shared set. For an exercise, SetupAnswerManagers turns its
 * AnswerManagerKind into one of those managers and hands the same pointer to the exercise, the
 * MIDI and audio inputs and the widgets that suit it. The note toolbar is connected separately,
 * and the last edit manager it was given is remembered so that it can be disconnected. Detach
 * clears the manager from inputs and widgets.
 */
#include "shell/ui/answerinstruments.h"

#include <QWidget>

#include "audio/midiplayer.h"
#include "exercises/exbase.h"
#include "exercises/multichoice_options.h"
#include "instruments/clapmanager.h"
#include "instruments/cursormanagers.h"
#include "instruments/editmanager.h"
#include "instruments/notetoolbar.h"
#include "instruments/pitchmanager.h"
#include "instruments/rhythmcorrection.h"
#include "instruments/ui/answerbuttons.h"
#include "instruments/ui/instrumentart.h"
#include "instruments/ui/piano.h"
#include "instruments/ui/textdisplay.h"
#include "music/profiles.h"

namespace {

// The page becomes the Qt parent and so deletes the widget. With buttons set, the widget also gets
// the common button frames and interior; otherwise the caller supplies frames of its own.
template <typename W>
W* AddInstrument(QWidget& page, const char* name, InstrumentArt::tCommonImageSets& sets, bool buttons)
{
    auto* widget = new W(&page);
    widget->setObjectName(name);
    widget->SetBackground(&sets.BackgroundImage);
    if (buttons) {
        widget->SetBackgroundInterior(&sets.CXButtonBackground);
        widget->SetFrames(&sets.ButtonImages);
    }
    widget->hide();   // the answer area shows what the exercise uses
    return widget;
}

}  // namespace

tAnswerInstruments::tAnswerInstruments(QWidget& page)
    : m_sets(InstrumentArt::BuildCommonImageSets()),
      m_basic(std::make_unique<tCXBasicManager>()),
      m_visibleCursor(std::make_unique<tCXVisibleCursorManager>()),
      m_chordProg(std::make_unique<tCXChordProgManager>()),
      m_invisibleCursor(std::make_unique<tCXInvisibleCursorManager>()),
      m_rhythmCorrection(std::make_unique<tCXRhythmCorrectionManager>()),
      m_clap(std::make_unique<tCXClapManager>()),
      m_pitch(std::make_unique<tCXPitchManager>())
{
    m_piano = AddInstrument<tPianoWidget>(page, "Piano", *m_sets, false);
    m_piano->SetFrames(&m_sets->PianoImages);
    m_piano->SetToneImages(&m_sets->ToneImages);
    // Wide enough for 52 white keys plus the frame on both sides.
    m_piano->resize(52 * InstrumentArt::kWhiteKeyWidth + 2 * InstrumentArt::kPianoFrameSide,
                    m_piano->Piano().GetFullHeight());
    m_choices = AddInstrument<tMultipleChoiceWidget>(page, "MultipleChoice", *m_sets, true);
    m_choices->resize(520, 60);
    m_qualities = AddInstrument<tChordQualityWidget>(page, "ChordQuality", *m_sets, true);
    m_qualities->resize(520, 100);
    m_text = AddInstrument<tTextInstrumentWidget>(page, "TextInstrument", *m_sets, true);
    m_text->resize(520, 100);
    m_staff = AddInstrument<tStaffWidget>(page, "Staff", *m_sets, false);
    m_staff->SetFrames(&m_sets->StaffImages);
    m_staff->resize(600, 200);
    m_guitar = AddInstrument<tGuitarWidget>(page, "Guitar", *m_sets, false);
    m_guitar->SetFrames(&m_sets->GuitarImages);
    m_guitar->SetToneImages(&m_sets->ToneImages);
    m_guitar->resize(700, 120);
    m_solfege = AddInstrument<tSolfegeWidget>(page, "SolfegeKeyboard", *m_sets, true);
    m_solfege->resize(520, 88);
}

// The body runs before the members are destroyed, so toolbar, inputs and widgets let go of the
// managers while these still exist.
tAnswerInstruments::~tAnswerInstruments()
{
    if (m_toolbarManager != nullptr)
        m_toolbarManager->ConnectToolbar(nullptr);
    Detach();
}

// True just for kind 2. A null exercise gives false, and so does an unknown kind, because its null
// manager never equals the existing visible-cursor one.
bool tAnswerInstruments::WritesNoteByNote(const tExerciseBaseClass* exercise)
{
    return exercise != nullptr && ManagerOfKind(exercise->AnswerManagerKind) == m_visibleCursor.get();
}

void tAnswerInstruments::ConnectNoteToolbar(tCXBasicManager* manager, tManagerToolbarGUI& toolbar)
{
    auto* edit = dynamic_cast<tCXEditVoiceManager*>(manager);
    // The same manager is connected again to refresh the toolbar for a new exercise. If neither
    // the old nor the new manager can edit voices, both are null and nothing happens.
    if (edit == m_toolbarManager) {
        if (edit != nullptr)
            edit->ConnectToolbar(&toolbar);   // the exercise's allowed values
        return;
    }
    // The old manager drops the toolbar before the new one takes it, so two managers are not
    // connected to it at once.
    if (m_toolbarManager != nullptr)
        m_toolbarManager->ConnectToolbar(nullptr);
    m_toolbarManager = edit;
    if (edit != nullptr)
        edit->ConnectToolbar(&toolbar);
}

// Set 1 picks the second set of guitar images; any other number falls back to the first.
void tAnswerInstruments::SetGuitarImageSet(int set)
{
    if (m_guitar != nullptr)
        m_guitar->SetFrames(set == 1 ? &m_sets->GuitarImages2 : &m_sets->GuitarImages);
}

void tAnswerInstruments::Detach()
{
    if (m_piano)
        m_piano->Piano().SetInstrumentManager(nullptr);
    if (m_choices)
        m_choices->Choices().SetInstrumentManager(nullptr);
    if (m_qualities)
        m_qualities->Qualities().SetInstrumentManager(nullptr);
    if (m_text)
        m_text->Text().SetInstrumentManager(nullptr);
    if (m_staff)
        m_staff->Staff().SetInstrumentManager(nullptr);
    if (m_guitar)
        m_guitar->Guitar().SetInstrumentManager(nullptr);
    if (m_solfege)
        m_solfege->Keyboard().SetInstrumentManager(nullptr);
    m_midiInput->SetInstrumentManager(nullptr);
    m_audioInput->SetInstrumentManager(nullptr);
}

// Kinds 1 to 7 each have a manager. Any other value, 0 for example, gives null, which callers
// treat as no manager.
tCXBasicManager* tAnswerInstruments::ManagerOfKind(int kind)
{
    switch (kind) {
    case 1: return m_rhythmCorrection.get();
    case 2: return m_visibleCursor.get();
    case 3: return m_chordProg.get();
    case 4: return m_invisibleCursor.get();
    case 5: return m_clap.get();
    case 6: return m_basic.get();
    case 7: return m_pitch.get();
    default: return nullptr;
    }
}

// Without profiles the instruments keep what they had. The string profile is optional and is
// checked by itself, so the piano is still updated when it is absent.
void tAnswerInstruments::ApplyInstrumentProfiles()
{
    const tCXProfiles* profiles = ProfilesUnit::Profiles();
    if (profiles == nullptr)
        return;
    if (m_guitar && profiles->StringInstrument != nullptr)
        m_guitar->Guitar().SetStringProfile(*profiles->StringInstrument);
    if (m_piano)
        m_piano->Piano().SetProfile(profiles->PianoProfile);
}

// A null exercise or unknown kind passes null on, which disconnects the inputs and widgets. Kind
// 3, for example, connects the chord-progression manager and is the case in which the
// chord-quality buttons get one.
void tAnswerInstruments::SetupAnswerManagers(tExerciseBaseClass* exercise)
{
    tCXBasicManager* manager = exercise != nullptr ? ManagerOfKind(exercise->AnswerManagerKind) : nullptr;
    if (manager != nullptr) {
        // The player exists only once the kernel has made it.
        manager->SetPlayer(CXMidiPlayer);
        // Tone insertion applies to voice-editing managers alone; for the others the cast gives
        // null and the exercise's setting is ignored.
        if (auto* edit = dynamic_cast<tCXEditVoiceManager*>(manager))
            edit->SetToneInsertion(static_cast<tToneInsertion>(exercise->ToneInsertion));
    }
    if (exercise != nullptr)
        exercise->SetAnswerManager(manager);
    m_midiInput->SetInstrumentManager(manager);
    m_audioInput->SetInstrumentManager(manager);
    // If one widget is missing, none is rewired, though the exercise and both inputs already have
    // the new manager.
    if (!m_piano || !m_text || !m_choices || !m_qualities || !m_staff || !m_guitar || !m_solfege)
        return;
    m_staff->Staff().SetInstrumentManager(manager);
    ApplyInstrumentProfiles();
    m_guitar->Guitar().SetInstrumentManager(manager);
    m_solfege->Keyboard().SetInstrumentManager(manager);
    m_solfege->Keyboard().UpdateButtons();
    m_piano->Piano().SetInstrumentManager(manager);
    m_text->Text().SetInstrumentManager(manager);
    // The choice buttons depend on the exercise's type, not the manager's: any exercise that isn't
    // multiple choice leaves them with null.
    m_choices->Choices().SetInstrumentManager(dynamic_cast<tExMultipleChoice*>(exercise) != nullptr ? manager : nullptr);
    m_qualities->Qualities().SetInstrumentManager(dynamic_cast<tCXChordProgManager*>(manager));
}
