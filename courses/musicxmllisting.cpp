/*
 * Prints an imported score as plain text and reads such text back. ListMusicXmlFile runs one
 * import, writes the file header and, only for result codes below 2, passes the voices to
 * WriteVoiceListing. ParseListing is the counterpart for the voice and note lines, so a change to
 * the tab layout in one must be made in the other.
 */
#include "courses/musicxmllisting.h"

#include <istream>
#include <ostream>
#include <sstream>

#include "courses/musicxml.h"
#include "music/notes.h"
#include "music/voicelists.h"

namespace MusicXml {

void WriteVoiceListing(const tCXVoiceListStaff& voices, std::ostream& out)
{
    for (int v = 0; v < voices.Count(); ++v) {
        const tCXStaffVoice& voice = *voices.GetVoice(v);
        out << "voice " << v << ' ' << voice.Name << '\n';
        std::int64_t onset = 0;
        for (int i = 0; i < voice.Count(); ++i) {
            const tCXNoteEx& note = *voice.Item(i);
            const int duration = note.GetTableDurationTicks();
            out << onset << '\t';
            if (note.GetPitch() < 0)
                out << "rest";
            else
                out << note.GetPitch();
            out << '\t' << duration << '\t' << (note.Tied ? 1 : 0) << '\n';
            // Onsets are not stored in the notes but summed from the durations, rests included:
            // durations 480, 240 and 240 give onsets 0, 480 and 720.
            onset += duration;
        }
    }
}

std::uint8_t ListMusicXmlFile(const std::string& fileName, std::ostream& out)
{
    tCXVoiceListEdit voices(true, 0, false);
    tMusicXMLImporter importer;
    const std::uint8_t code = importer.ImportMusicXmlFile(fileName, voices);
    out << "file " << fileName << '\n'
        << "code " << int{code} << ' ' << tMusicXMLImporter::ResultText(code) << '\n'
        << "messages " << importer.Messages << '\n';
    if (tMusicXMLImporter::IsImportSuccess(code))
        WriteVoiceListing(voices, out);
    return code;
}

std::vector<tListedVoice> ParseListing(std::istream& in)
{
    std::vector<tListedVoice> voices;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("voice ", 0) == 0) {
            std::istringstream fields(line.substr(6));
            tListedVoice voice;
            fields >> voice.index;
            // Reading to the end of the line keeps names that contain spaces.
            std::getline(fields >> std::ws, voice.name);
            voices.push_back(std::move(voice));
            continue;
        }
        // Notes belong to the last voice line read, so nothing before the first one can be stored.
        if (voices.empty() || line.find('\t') == std::string::npos)
            continue;
        std::istringstream fields(line);
        tListedNote note;
        std::string pitch;
        int tied = 0;
        if (!(fields >> note.onset >> pitch >> note.duration >> tied))
            continue;
        note.pitch = pitch == "rest" ? -1 : std::stoi(pitch);
        note.tied = tied != 0;
        voices.back().notes.push_back(note);
    }
    return voices;
}

}   // namespace MusicXml
