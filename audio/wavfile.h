#pragma once

// Loaded sounds and the WAV reader: PCM, 44100 Hz, 16 bits, 1 to 8 channels.
// Anything else loads as an invalid sound with no samples, which plays as
// silence.

#include <cstdint>
#include <string>
#include <vector>

#include "core/streams.h"

// One channel's samples.
using tSoundBuffer = std::vector<std::int16_t>;

struct tSoundObject {
    std::vector<tSoundBuffer> channels;   // all of equal length
    bool temporary = false;   // removed from the cache when its playlist item goes
    bool valid = false;       // sample data was found

    // Frames of the first channel; 0 without channels.
    std::size_t Frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

namespace WavFile {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint32_t kSampleRate = 44100;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr int kMaxChannels = 8;
constexpr std::size_t kRiffHeaderSize = 12;   // "RIFF", size, "WAVE"
constexpr std::size_t kChunkHeaderSize = 8;   // identifier, size
constexpr std::size_t kFmtBodySize = 16;      // the part of "fmt " that is read

// Reads a WAV file from the stream's position into sound (which is reset
// first). Invalid data leaves the sound invalid and empty.
void ReadWav(tStream& stream, tSoundObject& sound);

// A stream of 32-bit little-endian floats as one channel: NaN becomes 0, the
// values are limited to -1..1 and scaled by 32767 with rounding to nearest.
void ReadFloatStream(tStream& stream, tSoundObject& sound);

// Writes 16-bit PCM at 44100 Hz, interleaving the channels (tools and tests).
bool WriteWav(tStream& stream, const tSoundObject& sound);

}  // namespace WavFile
