#pragma once

// Where a real-time take starts: shared by the managers that record takes
// against the bar clock (pitch and clap managers). Main thread only.

#include <cstdint>

class tCXMidiPlayer;
class tCXVoiceListRealTime;

namespace ExternalTake {

// The millisecond clock for 0, else time.
std::int32_t NowIfZero(std::int32_t time);
// The player's tempo in quarters per minute; the list's tempo without a player.
int StartTempo(const tCXMidiPlayer* player, const tCXVoiceListRealTime& list);
// A free start at time: moved back by the main voice's first note when that
// is a rest shorter than a bar and no whole bars of rests lead in.
std::int32_t FreeStartTime(const tCXVoiceListRealTime& list, std::int32_t time, int tempo);
// The list takes tempo and time as its start offset; with cancelLeadIn the
// offset moves back by the whole bars of leading rests.
void SetStart(tCXVoiceListRealTime& list, std::int32_t time, int tempo, bool cancelLeadIn);

}  // namespace ExternalTake
