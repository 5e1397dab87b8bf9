#pragma once

// The logic behind the note-entry buttons: note values from 32nd to whole,
// the eraser, rest, dot and tuplets, tie and the five accidentals. It keeps
// the actions' checked and enabled states consistent, gives them their
// keypad shortcuts and reports every choice through the call-backs that the
// connected edit-voice manager installs. The actions belong to the form;
// instruments/ui/notetoolbar.h adapts QActions. Main thread only.

#include <array>
#include <cstdint>
#include <functional>

#include "instruments/managertoolbar.h"

// Keypad key codes of the shortcuts (no modifier).
constexpr int vkNumpad0 = 96;       // .. vkNumpad0 + 9
constexpr int vkMultiply = 106;
constexpr int vkSubtract = 109;
constexpr int vkDecimal = 110;
constexpr int vkDivide = 111;

// What the toolbar needs of one action of the form.
class IToolbarAction {
public:
    virtual ~IToolbarAction() = default;
    virtual bool Checked() const = 0;
    virtual void SetChecked(bool value) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool value) = 0;
    virtual int Tag() const = 0;
    virtual void SetTag(int value) = 0;
    virtual void SetImageIndex(int index) = 0;
    virtual int ImageIndex() const = 0;
    // Automatic check; group 0 none, 1 the radio group of the note values.
    virtual void SetAutoCheck(bool value, int groupIndex) = 0;
    // A keypad key code, 0 none.
    virtual void SetShortcut(int keyCode) = 0;
    // Runs after the action's own check change when the user triggers it.
    virtual void SetExecuteHandler(std::function<void()> handler) = 0;
};

class tManagerToolbarGUI : public IManagerToolbar {
public:
    tManagerToolbarGUI() = default;

    // Binding, in the form's order: note values 7 .. 1, rest, groups 1..4,
    // tie, accidentals. Actions stay the form's.
    void BindNoteValueAction(int value, IToolbarAction* action);   // 1..7
    void BindRestAction(IToolbarAction* action);
    void BindTieAction(IToolbarAction* action);
    void BindGroupAction(int group, IToolbarAction* action);       // 1..4
    // type: -2 double sharp, -1 sharp, 1 flat, 2 double flat, 10 natural.
    void BindAccidentalAction(int type, IToolbarAction* action);

    void InstallCallbacks(const void* owner, tManagerToolbarCallbacks callbacks) override;
    void RemoveCallbacks(const void* owner) override;

    void SelectNoteValue(int value) override;
    int SelectedNoteValue() const override { return m_selected; }
    void SetAllowedNoteValues(std::uint8_t mask) override;
    std::uint8_t AllowedMask() const { return m_allowedMask; }
    std::uint8_t EffectiveMask() const override { return m_effectiveMask; }
    int PreviousAllowedNoteValue(int value) const override;
    void SetGroup(int group) override;
    int CheckedGroup() const;
    void SetRest(bool checked) override;
    void SetTie(bool checked) override;
    void SetAccidentalsEnabled(bool enabled) override;
    void CheckAccidental(int type) override;
    void SetWholeNoteGlyph(bool flag) override;

    IToolbarAction* NoteValueAction(int value) const;
    IToolbarAction* GroupAction(int group) const;
    IToolbarAction* AccidentalAction(int type) const;
    IToolbarAction* RestAction() const { return m_rest; }
    IToolbarAction* TieAction() const { return m_tie; }

private:
    void RefreshEnabled();
    bool TieChecked() const { return m_tie && m_tie->Checked(); }

    std::array<IToolbarAction*, 8> m_noteValues{};     // 1..7 used
    IToolbarAction* m_rest = nullptr;
    IToolbarAction* m_tie = nullptr;
    std::array<IToolbarAction*, 5> m_groups{};         // 1..4 used
    std::array<IToolbarAction*, 13> m_accidentals{};   // type + 2, natural at 12
    std::uint8_t m_allowedMask = 0x7E;
    std::uint8_t m_effectiveMask = 0x7E;
    int m_selected = 4;
    const void* m_owner = nullptr;
    tManagerToolbarCallbacks m_callbacks;
};
