#pragma once

// The question sources behind the melody and rhythm front ends: the rhythm
// generator, the melody maker and the song-database source. Their rules are
// not built yet: each refuses to generate, so an exercise asking them for a
// question gets none.

#include "exercises/generators.h"

class tVGRhythmGenerator : public tBasicVoiceGenerator {
public:
    bool Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list) override;
    int GetTempo() const override;
    // Bars of the question as the setup asks for them.
    virtual int GetBarCount() const;
    // Shortest note value of the rhythm (1 32nd .. 6 whole).
    virtual int GetShortestNoteValue() const;
};

class tVGMelodyGenerator : public tBasicVoiceGenerator {
public:
    bool Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list) override;
    int GetTempo() const override;
    virtual int GetBarCount() const;
    virtual int GetNoteCount() const;
};

class tVGMelodyDatabase : public tVGItemSelection {
public:
    bool Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list) override;
    // The tempo of the current song.
    int GetTempo() const override;
    // Bars of the current song reference when its song has bars, else its
    // notes (melodies) or 1 (rhythms).
    virtual int GetBarCount(bool rhythm) const;
    // The song's accompanying voices join the question while set.
    void SetClapMode(bool on) { m_clapMode = on; }
    bool ClapMode() const { return m_clapMode; }

private:
    bool m_clapMode = false;
};
