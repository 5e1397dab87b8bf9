#pragma once

// The microphone wizard's rules: its five pages and which input runs on
// each, the sliders and their settings bytes, the 39 transpositions, the
// pitch and clap displays, and the opening routine that gives a running
// exercise its input back afterwards. Every change acts at once on the
// program settings record in memory. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/pitchanalysis.h"
#include "core/programsettings.h"
#include "exercises/routing.h"
#include "core/unsetmembers.h"

class tCXProfiles;

namespace MicWizard {

constexpr int kPageCount = 5;
constexpr int kClapPage = 4;
constexpr std::uint8_t kPitchConsumer = 20;
constexpr std::uint8_t kClapConsumer = 21;
constexpr std::uint8_t kPitchMode = 3;
constexpr std::uint8_t kClapMode = 1;
constexpr int kClapMarkers = 8;
constexpr int kTransposingItems = 39;   // item k: 12 - k semitones
constexpr int kHelpContext = 10064;

// Settings bytes of the program settings record.
constexpr std::size_t kRecFinished = 2342;
constexpr std::size_t kRecLowRange = 2343;
constexpr std::size_t kRecMicTranspose = 2344;   // signed 16-bit, -36..36
constexpr std::size_t kRecClapSensitivity = kPsClapSensitivity;
constexpr std::size_t kRecPitchLevel = 2347;     // signed, -60..60 in tens
constexpr std::size_t kRecConcertPitch = 2350;   // tenths of a hertz
constexpr int kConcertPitchLow = 4300;
constexpr int kConcertPitchHigh = 4500;
constexpr std::size_t kRecTransposition = 1015;

// The sliders: TrackBar2 0..12 for the level, TrackBar3 0..9 for claps.
int LevelPosition(int level);
int PositionLevel(int position);
int ClapPosition(int sensitivity);
int PositionClap(int position);

// "+12 (C) <text 5648>" .. "-26 (Bb) <text 5686>".
std::vector<std::string> TransposingItems();

// What the wizard reaches outside the record.
struct tMicServices {
    std::function<bool(std::uint8_t owner, std::uint8_t mode)> StartMicrophone;
    std::function<void()> StopMicrophone;
    std::function<std::uint8_t()> InputOwner;
    std::function<std::uint8_t()> InputMode;
    std::function<void(bool lowRange, double level)> SetLevels;
    std::function<void(int index)> SetClapSensitivity;
    // The pitch detector's reference for A, in hertz.
    std::function<void(double hertz)> SetConcertPitch;
    // The input devices by name and the one selected; selecting stops and
    // closes the input and takes the device of that name.
    std::function<std::vector<std::string>()> InputDevices;
    std::function<std::string()> SelectedInputDevice;
    std::function<void(const std::string& name)> SelectInputDevice;
    // Closes the audio input after a stop (the focus left the wizard).
    std::function<void()> CloseInput;
    // Runs the window modally; true when it ended with Finish.
    std::function<bool()> RunWindow;
};
// The members nothing has set, as "MicServices.Member".
tUnsetNames UnsetMembers(const tMicServices& services);
tMicServices& MicServices();
class ScopedMicServices {
public:
    explicit ScopedMicServices(tMicServices services);
    ~ScopedMicServices();
    ScopedMicServices(const ScopedMicServices&) = delete;
    ScopedMicServices& operator=(const ScopedMicServices&) = delete;

private:
    tMicServices m_previous;
};

}  // namespace MicWizard

class tMicrophoneWizard {
public:
    explicit tMicrophoneWizard(tCXProfiles& profiles);

    // Opening step 3 and 4: the controls from the stored settings.
    void Prepare();
    // Starts the input for the first page.
    void Start();

    int Page() const { return m_page; }
    bool BackEnabled() const { return m_page > 0; }
    bool OnLastPage() const { return m_page == MicWizard::kPageCount - 1; }
    // Next on the last page finishes (true); otherwise the next page.
    bool Next();
    void Back();
    void Deactivate();
    void Activate();
    void Close() { m_suspended = true; }
    bool InputSuspended() const { return m_suspended; }

    int LevelSlider() const { return m_levelPosition; }
    int ClapSlider() const { return m_clapPosition; }
    bool LowRange() const { return m_lowRange; }
    int MicTranspose() const { return m_micTranspose; }
    int ConcertPitch() const { return m_concertPitch; }
    int TransposingIndex() const { return m_transposingIndex; }
    const std::vector<std::string>& Devices() const { return m_devices; }
    int SelectedDevice() const { return m_device; }
    // The input on that device, running again in pitch mode.
    void SelectDevice(int index);
    void SetLevelSlider(int position);
    void SetClapSlider(int position);
    void SetLowRange(bool on);
    void SetMicTranspose(int semitones);
    // Byte 2350 and the detector's reference, in tenths of a hertz (4300..4500).
    void SetConcertPitch(int tenths);
    // All profiles transposed by 12 - item; byte 1015 keeps it for the next start.
    void SelectTransposition(int item);

    void ShowPitch(const tPitchFrames& frames);
    const std::string& NoteText() const { return m_noteText; }
    const std::string& FrequencyText() const { return m_frequencyText; }
    void ShowClap();
    int ClapMarker() const { return m_clapMarker; }
    // The level meter, 0..120, as the kernel's level routing sets it (the
    // routing lets it fall back by 4 and rise at once).
    int Meter() const { return m_meter; }
    void SetMeter(int position);
    // Called after every display change, so the window repaints.
    std::function<void()> Changed;

private:
    void Notify()
    {
        if (Changed)
            Changed();
    }
    void StartForPage();
    void ApplySensitivity();

    tCXProfiles& m_profiles;
    int m_page = 0;
    bool m_suspended = false;
    bool m_sensitivityReady = true;
    int m_levelPosition = 4;
    int m_clapPosition = 7;
    bool m_lowRange = false;
    int m_micTranspose = 0;
    int m_concertPitch = 4400;
    int m_transposingIndex = 12;
    std::vector<std::string> m_devices;
    int m_device = -1;
    std::string m_noteText = "-";
    std::string m_frequencyText;
    int m_clapMarker = 0;
    int m_meter = 0;
};

namespace MicWizard {
// The wizard while its window is up (the kernel routes consumers 20 and 21
// to it); null otherwise.
tMicrophoneWizard* ActiveWizard();
// Opens the wizard modally over the program settings record; Finish sets
// byte 2342. An exercise that had the input running gets it back afterwards.
void ShowMicrophoneWizard(tCXProfiles& profiles);
// The same over the program's profiles; nothing while there are none.
void ShowMicrophoneWizard();

// For the kernel's routing targets: what consumers 20 and 21 deliver goes to
// the open wizard, and nowhere while it is closed.
void RoutePitch(const tPitchFrames& frames);
void RouteClap();
IRouteMeter* RouteLevelBar();   // null while the wizard is closed
}  // namespace MicWizard
