/*
 * Finds out at start-up whether the sound output or the preferred instrument is still unset, and
 * leads the user through the pages for what is missing. RunStartupWizard sets the due flags in the
 * shared state, PreparePages turns them into pages, and ShowStartupWizard then calls Show, the
 * modal window and Close in that order. Device and volume choices act at once, while instrument,
 * tuning, range and notation wait in the wizard until Close(true) writes them. Lists, user,
 * profiles and player are reached through ConfigServices, which can be swapped for a scope.
 */
#include "setup/configwizard.h"

#include <algorithm>
#include <memory>

#include "audio/midiout.h"
#include "audio/midiplayer.h"
#include "audio/soundfont.h"
#include "core/datafolder.h"
#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "core/userstore.h"
#include "core/users.h"
#include "exercises/programsettings_apply.h"
#include "music/notes.h"
#include "music/profiles.h"

namespace ConfigWiz {
namespace {

constexpr std::uint8_t kAdministrator = 3;
constexpr int kExerciseAreas = 14;
constexpr int kLastTuningIndex = 14;
constexpr int kPianoRole = 1;

// RunStartupWizard sets the flags; PreparePages, Show and Close read them, so they must not change
// while the window is open. The wizard object is kept and reused by later start-ups.
struct tUnitState {
    std::unique_ptr<tConfigWizard> wizard;
    bool soundPageDue = false;
    bool instrumentPagesDue = false;
};
tUnitState& State()
{
    static tUnitState state;
    return state;
}

tUserInfo* LoggedInUser() { return UserFileList() ? UserFileList()->CurrentUser() : nullptr; }

// Pitches 0, 4, 7 and 0, 3, 7 differ only in the third. The profile, click and style settings made
// on the player here are not restored afterwards.
void PlayInstrumentDemo()
{
    tCXMidiPlayer* player = CXMidiPlayer;
    if (!player)
        return;
    player->SelectProfile(kPianoRole);
    player->SetClicksWritten(false);
    player->SetClicksAudible(false);
    player->SetPlayStyle(0);
    // A major and a minor triad; the player picks one.
    tChordItem major, minor;
    major.count = minor.count = 3;
    const int majorSteps[] = {0, 4, 7}, minorSteps[] = {0, 3, 7};
    for (std::size_t i = 0; i < 3; ++i) {
        major.tones[i].pitch = static_cast<std::int8_t>(majorSteps[i]);
        minor.tones[i].pitch = static_cast<std::int8_t>(minorSteps[i]);
    }
    const tChordItem demos[] = {major, minor};
    player->PlayInstrumentDemo(demos);
}

// EditRange, SetStaffMusicFont and RunWindow stay empty here, so callers test them before the
// call. Until RunWindow is set, ShowStartupWizard ends as if cancelled.
tConfigServices DefaultServices()
{
    tConfigServices s;
    s.Outputs = [] { return MIDIOutList(); };
    s.User = []() -> tBaseUser* { return LoggedInUser(); };
    s.Profiles = [] { return ProfilesUnit::Profiles(); };
    s.ServerAdministrator = [] {
        const tUserInfo* user = LoggedInUser();
        return tServerSettings().IsServerInstallation() && user && user->access == kAdministrator;
    };
    s.PlayDemo = PlayInstrumentDemo;
    s.SaveUser = [] {
        if (tUserInfo* user = LoggedInUser())
            (void)user->Save();   // the data layer reports a failure itself
    };
    return s;
}

}  // namespace

tConfigServices& ConfigServices()
{
    static tConfigServices services = DefaultServices();
    return services;
}

// The exchange installs the new services and keeps the old ones for the destructor to put back.
// Nested scopes must therefore end in reverse order.
ScopedConfigServices::ScopedConfigServices(tConfigServices services)
    : m_previous(std::exchange(ConfigServices(), std::move(services)))
{
}

ScopedConfigServices::~ScopedConfigServices() { ConfigServices() = std::move(m_previous); }

// A member added to tConfigServices is reported only if it also gets a line here.
tUnsetNames UnsetMembers(const tConfigServices& s)
{
    tUnsetNames names;
    NoteUnset(names, "ConfigServices", "Outputs", s.Outputs);
    NoteUnset(names, "ConfigServices", "User", s.User);
    NoteUnset(names, "ConfigServices", "Profiles", s.Profiles);
    NoteUnset(names, "ConfigServices", "ServerAdministrator", s.ServerAdministrator);
    NoteUnset(names, "ConfigServices", "PlayDemo", s.PlayDemo);
    NoteUnset(names, "ConfigServices", "EditRange", s.EditRange);
    NoteUnset(names, "ConfigServices", "SetStaffMusicFont", s.SetStaffMusicFont);
    NoteUnset(names, "ConfigServices", "SaveUser", s.SaveUser);
    NoteUnset(names, "ConfigServices", "RunWindow", s.RunWindow);
    return names;
}

void RunStartupWizard()
{
    tUnitState& state = State();
    tProgramSettingsRec& rec = ProgramSettingsRec;
    const tConfigServices& s = ConfigServices();
    if (s.ServerAdministrator && s.ServerAdministrator()) {
        // A server's administrator sets up the machine for others: no questions.
        state.soundPageDue = state.instrumentPagesDue = false;
        // Filling in both values keeps the two due tests further down from firing on a later run
        // for as long as these values stand.
        if (Midi::PitchOutputDeviceName().empty())
            Midi::PitchOutputDeviceName() = Midi::DefaultSoundFontName();
        if (rec.Byte(kRecPreferredInstrument) == icNotChosen)
            rec.SetByte(kRecPreferredInstrument, icPiano);
        if (state.wizard)
            state.wizard->PreparePages();   // a wizard of an earlier start-up has nothing to show now
        return;
    }
    state.soundPageDue = Midi::PitchOutputDeviceName().empty();
    state.instrumentPagesDue = rec.Byte(kRecPreferredInstrument) == icNotChosen;
    if (!state.soundPageDue && !state.instrumentPagesDue) {
        if (state.wizard)
            state.wizard->PreparePages();
        return;
    }
    // A reused wizard keeps its instrument button and left-handed choice from the earlier run;
    // PreparePages and Show do not reset them.
    if (!state.wizard)
        state.wizard = std::make_unique<tConfigWizard>();
    state.wizard->PreparePages();
}

bool ConfigWizardCreated() { return State().wizard != nullptr; }
bool SoundPageDue() { return State().soundPageDue; }
bool InstrumentPagesDue() { return State().instrumentPagesDue; }
tConfigWizard* ConfigWizard() { return State().wizard.get(); }

bool ShowStartupWizard()
{
    tConfigWizard* wizard = ConfigWizard();
    if (!wizard || wizard->PageCount() == 0)
        return false;
    const tConfigServices& s = ConfigServices();
    // Show has to precede the window, because it fills the lists the pages display. Close also
    // runs after a cancel, where it stores nothing.
    wizard->Show();
    const bool ok = s.RunWindow && s.RunWindow(*wizard);
    wizard->Close(ok);
    return ok;
}

void ResetForTests() { State() = tUnitState(); }

}  // namespace ConfigWiz

using namespace ConfigWiz;

// The due flags must be set before this call. Both flags give three pages, the instrument flag
// alone gives two, and with neither the page list is empty, which ShowStartupWizard takes as
// nothing to show.
void tConfigWizard::PreparePages()
{
    m_pages.clear();
    if (SoundPageDue())
        m_pages.push_back(wpSound);
    if (InstrumentPagesDue()) {
        m_pages.push_back(wpInstrument);
        m_pages.push_back(wpVocalRange);
    }
    if (SoundPageDue()) {
        m_devices.clear();
        m_device = -1;
        if (tMIDIOutList* outputs = ConfigServices().Outputs ? ConfigServices().Outputs() : nullptr)
            outputs->ListDevices(&m_devices);
        // This is a reference to the setting itself, so the default name is written straight into
        // it, even when no listed device matches.
        std::string& name = Midi::PitchOutputDeviceName();
        if (name.empty())
            name = Midi::DefaultSoundFontName();
        for (std::size_t i = 0; i < m_devices.size(); ++i)
            if (m_devices[i].first == name) {
                m_device = static_cast<int>(i);
                break;
            }
        // A name that is not listed falls back to the first device. With no devices the index
        // stays -1, and SelectDevice returns without doing anything.
        if (m_device < 0 && !m_devices.empty())
            m_device = 0;
        // The choice acts before the user does anything, so the play test sounds.
        SelectDevice(m_device);
        if (m_device >= 0)
            m_volume = std::min(m_devices[static_cast<std::size_t>(m_device)].second->Volume(), kVolumeMax);
    }
    m_current = 0;
}

void tConfigWizard::Show()
{
    m_tunings.clear();
    if (tCXProfiles* profiles = ConfigServices().Profiles ? ConfigServices().Profiles() : nullptr)
        for (int i = 0; i < profiles->Count(); ++i)
            if (auto* strings = dynamic_cast<tCXStringProfile*>(profiles->GetProfile(i)))
                m_tunings.push_back(strings->GetDisplayName());
    m_tuning = m_tunings.empty() ? -1 : 0;
    if (InstrumentPagesDue()) {
        DataAxs::FillVoiceRangeList(m_rangeKinds, true);
        const tBaseUser* user = ConfigServices().User ? ConfigServices().User() : nullptr;
        // Without a user the custom kind is preselected, and the range limits keep the values the
        // wizard already holds.
        const int kind = user ? user->GetVoiceRangeKind() : kVoiceRangeCustom;
        m_rangeKind = -1;
        for (std::size_t i = 0; i < m_rangeKinds.size(); ++i)
            if (m_rangeKinds[i].second == kind)
                m_rangeKind = static_cast<int>(i);
        if (user) {
            m_rangeLow = static_cast<std::uint8_t>(user->customRangeLow);
            m_rangeHigh = static_cast<std::uint8_t>(user->customRangeHigh);
        }
        m_notation = (ProgramSettingsRec.Longword(kRecOptionBits) & kJazzNotationBit) != 0 ? 1 : 0;
    }
}

// Of three pages, the first two calls move on and return false, and the third returns true. With
// no pages the result is false, so an empty wizard never reports OK.
bool tConfigWizard::Next()
{
    if (m_current < PageCount() - 1) {
        ++m_current;
        return false;
    }
    return PageCount() > 0;
}

void tConfigWizard::Previous()
{
    if (m_current > 0)
        --m_current;
}

// Takes effect immediately and is not undone by a cancel. Pitch and percussion both go to the
// chosen device, and the record's percussion byte is set to match.
void tConfigWizard::SelectDevice(int index)
{
    if (index < 0 || index >= static_cast<int>(m_devices.size()))
        return;
    m_device = index;
    const auto& [name, device] = m_devices[static_cast<std::size_t>(index)];
    if (tMIDIOutList* outputs = ConfigServices().Outputs ? ConfigServices().Outputs() : nullptr) {
        outputs->SelectPitchOutput(device);
        outputs->SelectPercussionOutput(device);
    }
    Midi::PitchOutputDeviceName() = name;
    Midi::PercussionOutputDeviceName() = name;
    ProgramSettingsRec.SetByte(kRecPercussionSame, 1);
    if (device->IsDefaultSoundFont()) {
        // The built-in font without the GM layout has its own instrument numbers.
        DataAxs::LoadSettingsDefaultsBlock(ProgramSettingsRec.DeviceBlock(), true);
        // The device block has just been replaced, so the profiles must take their settings from
        // the record again.
        if (tCXProfiles* profiles = ConfigServices().Profiles ? ConfigServices().Profiles() : nullptr)
            KernelSettings::ApplyProfileSettings(ProgramSettingsRec, *profiles);
    }
    m_volume = std::min(device->Volume(), kVolumeMax);
}

// A volume of 150 is kept as 100. Without an output only the wizard's own value changes.
void tConfigWizard::SetVolume(int volume)
{
    m_volume = std::clamp(volume, 0, kVolumeMax);
    tMIDIOutList* outputs = ConfigServices().Outputs ? ConfigServices().Outputs() : nullptr;
    if (tMIDIOut* out = outputs ? outputs->GetOutput(0) : nullptr)
        out->SetVolume(m_volume);
}

void tConfigWizard::Play()
{
    if (const auto& play = ConfigServices().PlayDemo)
        play();
}

// Any other number counts as no button down, which Close stores as icStaffOrOther.
void tConfigWizard::SetInstrumentButton(int button)
{
    m_button = button >= icPiano && button <= icStaffOrOther ? button : 0;
}

void tConfigWizard::SelectTuning(int index)
{
    if (index >= 0 && index < static_cast<int>(m_tunings.size()))
        m_tuning = index;
}

void tConfigWizard::SelectRangeKind(int index)
{
    if (index >= 0 && index < static_cast<int>(m_rangeKinds.size()))
        m_rangeKind = index;
}

bool tConfigWizard::EditRangeEnabled() const
{
    return m_rangeKind >= 0 && m_rangeKinds[static_cast<std::size_t>(m_rangeKind)].second == kVoiceRangeCustom;
}

void tConfigWizard::EditCustomRange()
{
    const auto& edit = ConfigServices().EditRange;
    // The editor works on copies, so a cancel leaves both limits as they were. Accepted limits
    // reach the user only in Close.
    std::uint8_t low = m_rangeLow, high = m_rangeHigh;
    if (edit && edit(low, high)) {
        m_rangeLow = low;
        m_rangeHigh = high;
    }
}

void tConfigWizard::Close(bool ok)
{
    if (!ok)
        return;
    tProgramSettingsRec& rec = ProgramSettingsRec;
    const tConfigServices& s = ConfigServices();
    if (InstrumentPagesDue()) {
        // No button down also ends as icStaffOrOther, so icNotChosen never survives an OK and the
        // pages are not due again while the record keeps the choice.
        const std::uint8_t c = m_button == icPiano ? icPiano : m_button == icStrings ? icStrings : icStaffOrOther;
        rec.SetByte(kRecPreferredInstrument, c);
        rec.SetByte(kRecStringPrimary, c == icStrings ? 1 : 0);
        // Swaps the piano bit for the chosen instrument's input and leaves the other bits alone.
        // With strings, inputs of 18 (16 + 2) become 20 (16 + 4). Areas without the piano bit stay
        // unchanged, as do all areas when piano is chosen. Area 1 lies at offset 959 and area 14
        // at 985, so the last word ends just before the preferred-instrument byte at 987.
        for (int area = 1; area <= kExerciseAreas; ++area) {
            const std::size_t offset = kRecAnswerInputs + 2u * static_cast<std::size_t>(area);
            std::uint16_t inputs = rec.Word(offset);
            if ((inputs & kInputPiano) == 0 || c == icPiano)
                continue;
            inputs = static_cast<std::uint16_t>((inputs & ~kInputPiano) | (c == icStrings ? kInputGuitar : kInputSolfege));
            rec.SetWord(offset, inputs);
        }
        tCXProfiles* profiles = s.Profiles ? s.Profiles() : nullptr;
        if (c == icStrings && profiles) {
            // The list position is used directly as the tStringScheme value, so the order of the
            // string profiles must match that enumeration. Positions above 14 select nothing.
            if (m_tuning >= 0 && m_tuning <= kLastTuningIndex)
                profiles->SelectStringInstrument(static_cast<tStringScheme>(m_tuning));
            profiles->SetLeftHanded(m_leftHanded);
        }
        if (tBaseUser* user = s.User ? s.User() : nullptr) {
            if (m_rangeKind >= 0)
                user->SetVoiceRangeKind(static_cast<std::uint8_t>(m_rangeKinds[static_cast<std::size_t>(m_rangeKind)].second));
            // The kind is read back from the user and not from the list, so the user's existing
            // kind decides when nothing was selected. The custom limits are written only for the
            // custom kind.
            const std::uint8_t kind = user->GetVoiceRangeKind();
            if (kind == kVoiceKindTenor8vb)
                rec.SetByte(kRecMelodyClef, kClefTreble8vb);
            else if (kind == kVoiceRangeCustom) {
                user->customRangeLow = static_cast<std::int8_t>(m_rangeLow);
                user->customRangeHigh = static_cast<std::int8_t>(m_rangeHigh);
            }
            user->Modified = true;
        }
        std::uint32_t bits = rec.Longword(kRecOptionBits);
        // Only the notation bit changes: option bits of 5 become 7 for jazz and return to 5 for
        // classical.
        bits = m_notation == 1 ? bits | kJazzNotationBit : bits & ~kJazzNotationBit;
        rec.SetLongword(kRecOptionBits, bits);
        if (s.SetStaffMusicFont)
            s.SetStaffMusicFont(m_notation == 1 ? 2 : 1);
    }
    // Runs after every OK, even when only the sound page was due, and comes last so that the user
    // changes above are included.
    if (s.SaveUser)
        s.SaveUser();
}
