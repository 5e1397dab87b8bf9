// cx_mkcourse OUT.tut SOURCE.xml SONGS.db ENGLISH.tsv
// cx_mkcourse --list ENGLISH.tsv
// Builds a shipped course from its XML source (the format is described in
// resources/content/README.md): every lesson gets a setup made for its
// exercise and changed only through the setup's own fields and record
// constants; items are chosen by the English names of the definitions (the
// language table gives them); songs are named by title and brought from
// SONGS.db into the course's own database; areas may be copied from another
// area as the course model clones modules. The file is written with the
// source's creation time, so two builds write the same bytes. --list prints
// the item names each exercise offers. Exit status 0, or 1 with a message.

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/datelocale.h"
#include "core/settingsaccess.h"
#include "setups/exsetups.h"
#include "core/streams.h"
#include "courses/song.h"
#include "courses/songdb.h"
#include "courses/songrefs.h"
#include "courses/tutor.h"
#include "music/builtintones.h"
#include "music/timesig.h"
#include "music/tonedata.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"
#include "platform/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Error in the course source, prefixed with the name of the element it arose in, as in "lesson:
// the downgrade level lies above the upgrade level". Being a runtime_error, it reaches the handler
// in main, which adds the path and returns 1.
class tSourceError : public std::runtime_error {
public:
    tSourceError(const pugi::xml_node& node, const std::string& what)
        : std::runtime_error(std::string(node.name()) + ": " + what)
    {
    }
};

// Pieces are trimmed and empty ones dropped, so "a;; b ;" split at ';' gives "a" and "b", and
// several blanks between tones do no harm. A missing attribute reads as an empty string and gives
// an empty vector, which callers test for or loop over zero times.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        const auto first = part.find_first_not_of(" \t\n");
        const auto last = part.find_last_not_of(" \t\n");
        if (first != std::string::npos)
            parts.push_back(part.substr(first, last - first + 1));
    }
    return parts;
}

// Multi-line texts of the source: lines trimmed, one blank line kept as a
// paragraph break.
std::string Text(const pugi::xml_node& node)
{
    std::istringstream in(node.text().get());
    std::string line;
    std::string text;
    // Set by a blank line but written only when another line follows, so blank lines at the start
    // and end vanish and a run of them counts as one. The lines "One", "two", blank, blank,
    // "Three" become "One two", a paragraph break, "Three". A missing node yields an empty text.
    bool pendingBreak = false;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos) {
            pendingBreak = !text.empty();
            continue;
        }
        line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
        if (!text.empty())
            text += pendingBreak ? "\n\n" : " ";
        text += line;
        pendingBreak = false;
    }
    return text;
}

// The fallback is returned without a range check, and callers rely on that: a lesson's "area"
// falls back to 0 outside 1..14, which marks it as missing. A present value must be a whole number
// to its last character, so "" and "12x" throw; one too big for long is clamped by strtol and then
// fails the range test.
int IntAttr(const pugi::xml_node& node, const char* name, int fallback, int low, int high)
{
    const pugi::xml_attribute attr = node.attribute(name);
    if (!attr)
        return fallback;
    char* end = nullptr;
    const long value = std::strtol(attr.value(), &end, 10);
    if (end == attr.value() || *end != '\0' || value < low || value > high)
        throw tSourceError(node, std::string(name) + "=\"" + attr.value() + "\" is not a number in " +
                                     std::to_string(low) + ".." + std::to_string(high));
    return static_cast<int>(value);
}

// Only the exact words yes and no are taken, so "true" or "Yes" stops the build instead of quietly
// counting as no.
bool BoolAttr(const pugi::xml_node& node, const char* name, bool fallback)
{
    const pugi::xml_attribute attr = node.attribute(name);
    if (!attr)
        return fallback;
    const std::string value = attr.value();
    if (value != "yes" && value != "no")
        throw tSourceError(node, std::string(name) + " must be yes or no");
    return value == "yes";
}

// "low-high" as two numbers.
std::pair<int, int> RangeAttr(const pugi::xml_node& node, const char* name, int low, int high)
{
    const std::string value = node.attribute(name).value();
    // The search starts at the second character so that a leading minus stays with the first
    // number: "-3-5" splits into -3 and 5. A missing attribute has no dash and throws too, and a
    // range of one value is written twice, as in "4-4".
    const auto dash = value.find('-', 1);
    if (dash == std::string::npos)
        throw tSourceError(node, std::string(name) + " must be written low-high");
    const int first = std::atoi(value.substr(0, dash).c_str());
    const int last = std::atoi(value.substr(dash + 1).c_str());
    if (first < low || last > high || first > last)
        throw tSourceError(node, std::string(name) + "=\"" + value + "\" is outside " + std::to_string(low) + "-" +
                                     std::to_string(high));
    return {first, last};
}

// All five numbers must be read or the attribute is refused; a missing one matches nothing and is
// refused the same way. Build uses the result as the time of the save.
double DateAttr(const pugi::xml_node& node, const char* name)
{
    DateLocale::DateTimeFields fields;
    const std::string value = node.attribute(name).value();
    if (std::sscanf(value.c_str(), "%d-%d-%d %d:%d", &fields.year, &fields.month, &fields.day, &fields.hour,
                    &fields.minute) != 5)
        throw tSourceError(node, std::string(name) + " must be written YYYY-MM-DD HH:MM");
    return DateLocale::EncodeDateTime(fields);
}

// The English names of the built-in definitions, as the language file gives them.
void LoadEnglishNames(const fs::path& table)
{
    std::ifstream in(table);
    if (!in)
        throw std::runtime_error("cannot read " + table.string());
    std::string line;
    while (std::getline(in, line)) {
        // Split is no use here: it drops empty fields, and a row with an empty second column would
        // lose its place and move the name out of fields[2].
        const std::vector<std::string> fields = [&] {
            std::vector<std::string> parts;
            std::istringstream row(line);
            std::string part;
            while (std::getline(row, part, '\t'))
                parts.push_back(part);
            return parts;
        }();
        // Rows that don't start with a digit, such as a heading or a blank line, are passed over.
        // The first column is the text number and the third the English name.
        if (fields.size() >= 3 && !fields[0].empty() && std::isdigit(static_cast<unsigned char>(fields[0][0])))
            LangTexts::Registry().Set(std::atoi(fields[0].c_str()), fields[2]);
    }
    // Comes after the loop so that the registry is filled. Both modes of main call this function
    // before they create a tToneDataV6.
    BuiltinTones::ApplyLanguageTexts();
}

// Descriptions and default names read the active definitions; inversion
// names follow the chord names.
void ActivateNames(tToneDataV6& definitions)
{
    SetToneData(&definitions);
    definitions.GetList(kToneKindInversion)->UpdateNames();
    definitions.GetList(kToneKindProgression)->UpdateNames();
}

// The ids of a definition list with their names.
std::vector<std::pair<int, std::string>> ListItems(const tToneDefinitionList& list)
{
    // Built-in ids run from 0 without gaps, while a custom entry's id comes from CustomId and is
    // not its position. Both the lookup in ItemId and the --list output use this list, so they
    // agree on ids and names.
    std::vector<std::pair<int, std::string>> items;
    for (int id = 0; id < list.BuiltInCount(); ++id)
        items.emplace_back(id, list.Definition(id).name);
    for (int i = 0; i < list.GetCustomCount(); ++i)
        items.emplace_back(list.CustomId(i), list.CustomEntry(i).name);
    return items;
}

// atoi stops at the accidental, so "10bb" gives pitch 10 with a double flat. The doubled signs are
// tested before the single ones because "bb" also contains 'b' and would otherwise end up as a
// plain flat.
tToneItem ParseTone(const std::string& word)
{
    tToneItem item;
    item.pitch = static_cast<std::int8_t>(std::atoi(word.c_str()));
    if (word.find("bb") != std::string::npos)
        item.accidental = static_cast<std::int8_t>(atDoubleFlat);
    else if (word.find('b') != std::string::npos)
        item.accidental = static_cast<std::int8_t>(atFlat);
    else if (word.find("##") != std::string::npos)
        item.accidental = static_cast<std::int8_t>(atDoubleSharp);
    else if (word.find('#') != std::string::npos)
        item.accidental = static_cast<std::int8_t>(atSharp);
    return item;
}

int ToneKindOf(const pugi::xml_node& node)
{
    static const std::map<std::string, int> kinds = {{"interval", kToneKindInterval},
                                                     {"chord", kToneKindChord},
                                                     {"scale", kToneKindScale}};
    const auto kind = kinds.find(node.attribute("kind").value());
    if (kind == kinds.end())
        throw tSourceError(node, "kind must be interval, chord or scale");
    return kind->second;
}

// Holds the state of one build. Definitions gathers custom items in m_definitions, ItemId looks
// names up there, Songs collects the ids of the songs used in m_songIds, and Build imports those
// into m_course at the end. Nothing empties m_songIds, so one builder serves one Build.
class tCourseBuilder {
public:
    explicit tCourseBuilder(const fs::path& songs)
    {
        ActivateNames(m_definitions);
        OpenSongs(songs);
    }
    // The body runs before the members are destroyed, so the active definitions are reset while
    // m_definitions still exists.
    ~tCourseBuilder() { SetToneData(nullptr); }
    // A copy would have its own m_definitions that were not the active ones, and its destructor
    // would reset the active definitions under the original.
    tCourseBuilder(const tCourseBuilder&) = delete;
    tCourseBuilder& operator=(const tCourseBuilder&) = delete;

    void Build(const pugi::xml_node& source, const fs::path& out);

private:
    void OpenSongs(const fs::path& path);
    void Definition(const pugi::xml_node& node);
    void Module(const pugi::xml_node& node, int area);
    std::unique_ptr<tTutorLesson> Lesson(const pugi::xml_node& node, int area, int group);
    void ChordSetup(tChordExSetupV6& setup, const pugi::xml_node& node);
    void RhythmSetup(tRhythmExSetupV6& setup, const pugi::xml_node& node);
    void MelodySetup(tMelodyExSetupV6& setup, const pugi::xml_node& node);
    void Songs(tDatabaseExSetup& setup, const pugi::xml_node& node);
    void CopyArea(const pugi::xml_node& node);
    int ItemId(const pugi::xml_node& node, int exercise, const std::string& name) const;

    tTutor m_course;
    tToneDataV6 m_definitions;
    tCXSongDatabase m_songs;
    std::vector<std::int64_t> m_songIds;
};

void tCourseBuilder::OpenSongs(const fs::path& path)
{
    // A private copy: opening a database leaves its lock file beside it, and
    // the shipped folder stays as the song tool made it.
    const fs::path copy = fs::path(Paths::PrivateTempDir()) / path.filename();
    // A missing collection already throws here, as a filesystem error that main reports; the
    // message after Open is for a file that exists but does not open.
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    m_songs.Path = copy.string();
    m_songs.SetReadOnly(true);
    if (!m_songs.Open(false))
        throw std::runtime_error("cannot open " + path.string());
}

// Takes effect from its place in the source onward, since Build works through the elements in
// order: a definition has to stand before the lessons whose items name it. Tones beyond
// kMaxChordTones are ignored.
void tCourseBuilder::Definition(const pugi::xml_node& node)
{
    const int kind = ToneKindOf(node);
    tToneDefinitionList& list = *m_definitions.GetList(kind);
    tChordDefinition definition;
    definition.name = node.attribute("name").value();
    for (const std::string& word : Split(node.attribute("tones").value(), ' '))
        if (definition.chord.count < kMaxChordTones)
            definition.chord.tones[definition.chord.count++] = ParseTone(word);
    // The lower limit keeps a custom definition from replacing a built-in one. Without the
    // attribute, -1 is passed on to StoreDefinition.
    const int id = IntAttr(node, "id", -1, list.BuiltInCount(), list.IdLimit() - 1);
    // StoreDefinition stands last in the condition, so a definition without a name or with fewer
    // than two tones is refused before anything is stored.
    if (definition.name.empty() || definition.chord.count < 2 || list.StoreDefinition(id, definition) < 0)
        throw tSourceError(node, "a custom definition needs a free id, a name and two tones or more");
}

// Names must match exactly, case included. Built-in items are listed first, so when a custom item
// has the same name the built-in one is found; "#n" with the custom id still reaches the other. A
// number that is not in the list falls through to the search by name and then to the error.
int tCourseBuilder::ItemId(const pugi::xml_node& node, int exercise, const std::string& name) const
{
    const tToneDefinitionList* list = m_definitions.GetListForExercise(exercise);
    if (!list)
        throw tSourceError(node, "exercise " + std::to_string(exercise) + " has no items");
    // "#n": the item of that number, for lists whose names are made from
    // their tones (progressions).
    if (name.size() > 1 && name[0] == '#') {
        const int id = std::atoi(name.c_str() + 1);
        for (const auto& item : ListItems(*list))
            if (item.first == id)
                return id;
    }
    for (const auto& [id, itemName] : ListItems(*list))
        if (itemName == name)
            return id;
    throw tSourceError(node, "no item \"" + name + "\" for exercise " + std::to_string(exercise) +
                                 " (cx_mkcourse --list shows the names)");
}

void tCourseBuilder::ChordSetup(tChordExSetupV6& setup, const pugi::xml_node& node)
{
    const std::vector<std::string> items = Split(node.attribute("items").value(), ';');
    if (items.empty())
        throw tSourceError(node, "a chord setup names its items");
    // Empties the selection the new setup came with, so the lesson asks only for the items named
    // here.
    setup.Selected.fill(0);
    for (const std::string& item : items)
        setup.Select(ItemId(node, static_cast<int>(setup.ExerciseID), item), true);
    if (node.attribute("play")) {
        static const std::map<std::string, int> modes = {
            {"harmonic", 0}, {"ascending", 1}, {"descending", 2}, {"random", 3}};
        std::uint8_t set = 0;
        for (const std::string& mode : Split(node.attribute("play").value(), ',')) {
            const auto bit = modes.find(mode);
            if (bit == modes.end())
                throw tSourceError(node, "unknown play mode " + mode);
            // One bit per mode, with the shift done before the or: "ascending,random" gives 2 + 8
            // = 10. The order of the words and repeats make no difference.
            set = static_cast<std::uint8_t>(set | 1u << bit->second);
        }
        setup.Record[kChPlayModes] = set;
    }
    if (node.attribute("range")) {
        const auto [low, high] = RangeAttr(node, "range", 21, 108);
        setup.RangeKind = 3;
        setup.Record[kChRangeLow] = static_cast<std::uint8_t>(low);
        setup.Record[kChRangeHigh] = static_cast<std::uint8_t>(high);
    }
    // The attribute is tested first because its absence must leave the setup's own bit alone;
    // calling this with the fallback would clear it.
    if (node.attribute("tonic"))
        setup.SetPlayerOptionBit(BoolAttr(node, "tonic", false));
    setup.Pack();
    // Through the stored form, as a lesson read from a file: the item list
    // then names the selection, custom items included.
    tMemoryStream stream;
    setup.SaveToStream(stream);
    // Writing leaves the position at the end of the stream, and the load has to read from the
    // start.
    stream.Seek(0, tSeekOrigin::soBeginning);
    if (!setup.LoadFromStream(stream))
        throw tSourceError(node, "the chord setup does not read back");
}

std::uint16_t TimeSignatureSet(const pugi::xml_node& node)
{
    std::uint16_t set = 0;
    for (const std::string& time : Split(node.attribute("time").value(), ';')) {
        int numerator = 0;
        int denominator = 0;
        // Text that isn't two numbers with a slash gives 0, the same as a signature
        // FindTimeSignaturePreset does not know, so both end in the error below. Preset p sets bit
        // p; bit 0 stays clear and the 16-bit word has room for presets 1 to 15.
        const int preset = std::sscanf(time.c_str(), "%d/%d", &numerator, &denominator) == 2
                               ? MusicDef::FindTimeSignaturePreset(numerator, denominator)
                               : 0;
        if (preset == 0)
            throw tSourceError(node, "unknown time signature " + time);
        set = static_cast<std::uint16_t>(set | 1u << preset);
    }
    return set;
}

// Note values by name: bit v = note value v (1 32nd .. 6 whole).
std::uint8_t NoteValueSet(const pugi::xml_node& node)
{
    static const std::map<std::string, int> values = {{"32nd", 1},    {"16th", 2}, {"eighth", 3},
                                                      {"quarter", 4}, {"half", 5}, {"whole", 6}};
    std::uint8_t set = 0;
    for (const std::string& value : Split(node.attribute("values").value(), ',')) {
        const auto bit = values.find(value);
        if (bit == values.end())
            throw tSourceError(node, "unknown note value " + value);
        // "quarter,half" gives 16 + 32 = 48, and all six values together 126, which still fits the
        // byte. This list is separated by commas, whereas items and time signatures use
        // semicolons.
        set = static_cast<std::uint8_t>(set | 1u << bit->second);
    }
    return set;
}

// Bars, tempo and strictness take the record's present value as fallback, so a missing attribute
// changes nothing. Time signatures and note values are written only if given, because an absent
// list would otherwise store an empty set.
void tCourseBuilder::RhythmSetup(tRhythmExSetupV6& setup, const pugi::xml_node& node)
{
    if (node.attribute("time"))
        SetRecordWord(setup.Record.data(), kRhTimeSignatures, TimeSignatureSet(node));
    if (node.attribute("values"))
        setup.Record[kRhNoteValues] = NoteValueSet(node);
    setup.Record[kRhBars] = static_cast<std::uint8_t>(IntAttr(node, "bars", setup.Record[kRhBars], 1, 16));
    SetRecordWord(setup.Record.data(), kRhTempo,
                  static_cast<std::uint16_t>(IntAttr(node, "tempo", RecordWord(setup.Record.data(), kRhTempo), 30, 240)));
    setup.Record[kRhStrictness] =
        static_cast<std::uint8_t>(IntAttr(node, "strictness", setup.Record[kRhStrictness], 0, 2));
    // Ties and swing differ from the fields above: without the attribute they are switched off,
    // whatever the setup had before.
    DataAxs::SetRhythmOptionFlag(setup.Record, kRhythmOptionTies, BoolAttr(node, "ties", false));
    DataAxs::SetRhythmOptionFlag(setup.Record, 8, BoolAttr(node, "swing", false));
    Songs(setup, node);
}

void tCourseBuilder::MelodySetup(tMelodyExSetupV6& setup, const pugi::xml_node& node)
{
    setup.Record[kMeToneCount] = static_cast<std::uint8_t>(IntAttr(node, "tones", setup.Record[kMeToneCount], 2, 16));
    // The step and span limits sit in the two bytes right after the tone count.
    setup.Record[kMeToneCount + 1] = static_cast<std::uint8_t>(IntAttr(node, "step", setup.Record[kMeToneCount + 1], 0, 7));
    setup.Record[kMeToneCount + 2] = static_cast<std::uint8_t>(IntAttr(node, "span", setup.Record[kMeToneCount + 2], 0, 7));
    if (node.attribute("scale")) {
        // The name is looked up in the list of exercise 9, where custom scales are found as well;
        // the check below turns those down, since only ids under kBuiltInScales are accepted for
        // the record.
        const int scale = ItemId(node, 9, node.attribute("scale").value());
        if (scale >= kBuiltInScales)
            throw tSourceError(node, "a melody's scale is a built-in one");
        setup.ScaleSource = 0;
        setup.Record[kMeScaleNumber] = static_cast<std::uint8_t>(scale);
    }
    if (node.attribute("bars")) {
        // Giving bars also turns on the rhythm byte. The fallback of 2 is not reached, as the
        // attribute is known to exist here.
        setup.Record[kMeRhythms] = 1;
        setup.Record[kMeBars] = static_cast<std::uint8_t>(IntAttr(node, "bars", 2, 1, 16));
    }
    if (node.attribute("values"))
        setup.Record[kMeNoteValues] = NoteValueSet(node);
    if (node.attribute("time"))
        SetRecordWord(setup.Record.data(), kMeTimeSignatures, TimeSignatureSet(node));
    setup.Tempo = IntAttr(node, "tempo", setup.Tempo, 30, 240);
    if (node.attribute("range")) {
        const auto [low, high] = RangeAttr(node, "range", 21, 108);
        setup.RangeKind = 3;
        setup.Record[kMeRangeLow] = static_cast<std::uint8_t>(low);
        setup.Record[kMeRangeHigh] = static_cast<std::uint8_t>(high);
    }
    setup.LastToneIsRoot = BoolAttr(node, "endonroot", setup.LastToneIsRoot);
    Songs(setup, node);
    // Last of all, after Songs has set its fields too, so that Pack works on the finished setup.
    setup.Pack();
}

// Song lessons: one reference per <song>, found by title in the collection.
void tCourseBuilder::Songs(tDatabaseExSetup& setup, const pugi::xml_node& node)
{
    // References already in the setup go even when the node has no song children.
    setup.SongRefs.Clear();
    for (const pugi::xml_node& songNode : node.children("song")) {
        const std::string title = songNode.attribute("title").value();
        tCXSong* song = nullptr;
        // The title must match exactly, and the loop ends at the first hit, so of two songs with
        // one title the earlier in the list is used.
        for (int i = 0; i < m_songs.SongList.Count() && !song; ++i)
            if (m_songs.SongList.Items(i)->Title == title)
                song = m_songs.SongList.Items(i);
        if (!song)
            throw tSourceError(songNode, "no song \"" + title + "\" in the collection");
        tLessonSongReference reference = SongRefs::MakeReference(SongRefs::kAllVoices, *song);
        // Bars count from 0 and the last one is included: a song of 24 bars accepts 0-23, its
        // default, and "0-3" means the first four.
        const auto [first, last] = songNode.attribute("bars")
                                       ? RangeAttr(songNode, "bars", 0, song->BarCount - 1)
                                       : std::pair<int, int>{0, song->BarCount - 1};
        reference.FirstBar = first;
        reference.LastBar = last;
        // Voices as references count them: a chord-symbol voice comes first.
        const tCXVoiceListEdit* voiceList = song->GetVoices();
        // Without a voice list the song's own VoiceCount has to do. The loop below also stops at
        // kSongRefVoiceCount, the size of the flag set.
        const int voices = voiceList ? voiceList->MelodyVoiceCount(true) : song->VoiceCount;
        tSongVoiceFlags used{};
        for (int voice = 0; voice < voices && voice < kSongRefVoiceCount; ++voice)
            used[static_cast<std::size_t>(voice)] = true;
        reference.SetVoiceFlags(used);
        // Counted like the flags, so where a chord-symbol voice exists it is 0 and the first
        // melody voice is 1. Without "eval" the voice picked by MakeReference stays.
        reference.SetEvaluatedVoice(IntAttr(songNode, "eval", reference.EvalVoice, 0, voices - 1));
        setup.SongRefs.Add(reference);
        // Each song is noted once however many lessons use it; Build later compares the number of
        // ids with the number of songs imported.
        bool known = false;
        for (std::int64_t id : m_songIds)
            known = known || id == song->GetID();
        if (!known)
            m_songIds.push_back(song->GetID());
    }
    // The attributes "fixedtempo" and "random" count only when the setup names at least one song;
    // otherwise the question source stays as it was.
    if (setup.SongRefs.Count() > 0) {
        setup.QuestionSource = 0;
        setup.FixedTempo = BoolAttr(node, "fixedtempo", false);
        setup.RandomOrder = BoolAttr(node, "random", false);
    }
}

// The tTutorLesson made for the area brings its own setup, and the type of that setup decides
// which reader gets the <setup> node. Without such a node the lesson keeps the setup unchanged,
// but an area whose setup is of none of the three types is an error either way.
std::unique_ptr<tTutorLesson> tCourseBuilder::Lesson(const pugi::xml_node& node, int area, int group)
{
    auto lesson = std::make_unique<tTutorLesson>(area, group);
    lesson->Name = node.attribute("name").value();
    lesson->IntroText = Text(node.child("intro"));
    lesson->RequiredCount = static_cast<std::int16_t>(IntAttr(node, "questions", 10, 1, 200));
    lesson->ExtraCount = static_cast<std::int16_t>(IntAttr(node, "extra", 5, 0, 200));
    lesson->PassScore = static_cast<std::uint8_t>(IntAttr(node, "upgrade", 90, 1, 100));
    lesson->GradingScale = static_cast<std::uint8_t>(IntAttr(node, "downgrade", 55, 0, 100));
    lesson->GotoLesson = static_cast<std::int16_t>(IntAttr(node, "goto", -1, -1, 100));
    // Defaults take part in this test: upgrade="50" on its own throws, because the downgrade level
    // is then 55. Equal levels pass.
    if (lesson->GradingScale > lesson->PassScore)
        throw tSourceError(node, "the downgrade level lies above the upgrade level");
    const bool instruction = BoolAttr(node, "instruction", false);
    // An instruction lesson has examples off and other lessons have them on, unless the attribute
    // says otherwise.
    lesson->SetFlag(kLessonFlagExamples, BoolAttr(node, "examples", !instruction));
    lesson->SetFlag(kLessonFlagAdaptive, BoolAttr(node, "adaptive", false));
    lesson->SetFlag(kLessonFlagInstruction, instruction);
    const pugi::xml_node setupNode = node.child("setup");
    if (tChordExSetupV6* chord = DataAxs::AsChordExSetup(lesson->Setup.get())) {
        if (setupNode)
            ChordSetup(*chord, setupNode);
    } else if (tRhythmExSetupV6* rhythm = DataAxs::AsRhythmExSetup(lesson->Setup.get())) {
        if (setupNode)
            RhythmSetup(*rhythm, setupNode);
    } else if (tMelodyExSetupV6* melody = DataAxs::AsMelodyExSetup(lesson->Setup.get())) {
        if (setupNode)
            MelodySetup(*melody, setupNode);
    } else {
        throw tSourceError(node, "area " + std::to_string(area) + " has no exercise");
    }
    return lesson;
}

void tCourseBuilder::Module(const pugi::xml_node& node, int area)
{
    // In a lesson plan the modules of all areas share list 0; otherwise each area has the list of
    // its own number.
    const int list = m_course.GetGrouping() == 2 ? 0 : area;
    tTutorGroupList& groups = m_course.GetGroupList(list);
    // groups.Count() is evaluated before Add, so the new module gets the next number counted from
    // 0. The list owns the module and the reference serves to fill it.
    tLessonGroup& group = groups.Add(std::make_unique<tLessonGroup>(node.attribute("name").value(), groups.Count(),
                                                                    static_cast<std::uint8_t>(list == 0 ? 0 : area)));
    for (const pugi::xml_node& lessonNode : node.children("lesson")) {
        // An explicit 0 fails the range check in IntAttr, so 0 here can only mean that the
        // attribute is missing.
        const int lessonArea = list == 0 ? IntAttr(lessonNode, "area", 0, 1, 14) : area;
        if (lessonArea == 0)
            throw tSourceError(lessonNode, "a lesson of a lesson plan names its area");
        group.AddLesson(Lesson(lessonNode, lessonArea, group.Number));
    }
}

// <copy from="4" to="5"/>: the modules of one area, cloned for another as
// the course editor's copy does; the setups follow their new exercise.
void tCourseBuilder::CopyArea(const pugi::xml_node& node)
{
    const int from = IntAttr(node, "from", 0, 1, 14);
    const int to = IntAttr(node, "to", 0, 1, 14);
    const tTutorGroupList& source = m_course.GetGroupList(from);
    // Copies the modules read so far, so the <copy> element must come after the area it copies
    // from. Equal setup kinds are required because the cloned setups go on to serve the other
    // area's exercise.
    if (m_course.GetGrouping() != 1 || SetupKindOf(from) != SetupKindOf(to) || source.Count() == 0)
        throw tSourceError(node, "copies go between filled areas of one setup kind");
    const int skip = IntAttr(node, "skip", 0, 0, 100);   // 1-based module left out; 0 none
    tTutorGroupList& target = m_course.GetGroupList(to);
    for (int g = 0; g < source.Count(); ++g)
        if (g + 1 != skip)
            target.Add(source.GetGroup(g)->CloneForArea(static_cast<std::uint8_t>(to)));
    target.Renumber();
}

void tCourseBuilder::Build(const pugi::xml_node& source, const fs::path& out)
{
    m_course.Header.Clear();
    const std::string grouping = source.attribute("grouping").value();
    if (grouping != "area" && grouping != "plan")
        throw tSourceError(source, "grouping must be area or plan");
    // Set before the elements are read, because Module and CopyArea choose their lists by the
    // grouping.
    m_course.SetGrouping(grouping == "area" ? 1 : 2);
    if (m_course.GetGrouping() == 2)
        m_course.GetGroupList(0).Clear();   // the plan's modules all come from the source
    m_course.Header.Title = source.attribute("title").value();
    m_course.Header.Author = source.attribute("author").value();
    m_course.Header.Description = Text(source.child("description"));
    const double created = DateAttr(source, "created");
    if (m_course.Header.Title.empty())
        throw tSourceError(source, "a course has a title");

    // Document order is working order: definitions take effect for later lessons and copies see
    // earlier modules. An element with an unknown name stops the build, as does a top-level module
    // in a course grouped by area.
    for (const pugi::xml_node& node : source.children()) {
        const std::string name = node.name();
        if (name == "definition")
            Definition(node);
        else if (name == "area")
            for (const pugi::xml_node& module : node.children("module"))
                Module(module, IntAttr(node, "number", 0, 1, 14));
        else if (name == "module" && m_course.GetGrouping() == 2)
            Module(node, 0);
        else if (name == "copy")
            CopyArea(node);
        else if (name != "description")
            throw tSourceError(node, "not expected here");
    }
    // Covers the plan's list 0 and the area lists 1 to 14, so both groupings are numbered by the
    // same loop.
    for (int list = 0; list <= 14; ++list)
        m_course.GetGroupList(list).Renumber();

    // Waits until every lesson has been read, since only then is m_songIds complete.
    if (!m_songIds.empty()) {
        tCXSongList songs;
        m_course.ImportSongs(m_songIds, m_songs, songs);
        m_course.AttachSongs(songs);
        // The ids are free of duplicates, so a lower count means that a song was not found or not
        // imported.
        if (songs.Count() != static_cast<int>(m_songIds.size()))
            throw std::runtime_error("not every song came into the course");
    }
    // Written beside the target and renamed once complete, so a failed save leaves an existing
    // course file as it was. Being in the same folder, the rename does not cross file systems.
    const fs::path scratch = out.string() + ".new";
    {
        // The block limits the replaced clock to the save; it ends before the rename and the
        // report.
        DataAxs::ScopedNow now(created);
        if (!m_course.SaveToFile(scratch.string(), m_definitions))
            throw std::runtime_error("cannot write " + scratch.string());
    }
    fs::rename(scratch, out);
    int lessons = 0;
    for (int list = 0; list <= 14; ++list)
        for (int g = 0; g < m_course.GetGroupList(list).Count(); ++g)
            lessons += m_course.GetGroupList(list).GetGroup(g)->Count();
    std::cout << "cx_mkcourse: " << out.filename().string() << ": " << lessons << " lessons, " << m_songIds.size()
              << " songs\n";
}

void ListNames()
{
    tToneDataV6 definitions;
    ActivateNames(definitions);
    // The list pointer is used without a null test, so a number added here must be an exercise
    // that has items.
    for (int exercise : {1, 2, 3, 7, 8, 10, 12}) {
        std::cout << "exercise " << exercise << ":\n";
        for (const auto& [id, name] : ListItems(*definitions.GetListForExercise(exercise)))
            std::cout << "  " << id << '\t' << name << '\n';
    }
    // Reset before the local definitions go out of scope, as the active pointer would otherwise
    // outlive them.
    SetToneData(nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 3 && std::string(argv[1]) == "--list") {
            LoadEnglishNames(argv[2]);
            ListNames();
            return 0;
        }
        if (argc != 5) {
            std::cerr << "usage: cx_mkcourse OUT.tut SOURCE.xml SONGS.db ENGLISH.tsv | --list ENGLISH.tsv\n";
            return 1;
        }
        // Names are loaded before the builder exists, because its constructor already brings the
        // inversion and progression names up to date from them.
        LoadEnglishNames(argv[4]);
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_file(argv[2]);
        if (!parsed)
            throw std::runtime_error(std::string(argv[2]) + ": " + parsed.description() + " at byte " +
                                     std::to_string(parsed.offset));
        tCourseBuilder builder(argv[3]);
        // If the root is not <course>, pugixml returns an empty node whose attributes read as "",
        // and Build stops at the grouping check.
        builder.Build(document.child("course"), argv[1]);
        return 0;
    } catch (const std::exception& error) {
        // The second argument is the XML source in a build and the name table with --list, so the
        // message shows the input file in both modes.
        std::cerr << "cx_mkcourse: " << (argc > 2 ? argv[2] : "") << ": " << error.what() << '\n';
        return 1;
    }
}
