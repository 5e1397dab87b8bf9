// The guitar tuner showing a slightly sharp A2, and its bare meter.

#include <string>

#include "setup/ui/tunerform.h"
#include "tools/setupshots/shots.h"

namespace {

bool WriteTuner(const std::string& dir)
{
    tGuitarTuner tuner;
    TGuitarTunerForm form(tuner);
    bool ok = SetupShots::Save(form, dir, "tuner_waiting");
    tPitchFrames frames{};
    frames[0].note = 45;
    frames[0].cents = 12;
    tuner.ShowPitch(frames);
    ok = SetupShots::Save(form, dir, "tuner_a2") && ok;
    return ok;
}

const SetupShots::Registrar kTuner(WriteTuner);

}  // namespace
