/*
 * Turns a staff click, arriving as query 20, into a cursor move in the edit voice and a flip of
 * the mark on the note hit.
 */
#include "instruments/rhythmcorrection.h"

#include "music/editvoice.h"
#include "music/voicelists.h"

tCXEditVoice* tCXRhythmCorrectionManager::GetEditVoice() const
{
    const auto* list = dynamic_cast<const tCXVoiceListEdit*>(GetVoiceList());
    return list ? list->GetCurrentVoice() : nullptr;
}

void* tCXRhythmCorrectionManager::HandleQuery(IInstrument& sender, std::uint8_t code, void* data)
{
    if (code != imCursorMoved || !data || !IsRegistered(sender))
        return tCXBasicManager::HandleQuery(sender, code, data);
    tCXEditVoice* voice = GetEditVoice();
    if (!voice)
        return data;
    const auto* position = static_cast<const tInsertPosition*>(data);
    (void)voice->SetCursorPos({position->NoteIndex, position->After != 0});
    // Read back only after the move, since the cursor decides which note is meant; in a gap it is
    // null and the broadcast carries no note.
    tCXNoteEx* note = voice->CursorGap() ? nullptr : voice->NoteAtCursor();
    if (note && !voice->ReadOnly) {
        note->SetUserMarked(!note->IsUserMarked());
        // The staff draws the marked flag: the click shows at once.
        note->SetMarked(note->IsUserMarked());
    }
    Broadcast(imCursorMoved, note);
    return data;
}
