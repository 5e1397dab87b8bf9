/*
 * Lets notes be put in or replaced at an input cursor, with changes recorded for undo and
 * incomplete tuplet groups padded with input rests. InsertAtCursor works through
 * InsertAtCursorPlain while layout is suspended; Notify then moves the cursor and calls
 * ChangeEvent. UpdateLayout runs the virtual RepairTuplets before the base layout, so in the
 * rhythm voice it also refills the bars. Bars are found through BarNumber, which Notify and the
 * replacing insertion set while layout is off. The repair itself changes the voice, so guard flags
 * keep it from starting again inside itself.
 */
#include "music/editvoice.h"

#include <utility>

namespace {

bool IsTuplet(const tCXNoteEx& note) { return note.GetTupletCount() > 1; }

// Input rest standing for a missing member of the note's tuplet group.
std::unique_ptr<tCXNoteEx> MakeTupletInputRest(const tCXNoteEx& model, int position)
{
    // Copying a member gives the rest the value and modifier of its group; just the rest state,
    // pitch and position are then overwritten.
    auto rest = tCXNoteEx::CreateCopy(model);
    rest->Rest = true;
    rest->SetPitch(-1);
    rest->SetFlag(kNoteFlagInputRest, true);
    rest->SetTupletPosition(position);
    return rest;
}

}  // namespace

bool IsInputRest(const tCXNoteEx& note) { return note.Rest && note.GetFlag(kNoteFlagInputRest); }

// ---- tCXEditVoice ----

tCXEditVoice::tCXEditVoice(bool ownsNotes, const std::string& name) : tCXStaffVoice(ownsNotes, name)
{
    // Virtual dispatch in a constructor stops at this class, so the call is qualified; the rhythm
    // voice runs its own reset from its own constructor afterwards.
    tCXEditVoice::ResetDisplayDefaults();
    SetUndoEnabled(true);
}

tCXEditVoice::tCXEditVoice(bool ownsNotes, int kind, bool visible, bool sorted, const std::string& name)
    : tCXStaffVoice(ownsNotes, kind, visible, sorted, name)
{
    tCXEditVoice::ResetDisplayDefaults();
    SetUndoEnabled(true);
}

std::unique_ptr<tCXEditVoice> tCXEditVoice::CreateOnStaff(bool ownsNotes, int kind, bool visible, bool sorted,
                                                          int staffIndex, bool chordGrouping, int stemMode,
                                                          int colourMark, const std::string& name)
{
    auto voice = std::make_unique<tCXEditVoice>(ownsNotes, kind, visible, sorted, name);
    voice->SetStaffIndex(staffIndex);
    voice->ChordGrouping = chordGrouping;
    voice->SetStemMode(stemMode);
    voice->ColourMark = static_cast<std::uint8_t>(colourMark);
    return voice;
}

tCXEditVoice::~tCXEditVoice()
{
    // The history goes first because its commands can refer to this voice, as those made in
    // SortRange and Clear do. Undo is then switched off, since the undo methods use the stack
    // unchecked while m_undoOn is set.
    m_undo.reset();
    m_undoOn = false;
    SetLayoutOn(false);
}

void tCXEditVoice::ResetDisplayDefaults()
{
    tCXStaffVoice::ResetDisplayDefaults();
    m_cursor = {0, true};
    // Written directly, not through SetNoteInputMode, which would clear bit 7 of a linked mask.
    m_noteInputMode = true;
    NoteByNoteCursor = false;
    SetInputMask(129);
    // Comes last and decides the cursor: in a voice that holds notes it moves from index 0 to the
    // gap after the last one.
    SetSequential(false);
}

void tCXEditVoice::SetSequential(bool on)
{
    m_sequential = on;
    if (on) {
        m_cursor.index = 0;
        SetSorted(false);
    } else {
        m_cursor.index = Count();
        SetSorted(true);
    }
    // With sequential off the index equals Count(), which is a valid position in a gap only.
    m_cursor.gap = true;
}

void tCXEditVoice::SetInputMask(std::uint8_t mask)
{
    m_inputMask = mask;
    // The link is stored apart from the mask because SetNoteInputMode clears bit 7 and must still
    // know later that it may set it again. Starting from 129, mode on gives 1 and mode off gives
    // 129 again.
    m_inputMaskLink = (mask & 0x80) != 0;
}

void tCXEditVoice::SetNoteInputMode(bool on)
{
    m_noteInputMode = on;
    if (m_inputMaskLink)
        m_inputMask = static_cast<std::uint8_t>(on ? (m_inputMask & 0x7F) : (m_inputMask | 0x80));
}

void tCXEditVoice::SetUndoEnabled(bool on)
{
    // Switching undo off keeps the stack, so earlier entries are there again when it comes back
    // on. Since the stack is made here on first use, m_undoOn implies that m_undo is set.
    if (on == m_undoOn)
        return;
    m_undoOn = on;
    if (on && !m_undo)
        m_undo = std::make_unique<tUndoStack>(kEditUndoDepth);
}

void tCXEditVoice::ClearUndo()
{
    // Tests the stack and not the switch, so a history kept while undo is off is cleared as well.
    if (m_undo)
        m_undo->Clear();
}

void tCXEditVoice::BeginUndoSequence()
{
    if (m_undoOn)
        m_undo->BeginSequence();
}

void tCXEditVoice::EndUndoSequence()
{
    if (m_undoOn)
        m_undo->EndSequence();
}

void tCXEditVoice::PushUndo(std::unique_ptr<tUndoCommand> command)
{
    if (m_undoOn && command)
        m_undo->Push(std::move(command));
}

bool tCXEditVoice::Undo()
{
    if (!m_undoOn || m_undo->IsEmpty())
        return false;
    // Lives until the command's result has been computed, so layout stays off for all the changes
    // the command makes.
    tLayoutSuspender suspend(*this);
    return m_undo->Undo();
}

tCXNoteEx* tCXEditVoice::NoteAtCursor() const
{
    return m_cursor.index >= 0 && m_cursor.index < Count() ? GetNote(m_cursor.index) : nullptr;
}

bool tCXEditVoice::SetCursorPos(tCursorPos pos)
{
    // In an empty voice just {0, gap} passes; {0, on the note} fails because there is no note to
    // be on.
    const bool valid = pos.index >= 0 && (pos.index < Count() || (pos.index == Count() && pos.gap));
    if (valid)
        m_cursor = pos;
    return valid;
}

bool tCXEditVoice::SetCursor(int index, bool gap)
{
    // An unchanged position counts as success without calling SetCursorPos, so an override's
    // adjustments do not run for it.
    if (index == m_cursor.index && gap == m_cursor.gap)
        return true;
    return SetCursorPos({index, gap});
}

int tCXEditVoice::CursorToEnd()
{
    // Bypasses the virtual SetCursorPos, which in the rhythm voice would turn the end position
    // into the last note.
    m_cursor = {Count(), true};
    return Count();
}

bool tCXEditVoice::StepForward(tCursorPos& pos) const
{
    if (NoteByNoteCursor) {
        if (pos.index >= Count() - 1)
            return false;
        pos = {pos.index + 1, false};
        return true;
    }
    // Each note has two stops, the gap before it and the note itself. With two notes the path is
    // gap 0, note 0, gap 1, note 1, gap 2, and the next step fails.
    if (pos.index >= Count())
        return false;
    if (pos.gap)
        pos.gap = false;
    else
        pos = {pos.index + 1, true};
    return true;
}

bool tCXEditVoice::StepBack(tCursorPos& pos) const
{
    if (NoteByNoteCursor) {
        if (pos.index <= 0)
            return false;
        pos = {pos.index - 1, false};
        return true;
    }
    // Gap 0 is the first stop. From note 1 the way back is gap 1, note 0, gap 0.
    if (pos.index <= 0 && pos.gap)
        return false;
    if (!pos.gap)
        pos.gap = true;
    else
        pos = {pos.index - 1, false};
    return true;
}

int tCXEditVoice::MoveCursor(int n)
{
    // The steps are made on a copy and handed to SetCursorPos once, so an override adjusts just
    // the final position. The result counts the steps on the copy: from note 1, n = -5 reaches gap
    // 0 after three steps and returns -3.
    tCursorPos pos = m_cursor;
    int made = 0;
    while (made < (n < 0 ? -n : n)) {
        if (!(n > 0 ? StepForward(pos) : StepBack(pos)))
            break;
        ++made;
    }
    if (made > 0)
        SetCursorPos(pos);
    return n < 0 ? -made : made;
}

bool tCXEditVoice::CanInsert(int index, bool gap, const tCXNoteEx& note) { return true; }

std::unique_ptr<tCXNoteEx> tCXEditVoice::InsertAtCursor(std::unique_ptr<tCXNoteEx>& note)
{
    return AdoptReplaced(InsertAtCursorPlain(note));
}

// Decides who may free the note taken out. Wrapping it in a unique_ptr is right only when the
// voice owns its notes; otherwise its owner would be left with a freed note.
std::unique_ptr<tCXNoteEx> tCXEditVoice::AdoptReplaced(tCXNoteEx* replaced) const
{
    if (!replaced || !OwnsObjects())
        return nullptr;
    // A borrowed note goes back to its owner, never to the caller.
    if (replaced == Borrowed())
        return nullptr;
    return std::unique_ptr<tCXNoteEx>(replaced);
}

tCXNoteEx* tCXEditVoice::InsertAtCursorPlain(std::unique_ptr<tCXNoteEx>& note)
{
    if (!note)
        return nullptr;
    // With layout off and the cursor on a note, Notify leaves the cursor alone. The extraction
    // below therefore does not shift it, and m_cursor.index still names the slot the new note has
    // to fill.
    tLayoutSuspender suspend(*this);
    tCXNoteEx* replaced = nullptr;
    if (!m_cursor.gap && NoteAtCursor())
        replaced = ExtractNote(NoteAtCursor());
    const int index = m_cursor.index;
    if (replaced) {
        // The new note takes over the replaced member's place, so position 2 of 3 stays 2. A
        // tuplet put in place of a note without a position opens a group at 1.
        note->SetTupletPosition(replaced->TupletPosition == -1 && IsTuplet(*note) ? 1 : replaced->TupletPosition);
    } else if (IsTuplet(*note)) {
        // A tuplet going into a gap continues the group before it while that has places left:
        // after position 1 of 3 it becomes 2, after position 3 of 3 it starts a new group at 1.
        const tCXNoteEx* previous = index > 0 && index <= Count() ? GetNote(index - 1) : nullptr;
        // A previous note without position (-1) counts as below the count, so
        // the new note then gets position 0.
        const bool continues = previous && previous->GetTupletCount() == note->GetTupletCount() &&
                               previous->TupletPosition < note->GetTupletCount();
        note->SetTupletPosition(continues ? previous->TupletPosition + 1 : 1);
    }
    InsertNote(index, note.release());
    return replaced;
}

void tCXEditVoice::RepairTuplets()
{
    if (m_repairing)
        return;
    m_repairing = true;
    {
        // The block ends the suspension while the guard is still set, so a layout pass started at
        // that point returns from the repair at once. Completion must precede removal, which steps
        // through groups by their full count.
        tLayoutSuspender suspend(*this);
        CompleteTupletGroups();
        RemoveEmptyTupletGroups();
    }
    m_repairing = false;
}

void tCXEditVoice::CompleteTupletGroups()
{
    // Fills a group forward one member at a time: each rest inserted behind a note is visited next
    // and adds its own successor. A lone position 1 of 3 gets a rest at 2, that rest gets one at
    // 3, and position 3 ends the chain.
    for (int i = 0; i < Count(); ++i) {
        tCXNoteEx* note = GetNote(i);
        const int count = note->GetTupletCount();
        if (count <= 1 || note->TupletPosition >= count)
            continue;
        if (i < Count() - 1 && note->TupletPosition == 2) {
            const tCXNoteEx* before = i > 0 ? GetNote(i - 1) : nullptr;
            if (!before || before->TupletPosition != 1 || before->Modifier != note->Modifier) {
                InsertNote(i, MakeTupletInputRest(*note, note->TupletPosition - 1));
                // The insertion pushed the note up by one; following it keeps i on the note for
                // the look at its successor.
                ++i;
            }
        }
        const tCXNoteEx* next = i + 1 < Count() ? GetNote(i + 1) : nullptr;
        if (!next || next->TupletPosition != note->TupletPosition + 1)
            InsertNote(i + 1, MakeTupletInputRest(*note, note->TupletPosition + 1));
    }
}

void tCXEditVoice::RemoveEmptyTupletGroups()
{
    int i = 0;
    while (i < Count()) {
        const tCXNoteEx* note = GetNote(i);
        const int count = note->GetTupletCount();
        if (count <= 1) {
            ++i;
            continue;
        }
        const int last = i + count - 1;
        // A group that fits in the voice is judged as a whole: it is deleted if it holds nothing
        // but input rests, else skipped in one jump, so its rests stay as long as one real member
        // is left.
        if (last < Count()) {
            bool allInputRests = true;
            for (int j = i; j <= last && allInputRests; ++j)
                allInputRests = IsInputRest(*GetNote(j));
            if (allInputRests) {
                // Deleting from the back keeps the lower indices valid. Afterwards i is not
                // advanced, because the note behind the group has moved there.
                for (int j = last; j >= i; --j)
                    DeleteNote(j);
                continue;
            }
            i = last + 1;
            continue;
        }
        // Fewer notes are left than the group needs, so input rests are removed one by one and
        // entered notes are kept.
        if (IsInputRest(*note)) {
            DeleteNote(i);
            continue;
        }
        ++i;
    }
}

void tCXEditVoice::UpdateLayout()
{
    // Must come before the base layout, so that the pass sees complete groups and, in the rhythm
    // voice, complete bars.
    RepairTuplets();
    tCXStaffVoice::UpdateLayout();
}

bool tCXEditVoice::SortRange(int first, int last)
{
    if (!m_undoOn)
        return tCXVoice::SortRange(first, last);
    // Each exchange is recorded so that undo puts the notes back in the
    // order they were entered.
    auto scratch = std::make_unique<tUndoStack>(-1);
    SortRangeReporting(first, last, [&](int j) {
        scratch->Push(std::make_unique<tUndoNotesExchange>(*this, j + 1, j));
    });
    // When nothing was exchanged no command is pushed, which keeps empty steps out of the history.
    // Otherwise all exchanges go in as one sequence and are undone together.
    if (scratch->IsEmpty())
        return false;
    PushUndo(std::make_unique<tUndoSequence>(std::move(scratch)));
    return true;
}

void tCXEditVoice::Clear()
{
    if (m_undoOn) {
        auto scratch = std::make_unique<tUndoStack>(-1);
        // The commands are made while the notes still exist, since each is given a reference to
        // its note. Recording from the last note down leaves index 0 on top of the stack, so on
        // undo the notes return in rising order and each index is reachable.
        for (int i = Count() - 1; i >= 0; --i) {
            m_cursor = {i, false};
            scratch->Push(std::make_unique<tUndoNoteRemove>(*this, i, *GetNote(i)));
        }
        if (!scratch->IsEmpty())
            PushUndo(std::make_unique<tUndoSequence>(std::move(scratch)));
    }
    // Gap 0 is valid at any count, so the cursor stays valid while the base class empties the
    // voice.
    m_cursor = {0, true};
    tCXStaffVoice::Clear();
}

void tCXEditVoice::CopyFrom(const tCXNoteExList* source)
{
    tCXStaffVoice::CopyFrom(source);
    const auto* voice = dynamic_cast<const tCXEditVoice*>(source);
    // A source that is null or no edit voice leaves the settings below as they are.
    if (!voice)
        return;
    // Assigned directly because SetSequential would move the cursor and change the sorting. The
    // cursor follows the notes, as it is checked against the new count. Of undo just the switch is
    // taken over, not the recorded history.
    m_sequential = voice->m_sequential;
    SetCursorPos(voice->m_cursor);
    SetUndoEnabled(voice->m_undoOn);
    SetInputMask(voice->m_inputMask);
    m_noteInputMode = voice->m_noteInputMode;
    ChangeEvent = voice->ChangeEvent;
}

void tCXEditVoice::DebugText(const std::string& name, std::string& text) const
{
    tCXStaffVoice::DebugText(name, text);
    text += " InputCursor = [";
    // A gap is marked with a caret: [^3] is the gap before note 3, [3] the note itself.
    if (m_cursor.gap)
        text += "^";
    text += std::to_string(m_cursor.index) + "]";
}

void tCXEditVoice::DeleteWithdrawnPreselections(const tCXNoteEx* added)
{
    // Runs downward so that a deletion does not shift the notes still to be checked. The flag is
    // tested without Rest, so a flagged note that is not a rest goes too.
    for (int i = Count() - 1; i >= 0; --i) {
        const tCXNoteEx* note = GetNote(i);
        // The note being added is still in use by the caller's notification.
        if (note == added || note->Relation != qrPreselected || !note->GetFlag(kNoteFlagInputRest))
            continue;
        if (m_cursor.index == Count() + 1)
            m_cursor = {m_cursor.index - 1, true};
        DeleteNote(i);
    }
}

void tCXEditVoice::Notify(tCXNoteEx* note, tListNotification action)
{
    const bool added = action == tListNotification::lnAdded;
    // A flagged note that is not a rest does not withdraw the preselection; any other addition
    // does, provided the first note is preselected.
    if (added && !(note->GetFlag(kNoteFlagInputRest) && !note->Rest) && !IsEmpty() &&
        FirstNote()->Relation == qrPreselected)
        DeleteWithdrawnPreselections(note);
    // With layout off and the cursor on a note the cursor stays put, which replacement and repair
    // rely on. Otherwise it goes onto an added note, or into a gap after a removal, where an index
    // equal to the count is valid.
    if (LayoutOn() || m_cursor.gap) {
        if (added) {
            const int index = IndexOf(note);
            if (index >= 0)
                m_cursor = {index, false};
        } else {
            m_cursor.gap = true;
            if (m_cursor.index > Count())
                m_cursor.index = Count();
        }
    }
    // Called after the cursor update, so the handler sees the new position, but before the base
    // class has handled the change.
    if (ChangeEvent)
        ChangeEvent(*this, note, action);
    tCXStaffVoice::Notify(note, action);
}

// ---- tCXEditRhythmVoice ----

namespace {

// The constant is a bit number; the filling needs it as a mask, so bit 5 becomes 32.
constexpr std::uint16_t kInputRestFlags = 1u << kNoteFlagInputRest;

// Leaves out tuplet rests: they hold places in a group and belong to the tuplet repair, while the
// bar filling deletes and rebuilds the plain ones.
bool IsPlainInputRest(const tCXNoteEx& note) { return IsInputRest(note) && !IsTuplet(note); }

}  // namespace

tCXEditRhythmVoice::tCXEditRhythmVoice(bool ownsNotes, const std::string& name) : tCXEditVoice(ownsNotes, name)
{
    tCXEditRhythmVoice::ResetDisplayDefaults();
}

tCXEditRhythmVoice::tCXEditRhythmVoice(bool ownsNotes, int kind, bool visible, bool sorted, const std::string& name)
    : tCXEditVoice(ownsNotes, kind, visible, sorted, name)
{
    tCXEditRhythmVoice::ResetDisplayDefaults();
}

std::unique_ptr<tCXEditRhythmVoice> tCXEditRhythmVoice::CreateOnStaff(bool ownsNotes, int kind, bool visible,
                                                                      bool sorted, int staffIndex, bool chordGrouping,
                                                                      int stemMode, int colourMark,
                                                                      const std::string& name)
{
    auto voice = std::make_unique<tCXEditRhythmVoice>(ownsNotes, kind, visible, sorted, name);
    voice->SetStaffIndex(staffIndex);
    voice->ChordGrouping = chordGrouping;
    voice->SetStemMode(stemMode);
    voice->ColourMark = static_cast<std::uint8_t>(colourMark);
    return voice;
}

void tCXEditRhythmVoice::ResetDisplayDefaults()
{
    tCXEditVoice::ResetDisplayDefaults();
    m_barCount = 0;
    m_showRests = true;
    // Replaces the 129 set by the base reset. Bit 7 is set in 254 too, so the note-input mode
    // stays linked to the mask.
    SetInputMask(254);
}

void tCXEditRhythmVoice::SetBarCount(int n)
{
    if (!HasTimeSignature()) {
        m_barCount = -1;
        return;
    }
    m_barCount = n < 0 ? 0 : n;
    if (m_barCount > 0) {
        // Filling comes first because an empty voice has no note 0 for the cursor. With a count of
        // 0 nothing is repaired here; the next repair removes the plain input rests.
        RepairTuplets();
        SetCursorPos({0, false});
    }
}

void tCXEditRhythmVoice::SetShowRests(bool on)
{
    m_showRests = on;
    // Covers just the rests present now; Notify hides those added later.
    for (tCXNoteEx* note : *this)
        if (IsInputRest(*note))
            note->SetFlag(kNoteFlagHidden, !on);
}

void tCXEditRhythmVoice::RepairTuplets()
{
    if (m_filling)
        return;
    // The base repair releases its own guard before FillBars runs, so a second one has to span
    // both steps. The block again ends the suspension before the guard is cleared.
    m_filling = true;
    {
        tLayoutSuspender suspend(*this);
        tCXEditVoice::RepairTuplets();
        FillBars();
    }
    m_filling = false;
}

void tCXEditRhythmVoice::FillBars()
{
    if (!HasTimeSignature())
        return;
    const int barTicks = TimeSignature()->BarTicks();
    // Old plain rests are dropped and the gaps worked out afresh, from the back so that deletions
    // do not shift unchecked notes.
    for (int i = Count() - 1; i >= 0; --i)
        if (IsPlainInputRest(*GetNote(i)))
            DeleteNote(i);
    // Bar membership is the bar number of the last layout pass; the rests
    // inserted here get theirs from the notification at once.
    int i = 0;
    for (int bar = 0; bar < m_barCount; ++bar) {
        if (i >= Count()) {
            i = Count();
            FillWithRests(i, barTicks, false, kInputRestFlags);
            continue;
        }
        int entered = 0;
        // Adds up what the user entered in this bar. If a bar has 1920 ticks and the notes take
        // 480, rests for 1440 are filled in; an overfull bar gets none. Notes in bars from
        // m_barCount on are not reached.
        while (i < Count() && GetNote(i)->BarNumber == bar && !IsPlainInputRest(*GetNote(i))) {
            entered += GetNote(i)->GetTableDurationTicks();
            ++i;
        }
        int rest = 0;
        int end = i;
        for (; end < Count() && GetNote(end)->BarNumber == bar; ++end)
            rest += GetNote(end)->GetTableDurationTicks();
        if (entered + rest == barTicks)
            i = end;
        else if (barTicks - entered > 0)
            FillWithRests(i, barTicks - entered, false, kInputRestFlags);
    }
}

int tCXEditRhythmVoice::FreeRoomOfBar(int index) const
{
    if (IsEmpty() || !HasTimeSignature())
        return 0;
    // An index outside the voice stands for the bar after the last note, which has its full length
    // free. Input rests do not count as used time, and an overfull bar gives a negative result.
    const int bar = index >= 0 && index < Count() ? GetNote(index)->BarNumber : LastNote()->BarNumber + 1;
    int room = TimeSignature()->BarTicks();
    for (const tCXNoteEx* note : *this)
        if (note->BarNumber == bar && !IsInputRest(*note))
            room -= note->GetTableDurationTicks();
    return room;
}

bool tCXEditRhythmVoice::TupletMayGoIn(int index, bool gap, const tCXNoteEx& note) const
{
    // On a note the new one just takes over a member's place. In a gap both neighbours must be
    // consecutive members with the same modifier, and one of them must be an input rest, so there
    // is still a place to use up.
    if (!gap)
        return true;
    if (index <= 0 || index >= Count())
        return false;
    const tCXNoteEx* previous = GetNote(index - 1);
    const tCXNoteEx* at = GetNote(index);
    if (previous->Modifier != note.Modifier || at->TupletPosition != previous->TupletPosition + 1)
        return false;
    return IsInputRest(*at) || IsInputRest(*previous);
}

bool tCXEditRhythmVoice::CanInsert(int index, bool gap, const tCXNoteEx& note)
{
    const tCXNoteEx* at = index >= 0 && index < Count() ? GetNote(index) : nullptr;
    if (IsTuplet(note) && at && at->NoteValue == note.NoteValue && at->Modifier == note.Modifier)
        return TupletMayGoIn(index, gap, note);
    int room = FreeRoomOfBar(index);
    // Replacing an entered note gives its time back, for a tuplet that of the whole group. An
    // input rest adds nothing, as its time was never subtracted.
    if (!gap && at && !IsInputRest(*at))
        room += at->GetTableDurationTicks() * at->GetTupletCount();
    // A tuplet needs room for its whole group because the repair will complete it: three members
    // of 160 ticks need 480.
    return room - note.GetTableDurationTicks() * note.GetTupletCount() >= 0;
}

std::unique_ptr<tCXNoteEx> tCXEditRhythmVoice::InsertAtCursor(std::unique_ptr<tCXNoteEx>& note)
{
    const tCursorPos cursor = Cursor();
    // A refusal and a plain insertion both return nullptr; the caller tells them apart by whether
    // note is still set. A position behind the last note is refused, so nothing is appended here.
    if (!note || cursor.index < 0 || cursor.index >= Count() || !CanInsert(cursor.index, cursor.gap, *note))
        return nullptr;
    const tCXNoteEx* at = GetNote(cursor.index);
    // Inside a group the new note must match its value and count. The gap before position 1 lies
    // outside the group and is exempt.
    if (IsTuplet(*at) && (!cursor.gap || at->TupletPosition != 1) &&
        (note->NoteValue != at->NoteValue || note->GetTupletCount() != at->GetTupletCount()))
        return nullptr;
    tLayoutSuspender suspend(*this);
    // Kept because note is empty once the insertion has taken it over.
    tCXNoteEx* inserted = note.get();
    tCXNoteEx* replaced = InsertAtCursorPlain(note);
    if (replaced) {
        // Layout is still off, so the slot's bar and start are carried over by hand for the bar
        // filling. A replaced sounding note also passes on its length, which keeps the bar's sum
        // unchanged; in place of a rest the new note keeps its own value.
        inserted->BarNumber = replaced->BarNumber;
        inserted->StartTicks = replaced->StartTicks;
        inserted->SetFlag(kNoteFlagHidden, false);
        if (!replaced->Rest) {
            inserted->NoteValue = replaced->NoteValue;
            inserted->Modifier = replaced->Modifier;
        }
    }
    return AdoptReplaced(replaced);
}

bool tCXEditRhythmVoice::SetCursorPos(tCursorPos pos)
{
    const int count = Count();
    if (count > 0 && pos.index == count)
        pos = {count - 1, false};
    // A gap between rising positions lies inside a group and becomes the note itself; between
    // position 3 and a following 1 it stays. A gap behind an input rest that ends its bar moves
    // back onto that rest.
    if (pos.gap && pos.index > 0 && pos.index < count) {
        const tCXNoteEx* before = GetNote(pos.index - 1);
        const tCXNoteEx* after = GetNote(pos.index);
        if (IsTuplet(*before) && IsTuplet(*after) && before->TupletPosition < after->TupletPosition)
            pos.gap = false;
        else if (IsInputRest(*before) && before->BarNumber != after->BarNumber)
            pos = {pos.index - 1, false};
    }
    // Goes to the first of a run of plain input rests in the same bar, so that input fills the
    // free time from its start. With one note and three rests, index 3 becomes 1.
    if (pos.index >= 0 && pos.index < count && IsInputRest(*GetNote(pos.index))) {
        pos.gap = false;
        while (pos.index > 0) {
            const tCXNoteEx* before = GetNote(pos.index - 1);
            const tCXNoteEx* at = GetNote(pos.index);
            if (!IsInputRest(*before) || before->BarNumber != at->BarNumber || IsTuplet(*before) || IsTuplet(*at))
                break;
            --pos.index;
        }
    }
    return tCXEditVoice::SetCursorPos(pos);
}

void tCXEditRhythmVoice::CopyFrom(const tCXNoteExList* source)
{
    tCXEditVoice::CopyFrom(source);
    if (const auto* voice = dynamic_cast<const tCXEditRhythmVoice*>(source)) {
        m_barCount = voice->BarCount();
        m_showRests = voice->m_showRests;
    }
}

void tCXEditRhythmVoice::Notify(tCXNoteEx* note, tListNotification action)
{
    // Runs first, so ChangeEvent handlers see the note before the hiding, start and bar below are
    // set.
    tCXEditVoice::Notify(note, action);
    if (action != tListNotification::lnAdded)
        return;
    if (IsInputRest(*note) && !m_showRests)
        note->SetFlag(kNoteFlagHidden, true);
    if (LayoutOn())
        return;
    // The bar filling places rests by bar number before the next layout pass.
    const int index = IndexOf(note);
    if (index < 0)
        return;
    int start = 0;
    if (index > 0) {
        const tCXNoteEx* previous = GetNote(index - 1);
        // The note starts where the previous one ends: 480 plus 240 ticks gives 720. With chord
        // grouping and a previous BarlineCode of 0 it shares the start, 480.
        start = ChordGrouping && previous->BarlineCode == 0 ? previous->StartTicks
                                                             : previous->StartTicks + previous->GetTableDurationTicks();
    }
    note->StartTicks = start;
    note->BarNumber = HasTimeSignature() ? TimeSignature()->BarIndexAt(start) : 0;
}
