#pragma once

// The language file: UTF-8 text, one "id=text" entry a line. The reader only
// splits lines and converts keys; what an id means is the assignment tables'
// business. Any thread (it touches nothing shared).
//
//   - lines end at CR, LF or CR LF; a last line without an end counts;
//   - a line is an entry when it is not empty, does not start with ';' and
//     holds '='; the key is what stands before the first '=', the text is the
//     rest, verbatim (blanks, further '=' and all);
//   - the key is a signed 32-bit number: blanks or tabs in front, a sign, "$"
//     or "0x" for hexadecimal, nothing after the digits;
//   - no byte-order mark is recognised: it spoils the first line's key.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace LangFile {

// The key as a number; false when it is not a whole signed 32-bit number
// in the form above.
bool ParseLanguageKey(std::string_view key, std::int32_t& id);

// One entry line: the key's number (0 when the key does not convert, then
// KeyValid is false) and the text.
struct tLangLine {
    bool KeyValid = false;
    std::int32_t Id = 0;
    std::string_view Text;
};

// Walks the entry lines of a file's bytes in order; lines that are no entry
// are passed over. The views point into the bytes given.
class tLangLineReader {
public:
    explicit tLangLineReader(std::string_view bytes) : m_rest(bytes) {}
    // The next entry line; false at the end.
    bool Next(tLangLine& line);

private:
    std::string_view m_rest;
    bool m_done = false;
};

struct tLangEntry {
    std::int32_t Id = 0;
    std::string Text;
    bool operator==(const tLangEntry&) const = default;
};

// Every entry with a valid key, in file order.
std::vector<tLangEntry> ParseLanguageText(std::string_view bytes);

// The whole file as bytes; false when it cannot be opened or read.
bool ReadLanguageFile(const std::string& path, std::string& bytes);

}  // namespace LangFile
