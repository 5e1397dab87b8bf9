/*
 * Plays small hand-made sounds through the audio output and compares the mixed 16-bit samples with
 * worked results. The null backend pulls frames only when a test calls Render, so position, ending
 * and removal of items can be checked frame by frame. Expected blocks are interleaved stereo, left
 * before right. The later tests cover the lock between mixing and its callers, and the choice of a
 * device from the backend's list.
 */
#include "audio/audiooutput.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "platform/audiodevice.h"

namespace {

std::shared_ptr<tSoundObject> Sound(std::vector<tSoundBuffer> channels)
{
    auto s = std::make_shared<tSoundObject>();
    s->channels = std::move(channels);
    s->valid = true;
    return s;
}

// Member order matters: the backend must be installed before Create runs, and reverse destruction
// removes the output before the backend it plays on.
struct AudioOutputTest : ::testing::Test {
    AudioDevice::NullBackend backend;
    AudioDevice::ScopedAudioBackend scoped{backend};
    std::unique_ptr<tCXAudioOutput> output = tCXAudioOutput::Create();

    void SetUp() override { output->SelectOutputDeviceByName("Null Output"); }
};

}  // namespace

TEST_F(AudioOutputTest, TwoOverlappingSoundsMixSampleBySampleWithSaturation)
{
    ASSERT_TRUE(backend.HasRunningOutput());
    // Stereo a, and mono b from a's second frame on, feeding both channels.
    const auto a = Sound({{30000, 20000, -30000, 1000}, {-100, 32767, -32768, 0}});
    const auto b = Sound({{16000, -16000, 32000}});
    auto itemA = output->PlaySound(a, true);
    EXPECT_EQ(backend.Render(1), (std::vector<std::int16_t>{30000, -100}));   // a alone
    auto itemB = output->PlaySound(b, true);
    itemB->volume = 0.5f;   // b x 0.25
    // Both sounds have three frames left here, so the fourth frame is silence and both items leave
    // the playlist within this one call.
    const auto block = backend.Render(4);
    const std::vector<std::int16_t> want = {
        24000, 32767,      // 20000 + 4000 | 32767 + 4000 saturates
        -32768, -32768,    // -30000 - 4000 | -32768 - 4000
        9000, 8000,        // 1000 + 8000  | 0 + 8000
        0, 0,              // both finished
    };
    EXPECT_EQ(block, want);
    EXPECT_EQ(output->PlaylistCount(), 0u);
    (void)itemA;
}

TEST_F(AudioOutputTest, MasterVolumeIsSquared)
{
    // 50 percent gives a gain of 0.5 x 0.5 = 0.25, so 4000 becomes 1000 and -4001, exactly
    // -1000.25, comes out as -1000.
    output->SetVolume(50);
    output->PlaySound(Sound({{4000, -4001}}), true);
    EXPECT_EQ(backend.Render(2), (std::vector<std::int16_t>{1000, 1000, -1000, -1000}));
}

TEST_F(AudioOutputTest, InactiveItemHoldsItsPlace)
{
    auto item = output->PlaySound(Sound({{1, 2, 3}}), false);
    // An inactive item stays in the playlist but does not advance: the next active render still
    // starts with sample 1, not 2.
    item->active = false;
    EXPECT_EQ(backend.Render(1), (std::vector<std::int16_t>{0, 0}));
    item->active = true;
    EXPECT_EQ(backend.Render(1), (std::vector<std::int16_t>{1, 1}));
    output->RemovePlaylistItem(item.get());
    EXPECT_EQ(output->PlaylistCount(), 0u);
    EXPECT_EQ(item->position, 1u);   // detached, still the caller's
}

TEST_F(AudioOutputTest, StreamSoundLeavesTheCacheWithItsItem)
{
    tMemoryStream floats;
    const float v[2] = {1.0f, -1.0f};
    floats.Write(v, sizeof v);
    // Writing left the position at the end; playback has to find the two raw floats from the
    // start.
    floats.Seek(0, tSeekOrigin::soBeginning);
    output->PlaySoundStream(floats, true);
    EXPECT_EQ(output->CacheCount(), 1u);
    // One frame more than the sound has, so the mixer reaches the end and drops the item together
    // with its cached sound.
    backend.Render(3);   // plays both frames and ends
    EXPECT_EQ(output->PlaylistCount(), 0u);
    EXPECT_EQ(output->CacheCount(), 0u);
}

TEST_F(AudioOutputTest, SameFileLoadsOnceAndMissingFileIsReported)
{
    const std::string path = ::testing::TempDir() + "cx_audio_click.wav";
    tSoundObject s;
    s.channels = {{100, 200}};
    tMemoryStream file;
    ASSERT_TRUE(WavFile::WriteWav(file, s));
    ASSERT_TRUE(file.SaveToFile(path));
    auto first = output->PlaySoundFile(path, true);
    // Moves the first item on by one frame, so the next render mixes its 200 with the 100 that
    // opens the second.
    backend.Render(1);
    auto second = output->PlaySoundFile(path, true);
    EXPECT_EQ(first->sound, second->sound);
    EXPECT_EQ(output->CacheCount(), 1u);
    EXPECT_EQ(backend.Render(1), (std::vector<std::int16_t>{300, 300}));   // 200 + 100
    EXPECT_EQ(output->PlaySoundFile(path + ".missing", true), nullptr);
    EXPECT_NE(output->LastError().find("missing"), std::string::npos);
    EXPECT_EQ(output->CacheCount(), 1u);
    std::remove(path.c_str());
}

TEST_F(AudioOutputTest, InvalidSoundEndsAtFirstMix)
{
    // Unlike the result of Sound(), this object has no channels and is not marked valid; it is
    // accepted and then dropped by the mixer.
    output->PlaySound(std::make_shared<tSoundObject>(), true);
    EXPECT_EQ(backend.Render(1), (std::vector<std::int16_t>{0, 0}));
    EXPECT_EQ(output->PlaylistCount(), 0u);
}

TEST(AudioOutputLock, BusyLockGivesSilenceNotStaleData)
{
    // Makes the inherited lock public so that the test can hold it from a thread of its choice.
    struct Exposed : tCXAudioOutput {
        using tAudioOutputApi::m_lock;
    };
    Exposed output;
    output.PlaySound(Sound({{5, 5, 5, 5}}), true);
    std::int16_t buffer[4] = {7, 7, 7, 7};
    std::thread holder([&] {
        std::lock_guard guard(output.m_lock);
        output.Render(buffer, 2, 2);   // the lock is re-entrant for its holder
    });
    // Joined before the second half, so the lock is free again when the owner thread asks for it.
    holder.join();
    // Held by another thread: silence, and the sound keeps its place.
    std::mutex m;
    std::condition_variable cv;
    bool held = false, done = false;
    std::thread owner([&] {
        // The output's lock is taken before held is set, so the main thread cannot render until
        // the lock is really busy.
        std::lock_guard guard(output.m_lock);
        std::unique_lock lk(m);
        held = true;
        cv.notify_all();
        cv.wait(lk, [&] { return done; });
    });
    {
        std::unique_lock lk(m);
        cv.wait(lk, [&] { return held; });
    }
    std::int16_t busy[4] = {7, 7, 7, 7};
    // Must return without waiting: the owner lets go only after done is set below, so a blocking
    // Render would hang the test.
    output.Render(busy, 2, 2);
    {
        std::lock_guard lk(m);
        done = true;
    }
    cv.notify_all();
    owner.join();
    EXPECT_EQ(std::vector<std::int16_t>(buffer, buffer + 4), (std::vector<std::int16_t>{5, 5, 5, 5}));
    EXPECT_EQ(std::vector<std::int16_t>(busy, busy + 4), (std::vector<std::int16_t>{0, 0, 0, 0}));
}

TEST(AudioOutputDevices, UnknownNameSelectsFirstDeviceAndRemembersIt)
{
    AudioDevice::NullBackend backend;
    backend.devices = {{3, "Card A", 2, 0}, {4, "Mic only", 0, 1}, {5, "Card B", 2, 0}};
    AudioDevice::ScopedAudioBackend scoped(backend);
    auto output = tCXAudioOutput::Create();
    int changes = 0;
    output->OnDeviceChanged = [&](tAudioOutputApi&) { ++changes; };
    output->SelectOutputDeviceByName("Card B");
    EXPECT_EQ(output->Device(), 5);
    // With no match, the first listed device, id 3, is opened and its name replaces the requested
    // one. The change handler runs for this selection too.
    output->SelectOutputDeviceByName("Gone");
    EXPECT_EQ(output->Device(), 3);
    EXPECT_EQ(output->SelectedDeviceName(), "Card A");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(backend.openedDevices, (std::vector<int>{5, 3}));
}

TEST(AudioOutputDevices, NoDeviceMeansNoOutputAndNoCrash)
{
    AudioDevice::NullBackend backend;
    backend.devices.clear();
    AudioDevice::ScopedAudioBackend scoped(backend);
    auto output = tCXAudioOutput::Create();
    output->SelectOutputDeviceByName("");
    EXPECT_FALSE(output->IsRunning());
    // An item is still handed out without a device, so callers need no special case; there is just
    // nothing that renders it.
    EXPECT_NE(output->PlaySound(Sound({{1}}), true), nullptr);
    EXPECT_TRUE(backend.Render(4).empty());
}
