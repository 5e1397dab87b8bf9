#pragma once

// The order in which the tones of a chord or interval question are played,
// and the records in which the clap pad and the microphone deliver input.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "music/labels.h"
#include "music/objlist.h"

enum tPlayChoice : std::uint8_t { pcHarmonic, pcAscending, pcDescending, pcRandom };

class tPlayType {
public:
    explicit tPlayType(tPlayChoice choice = pcHarmonic, std::uint8_t option1 = 0, std::uint8_t option2 = 0,
                       std::uint8_t option3 = 4);
    virtual ~tPlayType() = default;

    // pcRandom draws a new order that stays until the next random choice.
    void SetPlayChoice(tPlayChoice choice);
    tPlayChoice PlayChoice() const { return m_choice; }
    // Copies the choice (a random one draws its own order) and the options.
    void Assign(const tPlayType* source);
    // count tone indexes in playing order.
    std::vector<std::uint8_t> GetPlayOrder(int count) const;
    std::vector<std::uint8_t> GetRandomOrder(int count) const;
    static std::vector<std::uint8_t> GetIdentityOrder(int count);
    void ShuffleOrder();
    const std::vector<std::uint8_t>& StoredOrder() const { return m_order; }

    // Handed to the player as they are.
    std::array<std::uint8_t, 3> Options{};

private:
    tPlayChoice m_choice = pcHarmonic;
    std::vector<std::uint8_t> m_order;   // a permutation of 0..11 once drawn
};

// One clap or tap; times in milliseconds on the time base of the note start times.
class tClap {
public:
    std::int32_t Time = 0;
    std::int32_t ReleaseTime = 0;
    std::int32_t NoteIndex = -1;          // note the tap falls in
    std::int32_t ReleaseNoteIndex = -1;   // note the release falls in, -1 until released
    std::int32_t MatchedNote = -1;        // set by the scoring
    std::uint8_t OnsetMark = 0;           // 3 matched in time, 4 not
    std::uint8_t ReleaseMark = 0;         // 3 released in time, 4 not
    std::array<std::uint8_t, 16> Extra{};
    // Where the staff draws the tap (sheet pixels): the first rectangle, and
    // the second for a tap that goes on to the next line (empty otherwise).
    tLabelRect Rect1;
    tLabelRect Rect2;
    std::int32_t StartX = 0;
    std::int32_t EndX = 0;
};

class tListOfClaps : public tObjectList<tClap> {
public:
    tClap* GetClap(int index) const { return Item(index); }
    tClap* LastClap() const { return Last(); }
};

// One analysed block of microphone input.
class tPitchItem {
public:
    std::unique_ptr<tPitchItem> Clone() const { return std::make_unique<tPitchItem>(*this); }

    std::int32_t StartTime = 0;
    std::int32_t EndTime = 0;       // 0 when made
    std::int32_t FrameValue1 = 0;
    std::int32_t FrameValue2 = 0;
    std::int16_t Pitch = 0;         // 0 or less: no tone
    std::int16_t Cents = 0;         // 0 when there is no tone
    std::array<std::uint8_t, 512> Samples{};
};

class tListOfPitch : public tObjectList<tPitchItem> {
public:
    explicit tListOfPitch(bool ownsObjects = true) : tObjectList<tPitchItem>(ownsObjects) {}
    tPitchItem* GetPitchItem(int index) const { return Item(index); }
    tPitchItem* LastPitchItem() const { return Last(); }
};
