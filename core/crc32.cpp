#include "core/crc32.h"

#include <array>
#include <vector>

#include "core/streams.h"

namespace Progress {

namespace {

// Slice-by-8: table 0 is the byte-wise table; table t gives the register
// change of a byte followed by t zero bytes, so eight bytes take one step.
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeTables()
{
    std::array<std::array<std::uint32_t, 256>, 8> tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (c >> 1) ^ kCRC32Polynomial : c >> 1;
        tables[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i)
        for (int t = 1; t < 8; ++t)
            tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFFu];
    return tables;
}

constexpr auto kTables = MakeTables();

}   // namespace

void CRC32Update(const void* buffer, std::uint32_t& reg, std::uint64_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::uint32_t c = reg;
    std::uint64_t i = 0;
    // Results files hold hundreds of thousands of checked entries: eight bytes a step.
    for (; i + 8 <= length; i += 8) {
        const std::uint32_t low = c ^ (static_cast<std::uint32_t>(bytes[i]) | static_cast<std::uint32_t>(bytes[i + 1]) << 8
                                       | static_cast<std::uint32_t>(bytes[i + 2]) << 16
                                       | static_cast<std::uint32_t>(bytes[i + 3]) << 24);
        c = kTables[7][low & 0xFFu] ^ kTables[6][(low >> 8) & 0xFFu] ^ kTables[5][(low >> 16) & 0xFFu]
            ^ kTables[4][low >> 24] ^ kTables[3][bytes[i + 4]] ^ kTables[2][bytes[i + 5]] ^ kTables[1][bytes[i + 6]]
            ^ kTables[0][bytes[i + 7]];
    }
    for (; i < length; ++i)
        c = kTables[0][(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
    reg = c;
}

std::uint32_t CRC32Buffer(const void* buffer, std::uint64_t length)
{
    std::uint32_t reg = kCRC32Preset;
    CRC32Update(buffer, reg, length);
    return reg ^ 0xFFFFFFFFu;
}

void CRC32OfFileData(const std::string& path, std::uint32_t& reg, std::int64_t& size, int& error)
{
    error = 1;
    const auto file = tFileStream::OpenRead(path);
    if (!file)
        return;
    const std::int64_t fileSize = file->Size();
    if (fileSize < 0)
        return;
    // Read in pieces rather than whole: results files of a whole class can be large.
    std::vector<std::uint8_t> piece(256 * 1024);
    std::uint32_t c = reg;
    std::int64_t total = 0;
    while (total < fileSize) {
        const std::size_t got = file->Read(piece.data(), piece.size());
        if (got == 0)
            return;   // the file shrank or failed under us: report it unread
        CRC32Update(piece.data(), c, got);
        total += static_cast<std::int64_t>(got);
    }
    reg = c ^ 0xFFFFFFFFu;
    size = total;
    error = 0;
}

bool FileCRC32(const std::string& path, std::uint32_t& value)
{
    std::uint32_t reg = kCRC32Preset;
    std::int64_t size = 0;
    int error = 0;
    CRC32OfFileData(path, reg, size, error);
    if (error != 0) {
        value = 0;
        return false;
    }
    value = ~reg;
    return true;
}

}   // namespace Progress
