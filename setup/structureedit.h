#pragma once

// The tone-structure editor's rules: a custom interval, chord or scale as
// notes of one edit voice (stacked into one chord except for scales), or a
// chord inversion chosen as a chord of the caller's chord list and an
// inversion number. The inversion builder, the octave-symmetry test and the
// scale-mode list are plain functions. No window; main thread only.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "music/builtintones.h"
#include "music/tonedata.h"
#include "music/voicelists.h"

namespace ChrdEdit {

// Definition kinds.
constexpr int kKindInversion = 4;
constexpr int kKindScale = 6;
constexpr int kChordIdLimit = 120;
constexpr int kScaleModeCount = 7;

// True when the tones divide the octave into equal steps (then every
// inversion sounds like the root position).
bool IsOctaveSymmetric(const tChordItem& chord);
// Inversion inv of a chord: its tones from inv on, then the lower ones an
// octave up, lowest first; byte 2 of the lowest holds id, of the second inv.
std::vector<tToneItem> InvertChord(const tChordItem& chord, int id, int inv);
// The seven entries of the scale-mode list: C major first, the church modes
// (three spaces in front) and A minor.
std::array<std::string, kScaleModeCount> ScaleModeEntries();

// The chords an inversion may be built from: identifiers 0..119 of a chord
// list with at least three tones, in ascending order.
struct tChordChoice {
    std::vector<int> Ids;
    std::array<int, kChordIdLimit> Position{};   // -1 for identifiers not offered
};
tChordChoice BuildChordChoice(const tToneDefinitionList& chords);

class tStructureEditModel {
public:
    tStructureEditModel();
    ~tStructureEditModel();
    tStructureEditModel(const tStructureEditModel&) = delete;
    tStructureEditModel& operator=(const tStructureEditModel&) = delete;

    // Starts a run on a definition. chords: the chord list the inversion
    // choice reads (the caller's working copy); may be nullptr for other kinds.
    void Load(const tChordDefinition& definition, int kind, int inputKind, bool nameEditable,
              const tToneDefinitionList* chords);
    // The definition as OK writes it: the name, up to 12 lowest notes,
    // tone items beyond the count as they were.
    tChordDefinition Store(const tChordDefinition& definition) const;

    // Chord entry k (0 the no-chord entry) and inversion item of the choice.
    void SelectChord(int entry);
    void SelectInversion(int item);

    tCXVoiceListEdit& VoiceList() const { return *m_list; }
    tCXEditVoice& Voice() const { return *m_voice; }
    int Kind() const { return m_kind; }
    int InputKind() const { return m_inputKind; }
    bool StructureEditable() const { return m_kind != kKindInversion; }
    std::string Name;   // the name field (for inversions the generated name)

    // Visibility and texts of the controls.
    bool NameVisible() const { return m_kind != kKindInversion && m_nameEditable; }
    bool NameLabelVisible() const { return m_nameEditable; }
    bool ChordChoiceVisible() const { return m_kind == kKindInversion; }
    bool ScaleModeVisible() const { return m_kind == kKindScale && !m_nameEditable; }
    bool ToolbarVisible() const { return StructureEditable(); }
    // The eraser, the whole note and the separator: only on the staff.
    bool StaffButtonsVisible() const { return m_inputKind == 3; }
    int InstrumentCaptionId() const { return m_kind == kKindScale ? 321 : 320; }

    const std::vector<std::string>& ChordEntries() const { return m_chordEntries; }
    int ChordEntry() const { return m_chordEntry; }
    const std::vector<std::string>& InversionItems() const { return m_inversionItems; }
    int Inversion() const { return m_inversion; }
    bool InversionEnabled() const { return m_inversionEnabled; }

private:
    void ChordChanged(bool fromChordList);
    void AppendTone(const tToneItem& item, bool endsChord);

    std::unique_ptr<tCXVoiceListEdit> m_list;
    tCXEditVoice* m_voice = nullptr;   // owned by the list
    const tToneDefinitionList* m_chords = nullptr;
    tChordChoice m_choice;
    int m_kind = 3;
    int m_inputKind = 3;
    bool m_nameEditable = true;
    std::vector<std::string> m_chordEntries;
    std::vector<std::string> m_inversionItems;
    int m_chordEntry = 0;
    int m_inversion = 0;
    bool m_inversionEnabled = false;
};

}  // namespace ChrdEdit
