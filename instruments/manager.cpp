/*
 * Passes messages from registered instruments to the handlers, the attached client and back out to
 * the instruments. An incoming message or query first meets the press capture, then the virtual
 * handler, which may call the client and ends in a broadcast. Instruments and clients are called
 * through plain pointers and may register, leave or destroy the manager during a call, so loops
 * run on a copy of the list and recheck membership, and a life guard is asked before members are
 * used again.
 */
#include "instruments/manager.h"

#include <algorithm>
#include <utility>

#include "audio/midiplayer.h"
#include "music/notes.h"
#include "music/voicelists.h"

tCXBasicManager::tCXBasicManager() : m_player(CXMidiPlayer) {}

// The derived part is already gone here, so virtual calls that the client or an instrument makes
// on the manager reach this class's versions.
tCXBasicManager::~tCXBasicManager()
{
    CallClient(mcDetached);
    m_client = nullptr;
    // The instruments must not send to a manager that is gone.
    const std::vector<IInstrument*> instruments = std::move(m_instruments);
    m_instruments.clear();
    m_pressOwner = nullptr;
    for (IInstrument* instrument : instruments)
        instrument->ManagerDestroyed(*this);
}

void tCXBasicManager::InstrumentMessage(IInstrument& sender, std::uint8_t code, tImObject object)
{
    if (!CaptureFilter(sender, code))
        return;
    HandleMessage(sender, code, object);
}

void tCXBasicManager::InstrumentMessage(IInstrument& sender, std::uint8_t code, std::unique_ptr<tCXNoteEx> note)
{
    // The note stays with the manager for the whole message and is freed
    // afterwards unless a handler took it, whatever became of the message.
    std::unique_ptr<tCXNoteEx> outer = std::exchange(m_handedNote, std::move(note));
    tCXNoteEx* const raw = m_handedNote.get();
    // Messages can nest: a handler may cause another note message, so the outer note is put back
    // at the end, which also frees an untaken inner one. If the manager died meanwhile, only the
    // locals may be touched.
    const tLifeGuard guard(*this);
    InstrumentMessage(sender, code, tImObject(raw));
    if (guard.Alive())
        m_handedNote = std::move(outer);
}

void* tCXBasicManager::InstrumentQuery(IInstrument& sender, std::uint8_t code, void* data)
{
    if (!CaptureFilter(sender, code))
        return data;
    return HandleQuery(sender, code, data);
}

void tCXBasicManager::InstrumentRemoved(IInstrument& instrument)
{
    Unregister(instrument);
}

// The first instrument to press owns the capture until it releases or leaves. A release by the
// owner clears the capture before the test below, so the release itself still passes. Other
// senders meanwhile get through only with the codes in the switch, which concern marking, painting
// and registration.
bool tCXBasicManager::CaptureFilter(IInstrument& sender, std::uint8_t code)
{
    if (&sender == m_pressOwner && (code == imRelease || code == imLimitedRelease))
        m_pressOwner = nullptr;
    if (m_pressOwner == nullptr || &sender == m_pressOwner) {
        if (m_pressOwner == nullptr && (code == imPress || code == imLimitedPress))
            m_pressOwner = &sender;
        return true;
    }
    switch (code) {
    case imNoteMarked:
    case imNoteUnmarked:
    case imRepaint:
    case imManagerAttached:
    case imRegister:
    case imUnregister:
        return true;
    default:
        return false;
    }
}

void tCXBasicManager::HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object)
{
    if (code == imRegister) {
        if (!IsRegistered(sender))
            m_instruments.push_back(&sender);
    } else if (code == imUnregister) {
        Unregister(sender);
    }
    // An unregister message ends here because its sender has just left the list, while a register
    // message goes on and is broadcast to the newcomer too.
    if (!IsRegistered(sender))
        return;
    const tLifeGuard guard(*this);
    if (code == imTonePlayed && object.Note())
        ToneInput(*object.Note());
    if (!guard.Alive())
        return;
    if (code == imAnswerChanged)
        CallClient(mcAnswerChanged);
    if (guard.Alive())
        Broadcast(code, object);
}

void* tCXBasicManager::HandleQuery(IInstrument&, std::uint8_t, void* data) { return data; }

void tCXBasicManager::Broadcast(std::uint8_t code, tImObject object)
{
    const tCXNoteEx* note = object.Note();
    const bool unpitched = note && note->Unpitched;
    // Handlers may change the list, so the loop walks a copy: instruments that join meanwhile miss
    // this message, and the membership test compares addresses only, before anything is called on
    // an instrument that may be gone.
    const std::vector<IInstrument*> snapshot = m_instruments;
    const tLifeGuard guard(*this);
    for (IInstrument* instrument : snapshot) {
        if (!guard.Alive())
            return;
        if (!IsRegistered(*instrument))
            continue;
        if (unpitched && instrument->IsRangeLimited())
            continue;
        instrument->HandleMessage(*this, code, object);
    }
}

void tCXBasicManager::ToneInput(tCXNoteEx&) {}

void tCXBasicManager::Attach(IManagerClient* client, tCXVoiceListBase* target)
{
    const tLifeGuard guard(*this);
    CallClient(mcDetached);
    if (!guard.Alive())
        return;
    // The new client is set only after the old one has heard mcDetached, and the target follows
    // after mcAttached, so the repaint is the first broadcast made here with both in place.
    m_client = client;
    CallClient(mcAttached);
    if (!guard.Alive())
        return;
    m_target = target;
    Refresh(false);
}

void tCXBasicManager::Detach(IManagerClient*)
{
    const tLifeGuard guard(*this);
    CallClient(mcDetached);
    if (!guard.Alive())
        return;
    m_client = nullptr;
    m_target = nullptr;
    Refresh(false);
}

void tCXBasicManager::Refresh(bool answerChanged)
{
    const tLifeGuard guard(*this);
    Broadcast(imRepaint, {});
    // This goes to the instruments alone; the client hears of a changed answer only through
    // HandleMessage.
    if (answerChanged && guard.Alive())
        Broadcast(imAnswerChanged, {});
}

void tCXBasicManager::ChoicesChanged() { Broadcast(imChoicesChanged, {}); }

bool tCXBasicManager::Undo() { return true; }

void tCXBasicManager::SetCurrentNoteIndex(int index)
{
    tCXVoiceListBase* list = GetVoiceList();
    if (!list || list->CurrentNoteIndex == index)
        return;
    // Stored before the calls, so that an instrument reading the list sees the new index, and a
    // nested call with the same index returns at once.
    list->CurrentNoteIndex = index;
    const std::vector<IInstrument*> snapshot = m_instruments;
    const tLifeGuard guard(*this);
    for (IInstrument* instrument : snapshot) {
        if (!guard.Alive())
            return;
        if (IsRegistered(*instrument) && (instrument->IsStaff() || instrument->IsText()))
            instrument->HandleMessage(*this, imCurrentNoteChanged, {});
    }
}

bool tCXBasicManager::IsRegistered(const IInstrument& instrument) const
{
    return std::find(m_instruments.begin(), m_instruments.end(), &instrument) != m_instruments.end();
}

void tCXBasicManager::CallClient(std::uint8_t code)
{
    if (m_client)
        m_client->OnAnswerManagerEvent(*this, code);
}

void tCXBasicManager::Unregister(const IInstrument& instrument)
{
    std::erase(m_instruments, &instrument);
    // A press owner that left without a release would otherwise keep the other instruments'
    // messages blocked.
    if (m_pressOwner == &instrument)
        m_pressOwner = nullptr;
}
