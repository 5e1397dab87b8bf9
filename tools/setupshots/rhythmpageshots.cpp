// The rhythm page of rhythm imitation and of error detection.

#include <memory>

#include "setup/ui/rhythmpageform.h"
#include "setup/ui/setupdialog_common.h"
#include "tools/setupshots/shots.h"

namespace {

// For exercise 4 and then 6, fills a new setup with defaults, loads the page model from it and
// saves the shown page under the exercise's number. A failed picture does not stop the next, but
// makes the result false.
bool WriteRhythmPages(const std::string& dir)
{
    static tQtSetupDialogs dialogs;
    bool ok = true;
    for (const int exercise : {4, 6}) {
        auto setup = std::make_unique<tRhythmExSetupV6>(static_cast<tExerciseID>(exercise));
        setup->SetDefaults(false);
        RhythmPage::tRytmePageModel model;
        model.Load(*setup, true);
        tRytmeOps page(model, dialogs);
        page.Exercise = exercise;
        page.ShowModel();
        ok = SetupShots::Save(page, dir, "rhythmpage_ex" + std::to_string(exercise)) && ok;
    }
    return ok;
}

const SetupShots::Registrar registrar(&WriteRhythmPages);

}  // namespace
