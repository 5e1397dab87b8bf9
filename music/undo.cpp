/*
 * Keeps a stack of undoable voice edits and folds the edits of one action into a single entry.
 * BeginSequence puts a marker on the same stack as the commands, and the outermost EndSequence
 * gathers what lies above it into one command. Undo pops the newest entry and lets it reverse its
 * edit. Each BeginSequence needs a matching EndSequence, since the depth limit is suspended in
 * between.
 */
#include "music/undo.h"

#include "music/voices.h"

tUndoStack::tUndoStack(int maxDepth) : m_maxDepth(maxDepth) {}

bool tUndoStack::IsMarker(const tUndoCommand& command)
{
    return dynamic_cast<const tUndoSequenceStart*>(&command) != nullptr;
}

void tUndoStack::BeginSequence()
{
    m_commands.push_back(std::make_unique<tUndoSequenceStart>());
    ++m_sequenceDepth;
    ++m_openMarkers;
}

void tUndoStack::EndSequence()
{
    if (m_sequenceDepth == 0)
        return;
    // Also with an empty stack: a depth left open would stop all trimming.
    --m_sequenceDepth;
    // An inner call leaves its marker on the stack for the outermost one to drop.
    if (m_sequenceDepth > 0 || m_commands.empty()) {
        if (m_sequenceDepth == 0)
            m_openMarkers = 0;
        return;
    }
    // Take everything back to the outermost marker; the markers of nested
    // sequences are dropped on the way, so the whole action folds into one.
    auto scratch = std::make_unique<tUndoStack>(-1);
    // With A, marker, B, marker, C on the stack, this pops back to the first marker, leaves A, and
    // collects B and C in their old order through push_front.
    while (m_openMarkers > 0 && !m_commands.empty()) {
        std::unique_ptr<tUndoCommand> command = std::move(m_commands.back());
        m_commands.pop_back();
        if (IsMarker(*command))
            --m_openMarkers;
        else
            scratch->m_commands.push_front(std::move(command));
    }
    m_openMarkers = 0;
    if (scratch->m_commands.size() == 1) {
        std::unique_ptr<tUndoCommand> single = std::move(scratch->m_commands.front());
        Push(std::move(single));
        return;
    }
    if (!scratch->m_commands.empty())
        Push(std::make_unique<tUndoSequence>(std::move(scratch)));
}

void tUndoStack::Push(std::unique_ptr<tUndoCommand> command)
{
    if (!command)
        return;
    m_commands.push_back(std::move(command));
    // A negative limit means no limit. Trimming inside an open sequence could drop its marker from
    // the front and break the later fold.
    if (m_maxDepth < 0 || m_sequenceDepth > 0)
        return;
    while (static_cast<int>(m_commands.size()) > m_maxDepth)
        m_commands.pop_front();
}

bool tUndoStack::Undo()
{
    if (m_commands.empty())
        return false;
    // The command leaves the stack before it runs, so one that fails is not kept for another try.
    std::unique_ptr<tUndoCommand> command = std::move(m_commands.back());
    m_commands.pop_back();
    if (IsMarker(*command) && m_openMarkers > 0)
        --m_openMarkers;
    return command->Undo();
}

void tUndoStack::Clear()
{
    m_commands.clear();
    // The sequence depth is kept, so that EndSequence calls still to come stay paired with their
    // BeginSequence.
    m_openMarkers = 0;
}

std::string tUndoStack::ToString() const
{
    std::string text = "Undo list: ";
    for (const auto& command : m_commands) {
        text += "[";
        text += command->ClassName();
        text += "]";
    }
    return text;
}

// ---- commands ----

bool tUndoNoteInsert::Undo()
{
    return m_voice.DeleteNote(m_index);
}

tUndoNoteRemove::tUndoNoteRemove(tCXVoice& voice, int index, const tCXNoteEx& note)
    : m_voice(voice), m_index(index), m_note(tCXNoteEx::CreateCopy(note))
{
}

bool tUndoNoteRemove::Undo()
{
    // An index equal to Count is allowed, as it puts a removed last note back at the end. A
    // success gives the copy away, so a second call returns false.
    if (!m_note || m_index < 0 || m_index > m_voice.Count())
        return false;
    // Edit voices own their notes; the copy becomes the voice's.
    m_voice.InsertNote(m_index, m_note.release());
    return true;
}

bool tUndoNotesExchange::Undo()
{
    const int n = m_voice.Count();
    if (m_first < 0 || m_first >= n || m_second < 0 || m_second >= n)
        return false;
    // Swapping the same two positions again restores the order.
    m_voice.Exchange(m_first, m_second);
    return true;
}

tUndoPitchChange::tUndoPitchChange(tCXVoice& voice, int index, int previousPitch,
                                   const tCXAccidental& previousAccidental)
    : m_voice(voice), m_index(index), m_pitch(previousPitch), m_accidental(previousAccidental)
{
}

bool tUndoPitchChange::Undo()
{
    if (m_index < 0 || m_index >= m_voice.Count())
        return false;
    tCXNoteEx* note = m_voice.GetNote(m_index);
    note->SetPitch(m_pitch);
    note->GetAccidental().Assign(m_accidental);
    return true;
}

bool tUndoTieNotes::Undo()
{
    if (m_index < 0 || m_index >= m_voice.Count())
        return false;
    m_voice.GetNote(m_index)->Tied = m_tie;
    return true;
}

bool tUndoSequence::Undo()
{
    bool any = false;
    // Undo stands left of the || so that it runs even after a success; the other way round, the
    // short circuit would skip it and the loop would never end.
    while (!m_inner->IsEmpty())
        any = m_inner->Undo() || any;
    return any;
}
