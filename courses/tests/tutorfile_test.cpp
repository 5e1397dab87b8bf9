/*
 * Checks the reading and writing of course files, down to single bytes. Fill builds a course of
 * two lessons, Save turns a course into bytes at a fixed time, Load reads bytes into another
 * Course, and Chunks lists what a saved file holds; the tests join these to compare, cut, flip or
 * extend files. OldFile and Bytes build files by hand, so that the reader and the writer are also
 * checked against something other than each other. FakeDialogHost collects the message boxes,
 * which lets a test see what the user would have been told.
 */
#include "courses/tutorfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/murmurhash.h"
#include "core/settingsaccess.h"
#include "setups/exsetups.h"
#include "core/streams.h"
#include "core/tests/fake_dialog_host.h"
#include "core/users.h"
#include "courses/tutor.h"
#include "courses/tests/course_fixtures.h"
#include "courses/tests/song_fixtures.h"
#include "music/tonedata.h"
#include "platform/langtexts.h"

#include <filesystem>

namespace {

// Two modules by area: a chord lesson in area 1, a rhythm lesson in area 4.
void Fill(Course& c)
{
    c.groups.Grouping = 1;
    c.header.Grouping = 1;
    c.header.Title = "Golden";
    c.header.Author = "Ann";
    tLessonGroup& chords = c.groups.Lists[1].Add(std::make_unique<tLessonGroup>("Triads", 0, 1));
    auto chord = std::make_unique<tTutorLesson>(1, 0);
    chord->Name = "Major and minor";
    chord->IntroText = "Listen.";
    chord->PassScore = 80;
    chord->GradingScale = 50;
    chord->RequiredCount = 20;
    chord->GotoLesson = 5;   // beyond its group of one: written as -1
    (void)chords.AddLesson(std::move(chord));
    tLessonGroup& rhythm = c.groups.Lists[4].Add(std::make_unique<tLessonGroup>("", 0, 4));
    auto clap = std::make_unique<tTutorLesson>(4, 0);
    clap->SetFlag(0, true);
    (void)rhythm.AddLesson(std::move(clap));
}

// Saving stamps the creation time into the bytes, so the clock is pinned to now; two saves can be
// equal only with equal times. The course itself changes too: its header receives the course ID
// and time, a lesson's GotoLesson may be corrected, and unused songs are removed.
std::vector<std::uint8_t> Save(Course& c, double now)
{
    const DataAxs::ScopedNow clock(now);
    tToneDataV6 definitions;
    tMemoryStream stream;
    EXPECT_TRUE(TutorFile::SaveToStream(stream, c.Parts(), definitions));
    return stream.Bytes();
}

bool Load(Course& c, const std::vector<std::uint8_t>& bytes)
{
    tMemoryStream stream(bytes);
    return TutorFile::LoadFromStream(stream, c.Parts());
}

// The chunks of a saved file: (identifier, offset of the chunk header).
std::vector<std::pair<std::string, std::size_t>> Chunks(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::pair<std::string, std::size_t>> chunks;
    // The first 8 bytes are the file identifier and the container size. Each round then needs a
    // whole 8-byte chunk header and moves on by 8 plus the body size: a chunk at 8 with a 20-byte
    // body puts the next at 36. Sizes are little-endian; the top byte is made unsigned before its
    // shift because a value of 128 or more would reach the sign bit of an int.
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | static_cast<std::uint32_t>(bytes[at + 7]) << 24;
        chunks.emplace_back(std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4), at);
        at += 8 + size;
    }
    return chunks;
}

}  // namespace

TEST(TutorFile, SaveLoadSaveIsStable)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    Course course;
    Fill(course);
    const std::vector<std::uint8_t> first = Save(course, 45000.5);
    // The save corrected the lesson in memory as well, not just in the bytes.
    EXPECT_EQ(course.groups.Lists[1].GetGroup(0)->GetLesson(0)->GotoLesson, -1);
    const auto chunks = Chunks(first);
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].first, "CXTH");
    EXPECT_EQ(chunks[1].first, "CXTD");
    EXPECT_EQ(chunks[2].first, "CXTL");   // no songs: no CXMD
    EXPECT_EQ(std::string(first.begin(), first.begin() + 4), "CC61");
    const std::uint32_t container = first[4] | first[5] << 8 | first[6] << 16 | static_cast<std::uint32_t>(first[7]) << 24;
    // The container size counts what follows it, leaving out the identifier and itself, 4 bytes
    // each.
    EXPECT_EQ(container, first.size() - 8);

    Course back;
    ASSERT_TRUE(Load(back, first));
    EXPECT_EQ(back.header.Title, "Golden");
    EXPECT_EQ(back.header.CreationTime, 45000.5);
    EXPECT_EQ(back.definitions, nullptr);   // no lesson selects a custom item
    ASSERT_EQ(back.groups.Lists[1].Count(), 1);
    const tTutorLesson& chord = *back.groups.Lists[1].GetGroup(0)->GetLesson(0);
    EXPECT_EQ(chord.Name, "Major and minor");
    EXPECT_EQ(chord.IntroText, "Listen.");
    EXPECT_EQ(chord.PassScore, 80);
    EXPECT_EQ(chord.RequiredCount, 20);
    EXPECT_EQ(back.groups.Lists[4].GetGroup(0)->GetLesson(0)->Flags, 1);
    EXPECT_EQ(Save(back, 45000.5), first);   // load → save gives the same bytes

    // Saved again later: the same course ID, a new creation time and key.
    const std::uint32_t id = course.header.CourseID;
    // The course ID is a hash of the chunks after the header, which a later time leaves alone. The
    // course key changes with the new time, so it tells two saves apart where the ID cannot.
    const std::uint64_t key = course.header.GetCourseKey();
    (void)Save(course, 45001.5);
    EXPECT_EQ(course.header.CourseID, id);
    EXPECT_NE(course.header.GetCourseKey(), key);

    // "CXTF" reads the same.
    std::vector<std::uint8_t> cxtf = first;
    cxtf[0] = 'C';
    cxtf[1] = 'X';
    cxtf[2] = 'T';
    cxtf[3] = 'F';
    Course other;
    EXPECT_TRUE(Load(other, cxtf));
}

TEST(TutorFile, DamageAndSkippedChunks)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    Course course;
    Fill(course);
    const std::vector<std::uint8_t> good = Save(course, 45000.5);
    const auto chunks = Chunks(good);
    // Index 3 is the second lesson's chunk (area 4), so the extra chunks go between two good
    // lessons and that one must still be found after them.
    const std::size_t lesson2 = chunks[3].second;

    // An unknown chunk between the lessons and a CXTL of area 15 are skipped.
    std::vector<std::uint8_t> extra(good.begin(), good.begin() + static_cast<long>(lesson2));
    // Two chunks, each an identifier, a little-endian size and a body: ZZZZ with 2 bytes (10 in
    // all) and CXTL with the single byte 15 (9 in all), so 19 bytes are inserted.
    for (const int b : std::initializer_list<int>{'Z', 'Z', 'Z', 'Z', 2, 0, 0, 0, 9, 9, 'C', 'X', 'T', 'L', 1, 0, 0, 0, 15})
        extra.push_back(static_cast<std::uint8_t>(b));
    extra.insert(extra.end(), good.begin() + static_cast<long>(lesson2), good.end());
    // The container size has to grow by those 19 bytes, or it would no longer describe the file.
    // It is stored low byte first.
    const std::uint32_t size = static_cast<std::uint32_t>(extra.size() - 8);
    for (int i = 0; i < 4; ++i)
        extra[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    Course skipped;
    EXPECT_TRUE(Load(skipped, extra));
    EXPECT_EQ(skipped.groups.Lists[4].GetGroup(0)->Count(), 1);

    // The header counts a lesson the file lacks: false.
    Course announced;
    announced.groups.Grouping = 1;
    announced.header.Grouping = 1;
    tLessonGroup& g = announced.groups.Lists[2].Add(std::make_unique<tLessonGroup>("", 0, 2));
    for (int i = 0; i < 3; ++i)
        (void)g.AddLesson(std::make_unique<tTutorLesson>(2, 0));
    std::vector<std::uint8_t> three = Save(announced, 45000.5);
    const auto threeChunks = Chunks(three);
    // The last chunk is cut off at its header, so the two lesson chunks left are whole, while the
    // header chunk still announces three lessons.
    three.resize(threeChunks.back().second);
    Course two;
    EXPECT_FALSE(Load(two, three));

    // Truncated or with flipped bytes: never a crash, and a cut file fails.
    for (std::size_t cut = 0; cut < good.size(); cut += 7) {
        Course c;
        std::vector<std::uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_FALSE(Load(c, bytes)) << cut;
    }
    for (std::size_t at = 0; at < good.size(); at += 3) {
        std::vector<std::uint8_t> bytes = good;
        // The XOR turns over four bits, so the byte is sure to change (0x00 becomes 0xA5). The
        // result of the load is ignored, since a flip inside a text, for example, can leave a
        // readable file.
        bytes[at] ^= 0xA5;
        Course c;
        (void)Load(c, bytes);
    }
}

TEST(TutorFile, SongsArePrunedAndResolved)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    Course course;
    course.groups.Grouping = 1;
    course.header.Grouping = 1;
    course.songs = std::make_unique<tStreamSongDatabase>(true);
    ASSERT_TRUE(course.songs->Open(false));
    tCXSong* used = StoreSong(*course.songs, "Used", 4, 60);
    (void)StoreSong(*course.songs, "Unused", 4, 70);
    tLessonGroup& group = course.groups.Lists[9].Add(std::make_unique<tLessonGroup>("", 0, 9));
    auto lesson = std::make_unique<tTutorLesson>(9, 0);
    auto* setup = DataAxs::AsDatabaseExSetup(lesson->Setup.get());
    setup->QuestionSource = 0;
    setup->SongRefs.Add({used->GetID(), 1, 0, 0, 1});
    setup->SongRefs.Add({424242, 1, 0, 0, 1});   // a song the course does not carry
    (void)group.AddLesson(std::move(lesson));
    const std::vector<std::uint8_t> bytes = Save(course, 45000.5);
    EXPECT_EQ(course.songs->SongList.Count(), 1);   // the unused song went
    // With songs the order is CXTH, CXTD, CXMD and then the lessons, so a reader going front to
    // back meets the songs before the lessons that refer to them.
    EXPECT_EQ(Chunks(bytes)[2].first, "CXMD");

    Course back;
    ASSERT_TRUE(Load(back, bytes));
    ASSERT_NE(back.songs, nullptr);
    EXPECT_TRUE(back.songs->Path.ends_with("/tmpCXTsongdatabase.db"));
    const auto* read = DataAxs::AsDatabaseExSetup(back.groups.Lists[9].GetGroup(0)->GetLesson(0)->Setup.get());
    ASSERT_EQ(read->SongRefs.Count(), 1);   // the missing one dropped, with a box
    // Loading resolved the stored ID to a song of the database that came with the file.
    EXPECT_NE(read->SongRefs.GetReference(0).Song, nullptr);
    EXPECT_EQ(read->QuestionSource, 0);
    EXPECT_FALSE(host.boxes.empty());

    // Without references the database goes and no CXMD is written.
    DataAxs::AsDatabaseExSetup(back.groups.Lists[9].GetGroup(0)->GetLesson(0)->Setup.get())->SongRefs.Clear();
    const std::vector<std::uint8_t> bare = Save(back, 45000.5);
    // With no reference left, the save releases the database object itself, so a song pointer
    // taken from it earlier must not be used afterwards.
    EXPECT_EQ(back.songs, nullptr);
    for (const auto& chunk : Chunks(bare))
        EXPECT_NE(chunk.first, "CXMD");
}

TEST(TutorFile, FailedSaveKeepsTheOldFile)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    const LangTexts::ScopedLangTexts texts;
    SetLangText(6158, "not saved");
    TempFolder folder("tutorfile");
    Course course;
    Fill(course);
    const DataAxs::ScopedNow clock(45000.5);
    tToneDataV6 definitions;
    const std::string path = folder.Path("c.tut");
    ASSERT_TRUE(TutorFile::SaveToFile(path, course.Parts(), definitions));
    EXPECT_EQ(FileMode(path), 0666);
    Course back;
    ASSERT_TRUE(TutorFile::LoadFromFile(path, back.Parts()));
    EXPECT_EQ(back.header.FileName, path);
    // The old content is kept for comparison, and the title is changed before the second save, so
    // a file that had been overwritten would read differently.
    const std::string before = ReadText(path);

    // The rewrite cannot make its temporary file (a folder with contents
    // stands in its place, which even root cannot write through).
    std::filesystem::create_directories(path + ".tmp/in");
    course.header.Title = "Changed";
    EXPECT_FALSE(TutorFile::SaveToFile(path, course.Parts(), definitions));
    EXPECT_EQ(ReadText(path), before);
    // Exactly one box: the earlier save and load showed none, and the failed save told the user
    // once.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "not saved");
    Course none;
    EXPECT_FALSE(TutorFile::LoadFromFile(folder.Path("missing.tut"), none.Parts()));
}

namespace {

// An old-format file: magic, header record with the start indexes, a zero
// tone block, then the lesson records (the first of area 1 with a text).
std::vector<std::uint8_t> OldFile(const std::vector<int>& starts, int lessons, int textLength, int declaredText)
{
    // The layout is 2 magic bytes, a header of kOldTutorHeaderSize bytes, 54360 zero bytes, then
    // 236 bytes per lesson, with the text of lesson 0 right behind its record.
    std::vector<std::uint8_t> bytes = {0xAA, 0x5E};
    std::vector<std::uint8_t> header(kOldTutorHeaderSize, 0);
    // Texts have a length byte in front: 3 and then O, l, d. A lesson name is built the same way
    // with length 2, and its single digit limits lessons to nine.
    header[0] = 3;
    header[1] = 'O';
    header[2] = 'l';
    header[3] = 'd';
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // Start indexes are 16-bit, low byte first, from offset 348: index 0 fills 348 and 349,
        // index 12 fills 372 and 373.
        header[348 + 2 * i] = static_cast<std::uint8_t>(starts[i] & 0xFF);
        header[349 + 2 * i] = static_cast<std::uint8_t>((starts[i] >> 8) & 0xFF);
    }
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.resize(bytes.size() + 54360, 0);
    for (int l = 0; l < lessons; ++l) {
        std::vector<std::uint8_t> record(236, 0);
        record[0] = 2;
        record[1] = 'L';
        record[2] = static_cast<std::uint8_t>('1' + l);
        record[54] = 80;
        record[56] = 12;
        if (l == 0) {
            // The declared length is separate from the number of bytes appended below, so a test
            // can announce more text than there is. Only one byte of it is written, so it has to
            // stay below 256.
            record[234] = static_cast<std::uint8_t>(declaredText);
            bytes.insert(bytes.end(), record.begin(), record.end());
            const std::string text = "a\r\nb";
            for (int i = 0; i < textLength; ++i)
                bytes.push_back(static_cast<std::uint8_t>(text[static_cast<std::size_t>(i) % text.size()]));
        } else {
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
    }
    return bytes;
}

}  // namespace

TEST(TutorFile, OldFormatThroughTheConverters)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    // An area's lesson count is the next start minus its own: 3 - 0 = 3 for area 1, 3 - 3 = 0 for
    // area 2, 5 - 3 = 2 for area 3. Padding the table to 13 entries with 5 leaves the remaining
    // areas without lessons.
    std::vector<int> starts = {0, 3, 3, 5};
    starts.resize(13, 5);
    Course course;
    ASSERT_TRUE(Load(course, OldFile(starts, 5, 4, 4)));
    EXPECT_EQ(course.header.FormatMarker, kTutorFormatOld);
    EXPECT_EQ(course.header.Title, "Old");
    EXPECT_EQ(course.groups.Grouping, 1);
    ASSERT_EQ(course.groups.Lists[1].GetGroup(0)->Count(), 3);
    EXPECT_EQ(course.groups.Lists[2].GetGroup(0)->Count(), 0);
    EXPECT_EQ(course.groups.Lists[3].GetGroup(0)->Count(), 2);
    const tTutorLesson& first = *course.groups.Lists[1].GetGroup(0)->GetLesson(0);
    EXPECT_EQ(first.Name, "L1");
    EXPECT_EQ(first.IntroText, "a\nb");   // CR LF became LF
    EXPECT_EQ(first.PassScore, 80);
    EXPECT_EQ(first.RequiredCount, 12);
    EXPECT_EQ(first.Flags, 1);
    EXPECT_EQ(course.groups.Lists[13].GetGroup(0)->Count(), 0);

    // A negative difference, more lessons or more text than the bytes left: false.
    std::vector<int> negative = starts;
    negative[2] = 1;   // s3 - s2 = -2
    Course a;
    EXPECT_FALSE(Load(a, OldFile(negative, 5, 4, 4)));
    Course b;
    // The starts claim 5 lessons but only 4 records follow, so the second lesson of area 3 is not
    // there.
    EXPECT_FALSE(Load(b, OldFile(starts, 4, 4, 4)));
    std::vector<int> one = {0};
    one.resize(13, 1);   // area 1 holds the only lesson
    Course c;
    // With a truthful text length this small file loads, so the failure of d below comes from the
    // 200 bytes declared against 4 present.
    EXPECT_TRUE(Load(c, OldFile(one, 1, 4, 4)));
    Course d;
    EXPECT_FALSE(Load(d, OldFile(one, 1, 4, 200)));
}

namespace {

// Little-endian bytes, appended field by field as the file tables list them.
struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& U8(int v) { b.push_back(static_cast<std::uint8_t>(v)); return *this; }
    Bytes& U16(int v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
    // Wider values go out lower half first, down to single bytes: 0x01020304 becomes 04 03 02 01.
    Bytes& U32(std::uint32_t v) { return U16(static_cast<int>(v & 0xFFFF)).U16(static_cast<int>(v >> 16)); }
    // Four letters plus the closing zero of the literal make 5 characters. The zero is not
    // written, and a longer or shorter literal does not compile.
    Bytes& Id(const char (&id)[5]) { return U8(id[0]).U8(id[1]).U8(id[2]).U8(id[3]); }
    // A 16-bit length stands in front and no terminator follows; a text longer than 65535 bytes
    // would make the length wrap.
    Bytes& Text(const std::string& t) { U16(static_cast<int>(t.size())); b.insert(b.end(), t.begin(), t.end()); return *this; }
    Bytes& Double(double d) { std::uint64_t v; std::memcpy(&v, &d, 8); return U32(static_cast<std::uint32_t>(v)).U32(static_cast<std::uint32_t>(v >> 32)); }
    Bytes& Raw(const std::vector<std::uint8_t>& r) { b.insert(b.end(), r.begin(), r.end()); return *this; }
    // The size is taken from body as it is now, so a body must be complete before it is wrapped.
    Bytes& Chunk(const char (&id)[5], const Bytes& body) { return Id(id).U32(static_cast<std::uint32_t>(body.b.size())).Raw(body.b); }
};

// The setup writes its own bytes here, so the golden comparison below fixes where they stand in a
// lesson and not their inner layout.
std::vector<std::uint8_t> SetupBytes(int area)
{
    auto setup = DataAxs::CreateExSetupForExercise(area);
    tMemoryStream stream;
    (void)setup->SaveToStream(stream);
    return stream.Bytes();
}

}  // namespace

TEST(TutorFile, GoldenFileFieldByField)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    Course course;
    Fill(course);
    const std::vector<std::uint8_t> saved = Save(course, 45000.5);

    tToneDataV6 definitions;
    tMemoryStream cxtd;
    (void)definitions.WriteChunk(cxtd);
    Bytes chord;
    // The values come from Fill: area 1, pass score 80, grading scale 50, required count 20.
    // 0xFFFF is the 16-bit form of -1, written for the GotoLesson that lay beyond its group.
    chord.U8(1).U16(0).Text("Major and minor").U8(0).U8(80).U8(50).U16(20).U16(0).U16(0).U16(0xFFFF).Text("Listen.").Raw(SetupBytes(1));
    Bytes clap;
    // The 1 before 0xFFFF is the flag that Fill sets; the GotoLesson that Fill never touches is
    // written as -1 too.
    clap.U8(4).U16(0).Text("").U8(0).U8(0).U8(0).U16(0).U16(0).U16(1).U16(0xFFFF).Text("").Raw(SetupBytes(4));
    Bytes inner;
    inner.Raw(cxtd.Bytes()).Chunk("CXTL", chord).Chunk("CXTL", clap);
    std::uint32_t courseId = 0;
    // The hash runs over the definitions and lesson chunks, their headers included. It must be
    // known before the header is built, because the CXTH chunk carries the result and so cannot be
    // part of what is hashed.
    MurmurHash::MurmurHash3Buffer(inner.b.data(), static_cast<std::uint32_t>(inner.b.size()), MurmurHash::kStoredSeed, courseId);
    Bytes header;
    header.U16(1).Double(45000.5).U32(courseId).U16(2);
    header.U16(0).U16(1).U8(1).Text("Triads").Text("");   // area 1's module
    header.U16(0).U16(1).U8(4).Text("").Text("");         // area 4's module
    header.Text("Golden").Text("").Text("Ann");
    Bytes body;
    body.Chunk("CXTH", header).Raw(inner.b);
    Bytes file;
    file.Id("CC61").U32(static_cast<std::uint32_t>(body.b.size())).Raw(body.b);
    // The whole file is compared, so a field added, widened or moved in the writer fails here and
    // needs the bytes above changed with it.
    EXPECT_EQ(saved, file.b);
    EXPECT_EQ(course.header.CourseID, courseId);
}

// A course with songs, cut short and with bytes flipped every few bytes:
// reading never crashes (run under the sanitizers) and a cut file fails.
TEST(TutorFile, CorruptionSweepWithSongs)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    Course course;
    Fill(course);
    course.songs = std::make_unique<tStreamSongDatabase>(true);
    ASSERT_TRUE(course.songs->Open(false));
    tCXSong* song = StoreSong(*course.songs, "S", 4);
    tLessonGroup& group = course.groups.Lists[9].Add(std::make_unique<tLessonGroup>("", 0, 9));
    auto lesson = std::make_unique<tTutorLesson>(9, 0);
    auto* setup = DataAxs::AsDatabaseExSetup(lesson->Setup.get());
    setup->QuestionSource = 0;
    setup->SongRefs.Add({song->GetID(), 1, 0, 0, 1});
    (void)group.AddLesson(std::move(lesson));
    const std::vector<std::uint8_t> good = Save(course, 45000.5);
    // The step grows with the file so that the sweep stays at 40 cuts or fewer: 4000 bytes give a
    // step of 101 and cuts at 0, 101 and so on up to 3939.
    for (std::size_t cut = 0; cut < good.size(); cut += good.size() / 40 + 1) {
        Course c;
        EXPECT_FALSE(Load(c, std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)))) << cut;
    }
    for (std::size_t at = 0; at < good.size(); at += good.size() / 60 + 1) {
        std::vector<std::uint8_t> bytes = good;
        bytes[at] ^= 0xFF;
        Course c;
        (void)Load(c, bytes);
    }
    // Undamaged, the same bytes load, so the failures above come from the cuts.
    Course intact;
    EXPECT_TRUE(Load(intact, good));
}

TEST(TutorFile, OwnDefinitionsStayWhenALessonSelectsACustomItem)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    Course course;
    course.groups.Grouping = 1;
    tLessonGroup& group = course.groups.Lists[1].Add(std::make_unique<tLessonGroup>("", 0, 1));
    auto lesson = std::make_unique<tTutorLesson>(1, 0);
    auto* chord = DataAxs::AsChordExSetup(lesson->Setup.get());
    chord->ItemList = {28};   // the first custom chord
    chord->Select(28, true);
    (void)group.AddLesson(std::move(lesson));
    const DataAxs::ScopedNow clock(45000.5);
    // These definitions belong to the caller and not to the course. The save writes them into the
    // file, and the load hands them over as the course's own because a lesson selects item 28.
    tToneDataV6 definitions;
    tChordDefinition custom;
    custom.name = "Mine";
    custom.chord.count = 3;
    (void)definitions.GetList(3)->SetDefinition(28, custom);
    tMemoryStream stream;
    ASSERT_TRUE(TutorFile::SaveToStream(stream, course.Parts(), definitions));
    Course back;
    ASSERT_TRUE(Load(back, stream.Bytes()));
    ASSERT_NE(back.definitions, nullptr);
    EXPECT_EQ(back.definitions->GetList(3)->Definition(28).name, "Mine");
}

TEST(TutorFile, MoreGroupRecordsThanTheHeaderCountsRefuseTheSave)
{
    Course course;
    course.groups.Grouping = 2;
    // 65536 is one more than a 16-bit group count can hold; cut to 16 bits it would become 0. The
    // save must refuse before its first byte, as the empty stream shows.
    for (int g = 0; g < 65536; ++g)
        course.groups.Lists[0].Add(std::make_unique<tLessonGroup>("", g, 0));
    tToneDataV6 definitions;
    tMemoryStream stream;
    EXPECT_FALSE(TutorFile::SaveToStream(stream, course.Parts(), definitions));
    EXPECT_EQ(stream.Size(), 0);
}

TEST(TutorFile, TheEnginesCourseReadsARealFile)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    TempFolder folder("tutorfile_engine");
    Course course;
    Fill(course);
    const DataAxs::ScopedNow clock(45000.5);
    tToneDataV6 definitions;
    const std::string path = folder.Path("real.tut");
    ASSERT_TRUE(TutorFile::SaveToFile(path, course.Parts(), definitions));

    tFileTutor tutor;
    ASSERT_TRUE(tutor.LoadFromFile(path));
    EXPECT_EQ(tutor.Header.Title, "Golden");
    EXPECT_EQ(tutor.GetFileName(), path);
    EXPECT_EQ(tutor.GetGrouping(), 1);
    ASSERT_EQ(tutor.GetGroupList(1).Count(), 1);
    EXPECT_EQ(tutor.GetGroupList(1).GetGroup(0)->Name, "Triads");
    EXPECT_TRUE(tutor.AreaHasLessons(4));
    tUserInfo user(3);
    user.CurrentMode.SelectState(0, 0);
    ASSERT_NE(tutor.GetCurrentLesson(&user, 1), nullptr);
    EXPECT_EQ(tutor.GetCurrentLesson(&user, 1)->Name, "Major and minor");
    EXPECT_EQ(tutor.GetCurrentLesson(nullptr, 1), nullptr);
    EXPECT_FALSE(tutor.HasOwnDefinitions());

    WriteText(folder.Path("bad.tut"), "no course");
    // The tutor still holds the good course at this point, so this shows that a failed load clears
    // it and does not keep the old one.
    EXPECT_FALSE(tutor.LoadFromFile(folder.Path("bad.tut")));
    EXPECT_TRUE(tutor.IsEmpty());
}

// Two programs saving one course: the later save used to replace the other's
// edit without a word. Now it is refused and told, and the other edit stays.
TEST(TutorFile, ASaveOverAnotherProgramsSaveIsRefusedAndTold)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    const LangTexts::ScopedLangTexts texts;
    SetLangText(9240, "changed elsewhere: %s");
    TempFolder folder("tutorfile-two");
    const std::string path = folder.Path("c.tut");
    tToneDataV6 definitions;
    {
        Course course;
        Fill(course);
        const DataAxs::ScopedNow clock(45000.5);
        ASSERT_TRUE(TutorFile::SaveToFile(path, course.Parts(), definitions));
    }
    Course first;
    Course second;
    // Both copies are read from the same state of the file and stand for the two programs. The
    // save of the first then changes the file after the second has read it.
    ASSERT_TRUE(TutorFile::LoadFromFile(path, first.Parts()));
    ASSERT_TRUE(TutorFile::LoadFromFile(path, second.Parts()));
    first.header.Title = "First's edit";
    {
        const DataAxs::ScopedNow clock(45001.5);
        ASSERT_TRUE(TutorFile::SaveToFile(path, first.Parts(), definitions));
    }
    second.header.Title = "Second's edit";
    const std::uint32_t secondId = second.header.CourseID;
    {
        const DataAxs::ScopedNow clock(45002.5);
        EXPECT_FALSE(TutorFile::SaveToFile(path, second.Parts(), definitions));
    }
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "changed elsewhere: " + path);
    EXPECT_EQ(second.header.CourseID, secondId);
    Course onDisk;
    ASSERT_TRUE(TutorFile::LoadFromFile(path, onDisk.Parts()));
    EXPECT_EQ(onDisk.header.Title, "First's edit");

    // The refused edit can go to another name, and the first program keeps
    // saving its own file.
    {
        const DataAxs::ScopedNow clock(45003.5);
        EXPECT_TRUE(TutorFile::SaveToFile(folder.Path("mine.tut"), second.Parts(), definitions));
        first.header.Title = "First again";
        EXPECT_TRUE(TutorFile::SaveToFile(path, first.Parts(), definitions));
        // Saving twice in a row checks that a course accepts its own last write and does not take
        // it for another program's.
        EXPECT_TRUE(TutorFile::SaveToFile(path, first.Parts(), definitions));
    }
    EXPECT_EQ(host.boxes.size(), 1u);
}

// A header that numbers its group 7 while the group stands first: the
// lesson loaded, but what was saved from it lost the lesson on the next read.
TEST(TutorFile, AGroupNumberOtherThanItsPlaceIsRenumbered)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    Course course;
    Fill(course);
    std::vector<std::uint8_t> bytes = Save(course, 45000.5);
    const std::string name = "Triads";
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    // The record: name, lesson count (2 bytes), group number (2 bytes), area.
    const std::size_t number = static_cast<std::size_t>(at - bytes.begin()) + name.size() + 2;
    ASSERT_EQ(bytes[number], 0);
    bytes[number] = 7;
    Course hostile;
    ASSERT_TRUE(Load(hostile, bytes));
    EXPECT_EQ(hostile.groups.Lists[1].GetGroup(0)->Number, 0);
    EXPECT_EQ(hostile.groups.Lists[1].GetGroup(0)->Count(), 1);
    // The edit made after the first load lets the last check prove that the name came through the
    // rewritten file.
    hostile.groups.Lists[1].GetGroup(0)->GetLesson(0)->Name = "Edited";
    const std::vector<std::uint8_t> again = Save(hostile, 45001.5);
    Course back;
    ASSERT_TRUE(Load(back, again));
    ASSERT_EQ(back.groups.Lists[1].Count(), 1);
    ASSERT_EQ(back.groups.Lists[1].GetGroup(0)->Count(), 1);
    EXPECT_EQ(back.groups.Lists[1].GetGroup(0)->GetLesson(0)->Name, "Edited");
}
