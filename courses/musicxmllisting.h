#pragma once

// The plain-text listing of a MusicXML import that the command-line tool
// prints: per file its result code, text and messages, then per voice a line
// "voice <index> <name>" and one tab-separated line per note (onset ticks,
// MIDI pitch or "rest", duration ticks, 1 when tied to the previous note).

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class tCXVoiceListStaff;

namespace MusicXml {

struct tListedNote {
    std::int64_t onset = 0;
    int pitch = -1;   // -1 for a rest
    int duration = 0;
    bool tied = false;
};

struct tListedVoice {
    int index = 0;
    std::string name;
    std::vector<tListedNote> notes;
};

// Imports the file and writes its listing; returns the result code.
std::uint8_t ListMusicXmlFile(const std::string& fileName, std::ostream& out);
void WriteVoiceListing(const tCXVoiceListStaff& voices, std::ostream& out);
// Reads the voice lines of a listing back; other lines are passed over.
std::vector<tListedVoice> ParseListing(std::istream& in);

}   // namespace MusicXml
