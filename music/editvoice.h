#pragma once

// Edit voices: staff voices the user writes into, with an input cursor,
// insertion and replacement at the cursor, an undo history of the changes and
// the repair of incomplete tuplet groups. The rhythm edit voice keeps a fixed
// number of complete bars whose empty beats hold input rests (flag-word bit 5)
// that the user's notes replace. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "music/undo.h"
#include "music/voices.h"

class tCXEditVoice;

// Called on every added, extracted or deleted note of an edit voice.
using tEditVoiceChangeEvent = std::function<void(tCXEditVoice& voice, tCXNoteEx* note, tListNotification action)>;

// A cursor: before the note at index (gap) or on it.
struct tCursorPos {
    int index = 0;
    bool gap = true;
    bool operator==(const tCursorPos&) const = default;
};

constexpr int kEditUndoDepth = 100;

class tCXEditVoice : public tCXStaffVoice {
public:
    // The staff-voice constructors of the same shape; undo is on afterwards.
    explicit tCXEditVoice(bool ownsNotes, const std::string& name = {});
    tCXEditVoice(bool ownsNotes, int kind, bool visible, bool sorted, const std::string& name);
    static std::unique_ptr<tCXEditVoice> CreateOnStaff(bool ownsNotes, int kind, bool visible, bool sorted,
                                                       int staffIndex, bool chordGrouping, int stemMode,
                                                       int colourMark, const std::string& name);
    ~tCXEditVoice() override;

    const char* ClassName() const override { return "tCXEditVoice"; }

    void ResetDisplayDefaults() override;

    bool IsSequential() const { return m_sequential; }
    // On: cursor index 0, sorting off. Off: cursor at the end, sorting on.
    // The cursor is in a gap afterwards either way.
    virtual void SetSequential(bool on);

    std::uint8_t InputMask() const { return m_inputMask; }
    // Bit 7 of the mask decides whether the note-input mode drives that bit.
    void SetInputMask(std::uint8_t mask);
    bool InputMaskLinked() const { return m_inputMaskLink; }
    bool NoteInputMode() const { return m_noteInputMode; }
    void SetNoteInputMode(bool on);
    bool NoteByNoteCursor = false;   // the cursor skips the gaps
    bool ReadOnly = false;           // answer input may not change the voice
    bool KeepNotes = false;          // a chosen answer option is added, not put in place of the notes

    // Undo history (depth 100, made when undo is first switched on).
    bool UndoEnabled() const { return m_undoOn; }
    void SetUndoEnabled(bool on);
    const tUndoStack* UndoHistory() const { return m_undo.get(); }
    void ClearUndo();
    // Brackets one user action so that it is undone as one step.
    void BeginUndoSequence();
    void EndUndoSequence();
    // Records the command when undo is on; frees it otherwise.
    virtual void PushUndo(std::unique_ptr<tUndoCommand> command);
    // Undoes the newest command with one layout pass; false when undo is off
    // or nothing is recorded, else the command's result.
    virtual bool Undo();

    tCursorPos Cursor() const { return m_cursor; }
    int CursorIndex() const { return m_cursor.index; }
    bool CursorGap() const { return m_cursor.gap; }
    // The note at the cursor index; nullptr outside the voice.
    virtual tCXNoteEx* NoteAtCursor() const;
    // Valid: 0 <= index < count, or index == count in a gap. Only a valid
    // position is taken; returns validity.
    virtual bool SetCursorPos(tCursorPos pos);
    // SetCursorPos when the position differs from the cursor.
    virtual bool SetCursor(int index, bool gap);
    // Cursor (count, gap); returns the count.
    virtual int CursorToEnd();
    // Moves up to |n| steps (forward for n > 0); returns the signed number made.
    virtual int MoveCursor(int n);
    // One cursor step on pos; false when the step cannot be made.
    bool StepForward(tCursorPos& pos) const;
    bool StepBack(tCursorPos& pos) const;

    // Whether note may go in at the position; always true here.
    virtual bool CanInsert(int index, bool gap, const tCXNoteEx& note);
    // Inserts note at the cursor, or replaces the note the cursor is on. The
    // voice takes note over when it goes in (note is then empty); a refused
    // note stays with the caller. Returns the replaced note, which the caller
    // records or frees; nullptr when nothing was replaced, and always for a
    // voice that does not own its notes (the note stays with its owner).
    virtual std::unique_ptr<tCXNoteEx> InsertAtCursor(std::unique_ptr<tCXNoteEx>& note);
    // Completes tuplet groups with input rests and removes empty groups.
    virtual void RepairTuplets();

    void UpdateLayout() override;
    bool SortRange(int first, int last) override;
    void Clear() override;
    void CopyFrom(const tCXNoteExList* source) override;
    void DebugText(const std::string& name, std::string& text) const override;

    tEditVoiceChangeEvent ChangeEvent;

protected:
    void Notify(tCXNoteEx* note, tListNotification action) override;
    // The cursor as it is, without the checks of SetCursorPos.
    void StoreCursor(tCursorPos pos) { m_cursor = pos; }
    // The plain insertion at the cursor, with layout off; returns the
    // replaced note, owned by the caller when the voice owns its notes.
    tCXNoteEx* InsertAtCursorPlain(std::unique_ptr<tCXNoteEx>& note);
    std::unique_ptr<tCXNoteEx> AdoptReplaced(tCXNoteEx* replaced) const;

private:
    void DeleteWithdrawnPreselections(const tCXNoteEx* added);
    void CompleteTupletGroups();
    void RemoveEmptyTupletGroups();

    bool m_sequential = false;
    tCursorPos m_cursor;
    bool m_undoOn = false;
    std::unique_ptr<tUndoStack> m_undo;
    bool m_noteInputMode = true;
    std::uint8_t m_inputMask = 129;
    bool m_inputMaskLink = true;
    bool m_repairing = false;   // re-entry guard of RepairTuplets
};

// A rest that rhythm input inserts (flag-word bit 5).
bool IsInputRest(const tCXNoteEx& note);

class tCXEditRhythmVoice : public tCXEditVoice {
public:
    explicit tCXEditRhythmVoice(bool ownsNotes, const std::string& name = {});
    tCXEditRhythmVoice(bool ownsNotes, int kind, bool visible, bool sorted, const std::string& name);
    static std::unique_ptr<tCXEditRhythmVoice> CreateOnStaff(bool ownsNotes, int kind, bool visible, bool sorted,
                                                             int staffIndex, bool chordGrouping, int stemMode,
                                                             int colourMark, const std::string& name);

    const char* ClassName() const override { return "tCXEditRhythmVoice"; }

    void ResetDisplayDefaults() override;

    // -1 without a defined time signature.
    int RhythmBarCount() const { return m_barCount; }
    // With a time signature: max(n, 0) bars, filled with input rests, cursor
    // on the first note. Without one: -1.
    void SetBarCount(int n);
    bool ShowRests() const { return m_showRests; }
    // Hides or shows every input rest.
    void SetShowRests(bool on);

    // The bar filling: the tuplet repair, then every bar completed with input rests.
    void RepairTuplets() override;
    bool CanInsert(int index, bool gap, const tCXNoteEx& note) override;
    std::unique_ptr<tCXNoteEx> InsertAtCursor(std::unique_ptr<tCXNoteEx>& note) override;
    bool SetCursorPos(tCursorPos pos) override;
    void CopyFrom(const tCXNoteExList* source) override;

protected:
    void Notify(tCXNoteEx* note, tListNotification action) override;

private:
    void FillBars();
    int FreeRoomOfBar(int index) const;
    bool TupletMayGoIn(int index, bool gap, const tCXNoteEx& note) const;

    std::int32_t m_barCount = 0;
    bool m_showRests = true;
    bool m_filling = false;   // re-entry guard of the bar filling
};
