/*
 * Hashes bytes from memory or from a stream. Both entry points feed the same Hasher, the stream
 * one in pieces of 64 KiB, so equal bytes and seed give equal results. Add collects four bytes
 * into a word and mixes it into the state; Finish adds the leftover bytes and the length.
 */
#include "core/murmurhash.h"

#include <vector>

#include "core/streams.h"

namespace MurmurHash {

namespace {

constexpr std::uint32_t c1 = 0xCC9E2D51u;
constexpr std::uint32_t c2 = 0x1B873593u;

// r has to be 1 to 31, as a shift by 32 is undefined.
constexpr std::uint32_t Rotl(std::uint32_t x, int r)
{
    return (x << r) | (x >> (32 - r));
}

constexpr std::uint32_t MixKey(std::uint32_t k)
{
    k *= c1;
    k = Rotl(k, 15);
    return k * c2;
}

// Running state, so a stream can be hashed piece by piece; the result does
// not depend on how the input is split.
class Hasher {
public:
    explicit Hasher(std::uint32_t seed) : m_h(seed) {}

    void Add(const std::uint8_t* bytes, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            // The first byte goes lowest, whatever the machine's byte order: 01 02 03 04 gives
            // 0x04030201.
            m_tail |= static_cast<std::uint32_t>(bytes[i]) << (8 * m_tailCount);
            if (++m_tailCount == 4) {
                m_h ^= MixKey(m_tail);
                m_h = Rotl(m_h, 13);
                m_h = m_h * 5 + 0xE6546B64u;
                m_tail = 0;
                m_tailCount = 0;
            }
        }
        m_length += static_cast<std::uint32_t>(count);   // modulo 2^32, as published
    }

    std::uint32_t Finish() const
    {
        std::uint32_t h = m_h;
        if (m_tailCount > 0)
            h ^= MixKey(m_tail);
        // A leftover of zero bytes mixes to 0, so only the length tells one zero byte from two.
        h ^= m_length;
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        return h;
    }

private:
    std::uint32_t m_h;
    std::uint32_t m_tail = 0;
    int m_tailCount = 0;   // 0..3 bytes waiting in m_tail
    std::uint32_t m_length = 0;
};

}   // namespace

void MurmurHash3Buffer(const void* data, std::uint32_t length, std::uint32_t seed, std::uint32_t& hash)
{
    Hasher hasher(seed);
    // With length 0 the pointer is not read and may be null.
    if (length > 0)
        hasher.Add(static_cast<const std::uint8_t*>(data), length);
    hash = hasher.Finish();
}

std::uint32_t MurmurHash3Stream(tStream& stream, std::uint32_t seed, std::uint64_t count, bool* complete)
{
    Hasher hasher(seed);
    bool whole = stream.Seek(0, tSeekOrigin::soBeginning) == 0;
    std::vector<std::uint8_t> piece(64 * 1024);
    // After a failed rewind nothing is read: the result is the hash of empty input and complete
    // becomes false.
    std::uint64_t left = whole ? count : 0;
    while (left > 0) {
        const std::size_t want = left < piece.size() ? static_cast<std::size_t>(left) : piece.size();
        const std::size_t got = stream.Read(piece.data(), want);
        hasher.Add(piece.data(), got);
        left -= got;
        if (got < want) {
            whole = false;
            break;
        }
    }
    if (complete != nullptr)
        *complete = whole;
    return hasher.Finish();
}

}   // namespace MurmurHash
