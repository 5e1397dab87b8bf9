/*
 * Converts between stored setting values, menu entries, timer intervals and drawing positions, by
 * pure functions that keep no state. The metronome's state travels in one packed integer, which
 * MetronomeTag builds and ReadMetronomeTag unpacks for MetronomeSlots.
 */
#include "shell/optionsetters.h"

#include "core/programsettings.h"

namespace OptionSetters {

int ChooseEntry(std::span<const int> tags, int value)
{
    if (tags.empty())
        return -1;
    // Relies on ascending tags. With kAutoNewDelays, 4 selects index 4 (tag 5) and 99 the last,
    // index 10.
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i] >= value)
            return static_cast<int>(i);
    return static_cast<int>(tags.size()) - 1;
}

int EntryOrFirst(int index, int count)
{
    return index >= 0 && index < count ? index : 0;
}

// The extra millisecond keeps the interval above zero for 0 seconds.
int DelayInterval(int seconds) { return seconds * 1000 + 1; }

std::size_t ToneNamingByte(int exercise)
{
    switch (exercise) {
    case 8: return kPsToneNamingScales;
    case 9:
    case 12:
    case 13:
    case 14: return kPsToneNamingMelodies;
    case 10: return kPsToneNamingProgressions;
    default: return kPsToneNamingStyle;
    }
}

std::size_t NoteIdentificationByte(int exercise)
{
    return kPsAreaDisplayOption + static_cast<std::size_t>(exercise);
}

tAutoNew AutoNewFromTag(int tag)
{
    switch (tag) {
    case 1: return {true, true, false};
    case 2: return {true, false, false};
    // Here ifCorrect is only a filler, since keepIfCorrect tells the caller not to store it.
    default: return {false, false, true};
    }
}

int AutoNewEntry(bool on, bool ifCorrect)
{
    return on ? (ifCorrect ? 1 : 2) : 0;
}

int ShownArticulation(int value, bool sustainedAllowed)
{
    if (value == 4 || (value == 1 && !sustainedAllowed))
        return 2;
    return value >= 1 && value <= 3 ? value : 1;
}

std::intptr_t MetronomeTag(int beat, int beats, std::intptr_t previous)
{
    // Beats must fit in 8 bits or they spill into the beat. Beat 2 of 4 after an odd tag gives
    // 131072 + 1024 + 0 = 132096.
    return static_cast<std::intptr_t>(beat) * 65536 + static_cast<std::intptr_t>(beats) * 256 + ((previous & 1) ^ 1);
}

tMetronomeBeat ReadMetronomeTag(std::intptr_t tag, bool stopped)
{
    if (stopped)
        return {0, 0, 2};
    const int beat = static_cast<int>(tag >> 16);
    const int beats = static_cast<int>((tag >> 8) & 0xFF);
    return {beat, beats, beat != 0 ? static_cast<int>(tag & 0xFF) : 2};
}

std::vector<tMetronomeSlot> MetronomeSlots(int width, int height, const tMetronomeBeat& b)
{
    std::vector<tMetronomeSlot> slots;
    // Also guards the division below.
    if (b.beats <= 0)
        return slots;
    const int m = b.beats < 3 ? 6 : 3;
    // Width 100 with 4 beats gives m 3 and d 23, so slot 1 spans 4 to 26 and slot 2 starts at 27.
    const int d = (width - 2 * m) / b.beats;
    for (int i = 1; i <= b.beats; ++i) {
        tSlotFill fill = tSlotFill::White;
        if (b.beat == 0)
            fill = tSlotFill::Silver;
        else if (i == 1 && b.beat == 1)
            fill = tSlotFill::Orange;
        else if (i == b.beat)
            fill = tSlotFill::Gold;
        slots.push_back({d * (i - 1) + m - 1 + (d > 6 ? 2 : 0), height - 10, d * i + m, height - 2, fill});
    }
    return slots;
}

tProgressColour ProgressColour(int percent, int passLevel, int upgradeLevel)
{
    if (percent >= upgradeLevel)
        return tProgressColour::Green;
    return percent >= passLevel ? tProgressColour::Orange : tProgressColour::Red;
}

// Multiplies before dividing to keep integer precision: width 104 at 50 percent gives 52.
int ProgressSplit(int width, int percent) { return (width - 4) * percent / 100 + 2; }

}  // namespace OptionSetters
