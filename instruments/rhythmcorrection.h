#pragma once

// The rhythm-correction manager lets the user mark the notes of a played
// rhythm that were changed: a staff click moves the edit voice's cursor and
// toggles the mark of the note it lands on. Main thread only.

#include <cstdint>

#include "instruments/manager.h"

class tCXEditVoice;

class tCXRhythmCorrectionManager : public tCXBasicManager {
public:
    // The current voice of an attached edit voice list, else nullptr.
    virtual tCXEditVoice* GetEditVoice() const;

    // Query 20 (data: tInsertPosition*): moves the cursor, toggles the mark
    // of the note it lands on (not between notes, not on a read-only voice)
    // and broadcasts 20 with the note at the cursor.
    void* HandleQuery(IInstrument& sender, std::uint8_t code, void* data) override;
};
