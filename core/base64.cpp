/*
 * Converts bytes to Base64 text with CR LF line breaks and back. The string and stream functions
 * are thin wrappers around Base64Encode and Base64Decode, which work on byte spans. Decoding is
 * lenient: it reports no bad input, and characters outside the alphabet count as zero bits.
 */
#include "core/base64.h"

#include <algorithm>
#include <array>

#include "core/streams.h"

namespace OSCommon {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Length of a full output line with its CR LF, the period at which breaks recur in the output.
constexpr int kLineWithBreak = kBase64LineLength + 2;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable()
{
    // '=' maps to 0 too, so padding adds no bits when a group is put together.
    std::array<std::uint8_t, 256> table{};   // outside the alphabet: 0
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}
constexpr std::array<std::uint8_t, 256> kDecode = MakeDecodeTable();

bool IsLineBreak(std::uint8_t c)
{
    return c == '\r' || c == '\n';
}

std::span<const std::uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}   // namespace

std::vector<std::uint8_t> Base64Encode(std::span<const std::uint8_t> bytes)
{
    const std::size_t n = bytes.size();
    if (n == 0)
        return {};
    // Rounds up to whole groups: 4 bytes give 4 * (6 / 3) = 8 characters. The early return for
    // empty input keeps chars - 1 below from wrapping.
    const std::size_t chars = 4 * ((n + 2) / 3);
    std::vector<std::uint8_t> out;
    out.reserve(chars + 2 * ((chars - 1) / kBase64LineLength));

    for (std::size_t i = 0; i < n; i += 3) {
        const std::size_t take = std::min<std::size_t>(3, n - i);
        const std::uint32_t b1 = bytes[i];
        const std::uint32_t b2 = take > 1 ? bytes[i + 1] : 0;
        const std::uint32_t b3 = take > 2 ? bytes[i + 2] : 0;
        out.push_back(kAlphabet[b1 >> 2]);
        out.push_back(kAlphabet[((b1 & 0x03) << 4) | (b2 >> 4)]);
        out.push_back(take > 1 ? kAlphabet[((b2 & 0x0F) << 2) | (b3 >> 6)] : '=');
        out.push_back(take > 2 ? kAlphabet[b3 & 0x3F] : '=');
        // The size includes earlier breaks, hence the modulo by the longer line. It is tested only
        // after whole groups, so kBase64LineLength must be a multiple of 4 for lines of exactly
        // that length. No break follows the last group.
        if (out.size() % kLineWithBreak == kBase64LineLength && i + 3 < n) {
            out.push_back('\r');
            out.push_back('\n');
        }
    }
    return out;
}

std::string EncodeBase64Bytes(std::span<const std::uint8_t> bytes)
{
    const std::vector<std::uint8_t> encoded = Base64Encode(bytes);
    return std::string(encoded.begin(), encoded.end());
}

std::string EncodeStringBase64(std::string_view text)
{
    return EncodeBase64Bytes(AsBytes(text));
}

std::string EncodeStreamBase64(tStream& stream)
{
    return EncodeBase64Bytes(stream.ReadRemaining());
}

std::vector<std::uint8_t> Base64Decode(std::span<const std::uint8_t> encoded)
{
    // Groups are taken up to the real end: rounding the length down to a
    // multiple of 4 with the line breaks counted would drop the last group
    // after an odd number of breaks.
    const std::size_t end = encoded.size();
    std::vector<std::uint8_t> out;
    out.reserve(end / 4 * 3);
    std::size_t pos = 0;
    std::size_t cut = 0;   // padding of the last group decoded
    // One to three characters left over at the end are ignored.
    while (end - pos >= 4) {
        const std::uint8_t* g = encoded.data() + pos;
        const std::uint32_t v = static_cast<std::uint32_t>(kDecode[g[0]]) << 18
                              | static_cast<std::uint32_t>(kDecode[g[1]]) << 12
                              | static_cast<std::uint32_t>(kDecode[g[2]]) << 6
                              | static_cast<std::uint32_t>(kDecode[g[3]]);
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
        // Each group overwrites the count, so only the padding of the last one shortens the
        // result. "TQ==" gives v = 0x4D0000, three bytes of which two are cut, leaving "M".
        cut = g[2] == '=' && g[3] == '=' ? 2 : (g[3] == '=' ? 1 : 0);
        pos += 4;
        // Breaks are skipped only between groups; one inside a group would be decoded as zero
        // bits.
        while (pos < end && IsLineBreak(encoded[pos]))
            ++pos;
    }
    // cut is nonzero only after a group has added three bytes, so the subtraction cannot wrap.
    out.resize(out.size() - cut);
    return out;
}

std::vector<std::uint8_t> DecodeBase64Text(std::string_view text)
{
    return Base64Decode(AsBytes(text));
}

bool DecodeBase64ToStream(tStream& stream, std::string_view text)
{
    const std::vector<std::uint8_t> bytes = DecodeBase64Text(text);
    // Text that decodes to nothing counts as success, and the stream is not touched.
    if (bytes.empty())
        return true;
    return stream.Write(bytes.data(), bytes.size()) == bytes.size();
}

}   // namespace OSCommon
