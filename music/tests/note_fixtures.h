#pragma once

// Small builders the music tests share.

#include <memory>
#include <vector>

#include "music/notes.h"
#include "music/voices.h"

// A black note (a rest for pitch < 0) of the given value and modifier.
inline std::unique_ptr<tCXNoteEx> MakeNote(int pitch, int value = 4, int modifier = 0, int stringIndex = 1)
{
    auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, stringIndex, 7);
    note->SetNoteValue(value, modifier, pitch < 0);
    return note;
}

inline std::vector<int> Pitches(const tCXVoice& voice)
{
    std::vector<int> out;
    for (const tCXNoteEx* note : voice)
        out.push_back(note->GetPitch());
    return out;
}
