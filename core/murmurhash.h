#pragma once

// MurmurHash3, x86 32-bit variant, as published. Course identifiers and the
// song database's BlobHash column are this hash with kStoredSeed, so neither
// the algorithm nor that seed may change. Any thread; no state.

#include <cstdint>

class tStream;

namespace MurmurHash {

// Seed of every stored hash (course identifiers, song hashes).
constexpr std::uint32_t kStoredSeed = 0xEA2A57E2u;

// hash := MurmurHash3_x86_32 of length bytes at data.
void MurmurHash3Buffer(const void* data, std::uint32_t length, std::uint32_t seed, std::uint32_t& hash);
// Rewinds the stream to 0 and hashes its first count bytes, leaving it after
// the bytes read. Equals MurmurHash3Buffer over the same bytes. When the
// stream ends early, complete (if given) is set false and the hash covers the
// bytes that were there.
std::uint32_t MurmurHash3Stream(tStream& stream, std::uint32_t seed, std::uint64_t count,
                                bool* complete = nullptr);

}   // namespace MurmurHash
