/*
 * Turns the raw bytes of a language file into numbered texts. The reader cuts one line at a time
 * off the front of its view, splits it at the first '=' and has the key converted;
 * ParseLanguageText runs it to the end and copies out the entries whose key is valid. Lines handed
 * out are views, so the bytes must outlive both the reader and its lines.
 */
#include "shell/langfile.h"

#include <fstream>
#include <iterator>

namespace LangFile {

namespace {

int DigitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The next line of rest, without its end; rest moves past the end.
std::string_view TakeLine(std::string_view& rest)
{
    const std::size_t end = rest.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        const std::string_view line = rest;
        rest = {};
        return line;
    }
    const std::string_view line = rest.substr(0, end);
    std::size_t skip = end + 1;
    // CR LF counts as one end: in "1=a\r\n2=b" end is 3 and skip becomes 5, so rest goes on at
    // "2=b".
    if (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n')
        skip = end + 2;
    rest.remove_prefix(skip);
    return line;
}

}  // namespace

// Writes id only on success. "-$1F" gives 1 * 16 + 15 = 31, then -31.
bool ParseLanguageKey(std::string_view key, std::int32_t& id)
{
    std::size_t i = 0;
    while (i < key.size() && (key[i] == ' ' || key[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < key.size() && (key[i] == '+' || key[i] == '-')) {
        negative = key[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < key.size() && key[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < key.size() && key[i] == '0' && (key[i + 1] == 'x' || key[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A blank key, a lone sign or a bare prefix such as "$" has no digits and is refused.
    if (i == key.size())
        return false;
    // One more than the largest magnitude, so that -2147483648 fits.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t value = 0;
    for (; i < key.size(); ++i) {
        const int digit = DigitValue(key[i], hex);
        if (digit < 0)
            return false;
        value = value * (hex ? 16 : 10) + digit;
        // Stopping inside the loop keeps value small enough that the next multiplication cannot
        // overflow 64 bits, however long the key.
        if (value > kLimit)
            return false;
    }
    if (negative)
        value = -value;
    // Only the positive side is cut here: 2147483648 passes the loop but does not fit, while its
    // negative does.
    if (value >= kLimit)
        return false;
    id = static_cast<std::int32_t>(value);
    return true;
}

bool tLangLineReader::Next(tLangLine& line)
{
    while (!m_done) {
        if (m_rest.empty()) {
            m_done = true;
            break;
        }
        const std::string_view text = TakeLine(m_rest);
        if (text.empty() || text.front() == ';')
            continue;
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        line.Id = 0;
        line.KeyValid = ParseLanguageKey(text.substr(0, equals), line.Id);
        if (!line.KeyValid)
            line.Id = 0;
        line.Text = text.substr(equals + 1);
        // An entry with a bad key is returned too, so callers must test KeyValid.
        return true;
    }
    return false;
}

std::vector<tLangEntry> ParseLanguageText(std::string_view bytes)
{
    std::vector<tLangEntry> entries;
    tLangLineReader reader(bytes);
    tLangLine line;
    while (reader.Next(line))
        if (line.KeyValid)
            entries.push_back({line.Id, std::string(line.Text)});
    return entries;
}

bool ReadLanguageFile(const std::string& path, std::string& bytes)
{
    // Binary mode keeps the line ends as stored; TakeLine sorts them out.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace LangFile
