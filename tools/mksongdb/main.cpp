// cx_mksongdb OUTDIR MANIFEST
// Builds the shipped song collection: every score the manifest lists (one
// line per song: score file beside the manifest, category, modification time
// in days) goes through the MusicXML import into OUTDIR/realbook.db with the
// score's title, composer and tempo, the listed category and the listed time,
// so song IDs stay the same from build to build. OUTDIR/songdatabase.db is
// the empty database new users start from. Both are made in a scratch folder
// and moved in place when complete. Exit status 0, or 1 with a message.

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "courses/musicxml.h"
#include "courses/song.h"
#include "courses/songdb.h"
#include "music/voicelists.h"

namespace fs = std::filesystem;

namespace {

struct tEntry {
    std::string score;
    std::string category;
    double modTime = 0;
};

bool ReadManifest(const fs::path& path, std::vector<tEntry>& entries)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cx_mksongdb: cannot read " << path << '\n';
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty())
            continue;
        std::istringstream fields(line);
        tEntry entry;
        std::string time;
        if (!std::getline(fields, entry.score, '\t') || !std::getline(fields, entry.category, '\t') ||
            !std::getline(fields, time)) {
            std::cerr << "cx_mksongdb: " << path << ':' << number << ": three tab-separated fields expected\n";
            return false;
        }
        char* end = nullptr;
        entry.modTime = std::strtod(time.c_str(), &end);
        if (end == time.c_str() || *end != '\0' || entry.modTime <= 0) {
            std::cerr << "cx_mksongdb: " << path << ':' << number << ": bad time " << time << '\n';
            return false;
        }
        entry.score = (path.parent_path() / entry.score).string();
        entries.push_back(entry);
    }
    return true;
}

bool OpenNew(tCXSongDatabase& database, const fs::path& path)
{
    database.Path = path.string();
    database.AuthorName = "Cantorix";
    database.SetReadOnly(false);
    if (!database.Open(false)) {
        std::cerr << "cx_mksongdb: cannot make " << path << '\n';
        return false;
    }
    return true;
}

bool StoreSong(tCXSongDatabase& database, const tEntry& entry)
{
    tMusicXMLImporter importer;
    tCXVoiceListEdit voices(true, 0, false);
    const std::uint8_t code = importer.ImportMusicXmlFile(entry.score, voices);
    // A warning (code 1) means the importer left something out: the sources
    // are ours, so that is a fault of the generator.
    if (code != 0) {
        std::cerr << "cx_mksongdb: " << entry.score << ": " << tMusicXMLImporter::ResultText(code) << '\n'
                  << importer.Messages << '\n';
        return false;
    }
    std::unique_ptr<tCXSong> song = database.CreateNewSong();
    if (!song || !song->SetVoices(voices)) {
        std::cerr << "cx_mksongdb: " << entry.score << ": voices cannot be stored\n";
        return false;
    }
    song->Title = importer.GetSongTitle();
    song->Composer = importer.Composer;
    song->Tempo = importer.GetTempoInBeats();
    song->Chords = importer.HasChords;
    song->Category = entry.category;
    song->ModTime = entry.modTime;
    if (!database.SaveSong(song, false)) {
        std::cerr << "cx_mksongdb: " << entry.score << ": not saved\n";
        return false;
    }
    return true;
}

int Build(const fs::path& outDir, const fs::path& manifest)
{
    std::vector<tEntry> entries;
    if (!ReadManifest(manifest, entries))
        return 1;
    if (entries.empty()) {
        std::cerr << "cx_mksongdb: no songs listed\n";
        return 1;
    }
    const fs::path scratch = outDir / ".mksongdb";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    {
        tCXSongDatabase realbook;
        if (!OpenNew(realbook, scratch / "realbook.db"))
            return 1;
        for (const tEntry& entry : entries)
            if (!StoreSong(realbook, entry))
                return 1;
        realbook.Close(false);
        tCXSongDatabase empty;
        if (!OpenNew(empty, scratch / "songdatabase.db"))
            return 1;
        empty.Close(false);
    }
    for (const char* name : {"realbook.db", "songdatabase.db"})
        fs::rename(scratch / name, outDir / name);
    fs::remove_all(scratch);
    std::cout << "cx_mksongdb: " << entries.size() << " songs\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: cx_mksongdb OUTDIR MANIFEST\n";
        return 1;
    }
    try {
        return Build(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::cerr << "cx_mksongdb: " << error.what() << '\n';
        return 1;
    }
}
