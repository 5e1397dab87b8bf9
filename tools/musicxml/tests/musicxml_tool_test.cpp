// Runs the built cx_musicxml on scores the test writes and reads back its
// listing and the song database it filled.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "courses/musicxml.h"
#include "courses/musicxmllisting.h"
#include "courses/song.h"
#include "courses/songdb.h"
#include "music/voicelists.h"

// POSIX leaves it to the program to declare this variable; Run hands it on so the tool starts with
// the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Two parts: a melody with a note tied over the bar line and a chord symbol,
// and a bass line.
const char* kScore = R"(<?xml version="1.0"?>
<score-partwise version="3.1">
<work><work-title>Tool test</work-title></work>
<identification><creator type="composer">Ann</creator></identification>
<part-list>
<score-part id="P1"><part-name>Melody</part-name></score-part>
<score-part id="P2"><part-name>Bass</part-name></score-part>
</part-list>
<part id="P1">
<measure number="1"><attributes><divisions>2</divisions><key><fifths>0</fifths></key>
<time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>
<harmony><root><root-step>C</root-step></root><kind>major</kind></harmony>
<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration><type>half</type></note>
<note><pitch><step>E</step><octave>4</octave></pitch><duration>4</duration><type>half</type><tie type="start"/></note>
</measure>
<measure number="2">
<note><pitch><step>E</step><octave>4</octave></pitch><duration>2</duration><type>quarter</type><tie type="stop"/></note>
<note><rest/><duration>2</duration><type>quarter</type></note>
<note><pitch><step>G</step><octave>4</octave></pitch><duration>4</duration><type>half</type></note>
</measure>
</part>
<part id="P2">
<measure number="1"><attributes><divisions>2</divisions><clef><sign>F</sign><line>4</line></clef></attributes>
<note><pitch><step>C</step><octave>3</octave></pitch><duration>8</duration><type>whole</type></note>
</measure>
<measure number="2">
<note><pitch><step>G</step><octave>2</octave></pitch><duration>8</duration><type>whole</type></note>
</measure>
</part>
</score-partwise>
)";

// Gives each test its own new directory for scores, database and captured output, and removes it
// afterwards, so no test sees a database filled by another.
class MusicXmlToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char pattern[] = "/tmp/musicxml_tool_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = m_dir + "/" + name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the tool is started. Binary mode keeps the text byte for byte.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Runs the tool; its exit status, with its standard output in out.
    int Run(std::vector<std::string> args, std::string& out) const
    {
        // The list is taken by value, so putting the program path in front leaves the caller's
        // arguments alone.
        args.insert(args.begin(), CX_MUSICXML_PATH);
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so they are gathered after the insertion,
        // which may move the strings, and args must stay unchanged until the spawn.
        for (std::string& a : args)
            argv.push_back(a.data());
        // The argument array has to end with a null pointer.
        argv.push_back(nullptr);
        const std::string outPath = m_dir + "/stdout.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Opens the file as descriptor 1 in the child only. Truncation drops the output of an
        // earlier run in the same test, and error output still goes to the test's own stream.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns an error number itself. On failure out keeps its old content, and -1
        // cannot be confused with an exit status.
        if (spawned != 0)
            return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Read only after the wait, when the tool has written the last of its output.
        std::ifstream in(outPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        out = text.str();
        // A tool ended by a signal also gives -1, so no test takes a crash for one of the
        // documented statuses.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string m_dir;
};

// Voice names are compared when asked: a stored song keeps its notes, not
// the part names.
bool SameNotes(const std::vector<MusicXml::tListedVoice>& a, const std::vector<MusicXml::tListedVoice>& b,
               bool names = true)
{
    // The counts are compared before the elements, here and for the notes below, so the indexes
    // into b stay in range.
    if (a.size() != b.size())
        return false;
    for (std::size_t v = 0; v < a.size(); ++v) {
        if ((names && a[v].name != b[v].name) || a[v].notes.size() != b[v].notes.size())
            return false;
        for (std::size_t n = 0; n < a[v].notes.size(); ++n) {
            const auto& x = a[v].notes[n];
            const auto& y = b[v].notes[n];
            if (x.onset != y.onset || x.pitch != y.pitch || x.duration != y.duration || x.tied != y.tied)
                return false;
        }
    }
    return true;
}

}  // namespace

// Takes one score along three paths and compares them: the tool's printed listing, an import made
// in this process, and the song read back from the database.
TEST_F(MusicXmlToolTest, TheListingParsesBackToTheImportedNotesAndTheDatabaseHoldsTheSong)
{
    const std::string score = Write("song.xml", kScore);
    const std::string database = m_dir + "/songs.db";
    std::string out;
    // An assertion and not an expectation, since the later steps all build on a successful run.
    ASSERT_EQ(Run({"--db", database, score}, out), 0) << out;
    EXPECT_NE(out.find("code 0 "), std::string::npos) << out;
    EXPECT_NE(out.find("stored Tool test"), std::string::npos) << out;

    std::istringstream listing(out);
    const std::vector<MusicXml::tListedVoice> listed = MusicXml::ParseListing(listing);
    tCXVoiceListEdit voices(true, 0, false);
    tMusicXMLImporter importer;
    ASSERT_EQ(importer.ImportMusicXmlFile(score, voices), 0);
    // Writing the direct import through the same listing format and parsing it again puts both
    // sides in the same form for SameNotes.
    std::stringstream direct;
    MusicXml::WriteVoiceListing(voices, direct);
    EXPECT_TRUE(SameNotes(listed, MusicXml::ParseListing(direct))) << out;

    // The melody: C half, E half tied on to a quarter, a quarter rest, G half.
    const MusicXml::tListedVoice* melody = nullptr;
    // Matches the start of the name only, so text after "Melody" does no harm.
    for (const auto& voice : listed)
        if (voice.name.rfind("Melody", 0) == 0)
            melody = &voice;
    ASSERT_NE(melody, nullptr) << out;
    struct Row {
        long long onset;
        int pitch, duration;
        bool tied;
    };
    // With two divisions a quarter, a half note of 4 divisions is 1680 ticks and a quarter 840.
    // The second bar starts at 3360, its rest at 3360 + 840 = 4200 and the G at 5040. Only the
    // second E counts as tied, and -1 stands for the rest.
    const Row rows[] = {{0, 60, 1680, false}, {1680, 64, 1680, false}, {3360, 64, 840, true},
                        {4200, -1, 840, false}, {5040, 67, 1680, false}};
    ASSERT_EQ(melody->notes.size(), std::size(rows)) << out;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(melody->notes[i].onset, rows[i].onset) << i;
        EXPECT_EQ(melody->notes[i].pitch, rows[i].pitch) << i;
        EXPECT_EQ(melody->notes[i].duration, rows[i].duration) << i;
        EXPECT_EQ(melody->notes[i].tied, rows[i].tied) << i;
    }

    tCXSongDatabase songs;
    songs.Path = database;
    // The tool's process has ended by now, so what is found here has come from the database file.
    ASSERT_TRUE(songs.Open(true));
    ASSERT_EQ(songs.SongList.Count(), 1);
    tCXSong& song = *songs.SongList.Items(0);
    EXPECT_EQ(song.Title, "Tool test");
    EXPECT_EQ(song.Composer, "Ann");
    // The score has one harmony element, and this checks that it reached the song's chord flag.
    EXPECT_TRUE(song.Chords);
    tCXVoiceListEdit* stored = song.GetVoices();
    ASSERT_NE(stored, nullptr);
    std::stringstream reread;
    MusicXml::WriteVoiceListing(*stored, reread);
    std::istringstream rereadIn(reread.str());
    // The stream direct was read to its end by the comparison above, so a new one is made from its
    // text.
    std::istringstream directIn(direct.str());
    EXPECT_TRUE(SameNotes(MusicXml::ParseListing(rereadIn), MusicXml::ParseListing(directIn), false))
        << reread.str() << "\n---\n" << direct.str();
    songs.Close(false);
}

// The failing score comes first, which shows that the tool goes on to the next score and still
// reports the failure in its exit status.
TEST_F(MusicXmlToolTest, AScoreThatFailsIsListedWithItsCodeAndNothingIsStored)
{
    const std::string good = Write("good.xml", kScore);
    // A root element other than score-partwise, for which code 2 is expected in the listing.
    const std::string bad = Write("bad.xml", "<score-timewise version=\"3.1\"/>");
    const std::string database = m_dir + "/songs.db";
    std::string out;
    EXPECT_EQ(Run({"--db", database, bad, good}, out), 1) << out;
    EXPECT_NE(out.find("code 2 "), std::string::npos) << out;
    // This would be the end of a stored or not stored line with an empty title, so its absence
    // shows that no such line was printed for the failed score.
    EXPECT_EQ(out.find("stored \n"), std::string::npos) << out;
    tCXSongDatabase songs;
    songs.Path = database;
    ASSERT_TRUE(songs.Open(true));
    // One song, the good score; the failed one left no entry behind.
    EXPECT_EQ(songs.SongList.Count(), 1);
    songs.Close(false);

    // Both calls end in the usage message: one names no score, the other breaks off after --db,
    // before a database is opened.
    EXPECT_EQ(Run({}, out), 2);
    EXPECT_EQ(Run({"--db"}, out), 2);
}
