/*
 * Reads a MusicXML score, plain or zipped, into a voice list, with one staff voice per listed part
 * and a chord voice when a part has chord symbols. ImportMusicXmlFile walks the root's children in
 * document order, so the part list has to come before the parts that name its ids. A part is read
 * once for its notes and, if it holds harmony elements, again for its chords. Divisions, tempo,
 * key and time signature are importer state that carries over from one part to the next. The
 * reading methods report problems through AddImportMessage, and callers test Failed() to decide
 * whether to go on.
 */
#include "courses/musicxml.h"

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/ziputils.h"
#include "music/chordvoices.h"
#include "music/keys.h"
#include "music/notes.h"
#include "music/sheetlayout.h"
#include "music/timesig.h"
#include "music/tonenaming.h"
#include "music/voicelists.h"
#include "music/voices.h"

namespace MusicXml {

namespace {
// A fixed ASCII set, so the result does not depend on the locale, and bytes above 127 in UTF-8
// text are not a problem as they would be for std::isspace.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Returns a view into the caller's text, which must outlive the result.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Iterative, so that a deeply nested document cannot exhaust the stack.
template <typename Visit>
void WalkDescendants(pugi::xml_node node, Visit visit)
{
    // Visits elements in document order, parents before their children: for a(b(c), d) started at
    // a, the order is b, c, d. The start node itself is not visited, and a visitor that returns
    // false ends the whole walk.
    pugi::xml_node cur = node.first_child();
    while (cur) {
        if (cur.type() == pugi::node_element && !visit(cur))
            return;
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        // Climbs until an ancestor has a next sibling. Stopping at the start node keeps the walk
        // inside its subtree; without that test it would go on into the siblings of the start
        // node.
        while (cur && cur != node && !cur.next_sibling())
            cur = cur.parent();
        if (!cur || cur == node)
            return;
        cur = cur.next_sibling();
    }
}
}   // namespace

// Searches at any depth and compares names case-sensitively. Without a match the result is a null
// handle, which pugixml lets callers query as if it were empty, so calls can be nested without
// checking the inner result.
pugi::xml_node FirstDescendant(pugi::xml_node node, const char* name)
{
    pugi::xml_node found;
    WalkDescendants(node, [&](pugi::xml_node n) {
        if (std::string_view(n.name()) == name) {
            found = n;
            return false;
        }
        return true;
    });
    return found;
}

std::vector<pugi::xml_node> AllDescendants(pugi::xml_node node, const char* name)
{
    std::vector<pugi::xml_node> result;
    WalkDescendants(node, [&](pugi::xml_node n) {
        if (std::string_view(n.name()) == name)
            result.push_back(n);
        return true;
    });
    return result;
}

// An absent attribute and an empty one both give an empty string.
std::string Attribute(pugi::xml_node node, const char* name)
{
    return node.attribute(name).value();
}

// Accepts outer white space, one sign and then digits only; "4.0", "+" and an empty text give no
// value, as does a number outside 32 bits.
std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked per digit so that a long row of digits cannot overflow the 64-bit value. One
        // more than the maximum is let through because -2147483648 is valid; the check after the
        // sign rejects the positive 2147483648.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Changes ASCII letters only; the bytes of multi-byte UTF-8 characters pass through unchanged.
std::string Lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// Returns false with empty data when the archive does not open, the entry is not found, a read
// fails or the content exceeds maxBytes. A partly read entry is therefore never handed out.
bool ReadZipEntry(const std::string& archivePath, const std::string& entryName, std::string& data,
                  std::uint64_t maxBytes)
{
    data.clear();
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return false;
    const std::string wanted = ZipUtils::BareEntryName(entryName);
    zip_int64_t match = -1;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // There is no break on a match, so of several entries with the same bare name the last one is
    // used.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (name && ZipUtils::BareEntryName(name) == wanted)
            match = i;
    }
    bool ok = false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // A declared size over the limit is refused before anything is inflated; when the archive
    // gives no size, the check in the read loop decides alone.
    if (match >= 0 && zip_stat_index(archive, static_cast<zip_uint64_t>(match), 0, &stat) == 0 &&
        (!(stat.valid & ZIP_STAT_SIZE) || stat.size <= maxBytes)) {
        if (zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(match), 0)) {
            ok = true;
            char buffer[65536];
            for (;;) {
                const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
                if (n < 0) {
                    ok = false;
                    break;
                }
                if (n == 0)
                    break;
                // The stored size may lie; the cap holds while inflating too.
                if (data.size() + static_cast<std::uint64_t>(n) > maxBytes) {
                    ok = false;
                    break;
                }
                data.append(buffer, static_cast<std::size_t>(n));
            }
            zip_fclose(file);
        }
    }
    // Closes the archive and drops any changes, which fits an archive that was only read.
    zip_discard(archive);
    if (!ok)
        data.clear();
    return ok;
}

}   // namespace MusicXml

using namespace MusicXml;

namespace {
constexpr int kMaxVoices = 255;
// 840 is 8 * 3 * 5 * 7, so tuplet members come out as whole ticks: a quarter in a triplet is 560,
// in a quintuplet 672 and in a septuplet 480.
constexpr int kTicksPerQuarter = 840;

// The result is cut at 511 characters. Text from the score goes in as a or b, not as the format,
// and b is ignored by formats with a single placeholder.
std::string FormatText(const char* format, const std::string& a, const std::string& b = {})
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str());
    return buffer;
}

bool FitsInt32(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// The number must fill the whole trimmed text, so "1x" gives no value. Infinity and NaN are
// refused as well, because ApplyAlter rounds the value and converts it to int.
std::optional<float> ParseFloat(const std::string& text)
{
    const std::string trimmed(Trim(text));
    if (trimmed.empty())
        return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Tuplet group sizes by modifier (triplet, quintuplet, septuplet).
int TupletSize(int modifier)
{
    // Plain (0) and dotted (1) notes give 0, which ReadNote takes to mean that the note belongs to
    // no tuplet.
    return modifier == 2 ? 3 : modifier == 3 ? 5 : modifier == 4 ? 7 : 0;
}
}   // namespace

tMusicXMLImporter::tMusicXMLImporter() = default;
tMusicXMLImporter::~tMusicXMLImporter() = default;

// Texts for the codes that the import methods put in ResultCode; an unknown code gives an empty
// text.
std::string tMusicXMLImporter::ResultText(std::uint8_t code)
{
    switch (code) {
    case 0: return "Import successful";
    case 1: return "Imported partially";
    case 2: return "Partwise score expected";
    case 3: return "Contains unsupported MusicXML features";
    case 4: return "Contains unsupported note values";
    case 5: return "Contains multiple voices on one staff or invisible elements";
    case 6: return "Unsupported MusicXML version";
    case 7: return "Invalid MusicXML";
    default: return {};
    }
}

void tMusicXMLImporter::AddImportMessage(std::uint8_t code, const std::string& text)
{
    // The newest code replaces whatever stood there, even a higher one. Once Messages has reached
    // 1000 characters further text is dropped, but the code is still set.
    ResultCode = code;
    if (!text.empty() && Messages.size() < 1000)
        Messages += Context + ": " + text + ", ";
}

// Work "Sonata", number "Op. 2" and movement "Allegro" give "Sonata Op. 2 - Allegro". A work
// number without a work title is left out, and the file's stem is used when there is neither a
// work title nor a movement title.
std::string tMusicXMLImporter::GetSongTitle() const
{
    std::string title = WorkTitle;
    if (!WorkTitle.empty() && !WorkNumber.empty())
        title += " " + WorkNumber;
    if (!MovementTitle.empty())
        title = title.empty() ? MovementTitle : title + " - " + MovementTitle;
    return title.empty() ? FileTitle : title;
}

int tMusicXMLImporter::GetTempoInBeats() const
{
    const int beat = m_voiceList ? m_voiceList->TimeSignature().BeatTicks() : -1;
    if (beat <= 0)
        return Tempo;
    // Tempo counts quarters per minute. With a beat of 1260 ticks, a tempo of 120 becomes 120 *
    // 840 / 1260 = 80 beats. The product is taken in 64 bits because Tempo may be any positive
    // 32-bit number.
    return static_cast<int>(std::nearbyint(static_cast<double>(std::int64_t{Tempo} * kTicksPerQuarter) / beat));
}

// Expects a lower-case letter, which ReadStep provides, and returns semitones above c.
int tMusicXMLImporter::StepToPitchClass(char letter)
{
    switch (letter) {
    case 'a': return 9;
    case 'b': return 11;
    case 'c': return 0;
    case 'd': return 2;
    case 'e': return 4;
    case 'f': return 5;
    case 'g': return 7;
    default: return 0;
    }
}

// Moves pitch by the alteration and returns the way back to the unaltered step, which later goes
// to SetFromOffset. An alter of 1 turns pitch 65 into 66 and returns -1. Fractions are rounded
// first, so 0.5 becomes 0 and 1.5 becomes 2; more than two semitones leaves the pitch alone and
// returns 0.
int tMusicXMLImporter::ApplyAlter(float alter, int& pitch)
{
    const float rounded = std::nearbyint(alter);   // halves to even in the default rounding mode
    if (rounded < -2 || rounded > 2)
        return 0;
    const int value = static_cast<int>(rounded);
    pitch += value;
    return -value;
}

// Ignores letter case but needs the whole text to match. Several extended chords share one simpler
// quality: major-ninth, major-11th and major-13th map to 9 just like major-seventh. An empty kind
// counts as major. When nothing matches, quality is left as it was.
bool tMusicXMLImporter::HarmonyKindToQuality(const std::string& kind, int& quality)
{
    struct tKind {
        const char* text;
        int quality;
    };
    // "min1" as it is written, and "min11", which it is meant to be.
    static constexpr tKind kinds[] = {
        {"major", 1}, {"minor", 2}, {"augmented", 4}, {"diminished", 3}, {"dominant", 7},
        {"major-seventh", 9}, {"minor-seventh", 8}, {"diminished-seventh", 11}, {"augmented-seventh", 14},
        {"half-diminished", 13}, {"major-minor", 10}, {"major-sixth", 16}, {"minor-sixth", 17},
        {"dominant-ninth", 20}, {"major-ninth", 9}, {"minor-ninth", 8}, {"dominant-11th", 20},
        {"major-11th", 9}, {"minor-11th", 8}, {"dominant-13th", 20}, {"major-13th", 9}, {"minor-13th", 8},
        {"suspended-second", 5}, {"suspended-fourth", 6}, {"", 1}, {"maj", 1}, {"min", 2}, {"aug", 4},
        {"dim", 3}, {"dom7", 7}, {"7", 7}, {"maj7", 9}, {"min7", 8}, {"dim7", 11}, {"aug7", 14},
        {"min7b5", 13}, {"majmin", 10}, {"6", 16}, {"min6", 17}, {"dom11", 20}, {"maj9", 9}, {"min9", 8},
        {"maj11", 9}, {"min1", 8}, {"min11", 8}, {"dom13", 20}, {"maj13", 9}, {"min13", 8}, {"sus2", 5}, {"sus4", 6},
    };
    const std::string lower = Lower(kind);
    for (const tKind& k : kinds)
        if (lower == k.text) {
            quality = k.quality;
            return true;
        }
    return false;
}

// Used by ReadNote when the note's type gives no usable value. It works out how many divisions
// each value from 1 (32nd) to 7 (breve) would last as septuplet, quintuplet, triplet, plain and
// dotted note. With 24 divisions per quarter, value 4 yields 13, 19, 16, 24 and 36, so a duration
// of 36 is a dotted quarter and 16 a triplet quarter.
bool tMusicXMLImporter::MatchDurationToNoteValue(std::int64_t duration, int& noteValue, int& modifier) const
{
    const long double d = static_cast<long double>(duration);
    for (int v = 1; v <= 7; ++v) {
        // Rounded down because durations in the score are whole divisions. Shorter values are
        // tried first, and the first equal candidate wins.
        const long double base = std::floor(4.0L / std::pow(2.0L, 6 - v) * Divisions);
        const long double candidates[5] = {std::floor(base / 7 * 4), std::floor(base / 5 * 4),
                                           std::floor(base / 3 * 2), base, std::floor(base * 1.5L)};
        static constexpr int modifiers[5] = {4, 3, 2, 0, 1};
        for (int i = 0; i < 5; ++i)
            if (candidates[i] == d) {
                noteValue = v;
                modifier = modifiers[i];
                return true;
            }
    }
    return false;
}

// A score without a version is accepted, while a version without a dot, such as "3", is refused.
// Anything after a second dot is ignored, so "3.1.2" counts as 3.1.
bool tMusicXMLImporter::CheckMusicXmlVersion(const std::string& version)
{
    if (version.empty())
        return true;
    const std::size_t dot = version.find('.');
    if (dot == std::string::npos)
        return false;
    const std::size_t dot2 = version.find('.', dot + 1);
    const auto major = ParseInteger(std::string_view(version).substr(0, dot));
    const auto minor = ParseInteger(std::string_view(version).substr(
        dot + 1, dot2 == std::string::npos ? std::string::npos : dot2 - dot - 1));
    if (!major || !minor)
        return false;
    VersionMajor = *major;
    VersionMinor = *minor;
    // 4.x changed nothing this reader uses.
    return VersionMajor <= 4;
}

// With 24 divisions per quarter, 6 divisions become 6 * 840 / 24 = 210 ticks. Divisions is checked
// here, where it is the divisor, because ReadAttributes stores any integer it can parse.
std::optional<std::int64_t> tMusicXMLImporter::DivisionsToTicks(std::int64_t d)
{
    if (Divisions <= 0) {
        AddImportMessage(7, FormatText("Invalid value of \"divisions\" %s", std::to_string(Divisions)));
        return std::nullopt;
    }
    const std::int64_t ticks = d * kTicksPerQuarter / Divisions;
    if (!FitsInt32(ticks)) {
        AddImportMessage(7, "Value out of range");
        return std::nullopt;
    }
    return ticks;
}

// The sum may count ticks or divisions, since the limit is the same for both. It is changed before
// the test, so after a failure it holds the value that is out of range.
bool tMusicXMLImporter::AddTicks(std::int64_t& sum, std::int64_t ticks)
{
    sum += ticks;
    if (FitsInt32(sum))
        return true;
    AddImportMessage(7, "Value out of range");
    return false;
}

bool tMusicXMLImporter::OpenScore(const std::string& fileName, std::string& data)
{
    const std::filesystem::path path(fileName);
    // A zipped score names its main document in META-INF/container.xml; the first rootfile listed
    // there is the one read. Other extensions are read as plain XML, and the comparison is
    // case-sensitive.
    if (path.extension().string() == ".mxl") {
        std::string container;
        if (!ReadZipEntry(fileName, "META-INF/container.xml", container))
            return false;
        pugi::xml_document doc;
        if (!doc.load_buffer(container.data(), container.size()))
            return false;
        pugi::xml_node root = doc.document_element();
        if (std::string_view(root.name()) != "container")
            return false;
        pugi::xml_node rootfile = FirstDescendant(FirstDescendant(root, "rootfiles"), "rootfile");
        pugi::xml_attribute fullPath = rootfile.attribute("full-path");
        if (!fullPath)
            return false;
        return ReadZipEntry(fileName, fullPath.value(), data);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    data = buffer.str();
    return true;
}

std::uint8_t tMusicXMLImporter::ImportMusicXmlFile(const std::string& fileName, tCXVoiceListEdit& voiceList)
{
    BarCount = 0;
    FileTitle = std::filesystem::path(fileName).stem().string();
    // The pointer is kept after the import because GetTempoInBeats reads the time signature
    // through it, so the voice list has to live as long as that is called.
    m_voiceList = &voiceList;
    std::string data;
    if (!OpenScore(fileName, data) || data.empty())
        return ResultCode = 7;
    pugi::xml_document doc;
    // Default parse options: no DTD or external entity is ever loaded.
    if (!doc.load_buffer(data.data(), data.size()))
        return ResultCode = 7;
    // load_buffer made its own copy, so the source text can be released before the voices are
    // built.
    data = std::string();
    pugi::xml_node root = doc.document_element();
    if (!root)
        return ResultCode = 7;
    if (Lower(root.name()) != "score-partwise")
        return ResultCode = 2;
    if (!CheckMusicXmlVersion(Attribute(root, "version")))
        return ResultCode = 6;

    m_keySeen = m_timeSeen = false;
    ResultCode = 0;
    Context.clear();
    Messages.clear();
    bool completed = true;
    m_layoutPending.clear();
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // Context selects the branch and also prefixes the messages. ReadPart overwrites it with
        // the part and measure, so it no longer holds the element name after that call.
        Context = Lower(child.name());
        if (Context == "part-list") {
            for (pugi::xml_node sp : child.children())
                if (sp.type() == pugi::node_element && Lower(sp.name()) == "score-part") {
                    ReadScorePart(sp);
                    if (Failed())
                        break;
                }
        } else if (Context == "part") {
            bool harmonySeen = false;
            bool padded = false;
            ReadPart(child, false, false, harmonySeen, padded);
            // The chord pass needs the time signature that the note pass has read, and the padding
            // that pass reports. harmonySeen has to be tested first because ReadPart clears it on
            // entry.
            if (!Failed() && harmonySeen) {
                bool unused = false;
                ReadPart(child, true, padded, harmonySeen, unused);
            }
        } else if (Context == "identification") {
            for (pugi::xml_node c : child.children()) {
                if (c.type() != pugi::node_element)
                    continue;
                const std::string type = Lower(Attribute(c, "type"));
                // Takes the first child whose type is composer or absent, and stops there.
                if (type == "composer" || type.empty()) {
                    Composer = c.text().get();
                    break;
                }
            }
        } else if (Context == "movement-title") {
            MovementTitle = child.text().get();
        } else if (Context == "work") {
            for (pugi::xml_node c : child.children()) {
                const std::string name = Lower(c.name());
                if (name == "work-title")
                    WorkTitle = Trim(c.text().get());
                else if (name == "work-number")
                    WorkNumber = Trim(c.text().get());
            }
        }
        if (Failed()) {
            completed = false;
            break;
        }
    }
    // Done before the result is judged, so voices read completely get their layout back even when
    // a later part failed.
    for (tCXStaffVoice* voice : m_layoutPending)
        voice->SetLayoutOn(true);
    m_layoutPending.clear();
    // The completed test keeps this message from replacing the one that stopped the reading.
    // Preset 0 means that no time signature has been set.
    if (completed && voiceList.TimeSignature().Preset() == 0) {
        Context = "XML file";
        AddImportMessage(7, "No time signature found");
    }
    // Two places are needed because the chord voice and its harmony voice are both inserted below:
    // 253 staff voices still fit, 254 do not.
    if (!Failed() && m_chordVoice && voiceList.Count() + 2 > kMaxVoices) {
        Context = "XML file";
        AddImportMessage(7, "Too many parts");
    }
    if (ImportSucceeded()) {
        voiceList.Sheet().Bars().SetCount(BarCount);
        if (m_chordVoice) {
            // The importer gives up ownership here. The two voices go in front and shift the staff
            // voices up by two, which must wait until the parts are read because ReadPart finds a
            // voice by its part's index.
            tChordLeadSheetVoice* chords = m_chordVoice.release();
            voiceList.Insert(0, chords);
            voiceList.Insert(1, chords->ReleaseHarmonyVoice());
            chords->SetLayoutOn(true);
            // ReadHarmony fills gaps with rests of one beat each; they are merged before the
            // chords are rebuilt.
            chords->MergeRests();
            chords->RebuildChords();
            HasChords = true;
        }
    } else {
        m_chordVoice.reset();
    }
    return ResultCode;
}

// Adds the voice, its id and its read mark together. The three must stay in step, because ReadPart
// uses the position of an id in m_partIds both as the voice's index and as the index into
// m_partsRead.
void tMusicXMLImporter::ReadScorePart(pugi::xml_node scorePart)
{
    const std::string id = Attribute(scorePart, "id");
    const std::string name = FirstDescendant(scorePart, "part-name").text().get();
    if (id.empty()) {
        AddImportMessage(7, "id is empty");
        return;
    }
    if (m_voiceList->Count() >= kMaxVoices) {
        AddImportMessage(7, "Too many parts");
        return;
    }
    auto voice = std::make_unique<tCXStaffVoice>(true, name + " (" + id + ")");
    voice->Name = name + " (" + id + ")";
    // The stave starts with a treble clef, which stays unless ReadClef finds another one for it.
    const int stave = m_voiceList->System().AddStave(kClefTreble, false);
    voice->SetStaffIndex(stave);
    m_voiceList->Add(std::move(voice));
    m_partIds.push_back(id);
    m_partsRead.push_back(false);
}

// Reads one part measure by measure. The note pass fills the listed voice and reports whether
// harmony was seen and whether the first measure was padded. The chord pass goes through the same
// measures again, uses the notes only to count time and builds m_chordVoice.
void tMusicXMLImporter::ReadPart(pugi::xml_node part, bool chordPass, bool firstBarPadded, bool& harmonySeen,
                                 bool& paddedOut)
{
    harmonySeen = false;
    paddedOut = false;
    // Ticks that have passed since the end of the last chord symbol and are not yet filled with
    // rests. It turns negative when a symbol's beat is longer than the notes counted so far.
    m_chordGap = 0;
    m_measureCount = 0;
    m_backupBalance = 0;
    const std::string id = Attribute(part, "id");
    int index = -1;
    for (std::size_t i = 0; i < m_partIds.size(); ++i)
        if (m_partIds[i] == id) {
            index = static_cast<int>(i);
            break;
        }
    if (index < 0) {
        AddImportMessage(7, FormatText("Part \"%s\" was not found", id));
        return;
    }
    tCXStaffVoice* target = nullptr;
    bool firstOfVoice = true;
    if (chordPass) {
        // There is one chord voice per score: the first part with harmony gets it, and a later one
        // only adds a message.
        if (m_chordVoice) {
            AddImportMessage(1, "Multiple voices with Chords");
            return;
        }
        m_chordVoice = std::make_unique<tChordLeadSheetVoice>();
        m_chordVoice->SetLayoutOn(false);
        m_chordVoice->SetStaffIndex(0);
        // The chord voice is not in the list yet, so it is pointed at the list's own key and time
        // signature.
        m_chordVoice->SetKey(&m_voiceList->Key());
        m_chordVoice->SetTimeSignature(&m_voiceList->TimeSignature());
        target = m_chordVoice.get();
    } else {
        target = m_voiceList->GetVoice(index);
        target->SetLayoutOn(false);
        // Only a voice's first part starts at its first bar: a part id that
        // comes again goes on where the voice stands, and padding its first
        // measure would push rests in before everything read so far.
        firstOfVoice = !m_partsRead[static_cast<std::size_t>(index)];
        m_partsRead[static_cast<std::size_t>(index)] = true;
        // A part id that comes again is taken out here and appended again at the end, so a voice
        // stands in the pending list once.
        m_layoutPending.erase(std::remove(m_layoutPending.begin(), m_layoutPending.end(), target),
                              m_layoutPending.end());
    }

    for (pugi::xml_node measure : part.children()) {
        if (measure.type() != pugi::node_element || Lower(measure.name()) != "measure")
            continue;
        ++m_measureCount;
        m_position = 0;
        m_backupBalance = 0;
        Context = FormatText("Part id \"%s\" Measure \"%s\"", id, Attribute(measure, "number"));
        for (pugi::xml_node child : measure.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string name = Lower(child.name());
            if (name == "attributes") {
                if (!chordPass)
                    ReadAttributes(child, *target);
            } else if (name == "note") {
                ReadNote(child, target, chordPass);
            } else if (name == "direction") {
                if (!chordPass)
                    ReadDirection(child);
            } else if (name == "harmony") {
                if (chordPass)
                    ReadHarmony(child, *m_chordVoice);
                else
                    harmonySeen = true;
            } else if (name == "backup" || name == "forward") {
                // The balance counts divisions within one measure. Backup makes it negative, and
                // the notes that follow are skipped by ReadNote and bring it back: after a backup
                // of 96, four notes of 24 return it to 0. An element without a readable duration
                // changes nothing.
                if (auto d = ParseInteger(FirstDescendant(child, "duration").text().get()))
                    AddTicks(m_backupBalance, name == "backup" ? -std::int64_t{*d} : *d);
                if (name == "forward" && m_backupBalance > 0)
                    AddImportMessage(1, "\"forward\" element does not match \"backup\" element");
            }
            if (Failed())
                return;
        }
        if (m_backupBalance != 0)
            AddImportMessage(1, "Rewind error");
        if (m_measureCount == 1) {
            const tTimeSignature* ts = target->TimeSignature();
            const int bar = ts ? ts->BarTicks() : -1;
            // A short first measure is treated as a pickup and filled from the front. In 4/4 a bar
            // has 3360 ticks, so a single quarter of 840 gets 2520 ticks of rests before it. The
            // filler flag marks them as rests that the score did not contain.
            if (!chordPass && firstOfVoice && bar > m_position) {
                int at = 0;
                target->FillWithRests(at, static_cast<int>(bar - m_position), false,
                                      static_cast<std::uint16_t>(1u << kNoteFlagFillerRest));
                paddedOut = true;
            } else if (chordPass && firstBarPadded) {
                // The padded note voice has a full first bar, so the chord pass counts a whole bar
                // as well and not just the notes of the pickup.
                m_chordGap = bar;
            }
        }
    }
    if (!chordPass) {
        // Laid out once when every part is in: a file that repeats one part
        // id thousands of times would otherwise lay the growing voice out
        // again after each of them.
        m_layoutPending.push_back(target);
        // The longest part decides the number of bars of the sheet.
        BarCount = std::max(BarCount, m_measureCount);
    }
}

void tMusicXMLImporter::ReadAttributes(pugi::xml_node attributes, tCXStaffVoice& voice)
{
    for (pugi::xml_node child : attributes.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string name = Lower(child.name());
        if (name == "divisions") {
            const std::string text = child.text().get();
            if (auto d = ParseInteger(text))
                Divisions = *d;
            else
                AddImportMessage(7, "Invalid value of \"divisions\" " + text);
        } else if (name == "key") {
            ReadKey(child);
        } else if (name == "time") {
            ReadTime(child);
        } else if (name == "clef") {
            ReadClef(child, voice.StaffIndex());
        }
        if (Failed())
            return;
    }
}

// The voice list has a single key, so the first signature is kept and a different one later only
// adds a message. The same signature repeated in another part passes without one.
void tMusicXMLImporter::ReadKey(pugi::xml_node key)
{
    tKey& k = m_voiceList->Key();
    bool set = false;
    if (pugi::xml_node fifths = FirstDescendant(key, "fifths")) {
        auto value = ParseInteger(fifths.text().get());
        if (!value) {
            AddImportMessage(7, "Invalid value of \"fifths\"");
            return;
        }
        if (!m_keySeen) {
            k.SetSignature(*value);
            set = true;
        } else if (*value != k.Signature()) {
            AddImportMessage(1, "Multiple key signatures found");
        }
    }
    if (!m_keySeen)
        if (pugi::xml_node mode = FirstDescendant(key, "mode")) {
            const std::string text = Lower(mode.text().get());
            if (text == "major")
                k.SetModeDegree(0);
            else if (text == "minor")
                k.SetModeDegree(5);
            else
                AddImportMessage(1, "Key (\"mode\") is \"" + text + "\"");
        }
    // Set only at the end, because the mode of this same element is read only while the flag is
    // still clear.
    if (set)
        m_keySeen = true;
}

void tMusicXMLImporter::ReadTime(pugi::xml_node time)
{
    auto beats = ParseInteger(FirstDescendant(time, "beats").text().get());
    if (!beats) {
        AddImportMessage(7, "Invalid value of \"beats\"");
        return;
    }
    auto beatType = ParseInteger(FirstDescendant(time, "beat-type").text().get());
    if (!beatType) {
        AddImportMessage(7, "Invalid value of \"beat-type\"");
        return;
    }
    if (*beats == -1 || *beatType == -1) {
        ResultCode = 7;
        return;
    }
    const std::int64_t b = *beats;
    const std::int64_t t = *beatType;
    // Doubling a large number can leave the 32-bit range, so the lookup works on 64-bit values and
    // treats those that do not fit as having no preset.
    auto find = [](std::int64_t n, std::int64_t d) {
        return FitsInt32(n) && FitsInt32(d) ? MusicDef::FindTimeSignaturePreset(static_cast<int>(n), static_cast<int>(d))
                                            : 0;
    };
    int preset = find(b, t);
    // Signatures of the same bar length are tried next: 2/2 would be looked up as 4/4, and 6/8 as
    // 3/4 after 12/16. Halving needs an even number of beats, otherwise the bar length would
    // change.
    if (preset == 0)
        preset = find(2 * b, 2 * t);
    if (preset == 0 && b % 2 == 0)
        preset = find(b / 2, t / 2);
    if (preset == 0) {
        AddImportMessage(3, "Unsupported time signature");
        return;
    }
    tTimeSignature& ts = m_voiceList->TimeSignature();
    // As with the key, the first time signature holds for the whole list, and a different one is
    // only reported.
    if (!m_timeSeen) {
        ts.SetPreset(preset);
        m_timeSeen = true;
    } else if (preset != ts.Preset()) {
        AddImportMessage(1, "Multiple time signatures found");
    }
}

void tMusicXMLImporter::ReadClef(pugi::xml_node clef, int staffIndex)
{
    pugi::xml_node signNode = FirstDescendant(clef, "sign");
    if (!signNode) {
        AddImportMessage(7, "\"sign\" node was not found");
        return;
    }
    const std::string sign = Lower(signNode.text().get());
    // The sign alone decides, since the clef's line is not read; a C clef becomes alto on any
    // line. An unknown sign leaves the stave's clef unchanged and adds a message.
    int code = -1;
    if (sign == "g")
        code = kClefTreble;
    else if (sign == "f")
        code = kClefBass;
    else if (sign == "c")
        code = kClefAlto;
    if (code < 0) {
        AddImportMessage(1, FormatText("Clef (\"sign\") is \"%s\"", sign));
        return;
    }
    tSystem& system = m_voiceList->System();
    if (staffIndex >= 0 && staffIndex < system.Count())
        system.Item(staffIndex)->Clef = static_cast<std::uint8_t>(code);
}

void tMusicXMLImporter::ReadDirection(pugi::xml_node direction)
{
    std::int64_t tempo = -1;
    pugi::xml_node sound = FirstDescendant(direction, "sound");
    if (sound && sound.attribute("tempo")) {
        auto value = ParseInteger(sound.attribute("tempo").value());
        if (!value) {
            AddImportMessage(7, "Invalid value of \"tempo\"");
            return;
        }
        tempo = *value;
    }
    // The metronome mark is used only when no sound element gave a tempo. Values of 0 or less are
    // ignored, and a later direction replaces an earlier tempo.
    if (tempo == -1)
        if (pugi::xml_node perMinute = FirstDescendant(direction, "per-minute")) {
            auto value = ParseInteger(perMinute.text().get());
            if (!value) {
                AddImportMessage(7, "Invalid value of \"per-minute\"");
                return;
            }
            tempo = *value;
        }
    if (tempo > 0)
        Tempo = static_cast<std::int32_t>(tempo);
}

// Returns the note value 1 (32nd) to 7 (breve), or 0 when the type is absent, unknown, has two or
// more dots or belongs to a tuplet other than 3, 5 or 7. ReadNote then tries to derive the value
// from the duration.
int tMusicXMLImporter::ReadNoteType(pugi::xml_node note, int& modifier)
{
    pugi::xml_node type = FirstDescendant(note, "type");
    if (!type)
        return 0;
    static constexpr const char* names[] = {"32nd", "16th", "eighth", "quarter", "half", "whole", "breve"};
    const std::string text = Lower(type.text().get());
    int value = 0;
    for (int i = 0; i < 7; ++i)
        if (text == names[i])
            value = i + 1;
    if (value == 0)
        return 0;
    modifier = 0;
    const std::size_t dots = AllDescendants(note, "dot").size();
    if (dots == 1) {
        modifier = 1;
        return value;
    }
    if (dots >= 2)
        return 0;
    auto actual = ParseInteger(FirstDescendant(FirstDescendant(note, "time-modification"), "actual-notes").text().get());
    if (!actual)
        return value;
    if (*actual == 3)
        modifier = 2;
    else if (*actual == 5)
        modifier = 3;
    else if (*actual == 7)
        modifier = 4;
    else
        return 0;
    return value;
}

// Distinguishes an absent element from a text that is not a single character, each with the
// caller's message. Both end the import with code 7 and leave pitchClass unchanged.
bool tMusicXMLImporter::ReadStep(pugi::xml_node parent, const char* name, const char* missing,
                                 const char* invalid, int& pitchClass)
{
    pugi::xml_node step = FirstDescendant(parent, name);
    if (!step) {
        AddImportMessage(7, missing);
        return false;
    }
    const std::string text = Lower(step.text().get());
    if (text.size() != 1) {
        AddImportMessage(7, invalid);
        return false;
    }
    pitchClass = StepToPitchClass(text[0]);
    return true;
}

// The alteration is optional: without the element it returns true and leaves pitch and offset
// alone. False means that the text is not a number.
bool tMusicXMLImporter::ReadAlter(pugi::xml_node parent, const char* name, const char* invalid, int& pitch,
                                  int& offset)
{
    pugi::xml_node alter = FirstDescendant(parent, name);
    if (!alter)
        return true;
    auto value = ParseFloat(alter.text().get());
    if (!value) {
        AddImportMessage(7, invalid);
        return false;
    }
    offset = ApplyAlter(*value, pitch);
    return true;
}

// Turns one note element into one or two notes at the end of the target voice. In the chord pass
// nothing is added and its length only widens m_chordGap.
void tMusicXMLImporter::ReadNote(pugi::xml_node note, tCXStaffVoice* target, bool chordPass)
{
    // A pitch of -1 remains for a note without a pitch element, which is then stored as a rest.
    int pitch = -1;
    int offset = 0;
    int modifier = 0;
    // A chord tone sounds together with the note before it and a grace note has no duration of its
    // own, so both return before any time is counted.
    if (FirstDescendant(note, "chord")) {
        AddImportMessage(1, "\"chord\" found (polyphonic tone ignored)");
        return;
    }
    if (FirstDescendant(note, "grace")) {
        AddImportMessage(1, "\"grace\" found");
        return;
    }
    if (!chordPass)
        if (pugi::xml_node pitchNode = FirstDescendant(note, "pitch")) {
            int pitchClass = 0;
            if (!ReadStep(pitchNode, "step", "\"step\" not found", "Invalid value of \"step\"", pitchClass))
                return;
            auto octave = ParseInteger(FirstDescendant(pitchNode, "octave").text().get());
            if (!FirstDescendant(pitchNode, "octave") || !octave) {
                AddImportMessage(7, "\"octave\" not found");
                return;
            }
            // Octave 4 with step c gives (4 + 1) * 12 + 0 = 60. The clamp only keeps an absurd
            // octave within int; such a pitch still fails the range test, which comes after the
            // alteration.
            const std::int64_t p = (std::int64_t{*octave} + 1) * 12 + pitchClass;
            pitch = static_cast<int>(std::clamp<std::int64_t>(p, -1000, 1000));
            if (!ReadAlter(note, "alter", "Invalid value of \"alter\"", pitch, offset))
                return;
            if (pitch < 0 || pitch > 127) {
                AddImportMessage(7, "Invalid value of \"octave\"");
                return;
            }
        }
    int value = ReadNoteType(note, modifier);
    pugi::xml_node durationNode = FirstDescendant(note, "duration");
    auto duration = ParseInteger(durationNode.text().get());
    if (!durationNode || !duration) {
        AddImportMessage(7, "\"duration\" not found or invalid");
        return;
    }
    if (value == 0 && !MatchDurationToNoteValue(*duration, value, modifier)) {
        AddImportMessage(4, "Duration=" + std::to_string(*duration));
        return;
    }
    bool breve = false;
    // No single note is made for a breve: it becomes two whole notes (value 6), the second tied to
    // the first. With a dot or tuplet it is refused as an unsupported note value.
    if (value == 7) {
        if (modifier != 0) {
            ResultCode = 4;
            return;
        }
        breve = true;
        value = 6;
    }
    // Tied marks a note that continues the one before it, which is what a tie of type "stop" says.
    const bool tied = Lower(Attribute(FirstDescendant(note, "tie"), "type")) == "stop";
    // After a backup the notes belong to another voice over the same time. They are dropped, and
    // their duration only works off the balance, so the target voice stays monophonic.
    if (m_backupBalance < 0) {
        AddTicks(m_backupBalance, *duration);
        return;
    }
    // Taken from the table and not from the duration in the score, so that the counted position
    // matches the length of the note that is stored.
    const int length = NoteDef::DurationTableTicks(value, modifier) * (breve ? 2 : 1);
    if (chordPass) {
        AddTicks(m_chordGap, length);
        return;
    }
    const bool rest = pitch < 0;
    // The accidental is set before the degree is assigned and the note is spelled in the key. Both
    // halves of a split tuplet note pass through here.
    auto complete = [&](tCXNoteEx& n) {
        if (rest) {
            n.Rest = true;
            n.ChordQuality = cqNone;
        } else {
            if (offset != 0)
                n.GetAccidental().SetFromOffset(offset);
            if (const tKey* key = target->Key()) {
                key->AssignNoteDegree(n);
                key->SpellNoteInKey(n, false);
            }
        }
    };
    auto created = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, -1, 7);
    created->SetNoteValue(value, modifier, rest);
    created->Tied = tied;
    const int size = TupletSize(modifier);
    if (size > 0) {
        created->SetTupletPosition(1);
        tCXNoteEx* prev = target->Count() > 0 ? target->Item(target->Count() - 1) : nullptr;
        // The note goes on with the previous tuplet when the modifier is the same and that group
        // is not yet full; otherwise it starts a new group at position 1.
        if (prev && prev->Modifier == modifier && prev->TupletPosition >= 1 && prev->TupletPosition < size) {
            // The positions count members of equal value, so a longer previous note is split. A
            // triplet quarter followed by a triplet eighth becomes two tied eighths at positions 1
            // and 2, and the new eighth takes position 3.
            if (prev->NoteValue > value && prev->NoteValue > 1) {
                prev->SetNoteValue(prev->NoteValue - 1, modifier, prev->Rest);
                auto half = tCXNoteEx::CreateCopy(*prev);
                half->Tied = true;
                half->SetTupletPosition(prev->TupletPosition + 1);
                // The raw pointer stays usable after the move because only the ownership of the
                // note passes to the voice.
                prev = half.get();
                target->AddNote(std::move(half));
            } else if (prev->NoteValue < value && value > 1) {
                created->SetNoteValue(value - 1, modifier, rest);
                // Copied before the new note is marked as tied, so the first half keeps the tie
                // state from the score and only the second half is tied to the first.
                auto first = tCXNoteEx::CreateCopy(*created);
                first->SetTupletPosition(prev->TupletPosition + 1);
                complete(*first);
                prev = first.get();
                target->AddNote(std::move(first));
                created->Tied = true;
            }
            created->SetTupletPosition(prev->TupletPosition + 1);
        }
    }
    complete(*created);
    // Taken before the move because the breve branch still needs the stored note to copy it.
    tCXNoteEx* added = created.get();
    target->AddNote(std::move(created));
    if (breve) {
        auto second = tCXNoteEx::CreateCopy(*added);
        // Rests are not tied, so a breve rest becomes two separate whole rests.
        second->Tied = !rest;
        target->AddNote(std::move(second));
    }
    AddTicks(m_position, length);
}

// Three alterations have a quality of their own: a minor seventh or a dominant seventh with
// lowered fifth, and a dominant seventh with added fourth. Others are reported and leave the
// quality as it was; a degree with absent or unreadable values is skipped without a message.
void tMusicXMLImporter::ApplyHarmonyDegree(int& quality, pugi::xml_node degree)
{
    pugi::xml_node valueNode = FirstDescendant(degree, "degree-value");
    pugi::xml_node alterNode = FirstDescendant(degree, "degree-alter");
    pugi::xml_node typeNode = FirstDescendant(degree, "degree-type");
    if (!valueNode || !alterNode || !typeNode)
        return;
    const std::string type = typeNode.text().get();
    if (type != "add" && type != "subtract" && type != "alter")
        return;
    auto value = ParseInteger(valueNode.text().get());
    auto alter = ParseInteger(alterNode.text().get());
    if (!value || !alter)
        return;
    if (quality == cqMi7 && type == "alter" && *value == 5 && *alter == -1)
        quality = cqMi7b5;
    else if (quality == cq7 && type == "alter" && *value == 5 && *alter == -1)
        quality = cq7b5;
    else if (quality == cq7 && type == "add" && *value == 4 && *alter == 0)
        quality = cqSus47;
    else
        AddImportMessage(1, FormatText("Unsupported alteration of chord \"%s\": %s", MusicDef::ChordSuffix(quality),
                                       type) +
                                " " + std::to_string(*value));
}

// Places one chord symbol of one beat in the chord voice, after filling the time since the last
// one with rests. m_chordGap, which ReadNote widens during the chord pass, tells how much time
// that is.
void tMusicXMLImporter::ReadHarmony(pugi::xml_node harmony, tChordLeadSheetVoice& voice)
{
    // Stays 0 when the harmony has no kind element; the symbol is then stored without pitch and
    // without a chord quality.
    int quality = 0;
    pugi::xml_node rootNode = FirstDescendant(harmony, "root");
    if (!rootNode) {
        AddImportMessage(7, "\"root\" not found in harmony");
        return;
    }
    int root = 0;
    if (!ReadStep(rootNode, "root-step", "\"root-step\" not found in harmony",
                  "Invalid value of \"root-step\" in harmony", root))
        return;
    int rootOffset = 0;
    if (!ReadAlter(rootNode, "root-alter", "Invalid value of \"root-alter\" in harmony", root, rootOffset))
        return;
    int bass = -1;
    int bassOffset = 0;
    if (pugi::xml_node bassNode = FirstDescendant(harmony, "bass")) {
        if (!ReadStep(bassNode, "bass-step", "\"bass-step\" not found in harmony",
                      "Invalid value of \"bass-step\" in harmony", bass))
            return;
        if (!ReadAlter(bassNode, "bass-alter", "Invalid value of \"bass-alter\" in harmony", bass, bassOffset))
            return;
    }
    if (pugi::xml_node kind = FirstDescendant(harmony, "kind")) {
        const std::string text = kind.text().get();
        // An unknown kind returns before the gap is touched, so the rests ahead of the next symbol
        // also cover the place of this one.
        if (!HarmonyKindToQuality(text, quality)) {
            AddImportMessage(1, FormatText("Unsupported chord \"%s\"", text));
            return;
        }
        if (pugi::xml_node degree = FirstDescendant(harmony, "degree"))
            ApplyHarmonyDegree(quality, degree);
    }
    const tTimeSignature* ts = voice.TimeSignature();
    const int beat = ts ? ts->BeatTicks() : -1;
    if (beat <= 0) {
        AddImportMessage(7, "No time signature found");
        return;
    }
    std::int64_t offset = 0;
    if (auto o = ParseInteger(FirstDescendant(harmony, "offset").text().get())) {
        auto ticks = DivisionsToTicks(*o);
        if (!ticks)
            return;
        offset = *ticks;
        // A symbol far from its place would append that many rests.
        if (offset > ts->BarTicks() || offset < -ts->BarTicks()) {
            AddImportMessage(1, "Harmony offset beyond one bar ignored");
            offset = 0;
        }
    }
    if (offset == 0) {
        auto relativeX = ParseInteger(Attribute(harmony, "relative-x"));
        // A symbol drawn clearly to the left is moved one beat earlier by taking a single tick
        // from the gap. With a beat of 840, a gap of 1680 shrinks to 1679 and yields one rest
        // instead of two.
        if (relativeX && *relativeX <= -16)
            offset = -1;
    }
    m_chordGap += offset;
    // Read before the loop, because the first rest added makes the voice non-empty. Only rests
    // ahead of the very first symbol are marked as filler.
    const bool wasEmpty = voice.Count() == 0;
    if (m_chordGap > 0) {
        // Only whole beats become rests, so symbols stand on beats. A gap of 2100 with a beat of
        // 840 gives two rests, and the remaining 420 ticks stay in the gap.
        const std::int64_t n = m_chordGap / beat;
        for (std::int64_t i = 0; i < n; ++i) {
            auto restNote = std::make_unique<tCXNoteEx>(-1, atNoAccidental, -1, 7);
            restNote->SetNoteValue(ts->BeatUnit(), 0, true);
            restNote->Rest = true;
            if (wasEmpty)
                restNote->SetFlag(kNoteFlagFillerRest, true);
            voice.AddNote(std::move(restNote));
        }
        m_chordGap -= n * beat;
    }
    std::unique_ptr<tCXNoteEx> symbol;
    if (quality == 0) {
        symbol = std::make_unique<tCXNoteEx>(-1, atNoAccidental, -1, 7);
        symbol->SetNoteValue(ts->BeatUnit(), 0, false);
        symbol->SetPitch(-2);
        symbol->Unpitched = true;
        symbol->ChordQuality = cqNone;
    } else {
        // Adding 60 puts the root in the octave from middle C; a bass note is placed the same way.
        symbol = std::make_unique<tCXNoteEx>(root + 60, atNoAccidental, -1, 7);
        symbol->SetNoteValue(ts->BeatUnit(), 0, false);
        symbol->ChordQuality = static_cast<tChordQuality>(quality);
        if (rootOffset != 0)
            symbol->GetAccidental().SetFromOffset(rootOffset);
        if (bass > -1) {
            symbol->SetBassPitch(bass + 60);
            symbol->GetAccidental().SetFromOffset(bassOffset);
        }
        if (const tKey* key = voice.Key()) {
            key->AssignNoteDegree(*symbol);
            key->SpellNoteInKey(*symbol, false);
        }
    }
    voice.AddNote(std::move(symbol));
    // Takes off the beat that the symbol fills and undoes the offset, which shifted this symbol
    // but not the notes. In the example of 1680 ticks moved by -1, the remaining 839 becomes 839 -
    // 840 + 1 = 0.
    m_chordGap = m_chordGap - beat - offset;
}
