/*
 * Forwards song playback to a MIDI player looked up anew at each call, and does nothing while
 * there is none.
 */
#include "courses/songplayer.h"

#include "audio/midiplayer.h"
#include "audio/playerevents.h"
#include "music/profiles.h"
#include "music/voicelists.h"

tCXMidiPlayer* tSongMidiPlayback::Player() const { return m_player ? m_player : CXMidiPlayer; }

tSongMidiPlayback& tSongMidiPlayback::Program()
{
    // Built on first use without a player of its own, so it follows CXMidiPlayer even if that is
    // set later.
    static tSongMidiPlayback program;
    return program;
}

void tSongMidiPlayback::Stop()
{
    if (tCXMidiPlayer* player = Player())
        player->Stop();
}

void tSongMidiPlayback::PrepareForSongs(int playTag)
{
    tCXMidiPlayer* player = Player();
    if (!player)
        return;
    player->SetPlayStyle(0);        // no count-in
    player->SetClicksWritten(false);   // no metronome
    player->SelectProfile(spPiano);
    // A negative tag leaves the player's present tag as it is.
    if (playTag >= 0)
        player->SetPlayTag(playTag);
}

void tSongMidiPlayback::SetTempo(int bpm, int timeSignature)
{
    if (tCXMidiPlayer* player = Player())
        player->SetTempo(bpm, timeSignature);
}

void tSongMidiPlayback::PlayVoiceList(tCXVoiceListEdit& voices, int firstBar, int lastBar)
{
    if (tCXMidiPlayer* player = Player())
        player->PlayVoiceList(tStaffVoiceListView(voices), firstBar, lastBar);
}
