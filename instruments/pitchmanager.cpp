/*
 * Turns instrument messages and microphone pitches into one shared drag tone, into sound and into
 * lists of pitch items. A played tone stays open in m_openItem while a timer cuts it into short
 * steps; microphone items are copied into the voice list and queued by pointer. Both queues leave
 * through PassOnPending, which broadcasts them, and the first pitched item of either kind starts a
 * real-time list through FirstTone. Recorded audio gathers in m_stream and can be played back.
 * Messages and client calls may destroy the manager, which is why several methods hold a life
 * guard across them.
 */
#include "instruments/pitchmanager.h"

#include <vector>

#include "audio/audioinput.h"
#include "instruments/externaltake.h"
#include "music/notes.h"
#include "music/realtimelists.h"
#include "platform/clock.h"

namespace {

constexpr int kStepMs = 50;
// The microphone path repaints in batches of more than this many items.
constexpr int kMicBatch = 34;

std::int32_t Now() { return static_cast<std::int32_t>(Clock().NowMs()); }

bool IsMidiKeyboard(const IInstrument* instrument)
{
    return instrument && instrument->InstrumentKind() == tInstrumentKind::MidiKeyboard;
}

// An item's pitch as the drag tone holds it: no tone is -1.
int DragPitchOf(int itemPitch) { return itemPitch > 0 ? itemPitch : -1; }

}  // namespace

tCXPitchManager::tCXPitchManager() : m_stepTimer(MainTimers::Make()), m_playbackTimer(MainTimers::Make())
{
    MicInputMode = 2;
    MidiInputMode = 1;
    StoreDragState(kDragIdle);
    m_stepTimer->SetEnabled(false);
    m_stepTimer->SetInterval(kStepMs);
    m_stepTimer->SetOnTimer([this](TMainTimer&) { OnStep(); });
    m_playbackTimer->SetEnabled(false);
    m_playbackTimer->SetOnTimer([this](TMainTimer&) { OnPlaybackOver(); });
}

tCXPitchManager::~tCXPitchManager()
{
    // The handlers capture this, so they are removed before the members go away.
    m_stepTimer->SetOnTimer(nullptr);
    m_playbackTimer->SetOnTimer(nullptr);
    // The output was given a raw pointer to this item, so it has to let go before the item is
    // freed.
    if (m_playback && AudioOutput())
        AudioOutput()->RemovePlaylistItem(m_playback.get());
}

tCXVoiceListRealTime* tCXPitchManager::RealTimeList() const
{
    return dynamic_cast<tCXVoiceListRealTime*>(GetVoiceList());
}

tCXVoiceListPitch* tCXPitchManager::PitchList() const { return dynamic_cast<tCXVoiceListPitch*>(GetVoiceList()); }

void tCXPitchManager::Attach(IManagerClient* client, tCXVoiceListBase* target)
{
    // The queue only points at items owned by the current voice list, so it is emptied before the
    // base changes the target.
    m_micPending.Clear();
    tCXDragToneManager::Attach(client, target);
}

void tCXPitchManager::Detach(IManagerClient* client)
{
    m_micPending.Clear();
    tCXDragToneManager::Detach(client);
}

void tCXPitchManager::HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object)
{
    // Codes listed here never reach the base. Three of them, imNoteClicked, imHoverNoteChanged and
    // imChoiceSelected, have no case further down and so end here without effect.
    switch (code) {
    case imPitchDetected:
    case imTonePlayed:
    case imPress:
    case imRelease:
    case imToneReleased:
    case imLimitedPress:
    case imLimitedRelease:
    case imNoteClicked:
    case imHoverNoteChanged:
    case imChoiceSelected:
        break;
    default:
        tCXDragToneManager::HandleMessage(sender, code, object);
        return;
    }
    if (!IsRegistered(sender))
        return;
    switch (code) {
    case imPitchDetected:
        if (const tListOfPitch* items = object.PitchList())
            AddMicrophoneItems(*items);
        break;
    case imTonePlayed:   // the base frees the handed note after the message
    case imPress:
        ToneStart(sender, object.Note());
        break;
    case imRelease:
    case imToneReleased:
        ToneEnd(&sender, object.Note(), false);
        break;
    case imLimitedPress:
        Preview(sender, object.Note());
        break;
    case imLimitedRelease:
        if (IsSounding())
            SoundDragTone(false, &sender);
        break;
    default:
        break;
    }
}

void tCXPitchManager::SetDragPitch(int pitch)
{
    tCXNoteEx& drag = *GetDragTone();
    drag.SetPitch(pitch);
    drag.Rest = false;
    // On a rhythm staff the tone counts as unpitched, and TellInstruments then passes over the
    // range-limited instruments.
    drag.Unpitched = IsRhythmStaff();
    UpdateDragTone(nullptr);
}

void tCXPitchManager::TellInstruments()
{
    const std::uint8_t code = GetDragState() == kDragPressed ? imToneChanged : imToneLeaving;
    tCXNoteEx* drag = GetDragTone();
    // Handlers may add or remove instruments, so the loop runs over a copy. Registration is
    // checked before an instrument is touched, as it may have gone since the copy was made.
    const std::vector<IInstrument*> snapshot = Instruments();
    const tLifeGuard guard(*this);
    for (IInstrument* instrument : snapshot) {
        if (!guard.Alive())
            return;
        if (!IsRegistered(*instrument) || instrument->IsStaff())
            continue;
        if (drag->Unpitched && instrument->IsRangeLimited())
            continue;
        instrument->HandleMessage(*this, code, drag);
    }
}

void tCXPitchManager::ToneStart(IInstrument& sender, const tCXNoteEx* tone)
{
    if (!tone || sender.IsStaff())
        return;
    const int pitch = tone->GetPitch();
    // While listening, one tone is open at a time, so a new one first closes the old. The first
    // step is queued at once and does not wait for the timer.
    if (m_listening) {
        if (m_openItem)
            ToneEnd(&sender, nullptr, false);
        m_openItem = std::make_unique<tPitchItem>();
        m_openItem->Pitch = static_cast<std::int16_t>(pitch);
        m_openItem->StartTime = Now();
        auto step = std::make_unique<tPitchItem>(*m_openItem);
        step->EndTime = step->StartTime + kStepMs;
        // Stays valid after the move, because only ownership passes to the list and the item keeps
        // its address.
        const tPitchItem& first = *step;
        m_playedPending.Add(std::move(step));
        m_stepTimer->SetEnabled(true);
        if (pitch > 0 && !m_firstPlayedSeen)
            FirstTone(first);
    }
    if (IsMidiKeyboard(&sender)) {
        if (pitch <= 0)
            return TellInstruments();
        if (!m_listening) {
            // Going idle first sends imToneLeaving with the old pitch, so the other instruments
            // can release that key before the new one is pressed.
            SetDragState(kDragIdle);
            TellInstruments();
        }
        SetDragPitch(pitch);
        SetDragState(kDragPressed);
        SoundNote(tone, true, sender.PlaybackRole());
    } else {
        SetDragPitch(pitch);
        SetDragState(kDragPressed);
        SoundDragTone(true, &sender);
    }
    TellInstruments();
}

void tCXPitchManager::ToneEnd(IInstrument* sender, const tCXNoteEx* tone, bool force)
{
    if (sender && sender->IsStaff())
        return;
    // force is for SetListening, which has already cleared m_listening when it closes the last
    // tone.
    if (m_listening || force) {
        // A release without a note closes whatever is open; one with a note has to match the open
        // pitch.
        if (m_openItem && (!tone || tone->GetPitch() == m_openItem->Pitch)) {
            m_openItem->EndTime = Now();
            if (tCXVoiceListPitch* list = PitchList())
                list->Pitches().Add(std::move(m_openItem));
            m_openItem.reset();
            m_stepTimer->SetEnabled(false);
        }
        PassOnPending();
    }
    if (IsMidiKeyboard(sender)) {
        if (tone)
            SoundNote(tone, false, sender->PlaybackRole());
        // With 60 held and then 64 pressed, the drag tone is 64. Releasing 60 silences that note
        // only, and 64 stays shown as pressed.
        if (tone && tone->GetPitch() != GetDragTone()->GetPitch())
            return;   // another key was released
    } else if (IsSounding()) {
        SoundDragTone(false, sender);
    }
    const std::uint8_t state = GetDragState();
    SetDragState(state == kDragHover || state == kDragPressed ? kDragHover : kDragIdle);
    TellInstruments();
}

void tCXPitchManager::Preview(IInstrument& sender, const tCXNoteEx* tone)
{
    if (!tone)
        return;
    SetDragPitch(tone->GetPitch());
    SoundDragTone(true, &sender);
}

void tCXPitchManager::AddMicrophoneItems(const tListOfPitch& items)
{
    // The step timer runs while a played tone is open, and microphone items are dropped for that
    // time.
    if (!m_recording || m_stepTimer->Enabled())
        return;
    tCXVoiceListPitch* list = PitchList();
    if (!list)
        return;
    for (const tPitchItem* item : items) {
        // The voice list owns the copy and the queue keeps a bare pointer to it, so clearing the
        // list without clearing the queue would leave it dangling.
        std::unique_ptr<tPitchItem> copy = item->Clone();
        tPitchItem* kept = copy.get();
        list->Pitches().Add(std::move(copy));
        m_micPending.Add(kept);
        if (!m_firstMicSeen && kept->Pitch > 0)
            FirstTone(*kept);
        if (KeepAudio)
            m_stream.Write(kept->Samples.data(), kept->Samples.size());
    }
    PassOnPending();
}

void tCXPitchManager::PassOnPending()
{
    const tLifeGuard guard(*this);
    // The 35th item triggers a batch, and its last pitch alone moves the drag tone. Fewer items
    // stay queued, whereas played steps below go out at once.
    if (m_micPending.Count() > kMicBatch) {
        const int pitch = DragPitchOf(m_micPending.Last()->Pitch);
        if (GetDragTone()->GetPitch() != pitch) {
            if (GetDragTone()->GetPitch() > 0) {
                SetDragState(kDragIdle);
                TellInstruments();
            }
            SetDragPitch(pitch);
            if (pitch > 0)
                SetDragState(kDragPressed);
            TellInstruments();
        }
        // Telling the instruments or broadcasting may have destroyed the manager, so the members
        // are not touched before this check.
        if (!guard.Alive())
            return;
        Broadcast(imPitchDetected, &m_micPending);
        if (!guard.Alive())
            return;
        m_micPending.Clear();
    }
    if (m_playedPending.Count() > 0) {
        Broadcast(imPitchDetected, &m_playedPending);
        if (guard.Alive())
            m_playedPending.Clear();
    }
}

void tCXPitchManager::FirstTone(const tPitchItem& item)
{
    // Played steps carry an end time from the start, so an item with one is taken as played and
    // any other as coming from the microphone.
    if (item.EndTime != 0) {
        m_firstPlayedSeen = true;
        CallClient(mcTakeFromInstrument);
    } else {
        m_firstMicSeen = true;
        CallClient(mcTakeFromMicrophone);
    }
    tCXVoiceListRealTime* list = RealTimeList();
    if (!list || list->Started())
        return;
    // Without a fixed start the lead-in is dropped and the list starts from the present moment.
    // With one, a lead-in bar is skipped by moving on one bar.
    if (!FixedStart) {
        list->LeadInBar = false;
        const int tempo = ExternalTake::StartTempo(Player(), *list);
        SetStartTime(ExternalTake::FreeStartTime(*list, Now(), tempo), true);
    }
    if (list->LeadInBar)
        list->AdvanceBars(1);
    list->SetStarted(true);
}

void tCXPitchManager::OnStep()
{
    auto step = std::make_unique<tPitchItem>();
    // Pitch 0 marks a step without a tone.
    step->Pitch = m_openItem ? m_openItem->Pitch : 0;
    step->StartTime = Now();
    step->EndTime = step->StartTime + kStepMs;
    m_playedPending.Add(std::move(step));
    PassOnPending();
}

void tCXPitchManager::SetRecording(bool on)
{
    m_recording = on;
    if (on) {
        // Lets the next pitched microphone item count as the first again. Playback stops before
        // the stream it was made from is emptied.
        m_firstMicSeen = false;
        StopPlayback();
        m_stream.Clear();
        m_micPending.Clear();
        m_playedPending.Clear();
        return;
    }
    SetDragState(kDragIdle);
    TellInstruments();
}

void tCXPitchManager::SetListening(bool on)
{
    m_listening = on;
    if (on) {
        m_firstPlayedSeen = false;
        return;
    }
    m_stepTimer->SetEnabled(false);
    if (m_openItem)
        ToneEnd(nullptr, nullptr, true);
}

void tCXPitchManager::SetStartTime(std::int32_t time, bool cancelLeadIn)
{
    tCXVoiceListRealTime* list = RealTimeList();
    if (!list)
        return;
    ExternalTake::SetStart(*list, ExternalTake::NowIfZero(time), ExternalTake::StartTempo(Player(), *list),
                           cancelLeadIn);
}

void tCXPitchManager::ClearVoice()
{
    // The pending microphone items belong to the voice list.
    m_micPending.Clear();
    if (tCXVoiceListPitch* list = PitchList())
        list->Pitches().Clear();
    Broadcast(imRepaint, {});
}

int tCXPitchManager::RecordingMs() const
{
    // Four bytes make one sample, so at 44100 samples a second 176400 bytes last 1000 ms.
    return RealTime::RoundHalfEven(static_cast<double>(m_stream.Size()) / 4.0 / (kMicSampleRate / 1000.0));
}

void tCXPitchManager::PlayRecording()
{
    if (AudioOutput())
        AudioOutput()->StopAllSounds();
    m_playbackTimer->SetEnabled(false);
    m_playback.reset();
    const int ms = RecordingMs();
    // With nothing to play the client hears of the end at once, so it need not treat an empty
    // recording differently.
    if (ms < 1 || !AudioOutput()) {
        CallClient(mcTakeEnded);
        return;
    }
    // The end is found by time, not reported by the output: the timer runs for the length of the
    // recording.
    m_playbackTimer->SetInterval(ms);
    m_stream.Seek(0, tSeekOrigin::soBeginning);
    m_playback = AudioOutput()->PlaySoundStream(m_stream, true);
    // Back to the end, so that further microphone samples are appended and do not overwrite the
    // start.
    m_stream.Seek(0, tSeekOrigin::soEnd);
    m_playbackTimer->SetEnabled(true);
}

void tCXPitchManager::OnPlaybackOver()
{
    const tLifeGuard guard(*this);
    CallClient(mcTakeEnded);
    // StopPlayback also disables the timer, so it fires once for a recording. The client may have
    // destroyed the manager in the call before, hence the guard.
    if (guard.Alive())
        StopPlayback();
}

void tCXPitchManager::StopPlayback()
{
    if (m_playback && AudioOutput())
        AudioOutput()->RemovePlaylistItem(m_playback.get());
    m_playback.reset();
    m_playbackTimer->SetEnabled(false);
}
