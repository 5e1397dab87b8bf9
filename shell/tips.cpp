#include "shell/tips.h"

#include "core/programsettings.h"

namespace Tips {

namespace {
tTipWindow g_window = nullptr;
}

bool TipEnabled(int tip)
{
    if (tip < 0 || tip > 31)
        return false;
    return (ProgramSettingsRec.Longword(kPsTipsMask) >> tip) & 1u;
}

bool ShowTip(int tip, bool question, bool defaultAnswer)
{
    if (!TipEnabled(tip) || g_window == nullptr)
        return defaultAnswer;
    return g_window(tip, question, defaultAnswer);
}

void SetTipWindow(tTipWindow window)
{
    g_window = window;
}

}  // namespace Tips
