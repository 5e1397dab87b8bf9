// cx_musicxml [--db FILE] SCORE...
// Prints, per score, the importer's result code, its text and messages, then
// per voice "voice <index> <name>" and one tab-separated line per note:
// onset ticks, MIDI pitch or "rest", duration ticks, 1 when tied to the
// previous note. With --db FILE every score that imports is stored as a new
// song of that song database (made when missing). Exit status: 0 when every
// score imported, 1 when one did not, 2 for a usage or database error.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "courses/musicxml.h"
#include "courses/musicxmllisting.h"
#include "courses/musicxmlsong.h"
#include "courses/songdb.h"

namespace {

int Usage()
{
    std::cerr << "usage: cx_musicxml [--db FILE] SCORE...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string databasePath;
    std::vector<std::string> scores;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--db") {
            if (++i >= argc)
                return Usage();
            databasePath = argv[i];
        } else if (arg == "--help" || arg == "-h") {
            return Usage();
        } else {
            scores.push_back(arg);
        }
    }
    if (scores.empty())
        return Usage();

    tCXSongDatabase database;
    try {
        if (!databasePath.empty()) {
            database.Path = databasePath;
            database.SetReadOnly(false);
            if (!database.Open(false)) {
                std::cerr << "cannot open song database " << databasePath << '\n';
                return 2;
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "cannot open song database " << databasePath << ": " << error.what() << '\n';
        return 2;
    }

    bool allImported = true;
    for (const std::string& score : scores) {
        const std::uint8_t code = MusicXml::ListMusicXmlFile(score, std::cout);
        allImported = allImported && tMusicXMLImporter::IsImportSuccess(code);
        if (databasePath.empty() || !tMusicXMLImporter::IsImportSuccess(code))
            continue;
        tMusicXMLImporter importer;
        const std::uint8_t stored = MusicXml::ImportMusicXmlSong(database, score, "", importer);
        std::cout << (tMusicXMLImporter::IsImportSuccess(stored) ? "stored " : "not stored ") << importer.GetSongTitle()
                  << '\n';
        allImported = allImported && tMusicXMLImporter::IsImportSuccess(stored);
    }
    database.Close(false);
    return allImported ? 0 : 1;
}
