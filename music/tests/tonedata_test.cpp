/*
 * Checks the tone lists held by tToneDataV6 and the binary chunk they are stored in. A list is
 * picked by its kind, and in kinds 3 to 6 the custom definitions share one id range with the
 * built-in ones and start after them. Saving writes an 8-byte header and a block for each of those
 * kinds; loading reads the blocks back and, for the damage tried here, shows one message and
 * returns to the defaults. The file tests use a temporary directory and a fake dialog host that
 * collects the messages. Other tests merge two sets of lists, exchange names as text and derive
 * inversion names from the chord list.
 */
#include "music/tonedata.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/dialoghelpers.h"
#include "core/streams.h"
#include "core/tests/fake_dialog_host.h"
#include "music/tonenaming.h"
#include "platform/langtexts.h"

namespace {

// Spaces are optional between pairs, so the string literals of the chunk can be joined without
// one: "00" followed by "03" still reads as two bytes. A single character left at the end is
// ignored.
std::vector<std::uint8_t> Hex(const std::string& text)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Appends without a bounds check, so the caller must pass no more tones than the array holds.
tChordDefinition Def(std::initializer_list<tToneItem> tones, const std::string& name)
{
    tChordDefinition d;
    for (const auto& t : tones)
        d.chord.tones[d.chord.count++] = t;
    d.name = name;
    return d;
}

// A missing file gives an empty vector. Comparing the result with non-empty bytes therefore also
// proves that the file exists.
std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces earlier content. With no bytes it still creates an empty file, which one test relies
// on.
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct ToneDataFixture : ::testing::Test {
    LangTexts::ScopedLangTexts texts;
    ScopedToneNaming naming;
    FakeDialogHost host;
    // Holds a reference to host, so host has to be declared first: members are built in this order
    // and destroyed in reverse.
    DialogHelpers::ScopedDialogHost scopedHost{host};
    std::string dir;
    std::string file;

    void SetUp() override
    {
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/cx_tonedata_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir + "/Chord.da6";
    }
    void TearDown() override
    {
        // Covers the file, the copy moved aside after a failed load and the temporary file of a
        // save. Files that do not exist are passed over, because the results are ignored.
        for (const char* suffix : {"", ".bad", ".tmp"})
            std::remove((file + suffix).c_str());
        // Removes the directory only if it is empty, so it has to come after the files.
        std::remove(dir.c_str());
    }
};

// The chunk with one user chord (id 28, "A", tones 60 and 63 flat) and one
// user scale, and no progressions (so the defaults come back on reading).
const char* const kChunkHex =
    "43 58 54 44 23 00 00 00"                 // "CXTD", body of 35 bytes
    "03 01 00  1C 00 00 00 02 3C 00 00 00 3F 01 00 00 01 00 41"   // chords: id 28
    "04 00 00"                                 // inversions: none
    "05 00 00"                                 // progressions: none
    "06 01 00  1F 00 00 00 00 00 00";          // scales: id 31, no tones, empty name

}  // namespace

TEST(ToneData, ListKindsAndCounts)
{
    tToneDataV6 data;
    struct Case {
        int kind;
        int builtIn;
        int limit;
        bool customizable;
    };
    // The id limit is exclusive. 28 built-in chords leave the ids 28 to 119, which is 92 places
    // for custom ones. Kinds 1 and 2 have a limit equal to their built-in count and so leave no
    // room.
    for (const auto& c : {Case{1, 37, 37, false}, Case{2, 49, 49, false}, Case{3, 28, 120, true},
                          Case{4, 26, 120, true}, Case{5, 0, 120, true}, Case{6, 31, 120, true}}) {
        const auto* list = data.GetList(c.kind);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->BuiltInCount(), c.builtIn) << c.kind;
        EXPECT_EQ(list->IdLimit(), c.limit) << c.kind;
        EXPECT_EQ(list->IsCustomizable(), c.customizable) << c.kind;
    }
    // Kind 5 has no built-in entries; its 35 default progressions are stored as custom ones with
    // the ids 0 to 34.
    EXPECT_EQ(data.GetList(5)->GetCustomCount(), 35);
    EXPECT_EQ(data.GetList(7), nullptr);
    // Exercise numbers are not list kinds: exercise 1 uses list 3 and exercise 3 uses list 1. An
    // exercise without a list gives null.
    EXPECT_EQ(data.GetListForExercise(1), data.GetList(3));
    EXPECT_EQ(data.GetListForExercise(3), data.GetList(1));
    EXPECT_EQ(data.GetListForExercise(9), data.GetList(6));
    EXPECT_EQ(data.GetListForExercise(12), data.GetList(2));
    EXPECT_EQ(data.GetListForExercise(4), nullptr);
}

TEST(ToneData, DefinitionsByIdAndDeletion)
{
    tToneDataV6 data;
    auto& chords = *data.GetList(3);
    // Id 5 belongs to a built-in chord. The call refuses it with -1 and adds nothing.
    EXPECT_EQ(chords.SetDefinition(5, Def({{60, 0}}, "x")), -1);
    EXPECT_EQ(chords.GetCustomCount(), 0);
    EXPECT_EQ(chords.Definition(1).chord, PredefinedTones().chords[1].chord);
    // An id within the limit that nobody has defined reads as an empty definition, not as an
    // error.
    EXPECT_EQ(chords.Definition(77).chord.count, 0);
    EXPECT_EQ(chords.Definition(77).name, "");

    for (const int id : {28, 29, 30})
        chords.SetDefinition(id, Def({{60, 0}, {64, 0}}, "c" + std::to_string(id)));
    // Setting an id that is already taken replaces its entry, so the count stays at 3.
    chords.SetDefinition(29, Def({{60, 0}, {65, 0}}, "changed"));
    EXPECT_EQ(chords.GetCustomCount(), 3);
    chords.DeleteDefinition(29);
    chords.DeleteDefinition(3);   // built in: nothing
    ASSERT_EQ(chords.GetCustomCount(), 2);
    // Deleting 29 closes the gap in the index but leaves the ids alone: index 1 now holds id 30.
    // The total is 28 built in plus 2.
    EXPECT_EQ(chords.CustomId(0), 28);
    EXPECT_EQ(chords.CustomId(1), 30);
    EXPECT_EQ(chords.GetTotalCount(), 30);
}

TEST_F(ToneDataFixture, IntervalSingingNamesUseTheFormats)
{
    texts.Texts().Set(3190, "%s up");
    texts.Texts().Set(3192, "%s down");
    BuiltinTones::ApplyLanguageTexts();
    tToneDataV6 data;
    const auto& sing = *data.GetList(2);
    EXPECT_EQ(sing.Definition(0).name, "1");
    EXPECT_EQ(sing.Definition(3).name, "b3 up");
    // Ids 1 to 24 are sung upwards and the next 24 downwards, so 27 is interval 27 - 24 = 3 and 48
    // is interval 24, two octaves. Both directions share the tones of the plain interval.
    EXPECT_EQ(sing.Definition(27).name, "b3 down");
    EXPECT_EQ(sing.Definition(27).chord, PredefinedTones().intervals[3].chord);
    EXPECT_EQ(sing.Definition(48).name, "2 Octaves down");
    // The names live outside data, so they are put back for the tests that follow.
    BuiltinTones::ResetNames();
}

TEST_F(ToneDataFixture, ChunkMatchesHandWrittenBytesAndRoundTrips)
{
    tToneDataV6 data;
    // Also removes the 35 default progressions. Without this the progression block would not be
    // empty and the bytes would differ.
    data.ClearCustomDefinitions();
    data.GetList(3)->SetDefinition(28, Def({{60, 0}, {63, atFlat}}, "A"));
    data.GetList(6)->SetDefinition(31, Def({}, ""));
    ASSERT_TRUE(data.SaveToneDataFile(file));
    EXPECT_EQ(ReadFile(file), Hex(kChunkHex));
    EXPECT_TRUE(host.boxes.empty());

    tToneDataV6 back;
    back.LoadToneDataFile(file);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(back.GetList(3)->GetCustomCount(), 1);
    EXPECT_EQ(back.GetList(3)->Definition(28), data.GetList(3)->Definition(28));
    EXPECT_EQ(back.GetList(5)->GetCustomCount(), 35);   // an empty block brings the defaults back
    EXPECT_EQ(back.GetList(6)->CustomId(0), 31);
}

TEST_F(ToneDataFixture, DefaultProgressionsRoundTrip)
{
    tToneDataV6 data;
    tMemoryStream stream;
    const int written = data.WriteChunk(stream);
    EXPECT_EQ(written, stream.Size());
    // ReadLists expects the stream at the first block, so the 8 header bytes (identifier and body
    // length) are skipped here.
    stream.Seek(8, tSeekOrigin::soBeginning);
    tToneDataV6 back;
    // Drops the defaults of the new object first, so that they cannot be mistaken for entries that
    // were read.
    back.GetList(5)->ClearCustom();
    std::string error;
    ASSERT_TRUE(back.ReadLists(stream, error)) << error;
    ASSERT_EQ(back.GetList(5)->GetCustomCount(), 35);
    for (int i = 0; i < 35; ++i) {
        EXPECT_EQ(back.GetList(5)->CustomId(i), i);
        EXPECT_EQ(back.GetList(5)->CustomEntry(i), data.GetList(5)->CustomEntry(i)) << i;
    }
    EXPECT_EQ(data.GetList(5)->Definition(2).name, "V " + MusicDef::ChordSuffix(cq7) + " - I");
}

TEST_F(ToneDataFixture, WrongIdentifierIsReportedAndTheFileKept)
{
    auto bytes = Hex(kChunkHex);
    bytes[0] = 'X';
    WriteFile(file, bytes);
    tToneDataV6 data;
    // A definition made before the load. It has to be gone afterwards, because a failed load
    // leaves only the defaults and not the earlier content.
    data.GetList(3)->SetDefinition(40, Def({{60, 0}, {62, 0}}, "mine"));
    data.LoadToneDataFile(file);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message,
              "Error loading file with custom chords/scales. Try to delete: " + file + "\r\nInvalid file ID");
    EXPECT_EQ(data.GetList(3)->GetCustomCount(), 0);
    EXPECT_EQ(data.GetList(5)->GetCustomCount(), 35);
    // Moved aside, so the next save cannot destroy what the user may still recover.
    EXPECT_EQ(ReadFile(file + ".bad"), bytes);
    // Writes a new file under the original name; the copy moved aside must keep its bytes.
    ASSERT_TRUE(data.SaveToneDataFile(file));
    EXPECT_EQ(ReadFile(file + ".bad"), bytes);
}

TEST_F(ToneDataFixture, MissingAndEmptyFilesLoadNothing)
{
    tToneDataV6 data;
    data.LoadToneDataFile(file);
    WriteFile(file, {});
    data.LoadToneDataFile(file);
    // Neither a missing file nor one of zero length counts as damage, so no message appears.
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(data.GetList(5)->GetCustomCount(), 35);
    EXPECT_EQ(data.GetList(3)->GetCustomCount(), 0);
}

TEST_F(ToneDataFixture, DamagedEntriesFailTheLoad)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    auto tooManyTones = Hex(kChunkHex);
    // The body starts at 8. Within it come the kind (1 byte), the number of entries (2) and the id
    // (4), so offset 7 is the tone count of the first chord. It goes from 2 to 13, more than an
    // entry may have.
    tooManyTones[8 + 7] = 13;
    auto badKind = Hex(kChunkHex);
    // The first body byte is the kind of the first block, and 9 names no list.
    badKind[8] = 9;
    auto cut = Hex(kChunkHex);
    // The last entry takes 7 bytes: id, tone count and name length. Without the last 4 the data
    // ends inside the id, while the header still promises 35 bytes.
    cut.resize(cut.size() - 4);
    for (const auto& c : {Case{"count", tooManyTones}, Case{"kind", badKind}, Case{"cut", cut}}) {
        host.boxes.clear();
        WriteFile(file, c.bytes);
        tToneDataV6 data;
        data.LoadToneDataFile(file);
        ASSERT_EQ(host.boxes.size(), 1u) << c.what;
        EXPECT_NE(host.boxes[0].message.find("\r\nStream read error"), std::string::npos) << c.what;
        // Two of the damaged files have a readable chord ahead of the fault or end later on, yet
        // nothing read before the error is kept.
        EXPECT_EQ(data.GetList(3)->GetCustomCount(), 0) << c.what;
        EXPECT_EQ(data.GetList(5)->GetCustomCount(), 35) << c.what;
    }
}

TEST_F(ToneDataFixture, FailedSaveLeavesTheOldFile)
{
    const auto old = Hex(kChunkHex);
    WriteFile(file, old);
    ASSERT_EQ(::mkdir((file + ".tmp").c_str(), 0700), 0);   // the temporary file cannot be made
    tToneDataV6 data;
    EXPECT_FALSE(data.SaveToneDataFile(file));
    ::rmdir((file + ".tmp").c_str());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "Error saving tone data:\r\n" + file);
    // The save goes through the temporary name first, so a failure there never touches the
    // existing file.
    EXPECT_EQ(ReadFile(file), old);
}

TEST(ToneData, RandomBytesNeverCrashTheReader)
{
    // A fixed seed makes each run produce the same bytes, so a failing round can be repeated.
    std::uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // Takes the top byte, because the low bits of such a generator repeat with short periods.
        return static_cast<std::uint8_t>(seed >> 24);
    };
    const auto valid = Hex(kChunkHex);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes = valid;
        // Mostly valid structure with a few bytes changed, or pure noise.
        if (round % 3 == 0) {
            // 0 to 63 bytes, so the noise can be shorter than the 8 bytes skipped before reading.
            bytes.resize(next() % 64);
            for (auto& b : bytes)
                b = next();
        } else {
            // Changes at most three bytes. Positions may coincide or fall into the header, which
            // ReadLists does not see.
            for (int k = 0; k < 3; ++k)
                bytes[next() % bytes.size()] = next();
        }
        tMemoryStream stream(bytes);
        tToneDataV6 data;
        std::string error;
        stream.Seek(8, tSeekOrigin::soBeginning);
        (void)data.ReadLists(stream, error);
        // Whatever the reader accepted must also be usable. The customizable kinds are renamed,
        // spelled out as progressions and written again, since a bad count or id might only show
        // there.
        for (int kind = 3; kind <= 6; ++kind) {
            auto& list = *data.GetList(kind);
            list.UpdateNames();
            for (int i = 0; i < list.GetCustomCount(); ++i)
                (void)ToneNaming().GetProgressionText(list.CustomEntry(i).chord.tones.data(), list.CustomEntry(i).chord.count);
        }
        tMemoryStream out;
        (void)data.WriteChunk(out);
    }
}

TEST(ToneData, MergeRemapsTakenIds)
{
    tToneDataV6 user;
    tToneDataV6 course;
    user.GetList(3)->SetDefinition(28, Def({{60, 0}, {64, 0}}, "mine"));
    user.GetList(3)->SetDefinition(29, Def({{60, 0}, {65, 0}}, "mine too"));
    course.GetList(3)->SetDefinition(28, Def({{60, 0}, {66, 0}}, "course 28"));
    course.GetList(3)->SetDefinition(50, Def({{60, 0}, {67, 0}}, "course 50"));
    tToneDataRemap remap;
    user.MergeCustomFrom(course, remap);
    int id = -1;
    ASSERT_TRUE(remap.GetRemap(3).Find(28, id));
    // 28 and 29 are taken on the user's side, so the course chord moves to the first free id, 30.
    // Id 50 is free and is kept, but it is still entered in the remap.
    EXPECT_EQ(id, 30);
    ASSERT_TRUE(remap.GetRemap(3).Find(50, id));
    EXPECT_EQ(id, 50);
    EXPECT_EQ(user.GetList(3)->Definition(30).name, "course 28");
    EXPECT_EQ(user.GetList(3)->Definition(28).name, "mine");
    // Kind 1 takes no custom entries, so there is nothing to remap.
    EXPECT_EQ(remap.GetRemap(1).Count(), 0);
    // Progressions: the course's defaults land on the ids after the user's.
    EXPECT_EQ(remap.GetRemap(5).Count(), 35);
    ASSERT_TRUE(remap.GetRemap(5).Find(0, id));
    EXPECT_EQ(id, 35);

    tToneDataV6 full;
    // Fills all 92 places from 28 to 119. The merge then has no free id: the course chords are
    // left out and get no remap entry.
    for (int i = 28; i < 120; ++i)
        full.GetList(3)->SetDefinition(i, Def({{60, 0}}, "f"));
    tToneDataRemap none;
    full.MergeCustomFrom(course, none);
    EXPECT_EQ(none.GetRemap(3).Count(), 0);
    EXPECT_EQ(full.GetList(3)->GetCustomCount(), 92);
}

TEST(ToneData, CourseTextNames)
{
    tToneDataV6 data;
    auto& chords = *data.GetList(3);
    chords.SetDefinition(28, Def({{60, 0}, {64, 0}}, "A"));
    chords.SetDefinition(29, Def({{60, 0}}, "single"));
    chords.SetDefinition(30, Def({{60, 0}, {65, 0}}, "B"));
    // Chord 29 has a single tone and is left out of the text, so the second name belongs to id 30.
    // Reading the text back skips it in the same way.
    EXPECT_EQ(chords.GetCustomNamesText(), "[+3+] \"A\", \"B\"");
    EXPECT_EQ(data.GetList(6)->GetCustomNamesText(), "");

    chords.SetCustomNamesFromText("  [+3+] \"First\", \"Second\"  ");
    EXPECT_EQ(chords.Definition(28).name, "First");
    EXPECT_EQ(chords.Definition(29).name, "single");
    EXPECT_EQ(chords.Definition(30).name, "Second");
    chords.SetCustomNamesFromText("[+3+] \"Only one\"");
    EXPECT_EQ(chords.Definition(28).name, "First");   // count differs: nothing renamed
    // The names are applied in order up to the first empty one, so "Other" never reaches id 30
    // even though the count matches.
    chords.SetCustomNamesFromText("[+3+] \"\", \"Other\"");
    EXPECT_EQ(chords.Definition(28).name, "First");   // an empty name ends the renaming
    EXPECT_EQ(chords.Definition(30).name, "Second");
}

TEST(ToneData, InversionNamesComeFromTheChordList)
{
    LangTexts::ScopedLangTexts texts;
    tToneDataV6 data;
    // Inversion names look up their chord through this registered pointer, so it is set before the
    // first inversion is stored.
    SetToneData(&data);
    data.GetList(3)->SetDefinition(28, Def({{60, 0}, {62, 0}}, "Cluster"));
    auto& inversions = *data.GetList(4);
    // The third field of the first tone is the chord id (28) and that of the second tone is the
    // inversion number (1). The given name is replaced as soon as the definition is stored.
    tChordDefinition user = Def({{62, 0, 28}, {60, 0, 1}}, "ignored");
    const int index = inversions.SetDefinition(30, user);
    EXPECT_EQ(inversions.CustomEntry(index).name, "Cluster (x1.inv)");
    inversions.UpdateNames();
    EXPECT_EQ(inversions.Definition(16).name, "x7 (x3.inv)");
    // Chord id 200 and inversion 99 are both out of range. Each part of the name is then empty,
    // and only the separators remain.
    tChordDefinition damaged = Def({{62, 0, 200}, {60, 0, 99}}, "");
    EXPECT_EQ(inversions.CustomEntry(inversions.SetDefinition(31, damaged)).name, " ()");
    // data is about to be destroyed, and the registered pointer would otherwise outlive it.
    SetToneData(nullptr);
    BuiltinTones::ResetNames();
}
