/*
 * Checks the 32-bit MurmurHash3 against known results, for a buffer and for a stream. The buffer
 * function is tested first with fixed vectors and a combined check value, and then serves as the
 * yardstick for the stream function. The stream tests also cover rewinding, where the stream
 * stands afterwards and what is reported when it ends early.
 */
#include "core/murmurhash.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/streams.h"

namespace {

// Sets the result to 0 first and returns it, so that the buffer function can be used inside an
// expression.
std::uint32_t Hash(std::string_view bytes, std::uint32_t seed)
{
    std::uint32_t h = 0;
    MurmurHash::MurmurHash3Buffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()), seed, h);
    return h;
}

}   // namespace

TEST(MurmurHash3, PublishedVectors)
{
    using namespace std::string_literals;
    struct Case { std::string data; std::uint32_t seed; std::uint32_t hash; };
    // The hash works in blocks of 4 bytes, so lengths 1 to 3 test the remainder alone and length 4
    // a single full block. The entries made of zero bytes need the s suffix: without it the text
    // would end at its first zero and be empty.
    const Case cases[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7},
        {"", 0xFFFFFFFF, 0x81F16F39},
        {"\xFF\xFF\xFF\xFF", 0, 0x76293B50},
        {"\x21\x43\x65\x87", 0, 0xF55B516B},
        {"\x21\x43\x65\x87", 0x5082EDEE, 0x2362F9DE},
        {"\x21\x43\x65", 0, 0x7E4A8634},
        {"\x21\x43", 0, 0xA0F7B07A},
        {"\x21", 0, 0x72661CF4},
        {"\0\0\0\0"s, 0, 0x2362F9DE},
        {"\0\0\0"s, 0, 0x85F0B427},
        {"\0\0"s, 0, 0x30F4C306},
        {"\0"s, 0, 0x514E28B7},
        {"aaaa", 0x9747B28C, 0x5A97808A},
        {"abc", 0x9747B28C, 0xC84A62DD},
        {"Hello, world!", 0x9747B28C, 0x24884CBA},
        {"The quick brown fox jumps over the lazy dog", 0x9747B28C, 0x2FA826CD},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hash(c.data, c.seed), c.hash) << "length " << c.data.size() << " seed " << c.seed;
}

TEST(MurmurHash3, SMHasherVerificationValue)
{
    // Keys {}, {0}, {0,1}, ... hashed with seed 256 - length; then the hash of
    // all 256 results: the check value the reference test suite publishes.
    std::vector<std::uint8_t> key(256), hashes(256 * 4);
    for (std::uint32_t i = 0; i < 256; ++i) {
        key[i] = static_cast<std::uint8_t>(i);
        std::uint32_t h = 0;
        // The length is i, so the byte just stored at key[i] is not hashed until the next round.
        // The seed runs from 256 down to 1.
        MurmurHash::MurmurHash3Buffer(key.data(), i, 256 - i, h);
        // Stores each result with its lowest byte first, whatever the machine's byte order:
        // 0x11223344 becomes 44 33 22 11.
        for (int b = 0; b < 4; ++b)
            hashes[i * 4 + static_cast<std::uint32_t>(b)] = static_cast<std::uint8_t>(h >> (8 * b));
    }
    std::uint32_t verification = 0;
    MurmurHash::MurmurHash3Buffer(hashes.data(), 1024, 0, verification);
    EXPECT_EQ(verification, 0xB0F57EE3u);
}

TEST(MurmurHash3, StreamRewindsAndMatchesBuffer)
{
    std::vector<std::uint8_t> bytes(200000);
    // A pattern of 7, 38, 69 and so on, cut to a byte, so that blocks read in the wrong order
    // change the hash.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    tMemoryStream stream(bytes);

    // Covers nothing, less than a block, a length with one byte left over (70001 = 4 * 17500 + 1)
    // and the whole stream.
    for (const std::uint64_t count : {0ull, 3ull, 70001ull, 200000ull}) {
        stream.Seek(0, tSeekOrigin::soEnd);   // positioned at its end: hashed from the start all the same
        bool complete = false;
        const std::uint32_t fromStream
            = MurmurHash::MurmurHash3Stream(stream, MurmurHash::kStoredSeed, count, &complete);
        std::uint32_t fromBuffer = 0;
        MurmurHash::MurmurHash3Buffer(bytes.data(), static_cast<std::uint32_t>(count), MurmurHash::kStoredSeed,
                                      fromBuffer);
        EXPECT_TRUE(complete);
        EXPECT_EQ(fromStream, fromBuffer) << count;
        // The stream is left just behind the hashed bytes, so a caller can go on reading from
        // there.
        EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(count));
    }
}

TEST(MurmurHash3, StreamShorterThanCountIsReported)
{
    tMemoryStream stream(std::vector<std::uint8_t>{1, 2, 3});
    // Starts as true to show that the function really writes the flag.
    bool complete = true;
    const std::uint32_t h = MurmurHash::MurmurHash3Stream(stream, 0, 10, &complete);
    EXPECT_FALSE(complete);
    // The result is the hash of the 3 bytes that were there, as if 3 had been asked for.
    EXPECT_EQ(h, Hash("\x01\x02\x03", 0));
}
