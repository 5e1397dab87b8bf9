/*
 * Stands in for the surroundings of an instrument manager, so tests can drive it and read back
 * what it sent. Instruments pass messages to the manager through Send, and its broadcasts come
 * back through HandleMessage into a log; the client and the toolbar work the same way through
 * their own interfaces. Each of the two logging fakes writes its record first and then runs an
 * optional hook, which lets a test destroy objects in the middle of a call. AnswerList supplies a
 * ready voice list as the manager's target.
 */
#pragma once

// Recording fakes of the three things a manager talks to: instruments, its
// client and the note-entry toolbar.

#include <functional>
#include <memory>
#include <vector>

#include "instruments/instrument.h"
#include "instruments/managerbase.h"
#include "instruments/managertoolbar.h"
#include "music/notes.h"
#include "music/voicelists.h"

class FakeInstrument : public IInstrument {
public:
    explicit FakeInstrument(tInstrumentKind kind) : m_kind(kind) {}
    ~FakeInstrument() override
    {
        // A joined instrument must report its end, or the manager would keep a dangling reference.
        // ManagerDestroyed clears the pointer, so nothing is called when the manager went first.
        if (manager)
            manager->InstrumentRemoved(*this);
    }

    tInstrumentKind InstrumentKind() const override { return m_kind; }
    void HandleMessage(tCXInstrumentManagerBase&, std::uint8_t code, tImObject object) override
    {
        // Logged before the hook runs, so the record stands even if the hook destroys the manager.
        got.push_back(code);
        objects.push_back(object);
        if (onMessage)
            onMessage(code, object);
    }
    void ManagerDestroyed(tCXInstrumentManagerBase&) override
    {
        ++destroyedNotices;
        manager = nullptr;
    }

    // As the framed instrument joins: 19 to the old manager, 18 and 17 to the new one.
    void Join(tCXInstrumentManagerBase* next)
    {
        if (manager)
            Send(imUnregister);
        // The pointer changes between the messages: unregistering has to reach the old manager,
        // registering the new one. Join(nullptr) just leaves, as the two later sends then go
        // nowhere.
        manager = next;
        Send(imRegister);
        Send(imManagerAttached);
    }
    void Send(std::uint8_t code, tImObject object = {})
    {
        if (manager)
            manager->InstrumentMessage(*this, code, object);
    }
    void SendOwned(std::uint8_t code, std::unique_ptr<tCXNoteEx> note)
    {
        // Without a manager the note is freed when this function returns.
        if (manager)
            manager->InstrumentMessage(*this, code, std::move(note));
    }
    // An instrument without a manager hands the data back unchanged.
    void* Query(std::uint8_t code, void* data) { return manager ? manager->InstrumentQuery(*this, code, data) : data; }

    // The current tone as instruments announce it: 0 and 2, or 3 and 2.
    void SetTone(int pitch)
    {
        if (!tone) {
            tone = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, -1, 7);
            Send(imToneCreated, tone.get());
        } else {
            // Sent before SetPitch, so receivers still see the old pitch. SetTone(60) and then
            // SetTone(62) announces created 60, changed 60, leaving 60, changed 62, with the same
            // note object throughout.
            Send(imToneLeaving, tone.get());
            tone->SetPitch(pitch);
        }
        Send(imToneChanged, tone.get());
    }
    void ClearTone()
    {
        if (!tone)
            return;
        // The note must still be alive for this message; the removal that follows carries no
        // object.
        Send(imToneLeaving, tone.get());
        tone.reset();
        Send(imToneRemoved);
    }
    // Codes received except the repaint noise of joining.
    std::vector<int> Codes() const { return got; }
    void Forget()
    {
        // Drops the records only. The manager, the tone and destroyedNotices stay.
        got.clear();
        objects.clear();
    }

    tCXInstrumentManagerBase* manager = nullptr;
    std::unique_ptr<tCXNoteEx> tone;
    std::vector<int> got;
    // Runs parallel to got: entry i belongs to code i. It holds plain pointers to notes, which
    // must not be followed once ClearTone has freed the tone.
    std::vector<tImObject> objects;
    int destroyedNotices = 0;
    std::function<void(std::uint8_t, tImObject)> onMessage;

private:
    tInstrumentKind m_kind;
};

class FakeClient : public IManagerClient {
public:
    void OnAnswerManagerEvent(tCXInstrumentManagerBase& sender, std::uint8_t code) override
    {
        codes.push_back(code);
        // Taken at the moment of the call, which shows whether the manager had already switched
        // its list.
        listsSeen.push_back(sender.GetVoiceList());
        if (onEvent)
            onEvent(code);
    }
    std::vector<int> codes;
    std::vector<tCXVoiceListBase*> listsSeen;
    std::function<void(int)> onEvent;
};

// The toolbar's rules as far as managers see them.
class FakeToolbar : public IManagerToolbar {
public:
    void InstallCallbacks(const void* owner, tManagerToolbarCallbacks callbacks) override
    {
        // There is one owner at a time; a later install replaces the earlier callbacks.
        m_owner = owner;
        cb = std::move(callbacks);
    }
    void RemoveCallbacks(const void* owner) override
    {
        // A former owner that removes itself late must not clear the callbacks of its successor.
        if (owner == m_owner)
            cb = {};
    }
    void SelectNoteValue(int value) override
    {
        // A value outside the mask falls back to the next lower allowed one. With bits 1 and 4
        // allowed, 3 becomes 1. Value 0 passes regardless of the mask, and an empty mask allows
        // everything.
        if (EffectiveMask() != 0 && !(EffectiveMask() & (1 << value)) && value != 0)
            value = PreviousAllowedNoteValue(value);
        selected = value;
        if (cb.NoteValue)
            cb.NoteValue(value);
    }
    int SelectedNoteValue() const override { return selected; }
    void SetAllowedNoteValues(std::uint8_t mask) override
    {
        allowed = mask;
        // The tie is cleared too, otherwise the new mask would have no effect.
        tie = false;
    }
    std::uint8_t EffectiveMask() const override { return tie ? 0 : allowed; }
    int PreviousAllowedNoteValue(int value) const override
    {
        ++previousAsked;
        if (EffectiveMask() == 0)
            return value;
        // Steps down at least once and wraps from 0 to 7. With only bit 4 allowed, 2 goes through
        // 1, 0, 7, 6 and 5 to 4. The loop ends because the mask is not 0 here, provided the value
        // starts within 0..7.
        do
            value = value == 0 ? 7 : value - 1;
        while (!(EffectiveMask() & (1 << value)));
        return value;
    }
    void SetGroup(int group) override
    {
        if (cb.Group)
            cb.Group(group);
    }
    void SetRest(bool checked) override
    {
        if (cb.Rest)
            cb.Rest(checked);
    }
    void SetTie(bool checked) override
    {
        // Stored before the callback, so a manager asking for the mask from inside it already gets
        // 0.
        tie = checked;
        if (cb.Tie)
            cb.Tie(checked);
    }
    void SetAccidentalsEnabled(bool enabled) override { accidentalsEnabled = enabled; }
    void CheckAccidental(int type) override { checkedAccidental = type; }
    void SetWholeNoteGlyph(bool flag) override { wholeGlyph = flag; }
    // As a click on an accidental action does.
    void ClickAccidental(int semitones)
    {
        if (cb.Accidental)
            cb.Accidental(semitones);
    }

    tManagerToolbarCallbacks cb;
    std::uint8_t allowed = 0;
    bool tie = false;
    int selected = -1;
    int checkedAccidental = 99;
    bool accidentalsEnabled = false;
    bool wholeGlyph = false;
    mutable int previousAsked = 0;

private:
    const void* m_owner = nullptr;
};

// An answer list with one sequential edit voice holding the pitches.
struct AnswerList {
    explicit AnswerList(std::vector<int> pitches = {}, int signature = 0) : list(true, signature, false)
    {
        if (list.System().Count() == 0)
            list.System().AddStave(kClefTreble, false);
        auto edit = std::make_unique<tCXEditVoice>(true, "answer");
        edit->SetSequential(true);
        // The plain pointer is taken before ownership moves to the list, and is valid only while
        // the list keeps the voice.
        voice = edit.get();
        list.Add(std::move(edit));
        (void)list.SetCurrentVoice(voice);
        for (int pitch : pitches) {
            auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, -1, 7);
            note->SetNoteValue(4, 0, false);
            voice->AddNote(std::move(note));
        }
        (void)voice->SetCursor(0, true);
    }
    std::vector<int> Pitches() const
    {
        std::vector<int> out;
        for (const tCXNoteEx* note : *voice)
            out.push_back(note->GetPitch());
        return out;
    }
    tCXVoiceListEdit list;
    tCXEditVoice* voice = nullptr;
};
