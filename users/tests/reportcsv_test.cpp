/*
 * Checks the CSV export from a single field up to the files on disk. The first tests call the
 * field, block and file name functions directly on results built in memory. The fixture tests put
 * saved users into a store, run the export job and compare its listing, its message boxes and the
 * files it leaves; one of them hands Users.csv to Python's csv module, so that a second parser
 * judges the quoting. The helpers at the top build results, split and measure lines, and supply
 * name callbacks with predictable output.
 */
#include "users/reportcsv.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/results.h"
#include "core/tests/user_fixtures.h"
#include "platform/langtexts.h"

namespace {

using namespace Report;

tResultPtr Result(int exercise, double start, int score, int asked)
{
    auto r = std::make_shared<tResultInfo>();
    r->Header.ExerciseType = static_cast<std::uint8_t>(exercise);
    r->Header.StartTime = start;
    r->Header.Score = static_cast<std::uint16_t>(score);
    r->Header.Asked = static_cast<std::uint16_t>(asked);
    return r;
}

std::vector<std::string> Lines(const std::string& text)
{
    // getline adds no empty entry after a final \n, but a \r would stay in the line, so the
    // end-of-line checks below also hold the blocks to plain \n endings.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size test must come first: with a longer end the unsigned subtraction would wrap around.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::size_t Fields(const std::string& line)
{
    // Counting commas gives the right number as long as no quoted field holds a comma, which is
    // true of the names and results used here.
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
}

tCsvNames Names()
{
    tCsvNames names;
    // The text carries both arguments, so "d1_27" in a heading proves exercise 1 and the last of
    // its 28 columns.
    names.definition = [](int e, int k) { return "d" + std::to_string(e) + "_" + std::to_string(k); };
    names.accessLevel = [](int level) { return level == 1 ? "Student" : level == 2 ? "Teacher" : ""; };
    names.exercise = [](int e) { return "Ex" + std::to_string(e); };
    return names;
}

TEST(CsvFields, QuotingAndFormulaGuard)
{
    struct Case {
        const char* in;
        bool quote, text;
        const char* out;
    };
    const Case cases[] = {
        {"plain", false, true, "plain"},
        {"Lee, Ann", false, true, "\"Lee, Ann\""},
        {"say \"hi\"", false, true, "\"say \"\"hi\"\"\""},
        {"two\nlines", false, true, "\"two\nlines\""},
        {"=SUM(A1)", false, true, "'=SUM(A1)"},
        {"-3", false, false, "-3"},     // numbers are not text fields
        {"@cmd", true, true, "\"'@cmd\""},
        {"", true, true, "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvField(c.in, c.quote, c.text), c.out) << c.in;
}

TEST(CsvResults, BlocksColumnsAndRange)
{
    LangTexts::ScopedLangTexts texts;
    tResultMemoryList list;
    auto chord = Result(1, 46000.75, 3, 4);   // the to-day, in the afternoon
    chord->Header.ItemCounts[0] = {1, 2};
    chord->Items = {{1, 2, "maj7"}, {0, 0, "dim"}};
    auto chord2 = Result(1, 45999.2, 1, 1);
    chord2->Items = {{1, 1, "m7"}, {1, 1, "maj7"}};
    auto early = Result(1, 45990.0, 1, 1);     // before the range
    auto melody = Result(13, 45999.5, 72, 5);
    auto progression = Result(10, 45999.5, 2, 2);
    for (const auto& r : {chord2, chord, early, melody, progression})
        list.AddResult(r);

    // Bit n selects exercise n. Exercise 2 is selected without having a result.
    const std::uint16_t mask = (1 << 1) | (1 << 2) | (1 << 10) | (1 << 13);
    // The end 46000.0 covers that whole day, so the chord result at 46000.75 is in; the one at
    // 45990.0 lies before 45998.3 and drops out.
    const std::vector<std::string> lines = Lines(ResultsCsv(list, mask, 45998.3, 46000.0, Names()));
    ASSERT_EQ(lines.size(), 7u);   // three blocks, no heading for exercise 2
    EXPECT_EQ(lines[0].rfind("\"Date\",\"Time\",\"Exercise\"", 0), 0u);
    // Ten fixed columns, the 28 definitions of exercise 1, and one column for each of the three
    // item names.
    EXPECT_EQ(Fields(lines[0]), 10u + 28u + 3u);
    EXPECT_NE(lines[0].find(",\"d1_0\","), std::string::npos);
    EXPECT_TRUE(EndsWith(lines[0], ",\"d1_27\",\"m7\",\"maj7\",\"dim\"")) << lines[0];   // first seen
    EXPECT_EQ(Fields(lines[1]), Fields(lines[0]));
    EXPECT_TRUE(EndsWith(lines[1], ",100%,100%,")) << lines[1];
    // This row has no m7, so that field is empty; maj7 is 1 of 2, and dim has 0 questions, which
    // prints the error text in place of a percentage.
    EXPECT_TRUE(EndsWith(lines[2], ",,50%,Div error...")) << lines[2];
    // 4 questions, 3 of 4 correct, then 1 of 2 from ItemCounts[0].
    EXPECT_NE(lines[2].find(",4,75%,50%,"), std::string::npos);
    EXPECT_EQ(Fields(lines[3]), 10u);                                  // exercise 10: no definitions
    EXPECT_EQ(lines[5].rfind("\"Date\"", 0), 0u);
    EXPECT_TRUE(EndsWith(lines[6], ",5,72%"));                        // a stored score
    // Indexed by exercise number; the loop reads seven of the thirteen entries.
    const std::array<int, 13> columns = {0, 28, 37, 0, 0, 0, 0, 26, 31, 0, 0, 0, 37};
    for (int e : {1, 2, 7, 8, 10, 12, 3})
        EXPECT_EQ(DefinitionColumns(e), columns[static_cast<std::size_t>(e)]) << e;
}

TEST(CsvFileNames, BareAndWithoutCollisions)
{
    std::vector<std::string> used = {"Users.csv"};
    // A returned name joins the used ones, so the order of these calls matters: the second anna
    // collides with the first and gets its number 4 appended.
    EXPECT_EQ(ResultsFileName("anna", 3, used), "anna.csv");
    EXPECT_EQ(ResultsFileName("anna", 4, used), "anna-4.csv");
    EXPECT_EQ(ResultsFileName("", 5, used), "results.csv");
    EXPECT_EQ(ResultsFileName("Users", 6, used), "Users-6.csv");
    const std::string escaped = ResultsFileName("../../etc/x", 7, used);
    EXPECT_EQ(escaped.find('/'), std::string::npos);
    EXPECT_NE(escaped.front(), '.');
    EXPECT_EQ(ResultsFileName("..", 8, used).find(".."), std::string::npos);
}

class CsvExportTest : public UserStoreFixture {
protected:
    tUserInfo* Add(const std::string& name, const std::string& first, const std::string& last)
    {
        auto user = tUserInfo::CreateWithDetails(true);
        user->username = name;
        user->firstname = first;
        user->lastname = last;
        // The store takes over the object, so from here on the returned pointer is the one to use.
        tUserInfo* listed = store.AddUser(std::move(user));
        EXPECT_TRUE(listed->Save());
        return listed;
    }
    LangTexts::ScopedLangTexts texts;
};

TEST_F(CsvExportTest, PythonReadsTheNamesBack)
{
    tUserInfo* a = Add("anna", "Ann, \"the\"", "Lee\nSmith");
    tUserInfo* b = Add("=cmd", "=HYPERLINK(1)", "Bo");
    Add("anna", "Other", "Anna");   // the same user name
    tCsvExport job;
    job.users = {store.GetUser(0), store.GetUser(1), store.GetUser(2)};
    job.exerciseMask = 1 << 2;
    job.folder = folder.root;
    job.names = Names();
    // Reports success without adding a result; the users still get their files.
    job.loadResults = [](std::int32_t, tResultMemoryList&) { return true; };
    std::string listing;
    ASSERT_TRUE(ExportUsersResults(job, listing));
    // The names follow the order of job.users. The formula guard belongs to cell text, so the file
    // name keeps its "=".
    EXPECT_EQ(listing, "\r\nUsers.csv anna.csv =cmd.csv anna-" + std::to_string(store.GetUser(2)->userID) + ".csv");
    (void)a;
    (void)b;

    const std::string script = folder.root + "read.py";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(script) << "import csv,sys\n"
                             "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
                             "    print(repr(row))\n";
    const std::string command = "/usr/bin/python3 " + script + " " + folder.root + "Users.csv";
    // The deleter closes the pipe even when an assertion leaves the test early.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string out;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get()))
        out += buffer.data();
    // repr prints a line break inside a field as \n, so a record stays on one line: the heading
    // and three users make 4.
    const std::vector<std::string> rows = Lines(out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "['UserName', 'FullName', 'Access', 'Classes']");
    EXPECT_EQ(rows[1], "['anna', 'Ann, \"the\" Lee\\nSmith', 'Student', '']");
    // The full name is joined first and then guarded once at its start. Python puts double quotes
    // around these two because they contain an apostrophe.
    EXPECT_EQ(rows[2], "[\"'=cmd\", \"'=HYPERLINK(1) Bo\", 'Student', '']");
}

TEST_F(CsvExportTest, FailuresAreReported)
{
    texts.Texts().Set(kTxtNoExercise, "No exercise");
    texts.Texts().Set(kTxtUsersCsvFailed, "Cannot write %s");
    tCsvExport job;
    job.users = {Add("anna", "A", "B")};
    job.folder = folder.root;
    std::string listing;
    // No exercise mask was set, so the job fails, but the user list has already been written by
    // then.
    EXPECT_FALSE(ExportUsersResults(job, listing));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "No exercise");
    EXPECT_TRUE(std::filesystem::exists(folder.root + "Users.csv"));
    EXPECT_FALSE(std::filesystem::exists(folder.root + "anna.csv"));

    job.exerciseMask = 2;
    // The folder is given without a closing slash; the path in the message shows that one is put
    // in.
    job.folder = folder.root + "missing";
    EXPECT_FALSE(ExportUsersResults(job, listing));
    EXPECT_EQ(host.boxes.back().message, "Cannot write " + folder.root + "missing/Users.csv");
}

}  // namespace
