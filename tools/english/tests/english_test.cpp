// The English texts: every number the program uses has a text, formats take
// the arguments their readers give, the value rules and menu conventions
// hold, and the generated file reads back to the table.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/langfile.h"
#include "shell/langtables.h"

namespace {

namespace fs = std::filesystem;
using namespace Language;

// Holds one row of the table of texts, and the tests below compare that table with the id ranges
// of the language tables, the numbers found in the program's sources and the generated language
// file. Table() parses the table once and hands the same unchanging map to the tests, so they can
// run in any order. Id checks go through HasText(), and kNoText lists the ids excused from having
// a text. A signature is empty for plain text and "j" for text joined into a format; otherwise it
// gives the arguments' kinds, which are checked against what Specifiers() finds in the text.
struct Row {
    std::string signature;
    std::string text;
};

// Binary mode keeps the bytes as they are on disk, which the checks for carriage returns and a
// byte-order mark rely on. A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

const std::map<int, Row>& Table()
{
    // Built on the first call, so a malformed row is reported in whichever test asks for the table
    // first.
    static const std::map<int, Row> rows = [] {
        std::map<int, Row> result;
        std::istringstream in(ReadAll(CX_ENGLISH_TABLE));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> cells;
            std::size_t start = 0;
            // Empty cells are kept, and the piece after the last tab is added below the loop:
            // "12", tab, tab, "Open", tab gives the four cells "12", "", "Open" and "".
            for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                cells.push_back(line.substr(start, tab - start));
            cells.push_back(line.substr(start));
            EXPECT_EQ(cells.size(), 4u) << line;
            // EXPECT_EQ only records the failure and carries on, so a short row must be skipped
            // before cells[1] and cells[2] are read.
            if (cells.size() != 4)
                continue;
            const int id = std::stoi(cells[0]);
            EXPECT_EQ(result.count(id), 0u) << "id " << id << " twice";
            // A repeated id is reported above, and its later row then replaces the earlier one.
            result[id] = {cells[1], cells[2]};
        }
        return result;
    }();
    return rows;
}

// Numbers a Part or the program means to leave without a text.
const std::map<int, const char*> kNoText = {
    {5099, "the support page address is a setting; the built-in default stays"},
    {4505, "its branch assigns nothing"},
};

// A row whose text is empty counts as having no text.
bool HasText(int id)
{
    const auto it = Table().find(id);
    return it != Table().end() && !it->second.text.empty();
}

// Both ends of a range belong to it, so First 5 and Last 7 give 5, 6 and 7. Overlapping ranges
// fall together in the set.
std::set<int> Expand(std::span<const tIdRange> ranges)
{
    std::set<int> ids;
    for (const tIdRange& r : ranges)
        for (int id = r.First; id <= r.Last; ++id)
            ids.insert(id);
    return ids;
}

TEST(EnglishTexts, EveryAssignedIdHasAText)
{
    const std::pair<const char*, std::span<const tIdRange>> groups[] = {
        {"main", MainIds()}, {"settings dialog", ProgramSettingsIds()},
        {"microphone wizard", MicWizardIds()}, {"teacher forms", TeacherFormsIds()}};
    std::set<int> all;
    for (const auto& [name, ranges] : groups) {
        const std::set<int> ids = Expand(ranges);
        std::cout << name << ": " << ids.size() << " ids\n";
        for (const int id : ids) {
            all.insert(id);
            if (!kNoText.count(id))
                EXPECT_TRUE(HasText(id)) << name << " id " << id;
        }
    }
    // Read by the setup dialogs, though no table lists them.
    for (const int id : {401, 402, 403, 557, 559, 560, 561, 563, 567, 569, 571, 1759, 1765, 5465})
        EXPECT_TRUE(HasText(id)) << id;
    // An excused id must have no row at all; even a row with an empty text fails. When such an id
    // gets a text, its entry in kNoText has to go.
    for (const auto& [id, reason] : kNoText)
        EXPECT_EQ(Table().count(id), 0u) << id << ": " << reason;
    std::cout << Table().size() << " rows, " << all.size() << " ids assigned\n";
}

// Numbers named in the program's own sources (tests left out).
std::set<int> NumbersInSources()
{
    // Each pattern captures the number as group 1, which the loop below depends on. The last one
    // takes only 9000 to 9999, and only before a quoted text, as in {1, 9001, "Save"}. Matching is
    // line by line, so the number must stand on the same line as the name before it.
    const std::regex patterns[] = {
        std::regex(R"(\bLangText\((\d+)\))"),
        std::regex(R"(\bTextOr\((\d+)\s*,)"),
        std::regex(R"(\bkTxt\w*\s*=\s*(\d+))"),
        std::regex(R"(\{[^{}\n]*\b(9\d{3}),\s*")"),   // rows of own texts with their English fall-back
    };
    std::set<int> numbers;
    for (auto it = fs::recursive_directory_iterator(CX_SOURCE_DIR); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            // Must be called while the iterator still stands on the directory, before the next
            // increment would enter it. The rfind test matches a prefix, so "build-debug" is left
            // out as well as "build".
            if (name == "tests" || name.rfind("build", 0) == 0 || name.front() == '.')
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::istringstream lines(ReadAll(it->path().string()));
        std::string line;
        while (std::getline(lines, line)) {
            // The patterns are slow; most lines name no text at all.
            if (line.find("LangText(") == std::string::npos && line.find("TextOr(") == std::string::npos
                && line.find("kTxt") == std::string::npos && line.find(", 9") == std::string::npos)
                continue;
            // A line may name several numbers, so all matches of each pattern are collected; the
            // set drops repeats.
            for (const std::regex& pattern : patterns)
                for (std::sregex_iterator m(line.begin(), line.end(), pattern), end; m != end; ++m)
                    numbers.insert(std::stoi((*m)[1].str()));
        }
    }
    return numbers;
}

TEST(EnglishTexts, EveryNumberNamedInTheSourcesHasAText)
{
    const std::set<int> numbers = NumbersInSources();
    std::cout << numbers.size() << " numbers named in the sources\n";
    for (const int id : numbers)
        if (id > 0 && !kNoText.count(id))
            EXPECT_TRUE(HasText(id)) << "id " << id << " is used by the program";
}

// Specifier kinds of a format in argument order, as the safe formatter reads
// them ('s' text, 'd' integer, 'f' floating); false when a specifier is malformed.
bool Specifiers(const std::string& format, std::map<int, char>& kinds)
{
    // The argument that the next specifier without an index of its own will take.
    int next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        // A doubled percent sign is literal text; skipping both characters keeps the second from
        // starting a specifier.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        int index = -1;
        std::size_t digits = j;
        // Digits here may be an argument index or a width, and only a colon after them decides:
        // "%2:s" names argument 2, while in "%2d" j stays put and the 2 is skipped below as a
        // width.
        while (digits < format.size() && std::isdigit(static_cast<unsigned char>(format[digits])))
            ++digits;
        if (digits > j && digits < format.size() && format[digits] == ':') {
            index = std::stoi(format.substr(j, digits - j));
            j = digits + 1;
        }
        if (j < format.size() && format[j] == '-')
            ++j;
        while (j < format.size() && (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '.'))
            ++j;
        // The text ended before a type letter, as in "50%" or "%-5".
        if (j >= format.size())
            return false;
        const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(format[j])));
        char kind;
        if (type == 's')
            kind = 's';
        else if (type == 'd' || type == 'u' || type == 'x')
            kind = 'd';
        else if (type == 'f' || type == 'n' || type == 'e' || type == 'g')
            kind = 'f';
        else
            return false;
        const int argument = index >= 0 ? index : next;
        // An explicit index also moves the counter: in "%1:s %d" the second specifier takes
        // argument 2.
        next = argument + 1;
        // An argument may be used more than once, but only as one kind: "%0:s %0:s" leaves one
        // entry, "%0:s %0:d" is refused.
        if (kinds.count(argument) && kinds[argument] != kind)
            return false;
        kinds[argument] = kind;
        i = j;
    }
    return true;
}

TEST(EnglishTexts, FormatsUseTheirArgumentsAndPlainTextsHaveNone)
{
    int formats = 0;
    for (const auto& [id, row] : Table()) {
        std::map<int, char> kinds;
        const bool wellFormed = Specifiers(row.text, kinds);
        // Even a doubled percent sign is refused in a joined text.
        if (row.signature == "j") {
            EXPECT_EQ(row.text.find('%'), std::string::npos) << id << " is joined into a format";
            continue;
        }
        // A plain text may contain "%%", which adds no argument, but a lone "%" makes it
        // malformed.
        if (row.signature.empty()) {
            EXPECT_TRUE(wellFormed && kinds.empty()) << id << " is no format: " << row.text;
            continue;
        }
        ++formats;
        std::vector<char> expected;
        // The kind letters stand at even positions and the characters between them are not looked
        // at, so "s,d" expects 's' and then 'd'.
        for (std::size_t i = 0; i < row.signature.size(); i += 2)
            expected.push_back(row.signature[i]);
        ASSERT_TRUE(wellFormed) << id << ": " << row.text;
        ASSERT_EQ(kinds.size(), expected.size()) << id << " must use every argument: " << row.text;
        // Equal counts do not prove that the arguments are the right ones: "%0:s %2:s" has two,
        // but argument 1 is missing and shows up as '?'.
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(kinds.count(static_cast<int>(k)) ? kinds[static_cast<int>(k)] : '?', expected[k])
                << id << " argument " << k << ": " << row.text;
    }
    std::cout << formats << " formats\n";
}

// Returns the upper-case character after the first single '&', or 0 when there is none: "&File"
// gives 'F', "FAQ && Support" gives 0. A '&' at the very end marks nothing.
int Accelerator(const std::string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::toupper(static_cast<unsigned char>(text[i + 1]));
    }
    return 0;
}

TEST(EnglishTexts, ValueRulesAndMenuConventions)
{
    // Targets that add "..." or ":" themselves.
    for (const int id : {10, 14, 17, 18, 21, 22, 23, 24, 26, 27, 38, 44, 47, 71, 80, 81, 83, 84, 85, 87, 94, 100,
                         139, 315, 520, 521, 522, 550, 1746, 1951, 4004, 4005, 4006, 4007, 4008, 4014, 4050, 4302,
                         4374, 4600, 4902, 4903, 4904, 4905, 4906, 5110, 5612, 6100, 6102, 6105, 6106, 6108, 6116,
                         6120, 6132, 6252, 6254, 6262, 6268, 6308, 6310, 6314})
        if (HasText(id)) {
            const std::string& t = Table().at(id).text;
            // The size test comes first because t.size() - 3 would wrap around for a shorter text
            // and make compare() throw.
            EXPECT_FALSE(t.size() >= 3 && t.compare(t.size() - 3, 3, "...") == 0) << id << ": " << t;
        }
    for (const int id : {361, 935, 937, 1340, 1735, 1902, 1905, 1910, 1920, 1967, 3728, 4084, 4158, 4170, 4307,
                         4351, 4354, 4356, 4357, 4512, 4514, 4518, 4601, 5254, 6006, 6008, 6134, 6216, 6257, 6416})
        if (HasText(id))
            EXPECT_NE(Table().at(id).text.back(), ':') << id;

    // The menu bar: one accelerator each, all different, none of the exercise keys.
    std::set<int> letters;
    for (const int id : {5, 7, 8, 25, 29, 30, 37, 70, 80, 245}) {
        std::string t = Table().at(id).text;
        // Text 80 gets its mark in front here without a check, text 245 only when it brings none.
        // Accelerator() returns upper case, so "&f" and "&F" count as a repeat.
        if (id == 80)
            t = "&" + t;
        if (id == 245 && Accelerator(t) == 0)
            t = "&" + t;
        const int letter = Accelerator(t);
        EXPECT_NE(letter, 0) << id;
        EXPECT_TRUE(letter != 'N' && letter != 'P' && letter != 'S') << id << ": " << t;
        EXPECT_TRUE(letters.insert(letter).second) << id << " repeats &" << char(letter);
    }
    for (const auto& [id, row] : Table()) {
        int marks = 0;
        for (std::size_t i = 0; i < row.text.size(); ++i)
            if (row.text[i] == '&') {
                // A pair is one literal '&' and is stepped over whole; unlike in Accelerator(), a
                // single '&' at the end counts as a mark.
                if (i + 1 < row.text.size() && row.text[i + 1] == '&')
                    ++i;
                else
                    ++marks;
            }
        EXPECT_LE(marks, 1) << id << ": " << row.text;
    }
}

TEST(EnglishTexts, MarkupOnlyInLinkLabels)
{
    std::set<int> linkLabels = {5024};
    for (int id = 5311; id <= 5322; ++id)
        linkLabels.insert(id);
    for (int id = 5210; id <= 5220; ++id)
        linkLabels.insert(id);
    for (const auto& [id, row] : Table()) {
        const std::string& t = row.text;
        const bool markup = t.find("<br>") != std::string::npos || t.find("<link>") != std::string::npos;
        if (!linkLabels.count(id)) {
            EXPECT_FALSE(markup) << id;
            continue;
        }
        // Depth may only go from 0 to 1 and back. A nested link reaches 2, a closing tag without
        // an opening one reaches -1, and an unclosed link is caught after the loop.
        int depth = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t.compare(i, 6, "<link>") == 0)
                EXPECT_EQ(++depth, 1) << id;
            else if (t.compare(i, 7, "</link>") == 0)
                EXPECT_EQ(--depth, 0) << id;
        }
        EXPECT_EQ(depth, 0) << id;
    }
}

TEST(EnglishTexts, QuotedTextsStandAsGiven)
{
    const std::map<int, std::string> quoted = {
        {5005, "Error"}, {5010, "File does not exist:"}, {5098, "FAQ && Support: %s"},
        {5453, "Please specify the location of the data files"},
        {5462, "The data files do not exist in this location. Should the files be created here?"},
        {5186, "%d times"}, {6010, "Mixed"},
        {3400, "C"}, {3401, "D"}, {3402, "E"}, {3403, "F"}, {3404, "G"}, {3405, "A"}, {3416, "Bb"}, {3406, "B"},
        {3500, "do"}, {3501, "re"}, {3502, "mi"}, {3503, "fa"}, {3504, "so"}, {3505, "la"}, {3506, "ti"},
        {3520, "di"}, {3521, "ri"}, {3523, "fi"}, {3524, "si"}, {3525, "li"},
        {3511, "ra"}, {3512, "me"}, {3514, "se"}, {3515, "le"}, {3516, "te"},
        {3530, "do"}, {3531, "re"}, {3532, "mi"}, {3533, "fa"}, {3534, "sol"}, {3535, "la"}, {3536, "si"},
        {3581, "1/2"}, {3582, "1"}, {3583, "1 1/2"}, {3584, "2"},
        {4453, "Whole"}, {4454, "Half"}, {4455, "Quarter"}, {4456, "8th"}, {4457, "16th"}, {4458, "32nd"},
        {3201, "Jaws"}, {3202, "Happy Birthday to You"}, {3203, "Greensleeves"}, {3204, "Oh, when the Saints"},
        {3205, "Amazing Grace"}, {3206, "Simpsons"}, {3207, "Twinkle Twinkle Little Star"}, {3208, "In My Life"},
        {3209, "My Bonnie Lies over the Ocean"}, {3210, "Somewhere (West side story)"}, {3211, "Take on Me"},
        {3212, "Somewhere over the Rainbow (Wizard of Oz)"},
    };
    // A map silently keeps just one of two entries with the same key, so the count reveals a
    // number listed twice above.
    EXPECT_EQ(quoted.size(), 61u);
    // A missing id is compared as "(none)", so it is reported and the remaining texts are still
    // checked.
    for (const auto& [id, text] : quoted)
        EXPECT_EQ(Table().count(id) ? Table().at(id).text : std::string("(none)"), text) << id;
    EXPECT_EQ(Table().at(3200).text, "Same tone repeated");
    EXPECT_EQ(Table().at(9000).text, "%s is not available in this version yet.");
}

TEST(EnglishTexts, GeneratedFileReadsBackToTheTable)
{
    const std::string bytes = ReadAll(CX_ENGLISH_FILE);
    // Stops the test here, since bytes[0] and back() below need at least one byte.
    ASSERT_FALSE(bytes.empty()) << CX_ENGLISH_FILE;
    EXPECT_NE(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0) << "no byte-order mark";
    EXPECT_EQ(bytes[0], ';') << "a comment comes first";
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    EXPECT_EQ(bytes.back(), '\n');

    const auto entries = LangFile::ParseLanguageText(bytes);
    const std::size_t lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    // With the closing newline checked above, newlines equal lines: three entries and the comment
    // make four.
    EXPECT_EQ(entries.size() + 1, lines) << "every line after the comment is an entry";
    // Must be an ASSERT, because the loop advances row once per entry and would otherwise run past
    // the end of the table.
    ASSERT_EQ(entries.size(), Table().size());
    // The map runs in ascending id order, so comparing step by step also requires the file to be
    // in that order, without repeats.
    auto row = Table().begin();
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.Id, row->first);
        EXPECT_EQ(entry.Text, row->second.text) << entry.Id;
        ++row;
    }
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.Id < b.Id; }));
}

}  // namespace
