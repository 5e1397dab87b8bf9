#pragma once

// Note lists, keys and the accidentals in force inside a bar. The key decides
// how every pitch is spelled: which letter and which accidental.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "music/notes.h"
#include "music/objlist.h"

// A list of notes; its creator decides whether it owns them.
class tCXNoteExList : public tObjectList<tCXNoteEx> {
public:
    explicit tCXNoteExList(bool ownsObjects = true) : tObjectList<tCXNoteEx>(ownsObjects) {}

    tCXNoteEx* FirstNote() const { return First(); }
    tCXNoteEx* LastNote() const { return Last(); }
    tCXNoteEx* GetNote(int index) const { return Item(index); }
    // Replaces the contents by copies of the source's notes; none empties the list.
    virtual void CopyFrom(const tCXNoteExList* source);
};

namespace MusicDef {
// Semitones above the tonic of major-scale degree d (0 = 0, 7 = 12, -1 = -1).
int MajorScaleSemitones(int degree);
// Pitch class 0..11 of the major tonic of a signature (-12..12 and beyond).
int MajorTonicPitchClass(int signature);
// Letter 0..6 of the major tonic of a signature.
int MajorTonicStep(int signature);
// Sharps (positive) or flats of the major key on a tonic pitch class.
int MajorKeySignature(int tonicPitchClass);
// Bit 0 = C .. bit 6 = B: the letters a signature -6..6 alters.
int AlteredStepMask(int signature);
}  // namespace MusicDef

class tKey {
public:
    explicit tKey(int signature);
    virtual ~tKey() = default;
    tKey(const tKey&) = delete;
    tKey& operator=(const tKey&) = delete;

    // Copies signature, mode offset, explicit and reference tonic; none does nothing.
    void CopyKeyFrom(const tKey* key);
    // -6..6; values beyond are brought back by 12. Rebuilds the reference tones.
    void SetSignature(int value);
    int Signature() const { return m_signature; }
    void SetModeOffset(int value);
    int ModeOffset() const { return m_modeOffset; }
    void SetModeDegree(int degree);           // 5 gives minor
    int GetModeDegree() const;                // 0 major, 5 minor
    void RecalcSignatureForMode(int shift);
    int GetMajorTonicPitchClass() const;
    int GetTonicPitchClass() const;
    int GetTonicStep() const;
    int GetTonicPitch() const;
    // Puts the reference tonic on the tonic class nearest pitch (or the
    // highest not above it) and rebuilds the reference tones.
    void SetTonicPitch(int pitch, bool atOrBelow);
    void SetTonicAtOrBelow(int pitch) { SetTonicPitch(pitch, true); }
    void SetExplicitTonic(int pitch) { m_explicitTonic = pitch; }
    int ExplicitTonic() const { return m_explicitTonic; }
    int ReferenceTonic() const { return m_referenceTonic; }

    int IntervalFromTonic(int pitch) const;
    int PitchDegree(int pitch) const;
    void AssignNoteDegree(tCXNoteEx& note) const;
    // Pitch and spelling of a degree; alteration is a tAccidentalType (10 none).
    tToneItem DegreeToPitch(int degree, int alteration) const;
    int GetAlteredStepMask() const;
    tAccidentalType GetKeyAccidentalAtStep(int step) const;
    tAccidentalType GetKeyAccidentalAtPitch(int pitch) const;
    tAccidentalType GetPreferredAccidental(int pitch) const;
    void SetPreferredAccidental(int pitch, tAccidentalType accidental);
    tAccidentalType ChromaticAccidental(int interval) const;
    tAccidentalType ChooseAccidental(int pitch) const;
    // Spells a note from its degree; with whiteKeysNatural white keys never
    // carry an accidental.
    void SpellNoteInKey(tCXNoteEx& note, bool whiteKeysNatural) const;
    void ShiftSpellingDegree(tCXNoteEx& note) const;
    std::uint16_t GetReferenceRange(std::uint16_t range) const;
    // 32 group 1, 33 group 2, 34 nothing, anything else group 0.
    void SelectReferenceTones(int code);
    bool IsMinorForNaming() const;
    std::string GetToneName(int pitch, tAccidentalType accidental, bool option) const;
    std::string GetToneNameEx(int pitch, tAccidentalType accidental, int style) const;

    const tCXNoteExList& ReferenceTones() const { return m_referenceTones; }
    const tCXNoteExList& SelectedReferenceTones() const { return m_selectedTones; }

    bool CompoundIntervals = false;
    std::uint8_t AccidentalPreference = 0;   // 0 flats, 1 sharps, 2 extensions, 3 mode, 4 custom
    std::int32_t PreferenceReferencePitch = 0;

private:
    void RebuildReferenceTones();
    int SpellingOffset(int letter, int pitch) const;

    std::int32_t m_signature;
    std::int32_t m_modeOffset = 0;             // 0..11
    std::int32_t m_explicitTonic = -1;
    std::int32_t m_referenceTonic = 60;
    std::optional<std::array<tAccidentalType, 24>> m_customTable;   // made on first write
    tCXNoteExList m_referenceTones{true};
    tCXNoteExList m_selectedTones{false};
};

// Accidentals in force in the current bar, one per letter position of 11 octaves.
class tCXCurrentAccidentals {
public:
    explicit tCXCurrentAccidentals(const tKey& key) { ResetToKey(key); }
    virtual ~tCXCurrentAccidentals() = default;

    void ResetToKey(const tKey& key);
    // Pitches outside 0..131 read none and are not stored.
    tAccidentalType GetAccidental(int pitch) const;
    void SetAccidental(int pitch, tAccidentalType accidental);
    static int Position(int pitch);   // (pitch div 12) x 7 + sharp-spelling letter

    static constexpr int kPositions = 77;

private:
    std::array<tAccidentalType, kPositions> m_accidentals{};
};
