/*
 * Works out which window controls are visible, which options an exercise forces on or rules out,
 * and how keys move between the control buttons. Sets are 32-bit masks with one bit per control or
 * option, and the numeric accessors check their index before shifting. The always-on table is
 * constant, while the never table is a program-wide writable copy that follows the current melody
 * setup.
 */
#include "exercises/exwinstate.h"

#include "exercises/exbase.h"
#include "setups/exsetups.h"

namespace {

constexpr std::uint32_t Bits(std::initializer_list<int> bits)
{
    std::uint32_t set = 0;
    for (int bit : bits)
        set |= 1u << bit;
    return set;
}

constexpr std::uint32_t Range(int from, int to)
{
    // Both ends are included: Range(0, 2) sets bits 0, 1 and 2, giving 7.
    std::uint32_t set = 0;
    for (int bit = from; bit <= to; ++bit)
        set |= 1u << bit;
    return set;
}

constexpr std::array<std::uint32_t, 15> kAlwaysOn = {
    0,
    0,                      // 1
    0,                      // 2
    0,                      // 3
    Bits({12}),             // 4
    Bits({3}),              // 5
    Bits({3}),              // 6
    0,                      // 7
    Bits({8}),              // 8
    Bits({3, 8}),           // 9
    Bits({3, 8}),           // 10
    Bits({3}),              // 11
    Bits({8}),              // 12
    Bits({8}),              // 13
    Bits({8, 12}),          // 14
};

constexpr std::array<std::uint32_t, 15> kBuiltInNever = {
    0,
    Bits({15}),                                              // 1
    Bits({15}),                                              // 2
    Bits({0, 4, 5, 7, 8, 10, 11, 15, 22, 23}),               // 3
    Range(0, 3) | Bits({14, 15, 23}),                        // 4
    Range(0, 2) | Bits({12, 14, 15, 23, 25}),                // 5
    Range(0, 2) | Bits({4, 5, 10, 11, 14, 15, 23}),          // 6
    Bits({8, 15}),                                           // 7
    Bits({15}),                                              // 8
    Bits({0, 15}),                                           // 9
    Bits({5, 7, 15, 22}),                                    // 10
    Range(0, 2) | Bits({4, 5, 10, 14, 15, 23}),              // 11
    Bits({0, 15}),                                           // 12
    Bits({0, 12, 23, 25}),                                   // 13
    Bits({0, 3, 15, 23}),                                    // 14
};

std::array<std::uint32_t, 15>& NeverTable()
{
    // The copy starts from the constant table at first use and keeps later changes until
    // ResetNeverOptions.
    static std::array<std::uint32_t, 15> table = kBuiltInNever;
    return table;
}

}  // namespace

tExWinState::tExWinState() { Buttons[4].ImageIndex = 1; }

std::uint32_t tExWinState::GetVisibleControls() const
{
    return m_unrestricted ? Controls : Controls & ~HiddenControls;
}

bool tExWinState::IsControlVisible(int n) const
{
    // The range test comes first because shifting a 32-bit value by 32 or more, or by a negative
    // count, is undefined.
    return n >= 0 && n < 32 && (GetVisibleControls() >> n) & 1u;
}

namespace ExerciseBase {

void SetBitInSet(std::uint32_t& set, int n, bool value)
{
    if (n < 0 || n > 31)
        return;
    if (value)
        set |= 1u << n;
    else
        set &= ~(1u << n);
}

std::uint32_t AlwaysOnOptions(int exercise)
{
    return exercise >= 1 && exercise <= 14 ? kAlwaysOn[static_cast<std::size_t>(exercise)] : 0;
}

std::uint32_t NeverOptions(int exercise)
{
    return exercise >= 1 && exercise <= 14 ? NeverTable()[static_cast<std::size_t>(exercise)] : 0;
}

void UpdateMelodyDatabaseFlag(int exercise, const tExSetupBase* setup)
{
    if (exercise < 1 || exercise > 14)
        return;
    // The const_cast only satisfies the parameter type of the cast helper; the setup is just read
    // here.
    auto* melody = DataAxs::AsMelodyExSetup(const_cast<tExSetupBase*>(setup));
    if (!melody)
        return;
    // The bit is written both ways, so a setup that stops using the database clears it again.
    SetBitInSet(NeverTable()[static_cast<std::size_t>(exercise)], kOptShowFirstTone, melody->QuestionSource == 0);
}

void ResetNeverOptions() { NeverTable() = kBuiltInNever; }

tButtonKey ControlButtonKey(int key, bool otherModifiers)
{
    switch (key) {
    // Tab and Down act even with other modifiers held; the remaining arrows need them released.
    case 9:
    case 40:
        return tButtonKey::CycleAnswerInput;
    case 37:
    case 38:
        return otherModifiers ? tButtonKey::None : tButtonKey::FocusLower;
    case 39:
        return otherModifiers ? tButtonKey::None : tButtonKey::FocusHigher;
    default:
        return tButtonKey::None;
    }
}

int ArrowTarget(int index, tButtonKey move, const std::function<bool(int)>& canFocus)
{
    // The search skips buttons that cannot take the focus and does not wrap. From index 1 going
    // higher, with 2 blocked and 3 free, the result is 3; from 4 it is -1.
    if (move == tButtonKey::FocusLower) {
        for (int i = index - 1; i >= 0; --i)
            if (canFocus(i))
                return i;
    } else if (move == tButtonKey::FocusHigher) {
        for (int i = index + 1; i <= 4; ++i)
            if (canFocus(i))
                return i;
    }
    return -1;
}

}  // namespace ExerciseBase
