/*
 * Checks the base64 encoder and decoder on known pairs, on the line breaks the encoder inserts,
 * and on incomplete input. Generated bytes of many lengths are sent through both directions, and
 * the stream forms are checked to start at the current position and not at the beginning.
 */
#include "core/base64.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/streams.h"

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Deterministic filler covering every byte value.
std::vector<std::uint8_t> Pattern(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    // A linear congruential generator with a fixed seed. The unsigned product wraps by definition,
    // so the bytes are the same on each run; they come from bits 16 to 23 because the low bits of
    // such a generator repeat quickly.
    std::uint32_t x = 12345;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return bytes;
}

std::string WithoutCR(const std::string& text)
{
    std::string out;
    for (const char c : text)
        if (c != '\r')
            out += c;
    return out;
}

}   // namespace

TEST(Base64, Rfc4648Vectors)
{
    struct Case { const char* plain; const char* encoded; };
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OSCommon::EncodeStringBase64(c.plain), c.encoded);
        EXPECT_EQ(OSCommon::DecodeBase64Text(c.encoded), Bytes(c.plain)) << c.encoded;
    }
    EXPECT_EQ(OSCommon::EncodeBase64Bytes(std::vector<std::uint8_t>{0x00}), "AA==");
    // These two bytes reach the last two characters of the alphabet: the bits 111110 111111
    // 1111(00) are 62, 63 and 60, giving "+", "/" and "8".
    EXPECT_EQ(OSCommon::EncodeBase64Bytes(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8=");
}

TEST(Base64, WrapsAt76ColumnsWithCrLf)
{
    struct Case { std::size_t bytes; std::vector<std::size_t> lines; };
    // A line of 76 characters holds 57 bytes (57 / 3 * 4). Exactly 57 bytes give one line with no
    // break after it; a trailing break would show up as an extra line of length 0.
    const Case cases[] = {
        {57, {76}}, {58, {76, 4}}, {114, {76, 76}}, {115, {76, 76, 4}}, {1, {4}},
    };
    for (const auto& c : cases) {
        const std::string text = OSCommon::EncodeBase64Bytes(Pattern(c.bytes));
        std::vector<std::size_t> lines;
        std::size_t begin = 0;
        for (std::size_t brk; (brk = text.find("\r\n", begin)) != std::string::npos; begin = brk + 2)
            lines.push_back(brk - begin);
        lines.push_back(text.size() - begin);
        EXPECT_EQ(lines, c.lines) << c.bytes << " bytes";
        EXPECT_EQ(text.find_first_of("\r\n", begin), std::string::npos);
    }
}

TEST(Base64, DecodesEveryLengthBackWithCrLfOrBareLf)
{
    // XML readers turn CR LF into LF, so both forms come back to the decoder.
    for (std::size_t n = 0; n <= 400; ++n) {
        const std::vector<std::uint8_t> bytes = Pattern(n);
        const std::string text = OSCommon::EncodeBase64Bytes(bytes);
        ASSERT_EQ(OSCommon::DecodeBase64Text(text), bytes) << n << " bytes";
        ASSERT_EQ(OSCommon::DecodeBase64Text(WithoutCR(text)), bytes) << n << " bytes, LF only";
    }
}

TEST(Base64, DecoderIgnoresIncompleteLastGroup)
{
    struct Case { std::string encoded; std::string plain; };
    // Only whole groups of four characters are decoded. In "QUJDRA" the group "QUJD" gives "ABC"
    // and the left-over "RA" is dropped, although its bits would hold a "D"; one "=" makes three
    // characters, which is still too few.
    const Case cases[] = {
        {"QQ", ""},
        {"QUJDRA", "ABC"},
        {"QUJD\r\nQUJD\r\n", "ABCABC"},
        {"QUJDRA=", "ABC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSCommon::DecodeBase64Text(c.encoded), Bytes(c.plain)) << c.encoded;
}

TEST(Base64, StreamFormsUseTheStreamPosition)
{
    tMemoryStream source(Bytes("skip:payload"));
    source.Seek(5, tSeekOrigin::soBeginning);
    EXPECT_EQ(OSCommon::EncodeStreamBase64(source), OSCommon::EncodeStringBase64("payload"));

    tMemoryStream target(Bytes("[--]"));
    // Writing starts on the first dash and replaces exactly two bytes, so both brackets survive
    // and the position ends at 1 + 2 = 3.
    target.Seek(1, tSeekOrigin::soBeginning);
    EXPECT_TRUE(OSCommon::DecodeBase64ToStream(target, "eHk="));   // "xy"
    EXPECT_EQ(target.Bytes(), Bytes("[xy]"));
    EXPECT_EQ(target.Position(), 3);
}
