// The program settings window, one picture per page.

#include <QTabWidget>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "audio/audioinput.h"
#include "audio/audiooutput.h"
#include "audio/midiin.h"
#include "audio/soundfont.h"
#include "platform/midiports.h"
#include "music/profiles.h"
#include "setup/ui/programsettingsform.h"
#include "tools/setupshots/shots.h"

namespace {

// Sound devices of a typical machine, without sound.
class ShotAudioOut final : public tAudioOutputApi {
public:
    void Start() override {}
    void Stop() override {}
    // Assigns the list instead of appending, so entries already in it are dropped.
    void ListDevices(std::vector<tOutputDevice>& list) override { list = {{0, "Built-in Audio"}, {1, "HDMI Output"}}; }
};
class ShotAudioIn final : public tAudioInputApi {
public:
    bool ProcessBuffer() override { return false; }
    bool SetDevice(int) override { return true; }
    void ListDevices(std::vector<tInputDevice>& list) override { list = {{0, "Built-in Microphone"}}; }

protected:
    void StartAudioInput() override {}
};

// Fills a settings record, the services and the devices with fixed values, then saves one picture
// per tab of a single form. The form receives the outputs, fonts and audio objects as pointers, so
// they are declared before it and destroyed after it.
bool WriteProgramSettings(const std::string& dir)
{
    // Copies the current services and replaces five of them; the rest stay as they were.
    tProgramSettingsServices s = ProgramSettingsServices();
    s.LanguageFiles = [] { return std::vector<std::string>{"English_US.lan", "Deutsch.lan", "Francais.lan"}; };
    s.WaveFiles = [] { return std::vector<std::string>{"Correct.wav", "Wrong.wav", "Bell.wav"}; };
    s.AudioOutputVolume = [] { return 85; };
    s.AutoCheckForUpdates = [] { return true; };
    s.SetRemoteAction = [](bool) {};
    ScopedProgramSettingsServices services(s);

    tCXProfiles profiles;
    tProgramSettingsRec rec;
    rec.SetByte(kPsPassMark, 90);
    rec.SetWord(2348, 800);
    rec.SetWord(1070, 94);
    rec.SetWord(1072, 80);
    rec.SetByte(1152, 1);
    rec.SetByte(1156, 1);
    const int notes[] = {36, 38, 40, 41, 43, 45};
    // Each remote code is a longword of 4 bytes, so the six notes occupy offsets 0 to 23 from
    // kPsRemoteControl.
    for (int i = 0; i < 6; ++i)
        rec.SetLongword(kPsRemoteControl + 4 * i, Midi::PackRemoteCode(16, 0, true, notes[i]));
    // The seventh code follows directly, at 4 * 6 = 24, and differs from the six before it in the
    // second argument.
    rec.SetLongword(kPsRemoteControl + 24, Midi::PackRemoteCode(16, 1, true, 64));
    rec.SetText(kPsCorrectSound, kPsSoundNameHigh, "Correct.wav");
    rec.SetText(kPsWrongSound, kPsSoundNameHigh, "Wrong.wav");

    // A loopback MIDI port and a small SoundFont fill the device pages.
    MidiPorts::LoopbackBackend ports;
    MidiPorts::ScopedMidiBackend scopedPorts(ports);
    // Added before AddHardwareOutputs, so that the port is already there when the outputs are
    // collected.
    ports.AddDestination("MIDI Synth");
    tMIDIOutList outputs;
    outputs.AddHardwareOutputs();
    tSoundFonts fonts(outputs, "", tSoundFonts::kNoAudioDriver);
    // Zero means the synth was created. If that or the font output fails, the pictures are still
    // taken, only without an opened font.
    if (fonts.CreateSynth() == 0)
        if (TSF2MIDIOut* font = fonts.CreateOutput(tMIDIOut::kKindUserSoundFont, "/usr/share/sounds/sf2/TimGM6mb.sf2"))
            (void)font->Open();
    Midi::PitchOutputDeviceName() = "TimGM6mb";
    Midi::PercussionOutputDeviceName() = "TimGM6mb";
    ShotAudioOut audioOut;
    audioOut.SetVolume(85);
    ShotAudioIn audioIn;
    TProgramSettingsForm form(profiles, nullptr, {&outputs, nullptr, &fonts, nullptr, &audioOut, &audioIn});
    form.Load(rec, 0);
    form.resize(640, 520);
    // Indexed by tab, so the order must match the form's pages, and a new page needs a name here.
    const char* names[] = {"programsettings_environment", "programsettings_audio", "programsettings_devices",
                           "programsettings_instruments", "programsettings_remote"};
    bool ok = true;
    for (int page = 0; page < form.Pages()->count(); ++page) {
        form.Pages()->setCurrentIndex(page);
        if (page == 4) {
            // Found by its Qt object name, which must stay the same as in the form.
            auto* list = form.findChild<QTreeWidget*>("CheckListBox1");
            // Rows count from zero, so 6 is the seventh entry.
            list->setCurrentItem(list->topLevelItem(6));
        }
        ok = SetupShots::Save(form, dir, names[page]) && ok;
    }
    return ok;
}

const SetupShots::Registrar kProgramSettings(WriteProgramSettings);

}  // namespace
