/*
 * Checks what multiple-choice answer options keep when notes pass through them and when a list of
 * them is copied. The first test sends notes from a plain list into an option and on into a staff
 * voice. The second fills an options list, assigns it to another and compares the two. Each test
 * builds its own objects, so they can run in any order.
 */
#include "music/answeroptions.h"

#include <gtest/gtest.h>

#include "music/voices.h"

namespace {

std::unique_ptr<tCXNoteEx> MakeNote(int pitch, tAccidentalType accidental)
{
    // Note value 4 and the chord type below are there to be lost on the way, while pitch,
    // accidental and colour 7 must survive.
    auto note = std::make_unique<tCXNoteEx>(pitch, accidental, 1, 7);
    note->SetNoteValue(4, 0, false);
    note->ChordTypeIndex = 9;   // not kept by the options
    return note;
}

}  // namespace

TEST(MultiChoiceOption, NotesToOptionAndBackToVoice)
{
    tCXNoteExList notes(true);
    notes.Add(MakeNote(60, atNoAccidental));
    notes.Add(MakeNote(63, atFlat));
    notes.Add(MakeNote(67, atNoAccidental));
    tCXMultiChoiceOption option(5);
    option.AddNotes(notes);
    ASSERT_EQ(option.Count(), 3);
    EXPECT_EQ(option.GetElement(1)->AccidentalType, static_cast<std::uint8_t>(atFlat));
    // Three notes fill indexes 0 to 2; the index just past them yields null.
    EXPECT_EQ(option.GetElement(3), nullptr);

    tCXStaffVoice voice(true);
    voice.SetBeatUnit(5);
    option.ToVoice(voice);
    ASSERT_EQ(voice.Count(), 3);
    const int pitches[] = {60, 63, 67};
    for (int i = 0; i < 3; ++i) {
        tCXNoteEx* note = voice.GetNote(i);
        EXPECT_EQ(note->GetPitch(), pitches[i]);
        // Value 4 went in and 0 comes out, so the length now follows the voice's beat unit 5.
        EXPECT_EQ(note->NoteValue, 0);
        EXPECT_EQ(note->ColourIndex, 7);
        EXPECT_EQ(note->ChordTypeIndex, 0u);
        EXPECT_EQ(note->GetDurationTicks(), 1680);   // the voice's half-note beat unit
    }
    EXPECT_EQ(voice.GetNote(1)->GetAccidental().GetType(), atFlat);
}

TEST(MultiChoiceOptionsList, CopyKeepsOrderNamesGroupsAndHeadings)
{
    tCXMultiChoiceOptionsList source;
    source.LayoutMode = kOptionLayoutGrouped;
    source.SetText(0, "Triads");
    source.SetText(2, "Sevenths");
    // Headings exist for indexes 0 to 2 here: this write is dropped, and reading index 3 later
    // gives an empty text.
    source.SetText(3, "ignored");
    for (int i = 0; i < 3; ++i) {
        auto option = std::make_unique<tCXMultiChoiceOption>(9);
        option->Name = "opt" + std::to_string(i);
        option->ItemIndex = 10 + i;
        option->SetKind(static_cast<std::uint8_t>(i % 2));
        option->Mark = 1;
        option->Attachment = std::make_unique<tCXOptionAttachment>();
        source.Add(std::move(option));
    }
    tCXMultiChoiceOptionsList copy;
    copy.Add(std::make_unique<tCXMultiChoiceOption>());   // replaced by the copy
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const tCXMultiChoiceOption* option = copy.GetOption(i);
        EXPECT_EQ(option->Name, "opt" + std::to_string(i));
        EXPECT_EQ(option->ItemIndex, 10 + i);
        EXPECT_EQ(option->Group, i % 2);
        EXPECT_EQ(option->Mark, 1);
        EXPECT_EQ(option->Tag, 0);
        // The attachment set on each source option does not travel with the copy.
        EXPECT_EQ(option->Attachment, nullptr);
    }
    EXPECT_EQ(copy.LayoutMode, kOptionLayoutGrouped);
    EXPECT_EQ(copy.GetText(0), "Triads");
    EXPECT_EQ(copy.GetText(1), "");
    EXPECT_EQ(copy.GetText(2), "Sevenths");
    EXPECT_EQ(copy.GetText(3), "");
}
