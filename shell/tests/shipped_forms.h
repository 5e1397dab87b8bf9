#pragma once

// The two main forms as the main window builds them, for tests of the text
// rows: every action, note action and menu entry, with the menus' entries
// as items.

#include "shell/mainforms.h"
#include "shell/tests/fake_langforms.h"

inline FakeLangForms ShippedMainForms()
{
    FakeLangForms forms;
    for (const MainForms::tActionRow& action : MainForms::Actions())
        forms.Add("tTalMainCommon", action.objectName);
    for (const char* action : MainForms::NoteActions())
        forms.Add("tTalMainCommon", action);
    for (const MainForms::tMenuRow& row : MainForms::MenuTree()) {
        if (row.kind == MainForms::tEntryKind::Separator)
            continue;
        forms.Add("tCantorixMain", row.objectName);
        if (*row.action && !forms.HasObject("tTalMainCommon", row.action))
            forms.Add("tTalMainCommon", row.action);   // actions the common form makes beside its table
        if (*row.parent && forms.HasObject("tCantorixMain", row.parent))
            forms.At("tCantorixMain", row.parent).items.push_back({row.objectName, row.tag});
    }
    // What the window makes beside its tables: the status area's results
    // button and the note-input tool window.
    forms.Add("tCantorixMain", "Toolb_Statistic");
    forms.Add("tCantorixMain", "Toolwin_Noteinput");
    // Menus whose entries the window makes at run time.
    forms.At("tCantorixMain", "Menub_ReplayQuestionLimit").items.resize(MainForms::kReplayLimitCount);
    forms.At("tCantorixMain", "Menub_GuitarTunings").items.resize(MainForms::kGuitarTuningCount);
    forms.At("tCantorixMain", "Menu_AddInterval").items.resize(MainForms::kAddIntervalCount);
    return forms;
}
