/*
 * Turns the marked lines of a course text into titles, names and lesson texts, and reshapes the
 * parsed form. Parsing is one forward pass: title and description, custom names, then for each
 * area heading its groups and their lessons. The parser's methods share one line index, and each
 * leaves it where the next starts looking. Group names, lesson names and lesson texts are parallel
 * lists per area, so parsing, copying and deleting treat them together. The remaining helpers
 * split raw text into lines and change case by locale.
 */
#include "courses/coursetext.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cctype>
#include <optional>

namespace {

constexpr int kMaxNameCodePoints = 255;

// Space and control characters count as blank. The cast keeps UTF-8 bytes from 0x80 up from
// comparing as negative where char is signed.
bool Below33(char c) { return static_cast<unsigned char>(c) < 33; }

std::string TrimRight(std::string text)
{
    while (!text.empty() && Below33(text.back()))
        text.pop_back();
    return text;
}

std::string Trim(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && Below33(text[start]))
        ++start;
    return TrimRight(std::string(text.substr(start)));
}

// At most count code points of UTF-8 text, never splitting one.
std::string CodePointPrefix(std::string_view text, int count)
{
    std::size_t at = 0;
    for (int n = 0; n < count && at < text.size(); ++n) {
        // Steps over the lead byte, then over continuation bytes of the form 10xxxxxx, so a
        // two-byte accented letter counts as one.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return std::string(text.substr(0, at));
}

// A name after a marker: at most 255 code points, trimmed.
std::string NameAfter(std::string_view line, std::size_t at)
{
    // substr throws for a start past the end, so a short line gives an empty name instead. The cut
    // precedes the trim, so leading blanks use up part of the 255.
    return Trim(CodePointPrefix(at < line.size() ? line.substr(at) : std::string_view{}, kMaxNameCodePoints));
}

std::optional<int> ParseNumber(std::string_view text)
{
    const std::string trimmed = Trim(text);
    // Nine digits at most keep the value within int. Signs fail the digit test below, so a result
    // is never negative.
    if (trimmed.empty() || trimmed.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char c : trimmed) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The number between open and close, with where the text after close
// starts; nullopt when the line has no such pair. number is empty when the
// text between them is no number.
struct tMarked {
    std::optional<int> number;
    std::size_t after;
};
std::optional<tMarked> FindMarked(std::string_view line, std::string_view open, std::string_view close)
{
    const std::size_t start = line.find(open);
    if (start == std::string_view::npos)
        return std::nullopt;
    // Searching behind the opening marker keeps [*] from matching, as its one star cannot serve
    // both markers. For "[-12-] Triads" the closing marker is found at 4, the number is 12 and
    // after is 6.
    const std::size_t end = line.find(close, start + open.size());
    if (end == std::string_view::npos)
        return std::nullopt;
    return tMarked{ParseNumber(line.substr(start + open.size(), end - start - open.size())), end + close.size()};
}

// Keeps references to the caller's lines and text, so it must not outlive them. Line() needs
// AtEnd() to be false, which the loops test first.
class tParser {
public:
    tParser(const std::vector<std::string>& lines, tCourseText& text) : m_lines(lines), m_text(text) {}

    bool Run(std::int32_t& errorGroup, std::int32_t& errorLesson, std::uint8_t& errorArea);

private:
    bool AtEnd() const { return m_index >= m_lines.size(); }
    const std::string& Line() const { return m_lines[m_index]; }
    bool ParseTitle();
    void ParseCustomNames();
    std::optional<int> FindAreaHeading();
    // 1: group read, 0: no more groups in the area, -1: the group was
    // abandoned (go on with the next area), -2: a numbering error.
    int ParseGroup(int area);
    std::string ReadTextUntilMarker();

    const std::vector<std::string>& m_lines;
    tCourseText& m_text;
    std::size_t m_index = 0;
    std::int32_t m_errorGroup = -1;
    std::int32_t m_errorLesson = -1;
};

bool tParser::ParseTitle()
{
    while (!AtEnd() && Line().find(TutorAxsTextParser::kTitleMarker) == std::string::npos)
        ++m_index;
    if (AtEnd())
        return false;
    m_text.Title = NameAfter(Line(), 6);
    // This may step past the last line, which AtEnd covers by comparing with >=.
    m_index += 2;   // the title line and its separator
    std::string description;
    // The separator that ends the description is left unread; ParseCustomNames looks at the line
    // after it.
    while (!AtEnd() && !Line().starts_with(TutorAxsTextParser::kSeparator)) {
        description += Line() + "\r\n";
        ++m_index;
    }
    m_text.Description = TrimRight(description);
    return true;
}

void tParser::ParseCustomNames()
{
    if (m_index + 1 >= m_lines.size() || m_lines[m_index + 1].find("[+") == std::string::npos)
        return;
    ++m_index;
    while (!AtEnd()) {
        const std::size_t at = Line().find("[+");
        if (at == std::string::npos)
            break;
        const char kind = at + 2 < Line().size() ? Line()[at + 2] : '\0';
        // The whole line is stored, marker included; a repeated kind overwrites the earlier line.
        if (kind >= '0' && kind < '0' + kCourseTextKinds)
            m_text.CustomNames[static_cast<std::size_t>(kind - '0')] = Line();
        ++m_index;
    }
}

std::optional<int> tParser::FindAreaHeading()
{
    while (!AtEnd()) {
        const std::optional<tMarked> heading = FindMarked(Line(), "[*", "*]");
        ++m_index;
        if (!heading)
            continue;
        // Ends the search for areas, and Run then still reports success. A heading on the last
        // line counts the same, as nothing follows it.
        if (!heading->number || *heading->number >= kCourseTextAreas || AtEnd())
            return std::nullopt;
        while (!AtEnd() && TutorAxsTextParser::IsSeparatorLine(Line()))
            ++m_index;
        return heading->number;
    }
    return std::nullopt;
}

std::string tParser::ReadTextUntilMarker()
{
    std::string text;
    // The stopping line is not consumed, so the loop in ParseGroup can read it as the next lesson
    // or as the end of the group.
    while (!AtEnd() && !TutorAxsTextParser::IsSeparatorLine(Line()) && !TutorAxsTextParser::IsGroupLine(Line())
           && !TutorAxsTextParser::IsLessonLine(Line())) {
        text += Line() + "\r\n";
        ++m_index;
    }
    return TrimRight(text);
}

int tParser::ParseGroup(int area)
{
    std::optional<tMarked> heading;
    while (!AtEnd() && !TutorAxsTextParser::IsSeparatorLine(Line())) {
        heading = FindMarked(Line(), "[<<<", ">>>]");
        // Taken before the index moves on; it refers into m_lines and stays valid for NameAfter
        // below.
        const std::string& line = Line();
        ++m_index;
        if (heading) {
            if (!heading->number)
                return -1;
            const int g = *heading->number - 1;
            const auto slot = static_cast<std::size_t>(area);
            // With two groups stored the next heading must be number 3: g is 2 and equals the
            // size. An area that appears again goes on counting from its stored groups.
            if (g != static_cast<int>(m_text.GroupNames[slot].size())) {
                m_errorGroup = g;
                return -2;
            }
            // Collected locally and stored at the end, so a group abandoned midway leaves the
            // area's three lists equally long.
            std::vector<std::string> names;
            std::vector<std::string> texts;
            while (!AtEnd() && !TutorAxsTextParser::IsSeparatorLine(Line()) && !TutorAxsTextParser::IsGroupLine(Line())) {
                const std::optional<tMarked> lesson = FindMarked(Line(), "[-", "-]");
                const std::string& lessonLine = Line();
                ++m_index;
                if (!lesson)
                    continue;
                if (!lesson->number)
                    return -1;
                // After one lesson the next must be number 2; a 3 here reports error lesson 1.
                if (*lesson->number != static_cast<int>(names.size()) + 1) {
                    m_errorLesson = static_cast<std::int32_t>(names.size());
                    m_errorGroup = g;
                    return -2;
                }
                names.push_back(NameAfter(lessonLine, lesson->after));
                texts.push_back(ReadTextUntilMarker());
            }
            m_text.GroupNames[slot].push_back(NameAfter(line, heading->after));
            m_text.LessonNames[slot].push_back(std::move(names));
            m_text.LessonTexts[slot].push_back(std::move(texts));
            return 1;
        }
    }
    return 0;
}

bool tParser::Run(std::int32_t& errorGroup, std::int32_t& errorLesson, std::uint8_t& errorArea)
{
    errorGroup = -1;
    errorLesson = -1;
    if (m_lines.size() < 3 || !ParseTitle())
        return false;
    ParseCustomNames();
    while (const std::optional<int> area = FindAreaHeading()) {
        int step = 1;
        // Results 0 and -1 both lead on to the next area heading; only -2 fails the parse.
        while (step == 1)
            step = ParseGroup(*area);
        if (step == -2) {
            errorGroup = m_errorGroup;
            errorLesson = m_errorLesson;
            errorArea = static_cast<std::uint8_t>(*area);
            return false;
        }
    }
    return true;
}

}  // namespace

bool TutorAxsTextParser::IsSeparatorLine(std::string_view line) { return line.find(kSeparator) != std::string_view::npos; }

bool TutorAxsTextParser::IsGroupLine(std::string_view line) { return line.find("[<<<") != std::string_view::npos; }

bool TutorAxsTextParser::IsLessonLine(std::string_view line) { return line.find("[-") != std::string_view::npos; }

bool TutorAxsTextParser::ParseCourseText(const std::vector<std::string>& lines, tCourseText& text,
                                         std::int32_t& errorGroup, std::int32_t& errorLesson, std::uint8_t& errorArea)
{
    // Old content is dropped first; after a failure text holds whatever was stored up to that
    // point.
    text = tCourseText{};
    tParser parser(lines, text);
    return parser.Run(errorGroup, errorLesson, errorArea);
}

// ---- CourseText ---------------------------------------------------------------

std::vector<std::string> CourseText::SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // CR LF is one break, so "a", CR LF, CR LF, "b" gives three lines, the middle one
            // empty.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    // A break at the very end adds no empty last line.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::string CourseText::UpperCase(std::string_view text, const std::string& locale)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The locale matters because Turkish turns i into a dotted capital. The length can change too,
    // as ß becomes SS.
    unicode.toUpper(icu::Locale(locale.c_str()));
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

void CourseText::CopyArea(tCourseText& text, int from, int to)
{
    if (from < 0 || from >= kCourseTextAreas || to < 0 || to >= kCourseTextAreas)
        return;
    const auto f = static_cast<std::size_t>(from);
    const auto t = static_cast<std::size_t>(to);
    text.GroupNames[t] = text.GroupNames[f];
    text.LessonNames[t] = text.LessonNames[f];
    text.LessonTexts[t] = text.LessonTexts[f];
}

void CourseText::DeleteGroup(tCourseText& text, int area, int index)
{
    if (area < 0 || area >= kCourseTextAreas || index < 0)
        return;
    const auto a = static_cast<std::size_t>(area);
    const auto i = static_cast<std::ptrdiff_t>(index);
    // Each list is checked by its own length, so a shorter one is left alone instead of being
    // erased past its end.
    if (index < static_cast<int>(text.GroupNames[a].size()))
        text.GroupNames[a].erase(text.GroupNames[a].begin() + i);
    if (index < static_cast<int>(text.LessonNames[a].size()))
        text.LessonNames[a].erase(text.LessonNames[a].begin() + i);
    if (index < static_cast<int>(text.LessonTexts[a].size()))
        text.LessonTexts[a].erase(text.LessonTexts[a].begin() + i);
}

void CourseText::ApplyStandardLayout(tCourseText& text)
{
    // Once area 4 had groups to copy, a second call stops here, so area 14 does not lose another
    // group.
    if (!text.GroupNames[5].empty())
        return;
    for (int to : {5, 6, 11})
        CopyArea(text, 4, to);
    for (int to : {9, 14})
        CopyArea(text, 13, to);
    // Has to follow the copy from area 13, which would bring the group back. Area 13 keeps its own
    // fourth group.
    DeleteGroup(text, 14, 3);
}
