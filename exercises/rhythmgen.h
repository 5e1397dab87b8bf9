#pragma once

// The rhythm generator: random rhythms of a number of bars from the note
// values, tuplets, rests, figures and time signatures a rhythm setup allows.
// It builds a list of items (one or more notes placed as a unit) and fills
// the bars item by item among those that fit at each position. Main thread.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "setups/setuprecords.h"
#include "exercises/generators.h"

class tTimeSignature;
class tCXNoteEx;

// Generator consistency messages: each text is shown at most once between
// two Reset calls, so a fault that repeats per note or cell gives one box.
class tGeneratorNotices {
public:
    void Reset() { m_shown.clear(); }
    void Show(const std::string& text);

private:
    std::set<std::string> m_shown;
};

namespace VoiceGenerators {
// The note values (bit v) that the enabled figure groups of eight flag bytes use.
std::uint8_t FlagStringToPatternSet(const std::uint8_t* flags);
// Installs FlagStringToPatternSet for the setup descriptions.
void InstallPatternSetFunction();
}  // namespace VoiceGenerators

class tVGRhythmGenerator : public tBasicVoiceGenerator {
public:
    static constexpr int kMaxItems = 200;
    static constexpr int kMaxFillLengths = 13;
    static constexpr int kMaxCandidates = 200;

    // One note of an item.
    struct tSlot {
        std::uint8_t value = 0;      // 1 32nd .. 6 whole
        std::uint8_t modifier = 0;   // 0 plain, 1 dotted, 2..4 tuplets
        bool rest = false;
    };

    void SetSetup(tExSetupBase* setup) override;
    // Writes a new rhythm; false (voice untouched) without items or time signatures.
    bool Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list) override { return GenerateRhythm(voice, list); }
    int GetTempo() const override;
    virtual int GetBarCount() const { return m_barCount > 0 ? m_barCount : 1; }
    // Shortest note value among the items' notes; 6 before any item.
    virtual int GetShortestNoteValue() const { return m_shortest; }

    // Rebuilds items, sets, fill lengths and time signatures from a rhythm record.
    void SetupRhythmItems(const tRhythmRecord& record);
    [[nodiscard]] bool GenerateRhythm(tCXStaffVoice& voice, tCXVoiceListStaff& list);

    // A note value 1..6 the rhythm must end on (the melody maker sets it); 0 none.
    std::uint8_t FinalNoteValue = 0;

    int ItemCount() const { return static_cast<int>(m_itemLengths.size()); }
    int ItemLength(int item) const { return m_itemLengths[static_cast<std::size_t>(item)]; }
    const std::vector<int>& FillLengths() const { return m_fillLengths; }
    const std::vector<int>& TimeSignatures() const { return m_timeSignatures; }
    bool Ties() const { return m_ties; }

    // Plain duration of a note value and modifier (the dotted 32nd is 1).
    static int TableLength(int value, int modifier);

private:
    struct tPlace;   // the state of one generation run

    bool StartItem();
    void AddNote(int value, int modifier, bool rest);
    void BuildItems(const tRhythmRecord& record);
    void BuildFillLengths();
    bool CanFill(int ticks, int barLength) const;
    bool RestAllowed(const tPlace& place, int value, const tTimeSignature& signature) const;
    void CollectCandidates(const tPlace& place, const tTimeSignature& signature, std::vector<int>& main,
                           std::vector<int>& alternative);
    void Offer(std::vector<int>& list, int item, int weight, bool main);
    void AppendItem(tPlace& place, int item, tCXStaffVoice& voice, const tTimeSignature& signature);
    int Weight(int item, bool aligned) const;

    std::vector<tSlot> m_slots;
    std::vector<int> m_firstSlot;       // per item; the next item's first slot ends it
    std::vector<int> m_itemLengths;
    std::vector<bool> m_syncopation;    // per item: made from the eighth-quarter-eighth figure
    std::array<std::uint8_t, 5> m_noteSets{};
    std::array<std::uint8_t, 5> m_restSets{};
    std::vector<int> m_fillLengths;
    std::vector<int> m_timeSignatures;
    std::uint8_t m_shortest = 6;
    bool m_ties = false;
    std::uint8_t m_swing = 0;
    int m_barCount = 1;
    bool m_itemOpen = false;
    tGeneratorNotices m_notices;
};
