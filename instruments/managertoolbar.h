#pragma once

// What an edit-voice manager uses of the note-entry toolbar: the allowed and
// selected note values, rest, group, tie and accidental choices, and the five
// call-backs through which the toolbar reports every choice. The toolbar
// itself implements it; tests use a fake. Main thread only.

#include <cstdint>
#include <functional>

struct tManagerToolbarCallbacks {
    std::function<void(int value)> NoteValue;    // 0 whole bar, 1 32nd .. 6 whole, 7 eraser
    std::function<void(int group)> Group;        // 0 plain, 1 dotted, 2 triplet, 3 quintuplet, 4 septuplet
    std::function<void(bool checked)> Rest;
    std::function<void(bool checked)> Tie;
    std::function<void(int semitones)> Accidental;   // 10 natural, else the negated accidental type
};

class IManagerToolbar {
public:
    virtual ~IManagerToolbar() = default;

    // Replaces the call-backs; owner names who installed them.
    virtual void InstallCallbacks(const void* owner, tManagerToolbarCallbacks callbacks) = 0;
    // Clears the call-backs when owner installed the current ones.
    virtual void RemoveCallbacks(const void* owner) = 0;

    // Selects N (or the previous allowed value) and calls the note-value call-back.
    virtual void SelectNoteValue(int value) = 0;
    virtual int SelectedNoteValue() const = 0;
    // Stores the mask, unchecks rest, tie and groups without call-backs.
    virtual void SetAllowedNoteValues(std::uint8_t mask) = 0;
    // The allowed mask after the checked group's and tie's restrictions.
    virtual std::uint8_t EffectiveMask() const = 0;
    // Steps down from value (0 wraps to 7) to a value of the effective mask;
    // callers only ask when that mask is not empty.
    virtual int PreviousAllowedNoteValue(int value) const = 0;
    virtual void SetGroup(int group) = 0;
    virtual void SetRest(bool checked) = 0;
    virtual void SetTie(bool checked) = 0;
    virtual void SetAccidentalsEnabled(bool enabled) = 0;
    // Checks the action of the accidental type (tAccidentalType, 0 none); no call-back.
    virtual void CheckAccidental(int type) = 0;
    virtual void SetWholeNoteGlyph(bool flag) = 0;
};
