#pragma once

// Song playback on the program's MIDI player, as the song windows use it:
// the browser, viewer, editor and the reference editor all play through
// this one adapter. Main thread.

#include "courses/songrefedit.h"

class tCXMidiPlayer;

class tSongMidiPlayback final : public ISongPlayback {
public:
    // Null: the program's player (CXMidiPlayer), read at each use; nothing
    // sounds while there is none.
    explicit tSongMidiPlayback(tCXMidiPlayer* player = nullptr) : m_player(player) {}

    void Stop() override;
    void PrepareForSongs(int playTag) override;
    void SetTempo(int bpm, int timeSignature) override;
    void PlayVoiceList(tCXVoiceListEdit& voices, int firstBar, int lastBar) override;

    // The adapter over the program's player.
    static tSongMidiPlayback& Program();

private:
    tCXMidiPlayer* Player() const;
    tCXMidiPlayer* m_player;
};
