#pragma once

// The configuration wizard's rules: which of its pages are due at start-up
// (the sound output, the on-screen instrument, the vocal range and notation),
// the navigation, the sound page that acts at once, and the closing that
// writes the choices into the program settings record, the profiles and the
// logged-in user. The window (setup/ui/configwizardform.h) shows this state.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "core/unsetmembers.h"

class tBaseUser;
class tCXProfiles;
class tMIDIOut;
class tMIDIOutList;
class tConfigWizard;

namespace ConfigWiz {

// The preferred on-screen instrument (settings byte 987), also the answer
// input kind the exercise setup keeps there.
enum tInstrumentChoice : std::uint8_t {
    icPiano = 1,
    icStrings = 2,
    icStaffOrOther = 3,
    icNotChosen = 6,
};

enum tWizardPage : std::uint8_t { wpSound, wpInstrument, wpVocalRange };

constexpr std::size_t kRecAnswerInputs = 957;   // + 2 x area, 16-bit sets
constexpr std::size_t kRecPreferredInstrument = 987;
constexpr std::size_t kRecMelodyClef = 1008;
constexpr std::size_t kRecPercussionSame = 1156;
constexpr std::size_t kRecStringPrimary = 2366;
constexpr std::size_t kRecOptionBits = 3913;
constexpr std::uint32_t kJazzNotationBit = 2;
constexpr std::uint8_t kClefTreble8vb = 8;
constexpr std::uint8_t kVoiceKindTenor8vb = 7;   // sings from the treble clef an octave lower
constexpr int kMinRangeSpan = 11;
constexpr int kVolumeMax = 100;

// Answer-input bits of an exercise area.
constexpr std::uint16_t kInputPiano = 2;
constexpr std::uint16_t kInputGuitar = 4;
constexpr std::uint16_t kInputSolfege = 16;

// What the wizard reaches outside the record; the defaults use the program's
// lists, user and player.
struct tConfigServices {
    std::function<tMIDIOutList*()> Outputs;
    std::function<tBaseUser*()> User;
    std::function<tCXProfiles*()> Profiles;
    // A server installation with an administrator logged in.
    std::function<bool()> ServerAdministrator;
    // The instrument demo through the selected output.
    std::function<void()> PlayDemo;
    // The pitch range editor over the user's own range; true on OK.
    std::function<bool(std::uint8_t& low, std::uint8_t& high)> EditRange;
    // The main staff's music font: 1 classic, 2 jazz.
    std::function<void(int font)> SetStaffMusicFont;
    std::function<void()> SaveUser;
    // Runs the window modally over the wizard; true when it ended with OK.
    std::function<bool(tConfigWizard& wizard)> RunWindow;
};
// The members nothing has set, as "ConfigServices.Member".
tUnsetNames UnsetMembers(const tConfigServices& services);
tConfigServices& ConfigServices();
class ScopedConfigServices {
public:
    explicit ScopedConfigServices(tConfigServices services);
    ~ScopedConfigServices();
    ScopedConfigServices(const ScopedConfigServices&) = delete;
    ScopedConfigServices& operator=(const ScopedConfigServices&) = delete;

private:
    tConfigServices m_previous;
};

// Decides which pages are due and prepares the wizard when any is; called
// when the logged-in user's program settings have been applied.
void RunStartupWizard();
bool ConfigWizardCreated();
bool SoundPageDue();
bool InstrumentPagesDue();
// The prepared wizard (null before the first due start-up).
tConfigWizard* ConfigWizard();
// Shows the prepared wizard when it has pages; true when it closed with OK
// (the caller then saves the program settings record).
bool ShowStartupWizard();
// Forgets the wizard (tests).
void ResetForTests();

}  // namespace ConfigWiz

class tConfigWizard {
public:
    // Builds the pages of this run from the due flags and shows the first.
    void PreparePages();
    // Every time the window is shown: the tuning, range and notation lists.
    void Show();

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    int CurrentPage() const { return m_current; }
    ConfigWiz::tWizardPage CurrentKind() const { return m_pages.at(static_cast<std::size_t>(m_current)); }
    const std::vector<ConfigWiz::tWizardPage>& Pages() const { return m_pages; }
    bool PreviousEnabled() const { return m_current > 0; }
    bool OnLastPage() const { return m_current == PageCount() - 1; }
    // The invitation to click Next stands on the first page of a longer run.
    bool InvitationVisible() const { return PageCount() > 1; }
    // Next on the last page closes with OK (true).
    bool Next();
    void Previous();

    // Sound page.
    const std::vector<std::pair<std::string, tMIDIOut*>>& Devices() const { return m_devices; }
    int SelectedDevice() const { return m_device; }
    void SelectDevice(int index);
    int Volume() const { return m_volume; }
    void SetVolume(int volume);
    void Play();

    // Instrument page: 0 no button down, else the choice 1..3.
    int InstrumentButton() const { return m_button; }
    void SetInstrumentButton(int button);
    bool TuningsEnabled() const { return m_button == ConfigWiz::icStrings; }
    bool LeftHandedVisible() const { return TuningsEnabled(); }
    const std::vector<std::string>& Tunings() const { return m_tunings; }
    int SelectedTuning() const { return m_tuning; }
    void SelectTuning(int index);
    bool LeftHanded() const { return m_leftHanded; }
    void SetLeftHanded(bool on) { m_leftHanded = on; }

    // Vocal range page.
    const std::vector<std::pair<std::string, int>>& RangeKinds() const { return m_rangeKinds; }
    int SelectedRangeKind() const { return m_rangeKind; }
    void SelectRangeKind(int index);
    bool EditRangeEnabled() const;
    void EditCustomRange();
    std::uint8_t RangeLow() const { return m_rangeLow; }
    std::uint8_t RangeHigh() const { return m_rangeHigh; }
    int NotationStyle() const { return m_notation; }   // 0 classical, 1 jazz
    void SetNotationStyle(int style) { m_notation = style == 1 ? 1 : 0; }

    // The closing rule: stores the choices only when ok.
    void Close(bool ok);

private:
    std::vector<ConfigWiz::tWizardPage> m_pages;
    int m_current = 0;
    std::vector<std::pair<std::string, tMIDIOut*>> m_devices;
    int m_device = -1;
    int m_volume = 0;
    int m_button = 0;
    std::vector<std::string> m_tunings;
    int m_tuning = -1;
    bool m_leftHanded = false;
    std::vector<std::pair<std::string, int>> m_rangeKinds;
    int m_rangeKind = -1;
    std::uint8_t m_rangeLow = 60;
    std::uint8_t m_rangeHigh = 74;
    int m_notation = 0;
};
