/*
 * Checks the undo stack, first with commands that only log their ids and then with the real voice
 * commands. Commands pushed after BeginSequence sit above a marker on the stack, and EndSequence
 * folds them into one entry. The depth limit is applied only while no sequence is open. Undo takes
 * the newest entry off the stack whatever the command reports. The random test relies on that
 * order: a command stores indexes that fit the voice only once all later edits have been undone.
 */
#include "music/undo.h"

#include <gtest/gtest.h>

#include "music/voices.h"
#include "platform/random.h"

namespace {

// Records its undo in a shared log.
class Recorded : public tUndoCommand {
public:
    Recorded(int id, std::vector<int>& log, bool result = true) : m_id(id), m_log(log), m_result(result) {}
    // Logs the id even when the result is false, so the log shows each attempt.
    bool Undo() override
    {
        m_log.push_back(m_id);
        return m_result;
    }
    const char* ClassName() const override { return "Recorded"; }

private:
    int m_id;
    // A reference, so the log must outlive the stack that owns the command. The tests declare it
    // first for that reason.
    std::vector<int>& m_log;
    bool m_result;
};

// Returns the ids in the order of undoing. The loop ends even with commands that return false,
// because Undo removes the entry in either case.
std::vector<int> UndoAll(tUndoStack& stack, std::vector<int>& log)
{
    log.clear();
    while (!stack.IsEmpty())
        (void)stack.Undo();
    return log;
}

}  // namespace

TEST(UndoStack, DepthKeepsTheNewestCommands)
{
    std::vector<int> log;
    tUndoStack stack(100);
    for (int i = 1; i <= 101; ++i)
        stack.Push(std::make_unique<Recorded>(i, log));
    // 101 pushes exceed the depth by one, so command 1, the oldest, is dropped.
    EXPECT_EQ(stack.Count(), 100);
    const std::vector<int> undone = UndoAll(stack, log);
    ASSERT_EQ(undone.size(), 100u);
    EXPECT_EQ(undone.front(), 101);
    EXPECT_EQ(undone.back(), 2);
    EXPECT_FALSE(stack.Undo());   // empty
}

TEST(UndoStack, SequencesFoldIntoOneStep)
{
    struct Case {
        const char* name;
        const char* script;   // b begin, e end, p push
        int count;            // commands left on the stack
        const char* topClass;
        std::vector<int> undoOrder;
    };
    // In the last script, 2 and 3 are folded into one entry between 1 and 4, so three entries are
    // left. A sequence with one command is replaced by the command itself, which is why the nested
    // pair "bbpepe" ends as one sequence of two.
    const Case cases[] = {
        {"three pushes", "bpppe", 1, "tUndoSequence", {3, 2, 1}},
        {"one push stays itself", "bpe", 1, "Recorded", {1}},
        {"empty sequence leaves nothing", "be", 0, "", {}},
        {"nested inside", "bbpepe", 1, "tUndoSequence", {2, 1}},
        {"nested in the middle", "bpbpepe", 1, "tUndoSequence", {3, 2, 1}},
        {"before and after", "pbppep", 3, "Recorded", {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        std::vector<int> log;
        tUndoStack stack(100);
        int id = 0;
        for (const char* s = c.script; *s; ++s) {
            if (*s == 'b')
                stack.BeginSequence();
            else if (*s == 'e')
                stack.EndSequence();
            else
                stack.Push(std::make_unique<Recorded>(++id, log));
        }
        EXPECT_EQ(stack.SequenceDepth(), 0) << c.name;
        EXPECT_EQ(stack.Count(), c.count) << c.name;
        // An empty sequence leaves no top entry to ask for its class.
        if (c.count > 0) {
            EXPECT_STREQ(stack.Top()->ClassName(), c.topClass) << c.name;
        }
        EXPECT_EQ(UndoAll(stack, log), c.undoOrder) << c.name;
    }
}

TEST(UndoStack, UndoInsideAnOpenSequenceRemovesTheMarker)
{
    std::vector<int> log;
    tUndoStack stack(2);
    stack.Push(std::make_unique<Recorded>(1, log));
    stack.BeginSequence();
    EXPECT_EQ(stack.ToString(), "Undo list: [Recorded][tUndoSequenceStart]");
    // The top entry is the marker, which has nothing to undo: the call returns false but still
    // removes it.
    EXPECT_FALSE(stack.Undo());
    EXPECT_EQ(stack.Count(), 1);
    // Its marker is gone, so there is nothing to fold and only the sequence depth goes back to 0.
    stack.EndSequence();
    EXPECT_EQ(stack.SequenceDepth(), 0);
    EXPECT_EQ(stack.Count(), 1);   // the older command is not swallowed by the closed sequence

    // An empty stack does not keep a sequence open for ever: trimming works again.
    stack.Clear();
    stack.BeginSequence();
    (void)stack.Undo();
    stack.EndSequence();
    EXPECT_EQ(stack.SequenceDepth(), 0);
    for (int i = 0; i < 5; ++i)
        stack.Push(std::make_unique<Recorded>(i, log));
    // If the sequence still counted as open, trimming would be put off and all five commands would
    // stay.
    EXPECT_EQ(stack.Count(), 2);
}

TEST(UndoStack, TrimmingWaitsForTheSequenceToClose)
{
    std::vector<int> log;
    tUndoStack stack(3);
    for (int i = 1; i <= 3; ++i)
        stack.Push(std::make_unique<Recorded>(i, log));
    stack.BeginSequence();
    stack.Push(std::make_unique<Recorded>(4, log));
    stack.Push(std::make_unique<Recorded>(5, log));
    EXPECT_EQ(stack.Count(), 6);   // three, the marker and two, untrimmed
    stack.EndSequence();
    // Closing turns the marker and the commands 4 and 5 into one entry. That leaves four entries
    // for a depth of 3, so command 1 is dropped only now.
    EXPECT_EQ(stack.ToString(), "Undo list: [Recorded][Recorded][tUndoSequence]");
    EXPECT_EQ(UndoAll(stack, log), (std::vector<int>{5, 4, 3, 2}));
}

TEST(UndoStack, SequenceReportsWhetherAnythingWasUndone)
{
    std::vector<int> log;
    struct Case {
        bool first, second, result;
    };
    // One success is enough for a true result. In {true, false} the newer command fails first and
    // the older one must still be tried; in {false, true} the later failure must not overwrite the
    // success.
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases) {
        // With a depth of -1 the entries are not trimmed.
        tUndoStack stack(-1);
        stack.BeginSequence();
        stack.Push(std::make_unique<Recorded>(1, log, c.first));
        stack.Push(std::make_unique<Recorded>(2, log, c.second));
        stack.EndSequence();
        EXPECT_EQ(stack.Undo(), c.result);
        EXPECT_TRUE(stack.IsEmpty());
    }
}

TEST(UndoCommands, BadIndexesReturnFalse)
{
    tCXStaffVoice voice(true);
    voice.AddNote(std::make_unique<tCXNoteEx>(60, atNoAccidental, 1, 7));
    const tCXNoteEx copy(62, atSharp, 1, 7);
    // The voice has one note, so index 0 is the only valid one. The cases try a negative index,
    // the first one past the end, larger ones and an exchange in which only one side is valid.
    tUndoNoteInsert insert(voice, 3);
    tUndoNoteRemove remove(voice, 5, copy);
    tUndoNotesExchange exchange(voice, 0, 2);
    tUndoPitchChange pitch(voice, -1, 60, tCXAccidental());
    tUndoTieNotes tie(voice, 1, true);
    for (tUndoCommand* command : std::initializer_list<tUndoCommand*>{&insert, &remove, &exchange, &pitch, &tie})
        EXPECT_FALSE(command->Undo()) << command->ClassName();
    // A refused undo must leave the voice as it was.
    EXPECT_EQ(voice.Count(), 1);
}

namespace {

// Compares notes by value. Undoing a removal puts a note back from a stored copy, so comparing
// pointers would not work.
struct NoteState {
    int pitch;
    int accidental;
    bool tied;
    int value;
    bool operator==(const NoteState&) const = default;
};

std::vector<NoteState> Snapshot(tCXVoice& voice)
{
    std::vector<NoteState> out;
    for (tCXNoteEx* n : voice)
        out.push_back({n->GetPitch(), n->GetAccidental().GetType(), n->Tied, n->NoteValue});
    return out;
}

// One random edit, recorded the way the instrument managers record it.
void RandomEdit(tCXStaffVoice& voice, tUndoStack& stack, Rand::IRandom& rnd)
{
    const int n = voice.Count();
    // With fewer than two notes the edit is always an insertion. The other cases therefore have a
    // note to pick, and the voice cannot stay empty.
    switch (n < 2 ? 0 : rnd.below(5)) {
    case 0: {
        // n itself is a valid position and appends at the end.
        const int index = rnd.below(n + 1);
        auto note = std::make_unique<tCXNoteEx>(40 + rnd.below(40), atNoAccidental, 1, 7);
        note->SetNoteValue(1 + rnd.below(6), 0, false);
        voice.InsertNote(index, std::move(note));
        stack.Push(std::make_unique<tUndoNoteInsert>(voice, index));
        break;
    }
    case 1: {
        const int index = rnd.below(n);
        // Recorded before the deletion, because the command needs the note's content, and the
        // pointer is not valid afterwards.
        stack.Push(std::make_unique<tUndoNoteRemove>(voice, index, *voice.GetNote(index)));
        voice.DeleteNote(index);
        break;
    }
    case 2: {
        const int a = rnd.below(n);
        const int b = rnd.below(n);
        voice.Exchange(a, b);
        // An exchange is its own inverse, so recording it after the fact loses nothing. a and b
        // may be equal, which changes nothing.
        stack.Push(std::make_unique<tUndoNotesExchange>(voice, a, b));
        break;
    }
    case 3: {
        tCXNoteEx* note = voice.GetNote(rnd.below(n));
        const int index = voice.IndexOf(note);
        // Takes the old pitch and accidental, so it has to come before the two changes below.
        stack.Push(std::make_unique<tUndoPitchChange>(voice, index, note->GetPitch(), note->GetAccidental()));
        note->SetPitch(40 + rnd.below(40));
        // Covers the five accidental values from -2 to 2.
        note->GetAccidental().SetType(static_cast<tAccidentalType>(rnd.below(5) - 2));
        break;
    }
    default: {
        const int index = rnd.below(n);
        // Stores the old flag, so it is recorded before the flag is flipped.
        stack.Push(std::make_unique<tUndoTieNotes>(voice, index, voice.GetNote(index)->Tied));
        voice.GetNote(index)->Tied = !voice.GetNote(index)->Tied;
        break;
    }
    }
}

}  // namespace

TEST(UndoCommands, UndoingEveryRandomEditRestoresTheVoice)
{
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        Rand::RandomSource rnd(seed);
        tCXStaffVoice voice(true);
        for (int i = 0; i < 6; ++i) {
            auto note = std::make_unique<tCXNoteEx>(55 + 2 * i, i % 2 ? atFlat : atNoAccidental, 1, 7);
            note->SetNoteValue(1 + i % 6, 0, false);
            voice.AddNote(std::move(note));
        }
        const std::vector<NoteState> original = Snapshot(voice);

        tUndoStack stack(100);
        // 20 to 79 steps. Each leaves at most one entry, since a sequence is folded, so the depth
        // of 100 never drops a command that is needed to get back to the start.
        const int edits = 20 + rnd.below(60);   // fewer than the depth
        for (int i = 0; i < edits; ++i) {
            if (rnd.below(6) == 0) {
                // One action of several edits, sometimes with a nested bracket.
                stack.BeginSequence();
                // Can be 0, which makes an empty sequence that must leave no entry behind.
                const int inner = rnd.below(4);
                for (int k = 0; k < inner; ++k) {
                    if (rnd.below(3) == 0)
                        stack.BeginSequence();
                    RandomEdit(voice, stack, rnd);
                    // Depth 1 is the outer sequence, so this closes a nested one right after its
                    // single edit.
                    if (stack.SequenceDepth() > 1)
                        stack.EndSequence();
                }
                stack.EndSequence();
            } else {
                RandomEdit(voice, stack, rnd);
            }
        }
        ASSERT_EQ(stack.SequenceDepth(), 0);
        while (!stack.IsEmpty())
            EXPECT_TRUE(stack.Undo()) << "seed " << seed;
        // The seed in the message is enough to repeat a failing run.
        EXPECT_EQ(Snapshot(voice), original) << "seed " << seed;
    }
}
