// The exercise setup window on the chord page and on the rhythm page.

#include <QApplication>

#include "setup/ui/exsetupform.h"
#include "setup/ui/setupdialog_common.h"
#include "tools/setupshots/shots.h"

namespace {

bool WriteSetupWindow(const std::string& dir)
{
    static tQtSetupDialogs dialogs;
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
