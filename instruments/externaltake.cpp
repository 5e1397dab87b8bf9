/*
 * Works out when a recorded take begins and stores its tempo and start offset in the real-time
 * list.
 */
#include "instruments/externaltake.h"

#include "audio/midiplayer.h"
#include "music/realtimelists.h"
#include "platform/clock.h"

namespace ExternalTake {

std::int32_t NowIfZero(std::int32_t time)
{
    return time == 0 ? static_cast<std::int32_t>(Clock().NowMs()) : time;
}

int StartTempo(const tCXMidiPlayer* player, const tCXVoiceListRealTime& list)
{
    return player ? player->GetTempo(false) : list.Tempo();
}

std::int32_t FreeStartTime(const tCXVoiceListRealTime& list, std::int32_t time, int tempo)
{
    const tCXStaffVoice* voice = list.MainVoice();
    if (!voice || voice->IsEmpty() || tempo <= 0)
        return time;
    const tCXNoteEx& first = *voice->FirstNote();
    const int barTicks = list.TimeSignature().BarTicks();
    if (!first.Rest || list.LeadingRestBars() > 0 || (barTicks > 0 && first.GetDurationTicks() >= barTicks))
        return time;
    // A quarter rest at tempo 120 lasts 500 ms, so a start at 10000 becomes 9500 and the rest ends
    // at the given time.
    return time - RealTime::RoundHalfEven(first.GetDurationMs(tempo));
}

void SetStart(tCXVoiceListRealTime& list, std::int32_t time, int tempo, bool cancelLeadIn)
{
    list.SetTempo(tempo);
    list.SetTimeOffset(time);
    // The negative count moves the offset back, so two leading bars count as already passed when
    // the take starts.
    if (cancelLeadIn && list.LeadingRestBars() > 0)
        list.AdvanceBars(-list.LeadingRestBars());
}

}  // namespace ExternalTake
