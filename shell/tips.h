#pragma once

// Hints for the user by number (0..12). A tip that the user switched off
// (its bit of the enabled-tip mask in the program settings cleared), a tip
// without text in the loaded language and every tip while no tips window is
// installed give the caller's default answer. Main thread.

#include <string>

#include "core/linklabel.h"

namespace Tips {

inline constexpr int kTipCount = 13;

// question: the tip asks Yes or No; the result is the answer.
using tTipWindow = bool (*)(int tip, bool question, bool defaultAnswer);

bool ShowTip(int tip, bool question, bool defaultAnswer);
bool TipEnabled(int tip);
// Installs the tips window (nullptr: none).
void SetTipWindow(tTipWindow window);

// The tips dialog as the rules below drive it.
class ITipForm {
public:
    virtual ~ITipForm() = default;
    virtual bool Showing() const = 0;
    virtual void SetText(const std::string& markup) = 0;
    virtual void SetLampVisible(bool on) = 0;
    virtual void SetCheckBox(bool visible, const std::string& caption) = 0;
    virtual bool CheckBoxTicked() const = 0;
    // Buttons: OK and Cancel by left edge; the default button gets the Return key.
    virtual void SetOkButton(bool visible, const std::string& caption, bool isDefault) = 0;
    virtual void SetCancelButton(int left, const std::string& caption, bool isDefault) = 0;
    // Runs the dialog; true when it closed with OK.
    virtual bool ShowModal() = 0;
};

// Layout of the two buttons once the form exists: OK right of Cancel.
struct tTipButtons {
    int okLeft;
    int okWidth;
    int cancelLeft;    // the question layout's Cancel place
    int cancelWidth;
};
tTipButtons ArrangeTipButtons(int okLeft, int okWidth, int cancelLeft, int cancelWidth);

// The one form rule set over a form.
class tTipFormRules {
public:
    tTipFormRules(ITipForm& form, tTipButtons buttons) : m_form(form), m_buttons(buttons) {}
    // Steps of ShowTip once the tip is enabled: a tip without text or one
    // asked while the window shows gives the default.
    bool ShowTip(int tip, bool question, bool defaultAnswer);
    void ShowTipText(const std::string& text);
    void SetupButtons(bool question);

private:
    ITipForm& m_form;
    tTipButtons m_buttons;
};

// A link of a tip: "@" opens a new mail, anything else a web address (never a
// local file or program: the language file is user-editable).
tLinkLabelHandler::tResolvedLink ResolveTipLink(const std::string& linkText);
void OpenTipLink(const std::string& linkText);

// Shows a text once in the tips window (no check box, no lamp); installed
// with the window.
using tTextWindow = void (*)(const std::string& text);
void ShowTipText(const std::string& text);
void SetTextWindow(tTextWindow window);
// Both the tip and the text window are installed.
bool WindowsInstalled();

}  // namespace Tips
