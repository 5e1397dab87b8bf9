#pragma once

// Tone names in the user's style: letters, fixed do, movable do, scale
// degrees or Roman numerals, with the chord, progression and key names built
// from them. Texts come from the language-text registry.

#include <cstdint>
#include <string>

#include "music/notes.h"

class tKey;

class tCXToneNaming {
public:
    // Styles: 0 and 1 letters, 2 fixed do, 3 movable do from the relative
    // major, 4 movable do from the tonic, 5 scale degrees, 6 Roman numerals.
    std::uint8_t Style = 0;
    // When set, a single flat is written "{b}" for the music-font text output.
    bool OptionFlag = false;

    // Empty for pitch -1; styles 3 to 6 name the interval above the key's tonic.
    std::string GetToneName(int pitch, tAccidentalType accidental, const tKey* key) const;
    std::string GetToneNameEx(int value, tAccidentalType accidental, int forcedStyle, const tKey* key) const;
    std::string GetAbsoluteToneName(int pitch, tAccidentalType accidental) const;
    std::string GetToneNameWithOctave(int pitch, tAccidentalType accidental, const tKey* key) const;
    std::string GetNoteNameWithOctave(int pitch, bool sharps) const;
    std::string FormatToneName(int style, int value, const tKey* key, tAccidentalType accidental) const;
    std::string GetLetterToneName(int pitch, tAccidentalType accidental) const;
    std::string GetFixedDoName(int pitch, tAccidentalType accidental) const;
    std::string GetMovableDoName(int interval, tAccidentalType accidental) const;
    std::string GetDegreeName(int interval, tAccidentalType accidental, const tKey* key) const;
    std::string GetRomanName(int interval) const;
    // Offset -2..2, sharp positive; other offsets give an empty text.
    std::string GetAccidentalSuffix(int offset) const;
    int IntervalFromReference(int pitch, const tKey* key, bool unbounded, bool compound) const;
    std::string GetChordDegreeName(const tToneItem& item) const;
    std::string GetProgressionText(const tToneItem* items, int count) const;
    std::string GetChordSymbolName(tCXNoteEx& note, const tKey* key) const;
    std::string GetKeyName(int signature, bool minor) const;
};

// The program-wide naming object (style 0 until a user logs in). Main thread.
tCXToneNaming& ToneNaming();
// Installs a fresh naming object for the scope, for tests.
class ScopedToneNaming {
public:
    ScopedToneNaming();
    ~ScopedToneNaming();
    ScopedToneNaming(const ScopedToneNaming&) = delete;
    ScopedToneNaming& operator=(const ScopedToneNaming&) = delete;
    tCXToneNaming& Naming() { return m_naming; }

private:
    tCXToneNaming m_naming;
    tCXToneNaming* m_previous;
};

namespace MusicDef {

// Suffix of a chord quality: empty for cqNone and cqMaj, language text 322
// for cqMi, the rest set from the chord names after a language load.
std::string ChordSuffix(int quality);
void SetChordSuffix(int quality, const std::string& text);
// Sets cqMb5 .. cq9 to the lower-case names of the built-in chords they stand for.
void UpdateChordSuffixes();
// Built-in chord index of a quality, -1 for cqNone.
int ChordForQuality(int quality);
void ResetChordSuffixes();   // back to the placeholders (for tests)

// Pitch class 0..11 of the major or minor tonic of a signature.
int KeyTonic(int signature, bool minor);

}  // namespace MusicDef

namespace NoteDef {
std::string NoteValueName(int noteValue);   // 0..7
std::string WholeToneSizeName(int index);   // 0..4
std::string PlayChoiceName(int choice);     // tPlayChoice
}  // namespace NoteDef
