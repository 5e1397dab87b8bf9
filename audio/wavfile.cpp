/*
 * Turns WAV and raw float streams into sounds held as one sample vector per channel, and writes
 * such sounds back as WAV. Reading goes strictly forward: FindRiffWave gets past the file header,
 * FindChunk stops at the body of "fmt " and later of "data", and ReadFormat leaves the stream at
 * the chunk after the format. Each helper therefore relies on the position the one before it left.
 * A data chunk ahead of "fmt " is not found, because the search does not go back. Both readers
 * reset the sound first and set valid last, so each early return leaves it empty and invalid.
 */
#include "audio/wavfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace WavFile {

namespace {

using OSCommon::ChunkId;

// Skips a chunk body and its pad byte; false when the stream ends first.
bool SkipBody(tStream& stream, std::uint32_t size)
{
    // Computed in 64 bits, so that even the largest 32-bit size plus its pad byte cannot wrap.
    // Size 3 skips 4 bytes, size 4 skips 4.
    const std::int64_t skip = static_cast<std::int64_t>(size) + (size & 1u);
    const std::int64_t target = stream.Position() + skip;
    // A target equal to the stream size is allowed, as the last chunk may end exactly there.
    if (target > stream.Size())
        return false;
    return stream.Seek(target, tSeekOrigin::soBeginning) == target;
}

bool FindRiffWave(tStream& stream)
{
    std::uint32_t id = 0;
    std::uint32_t size = 0;
    std::uint32_t form = 0;
    while (stream.Size() - stream.Position() >= static_cast<std::int64_t>(kRiffHeaderSize)) {
        if (!OSCommon::ReadLongwordChecked(stream, id) || !OSCommon::ReadLongwordChecked(stream, size)
            || !OSCommon::ReadLongwordChecked(stream, form))
            return false;
        // The declared size is not checked for a match. For any other header it includes the form
        // type just read, so size 10 leaves 6 bytes to skip.
        if (id == ChunkId("RIFF") && form == ChunkId("WAVE"))
            return true;
        // A declared size below the form type would walk backwards forever.
        if (size < 4 || !SkipBody(stream, size - 4))
            return false;
    }
    return false;
}

// Walks chunks until the one named id; its size comes back.
bool FindChunk(tStream& stream, std::uint32_t wanted, std::uint32_t& size)
{
    // On success the stream stands at the first byte of the wanted body, and size is that body's
    // length without the pad.
    std::uint32_t id = 0;
    while (OSCommon::ReadChunkHeader(stream, id, size)) {
        if (id == wanted)
            return true;
        if (!SkipBody(stream, size))
            return false;
    }
    return false;
}

// The fields follow the order of the "fmt " body, which ReadFormat reads straight through. The
// byte rate and block align are read to get past them; Accepted does not look at them.
struct tFormat {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bits = 0;
};

bool ReadFormat(tStream& stream, std::uint32_t size, tFormat& format)
{
    if (size < kFmtBodySize)
        return false;
    const std::int64_t bodyStart = stream.Position();
    if (!OSCommon::ReadWordChecked(stream, format.tag) || !OSCommon::ReadWordChecked(stream, format.channels)
        || !OSCommon::ReadLongwordChecked(stream, format.rate) || !OSCommon::ReadLongwordChecked(stream, format.byteRate)
        || !OSCommon::ReadWordChecked(stream, format.blockAlign) || !OSCommon::ReadWordChecked(stream, format.bits))
        return false;
    // Going back to the start lets SkipBody move by the declared size, so extra bytes and a pad
    // are passed as well. An 18-byte body ends at bodyStart + 18, not at the 16 bytes read.
    stream.Seek(bodyStart, tSeekOrigin::soBeginning);
    return SkipBody(stream, size);
}

bool Accepted(const tFormat& format)
{
    // At least one channel is required here because ReadWav divides by the channel count.
    return format.tag == kFormatPcm && format.rate == kSampleRate && format.bits == kBitsPerSample
        && format.channels >= 1 && format.channels <= kMaxChannels;
}

}  // namespace

void ReadWav(tStream& stream, tSoundObject& sound)
{
    sound.channels.clear();
    sound.valid = false;
    if (!FindRiffWave(stream))
        return;
    std::uint32_t size = 0;
    tFormat format;
    if (!FindChunk(stream, ChunkId("fmt "), size) || !ReadFormat(stream, size, format) || !Accepted(format))
        return;
    if (!FindChunk(stream, ChunkId("data"), size))
        return;
    // A truncated file holds fewer frames than its header says.
    const std::int64_t available = std::max<std::int64_t>(0, stream.Size() - stream.Position());
    // The smaller of the declared and the remaining size counts, so a header that claims too much
    // cannot cause an oversized buffer.
    const std::int64_t bytes = std::min<std::int64_t>(size, available);
    const std::size_t channels = format.channels;
    // Integer division drops an incomplete last frame: 7 bytes in stereo give 7 / 2 / 2 = 1 frame,
    // and only 4 bytes are read.
    const std::size_t frames = static_cast<std::size_t>(bytes) / channels / 2;
    std::vector<std::uint8_t> raw(frames * channels * 2);
    // With no whole frame the read is skipped, and the sound becomes valid with channels of length
    // 0.
    if (!raw.empty() && !stream.ReadExact(raw.data(), raw.size()))
        return;
    sound.channels.assign(channels, tSoundBuffer(frames));
    const std::uint8_t* p = raw.data();
    // The file stores one sample per channel in turn, so p runs straight through while f and c
    // pick the place. Joining the bytes by hand works on any byte order: FF FF gives 65535, which
    // becomes -1.
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels; ++c, p += 2)
            sound.channels[c][f] = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    sound.valid = true;
}

void ReadFloatStream(tStream& stream, tSoundObject& sound)
{
    sound.channels.clear();
    sound.valid = false;
    tSoundBuffer samples;
    std::uint32_t bits = 0;
    while (OSCommon::ReadLongwordChecked(stream, bits)) {
        float value = 0;
        // Copying the bits is the defined way to view an integer as a float; a pointer cast would
        // break the aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        // Has to come before the clamp: comparisons with NaN are false, so clamp would pass it on
        // to an integer conversion with no defined result.
        if (std::isnan(value))
            value = 0;
        value = std::clamp(value, -1.0f, 1.0f);
        samples.push_back(static_cast<std::int16_t>(std::nearbyint(32767.0 * value)));
    }
    if (samples.empty())
        return;
    sound.channels.push_back(std::move(samples));
    sound.valid = true;
}

bool WriteWav(tStream& stream, const tSoundObject& sound)
{
    const std::uint16_t channels = static_cast<std::uint16_t>(sound.channels.size());
    if (channels == 0)
        return false;
    const std::uint32_t frames = static_cast<std::uint32_t>(sound.Frames());
    // Always even, so the data chunk needs no pad byte.
    const std::uint32_t dataSize = frames * channels * 2;
    // The chain stops at the first short write, and what was written before it stays in the
    // stream. The RIFF size leaves out its own 8-byte header: 12 data bytes give 4 + 8 + 16 + 8 +
    // 12 = 48 in a file of 56.
    bool ok = OSCommon::WriteLongwordValue(stream, ChunkId("RIFF")) == 4
           && OSCommon::WriteLongwordValue(stream, 4 + 8 + kFmtBodySize + 8 + dataSize) == 4
           && OSCommon::WriteLongwordValue(stream, ChunkId("WAVE")) == 4
           && OSCommon::WriteLongwordValue(stream, ChunkId("fmt ")) == 4
           && OSCommon::WriteLongwordValue(stream, kFmtBodySize) == 4
           && OSCommon::WriteWordValue(stream, kFormatPcm) == 2 && OSCommon::WriteWordValue(stream, channels) == 2
           && OSCommon::WriteLongwordValue(stream, kSampleRate) == 4
           && OSCommon::WriteLongwordValue(stream, kSampleRate * channels * 2) == 4
           && OSCommon::WriteWordValue(stream, channels * 2) == 2
           && OSCommon::WriteWordValue(stream, kBitsPerSample) == 2
           && OSCommon::WriteLongwordValue(stream, ChunkId("data")) == 4
           && OSCommon::WriteLongwordValue(stream, dataSize) == 4;
    // The frame count comes from the first channel, so each other channel must be at least as long
    // or the index runs past its end.
    for (std::uint32_t f = 0; ok && f < frames; ++f)
        for (std::uint16_t c = 0; ok && c < channels; ++c)
            ok = OSCommon::WriteWordValue(stream, static_cast<std::uint16_t>(sound.channels[c][f])) == 2;
    return ok;
}

}  // namespace WavFile
