#pragma once

// The pitch manager records a melody sung into the microphone or played on an
// instrument in real time: a time line of pitch items in the attached pitch
// list, the take's microphone samples for playback, the current tone as the
// drag tone, and the new items for the staff as message 34. It builds no
// notes; the real-time exercises evaluate the time line. Main thread only.

#include <cstdint>
#include <memory>

#include "audio/audiooutput.h"
#include "core/maintimer.h"
#include "core/streams.h"
#include "instruments/editmanager.h"
#include "music/playorder.h"

class tCXVoiceListPitch;
class tCXVoiceListRealTime;

class tCXPitchManager : public tCXDragToneManager {
public:
    // MicInputMode 2, MidiInputMode 1; the step and playback timers come
    // from MainTimers, disabled.
    tCXPitchManager();
    ~tCXPitchManager() override;

    tCXVoiceListRealTime* RealTimeList() const;
    // The attached list when it keeps pitch items, else nullptr.
    tCXVoiceListPitch* PitchList() const;

    void HandleMessage(IInstrument& sender, std::uint8_t code, tImObject object) override;
    // Both drop the pending microphone items: they belong to the old list.
    void Attach(IManagerClient* client, tCXVoiceListBase* target) override;
    void Detach(IManagerClient* client) override;

    // On: a new take (first microphone tone unseen, playback stopped, the
    // recording and both pending lists emptied). Off: the drag tone leaves.
    void SetRecording(bool on);
    // On: the first played tone is unseen again. Off: an open played tone is closed.
    void SetListening(bool on);
    // Time 0 means now; the list takes the player's tempo and Time as its
    // start offset, moved back by leading whole bars of rests with cancelLeadIn.
    void SetStartTime(std::int32_t time, bool cancelLeadIn);
    // Empties the list's pitch items and repaints.
    void ClearVoice();
    // Plays the take's samples; an empty take calls the client with 14 at once,
    // else 14 follows when the playback timer fires.
    void PlayRecording();
    void StopPlayback();
    // The take in ms: samples (4 bytes each) at the capture rate.
    int RecordingMs() const;

    bool Recording() const { return m_recording; }
    bool Listening() const { return m_listening; }
    const tMemoryStream& RecordingStream() const { return m_stream; }
    const tPitchItem* OpenItem() const { return m_openItem.get(); }
    TMainTimer& StepTimer() { return *m_stepTimer; }
    TMainTimer& PlaybackTimer() { return *m_playbackTimer; }
    bool PlaybackActive() const { return m_playback != nullptr; }

    bool FixedStart = true;   // cleared: the first detected tone starts the take
    bool KeepAudio = false;   // append the microphone samples to the recording

private:
    void ToneStart(IInstrument& sender, const tCXNoteEx* tone);
    void ToneEnd(IInstrument* sender, const tCXNoteEx* tone, bool force);
    void Preview(IInstrument& sender, const tCXNoteEx* tone);
    void AddMicrophoneItems(const tListOfPitch& items);
    void PassOnPending();
    void FirstTone(const tPitchItem& item);
    void OnStep();
    void OnPlaybackOver();
    // 2 (a tone sounds) or 3 with the drag tone, to every instrument but the staff.
    void TellInstruments();
    void SetDragPitch(int pitch);

    tListOfPitch m_micPending{false};    // items stay in the voice list
    tListOfPitch m_playedPending{true};
    std::unique_ptr<tPitchItem> m_openItem;
    std::unique_ptr<TMainTimer> m_stepTimer;
    std::unique_ptr<TMainTimer> m_playbackTimer;
    bool m_recording = false;
    bool m_listening = false;
    bool m_firstMicSeen = false;
    bool m_firstPlayedSeen = false;
    tMemoryStream m_stream;   // 32-bit float samples at the capture rate
    tPlaylistItem m_playback;
};
