// The chord page of chord identification with its structures on the piano,
// the guitar and the staff, and of interval comparison.

#include <memory>

#include <QListWidget>

#include "music/tonedata.h"
#include "setup/ui/chordpageform.h"
#include "setup/ui/setupdialog_common.h"
#include "tools/setupshots/shots.h"

namespace {

bool WriteChordPages(const std::string& dir)
{
    static tQtSetupDialogs dialogs;
    tToneDataV6 toneData;
    bool ok = true;
    const std::pair<int, int> shots[] = {{1, 1}, {1, 2}, {1, 3}, {3, 1}};
    for (const auto& [exercise, input] : shots) {
        auto setup = std::make_unique<tChordExSetupV6>(static_cast<tExerciseID>(exercise));
        setup->SetDefaults(false);
        ChordPage::tChordPageModel model;
        model.Load(*setup, input, false, *toneData.GetListForExercise(exercise), true);
        tChordOps page(model, dialogs);
        page.resize(800, 560);
        page.ShowModel();
        page.SetShowStructures(exercise != 3);
        page.Items().setCurrentRow(0);
        ok = SetupShots::Save(page, dir, "chordpage_ex" + std::to_string(exercise) + "_input" + std::to_string(input)) && ok;
    }
    return ok;
}

const SetupShots::Registrar registrar(&WriteChordPages);

}  // namespace
