#pragma once

// Fuzz entries over the readers of outside files of this folder: the course
// file, the course text, MusicXML (plain and .mxl) and song database files
// (opened and imported). Shared by the libFuzzer targets (*_fuzz.cpp, built
// with CX_FUZZ) and the CTest replay in coursesfuzz_test.cpp. Each entry
// aborts when a promise of the reader breaks; exceptions other than the song
// database's own escape and count as crashes too.

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "setups/exsetups.h"
#include "core/settingsaccess.h"
#include "core/streams.h"
#include "courses/coursetextio.h"
#include "courses/musicxml.h"
#include "courses/songdb.h"
#include "courses/tutor.h"
#include "music/tonedata.h"
#include "music/voicelists.h"
#include "platform/tempdir.h"
#include "platform/tests/fuzz_seeds.h"

namespace CoursesFuzz {

inline std::string PrivatePath(const std::string& name) { return Paths::PrivateTempDir() + name; }

inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file with its lock and SQLite's companions: a journal left by one case
// must not be rolled back into the next.
inline void RemoveDatabase(const std::string& path)
{
    std::error_code ignored;
    for (const std::string& file : {path, tSongDatabaseLock::LockPath(path), path + "-journal", path + "-wal",
                                    path + "-shm"})
        std::filesystem::remove(file, ignored);
}

// ---- damaged song databases ------------------------------------------------------

// Damages an SQLite file in place: the rowids of the first and the last cell
// of its first table leaf (after the schema's page) with two cells or more
// are swapped, so every page stays well formed but the rows are out of
// order; with no such leaf the first table leaf loses its page type. False
// when the bytes hold no table leaf to damage.
inline bool DamageSongDatabase(std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < 100)
        return false;
    std::size_t pageSize = static_cast<std::size_t>(bytes[16] << 8 | bytes[17]);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512)
        return false;
    std::size_t firstLeaf = 0;
    for (std::size_t page = pageSize; page + pageSize <= bytes.size(); page += pageSize) {
        if (bytes[page] != 0x0D)
            continue;
        if (firstLeaf == 0)
            firstLeaf = page;
        const std::size_t cells = static_cast<std::size_t>(bytes[page + 3] << 8 | bytes[page + 4]);
        if (cells < 2)
            continue;
        const auto rowidAt = [&](std::size_t cell) {
            const std::size_t pointer = page + 8 + 2 * cell;
            std::size_t at = page + static_cast<std::size_t>(bytes[pointer] << 8 | bytes[pointer + 1]);
            while (at < page + pageSize && (bytes[at] & 0x80))   // the payload size, a varint
                ++at;
            return at + 1;
        };
        const std::size_t first = rowidAt(0);
        const std::size_t last = rowidAt(cells - 1);
        if (last >= bytes.size() || first >= bytes.size() || (bytes[first] & 0x80) || (bytes[last] & 0x80))
            continue;   // only single-byte rowids are swapped
        std::swap(bytes[first], bytes[last]);
        return true;
    }
    if (firstLeaf == 0)
        return false;
    bytes[firstLeaf] = 0x07;   // no page type of SQLite's
    return true;
}

// Offset of the body of a course's CXMD chunk (0: none) and its size.
inline std::size_t SongChunkBody(const std::vector<std::uint8_t>& bytes, std::size_t* size = nullptr)
{
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t chunk = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16
                                    | static_cast<std::uint32_t>(bytes[at + 7]) << 24;
        if (std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4) == "CXMD") {
            if (size)
                *size = std::min<std::size_t>(chunk, bytes.size() - at - 8);
            return at + 8;
        }
        at += 8 + chunk;
    }
    return 0;
}

// ---- course file ------------------------------------------------------------------

// A course that loads saves, and what it saves loads again.
inline int FuzzCourseFile(const std::uint8_t* data, std::size_t size)
{
    tMemoryStream in(std::vector<std::uint8_t>(data, data + size));
    tFileTutor course;
    if (!course.LoadFromStream(in))
        return 0;
    tToneDataV6 definitions;
    tMemoryStream out;
    if (!course.SaveToStream(out, definitions))
        return 0;
    out.Seek(0, tSeekOrigin::soBeginning);
    tFileTutor again;
    if (!again.LoadFromStream(out))
        std::abort();
    return 0;
}

// Two areas with a module each; with songs, a third module whose lesson
// asks songs of the course's own database.
inline void FillCourse(tFileTutor& course, bool withSongs = true)
{
    course.Groups.Grouping = 1;
    course.Header.Grouping = 1;
    course.Header.Title = "Seed";
    tLessonGroup& chords = course.Groups.Lists[1].Add(std::make_unique<tLessonGroup>("Triads", 0, 1));
    auto chord = std::make_unique<tTutorLesson>(1, 0);
    chord->Name = "Major and minor";
    chord->IntroText = "Listen.";
    (void)chords.AddLesson(std::move(chord));
    auto second = std::make_unique<tTutorLesson>(1, 0);
    second->Name = "Inversions";
    (void)chords.AddLesson(std::move(second));
    if (!withSongs)
        return;
    tLessonGroup& melody = course.Groups.Lists[9].Add(std::make_unique<tLessonGroup>("Tunes", 0, 9));
    auto lesson = std::make_unique<tTutorLesson>(9, 0);
    lesson->Name = "First tune";
    course.SongDatabase = std::make_unique<tStreamSongDatabase>(true);
    if (course.SongDatabase->Open(false)) {
        std::unique_ptr<tCXSong> song = std::make_unique<tCXSong>("", "", "Tune", "", 120, 4, false, 0, 0);
        tCXVoiceListEdit voices(true, 0, false);
        voices.TimeSignature().SetPreset(4);
        voices.System().AddStave(kClefTreble, false);
        voices.Add(std::make_unique<tCXStaffVoice>(true));
        (void)song->SetVoices(voices);
        tCXSong* stored = song.get();
        if (course.SongDatabase->SaveSong(song, false))
            if (auto* setup = DataAxs::AsDatabaseExSetup(lesson->Setup.get())) {
                setup->QuestionSource = 0;
                setup->SongRefs.Add({stored->GetID(), 1, 0, 0, 1});
            }
        course.SongDatabase->Close(true);
    }
    (void)melody.AddLesson(std::move(lesson));
}

inline FuzzSeeds::tSeeds CourseFileSeeds()
{
    FuzzSeeds::tSeeds seeds;
    for (bool withSongs : {false, true}) {
        tFileTutor course;
        FillCourse(course, withSongs);
        tToneDataV6 definitions;
        tMemoryStream out;
        if (course.SaveToStream(out, definitions))
            seeds.push_back(out.Bytes());
    }
    // The course with songs again, its embedded database damaged.
    std::vector<std::uint8_t> damaged = seeds.back();
    std::size_t size = 0;
    if (const std::size_t body = SongChunkBody(damaged, &size); body > 0) {
        std::vector<std::uint8_t> database(damaged.begin() + static_cast<long>(body),
                                           damaged.begin() + static_cast<long>(body + size));
        if (DamageSongDatabase(database)) {
            std::copy(database.begin(), database.end(), damaged.begin() + static_cast<long>(body));
            seeds.push_back(std::move(damaged));
        }
    }
    return seeds;
}

// ---- course text --------------------------------------------------------------------

class tTextClipboard final : public ICourseClipboard {
public:
    std::string text;
    std::string GetText() override { return text; }
    void SetText(const std::string& value) override { text = value; }
};

inline tTutorGroupLists::tAreaNames AreaNames()
{
    tTutorGroupLists::tAreaNames names;
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = "Area " + std::to_string(i);
    return names;
}

// A text that is taken leaves the course's structure as it was.
inline int FuzzCourseText(const std::uint8_t* data, std::size_t size)
{
    tFileTutor course;
    FillCourse(course, false);   // no song database to make for each case
    tTextClipboard clipboard;
    clipboard.text.assign(reinterpret_cast<const char*>(data), size);
    const tTutorGroupLists::tAreaNames names = AreaNames();
    if (!CourseTextIO::ImportCourseText(course.Header, course.Groups, false, names, clipboard, nullptr, nullptr))
        return 0;
    if (course.Groups.Lists[1].Count() != 1 || course.Groups.Lists[1].GetGroup(0)->Count() != 2
        || course.Groups.Lists[9].Count() != 0)
        std::abort();
    return 0;
}

inline FuzzSeeds::tSeeds CourseTextSeeds()
{
    tFileTutor course;
    FillCourse(course, false);
    tToneDataV6 definitions;
    const std::vector<std::string> lines =
        CourseTextIO::ExportLines(course.Header, course.Groups, definitions, AreaNames(), "en");
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return {FuzzSeeds::Bytes(text)};
}

// ---- MusicXML -----------------------------------------------------------------------

// Input that starts like a zip archive is read as .mxl, anything else as .xml.
inline int FuzzMusicXml(const std::uint8_t* data, std::size_t size)
{
    const bool zipped = size >= 2 && data[0] == 'P' && data[1] == 'K';
    const std::string path = PrivatePath(zipped ? "fuzz-score.mxl" : "fuzz-score.xml");
    WriteFile(path, data, size);
    tCXVoiceListEdit voices(true, 0, false);
    tMusicXMLImporter importer;
    (void)importer.ImportMusicXmlFile(path, voices);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return 0;
}

inline std::string SeedScore()
{
    const auto note = [](const char* step, int octave, int duration, const char* type, const std::string& extra = {}) {
        return std::string("<note><pitch><step>") + step + "</step><octave>" + std::to_string(octave) +
               "</octave></pitch><duration>" + std::to_string(duration) + "</duration><type>" + type + "</type>" +
               extra + "</note>";
    };
    return "<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><work><work-title>Seed</work-title></work>"
           "<identification><creator type=\"composer\">Anon</creator></identification><part-list>"
           "<score-part id=\"P1\"><part-name>Up</part-name></score-part>"
           "<score-part id=\"P2\"><part-name>Down</part-name></score-part></part-list>"
           "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>2</divisions><key><fifths>-1</fifths>"
           "<mode>major</mode></key><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign>"
           "<line>2</line></clef></attributes><direction><sound tempo=\"96\"/></direction>"
           "<harmony><root><root-step>F</root-step></root><kind>major</kind></harmony>" +
           note("F", 4, 2, "quarter") + note("A", 4, 1, "eighth") + note("C", 5, 1, "eighth") +
           note("F", 5, 3, "quarter", "<dot/><tie type=\"start\"/>") + note("F", 5, 1, "eighth", "<tie type=\"stop\"/>") +
           "</measure><measure number=\"2\"><note><rest/><duration>8</duration><type>whole</type></note></measure>"
           "</part><part id=\"P2\"><measure number=\"1\"><attributes><clef><sign>F</sign><line>4</line></clef>"
           "</attributes>" +
           note("F", 3, 8, "whole") + "<backup><duration>8</duration></backup>" +
           note("C", 3, 4, "half", "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                                   "</time-modification>") +
           "<forward><duration>4</duration></forward></measure><measure number=\"2\">" + note("F", 2, 8, "whole") +
           "</measure></part></score-partwise>";
}

inline std::vector<std::uint8_t> Zip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    const std::string path = PrivatePath("fuzz-seed.zip");
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    for (const auto& [name, text] : entries)
        if (zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0))
            if (zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0)
                zip_source_free(source);
    if (zip_close(archive) != 0)
        zip_discard(archive);
    std::vector<std::uint8_t> bytes = ReadFile(path);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return bytes;
}

inline FuzzSeeds::tSeeds MusicXmlSeeds()
{
    const std::string score = SeedScore();
    const std::string container = "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"score.xml\"/>"
                                  "</rootfiles></container>";
    return {FuzzSeeds::Bytes(score), Zip({{"META-INF/container.xml", container}, {"score.xml", score}})};
}

// ---- song database --------------------------------------------------------------------

// A file opens (or is refused) without a crash; its songs' voices parse; and
// importing it never leaves the importing database unopenable.
inline int FuzzSongDatabase(const std::uint8_t* data, std::size_t size)
{
    const std::string source = PrivatePath("fuzz-source.db");
    const std::string target = PrivatePath("fuzz-target.db");
    RemoveDatabase(source);
    RemoveDatabase(target);
    WriteFile(source, data, size);
    const std::vector<std::uint8_t> bytes(data, data + size);
    {
        tCXSongDatabase db;
        db.Path = source;
        db.SetReadOnly(true);
        try {
            if (db.Open(false)) {
                for (int i = 0; i < db.SongList.Count(); ++i)
                    (void)db.SongList.Items(i)->GetVoices();
                tCXSongList all;
                (void)db.ApplyFilter(all, nullptr);
                std::vector<std::string> categories;
                (void)db.ReadCategories(categories);
            }
        } catch (const ESongDatabaseError&) {
        } catch (const ESongDatabaseIOError&) {
        } catch (const ESQLite3Error&) {
        }
    }
    if (ReadFile(source) != bytes)   // a read-only open never writes
        std::abort();
    {
        tCXSongDatabase db;
        db.Path = target;
        if (!db.Open(false))
            std::abort();
        try {
            (void)db.ImportDatabase(source);
        } catch (const ESongDatabaseError&) {
        } catch (const ESongDatabaseIOError&) {
        } catch (const ESQLite3Error&) {
        }
        db.Close(false);
        if (!db.Open(false))
            std::abort();
        for (int i = 0; i < db.SongList.Count(); ++i)
            (void)db.SongList.Items(i)->GetVoices();
    }
    RemoveDatabase(source);
    RemoveDatabase(target);
    return 0;
}

inline FuzzSeeds::tSeeds SongDatabaseSeeds()
{
    const std::string path = PrivatePath("fuzz-seed.db");
    RemoveDatabase(path);
    {
        tCXSongDatabase db;
        db.Path = path;
        if (db.Open(false)) {
            for (int n = 0; n < 2; ++n) {
                std::unique_ptr<tCXSong> song =
                    std::make_unique<tCXSong>("", "Composer", "Song " + std::to_string(n), "Jazz", 100, 4, n == 1, 0, 0);
                tCXVoiceListEdit voices(true, 0, false);
                voices.TimeSignature().SetPreset(4);
                voices.System().AddStave(kClefTreble, false);
                voices.Add(std::make_unique<tCXStaffVoice>(true));
                (void)song->SetVoices(voices);
                (void)db.SaveSong(song, false);
            }
        }
    }
    FuzzSeeds::tSeeds seeds{ReadFile(path)};
    // The same file with its rows out of order.
    std::vector<std::uint8_t> damaged = seeds.front();
    if (DamageSongDatabase(damaged))
        seeds.push_back(std::move(damaged));
    RemoveDatabase(path);
    return seeds;
}

}  // namespace CoursesFuzz
