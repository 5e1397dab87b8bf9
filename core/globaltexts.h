#pragma once

// The program's shared display texts and lookup tables. Most tables start
// with built-in placeholders (many prefixed "x") until the interface language
// is loaded; the language loader hands each language text to
// AssignLanguageText, which stores it into the table entry it fills. Plain
// message texts (grades, the support page) live in the language-text
// registry. Main thread: the loader writes while windows read.

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace GlobalTexts {

struct tGlobalTextTables {
    tGlobalTextTables();   // the built-in placeholders

    std::array<std::string, 15> ExerciseNames;        // 0 the mixed area, 1..14 the exercise captions (set by the shell)
    std::array<std::string, 9> IntervalNames;         // interval menu captions, texts 3171..3179
    std::array<std::string, 4> RepeatLimitTexts;      // 0, 1, 2 repeats; [3] the format for other counts
    std::array<std::string, 13> ReferenceSongTitles;  // by interval, 0..12 semitones
    std::array<std::string, 4> TxtTable531;           // octave names
    std::array<std::string, 3> TxtTable525;           // chord-size names
    std::array<std::string, 3> TxtTable515;           // definition categories
    std::array<std::string, 3> TxtTable520;           // new-definition captions, ending in "..."
    std::array<std::string, 3> TxtTable366;           // voicing names
    std::array<std::string, 3> TxtTable362;           // progression voicing names
    std::array<std::string, 3> TxtTable1770;          // order modes
    std::array<std::string, 5> TxtTable1775;          // tone sets
    std::array<std::string, 14> TxtTable4381;         // exercise names of the lesson introduction
    std::array<std::string, 39> TxtTable5648;         // settings dialog texts, filled in reverse order
    std::array<std::string, 4> MidiEventColumnNames;  // MIDI event view; the settings dialog replaces 1..3
    std::array<std::string, 3> MidiEventKindNames;
    std::string CloudInfoPage;                        // the maker's page about the online service
};

// The process-wide tables.
tGlobalTextTables& Tables();

// Installs fresh tables (placeholders) for the object's lifetime; the previous
// ones return at scope exit. For tests.
class ScopedGlobalTexts {
public:
    ScopedGlobalTexts();
    ~ScopedGlobalTexts();
    ScopedGlobalTexts(const ScopedGlobalTexts&) = delete;
    ScopedGlobalTexts& operator=(const ScopedGlobalTexts&) = delete;
    tGlobalTextTables& Texts() { return *m_tables; }

private:
    std::unique_ptr<tGlobalTextTables> m_tables;
    tGlobalTextTables* m_previous;
};

// Stores language text `number` into the table entry it fills; false when no
// table owns the number (it is then only a message text of the registry).
bool AssignLanguageText(int number, std::string_view text);

// General MIDI program names, "0 - Piano 1" to "127 - Gun Shot"; empty outside 0..127.
const std::string& InstrumentName(int program);
// Drum-kit names by MIDI note (27..87); empty for other notes and for 84.
const std::string& PercussionName(int note);
// The support page's address (language text 5099).
const std::string& SupportPage();

// Decimal text, "+" in front of positive values.
std::string SignedNumberText(int value);
inline void SignedNumberText(int value, std::string& text) { text = SignedNumberText(value); }
// Grade text of a percentage score: grade text 255 below the pass mark, else
// 254..250 for 0-69, 70-79, 80-89, 90-99 and 100; scores outside 0..100 get
// a fixed joke text.
std::string ScoreToGradeText(int score, int passMark);
inline void ScoreToGradeText(int score, int passMark, std::string& text) { text = ScoreToGradeText(score, passMark); }
// Entries 0..2 of RepeatLimitTexts for n = 0..2, else entry 3 formatted with n.
std::string RepeatLimitText(int n);
inline void RepeatLimitText(int n, std::string& text) { text = RepeatLimitText(n); }

}   // namespace GlobalTexts
