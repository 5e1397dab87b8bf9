/*
 * Turns one score file into a saved song: the importer fills a voice list, the song takes the
 * voices and then the score's header fields, and the database stores it.
 */
#include "courses/musicxmlsong.h"

#include <exception>
#include <memory>

#include "courses/musicxml.h"
#include "courses/song.h"
#include "courses/songdb.h"
#include "music/voicelists.h"

std::uint8_t MusicXml::ImportMusicXmlSong(tCXSongDatabase& database, const std::string& fileName,
                                          const std::string& category, tMusicXMLImporter& importer)
{
    try {
        tCXVoiceListEdit voices(true, 0, false);
        const std::uint8_t code = importer.ImportMusicXmlFile(fileName, voices);
        if (!tMusicXMLImporter::IsImportSuccess(code))
            return code;
        std::unique_ptr<tCXSong> song = database.CreateNewSong();
        if (!song || !song->SetVoices(voices))
            return 7;
        song->Title = importer.GetSongTitle();
        song->Composer = importer.Composer;
        song->Tempo = importer.GetTempoInBeats();
        song->Chords = importer.HasChords;
        if (!category.empty())
            song->Category = category;
        // A stored song returns the importer's own code, so a caller can still tell a partial
        // import (1) from a full one (0).
        return database.SaveSong(song, true) ? code : 7;
    } catch (const std::exception&) {
        return 7;
    }
}
