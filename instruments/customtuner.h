#pragma once

// The rules of the custom string tuning dialog: eight rows of an open note
// each (shown while below the string count, ascending, 24..84), the string
// count 3..8, the octave check, what a note click does to its neighbours'
// limits and the labels, playing a row or all strings, and what OK writes
// into the profile. The dialog is instruments/ui/customtuner.h. Hooks let
// the exercise layer stop the question and load the button glyphs, as the
// instruments lie below the exercises. Main thread only.

#include <array>
#include <functional>
#include <string>
#include <vector>

class tCXCustomStringProfile;
class tCXProfile;

namespace ScrGuitarTuner {

constexpr int kRowCount = 8;
constexpr int kLowestNote = 24;
constexpr int kHighestNote = 84;
constexpr int kFewestStrings = 3;
constexpr int kMostStrings = 8;

// Set by the exercise layer: stops the current exercise's question (by the
// user, not finished, player stopped); nothing when no exercise is current.
std::function<void()>& StopQuestionHook();
// Set by the exercise layer: loads the kernel's button glyphs. Called while
// the dialog is created; an exception from it fails the creation.
std::function<void()>& LoadButtonGlyphsHook();

}  // namespace ScrGuitarTuner

struct tTunerRow {
    int Position = ScrGuitarTuner::kLowestNote;
    int Minimum = ScrGuitarTuner::kLowestNote;
    int Maximum = ScrGuitarTuner::kHighestNote;
    bool Visible = false;
    std::string Label = "C2";
};

class tGuitarCustomTunerRows {
public:
    // Notes, positions and checks of the profile (steps 3 to 6 of showing).
    void Load(const tCXCustomStringProfile& profile);
    // OK: transposition, string count and the open notes.
    void Store(tCXCustomStringProfile& profile) const;

    int StringCount() const { return m_stringCount; }
    // Clamped to 3..8; the rows follow.
    void SetStringCount(int count);
    // Ascending notes, visible rows, every label from its position.
    void UpdateRows();
    // Row k's up-down went to value: the neighbours' limits, the labels and
    // the stored notes follow; the note sounds.
    void NoteClicked(int row, int value);

    const tTunerRow& Row(int k) const { return m_rows[static_cast<std::size_t>(k)]; }
    int Note(int k) const { return m_notes[static_cast<std::size_t>(k)]; }
    bool OctaveHigher = false;

    // The row's position, or every stored note from string 0, through the
    // MIDI player with the current string instrument's sound.
    void PlayRow(int row) const;
    void PlayAll() const;
    // The sound: the current string instrument, else the profile loaded last.
    tCXProfile* Sound() const;

private:
    void RefreshLabels(int clicked, int value);
    static int Clamp(const tTunerRow& row, int value);

    std::array<tTunerRow, ScrGuitarTuner::kRowCount> m_rows{};
    std::array<int, ScrGuitarTuner::kRowCount> m_notes{};
    int m_stringCount = 6;
    tCXCustomStringProfile* m_profile = nullptr;
};
