#pragma once

// Reads one partwise MusicXML score (plain ".xml" or compressed ".mxl") into
// an empty edit voice list: one staff voice per part plus a chord-symbol
// voice from the harmony elements. Only one line per part is taken; what is
// skipped is told in Messages. One importer reads one file. Main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

class tCXVoiceListEdit;
class tCXStaffVoice;
class tChordLeadSheetVoice;

namespace MusicXml {

// Entries of a compressed score are inflated into memory up to this size.
constexpr std::uint64_t kMaxEntryBytes = 128ull * 1024 * 1024;

// The first element of that name below node, depth-first in document order.
pugi::xml_node FirstDescendant(pugi::xml_node node, const char* name);
// Every element of that name below node, in document order.
std::vector<pugi::xml_node> AllDescendants(pugi::xml_node node, const char* name);
// The attribute's value, empty when missing.
std::string Attribute(pugi::xml_node node, const char* name);
// Optional sign and decimal digits after trimming white space, within 32 bits.
std::optional<std::int32_t> ParseInteger(std::string_view text);
std::string Lower(std::string_view text);

// The entry whose bare name equals the bare form of entryName (the last one
// when several match), inflated into data. False when the archive cannot be
// read, nothing matches or the entry exceeds maxBytes.
bool ReadZipEntry(const std::string& archivePath, const std::string& entryName, std::string& data,
                  std::uint64_t maxBytes = kMaxEntryBytes);

}   // namespace MusicXml

class tMusicXMLImporter {
public:
    tMusicXMLImporter();
    ~tMusicXMLImporter();
    tMusicXMLImporter(const tMusicXMLImporter&) = delete;
    tMusicXMLImporter& operator=(const tMusicXMLImporter&) = delete;

    std::uint8_t ImportMusicXmlFile(const std::string& fileName, tCXVoiceListEdit& voiceList);

    static bool IsImportSuccess(std::uint8_t code) { return code < 2; }
    bool ImportSucceeded() const { return IsImportSuccess(ResultCode); }
    static std::string ResultText(std::uint8_t code);

    std::string GetSongTitle() const;
    int GetTempoInBeats() const;

    void AddImportMessage(std::uint8_t code, const std::string& text);

    // Exposed for tests.
    static int StepToPitchClass(char letter);
    static int ApplyAlter(float alter, int& pitch);
    static bool HarmonyKindToQuality(const std::string& kind, int& quality);
    bool MatchDurationToNoteValue(std::int64_t duration, int& noteValue, int& modifier) const;
    bool CheckMusicXmlVersion(const std::string& version);

    std::uint8_t ResultCode = 0;
    std::string Context;
    std::string Messages;
    std::int32_t VersionMajor = 0;
    std::int32_t VersionMinor = 0;
    std::string MovementTitle;
    std::string WorkTitle;
    std::string WorkNumber;
    std::string FileTitle;
    std::string Composer;
    std::int32_t Tempo = 120;
    bool HasChords = false;
    std::int32_t BarCount = 0;
    std::int32_t Divisions = 0;

private:
    bool Failed() const { return ResultCode >= 2; }
    bool OpenScore(const std::string& fileName, std::string& data);
    void ReadScorePart(pugi::xml_node scorePart);
    void ReadPart(pugi::xml_node part, bool chordPass, bool firstBarPadded, bool& harmonySeen,
                  bool& paddedOut);
    void ReadAttributes(pugi::xml_node attributes, tCXStaffVoice& voice);
    void ReadKey(pugi::xml_node key);
    void ReadTime(pugi::xml_node time);
    void ReadClef(pugi::xml_node clef, int staffIndex);
    void ReadDirection(pugi::xml_node direction);
    void ReadNote(pugi::xml_node note, tCXStaffVoice* target, bool chordPass);
    int ReadNoteType(pugi::xml_node note, int& modifier);
    void ReadHarmony(pugi::xml_node harmony, tChordLeadSheetVoice& voice);
    void ApplyHarmonyDegree(int& quality, pugi::xml_node degree);
    std::optional<std::int64_t> DivisionsToTicks(std::int64_t d);
    bool AddTicks(std::int64_t& sum, std::int64_t ticks);
    bool ReadStep(pugi::xml_node parent, const char* name, const char* missing, const char* invalid,
                  int& pitchClass);
    // No such element leaves pitch and offset alone; one that is no number is an error.
    bool ReadAlter(pugi::xml_node parent, const char* name, const char* invalid, int& pitch, int& offset);

    tCXVoiceListEdit* m_voiceList = nullptr;
    std::unique_ptr<tChordLeadSheetVoice> m_chordVoice;
    std::vector<std::string> m_partIds;
    std::vector<bool> m_partsRead;   // per part id: a part of that id was read
    std::vector<tCXStaffVoice*> m_layoutPending;   // parts read whole, laid out at the end
    std::int64_t m_backupBalance = 0;
    std::int64_t m_chordGap = 0;
    std::int64_t m_position = 0;
    std::int32_t m_measureCount = 0;
    bool m_keySeen = false;
    bool m_timeSeen = false;
};
