/*
 * Plays whole sequences of keys and sung notes into a MIDI input and a microphone input and
 * compares the messages they send with an expected list. A recorder takes the place of the
 * instrument manager, and its two input modes decide whether the playing becomes one tone, several
 * tones, a chord, taps, pitch lists or nothing. A key enters the global list of held notes before
 * its message reaches the input, and that order has to be kept. The insert time runs only where a
 * test advances the manual timer.
 */
#include "instruments/external.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/midiin.h"
#include "audio/midiplayer.h"
#include "core/tests/fake_timer.h"
#include "instruments/cursormanagers.h"
#include "instruments/tests/manager_fakes.h"
#include "instruments/tests/recording_manager.h"
#include "music/playorder.h"
#include "music/voicelists.h"

namespace {

// Records each message with the pitch and chord quality its note had at the
// time (handed notes are freed right after the call).
class tNoteRecorder : public tRecordingManager {
public:
    // A message without a note is stored with pitch -99 and quality -1. The -99 keeps it apart
    // from -1, the pitch the instruments report for no tone.
    struct tSeen {
        int code;
        int pitch;
        int quality;
        int items;   // of a pitch list, -1 for other objects
    };
    void InstrumentMessage(IInstrument& sender, std::uint8_t code, tImObject object) override
    {
        tRecordingManager::InstrumentMessage(sender, code, object);
        const tCXNoteEx* note = object.Note();
        tListOfPitch* list = object.PitchList();
        seen.push_back({code, note ? note->GetPitch() : -99, note ? note->ChordQuality : -1, list ? list->Count() : -1});
        if (list)
            lists.push_back(Copy(*list));
    }
    void InstrumentMessage(IInstrument& sender, std::uint8_t code, std::unique_ptr<tCXNoteEx> note) override
    {
        // Recorded before the base class is called: the move gives the note away, and its pitch
        // could not be read afterwards.
        seen.push_back({code, note ? note->GetPitch() : -99, note ? note->ChordQuality : -1, -1});
        tRecordingManager::InstrumentMessage(sender, code, std::move(note));
    }
    // "code:pitch" per message, without the joining noise (18, 17).
    std::vector<std::string> Text() const
    {
        // A message without a note yields the bare code, so "6" and "6:64" are different results:
        // a release that carries no note and one that does.
        std::vector<std::string> text;
        for (const tSeen& s : seen)
            if (s.code != imRegister && s.code != imManagerAttached)
                text.push_back(std::to_string(s.code) + (s.pitch == -99 ? "" : ":" + std::to_string(s.pitch)));
        return text;
    }
    void Forget()
    {
        // All three records are cleared together, or the indices in one would no longer fit the
        // messages in the others.
        seen.clear();
        Log.clear();
        lists.clear();
    }
    static std::vector<tPitchItem> Copy(const tListOfPitch& list)
    {
        // Copies the items by value, so a test can still read them whatever happens to the
        // sender's list after the call.
        std::vector<tPitchItem> items;
        for (const tPitchItem* item : list)
            items.push_back(*item);
        return items;
    }

    std::vector<tSeen> seen;
    std::vector<std::vector<tPitchItem>> lists;
};

using Texts = std::vector<std::string>;

class ExternalTest : public ::testing::Test {
protected:
    // The held notes are global and outlive a test. Clearing them on both sides lets a test end
    // with keys still down, as the chord test does.
    ExternalTest() { Midi::HeldNotes() = {}; }
    ~ExternalTest() override { Midi::HeldNotes() = {}; }

    // As the kernel does: the held notes first, then the instrument.
    void Key(bool down, int pitch, int velocity = 100)
    {
        if (down)
            Midi::AddHeldNote(pitch);
        else
            Midi::RemoveHeldNote(pitch);
        midi.HandleMidiMessage(MIDIPlayer::PackShortMsg(down ? 0x90 : 0x80, pitch, down ? velocity : 0));
    }
    void Join(std::uint8_t midiMode, std::uint8_t micMode = 0)
    {
        // The modes are set before the inputs join, and the joining messages are dropped
        // afterwards. A test may call this again with other modes: the manager stays the same, and
        // the inputs follow its new mode values.
        manager.MidiInputMode = midiMode;
        manager.MicInputMode = micMode;
        midi.SetInstrumentManager(&manager);
        mic.SetInstrumentManager(&manager);
        manager.Forget();
    }
    static tPitchFrames Frames(int note, int time = 1000)
    {
        // Gives the frames times 3 apart and values that differ from frame to frame, so an item
        // filled from the wrong frame shows up. Only the first and the last of the 128 samples are
        // set.
        tPitchFrames frames{};
        for (int i = 0; i < kPitchFramesPerBuffer; ++i) {
            frames[i].time = time + i * 3;
            frames[i].note = note;
            frames[i].cents = 17;
            frames[i].frequency = 261.6256f + static_cast<float>(i) / 7.0f;
            frames[i].loudness = 0.25f * static_cast<float>(i);
            frames[i].samples[0] = static_cast<float>(i);
            frames[i].samples[127] = -1.5f;
        }
        return frames;
    }

    // The order matters: members are destroyed from the last to the first, so both inputs go while
    // the manager they leave and the timers still exist.
    FakeTimers timers;
    tNoteRecorder manager;
    tCXMidiInput midi;
    tCXAudioInput mic;
};

TEST_F(ExternalTest, OneToneModeFollowsTheHeldKeysAndReleasesOnTheLastKeyUp)
{
    Join(1);
    Key(true, 60);
    EXPECT_EQ(manager.Text(), (Texts{"0:60", "2:60", "5:60"}));
    manager.Forget();
    // A second key moves the existing tone: 3 carries the old pitch, 2 the new one, and no second
    // 5 follows.
    Key(true, 64);
    EXPECT_EQ(manager.Text(), (Texts{"3:60", "2:64"}));
    manager.Forget();
    // The tone takes the pitch given with the release, as the kernel hands it over.
    Key(false, 60);
    EXPECT_EQ(manager.Text(), (Texts{"3:64", "2:60"}));
    manager.Forget();
    // The last key up releases while the key is still the tone, then clears
    // it: a release after the tone had left entered nothing.
    Key(false, 64);
    EXPECT_EQ(manager.Text(), (Texts{"6", "3:60", "1"}));
    EXPECT_EQ(midi.Tone(), nullptr);
    // A note on with velocity 0 is a key up.
    Key(true, 62);
    manager.Forget();
    // The held note is removed by hand because Key sends 0x80 for a key up, and this case needs
    // 0x90 with velocity 0.
    Midi::RemoveHeldNote(62);
    midi.HandleMidiMessage(MIDIPlayer::PackShortMsg(0x90, 62, 0));
    EXPECT_EQ(manager.Text(), (Texts{"6", "3:62", "1"}));
}

TEST_F(ExternalTest, ControllersAndProgramChangesAreNoTones)
{
    for (bool oneNote : {true, false}) {
        midi.OneNoteInput = oneNote;
        Join(oneNote ? 1 : 2);
        // The controller number 64 would also be a valid pitch, so an input that ignored the
        // status byte would sound a tone here.
        midi.HandleMidiMessage(MIDIPlayer::PackShortMsg(0xB0, 64, 127));   // sustain pedal
        midi.HandleMidiMessage(MIDIPlayer::PackShortMsg(0xC0, 5, 0));
        EXPECT_TRUE(manager.Text().empty()) << oneNote;
        Key(true, 60);
        manager.Forget();
        midi.HandleMidiMessage(MIDIPlayer::PackShortMsg(0xB0, 64, 0));
        EXPECT_TRUE(manager.Text().empty()) << oneNote;
        // In one-note input the key is the instrument's own tone and the pedal leaves it alone.
        // With several tones the keys do not become that tone, so it stays -1.
        EXPECT_EQ(midi.GetTonePitch(), oneNote ? 60 : -1);
        Key(false, 60);
    }
}

TEST_F(ExternalTest, AKeyHeldForTheInsertTimeIsReleasedOnce)
{
    // The insert time is 20 ticks of 100 ms. After 1900 ms 19 ticks have passed without a message;
    // the new key starts again from zero, so another 19 stay silent and the next one releases.
    Join(1);
    Key(true, 60);
    manager.Forget();
    TManualMainTimer& timer = static_cast<TManualMainTimer&>(midi.Timer());
    EXPECT_EQ(timer.Interval(), 100);
    EXPECT_EQ(timer.Advance(1900), 19);
    EXPECT_TRUE(manager.Text().empty());
    // Another key restarts the count.
    Key(true, 64);
    manager.Forget();
    EXPECT_EQ(timer.Advance(1900), 19);
    EXPECT_TRUE(manager.Text().empty());
    EXPECT_EQ(timer.Advance(100), 1);
    // This release carries the note, unlike the one sent when the last key goes up.
    EXPECT_EQ(manager.Text(), (Texts{"6:64"}));
    EXPECT_TRUE(midi.Elapsed());
    EXPECT_FALSE(timer.Enabled());
    // The timer has switched itself off, so even 5 seconds more bring no tick and no second
    // release.
    EXPECT_EQ(timer.Advance(5000), 0);
}

TEST_F(ExternalTest, SeveralTonesModeHandsEachKeyOverAndRestartsWithANewChord)
{
    // Each key down sends 4 and each key up 12, both with the pitch. The 26 comes only before a
    // key struck while no other is held: before 60 and before 67, but not before 64.
    midi.OneNoteInput = false;
    Join(2);
    Key(true, 60);
    Key(true, 64);
    Key(false, 60);
    Key(false, 64);
    Key(true, 67);
    EXPECT_EQ(manager.Text(), (Texts{"26", "4:60", "4:64", "12:60", "12:64", "26", "4:67"}));
    // Mode 1 never restarts the answer.
    Key(false, 67);
    // Joining again also drops the 12:67 of the key up just before, so only the new key is left to
    // compare.
    Join(1);
    Key(true, 62);
    EXPECT_EQ(manager.Text(), (Texts{"4:62"}));
}

TEST_F(ExternalTest, UnderTheInvisibleCursorManagerANewChordClearsTheAnswerBeforeItsFirstTone)
{
    AnswerList answer({50, 52});
    FakeClient client;
    tCXInvisibleCursorManager cursor;
    cursor.SetPlayer(nullptr);
    cursor.Attach(&client, &answer.list);
    midi.OneNoteInput = false;
    midi.SetInstrumentManager(&cursor);
    // Clears what joining sent, so that the first code is the one caused by the first key.
    client.codes.clear();
    Key(true, 60);
    Key(true, 64);
    ASSERT_GE(client.codes.size(), 2u);
    EXPECT_EQ(client.codes.front(), mcAnswerRestarted);
    // The old 50 and 52 are gone and 60 is still there. Had the restart come after the first tone,
    // it would have wiped out 60 as well.
    EXPECT_EQ(answer.Pitches(), (std::vector<int>{60, 64}));
    // The cursor manager is local and is destroyed before the fixture's input, so the input has to
    // leave it here.
    midi.SetInstrumentManager(nullptr);
}

TEST_F(ExternalTest, ChordModeRecognisesTheAllowedQualityAndReleasesAtTheLastKeyUp)
{
    tCXChordProgVoiceList chords(true, false);
    manager.VoiceList = &chords;
    Join(3);
    struct Case {
        std::vector<int> keys;
        std::uint32_t allowed;
        int quality;
    };
    const Case cases[] = {
        {{60, 64, 67}, (1u << cqMaj) | (1u << cqMi), cqMaj},   // 3 + 1 wins
        {{60, 64, 67}, 1u << cqMi, cqMi},                      // 2 beats the starting 1
        {{60, 64, 67}, 0, cqNone},
        {{60}, 0xFFFFF, cqNone},
        {{57, 60, 64, 67}, (1u << cqMi7) | (1u << cqMaj) | (1u << cq6), cqMi7},
    };
    for (const Case& c : cases) {
        // The mask has one bit per chord quality. With a mask of 0 the chord message is still
        // sent, with quality cqNone.
        chords.ChordOptionMask = c.allowed;
        manager.Forget();
        for (int key : c.keys)
            Key(true, key);
        // Each key down sends one message, so three keys give three, and only the last one has
        // seen the whole chord.
        ASSERT_EQ(manager.seen.size(), c.keys.size());
        const tNoteRecorder::tSeen& last = manager.seen.back();
        EXPECT_EQ(last.code, imChordPlayed);
        EXPECT_EQ(last.pitch, c.keys.front());
        EXPECT_EQ(last.quality, c.quality) << c.keys.size() << " keys, allowed " << c.allowed;
        manager.Forget();
        for (int key : c.keys)
            Key(false, key);
        // The key ups before the last are silent. All keys are up again at the end, so the next
        // case starts with an empty chord.
        EXPECT_EQ(manager.Text(), (Texts{"27"}));
    }
    // Another list allows no quality.
    tCXVoiceListEdit other(true, 0, false);
    manager.VoiceList = &other;
    manager.Forget();
    for (int key : {60, 64, 67})
        Key(true, key);
    EXPECT_EQ(manager.seen.back().quality, cqNone);
}

TEST_F(ExternalTest, TapModeSendsTapsAndModeZeroNothing)
{
    Join(4);
    Key(true, 60);
    Key(false, 60);
    midi.HandleMidiMessage(MIDIPlayer::PackShortMsg(0xB0, 64, 127));
    // Neither tap message carries a pitch, and the pedal between them and the comparison adds
    // nothing.
    EXPECT_EQ(manager.Text(), (Texts{"28", "29"}));
    Join(0);
    Key(true, 60);
    Key(false, 60);
    EXPECT_TRUE(manager.Text().empty());
}

TEST_F(ExternalTest, TheMicrophoneHoldsASungToneAndReleasesItAfterTheInsertTime)
{
    Join(0, 3);
    // Note 31 is ignored, while 60 starts a tone with the same three messages as a key.
    mic.PitchFramesToList(Frames(31));
    EXPECT_TRUE(manager.Text().empty());
    mic.PitchFramesToList(Frames(60));
    EXPECT_EQ(manager.Text(), (Texts{"0:60", "2:60", "5:60"}));
    manager.Forget();
    // 2.5 s of the same note: about 54 buffers, the timer ticks meanwhile.
    auto& timer = static_cast<TManualMainTimer&>(mic.Timer());
    int releasedAt = -1;
    for (int ms = 46; ms <= 2500; ms += 46) {
        mic.PitchFramesToList(Frames(60));
        timer.Advance(46);
        if (releasedAt < 0 && !manager.Text().empty())
            releasedAt = ms;
    }
    // The 20th tick falls at 2000 ms. After 43 steps the clock stands at 1978, after 44 at 2024,
    // so 2024 is the value expected here.
    EXPECT_GE(releasedAt, 2000);
    EXPECT_LT(releasedAt, 2046);
    // Released once; the same tone sung on is not entered a second time.
    EXPECT_EQ(manager.Text(), (Texts{"6:60"}));
    manager.Forget();
    mic.PitchFramesToList(Frames(62));
    // The new note is pressed again with a 5, although the singer made no pause after the timed
    // release.
    EXPECT_EQ(manager.Text(), (Texts{"3:60", "2:62", "5:62"}));
    manager.Forget();
    // Silence ends the tone: released while it is still the instrument's,
    // then it leaves. A note above 127 counts as 127.
    mic.PitchFramesToList(Frames(0));
    EXPECT_EQ(manager.Text(), (Texts{"6", "3:62", "1"}));
    manager.Forget();
    mic.PitchFramesToList(Frames(300));
    EXPECT_EQ(manager.Text(), (Texts{"0:127", "2:127", "5:127"}));
}

TEST_F(ExternalTest, PitchListModeSendsOneListOfSixteenItemsPerBuffer)
{
    Join(0, 2);
    tPitchFrames frames = Frames(60, 5000);
    // Frames without a usable note keep their place in the list: the pitch goes through as 0 or
    // -2, and only the cents become 0 instead of 17.
    frames[3].note = 0;
    frames[4].note = -2;
    mic.PitchFramesToList(frames);
    mic.PitchFramesToList(Frames(61));
    ASSERT_EQ(manager.lists.size(), 2u);
    EXPECT_EQ(manager.Text(), (Texts{"34", "34"}));
    const std::vector<tPitchItem>& items = manager.lists[0];
    ASSERT_EQ(items.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        const tPitchItem& item = items[static_cast<std::size_t>(i)];
        const tPitchFrame& frame = frames[static_cast<std::size_t>(i)];
        EXPECT_EQ(item.StartTime, 5000 + 3 * i);
        EXPECT_EQ(item.EndTime, 0);
        // The item keeps the float's bits in an integer field, so they are cast back and must
        // match exactly, without a tolerance.
        EXPECT_EQ(std::bit_cast<float>(item.FrameValue1), frame.frequency);
        EXPECT_EQ(std::bit_cast<float>(item.FrameValue2), frame.loudness);
        EXPECT_EQ(item.Pitch, frame.note);
        EXPECT_EQ(item.Cents, frame.note > 0 ? 17 : 0);
        float first = 0;
        float last = 0;
        std::memcpy(&first, item.Samples.data(), 4);
        // The samples are stored as bytes: sample 127 starts at 127 * 4 = 508.
        std::memcpy(&last, item.Samples.data() + 508, 4);
        EXPECT_EQ(first, static_cast<float>(i));
        EXPECT_EQ(last, -1.5f);
    }
    // Modes 0 and 1 take nothing from the microphone.
    for (std::uint8_t mode : {0, 1}) {
        Join(0, mode);
        mic.PitchFramesToList(Frames(60));
        EXPECT_TRUE(manager.Text().empty());
    }
}

}  // namespace
