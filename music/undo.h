#pragma once

// The undo stack of an edit voice: commands that restore one note change,
// grouped into sequences so that one user action is undone as one step.
// Main thread only.

#include <deque>
#include <memory>
#include <string>

#include "music/notes.h"

class tCXVoice;

class tUndoCommand {
public:
    virtual ~tUndoCommand() = default;
    // True when the change was undone.
    virtual bool Undo() = 0;
    virtual const char* ClassName() const = 0;
};

class tUndoStack {
public:
    // -1 is unlimited; edit voices use 100.
    explicit tUndoStack(int maxDepth);
    virtual ~tUndoStack() = default;
    tUndoStack(const tUndoStack&) = delete;
    tUndoStack& operator=(const tUndoStack&) = delete;

    // Stands where a sequence was opened; undoing it does nothing.
    class tUndoSequenceStart : public tUndoCommand {
    public:
        bool Undo() override { return false; }
        const char* ClassName() const override { return "tUndoSequenceStart"; }
    };

    virtual void BeginSequence();
    // Closing the outermost sequence folds everything pushed since it opened
    // (nested sequences included) into one command.
    virtual void EndSequence();
    // Trims the oldest commands to the depth while no sequence is open.
    virtual void Push(std::unique_ptr<tUndoCommand> command);
    // Undoes and removes the newest command; false for an empty stack.
    virtual bool Undo();

    tUndoCommand* Top() const { return m_commands.empty() ? nullptr : m_commands.back().get(); }
    bool IsEmpty() const { return m_commands.empty(); }
    int Count() const { return static_cast<int>(m_commands.size()); }
    int SequenceDepth() const { return m_sequenceDepth; }
    int MaxDepth() const { return m_maxDepth; }
    // Frees every command; the sequence depth stays.
    void Clear();
    // "Undo list: [class][class]..." from the oldest.
    std::string ToString() const;

private:
    static bool IsMarker(const tUndoCommand& command);

    std::deque<std::unique_ptr<tUndoCommand>> m_commands;   // oldest first
    int m_maxDepth;
    int m_sequenceDepth = 0;
    int m_openMarkers = 0;   // markers on the stack of the sequences still open
};

class tUndoNoteInsert : public tUndoCommand {
public:
    tUndoNoteInsert(tCXVoice& voice, int index) : m_voice(voice), m_index(index) {}
    bool Undo() override;   // deletes the inserted note
    const char* ClassName() const override { return "tUndoNoteInsert"; }

private:
    tCXVoice& m_voice;
    int m_index;
};

class tUndoNoteRemove : public tUndoCommand {
public:
    // Keeps a copy of the removed note.
    tUndoNoteRemove(tCXVoice& voice, int index, const tCXNoteEx& note);
    bool Undo() override;   // gives the copy back to the voice at the index
    const char* ClassName() const override { return "tUndoNoteRemove"; }

private:
    tCXVoice& m_voice;
    int m_index;
    std::unique_ptr<tCXNoteEx> m_note;
};

class tUndoNotesExchange : public tUndoCommand {
public:
    tUndoNotesExchange(tCXVoice& voice, int first, int second) : m_voice(voice), m_first(first), m_second(second) {}
    bool Undo() override;
    const char* ClassName() const override { return "tUndoNotesExchange"; }

private:
    tCXVoice& m_voice;
    int m_first;
    int m_second;
};

class tUndoPitchChange : public tUndoCommand {
public:
    tUndoPitchChange(tCXVoice& voice, int index, int previousPitch, const tCXAccidental& previousAccidental);
    bool Undo() override;
    const char* ClassName() const override { return "tUndoPitchChange"; }

private:
    tCXVoice& m_voice;
    int m_index;
    int m_pitch;
    tCXAccidental m_accidental;
};

class tUndoTieNotes : public tUndoCommand {
public:
    tUndoTieNotes(tCXVoice& voice, int index, bool previousTie) : m_voice(voice), m_index(index), m_tie(previousTie) {}
    bool Undo() override;   // false only for an index outside the voice
    const char* ClassName() const override { return "tUndoTieNotes"; }

private:
    tCXVoice& m_voice;
    int m_index;
    bool m_tie;
};

class tUndoSequence : public tUndoCommand {
public:
    explicit tUndoSequence(std::unique_ptr<tUndoStack> inner) : m_inner(std::move(inner)) {}
    // Undoes the inner commands newest first; true when any of them was undone.
    bool Undo() override;
    const char* ClassName() const override { return "tUndoSequence"; }
    const tUndoStack& Inner() const { return *m_inner; }

private:
    std::unique_ptr<tUndoStack> m_inner;
};
