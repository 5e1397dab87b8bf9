/*
 * Decides whether a numbered tip may appear and runs the dialog that shows it. The free functions
 * check the mask and forward to two installed window callbacks; tTipFormRules holds the steps such
 * a window needs, from text and buttons to storing the tick. The callbacks and the settings mask
 * are shared global state, with no locking.
 */
#include "shell/tips.h"

#include "core/dialoghelpers.h"
#include "core/mailcomposer.h"
#include "core/programsettings.h"
#include "core/sysinfo.h"
#include "platform/langtexts.h"
#include "shell/langassign.h"

namespace Tips {

namespace {
tTipWindow g_window = nullptr;
tTextWindow g_textWindow = nullptr;

constexpr int kTxtHideTip = 5309;
constexpr int kTxtOk = 5116;
constexpr int kTxtCancel = 5117;
constexpr int kTxtClose = 95;
}  // namespace

bool TipEnabled(int tip)
{
    // The range check also keeps the shift below within the width of the mask.
    if (tip < 0 || tip >= kTipCount)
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

bool WindowsInstalled() { return g_window != nullptr && g_textWindow != nullptr; }

void ShowTipText(const std::string& text)
{
    if (g_textWindow != nullptr)
        g_textWindow(text);
}

void SetTextWindow(tTextWindow window)
{
    g_textWindow = window;
}

// OK and Cancel change places, for example left edges 170 and 266 become 266 and 170.
tTipButtons ArrangeTipButtons(int okLeft, int okWidth, int cancelLeft, int cancelWidth)
{
    DialogHelpers::ControlBox ok(okLeft, okWidth);
    DialogHelpers::ControlBox cancel(cancelLeft, cancelWidth);
    DialogHelpers::SwapControlsHorizontally(ok, cancel);
    return {ok.left, ok.width, cancel.left, cancel.width};
}

void tTipFormRules::SetupButtons(bool question)
{
    if (question) {
        m_form.SetOkButton(true, LangText(kTxtOk), true);
        m_form.SetCancelButton(m_buttons.cancelLeft, LangText(kTxtCancel), false);
    } else {
        m_form.SetOkButton(false, LangText(kTxtOk), false);
        // A hint has a single button: OK is hidden and Cancel moves into its place as "Close".
        m_form.SetCancelButton(m_buttons.okLeft, LangText(kTxtClose), true);
    }
}

bool tTipFormRules::ShowTip(int tip, bool question, bool defaultAnswer)
{
    if (tip < 0 || tip >= kTipCount || !TipEnabled(tip))
        return defaultAnswer;
    const std::string& text = Language::ShellTexts().TipTexts[static_cast<std::size_t>(tip)];
    if (text.empty() || m_form.Showing())
        return defaultAnswer;
    m_form.SetText(text);
    SetupButtons(question);
    m_form.SetCheckBox(true, LangText(kTxtHideTip));
    m_form.SetLampVisible(true);
    const bool ok = m_form.ShowModal();
    // The tick is read whichever button closed the dialog, so cancelling a question can still
    // switch its tip off.
    const bool ticked = m_form.CheckBoxTicked();
    if (ticked) {
        // The mask is read after the dialog closed, so changes made to other bits meanwhile are
        // kept.
        const std::uint32_t mask = ProgramSettingsRec.Longword(kPsTipsMask);
        ProgramSettingsRec.SetLongword(kPsTipsMask, mask & ~(1u << tip));
    }
    // A question returns the button pressed; a hint returns true as long as the box was left
    // unticked.
    return question ? ok : !ticked;
}

void tTipFormRules::ShowTipText(const std::string& text)
{
    if (m_form.Showing())
        return;
    SetupButtons(false);
    m_form.SetCheckBox(false, LangText(kTxtHideTip));
    m_form.SetText(text);
    m_form.SetLampVisible(false);
    (void)m_form.ShowModal();
}

tLinkLabelHandler::tResolvedLink ResolveTipLink(const std::string& linkText)
{
    return tLinkLabelHandler().ResolveLink(linkText);
}

void OpenTipLink(const std::string& linkText)
{
    const tLinkLabelHandler::tResolvedLink link = ResolveTipLink(linkText);
    if (link.Kind == tLinkLabelHandler::tLinkKind::lkMail)
        MailComposer::ComposeMailMessage("", "", "", "", link.Target);
    else
        OSCommon::OpenDocument(link.Target);
}

}  // namespace Tips
