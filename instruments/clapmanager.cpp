/*
 * Turns tap presses and releases into claps of the rhythm list, each holding its start, its
 * release and the main-voice note it falls on. TapDown drops bounces, closes a tap still held,
 * sounds the click, starts the take when needed and records the clap; TapUp stops the click and
 * completes that clap. m_tapHeld pairs the two, so a release without a recorded press does
 * nothing. Calls out of TapDown may end the manager's life, which is why it asks its tLifeGuard
 * between steps.
 */
#include "instruments/clapmanager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/midiplayer.h"
#include "instruments/externaltake.h"
#include "music/notes.h"
#include "music/realtimelists.h"

namespace {

constexpr int kRoleClap = 3;
constexpr int kMaxBounceMs = 100;
constexpr std::uint8_t kClickNote = 0;
constexpr std::uint8_t kClickSample = 1;

// The last main-voice note, from index first on, whose start satisfies before(start).
template <class Before>
int LastNoteStarted(const tCXStaffVoice& voice, int first, Before before)
{
    // The walk stops at the first later note that fails the test, so it relies on start times in
    // ascending order. The note at the starting index is not tested: a tap ahead of the first note
    // still gets index 0.
    int index = std::max(first, 0);
    while (index + 1 < voice.Count() && before(RealTime::NoteStartMs(*voice.GetNote(index + 1))))
        ++index;
    return index;
}

}  // namespace

tCXClapManager::tCXClapManager()
{
    MidiInputMode = 4;
    MicInputMode = 1;
}

tCXClapManager::~tCXClapManager() { ClickOff(); }

tCXVoiceListRhythm* tCXClapManager::RhythmList() const { return dynamic_cast<tCXVoiceListRhythm*>(GetVoiceList()); }

int tCXClapManager::BounceLimitMs(int tempo)
{
    if (tempo <= 0)
        return kMaxBounceMs;
    // Pascal's Round of the 32nd, then div: 83.3 ms at 90 bpm gives 41, not 42.
    const int thirtySecond = RealTime::RoundHalfEven(NoteDef::TicksToMs(105, tempo));
    // At 30 bpm the 32nd lasts 250 ms and its half, 125, is cut to 100.
    return std::min(thirtySecond / 2, kMaxBounceMs);
}

void tCXClapManager::HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object)
{
    if (code == imTapDown || code == imTapUp) {
        if (!IsRegistered(sender))
            return;
        if (code == imTapDown)
            TapDown(0);
        else
            TapUp(0);
        return;
    }
    tCXBasicManager::HandleMessage(sender, code, object);
}

int tCXClapManager::Tempo() const
{
    if (const tCXVoiceListRhythm* list = RhythmList())
        return list->Tempo();
    return Player() ? Player()->GetTempo(false) : 0;
}

void tCXClapManager::TapDown(std::int32_t time)
{
    time = ExternalTake::NowIfZero(time);
    const std::int32_t last = m_lastTapTime;
    // Stored before the bounce test, so a rejected contact moves the reference too: with a limit
    // of 41 ms, contacts at 1000, 1030 and 1060 make one tap, as 1060 - 1030 is still below the
    // limit.
    m_lastTapTime = time;
    if (last >= 0 && time - last < BounceLimitMs(Tempo()))
        return;
    const tLifeGuard guard(*this);
    CallClient(mcTapAccepted);
    if (!guard.Alive())
        return;
    if (OnTapState)
        OnTapState(true);
    // A second press without a release closes the first tap here, while its clap is still the last
    // one in the list, which is where RecordRelease looks.
    if (m_tapHeld)
        TapUp(0);
    ClickOn();
    if (tCXVoiceListRhythm* list = RhythmList(); list && m_tapInputActive) {
        if (!FixedStart && !list->Started())
            StartFreeTake(*list, time);
        const tCXStaffVoice* voice = list->MainVoice();
        if (!voice || voice->IsEmpty())
            return;
        if (!list->Started()) {
            if (list->LeadInBar)
                list->AdvanceBars(1);
            list->SetStarted(true);
            if (OnTakeStarted)
                OnTakeStarted(*this);
            if (!guard.Alive())
                return;
        }
        RecordTap(*list, time);
        if (!guard.Alive())
            return;
    }
    m_tapHeld = true;
}

void tCXClapManager::StartFreeTake(tCXVoiceListRhythm& list, std::int32_t time)
{
    // Cleared so that TapDown does not advance a bar for a take that begins with the tap itself.
    list.LeadInBar = false;
    const int tempo = ExternalTake::StartTempo(Player(), list);
    SetRhythmStart(ExternalTake::FreeStartTime(list, time, tempo));
}

void tCXClapManager::RecordTap(tCXVoiceListRhythm& list, std::int32_t time)
{
    auto clap = std::make_unique<tClap>();
    // Clap times count from the start of the take: with an offset of 5000, a tap at 5730 is stored
    // as 730 and, among notes starting at 0, 500 and 1000, gets index 1.
    clap->Time = time - list.TimeOffset();
    clap->ReleaseTime = -1;
    const std::int32_t offset = clap->Time;
    clap->NoteIndex = LastNoteStarted(*list.MainVoice(), 0, [offset](int start) { return start <= offset; });
    list.Claps().Add(std::move(clap));
    Broadcast(imTapDown, {});
}

void tCXClapManager::TapUp(std::int32_t time)
{
    if (!m_tapHeld)
        return;
    if (OnTapState)
        OnTapState(false);
    ClickOff();
    // Held first: the broadcast below may reach a tap again.
    m_tapHeld = false;
    if (tCXVoiceListRhythm* list = RhythmList(); list && m_tapInputActive)
        RecordRelease(*list, ExternalTake::NowIfZero(time));
}

void tCXClapManager::RecordRelease(tCXVoiceListRhythm& list, std::int32_t time)
{
    tClap* clap = list.Claps().LastClap();
    if (!clap || clap->ReleaseNoteIndex != -1)
        return;
    clap->ReleaseTime = time - list.TimeOffset();
    const std::int32_t release = clap->ReleaseTime;
    // The search begins at the clap's own note, so the release index cannot lie before it. The
    // strict comparison gives a release exactly on a start to the note before, while a tap there
    // belongs to the note that starts.
    if (RecordEndNote && list.MainVoice() && !list.MainVoice()->IsEmpty())
        clap->ReleaseNoteIndex =
            LastNoteStarted(*list.MainVoice(), clap->NoteIndex, [release](int start) { return start < release; });
    Broadcast(imTapUp, {});
}

void tCXClapManager::ClearTaps()
{
    if (tCXVoiceListRhythm* list = RhythmList())
        list->Claps().Clear();
    Refresh(false);
}

void tCXClapManager::SetTapInputActive(bool active)
{
    // Completed while input is still active, because TapUp records the release only then.
    if (!active && m_tapHeld)
        TapUp(0);
    m_tapInputActive = active;
}

void tCXClapManager::SetRhythmStart(std::int32_t time)
{
    tCXVoiceListRhythm* list = RhythmList();
    if (!list)
        return;
    ExternalTake::SetStart(*list, ExternalTake::NowIfZero(time), ExternalTake::StartTempo(Player(), *list), true);
}

void tCXClapManager::ClickOn()
{
    if (!SoundOn())
        return;
    if (m_clickSource == kClickNote && Player()) {
        if (Sounding && m_soundingSource == kClickNote)
            Player()->NoteOff(nullptr, kRoleClap);
        Player()->NoteOn(nullptr, kRoleClap);
        Sounding = true;
        m_soundingSource = kClickNote;
    } else if (m_clickSource == kClickSample && AudioOutput()) {
        if (m_clickItem)
            AudioOutput()->RemovePlaylistItem(m_clickItem.get());
        m_clickItem = AudioOutput()->PlaySoundFile(Audio::RhythmSoundFileName(), true);
        Sounding = m_clickItem != nullptr;
        m_soundingSource = kClickSample;
    }
}

void tCXClapManager::ClickOff()
{
    if (!Sounding)
        return;
    // Goes by the source that started the click, since SetClickSource may have chosen another one
    // in the meantime.
    if (m_soundingSource == kClickNote) {
        if (Player())
            Player()->NoteOff(nullptr, kRoleClap);
    } else if (m_clickItem) {
        if (AudioOutput())
            AudioOutput()->RemovePlaylistItem(m_clickItem.get());
        m_clickItem.reset();
    }
    Sounding = false;
}
