// What answer input keeps on the music model: the notes' input marks, borrowed
// list items, linked second options.

#include <memory>

#include <gtest/gtest.h>

#include "core/streams.h"
#include "music/answeroptions.h"
#include "music/editvoice.h"
#include "music/notes.h"
#include "music/tests/note_fixtures.h"

TEST(AnswerInputMarks, CopiedButNeverStored)
{
    auto note = MakeNote(64);
    EXPECT_FALSE(note->IsUserMarked() || note->IsDragToneMark() || note->GetFixed());
    note->SetFixed(true);
    EXPECT_TRUE(note->IsFixedNote());
    note->SetUserMarked(true);
    EXPECT_FALSE(note->IsFixedNote());   // a confirmed question note may be changed
    note->SetDragToneMark(true);
    EXPECT_FALSE(note->GetMarked());     // the instruments' own mark is another bit

    tCXNoteEx copy(60, atNoAccidental, -1, 7);
    copy.Assign(*note);
    EXPECT_TRUE(copy.IsUserMarked() && copy.IsDragToneMark() && copy.GetFixed());

    tMemoryStream stream;
    (void)note->SaveToStream(stream);
    tMemoryStream back(stream.Bytes());
    auto loaded = tCXNoteEx::CreateFromStream(back);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->IsUserMarked() || loaded->IsDragToneMark() || loaded->GetFixed());
}

TEST(BorrowedItem, ListNeverFreesIt)
{
    tCXNoteEx lent(67, atNoAccidental, -1, 7);   // lives here, not in the list
    tCXEditVoice voice(true);
    voice.AddNote(MakeNote(60));
    voice.AddNote(&lent);
    voice.SetBorrowed(&lent);
    ASSERT_TRUE(voice.DeleteNote(1));   // would free a stack object
    EXPECT_EQ(voice.Borrowed(), nullptr);

    voice.AddNote(&lent);
    voice.SetBorrowed(&lent);
    voice.Clear();
    EXPECT_EQ(voice.Count(), 0);

    // Replaced at the cursor, it goes back to its owner, not to the caller.
    voice.AddNote(&lent);
    voice.SetBorrowed(&lent);
    ASSERT_TRUE(voice.SetCursor(0, false));
    auto entry = MakeNote(62);
    EXPECT_EQ(voice.InsertAtCursor(entry), nullptr);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(voice.IndexOf(&lent), -1);
    voice.SetBorrowed(nullptr);

    // A voice destroyed with it inside leaves it alone.
    auto other = std::make_unique<tCXEditVoice>(true);
    other->AddNote(&lent);
    other->SetBorrowed(&lent);
    other.reset();
    EXPECT_EQ(lent.GetPitch(), 67);
}

TEST(SecondOption, CopiedWithTheOption)
{
    tCXMultiChoiceOption option;
    option.Add(std::make_unique<tCXMultiChoiceOptElem>(tToneItem{60, 0, 0, 0}));
    option.SecondOption = std::make_unique<tCXMultiChoiceOption>();
    option.SecondOption->Add(std::make_unique<tCXMultiChoiceOptElem>(tToneItem{58, 1, 0, 0}));
    tCXMultiChoiceOption copy;
    copy.Assign(option);
    ASSERT_NE(copy.SecondOption, nullptr);
    EXPECT_NE(copy.SecondOption.get(), option.SecondOption.get());
    ASSERT_EQ(copy.SecondOption->Count(), 1);
    EXPECT_EQ(copy.SecondOption->GetElement(0)->Pitch, 58);

    tCXMultiChoiceOption plain;
    copy.Assign(plain);   // a copy of an option without one drops it
    EXPECT_EQ(copy.SecondOption, nullptr);
}
