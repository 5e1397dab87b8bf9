#pragma once

// Multiple-choice answer options: named sets of tones that the answer
// buttons show and that turn back into a voice, optionally grouped under up
// to three headings. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "music/keys.h"
#include "music/notes.h"
#include "music/objlist.h"

class tCXVoice;

// One tone of an option, from the tone's packed form.
class tCXMultiChoiceOptElem {
public:
    // Keeps pitch, accidental type and chord quality; the chord-type index is dropped.
    explicit tCXMultiChoiceOptElem(const tToneItem& packed);

    std::int8_t Pitch = 0;
    std::uint8_t AccidentalType = 0;   // a tAccidentalType byte
    std::uint8_t ChordQuality = 0;     // a tChordQuality
};

// Something an exercise hangs on an option; the option frees it, copies never share it.
class tCXOptionAttachment {
public:
    virtual ~tCXOptionAttachment() = default;
};

class tCXMultiChoiceOption : public tObjectList<tCXMultiChoiceOptElem> {
public:
    explicit tCXMultiChoiceOption(std::uint8_t tag = 0, bool ownsElements = true);

    void SetKind(std::uint8_t group) { Group = group; }
    // nullptr outside 0..Count()-1.
    tCXMultiChoiceOptElem* GetElement(int index) const;
    // One element per note, from the note's packed form.
    void AddNotes(const tCXNoteExList& notes);
    // Appends one note per element: colour 7, no string, note value 0 so that
    // the voice's beat unit applies.
    void ToVoice(tCXVoice& voice) const;
    // Elements, name, item index, group, mark and a copy of the second
    // option; not the attachment.
    virtual void Assign(const tCXMultiChoiceOption& source);

    std::string Name;
    std::int32_t ItemIndex = 0;        // the answer item the option stands for
    std::uint8_t Group = 0;            // heading the option belongs to, 0..2
    std::uint8_t Tag = 0;              // given at construction, not copied
    std::uint8_t Extra = 0;            // cleared at construction, not copied
    std::uint8_t Mark = 0;
    std::unique_ptr<tCXOptionAttachment> Attachment;
    // Tones played together with this option's (a second voice), or none.
    std::unique_ptr<tCXMultiChoiceOption> SecondOption;
};

constexpr int kOptionHeadingCount = 3;

// How the answer buttons lay the options out.
constexpr std::uint8_t kOptionLayoutRows = 0;
constexpr std::uint8_t kOptionLayoutGrouped = 1;             // under the headings
constexpr std::uint8_t kOptionLayoutIntervalKeyboard = 2;

class tCXMultiChoiceOptionsList : public tObjectList<tCXMultiChoiceOption> {
public:
    explicit tCXMultiChoiceOptionsList(bool ownsOptions = true) : tObjectList<tCXMultiChoiceOption>(ownsOptions) {}

    // nullptr outside 0..Count()-1.
    tCXMultiChoiceOption* GetOption(int index) const;
    // Headings 0..2; other indexes read empty and are not stored.
    std::string GetText(int heading) const;
    void SetText(int heading, const std::string& text);
    // Copies of every option (tag 0), the layout mode and the headings.
    virtual void Assign(const tCXMultiChoiceOptionsList& source);

    std::uint8_t LayoutMode = kOptionLayoutRows;

private:
    std::array<std::string, kOptionHeadingCount> m_headings;
};
