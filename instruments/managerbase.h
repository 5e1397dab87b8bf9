#pragma once

// The abstract root of every instrument manager, as instruments see it, and
// the interface through which a manager calls its client (the exercise or
// editor) back. Main thread only.

#include <cstdint>
#include <memory>

#include "instruments/protocol.h"

class IInstrument;
class tCXInstrumentManagerBase;
class tCXNoteEx;
class tCXVoiceListBase;

// What an attached client implements; the manager calls it with the client
// codes of protocol.h (mc...). The client detaches before it is destroyed.
class IManagerClient {
public:
    virtual void OnAnswerManagerEvent(tCXInstrumentManagerBase& sender, std::uint8_t code) = 0;

protected:
    ~IManagerClient() = default;
};

class tCXInstrumentManagerBase {
public:
    tCXInstrumentManagerBase() = default;
    tCXInstrumentManagerBase(const tCXInstrumentManagerBase&) = delete;
    tCXInstrumentManagerBase& operator=(const tCXInstrumentManagerBase&) = delete;
    virtual ~tCXInstrumentManagerBase() = default;

    // The voice list the answer is built on; nullptr when none.
    virtual tCXVoiceListBase* GetVoiceList() const = 0;
    // The only entry for an instrument's messages; the object is lent.
    virtual void InstrumentMessage(IInstrument& sender, std::uint8_t code, tImObject object) = 0;
    // Codes 4 and 24: the note goes over to the manager, which frees it
    // whenever it does not keep it (also when the message is dropped).
    virtual void InstrumentMessage(IInstrument& sender, std::uint8_t code, std::unique_ptr<tCXNoteEx> note) = 0;
    // Queries 20 (data: tInsertPosition*) and 23 (data: std::uint8_t* quality);
    // returns a pointer, the base returns data unchanged.
    virtual void* InstrumentQuery(IInstrument& sender, std::uint8_t code, void* data) = 0;
    // The instrument is being destroyed: it leaves the list and the press.
    // Every instrument that was set to a manager calls this in its destructor.
    virtual void InstrumentRemoved(IInstrument& instrument) = 0;
    // The drag tone, owned by the manager, that instruments draw; nullptr for
    // managers without one. Valid for the manager's life.
    virtual tCXNoteEx* GetDragTone() const { return nullptr; }

    // How the MIDI keyboard feeds this manager: 0 not, 1 one tone, 2 several
    // tones, 3 chords, 4 taps.
    std::uint8_t MidiInputMode = 0;
    // How the microphone feeds it: 0 not, 1 claps, 2 pitch lists, 3 one current tone.
    std::uint8_t MicInputMode = 0;
};
