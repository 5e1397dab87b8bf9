#pragma once

// The chord progression editor's rules: up to eight rows of a scale degree
// (twelve, lowered ones included) and a chord quality (twenty), a chord
// count of 0 or 2..8, the text of the progression and the voice that the
// Play button sounds. The rows mirror a chord-symbol voice after every
// change. No window; main thread only.

#include <array>
#include <memory>
#include <string>

#include "music/builtintones.h"
#include "music/chordvoices.h"
#include "music/voicelists.h"

namespace AkkProgSet {

constexpr int kRowCount = 8;
constexpr int kDegreeCount = 12;
constexpr int kQualityCount = 20;
// The twelve degree texts, item d the degree d semitones above the tonic.
extern const std::array<const char*, kDegreeCount> kDegreeNames;
// The track bar's position labels.
extern const std::array<const char*, kRowCount> kCountLabels;

struct tChordRow {
    int Step = 0;       // degree item, -1 when nothing is selected
    int Quality = 0;    // quality item (quality - 1), -1 when nothing is selected
    bool Enabled = false;
};

class tAkkProgModel {
public:
    tAkkProgModel();
    ~tAkkProgModel();
    tAkkProgModel(const tAkkProgModel&) = delete;
    tAkkProgModel& operator=(const tAkkProgModel&) = delete;

    // The quality list's texts: the major and minor triads' names, then
    // chord suffixes 3..20.
    static std::array<std::string, kQualityCount> QualityNames();

    // Fills the voice and the rows from a definition (at most eight chords).
    void Load(const tChordDefinition& definition);
    // The definition with the voice's chords; the name and tone items beyond
    // the count stay as they were.
    tChordDefinition Store(const tChordDefinition& definition) const;

    // Track bar position 1..8: 1 no chords, else that many.
    void SetPosition(int position);
    void SetStep(int row, int step);
    void SetQuality(int row, int quality);

    int Position() const { return m_position; }
    const tChordRow& Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    const std::string& Text() const { return m_text; }
    bool CanPlay() const { return m_position >= 2; }
    tChordProgVoice& Voice() const { return *m_voice; }
    tCXChordProgVoiceList& VoiceList() const { return *m_list; }

private:
    void RowRule();
    void TextRule();
    void StoreRows();

    std::unique_ptr<tCXChordProgVoiceList> m_list;
    tChordProgVoice* m_voice = nullptr;   // owned by the list
    std::array<tChordRow, kRowCount> m_rows{};
    int m_position = 1;
    std::string m_text;
};

}  // namespace AkkProgSet
