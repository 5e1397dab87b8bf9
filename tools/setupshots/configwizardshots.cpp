// The configuration wizard of a first start, one picture per page: the sound
// output with the built-in font chosen, the instrument with strings down, the
// vocal range and notation.

#include <memory>
#include <string>

#include "audio/midiout.h"
#include "core/programsettings.h"
#include "core/users.h"
#include "music/profiles.h"
#include "platform/langtexts.h"
#include "setup/ui/configwizardform.h"
#include "tools/setupshots/shots.h"

namespace {

// Photographs three wizard pages from fixed data: two fake outputs, a fresh user and profiles
// named from the language table stand behind ScopedConfigServices in place of the real ones.
// ShotOut reports itself open and swallows every message, so no sound device is needed. The wizard
// is first moved to a page and only then is a new form built for the picture. Wizard and program
// settings are global, so the wizard is reset before and after the run and the settings record is
// put back at the end.
class ShotOut final : public tMIDIOut {
public:
    ShotOut(int index, std::string name) : tMIDIOut(index, kKindPort, std::move(name)) {}
    bool IsOpen() const override { return true; }
    bool Open() override { return true; }
    void ListBanks(std::vector<std::string>*) override {}
    void ListPrograms(int, tProgramList*) override {}
    void SelectProgram(int, int, int) override {}
    int ShortMsg(std::uint32_t) override { return 0; }
    int NoteOff(int, int) override { return 0; }
    int NoteOn(int, int, int) override { return 0; }
    int ProgramChange(int, int) override { return 0; }
    int ControlChange(int, int, int) override { return 0; }
    int PitchBend(int, int, int) override { return 0; }
    int KeyPressure(int, int) override { return 0; }
    int ChannelPressure(int, int) override { return 0; }
};

// The instrument, tuning and voice-range names as the language load gives them.
void NameFromLanguageTable(tCXProfiles& profiles)
{
    const std::pair<int, tSoundProfile> instruments[] = {{3704, spGuitar}, {3706, spBass},  {3708, spViolin},
                                                         {3710, spCello},  {3711, spMandolin}, {3712, spBanjo},
                                                         {3742, spCustomString}};
    for (const auto& [id, profile] : instruments)
        profiles.SetProfileName(profile, LangText(id));
    // Eight schemes share text 3730; the other five have a text of their own.
    const std::pair<int, tStringScheme> schemes[] = {
        {3730, stGuitar6Str}, {3730, stGuitar7Str}, {3730, stBass4Str}, {3730, stBass5Str}, {3730, stBass6Str},
        {3730, stViolin}, {3730, stCello}, {3730, stMandolin}, {3732, stGuitar6StrDropD}, {3734, stGuitar7StrDropA},
        {3736, stBass5StrJazz}, {3738, stBanjoTenor}, {3740, stBanjoPlectrum}};
    for (const auto& [id, scheme] : schemes)
        profiles.SetSchemeName(scheme, LangText(id));
    ProfilesUnit::StringCountFormat() = LangText(9161);
    // The position in this array is the index into VoiceRangeTexts, so the order matters although
    // the numbers do not ascend: 1744 belongs at index 3, between 1738 and 1739.
    const int ranges[] = {1736, 1737, 1738, 1744, 1739, 3292, 3294, 3296, 3298, 3293, 3295, 3297, 3299};
    for (std::size_t i = 0; i < std::size(ranges); ++i)
        DataAxs::VoiceRangeTexts()[i] = LangText(ranges[i]);
}

bool WriteConfigWizard(const std::string& dir)
{
    using namespace ConfigWiz;
    // A full copy, because the next line replaces the whole record with the built-in settings.
    const tProgramSettingsRec saved = ProgramSettingsRec;
    ProgramSettingsRec = BuiltInProgramSettings();
    Midi::PitchOutputDeviceName().clear();
    // The same string names the second output below; change both together, or the sound page no
    // longer has a device of the default font's name.
    Midi::DefaultSoundFontName() = "FluidR3 GM Cantorix";
    tMIDIOutList outputs;
    outputs.AddDevice(std::make_unique<ShotOut>(0, "Midi Through"));
    outputs.AddDevice(std::make_unique<ShotOut>(1, "FluidR3 GM Cantorix"));
    tBaseUser user;
    tCXProfiles profiles;
    NameFromLanguageTable(profiles);
    user.SetVoiceRangeKind(kVoiceRangeCustom + 3);   // a named voice, not the own range
    tConfigServices s;
    // The services hand out addresses of locals, so outputs, user and profiles are declared
    // outside the block in which the services are installed.
    s.Outputs = [&] { return &outputs; };
    s.User = [&] { return &user; };
    s.Profiles = [&] { return &profiles; };
    s.ServerAdministrator = [] { return false; };
    bool ok = true;
    {
        // The block ends the service override and destroys the three forms before the saved
        // settings return.
        ScopedConfigServices services(s);
        ResetForTests();
        RunStartupWizard();
        tConfigWizard& wizard = *ConfigWiz::ConfigWizard();
        wizard.Show();
        TConfigWizardForm form(wizard);
        ok = SetupShots::Save(form, dir, "configwizard_sound") && ok;
        wizard.Next();
        // The button is chosen before the form is constructed, so the picture shows the page with
        // strings already selected.
        wizard.SetInstrumentButton(icStrings);
        TConfigWizardForm strings(wizard);
        ok = SetupShots::Save(strings, dir, "configwizard_instrument") && ok;
        wizard.Next();
        TConfigWizardForm range(wizard);
        ok = SetupShots::Save(range, dir, "configwizard_range") && ok;
        // Closes the wizard while its services are still installed; the reset after it clears the
        // state for whatever runs next in this process.
        wizard.Close(false);
        ResetForTests();
    }
    ProgramSettingsRec = saved;
    Midi::PitchOutputDeviceName().clear();
    return ok;
}

const SetupShots::Registrar kConfigWizard(WriteConfigWizard);

}  // namespace
