#pragma once

// Instrument managers connect a group of instruments to one client and to the
// voice list the answer is built on. Where things are:
//   protocol.h        message codes (im...), client codes (mc...), tToneInsertion,
//                     tInsertPosition, the message object tImObject
//   instrument.h      IInstrument, what a manager sees of an instrument, and its kind
//   managerbase.h     tCXInstrumentManagerBase (the root instruments talk to) and
//                     IManagerClient (what an exercise implements to be called back)
//   managertoolbar.h  IManagerToolbar, the note-entry toolbar as managers use it
//   manager.h         tCXBasicManager (capture, registration, broadcast, attach)
//                     and tCXStandaloneManager
//   editmanager.h     tCXDragToneManager and tCXEditVoiceManager
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "instruments/instrument.h"
#include "instruments/managerbase.h"
#include "instruments/protocol.h"

class tCXMidiPlayer;
class tCXNoteEx;
class tCXVoiceListBase;

class tCXBasicManager : public tCXInstrumentManagerBase {
public:
    // Takes the global MIDI player (CXMidiPlayer) when one exists.
    tCXBasicManager();
    // Calls an attached client with mcDetached once and tells every registered
    // instrument that the manager is gone.
    ~tCXBasicManager() override;

    tCXVoiceListBase* GetVoiceList() const override { return m_target; }
    // Dropped unless the capture rule lets it pass; then HandleMessage.
    void InstrumentMessage(IInstrument& sender, std::uint8_t code, tImObject object) override;
    void InstrumentMessage(IInstrument& sender, std::uint8_t code, std::unique_ptr<tCXNoteEx> note) override;
    void* InstrumentQuery(IInstrument& sender, std::uint8_t code, void* data) override;
    void InstrumentRemoved(IInstrument& instrument) override;

    // Delivers to every instrument registered when it starts, in registration
    // order, skipping those that left meanwhile; range-limited instruments do
    // not get unpitched notes.
    virtual void Broadcast(std::uint8_t code, tImObject object);
    // Registration (18, 19), then for registered senders: code 4 to
    // ToneInput, code 25 to the client (mcAnswerChanged), then Broadcast.
    virtual void HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object);
    virtual void* HandleQuery(IInstrument& sender, std::uint8_t code, void* data);
    // A code-4 note; the manager frees it after the message (see TakeHandedNote).
    virtual void ToneInput(tCXNoteEx& note);
    // Client may be nullptr. The old client gets mcDetached, the new one
    // mcAttached (GetVoiceList is still the old target meanwhile), then Refresh (false).
    virtual void Attach(IManagerClient* client, tCXVoiceListBase* target);
    virtual void Detach(IManagerClient* client);
    // Broadcasts 16, and 25 when the answer changed.
    virtual void Refresh(bool answerChanged);
    virtual void ChoicesChanged();
    // True when the last edit was undone; the base undoes nothing and answers true.
    virtual bool Undo();

    bool SoundOn() const { return m_soundOn; }
    void SetSoundOn(bool value) { m_soundOn = value; }
    // -1 none; on a change, 33 goes straight to the staff and text instruments.
    void SetCurrentNoteIndex(int index);

    tCXMidiPlayer* Player() const { return m_player; }
    void SetPlayer(tCXMidiPlayer* player) { m_player = player; }
    IManagerClient* Client() const { return m_client; }
    IInstrument* PressOwner() const { return m_pressOwner; }
    bool IsRegistered(const IInstrument& instrument) const;
    const std::vector<IInstrument*>& Instruments() const { return m_instruments; }

protected:
    // Updates the press owner and answers whether a message passes.
    bool CaptureFilter(IInstrument& sender, std::uint8_t code);
    void CallClient(std::uint8_t code);
    // During a code-4 or code-24 message: takes the handed note over, so that
    // the manager does not free it when the message ends. nullptr otherwise.
    std::unique_ptr<tCXNoteEx> TakeHandedNote() { return std::move(m_handedNote); }
    // The note of the code-4 or code-24 message being handled, still owned by the manager.
    tCXNoteEx* HandedNote() const { return m_handedNote.get(); }
    // Sets the target without the attach calls (managers with their own list).
    void SetTarget(tCXVoiceListBase* target) { m_target = target; }
    // Whether the manager still exists after a call that may have destroyed it.
    class tLifeGuard {
    public:
        explicit tLifeGuard(const tCXBasicManager& manager) : m_life(manager.m_life) {}
        bool Alive() const { return !m_life.expired(); }

    private:
        std::weak_ptr<int> m_life;
    };

    bool Sounding = false;   // a tone the manager started through the player is sounding

private:
    void Unregister(const IInstrument& instrument);

    IManagerClient* m_client = nullptr;
    tCXVoiceListBase* m_target = nullptr;
    std::vector<IInstrument*> m_instruments;   // not owned
    IInstrument* m_pressOwner = nullptr;
    bool m_soundOn = true;
    tCXMidiPlayer* m_player = nullptr;
    std::unique_ptr<tCXNoteEx> m_handedNote;
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

// The manager of viewers: no client, its own voice list.
class tCXStandaloneManager : public tCXBasicManager {
public:
    tCXVoiceListBase* GetVoiceList() const override { return m_voiceList; }
    void SetVoiceList(tCXVoiceListBase* list) { m_voiceList = list; }
    void Attach(IManagerClient*, tCXVoiceListBase*) override {}
    void Detach(IManagerClient*) override {}

private:
    tCXVoiceListBase* m_voiceList = nullptr;
};
