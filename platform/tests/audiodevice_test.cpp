/*
 * Tests the audio backend that works without a device, where the test pulls frames through
 * Render(), and the scoped choice of the current backend, which nests.
 */
#include "platform/audiodevice.h"

#include <gtest/gtest.h>

TEST(NullAudioBackend, RendersOnlyWhileAStreamRuns)
{
    AudioDevice::NullBackend backend;
    int calls = 0;
    auto stream = backend.OpenOutput(1, {}, [&](std::int16_t* buffer, int frames, int channels) {
        ++calls;
        for (int i = 0; i < frames * channels; ++i)
            buffer[i] = static_cast<std::int16_t>(i);
    });
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(backend.Render(4).empty());   // not started
    ASSERT_TRUE(stream->Start());
    // Three frames give six samples, so the default format has two channels.
    EXPECT_EQ(backend.Render(3), (std::vector<std::int16_t>{0, 1, 2, 3, 4, 5}));
    stream->Stop();
    EXPECT_TRUE(backend.Render(3).empty());
    // The renders before Start() and after Stop() never reached the call-back.
    EXPECT_EQ(calls, 1);
    stream->Start();
    stream.reset();   // freeing a running stream stops it
    EXPECT_FALSE(backend.HasRunningOutput());
}

TEST(AudioBackendChoice, ScopedBackendIsRestored)
{
    AudioDevice::NullBackend outer, inner;
    AudioDevice::ScopedAudioBackend scopedOuter(outer);
    {
        AudioDevice::ScopedAudioBackend scoped(inner);
        EXPECT_EQ(&AudioDevice::Backend(), &inner);
    }
    EXPECT_EQ(&AudioDevice::Backend(), &outer);
}
