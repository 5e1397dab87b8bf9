/*
 * Compares the CRC-32 routines with the published check value and with zlib, first on buffers,
 * then over two chained ranges and finally on files. Two forms of the value occur: the buffer
 * routine gives the standard one, and FileCRC32 gives its complement. Random data comes from fixed
 * seeds, so a failing run can be repeated.
 */
#include "core/crc32.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/tests/temp_folder.h"

namespace {

std::string WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // The text is passed as pointer and length, so zero bytes inside the data are written too.
    WriteText(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    return path;
}

std::vector<std::uint8_t> RandomBytes(std::size_t count, std::uint32_t seed)
{
    std::mt19937 gen(seed);   // the output of mt19937 itself is fixed by the standard
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(gen());
    return bytes;
}

}   // namespace

TEST(CRC32, CheckValue)
{
    EXPECT_EQ(Progress::CRC32Buffer("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Progress::CRC32Buffer("", 0), 0u);
}

TEST(CRC32, MatchesZlibOnRandomBuffers)
{
    // The sizes run from a single byte through both sides of 256 to a large buffer.
    for (const std::size_t size : {1u, 3u, 255u, 256u, 4097u, 100000u}) {
        const auto bytes = RandomBytes(size, static_cast<std::uint32_t>(size));
        const auto expected = static_cast<std::uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(size)));
        EXPECT_EQ(Progress::CRC32Buffer(bytes.data(), size), expected) << size;
    }
}

TEST(CRC32, UpdateContinuesOverASecondRange)
{
    // Result headers chain the item bytes onto the finished header check.
    const auto bytes = RandomBytes(1000, 7);
    std::uint32_t reg = Progress::CRC32Buffer(bytes.data(), 362);
    // A range of length zero must leave the register as it was.
    Progress::CRC32Update(bytes.data() + 362, reg, 0);
    EXPECT_EQ(reg, Progress::CRC32Buffer(bytes.data(), 362));
    Progress::CRC32Update(bytes.data() + 362, reg, 638);
    // zlib inverts the register on entry and again on return. Passing the complement and inverting
    // the result cancels both, which leaves the plain register step over the last 638 of the 1000
    // bytes.
    const auto zlibStep = static_cast<std::uint32_t>(
        crc32(Progress::CRC32Buffer(bytes.data(), 362) ^ 0xFFFFFFFFu, bytes.data() + 362, 638)) ^ 0xFFFFFFFFu;
    EXPECT_EQ(reg, zlibStep);
}

TEST(FileCRC32, IsComplementOfStandardValue)
{
    const TempFolder dir("crc32");
    const auto bytes = RandomBytes(300000, 11);   // more than one read piece
    struct Case { const char* name; std::vector<std::uint8_t> data; };
    const Case cases[] = {{"empty.da6", {}}, {"small.da6", {'1', '2', '3', '4', '5', '6', '7', '8', '9'}},
                          {"large.da6", bytes}};
    for (const auto& c : cases) {
        const std::string path = WriteBytes(dir.Path(c.name), c.data);
        std::uint32_t value = 0;
        ASSERT_TRUE(Progress::FileCRC32(path, value)) << c.name;
        // For the nine digits the standard value is 0xCBF43926, so the file routine gives
        // 0x340BC6D9; for the empty file it gives 0xFFFFFFFF.
        EXPECT_EQ(value, ~Progress::CRC32Buffer(c.data.data(), c.data.size())) << c.name;

        std::uint32_t reg = Progress::kCRC32Preset;
        // Size and error start with wrong values, so the call has to set both.
        std::int64_t size = -1;
        int error = 1;
        Progress::CRC32OfFileData(path, reg, size, error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(size, static_cast<std::int64_t>(c.data.size()));
        // Started from the preset, this routine ends on the standard value, not on the complement
        // that FileCRC32 returns.
        EXPECT_EQ(reg, Progress::CRC32Buffer(c.data.data(), c.data.size()));
    }
}

TEST(FileCRC32, MissingFileIsReported)
{
    const TempFolder dir("crc32");
    std::uint32_t value = 123;
    EXPECT_FALSE(Progress::FileCRC32(dir.Path("missing.da6"), value));
    // An arbitrary start value shows that a failed read leaves the register untouched.
    std::uint32_t reg = 5;
    std::int64_t size = 0;
    int error = 0;
    Progress::CRC32OfFileData(dir.Path("missing.da6"), reg, size, error);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(reg, 5u);
}
