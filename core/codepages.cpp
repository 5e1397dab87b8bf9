#include "core/codepages.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include <iconv.h>

namespace OSCommon {

namespace {

const std::array<char16_t, 128>& TableData(LegacyTable table)
{
    switch (table) {
    case LegacyTable::Cp1250: return CodePageData::kCp1250;
    case LegacyTable::Cp1253: return CodePageData::kCp1253;
    case LegacyTable::Cp1255: return CodePageData::kCp1255;
    case LegacyTable::Koi8rLetters: return CodePageData::kKoi8rLetters;
    case LegacyTable::Cp1252: break;
    }
    return CodePageData::kCp1252;
}

// Every table character lies in the Basic Multilingual Plane: 1 to 3 bytes.
void AppendUTF8(std::string& out, char16_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvPtr = std::unique_ptr<void, IconvCloser>;

constexpr std::size_t kIconvFailed = static_cast<std::size_t>(-1);

// Output buffer that iconv writes into and that grows on E2BIG.
class IconvOutput {
public:
    explicit IconvOutput(std::size_t capacity) : m_buffer(std::max<std::size_t>(capacity, 16), '\0') {}

    // One iconv call writing at the end; in and inLeft may be null (flush).
    std::size_t Convert(iconv_t cd, char** in, std::size_t* inLeft)
    {
        for (;;) {
            char* out = m_buffer.data() + m_used;
            std::size_t outLeft = m_buffer.size() - m_used;
            const std::size_t result = iconv(cd, in, inLeft, &out, &outLeft);
            m_used = m_buffer.size() - outLeft;
            if (result != kIconvFailed || errno != E2BIG)
                return result;
            m_buffer.resize(m_buffer.size() * 2);
        }
    }
    void Append(char c)
    {
        if (m_used == m_buffer.size())
            m_buffer.resize(m_buffer.size() * 2);
        m_buffer[m_used++] = c;
    }
    std::string Take()
    {
        m_buffer.resize(m_used);
        return std::move(m_buffer);
    }

private:
    std::string m_buffer;
    std::size_t m_used = 0;
};

}   // namespace

char16_t LegacyTableChar(LegacyTable table, unsigned char b)
{
    if (b < 0x80)
        return 0;
    return TableData(table)[b - 0x80];
}

std::string LegacyTableToUTF8(std::string_view text, LegacyTable table)
{
    const auto& data = TableData(table);
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0)
            continue;
        if (b < 0x80) {
            out += ch;
            continue;
        }
        const char16_t c = data[b - 0x80];
        if (c != 0)
            AppendUTF8(out, c);
    }
    return out;
}

std::string IconvToUTF8(std::string_view text, const char* charset)
{
    const iconv_t raw = iconv_open("UTF-8", charset);
    if (raw == reinterpret_cast<iconv_t>(-1))
        return std::string(text);
    const IconvPtr cd(raw);

    std::string input(text);   // iconv wants a non-const input pointer
    char* in = input.data();
    std::size_t inLeft = input.size();
    IconvOutput output(input.size() * 2);
    while (inLeft > 0) {
        if (output.Convert(raw, &in, &inLeft) != kIconvFailed)
            break;
        // Rejected or incomplete sequence: emit what the converter holds
        // back, then pass the byte through and go on after it.
        output.Convert(raw, nullptr, nullptr);
        output.Append(*in);
        ++in;
        --inLeft;
    }
    output.Convert(raw, nullptr, nullptr);
    std::string result = output.Take();
    // Fixed legacy fields are zero-padded; a NUL inside a text helps nobody.
    result.erase(std::remove(result.begin(), result.end(), '\0'), result.end());
    return result;
}

}   // namespace OSCommon
