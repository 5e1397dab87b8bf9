#pragma once

// Legacy 8-bit text to UTF-8: the single-byte tables of the Windows code
// pages that older files were written in, and glibc iconv for the East-Asian
// multi-byte sets. No state; any thread.

#include <array>
#include <string>
#include <string_view>

namespace OSCommon {

enum class LegacyTable {
    Cp1250,         // Central European
    Cp1252,         // Western
    Cp1253,         // Greek
    Cp1255,         // Hebrew
    Koi8rLetters,   // Cyrillic: the KOI8-R letters 0xC0..0xFE only
};

// The character of byte b (0x80..0xFF) in the table; 0 when it has none.
char16_t LegacyTableChar(LegacyTable table, unsigned char b);

// Maps each byte on its own: 0x01..0x7F stay, higher bytes go through the
// table, zero bytes and bytes without a character produce nothing.
std::string LegacyTableToUTF8(std::string_view text, LegacyTable table);

// Runs the text through iconv from charset (an iconv name such as
// "SHIFT_JIS"). Bytes the converter rejects are copied through one at a time
// and conversion goes on after them; zero bytes produce nothing. When the
// converter cannot be opened the text comes back unchanged.
std::string IconvToUTF8(std::string_view text, const char* charset);

namespace CodePageData {
// Generated from iconv by tools/gen_codepages.py; entry i is byte 0x80 + i.
extern const std::array<char16_t, 128> kCp1250;
extern const std::array<char16_t, 128> kCp1252;
extern const std::array<char16_t, 128> kCp1253;
extern const std::array<char16_t, 128> kCp1255;
extern const std::array<char16_t, 128> kKoi8rLetters;
}   // namespace CodePageData

}   // namespace OSCommon
