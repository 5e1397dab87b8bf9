#pragma once

// What a manager sees of an instrument: its kind and the entry for the
// manager's messages. The framed-instrument base implements it; tests use a
// recording fake. Main thread only.

#include <cstdint>

#include "instruments/protocol.h"

class tCXInstrumentManagerBase;

enum class tInstrumentKind : std::uint8_t {
    Piano,
    Guitar,
    SolfegeKeys,
    AnswerButtons,   // answer, multiple-choice and chord-quality buttons
    Staff,
    Text,
    MidiKeyboard,
    Microphone,
};

class IInstrument {
public:
    virtual ~IInstrument() = default;

    virtual tInstrumentKind InstrumentKind() const = 0;
    // A broadcast or direct message of the manager; the object is lent for the call.
    virtual void HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object) = 0;
    // The manager is being destroyed: forget it (and its drag tone). It has
    // already dropped the instrument; nothing may be sent to it any more.
    virtual void ManagerDestroyed(tCXInstrumentManagerBase& manager) = 0;

    // Piano, guitar, solfege keys and answer buttons.
    bool IsRangeLimited() const;
    // The MIDI keyboard and the microphone.
    bool IsExternal() const;
    bool IsStaff() const { return InstrumentKind() == tInstrumentKind::Staff; }
    bool IsText() const { return InstrumentKind() == tInstrumentKind::Text; }
    // The player's profile role for tones of this instrument: 1 piano, 2 guitar, 0 others.
    int PlaybackRole() const;
};

// The same queries for a kind.
bool IsRangeLimitedKind(tInstrumentKind kind);
bool IsExternalKind(tInstrumentKind kind);
int PlaybackRoleOf(tInstrumentKind kind);
