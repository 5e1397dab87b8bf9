/*
 * Builds WAV files byte by byte in memory and checks what ReadWav makes of them, along with
 * ReadFloatStream and a WriteWav round trip. WavBuilder collects chunks in call order and File
 * puts the RIFF header in front, so a case can hold odd, missing or false chunks that WriteWav
 * would not produce. Load passes such bytes through a memory stream into a fresh sound. The corpus
 * test compares validity, channel count and the first channel's samples, so one table covers both
 * the accepted and the refused files.
 */
#include "audio/wavfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Little WAV builder: chunks in the order the case asks for.
struct WavBuilder {
    // Holds only the chunks; the 12 bytes of RIFF header are added by File.
    std::vector<std::uint8_t> body;

    void Bytes(std::initializer_list<std::uint8_t> b) { body.insert(body.end(), b); }
    void Id(const char* id) { body.insert(body.end(), id, id + 4); }
    // Low byte first, as WAV stores numbers: 0x1234 becomes 34 12. U32 keeps that order by sending
    // its low half first.
    void U16(std::uint16_t v) { Bytes({std::uint8_t(v), std::uint8_t(v >> 8)}); }
    void U32(std::uint32_t v) { U16(std::uint16_t(v)); U16(std::uint16_t(v >> 16)); }
    // The declared size leaves out the pad byte: three data bytes give size 3 but take up four,
    // which keeps the next chunk on an even offset.
    void Chunk(const char* id, const std::vector<std::uint8_t>& data)
    {
        Id(id);
        U32(static_cast<std::uint32_t>(data.size()));
        body.insert(body.end(), data.begin(), data.end());
        if (data.size() & 1)
            body.push_back(0);   // pad byte
    }
    // A size above 16 adds zero bytes after the known fields, and the chunk declares the larger
    // size.
    void Fmt(std::uint16_t channels, std::uint32_t rate = 44100, std::uint16_t bits = 16, std::size_t size = 16)
    {
        WavBuilder f;
        f.U16(1); f.U16(channels); f.U32(rate); f.U32(rate * channels * bits / 8);
        f.U16(std::uint16_t(channels * bits / 8)); f.U16(bits);
        f.body.resize(size, 0);
        Chunk("fmt ", f.body);
    }
    // A nonzero declared replaces the true byte count in the chunk header, while the samples
    // written stay the same. No pad is needed, as 16-bit samples always give an even size.
    void Data(const std::vector<std::int16_t>& samples, std::uint32_t declared = 0)
    {
        WavBuilder d;
        for (auto s : samples)
            d.U16(static_cast<std::uint16_t>(s));
        Id("data");
        U32(declared ? declared : static_cast<std::uint32_t>(d.body.size()));
        body.insert(body.end(), d.body.begin(), d.body.end());
    }
    std::vector<std::uint8_t> File() const
    {
        WavBuilder w;
        // The RIFF size counts the form type as well as the chunks, hence the 4.
        w.Id("RIFF"); w.U32(static_cast<std::uint32_t>(body.size() + 4)); w.Id("WAVE");
        w.body.insert(w.body.end(), body.begin(), body.end());
        return w.body;
    }
};

tSoundObject Load(const std::vector<std::uint8_t>& bytes)
{
    tMemoryStream stream(bytes);
    tSoundObject sound;
    WavFile::ReadWav(stream, sound);
    return sound;
}

}  // namespace

TEST(WavFile, CorpusLoadsOrIsRefused)
{
    // A refused case expects zero channels, so it also checks that ReadWav leaves no partial
    // result behind.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        bool valid;
        std::size_t channels;
        std::vector<std::int16_t> firstChannel;
    };
    std::vector<Case> cases;
    {
        WavBuilder b; b.Fmt(1, 22050); b.Data({1, 2});
        cases.push_back({"22050 Hz", b.File(), false, 0, {}});
    }
    {
        WavBuilder b; b.Fmt(1, 44100, 8); b.Data({1, 2});
        cases.push_back({"8-bit", b.File(), false, 0, {}});
    }
    {
        // The second LIST lies between fmt and data, so the search for each of the two has a
        // foreign chunk to step over.
        WavBuilder b; b.Chunk("LIST", {1, 2, 3, 4}); b.Fmt(1); b.Chunk("LIST", {9, 9}); b.Data({5, -6, 7});
        cases.push_back({"LIST before and after fmt", b.File(), true, 1, {5, -6, 7}});
    }
    {
        WavBuilder b; b.Fmt(1, 44100, 16, 18); b.Data({100, -100});
        cases.push_back({"18-byte fmt", b.File(), true, 1, {100, -100}});
    }
    {
        // Six samples in three channels are two frames, 1 2 3 and 4 5 6, so the first channel gets
        // 1 and 4.
        WavBuilder b; b.Fmt(3); b.Data({1, 2, 3, 4, 5, 6});
        cases.push_back({"three channels", b.File(), true, 3, {1, 4}});
    }
    {
        // If the pad were not skipped, the next chunk header would be read one byte too early and
        // "fmt " would not be found.
        WavBuilder b; b.Chunk("odd ", {1, 2, 3}); b.Fmt(2); b.Data({10, 20, 30, 40});
        cases.push_back({"odd chunk with pad", b.File(), true, 2, {10, 30}});
    }
    {
        // 4000 bytes are declared but 6 are there, so the reader must settle for three frames.
        WavBuilder b; b.Fmt(1); b.Data({1, 2, 3}, 4000);
        cases.push_back({"data size beyond the file", b.File(), true, 1, {1, 2, 3}});
    }
    {
        WavBuilder b; b.Fmt(0); b.Data({1, 2});
        cases.push_back({"no channels", b.File(), false, 0, {}});
    }
    {
        // 18 samples make two whole frames of nine, which leaves the channel count as the only
        // reason to refuse.
        WavBuilder b; b.Fmt(9); b.Data(std::vector<std::int16_t>(18, 1));
        cases.push_back({"nine channels", b.File(), false, 0, {}});
    }
    {
        WavBuilder b; b.Data({1, 2});
        cases.push_back({"no fmt", b.File(), false, 0, {}});
    }
    cases.push_back({"not RIFF", {'J', 'U', 'N', 'K', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0, {}});
    for (const auto& c : cases) {
        const tSoundObject sound = Load(c.file);
        EXPECT_EQ(sound.valid, c.valid) << c.what;
        // Must be an ASSERT: it ends the test before channels[0] is indexed on a sound with no
        // channels.
        ASSERT_EQ(sound.channels.size(), c.channels) << c.what;
        if (c.channels > 0) {
            EXPECT_EQ(sound.channels[0], c.firstChannel) << c.what;
        }
    }
}

TEST(WavFile, HeaderWithTinySizeDoesNotLoop)
{
    // A foreign chunk before RIFF whose size is below 4 must end the search.
    const std::vector<std::uint8_t> bytes = {'J', 'U', 'N', 'K', 2, 0, 0, 0, 'x', 'x', 'x', 'x', 'R', 'I'};
    EXPECT_FALSE(Load(bytes).valid);
}

TEST(WavFile, FloatStreamIsLimitedAndRounded)
{
    // The limits give 32767 and -32767, so -32768 does not occur. 0.5 scales to 16383.5 and rounds
    // to the even 16384; -0.25 scales to -8191.75 and rounds to -8192.
    const std::vector<float> values = {0.5f, 2.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), -0.25f};
    tMemoryStream stream;
    for (float v : values)
        stream.Write(&v, sizeof v);   // the machine is little-endian like the stream
    stream.Seek(0, tSeekOrigin::soBeginning);
    tSoundObject sound;
    WavFile::ReadFloatStream(stream, sound);
    ASSERT_TRUE(sound.valid);
    EXPECT_EQ(sound.channels[0], (std::vector<std::int16_t>{16384, 32767, -32767, 0, -8192}));
}

TEST(WavFile, WrittenFileReadsBack)
{
    tSoundObject sound;
    // Both ends of the 16-bit range are here, to show that the casts to unsigned and back keep the
    // sign.
    sound.channels = {{1, -2, 32767}, {-32768, 5, 6}};
    tMemoryStream stream;
    ASSERT_TRUE(WavFile::WriteWav(stream, sound));
    // 44 bytes of headers, then two channels of three samples at two bytes each.
    EXPECT_EQ(stream.Size(), 44 + 12);
    // Writing leaves the position at the end, where ReadWav would find no header.
    stream.Seek(0, tSeekOrigin::soBeginning);
    tSoundObject back;
    WavFile::ReadWav(stream, back);
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.channels, sound.channels);
}
