/*
 * Checks what the player writes to its tracks when it plays voices, metronome bars, count-ins,
 * claps, sung notes and single tones. Most tests set up a small musical input, let the player add
 * it, and compare the resulting track text with an expected list in which a quarter lasts 840
 * ticks. Track 0 carries the metronome and the tracks from 1 on carry the music. Tests that run
 * several cases call Stop before each one, because the comparisons read a track from its start. A
 * few tests look at the messages that reached the recording device instead.
 */
#include "audio/playerevents.h"

#include <algorithm>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "audio/midiplayer.h"
#include "audio/tests/player_fixture.h"
#include "platform/random.h"

namespace {

using Text = std::vector<std::string>;

// Note value 4 is a quarter of 840 ticks; tests that need a half of 1680 ticks set value 5 on the
// note afterwards.
std::unique_ptr<tCXNoteEx> Quarter(int pitch)
{
    auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, 1, 7);
    note->SetNoteValue(4, 0, false);
    return note;
}

void Fill(tCXVoice& voice, std::initializer_list<int> pitches)
{
    for (const int p : pitches)
        voice.AddNote(Quarter(p));
}

// "840 x3 1680 bar" as ticks; "bar" is the bar length.
std::vector<int> ParseDurations(const std::string& text, int bar)
{
    // With a bar of 3360, "840 x3 1680 bar" gives 840, 840, 840, 1680, 3360. An "xN" adds N - 1
    // copies because the value before it is already in the list, so it must never come first:
    // back() needs an element.
    std::vector<int> values;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word == "bar")
            values.push_back(bar);
        else if (word[0] == 'x')
            values.insert(values.end(), std::stoi(word.substr(1)) - 1, values.back());
        else
            values.push_back(std::stoi(word));
    }
    return values;
}

std::vector<int> Waits(const Text& text)
{
    // Keeps the waits in track order, zero waits included, so a stray "w 0" would show up as an
    // extra element in a comparison.
    std::vector<int> waits;
    for (const auto& t : text)
        if (t.rfind("w ", 0) == 0)
            waits.push_back(std::stoi(t.substr(2)));
    return waits;
}

}  // namespace

TEST(PlayerNoteSplit, GapByArticulationAndTempo)
{
    struct Case {
        int total, articulation, tempo, sound, gap;
    };
    // In each row sound and gap add up to the total, for example 606 + 234 = 840, so articulation
    // shortens the tone without moving the next note.
    const Case cases[] = {
        {840, 3, 120, 210, 630},   // half, then k = 2 widens it
        {840, 4, 200, 700, 140},   // a sixth; k = 1 keeps it
        {840, 4, 90, 606, 234},    // k = 3: 280 - 46
        {840, 2, 60, 840, 0},      // legato
        {840, 0, 90, 840, 0},      // no rule: no gap
        {840, 5, 90, 840, 0},
        {1680, 3, 301, 840, 840},  // k = 0 above 300
    };
    for (const auto& c : cases) {
        const auto s = PlayerEvents::SplitNote(c.total, c.articulation, c.tempo);
        EXPECT_EQ(s.sound, c.sound) << c.articulation << " at " << c.tempo;
        EXPECT_EQ(s.gap, c.gap) << c.articulation << " at " << c.tempo;
    }
}

TEST_F(PlayerTest, GoldenVoiceEvents)
{
    struct Case {
        const char* what;
        tPlayChoice choice;
        int ascFollow, descFollow, articulation;
        int transpose;
        bool withSecondVoice;
        Text events;
    };
    // Tones played together are released with their Note On velocity, "off 60 95", while tones
    // played one by one are released with 0. A lone "w 840" separates the first pass from the one
    // that follows it. Legato leaves a "w 0" after each release, and staccato at tempo 90 splits
    // 840 into 140 of sound and 700 of gap.
    const Case cases[] = {
        {"harmonic triad", pcHarmonic, 0, 0, 2, 0, false,
         {"on 60 95", "on 64 95", "on 67 95", "w 840", "off 60 95", "off 64 95", "off 67 95"}},
        {"harmonic triad on a transposing profile: Note Offs match", pcHarmonic, 0, 0, 2, 2, false,
         {"on 62 95", "on 66 95", "on 69 95", "w 840", "off 62 95", "off 66 95", "off 69 95"}},
        {"ascending, then the second voice descending", pcAscending, 1, 0, 2, 0, true,
         {"on 60 95", "w 840", "off 60 0", "w 0", "on 64 95", "w 840", "off 64 0", "w 0", "on 67 95", "w 840",
          "off 67 0", "w 0", "w 840", "on 67 95", "w 840", "off 67 0", "w 0", "on 63 95", "w 840", "off 63 0",
          "w 0", "on 60 95", "w 840", "off 60 0", "w 0"}},
        {"descending, then harmonic", pcDescending, 0, 2, 2, 0, false,
         {"on 67 95", "w 840", "off 67 0", "w 0", "on 64 95", "w 840", "off 64 0", "w 0", "on 60 95", "w 840",
          "off 60 0", "w 0", "w 840", "on 60 95", "on 64 95", "on 67 95", "w 840", "off 60 95", "off 64 95",
          "off 67 95"}},
        {"harmonic, then descending staccato", pcDescending, 0, 3, 3, 0, false,
         {"on 60 95", "on 64 95", "on 67 95", "w 840", "off 60 95", "off 64 95", "off 67 95", "w 840",
          "on 67 95", "w 140", "off 67 0", "w 700", "on 64 95", "w 140", "off 64 0", "w 700", "on 60 95",
          "w 140", "off 60 0", "w 700"}},
        {"held ascending arpeggio", pcAscending, 0, 0, 1, 0, false,
         {"on 60 95", "w 840", "on 64 95", "w 840", "on 67 95", "w 840", "w 840", "off 60 0", "off 64 0",
          "off 67 0"}},
        {"articulation 4 plays a plain voice as written", pcHarmonic, 0, 0, 4, 0, false,
         {"on 60 95", "w 606", "off 60 0", "w 234", "on 64 95", "w 606", "off 64 0", "w 234", "on 67 95",
          "w 606", "off 67 0", "w 234"}},
    };
    for (const auto& c : cases) {
        // The expected list covers the whole of track 1, so the events of the previous case have
        // to be gone first.
        player->Stop();
        // Written in each case, so the 2 of the transposing case does not carry over to the next
        // one; there 60, 64, 67 become 62, 66, 69 in Note Ons and Note Offs alike.
        profiles.PlaybackProfile->Transposition = c.transpose;
        player->SelectProfile(0);
        tCXVoice voice(true);
        Fill(voice, {60, 64, 67});
        tCXVoice second(true);
        // Differs from the first voice only in its middle tone, so the 63 in the expected events
        // proves that the second voice was played in the follow-up pass.
        Fill(second, {60, 63, 67});
        const tPlayType type(c.choice, static_cast<std::uint8_t>(c.ascFollow), static_cast<std::uint8_t>(c.descFollow),
                             static_cast<std::uint8_t>(c.articulation));
        // The last three arguments are the track, the last note and the first note; -1 as the last
        // note plays the voice to its end.
        player->AddVoiceToTrack(&voice, &type, c.withSecondVoice ? &second : nullptr, 1, -1, 0);
        EXPECT_EQ(TrackText(1), c.events) << c.what;
    }
}

TEST_F(PlayerTest, ChordGroupsAndTies)
{
    // Two chord groups in harmonic play: each sounds for its last note.
    tCXVoice chords(true);
    // The group end on note 1 splits the four notes into 60 + 64 and 62 + 65. In the second group
    // 62 is a quarter and 65 a half, and the chord lasts the 1680 ticks of the half.
    Fill(chords, {60, 64, 62, 65});
    chords.GetNote(1)->GroupEnd = true;
    chords.GetNote(3)->SetNoteValue(5, 0, false);   // half
    const tPlayType harmonic(pcHarmonic, 0, 0, 2);
    player->AddVoiceToTrack(&chords, &harmonic, nullptr, 1, -1, 0);
    EXPECT_EQ(TrackText(1), (Text{"on 60 95", "on 64 95", "w 840", "off 60 95", "off 64 95", "on 62 95", "on 65 95",
                                  "w 1680", "off 62 95", "off 65 95"}));

    // Two tied quarters as written sound as one note of 1680 ticks.
    player->Stop();
    // At tempo 200 the gap of a note played as written is a sixth of its length. The tied pair
    // counts as one length of 1680, so the gap is 280 and the sound 1400; two separate notes would
    // each have had a gap of 140.
    player->BufferPlayer().SetTempo(200);
    tCXVoice tied(true);
    Fill(tied, {60, 60});
    tied.GetNote(1)->Tied = true;
    player->AddVoiceToTrack(&tied, nullptr, nullptr, 1, -1, 0);
    EXPECT_EQ(TrackText(1), (Text{"on 60 95", "w 1400", "off 60 0", "w 280"}));
}

TEST_F(PlayerTest, RandomOrderPlaysEveryToneOncePerPass)
{
    // Notes 1..5 of the voice are played; one is a half note, and a chord-group
    // end in the middle must not bring a pause.
    const std::vector<int> pitches{55, 62, 64, 65, 67, 69, 72};
    const auto makeVoice = [&](tCXVoice& voice) {
        for (const int p : pitches)
            voice.AddNote(Quarter(p));
        // Index 3 is pitch 65, the one tone of 1680 ticks, and index 2 is pitch 64; both lie
        // inside the played range of 1 to 5. Pitches 55 and 72 lie outside it and must not sound.
        voice.GetNote(3)->SetNoteValue(5, 0, false);
        voice.GetNote(2)->GroupEnd = true;
    };
    const int first = 1;
    const int last = 5;
    const int count = last - first + 1;
    // Has to agree with makeVoice: the half note is recognised here by its pitch, which works
    // because no pitch occurs twice.
    const auto durationOf = [](int pitch) { return pitch == 65 ? 1680 : 840; };

    // The pitches in the order they start, checking what each step sends.
    const auto play = [&](const tPlayType& type, int articulation) {
        player->Stop();
        tCXVoice voice(true);
        makeVoice(voice);
        player->AddVoiceToTrack(&voice, &type, nullptr, 1, last, first);
        const Text events = TrackText(1);
        // Read after the voice has been added, so that it is the order just played. The entries
        // count from the start of the range: an entry of 2 means pitches[1 + 2], which is 65.
        const auto order = type.GetPlayOrder(count);
        std::vector<int> played;
        Text expected;
        for (int k = 0; k < count; ++k) {
            const int pitch = pitches[static_cast<std::size_t>(first + order[static_cast<std::size_t>(k)])];
            played.push_back(pitch);
            const std::string p = std::to_string(pitch);
            if (articulation == 1) {
                // Held: step k lasts as long as the k-th note of the range.
                expected.push_back("on " + p + " 95");
                // The third step therefore waits 1680 whichever tone it starts, since the third
                // note of the range is the half.
                expected.push_back("w " + std::to_string(durationOf(pitches[static_cast<std::size_t>(first + k)])));
            } else {
                // Articulation 2 is legato: the tone fills its own length and the gap after it is
                // 0. The duration follows the tone here, so 65 brings its 1680 to whatever place
                // it is drawn for.
                expected.insert(expected.end(),
                                {"on " + p + " 95", "w " + std::to_string(durationOf(pitch)), "off " + p + " 0", "w 0"});
            }
        }
        if (articulation == 1) {
            // Held tones ring on through one more quarter and are then released in the order in
            // which they started.
            expected.push_back("w 840");
            for (const int pitch : played)
                expected.push_back("off " + std::to_string(pitch) + " 0");
        }
        EXPECT_EQ(events, expected) << "articulation " << articulation;
        return played;
    };

    // The pitches are written in rising order, so this slice can be compared directly with the
    // sorted result below; a repeated or skipped tone would make the two differ.
    const std::vector<int> written(pitches.begin() + first, pitches.begin() + last + 1);
    std::set<std::vector<int>> orders;
    for (const int articulation : {2, 1}) {
        for (std::uint32_t seed = 1; seed <= 6; ++seed) {
            std::vector<int> once;
            std::vector<int> again;
            {
                // The generator is seeded before the play type exists, so the order comes from
                // this seed whether it is drawn on construction or on first use. The inner block
                // ends the seeding before the same seed is set up again.
                Rand::ScopedRandom seeded(seed);
                const tPlayType type(pcRandom, 0, 0, static_cast<std::uint8_t>(articulation));
                once = play(type, articulation);
                // The stored order stays: a second pass repeats it.
                EXPECT_EQ(play(type, articulation), once) << "seed " << seed;
            }
            {
                Rand::ScopedRandom seeded(seed);
                const tPlayType type(pcRandom, 0, 0, static_cast<std::uint8_t>(articulation));
                again = play(type, articulation);
            }
            EXPECT_EQ(again, once) << "the same seed, another order: seed " << seed;
            std::vector<int> sorted = once;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, written) << "every tone of the range exactly once: seed " << seed;
            orders.insert(once);
        }
    }
    // The set collects the orders of twelve runs, six seeds for each of two articulations. An
    // order that ignored the seed would leave far fewer than four different entries.
    EXPECT_GE(orders.size(), 4u) << "the order hardly depends on the seed";
}

namespace {

// The two vectors run in parallel and are indexed without a check, so muted needs an entry for
// each voice. Voice returns a plain pointer that stays owned by the list.
struct TestVoiceList final : IPlayerVoiceList {
    std::vector<std::unique_ptr<tCXVoice>> voices;
    std::vector<bool> muted;
    tPlayType type{pcHarmonic, 0, 0, 2};
    int VoiceCount() const override { return static_cast<int>(voices.size()); }
    tCXVoice* Voice(int index) const override { return voices[static_cast<std::size_t>(index)].get(); }
    bool IsMuted(int index) const override { return muted[static_cast<std::size_t>(index)]; }
    const tPlayType* PlayType() const override { return &type; }
    const tTimeSignature* TimeSignature() const override { return nullptr; }
};

}  // namespace

TEST_F(PlayerTest, MutedVoiceGivesUpItsTrack)
{
    TestVoiceList list;
    for (const int pitch : {72, 67, 60}) {
        list.voices.push_back(std::make_unique<tCXVoice>(true));
        Fill(*list.voices.back(), {pitch});
    }
    // Voice 1, pitch 67, is muted. The remaining 72 and 60 move up to tracks 1 and 2, and with the
    // metronome on track 0 that makes three tracks.
    list.muted = {false, true, false};
    player->ScheduleVoiceList(list, -1, -1);
    EXPECT_EQ(player->BufferPlayer().TrackCount(), 3);
    EXPECT_EQ(TrackText(1)[0], "on 72 95");
    EXPECT_EQ(TrackText(2)[0], "on 60 95");
    // The metronome covers the voices with quarter clicks.
    EXPECT_EQ(player->BufferPlayer().TrackLength(0), 840);
}

TEST_F(PlayerTest, AMutedVoiceAddsNothingWhereverItIsPlayed)
{
    tCXVoice muted(true);
    Fill(muted, {60, 64});
    muted.Muted = true;
    player->AddVoiceToTrack(&muted, nullptr, nullptr, 1, -1, 0);
    // AddVoice also writes to track 1, so the one check after it covers both ways of playing the
    // voice.
    player->AddVoice(&muted, 0, nullptr, nullptr, -1);
    EXPECT_TRUE(TrackText(1).empty());

    // In a staff voice list the voice's own flag mutes it as the list's does.
    tCXVoiceListStaff list(true, 0);
    for (const int pitch : {72, 67, 60}) {
        auto voice = std::make_unique<tCXStaffVoice>(true);
        Fill(*voice, {pitch});
        list.Add(std::move(voice));
    }
    list.GetVoice(0)->Muted = true;
    // Voice 0 is muted by its own flag and voice 2 by the index given here, so only 67 is left; it
    // takes track 1 and track 2 stays empty.
    const tStaffVoiceListView view(list, {2});
    EXPECT_TRUE(view.IsMuted(0));
    EXPECT_FALSE(view.IsMuted(1));
    EXPECT_TRUE(view.IsMuted(2));
    player->Stop();
    player->ScheduleVoiceList(view, -1, -1);
    EXPECT_EQ(TrackText(1)[0], "on 67 95");
    EXPECT_TRUE(TrackText(2).empty());
}

// A question on a machine without a sound output still takes its time: the
// exercises that count in and then wait for the question's end get there.
TEST_F(PlayerTest, AVoiceWithoutAnOpenOutputKeepsItsLengthInSilence)
{
    tCXVoice voice(true);
    Fill(voice, {60, 64, 67});
    for (const bool withOutput : {true, false}) {
        SCOPED_TRACE(withOutput);
        player->Stop();
        out->open = withOutput;   // a SoundFont that never loaded stays closed
        player->AddVoice(&voice, 0, nullptr, nullptr, -1);
        // Three quarters make 2520 ticks with or without an open output, so anything timed by the
        // end of the track behaves the same.
        EXPECT_EQ(player->BufferPlayer().TrackLength(1), 3 * 840);
        const auto events = player->BufferPlayer().TrackEvents(1);
        // An event counts as sent only if it has a device. The check therefore holds for a closed
        // output whether the notes are left out or are stored without a device.
        const bool anySent = std::any_of(events.begin(), events.end(), [&](const tPlayerEvent& e) {
            return e.kind == MIDIPlayer::kEventMidi && e.device != nullptr;
        });
        EXPECT_EQ(anySent, withOutput);
    }
}

TEST_F(PlayerTest, MetronomeBarAccentModes)
{
    struct Case {
        int preset, mode;
        Text clicks;   // Note Ons of the bar: accent profile 56, plain profile 37
    };
    const Case cases[] = {
        {4, 1, {"on/9 56 125"}},
        {4, 2, {"on/9 56 125", "on/9 37 110", "on/9 37 110", "on/9 37 110"}},   // simple metre: every beat
        {4, 3, {"on/9 56 125", "on/9 37 110", "on/9 37 110", "on/9 37 110"}},
        {6, 2, {"on/9 56 125", "on/9 37 110"}},                                 // 6/8: beats 1 and 4
        {6, 0, {}},
    };
    for (const auto& c : cases) {
        player->Stop();
        // Checked again after the bar is written: adding a metronome bar must leave this flag set.
        player->SetClicksWritten(true);
        player->SetAccentMode(c.mode);
        player->SetPlayTag(4);
        tTimeSignature signature;
        signature.SetPreset(c.preset);
        player->AddMetronomeBar(&signature, false);
        Text clicks;
        int beats = 0;
        // Clicks and beat notifications are counted apart, since the accent mode governs only the
        // clicks: mode 0 in 6/8 writes no click but still reports six beats.
        for (const auto& t : TrackText(0)) {
            if (t.rfind("on", 0) == 0)
                clicks.push_back(t);
            if (t.rfind("n 255:", 0) == 0)
                ++beats;
        }
        EXPECT_EQ(clicks, c.clicks) << "preset " << c.preset << " mode " << c.mode;
        EXPECT_EQ(beats, signature.Numerator()) << "preset " << c.preset << " mode " << c.mode;
        EXPECT_EQ(player->BufferPlayer().TrackLength(0), signature.BarTicks());
        EXPECT_TRUE(player->ClicksWritten());
    }
    // Beat events carry the beat and the beats per bar; the play tag follows.
    const Text first = TrackText(0);
    // The track still holds the last case, preset 6 in mode 0, so the texts read beat 1 of 6,
    // first as the beat event and then under play tag 4.
    EXPECT_EQ(first[0], "n 255:1:6");
    EXPECT_EQ(first[1], "n 4:1:6");
}

TEST_F(PlayerTest, CountInTableOfPresetsAndStyles)
{
    // preset, then per style 1..6: the tones or chords, then the final element.
    struct Row {
        int preset;
        const char* styles[6];
    };
    const Row rows[] = {
        {0, {"1680 1680 bar", "1680 840 840 1680 1680", "3360 bar", "840 x8 1680 1680", "840 840 840 2520 1680", "840 x7 2520 1680"}},
        {4, {"1680 1680 bar", "1680 840 840 3360 3360", "3360 bar", "840 x8 3360 3360", "840 840 840 840 3360", "840 x8 3360"}},
        {1, {"1680 1680 bar", "1680 840 840 1680 1680", "3360 bar", "1680 x8 3360 3360", "1680 x4 3360", "1680 x7 5040 3360"}},
        {2, {"1680 1680 bar", "1680 840 840 3360 1680", "1680 bar", "840 x8 1680 1680", "840 840 840 2520 1680", "840 x7 2520 1680"}},
        {3, {"840 1680 bar", "2520 1680 840 2520 2520", "2520 bar", "840 x9 2520", "840 840 840 2520 2520", "840 x7 1680 2520"}},
        {5, {"420 840 bar", "1260 840 420 1260 1260", "1260 bar", "420 x9 1260", "420 420 420 1260 1260", "420 x7 840 1260"}},
        {6, {"1260 1260 bar", "1260 840 420 2520 2520", "2520 bar", "420 x8 1680 2520", "420 420 420 1260 2520", "420 x7 2100 2520"}},
        {7, {"1680 3360 bar", "1680 1680 1680 5040 5040", "5040 bar", "1680 x9 5040", "1680 1680 1680 5040 5040", "1680 x7 3360 5040"}},
        {8, {"3360 3360 bar", "3360 1680 1680 3360 3360", "6720 bar", "1680 x8 3360 3360", "1680 1680 1680 5040 3360", "1680 x8 6720"}},
        {9, {"1680 1260 bar", "840 840 1260 2940 2940", "2940 bar", "420 420 420 420 1260 420 420 840 1260 2940", "840 840 1260 2940 2940", "420 x7 2940 2940"}},
        {10, {"1260 2520 bar", "1260 840 420 1260 3780", "3780 bar", "420 x7 840 3780 3780", "420 420 420 1260 1260", "420 x6 1260 3780 3780"}},
        {11, {"2520 2520 bar", "2520 1260 1260 2520 2520", "5040 bar", "1260 x8 2520 2520", "1260 1260 1260 3780 2520", "1260 x8 5040"}},
        {12, {"1680 2520 bar", "2520 840 840 4200 4200", "4200 bar", "840 x8 1680 4200", "840 840 840 1680 4200", "840 x7 2520 4200"}},
        {13, {"840 840 bar", "840 420 420 1680 1680", "1680 bar", "420 x8 1680 1680", "420 420 420 420 1680", "420 x8 1680"}},
        {14, {"840 1260 bar", "1260 420 420 2100 2100", "2100 bar", "420 x8 840 2100", "420 420 420 840 2100", "420 x7 1260 2100"}},
    };
    tKey key(0);
    for (const auto& row : rows) {
        // The word "bar" in a row stands for this length. For preset 4 it is 3360, so style 1
        // expects waits of 1680, 1680 and 3360.
        const int bar = MusicDef::TimeSignaturePreset(row.preset).barTicks;
        tTimeSignature signature;
        signature.SetPreset(row.preset);
        for (int style = 1; style <= 6; ++style) {
            player->Stop();
            player->SetCadenceStyle(style);
            tCountInInfo info;
            // The -1 asks for no first tone, and the key is what the cadence is built on.
            player->AddCountIn(&signature, &key, info, -1);
            // Styles count from 1 and the array from 0.
            const std::vector<int> expected = ParseDurations(row.styles[style - 1], bar);
            EXPECT_EQ(Waits(TrackText(1)), expected) << "preset " << row.preset << " style " << style;
            int sum = 0;
            for (const int v : expected)
                sum += v;
            EXPECT_EQ(info.length, sum) << "preset " << row.preset << " style " << style;
            // The lead-in kept by the player must match the length reported to the caller; for
            // preset 4 in style 1 both are 1680 + 1680 + 3360 = 6720.
            EXPECT_EQ(player->BufferPlayer().LeadIn(), sum);
        }
    }
}

TEST_F(PlayerTest, CountInCadenceInMinorWithFirstTone)
{
    tKey key(0);
    key.SetModeDegree(5);
    // Key 57 is an A, so the chords are A minor, D minor, E with the raised seventh 68, and A
    // minor again.
    key.SetExplicitTonic(57);
    tTimeSignature signature;
    signature.SetPreset(6);   // 6/8
    player->SetCadenceStyle(2);
    tCountInInfo info;
    player->AddCountIn(&signature, &key, info, 64);
    // The first four waits, 1260, 840, 420 and 2520, are those of style 2 for preset 6 in the
    // table above. The first tone 64 then sounds for a bar of 2520 at velocity 95, against 75 for
    // the chords, and a silent bar closes the count-in.
    const Text expected{
        "on 57 75", "on 60 75", "on 64 75", "on 69 75", "w 1260", "off 57 0", "off 60 0", "off 64 0", "off 69 0",
        "on 50 75", "on 62 75", "on 65 75", "on 69 75", "w 840", "off 50 0", "off 62 0", "off 65 0", "off 69 0",
        "on 52 75", "on 59 75", "on 62 75", "on 68 75", "w 420", "off 52 0", "off 59 0", "off 62 0", "off 68 0",
        "on 57 75", "on 60 75", "on 64 75", "on 69 75", "w 2520", "off 57 0", "off 60 0", "off 64 0", "off 69 0",
        "on 64 95", "w 2520", "off 64 0", "w 2520"};
    EXPECT_EQ(TrackText(1), expected);
    EXPECT_EQ(info.positions[0], 0);
    // Positions are counted in units of 420 ticks. The chords end at 5040, so the first tone
    // starts at 12.
    EXPECT_EQ(info.positions[3], (1260 + 840 + 420 + 2520) / 420);
    EXPECT_EQ(info.positions[4], 12);
    EXPECT_EQ(info.length, 10080);
    // The last bar starts at 10080 - 2520 = 7560, which is position 18.
    EXPECT_EQ(info.positions[5], (10080 - 2520) / 420);
    // Four metronome bars cover it.
    EXPECT_EQ(player->BufferPlayer().TrackLength(0), 10080);
}

TEST_F(PlayerTest, CountInOffWithoutCadenceAddsNothing)
{
    tKey key(0);
    tTimeSignature signature;
    signature.SetPreset(4);
    tCountInInfo info;
    // A stale value put in on purpose: the call has to reset the length even when it adds nothing.
    info.length = 99;
    player->AddCountIn(&signature, &key, info, -1);
    EXPECT_EQ(info.length, 0);
    EXPECT_EQ(info.positions[5], -1);
    EXPECT_EQ(player->BufferPlayer().LongestTrackLength(), 0);

    // With the count-in option on and no key, one metronome bar.
    player->SetPlayStyle(1);
    player->AddCountIn(&signature, nullptr, info, -1);
    EXPECT_EQ(info.length, 3360);
    // The single bar is also the last one, so it starts at position 0.
    EXPECT_EQ(info.positions[5], 0);
    EXPECT_EQ(player->BufferPlayer().TrackLength(0), 3360);
    EXPECT_EQ(player->BufferPlayer().TrackLength(1), 3360);   // the lead-in
}

TEST_F(PlayerTest, ClapAndSungTakes)
{
    tListOfClaps claps;
    for (const auto& [on, off] : {std::pair{0, 100}, std::pair{500, 600}}) {
        auto clap = std::make_unique<tClap>();
        clap->Time = on;
        clap->ReleaseTime = off;
        claps.Add(std::move(clap));
    }
    tTimeSignature signature;
    signature.SetPreset(4);
    player->AddClapVoice({&claps, 90, &signature, 1});
    // Claps are percussion on the clap profile (channel 9, key 39, base velocity 110).
    EXPECT_EQ(TrackText(1), (Text{"w 0", "on/9 39 90", "w 126", "off/9 39 0", "w 504", "on/9 39 90", "w 126",
                                  "off/9 39 0", "w 2604"}));
    EXPECT_EQ(player->BufferPlayer().TrackLength(0), 3360);

    // A take that began during the count-in shortens the lead-in.
    player->Stop();
    // Stands in for a count-in of one bar that is already on the track.
    player->BufferPlayer().AddEvent(out, 1, MIDIPlayer::kEventWait, 3360);
    // 200 ms before the start are 252 ticks, so the wait of 3360 shrinks to 3108 and the clap
    // falls inside the count-in.
    claps.GetClap(0)->Time = -200;
    player->AddClapVoice({&claps, 90, &signature, 1});
    EXPECT_EQ(TrackText(1)[0], "w 3108");

    player->Stop();
    player->SelectProfile(0);
    tListOfPitch items;
    // The second item has no pitch and adds nothing. The wait after 60 runs only to the start of
    // that item at 500 ms, hence "w 0", and 62 follows at once with its 300 ms as 378 ticks.
    for (const auto& [start, end, pitch] : {std::tuple{0, 500, 60}, std::tuple{500, 600, -1}, std::tuple{700, 1000, 62}}) {
        auto item = std::make_unique<tPitchItem>();
        item->StartTime = start;
        item->EndTime = end;
        item->Pitch = static_cast<std::int16_t>(pitch);
        items.Add(std::move(item));
    }
    player->AddSungNotes({&items, 90, nullptr});
    EXPECT_EQ(TrackText(1), (Text{"on 60 100", "w 630", "off 60 0", "w 0", "on 62 100", "w 378", "off 62 0"}));
}

TEST_F(PlayerTest, SungItemsWithoutANoteAreSkippedAndPitchZeroIsANote)
{
    struct Case {
        std::vector<std::tuple<int, int, int>> items;   // start, end (ms), pitch
        Text events;
    };
    // Pitch 0 is a real key and only -1 means no note. The wait after a note runs up to the start
    // of the next item, even one without a pitch: in the third case 500 to 600 ms gives the
    // closing "w 126". A leading item without a pitch adds no wait, so 64 starts the track in the
    // second case.
    const Case cases[] = {
        {{{0, 500, 0}, {600, 700, 64}}, {"on 0 100", "w 630", "off 0 0", "w 126", "on 64 100", "w 126", "off 64 0"}},
        {{{0, 500, -1}, {600, 700, 64}}, {"on 64 100", "w 126", "off 64 0"}},
        {{{0, 500, 64}, {600, 700, -1}}, {"on 64 100", "w 630", "off 64 0", "w 126"}},
    };
    player->SelectProfile(0);
    for (const Case& c : cases) {
        player->Stop();
        tListOfPitch items;
        for (const auto& [start, end, pitch] : c.items) {
            auto item = std::make_unique<tPitchItem>();
            item->StartTime = start;
            item->EndTime = end;
            item->Pitch = static_cast<std::int16_t>(pitch);
            items.Add(std::move(item));
        }
        player->AddSungNotes({&items, 90, nullptr});
        EXPECT_EQ(TrackText(1), c.events);
    }
}

TEST_F(PlayerTest, UnpitchedNotesOnTracksKeepTheirAccent)
{
    struct Case {
        int accent;
        bool unpitched;
        Text events;
    };
    // The playback profile's fixed note is 60 and its base velocity 95.
    const Case cases[] = {
        {1, true, {"on 60 105", "w 840", "off 60 105"}},
        {-2, true, {"on 60 75", "w 840", "off 60 75"}},
        {1, false, {"on 67 105", "w 840", "off 67 105"}},
    };
    player->SelectProfile(0);
    const tPlayType harmonic(pcHarmonic, 0, 0, 2);
    for (const Case& c : cases) {
        player->Stop();
        tCXVoice voice(true);
        auto note = Quarter(67);
        note->Unpitched = c.unpitched;
        note->Accent = static_cast<decltype(note->Accent)>(c.accent);
        voice.AddNote(std::move(note));
        player->AddVoiceToTrack(&voice, &harmonic, nullptr, 1, -1, 0);
        EXPECT_EQ(TrackText(1), c.events) << c.accent << (c.unpitched ? " unpitched" : "");
    }
    // Held directly, an unpitched note sounds with the accent-0 velocity.
    out->sent.clear();
    auto held = Quarter(67);
    held->Unpitched = true;
    held->Accent = 1;
    player->NoteOn(held.get(), 0);
    // ASSERT ends the test here if nothing was sent, since the next line reads the first element.
    ASSERT_EQ(out->sent.size(), 1u);
    EXPECT_EQ(out->sent[0].message, MIDIPlayer::PackShortMsg(0x90, 60, 95));
}

TEST_F(PlayerTest, DirectNotesAndTones)
{
    auto accented = Quarter(64);
    accented->Accent = 1;
    auto rest = Quarter(62);
    rest->Rest = true;
    // Without a note the profile's fixed key sounds, 60 at velocity 95. The rest sends nothing, so
    // the five calls leave four messages.
    player->NoteOn(nullptr, 0);
    player->NoteOn(accented.get(), 0);
    player->NoteOn(rest.get(), 0);
    player->NoteOff(accented.get(), 0);
    player->NoteOn(nullptr, 3);   // the clap profile goes to the percussion output
    std::vector<std::uint32_t> got;
    for (const auto& s : out->sent)
        got.push_back(s.message);
    // The last message has status 0x99, which is a Note On (0x90) on channel 9, with the clap
    // profile's key 39 and velocity 110.
    EXPECT_EQ(got, (std::vector<std::uint32_t>{MIDIPlayer::PackShortMsg(0x90, 60, 95), MIDIPlayer::PackShortMsg(0x90, 64, 105),
                                               MIDIPlayer::PackShortMsg(0x80, 64, 0), MIDIPlayer::PackShortMsg(0x99, 39, 110)}));

    // A tone sends its program change first.
    player->PlayToneEx(profiles.StringInstrument, 52, false, true, 4);
    EXPECT_EQ(TrackText(1), (Text{"pc/1 24", "on/1 52 95", "w 840", "off/1 52 0"}));
}

TEST_F(PlayerTest, ToneStructurePlaysTheVoicedChords)
{
    // The braces set all fields to zero, so the ones not assigned below have a defined value.
    tToneItem chords[2]{};
    chords[0].pitch = 60;   // C major, then F major
    chords[0].code3 = cqMaj;
    chords[1].pitch = 65;
    chords[1].code3 = cqMaj;
    player->PlayToneStructure(chords, 2, nullptr);
    // Harmony voices play harmonically: each chord's tones start together
    // and stop together, every Note Off matching its Note On.
    const Text events = TrackText(1);
    // Starts with one empty group, which takes the Note Ons of the first chord; a new empty group
    // is opened each time a chord has been fully released.
    std::vector<std::vector<std::string>> chordOns(1);
    std::vector<std::string> offs;
    for (const auto& e : events) {
        if (e.rfind("on ", 0) == 0) {
            // The text after the prefix holds key and velocity, so the comparison below requires a
            // Note Off to repeat both, in the same order as the Note Ons.
            chordOns.back().push_back(e.substr(3));
        } else if (e.rfind("off ", 0) == 0) {
            offs.push_back(e.substr(4));
        } else if (e.rfind("w ", 0) == 0) {
            EXPECT_TRUE(offs.empty()) << "a wait before the previous chord stopped";
        }
        // A chord is complete once as many tones have stopped as were started. After three Note
        // Ons, the third Note Off triggers the comparison and the lists are made ready for the
        // next chord.
        if (!offs.empty() && offs.size() == chordOns.back().size()) {
            EXPECT_EQ(offs, chordOns.back());
            offs.clear();
            chordOns.emplace_back();
        }
    }
    // Drops the empty group opened after the last chord. Had that chord not been released in full,
    // its own group would go instead and the count of two below would fail.
    chordOns.pop_back();
    ASSERT_EQ(chordOns.size(), 2u) << ::testing::PrintToString(events);
    EXPECT_GE(chordOns[0].size(), 2u) << ::testing::PrintToString(events);
    // PlayToneStructure starts the playback itself: the clock has not been moved, yet the first
    // messages have already reached the output.
    EXPECT_TRUE(player->BufferPlayer().IsPlaying());
    EXPECT_FALSE(out->sent.empty());
}
