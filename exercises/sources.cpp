/*
 * Answers the tempo, bar-count and note-length queries of the question sources behind melody and
 * rhythm exercises. Tempo comes from the attached exercise setup and the rhythm bar count from its
 * record, while the other answers are constants.
 */
#include "exercises/sources.h"

#include "core/setups/exsetups.h"

bool tVGRhythmGenerator::Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list)
{
    (void)voice;
    (void)list;
    return false;
}

int tVGRhythmGenerator::GetTempo() const
{
    // The result stays 0 when no setup is attached or the setup reports no fixed tempo, so 0 means
    // "not fixed here".
    int tempo = 0;
    return Setup() && Setup()->GetFixedTempo(tempo) ? tempo : 0;
}

int tVGRhythmGenerator::GetBarCount() const
{
    const tRhythmExSetupV6* setup = DataAxs::AsRhythmExSetup(Setup());
    // No rhythm setup and a bar count of 0 in the record both give 1, so the result is at least
    // one bar.
    return setup && setup->Record[kRhBars] > 0 ? setup->Record[kRhBars] : 1;
}

int tVGRhythmGenerator::GetShortestNoteValue() const { return 4; }

bool tVGMelodyGenerator::Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list)
{
    (void)voice;
    (void)list;
    return false;
}

int tVGMelodyGenerator::GetTempo() const
{
    int tempo = 0;
    return Setup() && Setup()->GetFixedTempo(tempo) ? tempo : 0;
}

int tVGMelodyGenerator::GetBarCount() const { return 1; }

int tVGMelodyGenerator::GetNoteCount() const { return 1; }

bool tVGMelodyDatabase::Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list)
{
    (void)voice;
    (void)list;
    return false;
}

int tVGMelodyDatabase::GetTempo() const { return 0; }

int tVGMelodyDatabase::GetBarCount(bool rhythm) const
{
    (void)rhythm;
    return 1;
}
