#pragma once

// Putting the program settings record into effect and taking the live state
// back into it: the instrument profiles, the interface language, the
// folders, the SoundFonts, the built-in songs, and the program settings
// dialog's transposition list. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class tAudioInputApi;
class tAudioOutputApi;
class tCXProfiles;
class tMIDIInList;
class tMIDIOutList;
class tProgramSettingsRec;
class tTalKernel;
struct tWindowRect;

// The windows and devices the settings go to. Every host implements them;
// tSilentSettingsTargets stands in while no windows exist.
class ISettingsTargets {
public:
    virtual ~ISettingsTargets() = default;
    // Action_Print and the student overview's print action.
    virtual void SetPrintVisible(bool visible) = 0;
    // The external instruments (MIDI keyboard and microphone).
    virtual void SetInstrumentOptions(int insertTimeMs, bool oneNoteInput) = 0;
    // A SoundFont output for an existing file; false when it could not be made.
    virtual bool LoadSoundFont(int slot, const std::string& file, bool enabled, int volume) = 0;
    // Loads the language file with all groups (the loader is the shell's).
    virtual void LoadLanguageFile(const std::string& file) = 0;
    // The main font: an empty name means the default font at size 12.
    virtual void ApplyMainFont(const std::string& name, int size, int style) = 0;
    // The built-in song collection: removes the old built-in versions and
    // imports the shipped database; false (with a message) on failure.
    virtual bool ImportBuiltInSongs(const std::string& database, std::string& error) = 0;
    // The piano and string-instrument profiles reach the on-screen instruments and menus.
    virtual void ApplyInstrumentProfiles() = 0;
    // The clap exercises show the tip button while its tip is enabled.
    virtual void ApplyTipButtonSetting() = 0;
    // The metronome buttons, the option menus' checks, the staff's spacing and
    // music font and the clap manager's click source take the record's values.
    virtual void ApplyWindowSettings() = 0;
    // The screen the stored window rectangles must fit; false when unknown.
    virtual bool ScreenSize(int& width, int& height) const = 0;
    // The main window's tool bars follow the record's lock.
    virtual void ApplyToolbarLock(bool locked) = 0;
    // The guitar control's pictures: 0 the first set, 1 the second.
    virtual void SetGuitarImageSet(int set) = 0;
    // Action_MIDIremote.
    virtual void SetMidiRemoteChecked(bool on) = 0;
    // The main window's bounds with its state in State (0 normal,
    // 1 minimised, 2 maximised); false while there is none.
    virtual bool MainWindowPlacement(tWindowRect& bounds) const = 0;
    // The results window and the student overview take the shared column tables.
    virtual void ApplyColumnSettings() = 0;
    // Offers a tip by number.
    virtual void OfferTip(int tip) = 0;
    // The user whose record is in use.
    virtual std::uint32_t CurrentUserId() const = 0;
    // The total practice time of the fourteen exercises today, in days.
    virtual double TotalExerciseTimeDays() const = 0;

    // The program settings dialog.
    virtual bool SettingsDialogExists() const = 0;
    virtual void SetSettingsReopen() = 0;
    // False when it could not be made.
    virtual bool CreateSettingsDialog() = 0;
    virtual void SelectSettingsPage(int page) = 0;
    virtual void SetTranspositionList(const std::vector<std::string>& entries) = 0;
    // Fills the dialog from ProgramSettingsRec; shows it modally; true on OK.
    virtual void LoadSettingsIntoDialog() = 0;
    virtual bool ShowSettingsDialog() = 0;
    // Writes the dialog's values into ProgramSettingsRec and selects its devices.
    virtual void StoreSettingsFromDialog() = 0;
};

// The targets before any window exists: nothing to show, the one user.
class tSilentSettingsTargets : public ISettingsTargets {
public:
    void SetPrintVisible(bool) override {}
    void SetInstrumentOptions(int, bool) override {}
    bool LoadSoundFont(int, const std::string&, bool, int) override { return true; }
    void LoadLanguageFile(const std::string&) override {}
    void ApplyMainFont(const std::string&, int, int) override {}
    bool ImportBuiltInSongs(const std::string&, std::string&) override { return true; }
    void ApplyInstrumentProfiles() override {}
    void ApplyTipButtonSetting() override {}
    void ApplyWindowSettings() override {}
    bool ScreenSize(int&, int&) const override { return false; }
    void ApplyToolbarLock(bool) override {}
    void SetGuitarImageSet(int) override {}
    void SetMidiRemoteChecked(bool) override {}
    bool MainWindowPlacement(tWindowRect&) const override { return false; }
    void ApplyColumnSettings() override {}
    void OfferTip(int) override {}
    std::uint32_t CurrentUserId() const override { return 1; }
    double TotalExerciseTimeDays() const override { return 0.0; }
    bool SettingsDialogExists() const override { return false; }
    void SetSettingsReopen() override {}
    bool CreateSettingsDialog() override { return false; }
    void SelectSettingsPage(int) override {}
    void SetTranspositionList(const std::vector<std::string>&) override {}
    void LoadSettingsIntoDialog() override {}
    bool ShowSettingsDialog() override { return false; }
    void StoreSettingsFromDialog() override {}
};

// The devices the settings choose and tune; null members are skipped.
struct tSettingsDevices {
    tMIDIOutList* Outputs = nullptr;
    tAudioOutputApi* AudioOut = nullptr;
    tAudioInputApi* AudioIn = nullptr;
    tCXProfiles* Profiles = nullptr;
    tMIDIInList* Inputs = nullptr;
};

namespace KernelSettings {

ISettingsTargets& Targets();
void SetTargets(ISettingsTargets* targets);   // null: the silent ones

// The program's devices (MIDIOutList(), AudioOutput(), AudioInput, the
// profiles), unless a test put its own in place (null: the program's again).
tSettingsDevices Devices();
void SetDevices(const tSettingsDevices* devices);

// The audio device names the settings store gave at the last full application.
extern std::string AudioOutputName;
extern std::string AudioInputName;

// The device part of the record: profiles, MIDI outputs by their stored
// names, audio output by name with its volume, audio input by name, the
// clap and pitch detectors' levels, the transposition, the program changes
// and Action_MIDIremote.
void ApplyDeviceSettings(const tProgramSettingsRec& rec, const tSettingsDevices& devices);
// The ten stored window rectangles fitted into a screen of that size.
void FitWindowRects(tProgramSettingsRec& rec, int screenWidth, int screenHeight);
// The (flag, value) pairs of the result-view table (12 at 728) and of the
// student-overview table (11 at 602), from the record and back.
void LoadResultColumns(const tProgramSettingsRec& rec);
void StoreResultColumns(tProgramSettingsRec& rec);
void LoadOverviewColumns(const tProgramSettingsRec& rec);
void StoreOverviewColumns(tProgramSettingsRec& rec);

// The ten shipped interface languages, compared in lower case.
bool IsKnownLanguage(std::string_view name);
// The language file of a stored language name; a name that is not a bare
// name, or whose file is missing, gives "English_US".
std::string LanguageToLoad(std::string_view name, const std::string& languageDir);

// The record's instrument part into the profiles, and back.
void ApplyProfileSettings(const tProgramSettingsRec& rec, tCXProfiles& profiles);
void StoreProfileSettings(tProgramSettingsRec& rec, const tCXProfiles& profiles);

// The settings dialog's transposition list: +12 down to -26, each as
// "signed number (letter name) instruments" (texts 5648..5686).
std::vector<std::string> TranspositionList();

// The practice-day value: today's whole date plus the total practice time (days).
void StorePracticeDay(tProgramSettingsRec& rec, double now, double totalPracticeDays);

// Full application (both false), the language-only first start-up step, or
// after a user edit (keepData: no reload of the record, devices left alone).
void ApplyProgramSettings(tTalKernel& kernel, bool languageOnly, bool keepData);
// Takes the live state back into the record and saves it: for user 1
// (defaultRecord) or for the current user. True when it was written.
bool SaveChordDefinitions(tTalKernel& kernel, bool defaultRecord);
// What the current user changed since the settings were applied or saved
// (the record, the instrument profiles, the device names) is saved now, so
// that a program that ends without its close loses none of it. False when
// nothing was due or the record is not the current user's.
bool SaveChangedSettings();
// Shows the program settings dialog on page (-1 keeps the page). Cancel
// selects the MIDI input and outputs of before again.
// inputs, outputs: the MIDI lists, the program's when null.
void ShowProgramSettings(tTalKernel& kernel, int page, tMIDIInList* inputs = nullptr, tMIDIOutList* outputs = nullptr);
// A language reload is pending (the settings dialog changed the language).
extern bool LanguageReloadPending;

}  // namespace KernelSettings
