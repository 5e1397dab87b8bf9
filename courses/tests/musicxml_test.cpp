/*
 * Runs the MusicXML importer on small scores built as text and checks the result code, the
 * messages and the voices that come out. The helpers assemble measures into a score, write it to a
 * temporary file and import that file into a fresh voice list, so most tests pass through the same
 * entry point as a real import. Code 0 means success, 1 an import with warnings, and higher codes
 * a refusal. Expected notes are compared as plain rows, with 840 ticks to a quarter note. Other
 * tests call the importer's tables, the zip reader and the listing directly.
 */
#include "courses/musicxml.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "courses/musicxmllisting.h"
#include "courses/song.h"
#include "music/chordvoices.h"
#include "music/notes.h"
#include "music/sheetlayout.h"
#include "music/voicelists.h"

namespace {

namespace fs = std::filesystem;

// Owns a directory for the lifetime of the object and deletes it with everything inside, so a path
// it returned is dead once the object is gone.
class TempDir {
public:
    TempDir()
    {
        // The counter separates several directories within one process, and the process id
        // separates test programs running at the same time.
        static int counter = 0;
        m_path = fs::temp_directory_path() /
                 ("cx_musicxml_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::create_directories(m_path);
    }
    ~TempDir() { fs::remove_all(m_path); }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const fs::path file = m_path / name;
        // The unnamed stream is closed at the end of this statement, so the text is completely on
        // disk before the path is returned. Binary mode keeps the bytes unchanged, which the
        // damaged scores rely on.
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    std::string Path(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// The extra text lands between step and octave, the place for an alter element. Notes that need a
// dot, a tie or a tuplet are therefore written out in full by the tests.
std::string Note(const std::string& step, int octave, int duration, const std::string& type,
                 const std::string& extra = {})
{
    return "<note><pitch><step>" + step + "</step>" + extra + "<octave>" + std::to_string(octave) +
           "</octave></pitch><duration>" + std::to_string(duration) + "</duration><type>" + type + "</type></note>";
}

// Without a type the element is left out altogether, and the importer has to find the note value
// from the duration alone.
std::string Rest(int duration, const std::string& type = {})
{
    return "<note><rest/><duration>" + std::to_string(duration) + "</duration>" +
           (type.empty() ? "" : "<type>" + type + "</type>") + "</note>";
}

// Divisions is the number of duration units in a quarter note: with 2, a half note lasts 4. The
// extra text goes in after the time signature and is used for clefs.
std::string Attrs(int divisions, int beats, int beatType, const std::string& more = {})
{
    return "<attributes><divisions>" + std::to_string(divisions) + "</divisions><key><fifths>0</fifths></key>"
           "<time><beats>" + std::to_string(beats) + "</beats><beat-type>" + std::to_string(beatType) +
           "</beat-type></time>" + more + "</attributes>";
}

// A one-part score (or more when parts is given) from measure bodies.
std::string Score(const std::vector<std::string>& measures, const std::string& version = "3.1",
                  const std::string& head = {})
{
    // An empty version drops the attribute instead of writing it empty, which is how the version
    // test gets a score without one.
    std::string xml = "<?xml version=\"1.0\"?><score-partwise" +
                      (version.empty() ? std::string() : " version=\"" + version + "\"") + ">" + head +
                      "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list>"
                      "<part id=\"P1\">";
    for (std::size_t i = 0; i < measures.size(); ++i)
        xml += "<measure number=\"" + std::to_string(i + 1) + "\">" + measures[i] + "</measure>";
    return xml + "</part></score-partwise>";
}

// Keeps the importer alive next to its list, so a test can still ask it for the title, the
// composer or the tempo after the import.
struct Imported {
    std::uint8_t code = 0;
    std::string messages;
    std::unique_ptr<tCXVoiceListEdit> list;
    std::unique_ptr<tMusicXMLImporter> importer;
};

Imported ImportFile(const std::string& path)
{
    Imported r;
    r.list = std::make_unique<tCXVoiceListEdit>(true, 0, false);
    r.importer = std::make_unique<tMusicXMLImporter>();
    r.code = r.importer->ImportMusicXmlFile(path, *r.list);
    r.messages = r.importer->Messages;
    return r;
}

// The temporary directory goes away on return, after the import has finished reading. The file
// name matters to some tests: an untitled score takes its title from it.
Imported ImportText(const std::string& xml, const std::string& name = "score.xml")
{
    TempDir dir;
    return ImportFile(dir.Write(name, xml));
}

struct NoteRow {
    int pitch;
    int value;
    int modifier;
    bool tied;
    int tuplet;   // -1 none
    bool rest;
    bool filler;  // flag bit 8
};

// Copies the fields under test out of the voice, so that two voices can also be compared after one
// has passed through a song.
std::vector<NoteRow> Rows(const tCXStaffVoice& voice)
{
    std::vector<NoteRow> rows;
    for (int i = 0; i < voice.Count(); ++i) {
        const tCXNoteEx& n = *voice.Item(i);
        rows.push_back({n.GetPitch(), n.NoteValue, n.Modifier, n.Tied, n.TupletPosition, n.Rest,
                        n.GetFlag(kNoteFlagFillerRest)});
    }
    return rows;
}

// A tuplet of -1 in an expected row means that the position is not compared; it does not assert
// that the note stands outside a tuplet.
void ExpectRows(const tCXStaffVoice& voice, const std::vector<NoteRow>& expected)
{
    const std::vector<NoteRow> rows = Rows(voice);
    // Stops this helper on a different count, as the loop would otherwise index past the shorter
    // list. The calling test goes on.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i));
        EXPECT_EQ(rows[i].pitch, expected[i].pitch);
        EXPECT_EQ(rows[i].value, expected[i].value);
        EXPECT_EQ(rows[i].modifier, expected[i].modifier);
        EXPECT_EQ(rows[i].tied, expected[i].tied);
        if (expected[i].tuplet >= 0)
            EXPECT_EQ(rows[i].tuplet, expected[i].tuplet);
        EXPECT_EQ(rows[i].rest, expected[i].rest);
        EXPECT_EQ(rows[i].filler, expected[i].filler);
    }
}

}   // namespace

TEST(MusicXml, XmlHelpers)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<a><b><c id='1'/></b><c id='2'/><d type='x'><c id='3'/></d></a>"));
    pugi::xml_node a = doc.document_element();
    EXPECT_EQ(MusicXml::Attribute(MusicXml::FirstDescendant(a, "c"), "id"), "1");
    // Descendants are found at any depth and in document order: id 1 inside b, then 2 directly
    // under a, then 3 inside d.
    const auto all = MusicXml::AllDescendants(a, "c");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(MusicXml::Attribute(all[2], "id"), "3");
    // Element names are compared with their case, so "C" finds nothing and an empty node comes
    // back.
    EXPECT_FALSE(MusicXml::FirstDescendant(a, "C"));
    EXPECT_EQ(MusicXml::Attribute(a, "missing"), "");

    // Blanks around the number and a leading sign are accepted, but the whole text must be a
    // decimal 32-bit integer: 2147483647 passes, while one more gives no value instead of wrapping
    // round.
    struct {
        const char* text;
        std::optional<std::int32_t> value;
    } ints[] = {{" 12 ", 12}, {"-3", -3}, {"+4", 4}, {"", std::nullopt}, {"1.5", std::nullopt},
                {"-", std::nullopt}, {"2147483647", 2147483647}, {"2147483648", std::nullopt},
                {"99999999999999999999", std::nullopt}, {"0x10", std::nullopt}};
    for (const auto& c : ints)
        EXPECT_EQ(MusicXml::ParseInteger(c.text), c.value) << c.text;
}

TEST(MusicXml, ResultTextsAndMessageCap)
{
    EXPECT_EQ(tMusicXMLImporter::ResultText(0), "Import successful");
    EXPECT_EQ(tMusicXMLImporter::ResultText(7), "Invalid MusicXML");
    tMusicXMLImporter importer;
    importer.Context = "ctx";
    importer.AddImportMessage(1, "x");
    // The context is put in front of the text, and each message ends in a comma and a blank, so
    // texts can simply be appended.
    EXPECT_EQ(importer.Messages, "ctx: x, ");
    // 200 messages of at least 14 characters with their separator would exceed 2800, so the cap
    // has to take effect. The bounds below leave room for one message that starts just under 1000
    // and runs over it.
    for (int i = 0; i < 200; ++i)
        importer.AddImportMessage(1, "warning text");
    EXPECT_GE(importer.Messages.size(), 1000u);
    EXPECT_LT(importer.Messages.size(), 1030u);
    // Once the text is full a message is dropped, but its code still counts; otherwise a failure
    // after many warnings would look like a mere warning.
    importer.AddImportMessage(7, "late");
    EXPECT_EQ(importer.ResultCode, 7);
    EXPECT_EQ(importer.Messages.find("late"), std::string::npos);
}

TEST(MusicXml, AlterDurationAndKindTables)
{
    // Each case starts at pitch 71. Halves go to the even neighbour: 0.5 becomes 0, while 1.5 and
    // 2.5 both become 2 and give 73. An alter of 3 is left out and the pitch stays. The returned
    // offset is the applied alter with its sign turned, so -1 gives 70 and 1.
    struct {
        float alter;
        int pitch;
        int offset;
    } alters[] = {{-1, 70, 1}, {1.5f, 73, -2}, {0.5f, 71, 0}, {3, 71, 0}, {2.5f, 73, -2}, {-2, 69, 2}};
    for (const auto& c : alters) {
        int pitch = 71;
        EXPECT_EQ(tMusicXMLImporter::ApplyAlter(c.alter, pitch), c.offset) << c.alter;
        EXPECT_EQ(pitch, c.pitch) << c.alter;
    }

    tMusicXMLImporter importer;
    // With 4 divisions to the quarter, 12 is a dotted half (value 5, modifier 1), 16 a whole (6)
    // and 32 a breve (7). 20 would be five quarters, which no single note value covers.
    importer.Divisions = 4;
    struct {
        int duration;
        bool ok;
        int value;
        int modifier;
    } durations[] = {{12, true, 5, 1}, {20, false, 0, 0}, {4, true, 4, 0}, {16, true, 6, 0}, {32, true, 7, 0}};
    for (const auto& c : durations) {
        int value = 0;
        int modifier = 0;
        EXPECT_EQ(importer.MatchDurationToNoteValue(c.duration, value, modifier), c.ok) << c.duration;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.duration;
            EXPECT_EQ(modifier, c.modifier) << c.duration;
        }
    }
    // 14 of 8 divisions are 1.75 quarters. One dot would make 12, and a second dot cannot be
    // expressed.
    importer.Divisions = 8;
    int value = 0;
    int modifier = 0;
    EXPECT_FALSE(importer.MatchDurationToNoteValue(14, value, modifier));   // double-dotted quarter
    // Zero divisions must not upset the matching: a duration of 0 still reports a match, with the
    // smallest value seen in these tests and the modifier used for groups of seven.
    importer.Divisions = 0;
    EXPECT_TRUE(importer.MatchDurationToNoteValue(0, value, modifier));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(modifier, 4);

    // A capitalised "Dominant" is accepted and an empty kind counts as quality 1. "min1" and
    // "min11" give the same quality as "minor-seventh", but a third digit matches nothing, and
    // "none" is refused too.
    struct {
        const char* kind;
        bool ok;
        int quality;
    } kinds[] = {{"Dominant", true, 7}, {"minor-seventh", true, 8}, {"", true, 1}, {"none", false, 0},
                 {"min1", true, 8}, {"min11", true, 8}, {"min111", false, 0}, {"half-diminished", true, 13}, {"sus4", true, 6}};
    for (const auto& c : kinds) {
        int quality = 0;
        EXPECT_EQ(tMusicXMLImporter::HarmonyKindToQuality(c.kind, quality), c.ok) << c.kind;
        if (c.ok)
            EXPECT_EQ(quality, c.quality) << c.kind;
    }
}

TEST(MusicXml, Versions)
{
    // A version needs a major and a numeric minor part, so "3" and "3.x" are refused just like
    // 5.0. A third part, as in 3.0.1, does no harm, and a score without a version is taken.
    struct {
        const char* version;
        std::uint8_t code;
    } cases[] = {{"3.0", 0}, {"3.1", 0}, {"3.0.1", 0}, {"2.0", 0}, {"", 0}, {"4.0", 0},
                 {"5.0", 6}, {"3", 6}, {"3.x", 6}};
    for (const auto& c : cases) {
        const Imported r = ImportText(Score({Attrs(1, 4, 4) + Rest(4, "whole")}, c.version));
        EXPECT_EQ(r.code, c.code) << c.version;
    }
}

TEST(MusicXml, TiesDotsBreveAndTitle)
{
    // The blanks around Song must be trimmed before title, number and movement are joined to "Song
    // 2 - Part".
    const std::string head = "<work><work-title> Song </work-title><work-number>2</work-number></work>"
                             "<movement-title>Part</movement-title>"
                             "<identification><creator type=\"composer\">Me</creator></identification>";
    // Only the stop side of the tie is given. The Tied flag sits on the later note, the one that
    // continues the sound, so the half note before it stays untied.
    const std::string tiedNote = "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration>"
                                 "<tie type=\"stop\"/><type>quarter</type></note>";
    const Imported r = ImportText(
        Score({Attrs(2, 4, 4) + Note("B", 3, 3, "quarter", "<alter>-1</alter>") + "<note><pitch><step>D</step>"
               "<octave>4</octave></pitch><duration>3</duration><type>quarter</type><dot/></note>" +
               Note("C", 4, 2, "half"),
               tiedNote + Rest(4, "half"),
               "<note><pitch><step>E</step><octave>4</octave></pitch><duration>16</duration><type>breve</type></note>"},
              "3.1", head));
    ASSERT_EQ(r.code, 0) << r.messages;
    EXPECT_EQ(r.importer->GetSongTitle(), "Song 2 - Part");
    EXPECT_EQ(r.importer->Composer, "Me");
    ASSERT_EQ(r.list->Count(), 1);
    // Three measures remain three bars although the last one holds a breve, eight quarters long in
    // 4/4.
    EXPECT_EQ(r.list->Sheet().Bars().Count(), 3);
    // The written type wins over the duration: the first note lasts 3 of 2 divisions, yet is a
    // plain quarter because it has no dot. Its pitch is B, 59, lowered to 58. The breve comes out
    // as two whole notes, the second tied to the first.
    ExpectRows(*r.list->GetVoice(0), {{58, 4, 0, false, -1, false, false},
                                      {62, 4, 1, false, -1, false, false},
                                      {60, 5, 0, false, -1, false, false},
                                      {60, 4, 0, true, -1, false, false},
                                      {-1, 5, 0, false, -1, true, false},
                                      {64, 6, 0, false, -1, false, false},
                                      {64, 6, 0, true, -1, false, false}});
}

TEST(MusicXml, TupletsHalvingAndUpbeat)
{
    // The normal-notes count is fixed at 2, also for the groups of five and seven further down,
    // which must still come out with their own modifiers.
    auto tuplet = [](const std::string& type, int duration, int actual) {
        return "<note><pitch><step>C</step><octave>4</octave></pitch><duration>" + std::to_string(duration) +
               "</duration><type>" + type + "</type><time-modification><actual-notes>" + std::to_string(actual) +
               "</actual-notes><normal-notes>2</normal-notes></time-modification></note>";
    };
    // With 6 divisions to the quarter, a triplet quarter lasts 4 and a triplet eighth 2, so
    // together they fill one beat.
    const Imported r = ImportText(Score({Attrs(6, 4, 4) + tuplet("quarter", 4, 3) + tuplet("eighth", 2, 3)}));
    ASSERT_EQ(r.code, 0) << r.messages;
    // Upbeat of 6 divisions (one quarter): three beats of filler rests come first.
    const std::vector<NoteRow> rows = Rows(*r.list->GetVoice(0));
    // How many rests the padding is split into is left open, so the notes are counted from the end
    // of the voice.
    ASSERT_GE(rows.size(), 3u);
    const std::size_t n = rows.size();
    // The triplet quarter is halved into two triplet eighths at positions 1 and 2, the second tied
    // to the first. The written eighth then takes position 3 and completes the group.
    EXPECT_EQ(rows[n - 3].value, 3);
    EXPECT_EQ(rows[n - 3].tuplet, 1);
    EXPECT_FALSE(rows[n - 3].tied);
    EXPECT_EQ(rows[n - 2].tuplet, 2);
    EXPECT_TRUE(rows[n - 2].tied);
    EXPECT_EQ(rows[n - 1].tuplet, 3);
    EXPECT_EQ(rows[n - 1].modifier, 2);
    int fillerTicks = 0;
    for (std::size_t i = 0; i + 3 < n; ++i) {
        EXPECT_TRUE(rows[i].rest && rows[i].filler);
        fillerTicks += r.list->GetVoice(0)->Item(static_cast<int>(i))->GetTableDurationTicks();
    }
    // Three missing beats of 840 ticks each.
    EXPECT_EQ(fillerTicks, 2520);

    struct {
        int actual;
        int modifier;
    } groups[] = {{5, 3}, {7, 4}};
    for (const auto& g : groups) {
        // Divisions equal to the group size make each member last exactly one unit. Five members
        // and a rest of 5 fill the ten units of a 2/4 bar, so no filler rests get between the
        // expected rows.
        std::string bar = Attrs(g.actual, 2, 4);
        for (int i = 0; i < g.actual; ++i)
            bar += tuplet("16th", 1, g.actual);
        bar += Rest(g.actual, "quarter");
        const Imported t = ImportText(Score({bar}));
        ASSERT_EQ(t.code, 0) << t.messages;
        const std::vector<NoteRow> members = Rows(*t.list->GetVoice(0));
        ASSERT_EQ(members.size(), static_cast<std::size_t>(g.actual + 1));
        for (int i = 0; i < g.actual; ++i) {
            EXPECT_EQ(members[i].modifier, g.modifier);
            EXPECT_EQ(members[i].tuplet, i + 1);
            EXPECT_FALSE(members[i].filler);
        }
    }
}

TEST(MusicXml, AttributesTable)
{
    struct {
        const char* name;
        std::string measure;
        // The codes here: 1 is a warning with the import carried on, 3 a time signature that
        // cannot be represented, 4 a duration that fits no note value, and 7 invalid content.
        std::uint8_t code;
        const char* message;   // part of Messages
    } cases[] = {
        {"6/4 to 12/8", Attrs(1, 6, 4) + Rest(6), 0, ""},
        {"10/8 to 5/4", Attrs(2, 10, 8) + Rest(2), 0, ""},
        {"6/16 to 3/8", Attrs(4, 6, 16) + Rest(6), 0, ""},
        {"7/4", Attrs(1, 7, 4), 3, "Unsupported time signature"},
        {"second key", Attrs(1, 4, 4) + "<attributes><key><fifths>2</fifths></key></attributes>" + Rest(4, "whole"),
         1, "Multiple key signatures found"},
        {"second time", Attrs(1, 4, 4) + Rest(4, "whole") + "<attributes><time><beats>3</beats><beat-type>4</beat-type></time></attributes>",
         1, "Multiple time signatures found"},
        {"clefs", Attrs(1, 4, 4, "<clef><sign>F</sign></clef>") + Rest(4, "whole"), 0, ""},
        {"odd clef", Attrs(1, 4, 4, "<clef><sign>TAB</sign></clef>") + Rest(4, "whole"), 1, "Clef (\"sign\") is \"tab\""},
        {"no time", "<attributes><divisions>1</divisions></attributes>" + Rest(4, "whole"), 7, "XML file: No time signature found"},
        {"grace", Attrs(1, 4, 4) + "<note><grace/><pitch><step>C</step><octave>4</octave></pitch><type>eighth</type></note>" + Rest(4, "whole"),
         1, "Part id \"P1\" Measure \"1\": \"grace\" found, "},
        {"chord", Attrs(1, 4, 4) + Note("C", 4, 4, "whole") + "<note><chord/><pitch><step>E</step><octave>4</octave></pitch><duration>4</duration><type>whole</type></note>",
         1, "polyphonic tone ignored"},
        {"full backup", Attrs(1, 4, 4) + Note("C", 4, 4, "whole") + "<backup><duration>4</duration></backup>" + Note("E", 4, 4, "whole"), 0, ""},
        {"rewind error", Attrs(1, 4, 4) + Note("C", 4, 4, "whole") + "<backup><duration>4</duration></backup>" + Note("E", 4, 2, "half"), 1, "Rewind error"},
        {"3/4 measure rest", Attrs(4, 3, 4) + Rest(12), 0, ""},
        {"5/4 measure rest", Attrs(4, 5, 4) + Rest(20), 4, "Duration=20"},
        {"double dot", Attrs(8, 4, 4) + "<note><rest/><duration>14</duration><type>quarter</type><dot/><dot/></note>", 4, "Duration=14"},
        {"octave 50", Attrs(1, 4, 4) + Note("C", 50, 4, "whole"), 7, "Invalid value of \"octave\""},
        {"unpitched", Attrs(1, 4, 4) + "<note><unpitched><display-step>C</display-step></unpitched><duration>4</duration><type>whole</type></note>", 0, ""},
        {"per-minute", Attrs(1, 4, 4) + "<direction><direction-type><metronome><per-minute>c. 90</per-minute></metronome></direction-type></direction>", 7, "Invalid value of \"per-minute\""},
        {"divisions 0", "<attributes><divisions>0</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes><harmony><root><root-step>C</root-step></root><kind>major</kind><offset>1</offset></harmony>" + Rest(0, "whole"), 7, "divisions"},
    };
    // Every row is the only measure of its own score, so warnings cannot carry over from one row
    // to the next.
    for (const auto& c : cases) {
        const Imported r = ImportText(Score({c.measure}));
        EXPECT_EQ(r.code, c.code) << c.name << ": " << r.messages;
        // An empty expected text is found in any string, so rows with "" check the code alone.
        EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.name << ": " << r.messages;
    }
    // Six quarters are rewritten as twelve eighths; the bar keeps its length and only the
    // numerator doubles.
    const Imported sixFour = ImportText(Score({Attrs(1, 6, 4) + Rest(6)}));
    EXPECT_EQ(sixFour.list->TimeSignature().Numerator(), 12);
    const Imported bass = ImportText(Score({Attrs(1, 4, 4, "<clef><sign>F</sign></clef>") + Rest(4, "whole")}));
    EXPECT_EQ(bass.list->System().Item(0)->Clef, kClefBass);
    // Index 17 is the "unpitched" row. A row added or removed above it shifts the index and needs
    // a change here.
    const Imported unpitched = ImportText(Score({cases[17].measure}));
    EXPECT_TRUE(unpitched.list->GetVoice(0)->Item(0)->Rest);
}

TEST(MusicXml, DocumentFailures)
{
    // Scores ordered by measure instead of by part have a code of their own; the broken or empty
    // documents below all share 7.
    EXPECT_EQ(ImportText("<score-timewise version=\"3.0\"/>").code, 2);
    EXPECT_EQ(ImportText("").code, 7);
    EXPECT_EQ(ImportText("<?xml version=\"1.0\"?>").code, 7);
    EXPECT_EQ(ImportText("<score-partwise><part").code, 7);
    // The part stands before the part list, so its id is still unknown when it is read. A list
    // that follows later does not help.
    const Imported early = ImportText("<score-partwise><part id=\"P1\"><measure/></part><part-list/></score-partwise>");
    EXPECT_EQ(early.code, 7);
    EXPECT_NE(early.messages.find("Part \"P1\" was not found"), std::string::npos);
    const Imported missing = ImportFile("/nonexistent/file.xml");
    EXPECT_EQ(missing.code, 7);
    // An external entity is never loaded.
    const Imported entity = ImportText("<!DOCTYPE s [<!ENTITY x SYSTEM \"/etc/passwd\">]>" + Score({Attrs(1, 4, 4) + Rest(4, "whole")}));
    EXPECT_EQ(entity.code, 0);
}

TEST(MusicXml, PartsAndChordSymbols)
{
    // E lowered by one with a minor seventh and a fifth altered by -1 should merge into a single
    // quality, cqMi7b5, at pitch 63.
    const std::string harmony = "<harmony><root><root-step>E</root-step><root-alter>-1</root-alter></root>"
                                "<kind>minor-seventh</kind><degree><degree-value>5</degree-value>"
                                "<degree-alter>-1</degree-alter><degree-type>alter</degree-type></degree></harmony>";
    const std::string slash = "<harmony><root><root-step>C</root-step></root><kind>Dominant</kind>"
                              "<bass><bass-step>G</bass-step></bass><degree><degree-value>4</degree-value>"
                              "<degree-alter>0</degree-alter><degree-type>Add</degree-type></degree></harmony>";
    // The second part gives only a clef. It has no time signature of its own and still imports,
    // although a score without any is refused. Both parts carry a chord symbol, which is worth a
    // warning.
    const std::string xml =
        "<score-partwise version=\"3.1\"><part-list>"
        "<score-part id=\"P1\"><part-name>Up</part-name></score-part>"
        "<score-part id=\"P2\"><part-name>Down</part-name></score-part></part-list>"
        "<part id=\"P1\"><measure number=\"1\">" +
        Attrs(1, 4, 4) + Note("C", 5, 1, "quarter") + Note("D", 5, 1, "quarter") + harmony + Note("E", 5, 2, "half") +
        "</measure><measure number=\"2\">" + slash + "<harmony><kind>none</kind><root><root-step>C</root-step></root></harmony>" +
        Rest(4, "whole") + "</measure></part>"
        "<part id=\"P2\"><measure number=\"1\"><attributes><clef><sign>F</sign></clef></attributes>" + harmony +
        Rest(4, "whole") + "</measure></part></score-partwise>";
    const Imported r = ImportText(xml);
    EXPECT_EQ(r.code, 1);
    // Both warnings must be present, since either one alone would already give code 1.
    EXPECT_NE(r.messages.find("Multiple voices with Chords"), std::string::npos) << r.messages;
    EXPECT_NE(r.messages.find("Unsupported chord \"none\""), std::string::npos) << r.messages;
    EXPECT_TRUE(r.importer->HasChords);
    // Two parts give two staves but four voices. Chord symbols have voices of their own, which
    // come first: voice 0 holds symbols, and the notes of P1 follow only at index 2.
    ASSERT_EQ(r.list->Count(), 4);
    EXPECT_EQ(r.list->System().Count(), 2);
    EXPECT_EQ(r.list->System().Item(1)->Clef, kClefBass);
    EXPECT_EQ(r.list->GetVoice(2)->Name, "Up (P1)");
    const tCXStaffVoice& chords = *r.list->GetVoice(0);
    ASSERT_GE(chords.Count(), 3);
    // The two quarter slots before beat 3 are merged into one filler rest.
    EXPECT_TRUE(chords.Item(0)->Rest && chords.Item(0)->GetFlag(kNoteFlagFillerRest));
    EXPECT_EQ(chords.Item(0)->GetTableDurationTicks(), 1680);
    EXPECT_EQ(chords.Item(1)->ChordQuality, cqMi7b5);
    EXPECT_EQ(chords.Item(1)->GetPitch(), 63);
    // The symbol is written after two quarters, so it starts at 2 times 840 ticks.
    EXPECT_EQ(chords.Item(1)->StartTicks, 1680);
    // Pitch 63 could equally be a raised D. The spelling has to follow the written root, E with a
    // flat.
    EXPECT_EQ(chords.Item(1)->SpellingAccidental().GetType(), atFlat);
    // "Add" is not "add": the degree is ignored and the dominant stays.
    int found = -1;
    // Keeps the last item that is not a rest. That is the slash chord of the second measure, as
    // the unsupported "none" after it leaves no chord behind.
    for (int i = 2; i < chords.Count(); ++i)
        if (!chords.Item(i)->Rest)
            found = i;
    ASSERT_GE(found, 0);
    EXPECT_EQ(chords.Item(found)->ChordQuality, cq7);
}

namespace {
// The asserts return from this helper only, so a failed archive shows up again as a failed import
// in the caller.
void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, text] : entries) {
        // The final 0 tells libzip not to free the buffer. It does not copy the text either and
        // reads it when the archive is closed, so the entries must stay alive until zip_close.
        zip_source_t* src = zip_source_buffer(z, text.data(), text.size(), 0);
        ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Root name and attribute are open to the caller, so a test can spoil one of them and keep the
// rest valid.
std::string Container(const std::string& root, const std::string& attr)
{
    return "<?xml version=\"1.0\"?><" + root + "><rootfiles><rootfile " + attr + "/></rootfiles></" + root + ">";
}
}   // namespace

TEST(MusicXml, CompressedScores)
{
    TempDir dir;
    const std::string score = Score({Attrs(1, 4, 4) + Note("G", 4, 4, "whole")});
    // The first and last row have the same content and differ only in name: the upper-case
    // extension is not treated as a compressed score. The two between them lack the path or have
    // the wrong root element.
    struct {
        const char* name;
        std::string container;
        std::uint8_t code;
    } cases[] = {
        {"good.mxl", Container("container", "full-path=\"music/s.xml\""), 0},
        {"nopath.mxl", Container("container", "media-type=\"x\""), 7},
        {"badroot.mxl", Container("package", "full-path=\"music/s.xml\""), 7},
        {"SONG.MXL", Container("container", "full-path=\"music/s.xml\""), 7},
    };
    for (const auto& c : cases) {
        const std::string path = dir.Path(c.name);
        MakeZip(path, {{"META-INF/container.xml", c.container}, {"music/s.xml", score}});
        const Imported r = ImportFile(path);
        EXPECT_EQ(r.code, c.code) << c.name;
        if (c.code == 0)
            EXPECT_EQ(r.list->GetVoice(0)->Item(0)->GetPitch(), 67);
    }
    std::string data;
    const std::string path = dir.Path("good.mxl");
    // The entry is stored as "music/s.xml" and still found by its bare file name, so the directory
    // is ignored in the search.
    EXPECT_TRUE(MusicXml::ReadZipEntry(path, "s.xml", data));
    EXPECT_EQ(data, score);
    // The score is longer than 10 bytes, so the read is refused. The buffer still holds the text
    // from the call before and must come back empty, not old or cut short.
    EXPECT_FALSE(MusicXml::ReadZipEntry(path, "s.xml", data, 10));   // over the cap
    EXPECT_TRUE(data.empty());
}

TEST(MusicXml, GetTempoInBeatsTable)
{
    // The file gives the tempo in quarters per minute, the result counts beats of the time
    // signature: 120 quarters are 240 eighths in 6/8, and 100 quarters are 50 halves in 2/2.
    struct {
        int beats, beatType, tempo, expected;
    } cases[] = {{6, 8, 120, 240}, {4, 4, 90, 90}, {2, 2, 100, 50}, {3, 8, 61, 122}};
    for (const auto& c : cases) {
        const Imported r = ImportText(Score({Attrs(1, c.beats, c.beatType) +
                                             "<direction><sound tempo=\"" + std::to_string(c.tempo) +
                                             "\"/></direction>"}));
        // A measure without notes may bring a warning, so code 1 is accepted here as well.
        ASSERT_LT(r.code, 2) << r.messages;
        EXPECT_EQ(r.importer->GetTempoInBeats(), c.expected) << c.beats << "/" << c.beatType;
    }
    // Without any title in the score, the file name without its extension takes its place.
    const Imported untitled = ImportText(Score({Attrs(1, 4, 4)}), "my tune.xml");
    EXPECT_EQ(untitled.importer->GetSongTitle(), "my tune");
}

TEST(MusicXml, SongRoundTrip)
{
    // The C lasts 6 units, a full 3/4 bar, but is typed as a half, and a rest of duration 0
    // follows. Such uneven input must survive the way through the song as well.
    const Imported r = ImportText(Score({Attrs(2, 3, 4) + Note("A", 4, 2, "quarter") + Note("F", 4, 4, "half", "<alter>1</alter>"),
                                         Note("C", 5, 6, "half", "") + "<note><rest/><duration>0</duration></note>"}));
    ASSERT_LT(r.code, 2) << r.messages;
    tCXSong song("t", "", "", "", 120, 4, false, 0, 0);
    ASSERT_TRUE(song.SetVoices(*r.list));
    tCXVoiceListEdit* back = song.GetVoices();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Count(), r.list->Count());
    // The song's copy is compared with the imported voice itself, not with fixed rows, so the test
    // holds whatever the importer makes of the odd second measure.
    const std::vector<NoteRow> a = Rows(*r.list->GetVoice(0));
    const std::vector<NoteRow> b = Rows(*back->GetVoice(0));
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].pitch, b[i].pitch);
        EXPECT_EQ(a[i].value, b[i].value);
        EXPECT_EQ(a[i].tied, b[i].tied);
    }
}

TEST(MusicXml, CorruptionSweepFailsCleanly)
{
    // The offset, backup and forward values lie at or near the limit of 32 bits, so adding them to
    // a position or scaling them to ticks is put to the test even before the text is damaged.
    const std::string good = Score({Attrs(2, 4, 4) + Note("C", 4, 2, "quarter") +
                                    "<harmony><root><root-step>C</root-step></root><kind>major</kind><offset>99999999</offset></harmony>" +
                                    Note("D", 4, 6, "half", "<alter>1</alter>") + "<backup><duration>2147483647</duration></backup>"
                                    "<forward><duration>2147483647</duration></forward>"});
    // A fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // The code is unsigned and the comparison holds for any result. What counts is that the import
    // of each shortened text returns at all.
    for (std::size_t cut = 0; cut < good.size(); cut += 13)
        EXPECT_GE(ImportText(good.substr(0, cut)).code, 0);
    for (int i = 0; i < 200; ++i) {
        std::string bad = good;
        bad[random() % bad.size()] = static_cast<char>(random() % 256);
        EXPECT_GE(ImportText(bad).code, 0);
    }
    // 100000 open elements that are never closed: the parser has to give up with a code instead of
    // running out of stack.
    std::string deep = "<score-partwise><part-list><score-part id=\"P1\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<x>";
    EXPECT_EQ(ImportText(deep).code, 7);
    // Here every element is closed, so the text is well formed, and 20000 levels inside a note
    // must still be refused for their depth.
    std::string nested = "<score-partwise><part-list><score-part id=\"P1\"/></part-list><part id=\"P1\"><measure><note>";
    for (int i = 0; i < 20000; ++i)
        nested += "<x>";
    for (int i = 0; i < 20000; ++i)
        nested += "</x>";
    nested += "</note></measure></part></score-partwise>";
    EXPECT_EQ(ImportText(nested).code, 7);
    // The score is valid apart from the huge offset and the missing kind, so at least a warning
    // has to remain.
    const Imported huge = ImportText(Score({Attrs(1, 4, 4) + Note("C", 4, 4, "whole") +
                                            "<harmony><root><root-step>C</root-step></root><offset>2000000000</offset></harmony>"}));
    EXPECT_GE(huge.code, 1);
}

TEST(MusicXml, ListingParsesBackToTheNoteTable)
{
    TempDir dir;
    const std::string path = dir.Write(
        "tie.xml", Score({Attrs(1, 4, 4) + Rest(1, "quarter") + Note("C", 4, 3, ""),
                          "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration>"
                          "<tie type=\"stop\"/><type>whole</type></note>"}));
    std::stringstream out;
    EXPECT_EQ(MusicXml::ListMusicXmlFile(path, out), 0);
    // Taking a copy of the text does not move the read position, so ParseListing still gets the
    // stream from its beginning.
    const std::string text = out.str();
    EXPECT_NE(text.find("code 0 Import successful\n"), std::string::npos) << text;
    const std::vector<MusicXml::tListedVoice> voices = MusicXml::ParseListing(out);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].name, "Voice (P1)");
    // The dotted half is matched from its duration; the whole is tied over the bar.
    const std::vector<MusicXml::tListedNote> expected = {
        {0, -1, 840, false}, {840, 60, 2520, false}, {3360, 60, 3360, true}};
    // The quarter rest takes 0 to 840, the dotted half adds 2520 and ends at 3360, exactly where
    // the next bar starts. A rest is listed with pitch -1.
    ASSERT_EQ(voices[0].notes.size(), expected.size()) << text;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(voices[0].notes[i].onset, expected[i].onset) << i;
        EXPECT_EQ(voices[0].notes[i].pitch, expected[i].pitch) << i;
        EXPECT_EQ(voices[0].notes[i].duration, expected[i].duration) << i;
        EXPECT_EQ(voices[0].notes[i].tied, expected[i].tied) << i;
    }
}

TEST(MusicXml, LimitsOfVoicesAndChordPlacement)
{
    std::string parts = "<score-partwise><part-list>";
    // All 256 ids are different, and no part has any content, so the refusal comes from the part
    // list alone.
    for (int i = 0; i < 256; ++i)
        parts += "<score-part id=\"P" + std::to_string(i) + "\"/>";
    parts += "</part-list></score-partwise>";
    const Imported many = ImportText(parts);
    EXPECT_EQ(many.code, 7);
    EXPECT_NE(many.messages.find("Too many parts"), std::string::npos);

    // A symbol drawn well left of its note stands one beat earlier.
    const std::string harmony = "<harmony relative-x=\"-20\"><root><root-step>G</root-step></root><kind>major</kind></harmony>";
    // The symbol is written in front of the E on beat three. The chord voice must contain just one
    // rest and then G, pitch 67, lasting to the end of the bar.
    const Imported left = ImportText(Score({Attrs(1, 4, 4) + Note("C", 4, 1, "quarter") + Note("D", 4, 1, "quarter") +
                                            harmony + Note("E", 4, 2, "half")}));
    ASSERT_EQ(left.code, 0) << left.messages;
    const tCXStaffVoice& chords = *left.list->GetVoice(0);
    ASSERT_EQ(chords.Count(), 2);
    EXPECT_TRUE(chords.Item(0)->Rest);
    EXPECT_EQ(chords.Item(1)->GetPitch(), 67);

    // The bar has only 4 units, so an offset of 100 lies far outside. The symbol is given up with
    // a warning, and the list still receives its voices.
    const Imported far = ImportText(Score({Attrs(1, 4, 4) + "<harmony><root><root-step>C</root-step></root>"
                                           "<offset>100</offset></harmony>" + Rest(4, "whole")}));
    EXPECT_EQ(far.code, 1);
    EXPECT_NE(far.messages.find("Harmony offset beyond one bar ignored"), std::string::npos);
    ASSERT_GE(far.list->Count(), 1);
    EXPECT_TRUE(far.list->GetVoice(0)->Item(0)->Unpitched);
}

// One part id repeated thousands of times (each repeat appends to the same
// voice) used to lay the growing voice out after every repeat and to insert
// filler rests at its start; now it is laid out once at the end
// (bench/musicxml_bench.cpp measures the repeats), the result is the same as
// a fresh layout of the whole voice, and only the first part is padded.
TEST(MusicXml, RepeatedPartIdsAreLaidOutOnceAtTheEnd)
{
    constexpr int kRepeats = 1500;
    std::string xml = "<score-partwise version=\"3.1\"><part-list><score-part id=\"P1\"><part-name>Up</part-name>"
                      "</score-part></part-list>";
    for (int i = 0; i < kRepeats; ++i) {
        xml += "<part id=\"P1\"><measure number=\"1\">";
        // Only the first repeat brings divisions and a time signature; the others have to go on
        // with those already read.
        if (i == 0)
            xml += Attrs(1, 4, 4);
        xml += Note("C", 5, 1, "quarter") + "</measure></part>";
    }
    xml += "</score-partwise>";
    const Imported r = ImportText(xml);
    ASSERT_EQ(r.code, 0) << r.messages;
    ASSERT_EQ(r.list->Count(), 1);
    tCXStaffVoice& voice = *r.list->GetVoice(0);
    // The layout must be on again after the import, or later edits would leave the start positions
    // as they are.
    EXPECT_TRUE(voice.LayoutOn());
    std::vector<std::int32_t> starts;
    for (int i = 0; i < voice.Count(); ++i)
        starts.push_back(voice.Item(i)->StartTicks);
    ASSERT_GE(voice.Count(), kRepeats);
    // Switching the layout off and on forces a complete new pass, whose start ticks must equal
    // those recorded from the import.
    voice.SetLayoutOn(false);
    voice.SetLayoutOn(true);
    for (int i = 0; i < voice.Count(); ++i)
        EXPECT_EQ(voice.Item(i)->StartTicks, starts[static_cast<std::size_t>(i)]) << i;
    // Guards the comparison above, which would also succeed if no layout had run and all starts
    // were 0.
    EXPECT_GT(starts.back(), 0);
    // Only the voice's first part pads its short first measure: each repeat
    // used to push filler rests in before everything read so far.
    int notes = 0;
    int fillers = 0;
    for (int i = 0; i < voice.Count(); ++i) {
        notes += !voice.Item(i)->Rest;
        fillers += voice.Item(i)->GetFlag(kNoteFlagFillerRest) ? 1 : 0;
    }
    EXPECT_EQ(notes, kRepeats);
    // The first measure lacks three of its four beats, and at most one rest per beat may fill
    // them. Padding at every repeat would give thousands.
    EXPECT_LE(fillers, 3);
    EXPECT_FALSE(voice.Item(voice.Count() - 1)->Rest);
}
