#pragma once

// The rhythm option page's rules: which time signatures and rhythm elements
// (notes, rests, tuplets, dotted values, patterns) a generated rhythm may
// use, bars, tempo, swing, ties, scoring, corrections and the source of the
// questions, loaded from and stored into a rhythm setup. Every control's
// state (down, enabled, visible) lives here; the page only shows it. No
// window; main thread only.

#include <algorithm>
#include <array>
#include <cstdint>

#include "setups/exsetups.h"
#include "music/rhythm.h"

namespace RhythmPage {

using Rytme::kElementCount;
using Rytme::kTimeSignaturePresetCount;
using Rytme::tElementSet;
using Rytme::tTimeSignatureSet;

// Where an element sits in the record: byte offset and bit (bit -1: the
// whole byte is the flag, for patterns).
struct tElementPlace {
    int Offset = 0;
    int Bit = 0;
};
tElementPlace ElementPlace(int element);   // 1..50
bool IsRestElement(int element);
// The note element whose tuplet rest this is; 0 for other elements.
int TupletNoteOfRest(int element);

// What an element button pictures: Count notes (or one rest) of Value
// (1 thirty-second .. 6 whole), dotted, with a tuplet number above (0 none);
// Beamed joins the notes. The eighth-quarter-eighth pattern is Special.
struct tElementFigure {
    int Count = 1;
    int Value = 4;
    bool Rest = false;
    bool Dotted = false;
    int Tuplet = 0;
    bool Beamed = false;
    bool Special = false;
    bool operator==(const tElementFigure&) const = default;
};
tElementFigure ElementFigure(int element);   // 1..50
// The written metre of a time-signature preset (1..14); {0, 0} outside.
struct tMetre {
    int Numerator = 0;
    int Denominator = 0;
    bool operator==(const tMetre&) const = default;
};
tMetre PresetMetre(int preset);

struct tButton {
    bool Down = false;
    bool Enabled = true;
};

class tRytmePageModel {
public:
    // Loads the page; teacher: whether the logged-in user has teacher rights.
    void Load(const tRhythmExSetupV6& setup, bool teacher);
    void Store(tRhythmExSetupV6& setup) const;

    // The user's clicks: the rules of the page run after each.
    void ClickElement(int element);
    void ClickTimeSignature(int preset);
    void SetSwing(bool eighths, bool sixteenths);
    void SetSongSource(bool songs) { m_songSource = songs; }
    void SetBars(int bars) { m_bars = std::clamp(bars, 1, m_barsMax); }
    void SetTempo(int tempo) { m_tempo = std::clamp(tempo, 30, 300); }
    void SetCorrections(int n) { m_corrections = std::clamp(n, 1, 5); }
    void SetTies(bool on) { if (m_tiesEnabled) m_ties = on; }
    void SetForcePercussion(bool on) { if (m_percussionEnabled) m_forcePercussion = on; }
    void SetEvaluation(int index) { m_evaluation = std::clamp(index, 0, 2); }
    void SetRandomOrder(bool on) { m_random = on; }
    tWindowOptionBlock& ControlBlockCopy() { return m_controlBlock; }

    const tButton& Element(int element) const { return m_elements[static_cast<std::size_t>(element)]; }
    const tButton& TimeSignature(int preset) const { return m_timeSignatures[static_cast<std::size_t>(preset)]; }
    tElementSet PressedElements() const;
    tTimeSignatureSet PressedTimeSignatures() const;
    bool SongSource() const { return m_songSource; }
    bool PermissionsVisible() const { return m_permissionsVisible; }
    int Bars() const { return m_bars; }
    int BarsMax() const { return m_barsMax; }
    bool CorrectionsVisible() const { return m_correctionsVisible; }
    bool EvaluationVisible() const { return m_evaluationVisible; }
    bool Ties() const { return m_ties; }
    bool TiesEnabled() const { return m_tiesEnabled; }
    int Tempo() const { return m_tempo; }
    int Corrections() const { return m_corrections; }
    int Evaluation() const { return m_evaluation; }
    bool Swing8() const { return m_swing8; }
    bool Swing16() const { return m_swing16; }
    bool ForcePercussion() const { return m_forcePercussion; }
    bool ForcePercussionEnabled() const { return m_percussionEnabled; }
    // The percussion box shows only on the song-list page.
    bool ForcePercussionVisible() const { return m_songSource; }

private:
    void TimeSignatureRule();
    void ElementRule(int clicked);
    void SwingRule();

    int m_exercise = 4;
    std::array<tButton, kElementCount + 1> m_elements{};                 // 1..50
    std::array<tButton, kTimeSignaturePresetCount + 1> m_timeSignatures{};   // 1..14
    tWindowOptionBlock m_controlBlock{};
    int m_bars = 1;
    int m_barsMax = 12;
    int m_tempo = 90;
    int m_corrections = 2;
    int m_evaluation = 1;
    bool m_correctionsVisible = false;
    bool m_evaluationVisible = true;
    bool m_ties = false;
    bool m_tiesEnabled = true;
    bool m_forcePercussion = false;
    bool m_percussionEnabled = true;
    bool m_swing8 = false;
    bool m_swing16 = false;
    bool m_random = false;
    bool m_songSource = false;
    bool m_permissionsVisible = false;
};

}  // namespace RhythmPage
