#pragma once

// The compact non-text form of profile documents: the XML text compressed
// with zlib, then enciphered with AES-128-CBC under the installation key.
// Layout: "CXU1", a 16-byte random IV, the cipher text of (u32 text length,
// zlib stream). The first byte is never '<', so readers can tell the forms
// apart. Any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace UserProfile {

inline constexpr std::string_view kCompactMagic = "CXU1";

// keyHex: 32 hexadecimal digits. False when the key is malformed or the
// cipher fails.
bool EncodeCompact(std::string_view text, std::string_view keyHex, std::vector<std::uint8_t>& out);
// False for a foreign or damaged form or a wrong key.
bool DecodeCompact(const std::vector<std::uint8_t>& bytes, std::string_view keyHex, std::string& text);

}  // namespace UserProfile
