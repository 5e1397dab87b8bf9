/*
 * Holds the state behind the key and root-tone buttons and turns it into a tRootKeyBlock and back.
 * Load spreads a block over the controls, the click and select methods change them under their
 * guards, and Store writes them into a copy of the loaded block. Both button sets start from the
 * same twelve flags but are edited apart. ApplyMode derives visibility and the state of the root
 * movement list from the chosen mode, so it has to follow a change of m_chooseTones.
 */
#include "setup/rootkeys.h"

#include <algorithm>

namespace RootsNkeys {

// The position in the array is the flag index: entry 6, SpeedButton15, belongs to kCFlag.
// Reordering would tie buttons to other flags.
const std::array<const char*, kFlagCount> kKeyButtonNames = {
    "SpeedButton16", "SpeedButton12", "SpeedButton11", "SpeedButton10", "SpeedButton9", "SpeedButton8",
    "SpeedButton15", "SpeedButton5", "SpeedButton6", "SpeedButton7", "SpeedButton13", "SpeedButton14",
};
const std::array<const char*, kFlagCount> kToneButtonNames = {
    "SpeedButton22", "SpeedButton20", "SpeedButton23", "SpeedButton21", "SpeedButton24", "SpeedButton4",
    "SpeedButton1", "SpeedButton17", "SpeedButton2", "SpeedButton18", "SpeedButton3", "SpeedButton19",
};

namespace {
constexpr int kChordInversionExercise = 7;
constexpr int kOrderCount = 3;
constexpr int kRootMovementCount = 5;
}  // namespace

void tRootKeyModel::Load(const tRootKeyBlock& block, int exercise, bool keysEnabled, bool rootTonesEnabled,
                         bool rootMovementShown)
{
    m_block = block;
    m_rootMovementShown = rootMovementShown;
    m_keys.Enabled = keysEnabled;
    m_tones.Enabled = rootTonesEnabled;
    for (int i = 0; i < kFlagCount; ++i) {
        const bool flag = block[static_cast<std::size_t>(i)] != 0;
        m_keys.Down[static_cast<std::size_t>(i)] = keysEnabled && flag;
        m_tones.Down[static_cast<std::size_t>(i)] = rootTonesEnabled && flag;
    }
    m_toneCaptionId = exercise == kChordInversionExercise ? 1759 : 1758;
    m_chooseTones = block[14] != 0;
    // Has to run before m_rootMovement is read from the block: with the list disabled it sets item
    // 4 and would overwrite the stored choice.
    ApplyMode();
    // The stored choices after the mode rule: a stored movement survives a disabled list.
    m_order = block[13] < kOrderCount ? block[13] : 0;
    m_rootMovement = block[15] < kRootMovementCount ? block[15] : 0;
}

tRootKeyBlock tRootKeyModel::Store() const
{
    tRootKeyBlock block = m_block;
    // Just the shown set reaches the block; clicks made in the other set before a mode switch are
    // not stored.
    const tButtonSet& shown = m_chooseTones ? m_tones : m_keys;
    // A set the user could not touch has all buttons up; its flags stay as they were.
    if (shown.Enabled)
        for (int i = 0; i < kFlagCount; ++i)
            block[static_cast<std::size_t>(i)] = shown.Down[static_cast<std::size_t>(i)] ? 1 : 0;
    block[13] = static_cast<std::uint8_t>(m_order);
    block[14] = m_chooseTones ? 1 : 0;
    block[15] = static_cast<std::uint8_t>(m_rootMovement);
    return block;
}

void tRootKeyModel::KeepOneDown(tButtonSet& set)
{
    // With flag 2 alone down, a click on it leaves no button down, so flag 6 goes down instead; a
    // click on a lone flag 6 leaves it down.
    if (std::none_of(set.Down.begin(), set.Down.end(), [](bool down) { return down; }))
        set.Down[kCFlag] = true;
}

void tRootKeyModel::ClickKey(int flag)
{
    if (flag < 0 || flag >= kFlagCount || !m_keys.Enabled || !m_keys.Visible)
        return;
    m_keys.Down[static_cast<std::size_t>(flag)] = !m_keys.Down[static_cast<std::size_t>(flag)];
    KeepOneDown(m_keys);
}

void tRootKeyModel::ClickTone(int flag)
{
    if (flag < 0 || flag >= kFlagCount || !m_tones.Enabled || !m_tones.Visible)
        return;
    m_tones.Down[static_cast<std::size_t>(flag)] = !m_tones.Down[static_cast<std::size_t>(flag)];
    KeepOneDown(m_tones);
}

void tRootKeyModel::ChooseTones(bool tones)
{
    if ((tones && !m_tones.Enabled) || (!tones && !m_keys.Enabled))
        return;
    m_chooseTones = tones;
    ApplyMode();
}

void tRootKeyModel::ApplyMode()
{
    m_keys.Visible = !m_chooseTones;
    m_tones.Visible = m_chooseTones;
    m_rootMovementEnabled = !m_chooseTones && m_rootMovementShown;
    // Switching to tones replaces the root movement by item 4, and switching back does not restore
    // the earlier item.
    if (!m_rootMovementEnabled)
        m_rootMovement = kRootOfTheKey;
}

void tRootKeyModel::SelectOrder(int index)
{
    if (OrderEnabled() && index >= 0 && index < kOrderCount)
        m_order = index;
}

void tRootKeyModel::SelectRootMovement(int index)
{
    if (m_rootMovementEnabled && index >= 0 && index < kRootMovementCount)
        m_rootMovement = index;
}

}  // namespace RootsNkeys
