/*
 * Checks how voice lists turn notes and tempo into times, and times and pitches into screen
 * positions. Most tests add a main voice, fill it with notes, set the tempo and then compare with
 * numbers worked out by hand; the drawing tests also place the notes themselves, so no layout
 * result enters the expected values.
 */
#include "music/realtimelists.h"

#include <gtest/gtest.h>

#include "music/tests/note_fixtures.h"

#include <cmath>

namespace {

// The raw pointer is taken before the move, which leaves the unique_ptr empty. The list owns the
// voice, so the returned pointer must not be deleted and is good only while the list keeps that
// voice.
tCXStaffVoice* AddMainVoice(tCXVoiceListRealTime& list)
{
    auto voice = std::make_unique<tCXStaffVoice>(true);
    tCXStaffVoice* raw = voice.get();
    list.Add(std::move(voice));
    list.SetMainVoice(raw);
    return raw;
}

}  // namespace

TEST(VoiceListRealTime, Defaults)
{
    tCXVoiceListRhythm rhythm;
    EXPECT_EQ(rhythm.Tempo(), 90);
    EXPECT_EQ(rhythm.TimeOffset(), 0);
    EXPECT_FALSE(rhythm.OctaveFold);
    EXPECT_TRUE(rhythm.Claps().IsEmpty());
    tCXVoiceListPitch pitch;
    EXPECT_TRUE(pitch.OctaveFold);
}

TEST(VoiceListRealTime, SetTempoGivesQuarterStartTimes)
{
    tCXVoiceListRhythm list;
    tCXStaffVoice* voice = AddMainVoice(list);
    for (int i = 0; i < 3; ++i)
        voice->AddNote(MakeNote(60));
    list.SetTempo(120);
    // A quarter at tempo 120 lasts 60000 / 120 = 500 ms.
    const int expected[] = {0, 500, 1000};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(RealTime::NoteStartMs(*voice->GetNote(i)), expected[i]) << i;
}

TEST(VoiceListRealTime, LongEighthRunMatchesClosedForm)
{
    tCXVoiceListRhythm list;
    tCXStaffVoice* voice = AddMainVoice(list);
    {
        // The inner block ends the suspension before the tempo is set and times are read.
        tLayoutSuspender suspend(*voice);
        for (int i = 0; i < 1000; ++i)
            voice->AddNote(MakeNote(60, 3));
    }
    list.SetTempo(137);
    for (int k = 0; k < 1000; ++k) {
        // An eighth lasts about 218.98 ms here. Rounding each one to 219 and adding them up would
        // be about 22 ms off at the last note, so the 1 ms limit rules out accumulated rounding.
        const double exact = k * 30000.0 / 137.0;
        EXPECT_LE(std::abs(RealTime::NoteStartMs(*voice->GetNote(k)) - exact), 1.0) << k;
    }
}

TEST(VoiceListRealTime, RoundingIsHalfToEven)
{
    struct Case {
        double in;
        int out;
    };
    for (const Case c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{-1.5, -2}, Case{2.4999, 2}})
        EXPECT_EQ(RealTime::RoundHalfEven(c.in), c.out) << c.in;
}

TEST(VoiceListRealTime, LeadingRestBarsAndAdvance)
{
    tCXVoiceListRhythm list;
    list.TimeSignature().SetPreset(4);
    tCXStaffVoice* voice = AddMainVoice(list);
    voice->AddNote(MakeNote(-1, 6));
    voice->AddNote(MakeNote(-1, 6));
    voice->AddNote(MakeNote(60));
    EXPECT_EQ(list.LeadingRestBars(), 2);
    voice->DeleteNote(0);
    // The second rest has moved down to index 0.
    voice->DeleteNote(0);
    EXPECT_EQ(list.LeadingRestBars(), 0);

    list.SetTempo(120);
    list.SetTimeOffset(100);
    // Two bars are eight quarters of 500 ms; the result is the distance moved, which is added to
    // the offset of 100.
    EXPECT_EQ(list.AdvanceBars(2), 4000);
    EXPECT_EQ(list.TimeOffset(), 4100);
}

TEST(VoiceListRealTime, CursorXInterpolatesBetweenNotes)
{
    tCXVoiceListRhythm list;
    tCXStaffVoice* voice = AddMainVoice(list);
    voice->AddNote(MakeNote(60));
    voice->AddNote(MakeNote(62));
    list.SetTempo(120);
    voice->GetNote(0)->BasePoint = {100, 50};
    voice->GetNote(1)->BasePoint = {160, 50};
    list.Sheet().Bars().SetCount(1);
    list.Sheet().Bars().GetBar(0)->Rect = {0, 0, 300, 80};
    struct Case {
        int time;
        int note;
        int x;
    };
    // Halfway through note 0, x is halfway from 100 to 160. Note 1 has no successor, so the bar's
    // right edge 300 is the target: 160 + 140 / 2 = 230.
    for (const Case c : {Case{0, 0, 100}, Case{250, 0, 130}, Case{500, 0, 160}, Case{750, 1, 230}})
        EXPECT_EQ(list.CursorXAtTime(c.time, c.note), c.x) << c.time;
}

TEST(VoiceListRealTime, StaffYAtTimeRows)
{
    tCXVoiceListPitch list;
    tCXStaffVoice* voice = AddMainVoice(list);
    voice->AddNote(MakeNote(60));
    voice->GetNote(0)->BasePoint = {0, 100};
    ASSERT_EQ(list.Sheet().StaffSpacing(), 10);   // one semitone is 2 pixels
    struct Case {
        int pitch;
        int cents;
        bool fold;
        int y;
    };
    const Case cases[] = {
        {0, 0, true, 100},     // no tone: on the note
        {60, 0, true, 100},
        {61, 0, true, 98},     // a semitone above
        {73, 0, true, 98},     // an octave and a semitone, folded
        {73, 0, false, 74},
        {59, -50, true, 103},  // (2 * (-100 - 50)) div 100 = -3
        {60, 49, false, 100},  // (2 * 49) div 100 truncates to 0
    };
    for (const Case& c : cases) {
        list.OctaveFold = c.fold;
        tPitchItem item;
        item.Pitch = static_cast<std::int16_t>(c.pitch);
        item.Cents = static_cast<std::int16_t>(c.cents);
        EXPECT_EQ(list.StaffYAtTime(0, item), c.y) << c.pitch << " " << c.cents;
    }
}

TEST(VoiceListRealTime, AssignCopiesMainVoiceAndTempoNotTheOffset)
{
    tCXVoiceListRhythm source;
    // The extra voice puts the main voice at index 1, so the copy must find its own voice at that
    // position and not keep the source's pointer.
    source.Add(std::make_unique<tCXStaffVoice>(true));
    AddMainVoice(source);
    source.SetTempo(140);
    source.SetTimeOffset(500);
    source.SetStarted(true);
    tCXVoiceListRhythm copy;
    copy.Assign(source);
    EXPECT_EQ(copy.MainVoice(), copy.GetVoice(1));
    EXPECT_EQ(copy.Tempo(), 140);
    EXPECT_TRUE(copy.Started());
    EXPECT_EQ(copy.TimeOffset(), 0);
}
