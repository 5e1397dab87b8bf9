/*
 * Serves tone definitions by kind and id, taking built-in ids from the predefined tables and the
 * rest from user entries, and stores the user entries as one chunk. The lists share a base that
 * keeps ids and entries in two parallel vectors; the derived lists add the built-in lookup and,
 * for inversions and progressions, names generated whenever an entry is stored. A load runs from
 * the file header through ReadLists to each list's LoadFromStream and ReadEntry, and ends in the
 * virtual SetDefinition, so file data gets the same naming as edits. Inversion names look up their
 * chord through the global ToneData(), so they depend on which tone data is active at that moment.
 */
#include "music/tonedata.h"

#include <cstdio>

#include "core/dialoghelpers.h"
#include "core/sharedfiles.h"
#include "core/streams.h"
#include "core/textconv.h"
#include "music/tonenaming.h"
#include "platform/files.h"
#include "platform/format.h"

namespace {

// Does not own the object. The tToneDataV6 destructor resets it if it still points to the object
// being destroyed.
tToneDataV6* g_toneData = nullptr;

// Upper bound on the names SetCustomNamesFromText collects. With more named entries than this the
// counts differ and no name is changed.
constexpr int kMaxCourseNames = 120;

// Lower case for the ASCII letters; other characters are kept.
std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Reads one entry: id, tone count, tones, name. Enumerated bytes are brought
// into range so that no table is ever indexed with file data.
bool ReadEntry(tStream& stream, int kind, std::int32_t& id, tChordDefinition& definition, std::string& error)
{
    // The fields are read into locals first, so id and definition keep their old contents if the
    // stream ends within the id or the count.
    std::uint32_t rawId = 0;
    std::uint8_t count = 0;
    if (!OSCommon::ReadLongwordChecked(stream, rawId) || !OSCommon::ReadByteChecked(stream, count)) {
        error = ToneDataTexts::kReadError;
        return false;
    }
    // Must come before the tone loop: the tones live in a fixed array, and a larger count from the
    // file would write past its end.
    if (count > kMaxChordTones) {
        error = ToneDataTexts::kReadError;
        return false;
    }
    id = static_cast<std::int32_t>(rawId);
    // Clears whatever the caller passed in, so the tones beyond count hold default values rather
    // than leftovers.
    definition = {};
    definition.chord.count = count;
    for (int i = 0; i < count; ++i) {
        std::uint8_t b[kToneItemSize];
        if (!stream.ReadExact(b, sizeof b)) {
            error = ToneDataTexts::kReadError;
            return false;
        }
        tToneItem& item = definition.chord.tones[static_cast<std::size_t>(i)];
        // Pitches are signed bytes, so 0xFF in the file is read as -1.
        item.pitch = static_cast<std::int8_t>(b[0]);
        item.accidental = ClampAccidentalType(static_cast<std::int8_t>(b[1]));
        item.code2 = b[2];
        item.code3 = b[3];
        // Progressions use code3 as a chord quality, so an unknown number becomes cqNone. In the
        // other kinds the byte is kept as read.
        if (kind == kToneKindProgression && item.code3 >= kChordQualityCount)
            item.code3 = cqNone;
    }
    if (OSCommon::ReadString16(stream, definition.name) == 0) {
        error = ToneDataTexts::kReadError;
        return false;
    }
    return true;
}

// Writes the fields in the order ReadEntry expects them and returns the sum of the bytes written,
// which WriteChunk needs for the chunk size. The count is cut to kMaxChordTones because ReadEntry
// refuses a larger one.
int WriteEntry(tStream& stream, std::int32_t id, const tChordDefinition& definition)
{
    const int count = definition.chord.count > kMaxChordTones ? kMaxChordTones : definition.chord.count;
    int written = OSCommon::WriteLongwordValue(stream, static_cast<std::uint32_t>(id));
    written += OSCommon::WriteByteValue(stream, static_cast<std::uint8_t>(count));
    for (int i = 0; i < count; ++i) {
        const tToneItem& item = definition.chord.tones[static_cast<std::size_t>(i)];
        const std::uint8_t b[kToneItemSize] = {static_cast<std::uint8_t>(item.pitch),
                                               static_cast<std::uint8_t>(item.accidental), item.code2, item.code3};
        written += static_cast<int>(stream.Write(b, sizeof b));
    }
    written += OSCommon::WriteString16(stream, definition.name);
    return written;
}

}  // namespace

tToneDataV6* ToneData() { return g_toneData; }

void SetToneData(tToneDataV6* data) { g_toneData = data; }

// ---- remaps ----

void tIntegerRemap::Add(int oldId, int newId)
{
    // Both vectors grow together, so one index gives a pair. Duplicates are not checked; if an old
    // id is added twice, Find returns the first pair.
    m_old.push_back(oldId);
    m_new.push_back(newId);
}

// Leaves newId untouched when the id is unknown, so a caller can preset a fallback or must test
// the result.
bool tIntegerRemap::Find(int oldId, int& newId) const
{
    for (std::size_t i = 0; i < m_old.size(); ++i)
        if (m_old[i] == oldId) {
            newId = m_new[i];
            return true;
        }
    return false;
}

tIntegerRemap& tToneDataRemap::GetRemap(int kind)
{
    return m_remaps[static_cast<std::size_t>((kind >= 1 && kind <= 6) ? kind : 0)];
}

// ---- tToneDefinitionList ----

tToneDefinitionList::tToneDefinitionList(int kind, int builtInCount, int idLimit, bool customizable)
    : m_kind(static_cast<std::uint8_t>(kind)), m_builtInCount(builtInCount), m_idLimit(idLimit), m_customizable(customizable)
{
}

// Replaces the entry in place when the id is already in use, so its index stays, and otherwise
// appends it. Negative ids are refused together with the built-in ones. The inversion and
// progression overrides call this first and then rewrite the name at the returned index.
int tToneDefinitionList::SetDefinition(int id, const tChordDefinition& definition)
{
    if (id < m_builtInCount)
        return -1;
    int index = -1;
    if (FindCustomIndex(id, index)) {
        m_entries[static_cast<std::size_t>(index)] = definition;
        return index;
    }
    // Entry and id must be added and removed as a pair, since every lookup takes an index found in
    // m_ids and applies it to m_entries.
    m_entries.push_back(definition);
    m_ids.push_back(id);
    return GetCustomCount() - 1;
}

// Adds to the entries already present: an id found again, in the list or later in the same file,
// replaces the earlier entry. After a failure the entries read so far remain, and the caller has
// to discard them.
bool tToneDefinitionList::LoadFromStream(tStream& stream, std::string& error)
{
    std::uint16_t count = 0;
    if (!OSCommon::ReadWordChecked(stream, count)) {
        error = ToneDataTexts::kReadError;
        return false;
    }
    for (int i = 0; i < count; ++i) {
        std::int32_t id = 0;
        tChordDefinition definition;
        if (!ReadEntry(stream, m_kind, id, definition, error))
            return false;
        (void)SetDefinition(id, definition);   // a built-in id in a file is ignored
    }
    return true;
}

// Built-in entries are produced by the virtual call on each request. Where the built-in count is
// 0, as for progressions, even id 0 goes to the user entries.
void tToneDefinitionList::GetDefinition(int id, tChordDefinition& definition) const
{
    int index = -1;
    if (id >= 0 && id < m_builtInCount)
        GetBuiltInDefinition(id, definition);
    else if (FindCustomIndex(id, index))
        definition = m_entries[static_cast<std::size_t>(index)];
    else
        definition = {};
}

tChordDefinition tToneDefinitionList::Definition(int id) const
{
    tChordDefinition definition;
    GetDefinition(id, definition);
    return definition;
}

// Entries behind the deleted one move down by one, so indexes obtained earlier from SetDefinition
// or FindCustomIndex are no longer valid. Ids do not change.
void tToneDefinitionList::DeleteDefinition(int id)
{
    int index = -1;
    if (id < m_builtInCount || !FindCustomIndex(id, index))
        return;
    m_entries.erase(m_entries.begin() + index);
    m_ids.erase(m_ids.begin() + index);
}

bool tToneDefinitionList::FindCustomIndex(int id, int& index) const
{
    for (std::size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id) {
            index = static_cast<int>(i);
            return true;
        }
    return false;
}

void tToneDefinitionList::ClearCustom()
{
    m_entries.clear();
    m_ids.clear();
}

// Copies ids and entries as they are, names included, without going through SetDefinition. Kind,
// id limit and the customizable flag stay those of the target.
void tToneDefinitionList::AssignList(const tToneDefinitionList& source)
{
    m_entries = source.m_entries;
    m_ids = source.m_ids;
    m_builtInCount = source.m_builtInCount;
}

int tToneDefinitionList::SaveToStream(tStream& stream) const
{
    // The count field has 16 bits; ids stop at the id limit long before.
    const std::size_t count = m_ids.size() > 0xFFFF ? 0xFFFF : m_ids.size();
    // ReadLists consumes this byte to choose the list; LoadFromStream starts at the count that
    // follows.
    int written = OSCommon::WriteByteValue(stream, m_kind);
    written += OSCommon::WriteWordValue(stream, static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i)
        written += WriteEntry(stream, m_ids[i], m_entries[i]);
    return written;
}

bool tToneDefinitionList::IsFree(int id) const
{
    int index = -1;
    return id >= m_builtInCount && !FindCustomIndex(id, index);
}

// Copies each user entry of source into this list, keeping its id where that is free and otherwise
// taking the lowest free one. With the default progressions on ids 0 to 34, an incoming id 3 moves
// to 35 and the remap records 3 to 35. Contents are not compared, so an equal definition under a
// used id is added again.
void tToneDefinitionList::MergeDefinitionsFrom(const tToneDefinitionList& source, tIntegerRemap& remap)
{
    if (!source.IsCustomizable() || source.GetCustomCount() == 0)
        return;
    for (const std::int32_t g : source.m_ids) {
        int target = g;
        if (!IsFree(g)) {
            target = m_builtInCount;
            while (target < m_idLimit && !IsFree(target))
                ++target;
        }
        // Reached when every id is taken or when the entry's own id lies at or above the limit.
        // The entry is dropped without a remap pair, so Find reports false for it.
        if (target >= m_idLimit)
            continue;
        (void)SetDefinition(target, source.Definition(g));
        // Ids that did not change are recorded too, so a missing pair means that the entry was not
        // merged.
        remap.Add(g, target);
    }
}

std::string tToneDefinitionList::GetCustomNamesText() const
{
    if (m_entries.empty())
        return {};
    // Two chords named Foo and Bar give [+3+] "Foo", "Bar". Each name is followed by a closing
    // quote, a comma, a blank and the next opening quote, and the last three of these characters
    // are cut off at the end.
    std::string text = "[+" + std::to_string(m_kind) + "+] \"";
    for (const auto& entry : m_entries)
        if (entry.chord.count > 1)
            text += entry.name + "\", \"";
    text.resize(text.size() - 3);
    return text;
}

// Reads the form GetCustomNamesText writes and assigns the names by position, as the text holds no
// ids. Names are written straight into the entries, so the generated naming of SetDefinition does
// not run.
void tToneDefinitionList::SetCustomNamesFromText(const std::string& source)
{
    // The added comma lets the last name end with a quote and a comma like the others, so one
    // search pattern serves them all.
    std::string text = OSCommon::TrimBlanks(source) + ",";
    std::vector<std::string> names;
    while (names.size() < static_cast<std::size_t>(kMaxCourseNames)) {
        const auto open = text.find(" \"");
        if (open == std::string::npos)
            break;
        auto close = text.find("\",", open + 2);
        if (close == std::string::npos) {
            if (text.empty() || text.back() != '"' || text.size() < open + 3)
                break;
            close = text.size() - 1;
        }
        names.push_back(text.substr(open + 2, close - open - 2));
        // Removes the name with its closing quote and comma. From [+3+] "Foo", "Bar", the first
        // pass takes Foo from position 7 and erases 12 characters, leaving the blank and quote
        // that open Bar.
        text.erase(0, close + 2);
    }
    // Must select entries by the same test as GetCustomNamesText, or the positions would no longer
    // match.
    std::vector<std::size_t> targets;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].chord.count > 1)
            targets.push_back(i);
    // With a different number of names the positions mean nothing, so all entries keep their
    // names.
    if (targets.size() != names.size())
        return;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty())
            break;
        m_entries[targets[i]].name = names[i];
    }
}

// ---- the six kinds ----

tIntervalDefinitionList::tIntervalDefinitionList()
    : tToneDefinitionList(kToneKindInterval, kBuiltInIntervals, kBuiltInIntervals, false)
{
}

// Does not check the index, here or in the other table-backed lists. GetDefinition has compared it
// with the built-in count; a direct caller must do the same.
void tIntervalDefinitionList::GetBuiltInDefinition(int index, tChordDefinition& definition) const
{
    definition = PredefinedTones().intervals[static_cast<std::size_t>(index)];
}

tIntervalSingDefinitionList::tIntervalSingDefinitionList()
    : tToneDefinitionList(kToneKindIntervalSing, kBuiltInIntervalSings, kBuiltInIntervalSings, false)
{
}

void tIntervalSingDefinitionList::GetBuiltInDefinition(int index, tChordDefinition& definition) const
{
    const auto& table = PredefinedTones();
    if (index == 0) {
        definition = table.intervals[0];
        return;
    }
    // Index 24 is interval 24 ascending, 25 is interval 1 descending and 30 is interval 6
    // descending. Both directions get the same tones; the direction shows in the name alone.
    const bool ascending = index <= 24;
    const int interval = ascending ? index : index - 24;
    definition = table.intervals[static_cast<std::size_t>(interval)];
    definition.name = SafeFormat(ascending ? table.singAscendingFormat : table.singDescendingFormat,
                                 {definition.name});
}

tChordDefinitionList::tChordDefinitionList()
    : tToneDefinitionList(kToneKindChord, kBuiltInChords, kCustomIdLimit, true)
{
}

void tChordDefinitionList::GetBuiltInDefinition(int index, tChordDefinition& definition) const
{
    definition = PredefinedTones().chords[static_cast<std::size_t>(index)];
}

tChordInvDefinitionList::tChordInvDefinitionList()
    : tToneDefinitionList(kToneKindInversion, kBuiltInInversions, kCustomIdLimit, true)
{
}

void tChordInvDefinitionList::GetBuiltInDefinition(int index, tChordDefinition& definition) const
{
    definition = PredefinedTones().inversions[static_cast<std::size_t>(index)];
}

std::string tChordInvDefinitionList::InversionName(const tChordItem& chord)
{
    // An inversion keeps its chord's id in code2 of the first tone and its inversion number in
    // code2 of the second. Callers skip entries whose first code2 is 255, and these keep the name
    // they came with.
    const int chordId = chord.tones[0].code2;
    std::string chordName;
    // This is static and knows no owning list, so the chord is looked up in the active tone data.
    // Until one is set only built-in chords can be named, and a user chord gives an empty chord
    // name.
    if (const tToneDataV6* data = ToneData())
        chordName = data->GetList(kToneKindChord)->Definition(chordId).name;
    else if (chordId < kBuiltInChords)
        chordName = PredefinedTones().chords[static_cast<std::size_t>(chordId)].name;
    const int inversion = chord.tones[1].code2;
    const auto& names = PredefinedTones().inversionNames;
    const std::string inversionName = inversion < kInversionNameCount ? names[static_cast<std::size_t>(inversion)] : "";
    return chordName + " (" + LowerAscii(inversionName) + ")";
}

// The name passed in is replaced by a generated one after storing, so names read from a file do
// not survive for entries that refer to a chord.
int tChordInvDefinitionList::SetDefinition(int id, const tChordDefinition& definition)
{
    const int index = tToneDefinitionList::SetDefinition(id, definition);
    if (index >= 0 && definition.chord.count >= 1 && definition.chord.tones[0].code2 != 255)
        MutableEntry(index).name = InversionName(definition.chord);
    return index;
}

// Call this after chord names have changed. The first loop writes into the shared predefined
// table, so the built-in names change for every tone data object; the second covers this list's
// user entries.
void tChordInvDefinitionList::UpdateNames()
{
    for (auto& inversion : PredefinedTones().inversions)
        if (inversion.chord.count >= 1 && inversion.chord.tones[0].code2 != 255)
            inversion.name = InversionName(inversion.chord);
    for (int i = 0; i < GetCustomCount(); ++i) {
        tChordDefinition& entry = MutableEntry(i);
        if (entry.chord.count >= 1 && entry.chord.tones[0].code2 != 255)
            entry.name = InversionName(entry.chord);
    }
}

tChordProgDefinitionList::tChordProgDefinitionList()
    : tToneDefinitionList(kToneKindProgression, 0, kCustomIdLimit, true)
{
    // The virtual SetDefinition called from here already resolves to this class's version, so the
    // defaults get generated names. As the built-in count is 0 they are ordinary user entries that
    // can be replaced, deleted and saved.
    LoadDefaults();
}

void tChordProgDefinitionList::GetBuiltInDefinition(int index, tChordDefinition& definition) const
{
    definition = {};   // progressions have no built-in entries of their own
}

// Any name passed in is overwritten with text built from the tones, so a progression's name cannot
// differ from its content.
int tChordProgDefinitionList::SetDefinition(int id, const tChordDefinition& definition)
{
    const int index = tToneDefinitionList::SetDefinition(id, definition);
    if (index >= 0)
        MutableEntry(index).name = ToneNaming().GetProgressionText(definition.chord.tones.data(), definition.chord.count);
    return index;
}

bool tChordProgDefinitionList::LoadFromStream(tStream& stream, std::string& error)
{
    // The constructor has filled in the defaults, so without clearing they would mix with the
    // progressions of the file. A file with an empty list brings them back below.
    ClearCustom();
    if (!tToneDefinitionList::LoadFromStream(stream, error))
        return false;
    if (GetCustomCount() == 0)
        LoadDefaults();
    return true;
}

// The numerals are fixed but the chord suffixes in the names can change, so this has to run after
// SetChordSuffix or UpdateChordSuffixes.
void tChordProgDefinitionList::UpdateNames()
{
    for (int i = 0; i < GetCustomCount(); ++i) {
        tChordDefinition& entry = MutableEntry(i);
        entry.name = ToneNaming().GetProgressionText(entry.chord.tones.data(), entry.chord.count);
    }
}

// Overwrites ids from 0 up to the number of defaults and leaves higher ids alone, so call
// ClearCustom first for a list of nothing but defaults.
void tChordProgDefinitionList::LoadDefaults()
{
    const auto& progressions = PredefinedTones().progressions;
    for (int i = 0; i < kBuiltInProgressions; ++i)
        (void)SetDefinition(i, progressions[static_cast<std::size_t>(i)]);
}

tScalesDefinitionList::tScalesDefinitionList()
    : tToneDefinitionList(kToneKindScale, kBuiltInScales, kCustomIdLimit, true)
{
}

void tScalesDefinitionList::GetBuiltInDefinition(int index, tChordDefinition& definition) const
{
    definition = PredefinedTones().scales[static_cast<std::size_t>(index)];
}

// ---- tToneDataV6 ----

tToneDataV6::tToneDataV6()
{
    m_lists[kToneKindInterval] = std::make_unique<tIntervalDefinitionList>();
    m_lists[kToneKindIntervalSing] = std::make_unique<tIntervalSingDefinitionList>();
    m_lists[kToneKindChord] = std::make_unique<tChordDefinitionList>();
    m_lists[kToneKindInversion] = std::make_unique<tChordInvDefinitionList>();
    m_lists[kToneKindProgression] = std::make_unique<tChordProgDefinitionList>();
    m_lists[kToneKindScale] = std::make_unique<tScalesDefinitionList>();
}

tToneDataV6::~tToneDataV6()
{
    // Another object may have become active in the meantime, so the pointer is cleared only if it
    // is this one.
    if (g_toneData == this)
        g_toneData = nullptr;
}

tToneDefinitionList* tToneDataV6::GetList(int kind) const
{
    return (kind >= 1 && kind <= 6) ? m_lists[static_cast<std::size_t>(kind)].get() : nullptr;
}

void tToneDataV6::Assign(const tToneDataV6& source)
{
    for (const int kind : {1, 3, 4, 5, 6})
        GetList(kind)->AssignList(*source.GetList(kind));
}

// This empties the progressions too, defaults included; call LoadDefaults afterwards where they
// are needed.
void tToneDataV6::ClearCustomDefinitions()
{
    for (int kind = 1; kind <= 6; ++kind)
        GetList(kind)->ClearCustom();
}

tToneDefinitionList* tToneDataV6::GetListForExercise(int exercise) const
{
    switch (exercise) {
    case 1: return GetList(kToneKindChord);
    case 2: case 3: return GetList(kToneKindInterval);
    case 7: return GetList(kToneKindInversion);
    case 8: case 9: return GetList(kToneKindScale);
    case 10: return GetList(kToneKindProgression);
    case 12: return GetList(kToneKindIntervalSing);
    default: return nullptr;
    }
}

// Expects exactly four blocks and lets each kind byte pick its list, so the order is free. Blocses
// carry no length, so after one bad block the next cannot be found and reading stops, with earlier
// lists already changed.
bool tToneDataV6::ReadLists(tStream& stream, std::string& error)
{
    for (int block = 0; block < 4; ++block) {
        std::uint8_t kind = 0;
        if (!OSCommon::ReadByteChecked(stream, kind) || kind < 1 || kind > 6) {
            error = ToneDataTexts::kReadError;
            return false;
        }
        if (!GetList(kind)->LoadFromStream(stream, error))
            return false;
    }
    return true;
}

int tToneDataV6::WriteChunk(tStream& stream) const
{
    (void)OSCommon::WriteLongwordValue(stream, kToneDataChunkId);
    // The body size is not known yet. BeginChunk notes where the size field is, and PatchChunkSize
    // fills it in once the lists are written.
    std::int64_t position = 0;
    (void)OSCommon::BeginChunk(stream, position);
    int size = 0;
    // Chords go before inversions, so that when the active tone data reads the chunk back, a user
    // chord is present by the time an inversion asks for its name.
    for (const int kind : {3, 4, 5, 6})
        size += GetList(kind)->SaveToStream(stream);
    (void)OSCommon::PatchChunkSize(stream, position, static_cast<std::uint32_t>(size));
    // The 8 covers the chunk id and the size field, four bytes each; a body of 100 bytes returns
    // 108.
    return size + 8;
}

void tToneDataV6::MergeCustomFrom(const tToneDataV6& source, tToneDataRemap& remap)
{
    for (int kind = 1; kind <= 6; ++kind)
        GetList(kind)->MergeDefinitionsFrom(*source.GetList(kind), remap.GetRemap(kind));
}

void tToneDataV6::LoadToneDataFile(const std::string& fileName)
{
    // A missing file is the normal first start: no message appears and the lists stay as
    // constructed.
    if (!Files::IsRegularFile(fileName))
        return;
    std::string error;
    {
        // The inner block closes the stream before the message box and the rename, as an open file
        // can block its own renaming on Windows.
        auto stream = tSharedFiles::OpenShared(fileName, false);
        if (!stream)
            return;
        std::uint32_t id = 0;
        std::uint32_t size = 0;
        if (!OSCommon::ReadChunkHeader(*stream, id, size))
            return;
        // A wrong id and a failed read both fall through to the error handling below, with error
        // holding the reason; success leaves the function here.
        if (id != kToneDataChunkId)
            error = ToneDataTexts::kInvalidFileId;
        else if (ReadLists(*stream, error))
            return;
    }
    DialogHelpers::ShowAppMessageBox(std::string(ToneDataTexts::kLoadError) + fileName + "\r\n" + error, "",
                                     DialogHelpers::mbOk);
    // ReadLists may have filled some lists before it failed, so all of them are emptied rather
    // than keeping half a file.
    ClearCustomDefinitions();
    // The progression exercise needs its material even when the file is bad.
    static_cast<tChordProgDefinitionList*>(GetList(kToneKindProgression))->LoadDefaults();
    // Keep the damaged file for inspection instead of letting the next save overwrite it.
    (void)std::rename(fileName.c_str(), (fileName + ".bad").c_str());
}

bool tToneDataV6::SaveToneDataFile(const std::string& fileName) const
{
    // The whole chunk is built in memory first, so the file on disk is not touched until its new
    // contents are complete.
    tMemoryStream chunk;
    (void)WriteChunk(chunk);
    if (tSharedFiles::ReplaceContents(fileName, chunk.Bytes(), ""))
        return true;
    DialogHelpers::ShowAppMessageBox(std::string(ToneDataTexts::kSaveError) + "\r\n" + fileName, "",
                                     DialogHelpers::mbOk);
    return false;
}
