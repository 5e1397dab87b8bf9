/*
 * Runs the microphone wizard, which chooses the input device, adjusts pitch and clap detection and
 * sets transposition and concert pitch. ShowMicrophoneWizard prepares a wizard, starts the input
 * and publishes the wizard as g_active while its window runs. Readings arrive through RoutePitch,
 * RouteClap and RouteLevelBar, which pass them to the active wizard or drop them. Detection and
 * tuning settings go into ProgramSettingsRec as each control changes, not at the end. Audio work
 * goes through the replaceable functions of MicServices, and one that is unset is skipped.
 */
#include "setup/micwizard.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "audio/audioinput.h"
#include "core/globaltexts.h"
#include "core/programsettings.h"
#include "music/notes.h"
#include "music/profiles.h"
#include "music/tonenaming.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace MicWizard {
namespace {

constexpr int kTxtFrequency = 5626;   // "%s" the frequency
constexpr int kTxtTransposingBase = 5660;

// Points to a wizard on the stack of ShowMicrophoneWizard; not null only while its window runs.
tMicrophoneWizard* g_active = nullptr;

// Sets every service except RunWindow. Until that one is supplied, ShowMicrophoneWizard opens no
// window and counts as not finished.
tMicServices DefaultServices()
{
    tMicServices s;
    s.StartMicrophone = [](std::uint8_t owner, std::uint8_t mode) { return WaveIn::StartMicrophone(owner, mode); };
    s.StopMicrophone = [] { WaveIn::StopMicrophone(); };
    s.InputOwner = [] { return AudioInputMode; };
    s.InputMode = []() -> std::uint8_t { return AudioInput ? AudioInput->Mode() : 0; };
    s.SetLevels = [](bool lowRange, double level) {
        // The cast gives null when there is no input and also when it is of another kind; the
        // level is then not passed on.
        if (auto* input = dynamic_cast<tAudioInputProcess*>(AudioInput))
            input->PitchDetect().SetLevels(lowRange, level);
    };
    s.SetClapSensitivity = [](int index) {
        if (auto* input = dynamic_cast<tAudioInputProcess*>(AudioInput))
            input->RhythmDetect().SetSensitivity(index);
    };
    s.InputDevices = [] {
        std::vector<std::string> names;
        if (AudioInput) {
            std::vector<tInputDevice> devices;
            AudioInput->ListDevices(devices);
            for (const tInputDevice& d : devices)
                names.push_back(d.name);
        }
        return names;
    };
    s.SelectedInputDevice = [] { return AudioInput ? AudioInput->DeviceName() : std::string(); };
    // Leaves the input stopped and closed, so the microphone must be started again afterwards.
    // SelectDevice does that itself; Prepare leaves it to Start.
    s.SelectInputDevice = [](const std::string& name) {
        WaveIn::StopMicrophone();
        if (AudioInput) {
            AudioInput->Close();
            AudioInput->SelectDeviceByName(name);
        }
    };
    s.CloseInput = [] {
        if (AudioInput)
            AudioInput->Close();
    };
    s.SetConcertPitch = [](double hertz) {
        if (auto* input = dynamic_cast<tAudioInputProcess*>(AudioInput))
            input->PitchDetect().SetReference(hertz);
    };
    return s;
}

bool IsBlackKey(int pitchClass)
{
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

}  // namespace

// The slider runs against the level in steps of 10: level 60 is position 0, level 0 is 6 and -60
// is 12. Values between steps are truncated: -25 gives 35 / 10 = 3, position 9, which reads back
// as -30.
int LevelPosition(int level) { return std::clamp(12 - (level + 60) / 10, 0, 12); }
int PositionLevel(int position) { return (12 - position) * 10 - 60; }
// Reversed as well: sensitivity 7 is position 2, and position 2 gives 7 back.
int ClapPosition(int sensitivity) { return std::clamp(9 - sensitivity, 0, 9); }
int PositionClap(int position) { return 9 - position; }

std::vector<std::string> TransposingItems()
{
    std::vector<std::string> items;
    for (int k = 0; k < kTransposingItems; ++k) {
        // Item k stands for transposition 12 - k. Prepare and SelectTransposition use the same
        // relation, so the order can only change in all three. Item 2 has t 10 and pitch 46, a
        // black key written as a flat, with text 5660 - 10 = 5650.
        const int t = 12 - k;
        const int pitch = t + 36;
        // In C++ the remainder of a negative number is negative; adding 12 keeps the pitch class
        // in 0..11.
        const tAccidentalType accidental = IsBlackKey(((pitch % 12) + 12) % 12) ? atFlat : atNoAccidental;
        items.push_back(GlobalTexts::SignedNumberText(t) + " (" + ToneNaming().GetLetterToneName(pitch, accidental) +
                        ") " + LangText(kTxtTransposingBase - t));
    }
    return items;
}

// Built on the first call. The reference is writable, which is how ScopedMicServices replaces the
// whole set.
tMicServices& MicServices()
{
    static tMicServices services = DefaultServices();
    return services;
}

// Each scope holds the set it replaced, so nested scopes must end in reverse order to bring the
// first one back.
ScopedMicServices::ScopedMicServices(tMicServices services) : m_previous(std::exchange(MicServices(), std::move(services)))
{
}

ScopedMicServices::~ScopedMicServices() { MicServices() = std::move(m_previous); }

// A function added to tMicServices needs its own line here, or its absence goes unreported.
tUnsetNames UnsetMembers(const tMicServices& s)
{
    tUnsetNames names;
    NoteUnset(names, "MicServices", "StartMicrophone", s.StartMicrophone);
    NoteUnset(names, "MicServices", "StopMicrophone", s.StopMicrophone);
    NoteUnset(names, "MicServices", "InputOwner", s.InputOwner);
    NoteUnset(names, "MicServices", "InputMode", s.InputMode);
    NoteUnset(names, "MicServices", "SetLevels", s.SetLevels);
    NoteUnset(names, "MicServices", "SetClapSensitivity", s.SetClapSensitivity);
    NoteUnset(names, "MicServices", "SetConcertPitch", s.SetConcertPitch);
    NoteUnset(names, "MicServices", "InputDevices", s.InputDevices);
    NoteUnset(names, "MicServices", "SelectedInputDevice", s.SelectedInputDevice);
    NoteUnset(names, "MicServices", "SelectInputDevice", s.SelectInputDevice);
    NoteUnset(names, "MicServices", "CloseInput", s.CloseInput);
    NoteUnset(names, "MicServices", "RunWindow", s.RunWindow);
    return names;
}

tMicrophoneWizard* ActiveWizard() { return g_active; }

void RoutePitch(const tPitchFrames& frames)
{
    if (g_active)
        g_active->ShowPitch(frames);
}

void RouteClap()
{
    if (g_active)
        g_active->ShowClap();
}

// Null without an active wizard. The meter is static and looks up g_active on each call, so a
// pointer kept after the wizard has closed reads 0 and its writes are dropped.
IRouteMeter* RouteLevelBar()
{
    class tWizardMeter final : public IRouteMeter {
    public:
        int Position() const override { return g_active ? g_active->Meter() : 0; }
        void SetPosition(int position) override
        {
            if (g_active)
                g_active->SetMeter(position);
        }
    };
    static tWizardMeter meter;
    return g_active ? &meter : nullptr;
}

void ShowMicrophoneWizard(tCXProfiles& profiles)
{
    const tMicServices& s = MicServices();
    // Stopping the input at the end would leave an exercise's microphone silent.
    const std::uint8_t owner = s.InputOwner ? s.InputOwner() : 0;
    // Owner and mode are read before Prepare, which may select a device and so stop the input, and
    // before Start takes the microphone over.
    const std::uint8_t mode = s.InputMode ? s.InputMode() : 0;
    tMicrophoneWizard wizard(profiles);
    wizard.Prepare();
    wizard.Start();
    g_active = &wizard;
    const bool finished = s.RunWindow && s.RunWindow();
    // Cleared before Close, so that no reading is routed to a wizard that is closing.
    g_active = nullptr;
    wizard.Close();
    if (finished)
        ProgramSettingsRec.SetByte(kRecFinished, 1);
    if (s.StopMicrophone)
        s.StopMicrophone();
    // Owners 1..14 get the microphone back in their former mode. Owner 0, also used when
    // InputOwner is unset, leaves it stopped.
    if (owner >= 1 && owner <= 14 && s.StartMicrophone)
        (void)s.StartMicrophone(owner, mode);
}

void ShowMicrophoneWizard()
{
    if (tCXProfiles* profiles = ProfilesUnit::Profiles())
        ShowMicrophoneWizard(*profiles);
}

}  // namespace MicWizard

using namespace MicWizard;

tMicrophoneWizard::tMicrophoneWizard(tCXProfiles& profiles) : m_profiles(profiles) {}

void tMicrophoneWizard::Prepare()
{
    const tProgramSettingsRec& rec = ProgramSettingsRec;
    m_sensitivityReady = false;
    // The byte holds a signed level: 196 is -60, position 12. Without the cast it would clamp to
    // position 0, the opposite end.
    m_levelPosition = LevelPosition(static_cast<std::int8_t>(rec.Byte(kRecPitchLevel)));
    m_clapPosition = ClapPosition(rec.Byte(kRecClapSensitivity));
    m_sensitivityReady = true;
    m_concertPitch = rec.Word(kRecConcertPitch);
    m_lowRange = rec.Byte(kRecLowRange) != 0;
    m_micTranspose = std::clamp<int>(rec.SmallInt(kRecMicTranspose), -36, 36);
    m_page = 0;
    m_transposingIndex = std::clamp(12 - m_profiles.Transposition, 0, kTransposingItems - 1);
    const tMicServices& s = MicServices();
    // The setting is in tenths of a hertz, so 4400 is passed on as 440.0. A stored 0 leaves the
    // detector's reference as it is.
    if (s.SetConcertPitch && m_concertPitch > 0)
        s.SetConcertPitch(m_concertPitch / 10.0);
    m_devices = s.InputDevices ? s.InputDevices() : std::vector<std::string>();
    const std::string selected = s.SelectedInputDevice ? s.SelectedInputDevice() : std::string();
    const auto found = std::find(m_devices.begin(), m_devices.end(), selected);
    // A selected name that is not in the list falls back to device 0; -1 means there are no
    // devices.
    m_device = found != m_devices.end() ? static_cast<int>(found - m_devices.begin()) : m_devices.empty() ? -1 : 0;
    // The first device is shown as chosen when none was: it is the one the
    // wizard tests and the exercises then use.
    if (found == m_devices.end() && m_device == 0 && s.SelectInputDevice)
        s.SelectInputDevice(m_devices[0]);
}

void tMicrophoneWizard::SelectDevice(int index)
{
    if (index < 0 || index >= static_cast<int>(m_devices.size()))
        return;
    m_device = index;
    const tMicServices& s = MicServices();
    if (s.SelectInputDevice)
        s.SelectInputDevice(m_devices[static_cast<std::size_t>(index)]);
    if (s.StartMicrophone)
        (void)s.StartMicrophone(kPitchConsumer, kPitchMode);
}

void tMicrophoneWizard::Start()
{
    if (const auto& start = MicServices().StartMicrophone)
        (void)start(kPitchConsumer, kPitchMode);   // no device: the pages stay without readings
}

void tMicrophoneWizard::StartForPage()
{
    if (const auto& start = MicServices().StartMicrophone) {
        if (m_page == kClapPage)
            (void)start(kClapConsumer, kClapMode);
        else
            (void)start(kPitchConsumer, kPitchMode);
    }
}

// Returns true on the last page, without moving, as the sign to finish. A suspended wizard first
// resumes its input for the page it is leaving.
bool tMicrophoneWizard::Next()
{
    if (OnLastPage())
        return true;
    if (m_suspended)
        Activate();
    ++m_page;
    if (m_page == kClapPage)
        StartForPage();
    return false;
}

void tMicrophoneWizard::Back()
{
    // Tested before the page number changes, since leaving the clap page hands the input back to
    // the pitch consumer.
    if (m_page == kClapPage && MicServices().StartMicrophone)
        (void)MicServices().StartMicrophone(kPitchConsumer, kPitchMode);
    if (m_page > 0)
        --m_page;
}

// Stops and closes the input but keeps the page, so Activate can resume there. The flag turns
// repeated calls into no-ops. The meter is zeroed because no further level would arrive to bring
// it down.
void tMicrophoneWizard::Deactivate()
{
    if (m_suspended)
        return;
    m_suspended = true;
    if (const auto& stop = MicServices().StopMicrophone)
        stop();
    if (const auto& close = MicServices().CloseInput)
        close();
    m_meter = 0;
    Notify();
}

// Does nothing unless Deactivate came first. The consumer follows the current page, so the clap
// page resumes with clap detection.
void tMicrophoneWizard::Activate()
{
    if (!m_suspended)
        return;
    m_suspended = false;
    StartForPage();
}

// Shared by both sliders and the low-range switch: each call writes and sends all three values,
// whichever changed. The ready flag holds this back until Prepare has loaded the stored positions;
// otherwise initial values could overwrite the settings.
void tMicrophoneWizard::ApplySensitivity()
{
    if (!m_sensitivityReady)
        return;
    const int level = PositionLevel(m_levelPosition);
    const int clap = PositionClap(m_clapPosition);
    // Stored as a signed byte, so -30 becomes 226; Prepare reverses this with the same cast.
    ProgramSettingsRec.SetByte(kRecPitchLevel, static_cast<std::uint8_t>(static_cast<std::int8_t>(level)));
    ProgramSettingsRec.SetByte(kRecClapSensitivity, static_cast<std::uint8_t>(clap));
    ProgramSettingsRec.SetByte(kRecLowRange, m_lowRange ? 1 : 0);
    const tMicServices& s = MicServices();
    if (s.SetClapSensitivity)
        s.SetClapSensitivity(clap);
    if (s.SetLevels)
        s.SetLevels(m_lowRange, level);
}

void tMicrophoneWizard::SetLevelSlider(int position)
{
    m_levelPosition = std::clamp(position, 0, 12);
    ApplySensitivity();
}

void tMicrophoneWizard::SetClapSlider(int position)
{
    m_clapPosition = std::clamp(position, 0, 9);
    ApplySensitivity();
}

void tMicrophoneWizard::SetLowRange(bool on)
{
    m_lowRange = on;
    ApplySensitivity();
}

void tMicrophoneWizard::SetMicTranspose(int semitones)
{
    m_micTranspose = std::clamp(semitones, -36, 36);
    ProgramSettingsRec.SetSmallInt(kRecMicTranspose, static_cast<std::int16_t>(m_micTranspose));
}

void tMicrophoneWizard::SetConcertPitch(int tenths)
{
    // Clamped in tenths of a hertz before it is stored, so the setting and the detector get the
    // same pitch.
    m_concertPitch = std::clamp(tenths, kConcertPitchLow, kConcertPitchHigh);
    ProgramSettingsRec.SetWord(kRecConcertPitch, static_cast<std::uint16_t>(m_concertPitch));
    if (const auto& set = MicServices().SetConcertPitch)
        set(m_concertPitch / 10.0);
}

void tMicrophoneWizard::SelectTransposition(int item)
{
    if (item < 0 || item >= kTransposingItems)
        return;
    m_transposingIndex = item;
    // The byte stored below is read back from the profiles after this call, so it records the
    // transposition they actually hold.
    m_profiles.SetTranspose(12 - item);
    // Start-up applies this byte, so the choice also holds after a restart.
    ProgramSettingsRec.SetByte(kRecTransposition,
                               static_cast<std::uint8_t>(static_cast<std::int8_t>(m_profiles.Transposition)));
}

void tMicrophoneWizard::ShowPitch(const tPitchFrames& frames)
{
    // Only the first frame is shown. A note below 1 counts as no pitch: the name becomes a dash
    // and the frequency is cleared, so no old reading stays on the page.
    const tPitchFrame& f = frames[0];
    if (f.note >= 1) {
        m_noteText = ToneNaming().GetNoteNameWithOctave(f.note, true);
        char hz[32];
        std::snprintf(hz, sizeof hz, "%.1f", static_cast<double>(f.frequency));
        m_frequencyText = SafeFormat(LangText(kTxtFrequency), {std::string(hz)});
    } else {
        m_noteText = "-";
        m_frequencyText.clear();
    }
    Notify();
}

void tMicrophoneWizard::ShowClap()
{
    // Steps to the next marker and wraps to 0 after the last, so the index stays below
    // kClapMarkers.
    m_clapMarker = (m_clapMarker + 1) % kClapMarkers;
    Notify();
}

void tMicrophoneWizard::SetMeter(int position)
{
    // Keeps the position in 0..120, whatever the level source reports.
    m_meter = std::clamp(position, 0, 120);
    Notify();
}
