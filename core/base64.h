#pragma once

// MIME Base64 (RFC 4648 alphabet, "=" padding, lines of 76 characters
// separated by CR LF, none after the last line), used to carry binary data
// inside XML. No state; any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class tStream;

namespace OSCommon {

constexpr int kBase64LineLength = 76;

// The core coder: encoded characters as bytes.
std::vector<std::uint8_t> Base64Encode(std::span<const std::uint8_t> bytes);
// Encoded text; empty for no bytes.
std::string EncodeBase64Bytes(std::span<const std::uint8_t> bytes);
std::string EncodeStringBase64(std::string_view text);
// Encodes from the stream's position (the caller rewinds it) to its end.
std::string EncodeStreamBase64(tStream& stream);

// The core decoder. It does not validate: CR and LF between groups are
// skipped (not before the first), characters outside the alphabet count as
// 0, and a last group of fewer than 4 characters is ignored. Only the last
// group's padding shortens the result.
std::vector<std::uint8_t> Base64Decode(std::span<const std::uint8_t> encoded);
std::vector<std::uint8_t> DecodeBase64Text(std::string_view text);
// Writes the decoded bytes at the stream's position; true when all were written.
bool DecodeBase64ToStream(tStream& stream, std::string_view text);

}   // namespace OSCommon
