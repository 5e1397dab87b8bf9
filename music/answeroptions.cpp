/*
 * Turns notes into compact option elements and back, and deep-copies options and whole option
 * lists. AddNotes packs notes into elements, and ToVoice rebuilds notes from them, bringing the
 * raw bytes into range on the way. Copying a list runs each option's Assign, which in turn copies
 * its second option the same way.
 */
#include "music/answeroptions.h"

#include "music/voices.h"

tCXMultiChoiceOptElem::tCXMultiChoiceOptElem(const tToneItem& packed)
    : Pitch(packed.pitch), AccidentalType(static_cast<std::uint8_t>(packed.accidental)), ChordQuality(packed.code3)
{
}

tCXMultiChoiceOption::tCXMultiChoiceOption(std::uint8_t tag, bool ownsElements)
    : tObjectList<tCXMultiChoiceOptElem>(ownsElements), Tag(tag)
{
}

tCXMultiChoiceOptElem* tCXMultiChoiceOption::GetElement(int index) const
{
    return index >= 0 && index < Count() ? Item(index) : nullptr;
}

void tCXMultiChoiceOption::AddNotes(const tCXNoteExList& notes)
{
    // Appends without clearing, so a second call extends the option.
    for (tCXNoteEx* note : notes)
        Add(std::make_unique<tCXMultiChoiceOptElem>(note->PackChordSymbol()));
}

void tCXMultiChoiceOption::ToVoice(tCXVoice& voice) const
{
    for (const tCXMultiChoiceOptElem* element : *this) {
        // The byte is read as signed before clamping, so a stored 255 arrives as -1.
        auto note = std::make_unique<tCXNoteEx>(element->Pitch,
                                                ClampAccidentalType(static_cast<std::int8_t>(element->AccidentalType)),
                                                -1, 7);
        // A byte at or above kChordQualityCount becomes cqNone, so the cast only sees known
        // qualities.
        note->ChordQuality = element->ChordQuality < kChordQualityCount
                                 ? static_cast<tChordQuality>(element->ChordQuality)
                                 : cqNone;
        note->NoteValue = 0;
        voice.AddNote(std::move(note));
    }
}

void tCXMultiChoiceOption::Assign(const tCXMultiChoiceOption& source)
{
    // Without this exit, Clear would empty the very list about to be copied.
    if (&source == this)
        return;
    Clear();
    for (const tCXMultiChoiceOptElem* element : source)
        Add(std::make_unique<tCXMultiChoiceOptElem>(*element));
    Name = source.Name;
    ItemIndex = source.ItemIndex;
    SetKind(source.Group);
    Mark = source.Mark;
    // Reset first, so a source without a second option leaves none behind here. The recursion ends
    // at the first option that has none.
    SecondOption.reset();
    if (source.SecondOption) {
        SecondOption = std::make_unique<tCXMultiChoiceOption>(0, true);
        SecondOption->Assign(*source.SecondOption);
    }
}

tCXMultiChoiceOption* tCXMultiChoiceOptionsList::GetOption(int index) const
{
    return index >= 0 && index < Count() ? Item(index) : nullptr;
}

std::string tCXMultiChoiceOptionsList::GetText(int heading) const
{
    return heading >= 0 && heading < kOptionHeadingCount ? m_headings[static_cast<std::size_t>(heading)]
                                                         : std::string();
}

void tCXMultiChoiceOptionsList::SetText(int heading, const std::string& text)
{
    if (heading >= 0 && heading < kOptionHeadingCount)
        m_headings[static_cast<std::size_t>(heading)] = text;
}

void tCXMultiChoiceOptionsList::Assign(const tCXMultiChoiceOptionsList& source)
{
    if (&source == this)
        return;
    Clear();
    for (const tCXMultiChoiceOption* option : source) {
        auto copy = std::make_unique<tCXMultiChoiceOption>(0, true);
        copy->Assign(*option);
        Add(std::move(copy));
    }
    LayoutMode = source.LayoutMode;
    // Replaces all the headings, so an empty one in the source blanks the old text.
    m_headings = source.m_headings;
}
