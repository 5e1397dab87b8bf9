// The melody page of melodic dictation with generated melodies, and of
// melody imitation with a song list.

#include <memory>

#include "music/tonedata.h"
#include "setup/ui/melodypageform.h"
#include "setup/ui/setupdialog_common.h"
#include "music/builtintones.h"
#include "tools/setupshots/shots.h"

namespace {

bool WriteMelodyPages(const std::string& dir)
{
    static tQtSetupDialogs dialogs;
    // The structures carry their English names, as after a language load.
    BuiltinTones::ApplyLanguageTexts();
    tToneDataV6 toneData;
    bool ok = true;
    for (const int exercise : {9, 14}) {
        auto setup = std::make_unique<tMelodyExSetupV6>(static_cast<tExerciseID>(exercise));
        setup->SetDefaults(false);
        if (exercise == 14) {
            setup->QuestionSource = 0;
            setup->SongRefs.Add(tLessonSongReference(12, 1, 0, -1, -1));
            setup->SongRefs.Add(tLessonSongReference(34, 3, 1, 2, 5));
        }
        MelodyPage::tMelodyPageModel model;
        model.Load(*setup, 1, toneData, true);
        tMelodyOps page(model, dialogs);
        page.Exercise = exercise;
        page.SetSongRefList(&setup->SongRefs);
        page.ShowModel();
        ok = SetupShots::Save(page, dir, "melodypage_ex" + std::to_string(exercise)) && ok;
    }
    return ok;
}

const SetupShots::Registrar registrar(&WriteMelodyPages);

}  // namespace
