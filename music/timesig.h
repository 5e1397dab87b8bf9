#pragma once

// Time signatures: one of sixteen presets, with the bar, beat and beat-group
// arithmetic the voices, the rhythm generator, the metronome and the player use.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "music/objlist.h"

struct tTimeSignatureGroup {
    std::uint8_t units = 0;       // beat units in the group
    std::uint8_t subgroups = 0;   // equal parts the group divides into
    std::int32_t ticks = 0;
    bool operator==(const tTimeSignatureGroup&) const = default;
};

constexpr int kMaxTimeSignatureGroups = 5;
constexpr int kTimeSignaturePresetCount = 16;
constexpr int kPlayStyleTickCount = 33;

// One preset of the fixed table.
struct tTimeSignatureRecord {
    std::uint8_t numerator;
    std::uint8_t denominator;     // 1, 2, 4 or 8
    std::uint8_t groupCount;      // groups given, 1..5
    std::array<tTimeSignatureGroup, kMaxTimeSignatureGroups> groups;
    std::int32_t barTicks;
    std::int32_t beatTicks;
    std::uint8_t metreKind;       // 0 simple, 1 compound, 2 the whole-bar 2/2
    std::array<std::uint16_t, kPlayStyleTickCount> playTicks;   // read by the player's patterns
};

class tTimeSignature {
public:
    tTimeSignature() = default;
    virtual ~tTimeSignature() = default;

    virtual void AssignSignature(const tTimeSignature* source);
    // Presets 0..15; other numbers are taken as 0 (no time signature).
    void SetPreset(int number);
    int Preset() const { return m_preset; }
    int Numerator() const { return m_numerator; }
    int BeatUnit() const { return m_beatUnit; }
    int GroupCount() const { return m_groupCount; }
    const tTimeSignatureRecord& Record() const;

    // Lengths are -1 without a preset.
    int BeatTicks() const;
    int BarTicks() const;
    double BarDurationMs(double tempo) const;
    int BarIndexAt(int ticks) const;
    int BeatDenominator() const;
    int GroupTicks(int index) const;     // 0 outside the groups
    tTimeSignatureGroup GetGroup(int index) const;
    int GroupTicksAt(int ticks) const;
    int TicksToBarEnd(int ticks) const;
    int TicksToGroupEnd(int ticks) const;
    bool IsBarStart(int ticks) const;
    bool IsBeatStart(int ticks) const;
    bool IsGroupStart(int ticks) const;
    bool IsSubgroupStart(int ticks) const;
    // Whether a partial beam between start and end points forward.
    bool IsSubdivisionStart(int start, int end) const;
    bool IsEvenMetre() const;
    bool IsFirstBeatOfBar(int beat) const;
    bool IsLastBeatOfBar(int beat) const;
    // Accent modes: 0 none, 1 first beat, 2 group starts, 3 every beat.
    int EffectiveAccentMode(int mode) const;
    bool IsAccentedBeat(int beat, int mode) const;

private:
    int GroupIndexAt(int position) const;   // the group IsGroupStart measures from

    std::uint8_t m_preset = 0;
    std::int32_t m_numerator = 0;
    std::uint8_t m_beatUnit = 0;            // note-value code
    std::int32_t m_groupCount = 0;
    std::array<tTimeSignatureGroup, kMaxTimeSignatureGroups> m_groups{};
};

class tTimeSignatureList : public tObjectList<tTimeSignature> {};

namespace MusicDef {

const tTimeSignatureRecord& TimeSignaturePreset(int number);   // 0 for numbers outside 0..15
int NoteValueForDenominator(int denominator);                  // 1 -> 6 .. 8 -> 3; 0 when none
int DenominatorForNoteValue(int code);                         // 1 -> 32 .. 6 -> 1; 0 when none
// First preset 1..14 with both values; 0 when none.
int FindTimeSignaturePreset(int numerator, int denominator);
// 0 for preset 0, else the 1-based display position; -1 when not listed.
int TimeSignatureListPosition(int preset);
std::string TimeSignatureText(const tTimeSignatureRecord& record);

struct tTimeSignatureListItem {
    std::string text;
    int preset;
};
// "-/-" first, then the fourteen presets in display order.
void FillTimeSignatureList(std::vector<tTimeSignatureListItem>& items);
// Presets 1..14 marked in the mask (bit n = preset n): "2/4, 3/4 & 4/4".
std::string TimeSignatureSetText(std::uint16_t mask);

}  // namespace MusicDef
