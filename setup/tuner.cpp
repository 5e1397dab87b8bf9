/*
 * Runs the guitar tuner and works out where its needle and texts go. ShowGuitarTuner borrows the
 * microphone for as long as RunWindow lasts, and meanwhile RoutePitch passes pitches through
 * g_active to the tuner, whose Changed callback asks for a repaint. Microphone, levels and window
 * are reached through the replaceable TunerServices, so the opening also works when some of them
 * are unset.
 */
#include "setup/tuner.h"

#include <cmath>
#include <utility>

#include "audio/audioinput.h"
#include "core/programsettings.h"
#include "music/tonenaming.h"

namespace GuitarTunerUnit {
namespace {

constexpr std::size_t kRecLowRange = 2343;
constexpr std::size_t kRecPitchLevel = 2347;

// Points to the static tuner in ShowGuitarTuner while the window is up and is null otherwise; it
// owns nothing.
tGuitarTuner* g_active = nullptr;

// RunWindow is left empty here and has to be filled in from outside; until then UnsetMembers lists
// it.
tTunerServices DefaultServices()
{
    tTunerServices s;
    s.StartMicrophone = [](std::uint8_t owner, std::uint8_t mode) { return WaveIn::StartMicrophone(owner, mode); };
    s.StopMicrophone = [] { WaveIn::StopMicrophone(); };
    s.InputOwner = [] { return AudioInputMode; };
    s.InputMode = []() -> std::uint8_t { return AudioInput ? AudioInput->Mode() : 0; };
    s.SetLevels = [](bool lowRange, double level) {
        // The cast gives null both without an input and for an input of another type, and the
        // levels are then left alone.
        if (auto* input = dynamic_cast<tAudioInputProcess*>(AudioInput))
            input->PitchDetect().SetLevels(lowRange, level);
    };
    // The level is a signed number kept in a byte: 226 reads as -30.
    s.StoredLevel = [] { return static_cast<double>(static_cast<std::int8_t>(ProgramSettingsRec.Byte(kRecPitchLevel))); };
    s.StoredLowRange = [] { return ProgramSettingsRec.Byte(kRecLowRange) != 0; };
    return s;
}

}  // namespace

tPoint NeedleEnd(int cents)
{
    // 157 / 10000 is about a quarter of pi divided by 50, so 50 cents tilt the needle by 45
    // degrees.
    const float angle = static_cast<float>(cents) * 157.0f / 10000.0f;
    // Cutting towards zero keeps both sides alike: 50 and -50 cents end 77 to the right and left
    // of the pivot. The cosine is subtracted because Y grows downwards.
    return {kPivot.X + static_cast<int>(std::trunc(std::sin(angle) * kNeedleLength)),
            kPivot.Y - static_cast<int>(std::trunc(std::cos(angle) * kNeedleLength))};
}

tPoint NoteTextPlace(int textWidth, int textHeight) { return {32 - textWidth / 2, 194 - textHeight}; }

tPoint CentsTextPlace(int textWidth) { return {kPivot.X - textWidth / 2, 148}; }

std::string CentsText(int cents) { return std::to_string(cents) + "%"; }

tTunerServices& TunerServices()
{
    static tTunerServices services = DefaultServices();
    return services;
}

// Puts the new set in place and keeps the old one in a single step. Nested scopes have to end in
// reverse order, or an older set replaces a newer one.
ScopedTunerServices::ScopedTunerServices(tTunerServices services)
    : m_previous(std::exchange(TunerServices(), std::move(services)))
{
}

ScopedTunerServices::~ScopedTunerServices() { TunerServices() = std::move(m_previous); }

// Has a line for each member of tTunerServices; a new member needs one too, or it is not reported
// when unset.
tUnsetNames UnsetMembers(const tTunerServices& s)
{
    tUnsetNames names;
    NoteUnset(names, "TunerServices", "StartMicrophone", s.StartMicrophone);
    NoteUnset(names, "TunerServices", "StopMicrophone", s.StopMicrophone);
    NoteUnset(names, "TunerServices", "InputOwner", s.InputOwner);
    NoteUnset(names, "TunerServices", "InputMode", s.InputMode);
    NoteUnset(names, "TunerServices", "SetLevels", s.SetLevels);
    NoteUnset(names, "TunerServices", "StoredLevel", s.StoredLevel);
    NoteUnset(names, "TunerServices", "StoredLowRange", s.StoredLowRange);
    NoteUnset(names, "TunerServices", "RunWindow", s.RunWindow);
    return names;
}

tGuitarTuner* ActiveTuner() { return g_active; }

void RoutePitch(const tPitchFrames& frames)
{
    if (g_active)
        g_active->ShowPitch(frames);
}

void ShowGuitarTuner()
{
    const tTunerServices& s = TunerServices();
    static tGuitarTuner tuner;   // kept between openings, as the window is
    tuner.Reset();
    // Stopping the input would leave a running exercise's microphone silent.
    const std::uint8_t owner = s.InputOwner ? s.InputOwner() : 0;
    // Owner and mode have to be read before the start below, which hands the input to the tuner.
    const std::uint8_t mode = s.InputMode ? s.InputMode() : 0;
    if (s.StartMicrophone)
        (void)s.StartMicrophone(kTunerConsumer, kPitchMode);   // no input: only the picture shows
    // Read once, so the same range goes with the tuner's level and with the restored one.
    const bool lowRange = s.StoredLowRange && s.StoredLowRange();
    if (s.SetLevels)
        s.SetLevels(lowRange, kMostSensitiveLevel);
    g_active = &tuner;
    if (s.RunWindow)
        s.RunWindow(tuner);
    // Cleared before the microphone stops, so a pitch that still arrives is dropped by RoutePitch.
    g_active = nullptr;
    if (s.StopMicrophone)
        s.StopMicrophone();
    if (s.SetLevels)
        s.SetLevels(lowRange, s.StoredLevel ? s.StoredLevel() : kMostSensitiveLevel);
    // Owners 1 to 14 are exercises: owner 9 in mode 1 is started again as 9/1. With 0 or 20 to 22
    // the input stays stopped. This comes last because the stop above would end it again.
    if (owner >= 1 && owner <= 14 && s.StartMicrophone)
        (void)s.StartMicrophone(owner, mode);
}

}  // namespace GuitarTunerUnit

void tGuitarTuner::ShowPitch(const tPitchFrames& frames)
{
    m_note = frames[0].note;
    m_cents = frames[0].cents;
    // Called after both values are stored, so the repaint sees a note and cents from the same
    // frame.
    if (Changed)
        Changed();
}

std::string tGuitarTuner::NoteText() const { return ToneNaming().GetNoteNameWithOctave(m_note, false); }
