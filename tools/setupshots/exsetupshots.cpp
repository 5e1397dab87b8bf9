// The exercise setup window on the chord page and on the rhythm page.

#include <QApplication>

#include "core/globaltexts.h"
#include "platform/langtexts.h"
#include "setup/ui/exsetupform.h"
#include "setup/ui/setupdialog_common.h"
#include "music/builtintones.h"
#include "tools/setupshots/shots.h"

namespace {

bool WriteSetupWindow(const std::string& dir)
{
    static tQtSetupDialogs dialogs;
    // The structures carry their English names, as after a language load.
    BuiltinTones::ApplyLanguageTexts();
    // The exercise names come from the main window's exercise actions.
    constexpr int kActionTexts[15] = {0, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000, 1100, 450, 1830, 1840};
    for (int n = 1; n <= 14; ++n)
        GlobalTexts::Tables().ExerciseNames[static_cast<std::size_t>(n)] = LangText(kActionTexts[n]);
    tProgramSettingsRec settings;
    settings.SetByte(ExSetupParent::kPsAnswerInput, 1);
    settings.SetByte(ExSetupParent::kPsChordDetail, 1);
    tExSetupParentObject object(nullptr, settings);
    tExSetupParentForm form(object, dialogs);
    tExerciseSetupV6 setups(nullptr);
    tToneDataV6 toneData;
    bool ok = true;
    std::string name;
    SetupDialogUi::Hooks().Run = [&](QDialog& dialog) {
        ok = SetupShots::Save(dialog, dir, name) && ok;
        return int(QDialog::Rejected);
    };
    for (const int exercise : {1, 4, 9}) {
        name = "exsetup_ex" + std::to_string(exercise);
        form.Execute(exercise, toneData, "My setups", setups);
    }
    SetupDialogUi::Hooks().Run = nullptr;
    return ok;
}

const SetupShots::Registrar registrar(&WriteSetupWindow);

}  // namespace
