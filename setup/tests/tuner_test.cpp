// The guitar tuner: needle and text geometry, which notes show a reading,
// and the microphone's owner and detection level around an opening.

#include "setup/tuner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace GuitarTunerUnit;

TEST(GuitarTuner, NeedleAndTextsSitWhereTheMeterExpectsThem)
{
    struct Case {
        int cents;
        tPoint end;
    };
    // For 50 cents the angle is 50 * 157 / 10000 = 0.785, and both sine and cosine times 110 cut
    // down to 77, which gives 150 + 77 and 144 - 77.
    for (const Case k : {Case{0, {150, 34}}, Case{50, {227, 67}}, Case{-50, {73, 67}}, Case{10, {167, 36}}})
        EXPECT_EQ(NeedleEnd(k.cents), k.end) << k.cents;
    EXPECT_EQ(NoteTextPlace(25, 22), (tPoint{20, 172}));
    EXPECT_EQ(NoteTextPlace(7, 20), (tPoint{29, 174})) << "half an odd width is cut down";
    EXPECT_EQ(CentsTextPlace(31), (tPoint{135, 148}));
    EXPECT_EQ(CentsText(-7), "-7%");
    EXPECT_EQ(CentsText(12), "12%");
}

TEST(GuitarTuner, OnlyNotesFromC2ShowAReading)
{
    tGuitarTuner tuner;
    int repaints = 0;
    tuner.Changed = [&] { ++repaints; };
    tPitchFrames frames{};
    // Note 35 lies one below the limit of 36. The 60 in the second frame must not make up for it.
    frames[0].note = 35;
    frames[0].cents = 7;
    frames[1].note = 60;
    tuner.ShowPitch(frames);
    EXPECT_FALSE(tuner.ShowsReading());
    frames[0].note = 45;
    tuner.ShowPitch(frames);
    EXPECT_TRUE(tuner.ShowsReading());
    EXPECT_EQ(tuner.Note(), 45) << "the first frame counts";
    EXPECT_EQ(tuner.Cents(), 7);
    EXPECT_EQ(tuner.NoteText(), "A2");
    // Both calls repaint, the one without a reading too, so that an old reading disappears from
    // the picture.
    EXPECT_EQ(repaints, 2);
}

// Replaces the microphone, the levels and the window with fakes that write to one log, so a test
// can compare the order of the whole opening. StartMicrophone and StopMicrophone also keep owner
// and mode up to date, as the input would.
class TunerOpening : public ::testing::Test {
protected:
    TunerOpening()
    {
        tTunerServices s;
        s.StartMicrophone = [this](std::uint8_t o, std::uint8_t m) {
            log.push_back("start " + std::to_string(o) + "/" + std::to_string(m));
            owner = o;
            mode = m;
            return true;
        };
        s.StopMicrophone = [this] {
            log.push_back("stop");
            owner = 0;
        };
        s.InputOwner = [this] { return owner; };
        s.InputMode = [this] { return mode; };
        s.SetLevels = [this](bool low, double level) {
            log.push_back("level " + std::to_string(static_cast<int>(level)) + (low ? " low" : ""));
        };
        s.StoredLevel = [] { return -30.0; };
        s.StoredLowRange = [] { return true; };
        s.RunWindow = [this](tGuitarTuner& tuner) {
            // Runs in place of the window, the one moment at which ActiveTuner() is set.
            EXPECT_EQ(ActiveTuner(), &tuner);
            EXPECT_EQ(tuner.Note(), 0) << "each opening starts with the bare picture";
            log.push_back("window");
        };
        m_services = std::make_unique<ScopedTunerServices>(s);
    }
    std::uint8_t owner = 0;
    std::uint8_t mode = 0;
    std::vector<std::string> log;

private:
    std::unique_ptr<ScopedTunerServices> m_services;
};

TEST_F(TunerOpening, RunsAsConsumer22AndRestoresTheStoredLevel)
{
    ShowGuitarTuner();
    // The low-range flag stays the same in both level calls; just the level changes from -60 to
    // -30 and that after the stop.
    EXPECT_EQ(log, (std::vector<std::string>{"start 22/3", "level -60 low", "window", "stop", "level -30 low"}));
    EXPECT_EQ(ActiveTuner(), nullptr);
    EXPECT_EQ(owner, 0);
}

TEST_F(TunerOpening, GivesARunningExerciseItsInputBack)
{
    // Starting the tuner overwrites both fields, so 9/1 can come back only if they were read
    // beforehand.
    owner = 9;
    mode = 1;
    ShowGuitarTuner();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "start 9/1");
    EXPECT_EQ(owner, 9);
    EXPECT_EQ(mode, 1);
}

}  // namespace
