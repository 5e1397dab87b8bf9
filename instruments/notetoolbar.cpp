/*
 * Ties the form's actions to one consistent state and reports choices through the installed
 * callbacks. Bit n of a mask stands for note value n; value 0 has no button of its own and shares
 * that of value 6. RefreshEnabled narrows the allowed mask by the checked tie or group, stores the
 * result and moves the selection if it is no longer allowed. Setters that affect the mask
 * therefore change the checks first, refresh next and report last.
 */
#include "instruments/notetoolbar.h"

namespace {

// Types -2..2 go to slots 0..4 and 10 to slot 12; -1 marks a type without a slot, and callers must
// test for it before indexing.
int AccidentalSlot(int type)
{
    if (type == 10)
        return 12;
    return type >= -2 && type <= 2 ? type + 2 : -1;
}

int AccidentalShortcut(int type)
{
    switch (type) {
    case 1: return vkNumpad0 + 7;    // flat
    case 10: return vkNumpad0 + 8;   // natural
    case -1: return vkNumpad0 + 9;   // sharp
    default: return 0;
    }
}

}  // namespace

// The handler keeps the bare action pointer and this, so both must outlive any trigger. Values 1
// to 6 use the keypad digit of the same number; 7 takes the minus key, as digit 7 belongs to an
// accidental.
void tManagerToolbarGUI::BindNoteValueAction(int value, IToolbarAction* action)
{
    if (value < 1 || value > 7 || !action)
        return;
    m_noteValues[static_cast<std::size_t>(value)] = action;
    action->SetTag(value);
    action->SetAutoCheck(true, 1);
    action->SetShortcut(value == 7 ? vkSubtract : vkNumpad0 + value);
    action->SetExecuteHandler([this, action] { SelectNoteValue(action->Tag()); });
}

void tManagerToolbarGUI::BindRestAction(IToolbarAction* action)
{
    if (!action)
        return;
    m_rest = action;
    action->SetAutoCheck(true, 0);
    action->SetShortcut(vkNumpad0);
    // The action has already toggled itself when this runs, so its state just needs reporting.
    action->SetExecuteHandler([this, action] {
        if (m_callbacks.Rest)
            m_callbacks.Rest(action->Checked());
    });
}

void tManagerToolbarGUI::BindTieAction(IToolbarAction* action)
{
    if (!action)
        return;
    m_tie = action;
    action->SetAutoCheck(true, 0);
    action->SetShortcut(vkDivide);
    action->SetExecuteHandler([this, action] { SetTie(action->Checked()); });
}

void tManagerToolbarGUI::BindGroupAction(int group, IToolbarAction* action)
{
    if (group < 1 || group > 4 || !action)
        return;
    m_groups[static_cast<std::size_t>(group)] = action;
    action->SetTag(group);
    action->SetAutoCheck(true, 0);
    action->SetShortcut(group == 1 ? vkDecimal : group == 2 ? vkMultiply : 0);
    // Unchecking the active group reports 0, meaning no group.
    action->SetExecuteHandler([this, action, group] { SetGroup(action->Checked() ? group : 0); });
}

void tManagerToolbarGUI::BindAccidentalAction(int type, IToolbarAction* action)
{
    const int slot = AccidentalSlot(type);
    if (slot < 0 || !action)
        return;
    m_accidentals[static_cast<std::size_t>(slot)] = action;
    // The tag turns the sign round: type -1 becomes 1 and type 2 becomes -2, while 10 stays 10.
    // The callback receives this tag, whereas CheckAccidental and AccidentalAction take the type.
    const int semitones = type == 10 ? 10 : -type;
    action->SetTag(semitones);
    action->SetAutoCheck(false, 0);
    action->SetShortcut(AccidentalShortcut(type));
    action->SetExecuteHandler([this, action] {
        if (m_callbacks.Accidental)
            m_callbacks.Accidental(action->Tag());
    });
}

void tManagerToolbarGUI::InstallCallbacks(const void* owner, tManagerToolbarCallbacks callbacks)
{
    m_owner = owner;
    m_callbacks = std::move(callbacks);
}

void tManagerToolbarGUI::RemoveCallbacks(const void* owner)
{
    // An owner that was already replaced by a later InstallCallbacks must not clear its
    // successor's callbacks.
    if (owner != m_owner)
        return;
    m_owner = nullptr;
    m_callbacks = {};
}

IToolbarAction* tManagerToolbarGUI::NoteValueAction(int value) const
{
    return value >= 1 && value <= 7 ? m_noteValues[static_cast<std::size_t>(value)] : nullptr;
}

IToolbarAction* tManagerToolbarGUI::GroupAction(int group) const
{
    return group >= 1 && group <= 4 ? m_groups[static_cast<std::size_t>(group)] : nullptr;
}

IToolbarAction* tManagerToolbarGUI::AccidentalAction(int type) const
{
    const int slot = AccidentalSlot(type);
    return slot >= 0 ? m_accidentals[static_cast<std::size_t>(slot)] : nullptr;
}

// Steps downwards and wraps from 0 to 7: with mask 0x7E, 4 gives 3, and 1 passes 0 and 7 to reach
// 6. Eight steps visit each bit once and end at value itself.
int tManagerToolbarGUI::PreviousAllowedNoteValue(int value) const
{
    // An empty mask allows nothing: stepping would never end.
    if (m_effectiveMask == 0)
        return value;
    int n = value;
    for (int steps = 0; steps < 8; ++steps) {
        n = n == 0 ? 7 : n - 1;
        if (m_effectiveMask & (1u << n))
            return n;
    }
    return value;
}

void tManagerToolbarGUI::SelectNoteValue(int value)
{
    if (value < 0 || value > 7)
        return;
    // An empty mask lets the value through unchanged. Otherwise a disallowed 0 prefers 6, which
    // has the same button, and other values step down to an allowed one.
    if (m_effectiveMask != 0 && !(m_effectiveMask & (1u << value))) {
        if (value == 0 && (m_effectiveMask & (1u << 6)))
            value = 6;
        else
            value = PreviousAllowedNoteValue(value);
    }
    m_selected = value;
    if (IToolbarAction* action = NoteValueAction(value == 0 ? 6 : value))
        action->SetChecked(true);
    for (int n = 1; n <= 7; ++n)
        if (IToolbarAction* other = NoteValueAction(n); other && n != (value == 0 ? 6 : value))
            other->SetChecked(false);
    if (m_callbacks.NoteValue)
        m_callbacks.NoteValue(value);
}

// Starts over with a new mask. Rest, tie and groups are unchecked without their callbacks, and
// before the refresh, which would otherwise still narrow the mask by them; a changed note value is
// reported.
void tManagerToolbarGUI::SetAllowedNoteValues(std::uint8_t mask)
{
    m_allowedMask = mask;
    if (m_rest)
        m_rest->SetChecked(false);
    if (m_tie)
        m_tie->SetChecked(false);
    for (IToolbarAction* group : m_groups)
        if (group)
            group->SetChecked(false);
    RefreshEnabled();
}

int tManagerToolbarGUI::CheckedGroup() const
{
    for (int g = 1; g <= 4; ++g)
        if (m_groups[static_cast<std::size_t>(g)] && m_groups[static_cast<std::size_t>(g)]->Checked())
            return g;
    return 0;
}

// Any number outside 1..4 unchecks all groups. The refresh may select another note value, so that
// callback can come before the one for the group.
void tManagerToolbarGUI::SetGroup(int group)
{
    for (int g = 1; g <= 4; ++g)
        if (IToolbarAction* action = GroupAction(g))
            action->SetChecked(g == group);
    RefreshEnabled();
    if (m_callbacks.Group)
        m_callbacks.Group(group);
}

// Needs no refresh, since the rest state does not enter the mask.
void tManagerToolbarGUI::SetRest(bool checked)
{
    if (m_rest)
        m_rest->SetChecked(checked);
    if (m_callbacks.Rest)
        m_callbacks.Rest(checked);
}

void tManagerToolbarGUI::SetTie(bool checked)
{
    if (m_tie)
        m_tie->SetChecked(checked);
    RefreshEnabled();
    if (m_callbacks.Tie)
        m_callbacks.Tie(checked);
}

void tManagerToolbarGUI::SetAccidentalsEnabled(bool enabled)
{
    for (IToolbarAction* action : m_accidentals)
        if (action)
            action->SetEnabled(enabled);
}

void tManagerToolbarGUI::CheckAccidental(int type)
{
    const int slot = AccidentalSlot(type);
    // For an unknown type the slot is -1, which matches no index, so every accidental is
    // unchecked.
    for (std::size_t i = 0; i < m_accidentals.size(); ++i)
        if (m_accidentals[i])
            m_accidentals[i]->SetChecked(static_cast<int>(i) == slot);
}

void tManagerToolbarGUI::SetWholeNoteGlyph(bool flag)
{
    if (IToolbarAction* whole = NoteValueAction(6))
        whole->SetImageIndex(flag ? 12 : 1);
}

void tManagerToolbarGUI::RefreshEnabled()
{
    std::uint8_t mask = m_allowedMask;
    // A checked tie allows no note value at all. A checked group stays checked and narrows the
    // mask again once the tie is released.
    if (TieChecked()) {
        mask = 0;
    } else {
        // From 0x7E, group 1 leaves 0x7C (without value 1), group 2 leaves 0x3C (also without 6),
        // and groups 3 and 4 leave 0x1C, the values 2 to 4.
        switch (CheckedGroup()) {
        case 1: mask &= static_cast<std::uint8_t>(~0x02); break;
        case 2: mask &= static_cast<std::uint8_t>(~(0x02 | 0x40)); break;
        case 3:
        case 4: mask &= static_cast<std::uint8_t>(~(0x02 | 0x20 | 0x40)); break;
        default: break;
        }
    }
    // Stored before the selection is corrected below, because SelectNoteValue and
    // PreviousAllowedNoteValue read it.
    m_effectiveMask = mask;
    for (int n = 1; n <= 7; ++n)
        if (IToolbarAction* action = NoteValueAction(n))
            action->SetEnabled(n == 6 ? (mask & 0x41) != 0 : (mask & (1u << n)) != 0);
    // With group 2 checked, a selected 6 moves to 5. An empty mask leaves the selection alone, so
    // it survives a tie.
    if (mask != 0 && !(mask & (1u << m_selected)))
        SelectNoteValue(PreviousAllowedNoteValue(m_selected));

    const bool wholeBarsOnly = (m_allowedMask & 0x01) != 0;
    const int checkedGroup = CheckedGroup();
    if (!wholeBarsOnly && !TieChecked()) {
        if (m_rest)
            m_rest->SetEnabled(true);
        for (int g = 1; g <= 4; ++g)
            if (IToolbarAction* action = GroupAction(g))
                action->SetEnabled(checkedGroup == 0 || checkedGroup == g);
    } else {
        if (m_rest)
            m_rest->SetEnabled(false);
        for (int g = 1; g <= 4; ++g)
            if (IToolbarAction* action = GroupAction(g))
                action->SetEnabled(false);
    }
    // Does not depend on the tie's own check, so a checked tie can be released again.
    if (m_tie)
        m_tie->SetEnabled(!wholeBarsOnly);
}
