#pragma once

// Real-time lists with a main voice, for the tests of the take managers.

#include <initializer_list>
#include <memory>

#include "music/notes.h"
#include "music/realtimelists.h"

// Appends a main voice of quarter notes (pitch < 0: a rest of value) in 4/4
// and gives the notes their start times at tempo.
template <class List>
tCXStaffVoice* MakeMainVoice(List& list, std::initializer_list<std::pair<int, int>> notes, int tempo)
{
    list.TimeSignature().SetPreset(4);
    auto voice = std::make_unique<tCXStaffVoice>(true);
    tCXStaffVoice* raw = voice.get();
    list.Add(std::move(voice));
    list.SetMainVoice(raw);
    for (const auto& [pitch, value] : notes) {
        auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, -1, 7);
        note->SetNoteValue(value, 0, pitch < 0);
        raw->AddNote(std::move(note));
    }
    list.SetTempo(tempo);
    return raw;
}
