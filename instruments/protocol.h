#pragma once

// The instrument message protocol: the codes instruments and managers send
// each other, the client call-back codes, the tone-insertion modes and the
// object a message carries. Main thread only.

#include <cstdint>

class tCXNoteEx;
class tCXAccidental;
class tCXMultiChoiceOption;
class tListOfPitch;

// Message codes (instrument to manager, and manager broadcasts).
constexpr std::uint8_t imToneCreated = 0;
constexpr std::uint8_t imToneRemoved = 1;
constexpr std::uint8_t imToneChanged = 2;
constexpr std::uint8_t imToneLeaving = 3;
constexpr std::uint8_t imTonePlayed = 4;          // the note is handed over to the manager
constexpr std::uint8_t imPress = 5;
constexpr std::uint8_t imRelease = 6;
constexpr std::uint8_t imNoteClicked = 7;
constexpr std::uint8_t imHoverNoteChanged = 8;
constexpr std::uint8_t imLimitedPress = 9;
constexpr std::uint8_t imLimitedRelease = 10;
constexpr std::uint8_t imChoiceSelected = 11;
constexpr std::uint8_t imToneReleased = 12;
constexpr std::uint8_t imNoteMarked = 13;
constexpr std::uint8_t imNoteUnmarked = 14;
constexpr std::uint8_t imDragToneStyleChanged = 15;
constexpr std::uint8_t imRepaint = 16;
constexpr std::uint8_t imManagerAttached = 17;
constexpr std::uint8_t imRegister = 18;
constexpr std::uint8_t imUnregister = 19;
constexpr std::uint8_t imCursorMoved = 20;        // also a query: data is a tInsertPosition
constexpr std::uint8_t imMouseAccidental = 21;
constexpr std::uint8_t imRightClick = 22;
constexpr std::uint8_t imChordQualityChanged = 23;   // also a query: data is a chord-quality byte
constexpr std::uint8_t imChordPlayed = 24;        // the note is handed over to the manager
constexpr std::uint8_t imAnswerChanged = 25;
constexpr std::uint8_t imInputRestart = 26;
constexpr std::uint8_t imChordReleased = 27;
constexpr std::uint8_t imTapDown = 28;
constexpr std::uint8_t imTapUp = 29;
constexpr std::uint8_t imChoicesChanged = 30;
constexpr std::uint8_t imSelectModeOn = 31;
constexpr std::uint8_t imSelectModeOff = 32;
constexpr std::uint8_t imCurrentNoteChanged = 33;
constexpr std::uint8_t imPitchDetected = 34;
constexpr std::uint8_t imPitchRangeChanged = 35;

// Codes with which a manager calls its client back (11 is not used).
constexpr std::uint8_t mcAttached = 0;
constexpr std::uint8_t mcDetached = 1;            // detached, replaced, or the manager is destroyed
constexpr std::uint8_t mcNoteInserted = 2;
constexpr std::uint8_t mcNoteReplaced = 3;        // replaced or removed
constexpr std::uint8_t mcAnswerRestarted = 4;
constexpr std::uint8_t mcUndone = 5;
constexpr std::uint8_t mcChordsChanged = 6;
constexpr std::uint8_t mcAnswerChanged = 7;
constexpr std::uint8_t mcExternalToneBegan = 8;
constexpr std::uint8_t mcExternalToneEnded = 9;
constexpr std::uint8_t mcTapAccepted = 10;
constexpr std::uint8_t mcTakeFromMicrophone = 12;
constexpr std::uint8_t mcTakeFromInstrument = 13;
constexpr std::uint8_t mcTakeEnded = 14;

// How a released tone enters an edit voice.
enum tToneInsertion : std::uint8_t { tiNone = 0, tiToggleOne = 1, tiToggleTwo = 2, tiUnlimited = 3 };

// Data of query 20: where a staff click wants the input cursor.
struct tInsertPosition {
    std::int32_t NoteIndex = 0;
    std::uint8_t After = 0;        // 1: after the note
    std::int32_t VoiceIdent = -1;  // the chord voice a chord-progression click names, -1 none
    std::int32_t StaffIndex = -1;  // the staff a staff click hit, -1 none
    std::int32_t BarIndex = -1;    // the bar a staff click hit, -1 none
};

// The object of a message: none, or one borrowed pointer of a known kind.
// The receiver never owns it (codes 4 and 24 hand their note over separately).
class tImObject {
public:
    enum class tKind : std::uint8_t { None, Note, Accidental, Option, PitchList };

    tImObject() = default;
    tImObject(tCXNoteEx* note) : m_kind(note ? tKind::Note : tKind::None), m_ptr(note) {}
    tImObject(tCXAccidental* accidental) : m_kind(accidental ? tKind::Accidental : tKind::None), m_ptr(accidental) {}
    tImObject(tCXMultiChoiceOption* option) : m_kind(option ? tKind::Option : tKind::None), m_ptr(option) {}
    tImObject(tListOfPitch* pitches) : m_kind(pitches ? tKind::PitchList : tKind::None), m_ptr(pitches) {}

    tKind Kind() const { return m_kind; }
    bool IsNone() const { return m_kind == tKind::None; }
    // nullptr when the object is of another kind.
    tCXNoteEx* Note() const { return m_kind == tKind::Note ? static_cast<tCXNoteEx*>(m_ptr) : nullptr; }
    tCXAccidental* Accidental() const
    {
        return m_kind == tKind::Accidental ? static_cast<tCXAccidental*>(m_ptr) : nullptr;
    }
    tCXMultiChoiceOption* Option() const
    {
        return m_kind == tKind::Option ? static_cast<tCXMultiChoiceOption*>(m_ptr) : nullptr;
    }
    tListOfPitch* PitchList() const { return m_kind == tKind::PitchList ? static_cast<tListOfPitch*>(m_ptr) : nullptr; }
    bool operator==(const tImObject&) const = default;

private:
    tKind m_kind = tKind::None;
    void* m_ptr = nullptr;
};
