// The microphone wizard, one picture per page, with a note heard on the
// pitch and transposition pages and two claps on the clap page.

#include <QStackedWidget>

#include <string>
#include <vector>

#include "music/profiles.h"
#include "setup/ui/micwizardform.h"
#include "tools/setupshots/shots.h"

namespace {

// Steps one wizard form through its pages and saves each, with faked microphone services, so that
// no audio device is touched. The pitch and the meter level are fed in by hand. The names array is
// indexed by page, so it must follow the page order and have an entry for every page up to
// kPageCount.
bool WriteMicWizard(const std::string& dir)
{
    MicWizard::tMicServices s;
    s.StartMicrophone = [](std::uint8_t, std::uint8_t) { return true; };
    s.InputDevices = [] { return std::vector<std::string>{"Built-in Audio Analog Stereo", "USB Microphone"}; };
    s.SelectedInputDevice = [] { return std::string("USB Microphone"); };
    MicWizard::ScopedMicServices services(s);
    tCXProfiles profiles;
    tMicrophoneWizard wizard(profiles);
    wizard.Prepare();
    TMicrophoneWizardForm form(wizard);
    wizard.SetMeter(70);
    // Zeroed except for the first frame, which holds note 57 slightly sharp: 220.3 Hz against 220
    // Hz.
    tPitchFrames frames{};
    frames[0].note = 57;
    frames[0].frequency = 220.3f;
    wizard.ShowPitch(frames);
    const char* names[] = {"micwizard_welcome", "micwizard_device", "micwizard_pitch", "micwizard_transposition",
                           "micwizard_claps"};
    bool ok = true;
    for (int page = 0; page < MicWizard::kPageCount; ++page) {
        // The claps are fed in only once the wizard has reached this page, and before the grab, so
        // that both are in the picture.
        if (page == MicWizard::kClapPage) {
            wizard.ShowClap();
            wizard.ShowClap();
        }
        ok = SetupShots::Save(form, dir, names[page]) && ok;
        wizard.Next();
        // Sets the level again after each page change, so the next picture has it too.
        wizard.SetMeter(70);
    }
    return ok;
}

const SetupShots::Registrar kMicWizard(WriteMicWizard);

}  // namespace
