/*
 * Keeps the settings of each exercise as a packed byte record plus ordinary members, and turns
 * them into streams, copies for other exercises and descriptive texts. Chord and melody setups
 * hold some values in both places, so their Pack runs before saving or comparing, and loading
 * copies the values back out of the record. The loaders read into locals and change the setup only
 * once the reads have succeeded. tExerciseSetupV6 owns one setup per exercise number, each built
 * with its defaults by the factory in DataAxs.
 */
#include "setups/exsetups.h"

#include <algorithm>
#include <set>

#include "core/globaltexts.h"
#include "core/streams.h"
#include "core/users.h"
#include "core/userstore.h"
#include "music/builtintones.h"
#include "music/timesig.h"
#include "music/tonedata.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

// Null until SetPatternSetFunction is called; the rhythm description then treats the pattern
// groups as an empty set.
DataAxs::tPatternSetFunction g_patternSet = nullptr;

// "a, b & c"
std::string JoinNames(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The separator goes in front of each name but the first, so a single name comes out bare
        // and an empty list gives an empty string.
        if (i > 0)
            text += i + 1 == names.size() ? " & " : ", ";
        text += names[i];
    }
    return text;
}

// Works in one pass over the source, so the ampersand of an entity just written is not escaped
// again: "<&" becomes "&lt;&amp;".
std::string HtmlEscape(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Callers pass pitch differences, which can be negative or larger than the table; those get an
// empty name instead of an index out of bounds.
std::string IntervalName(int semitones)
{
    if (semitones < 0 || semitones >= kBuiltInIntervals)
        return {};
    return PredefinedTones().intervals[static_cast<std::size_t>(semitones)].name;
}

std::uint32_t BlockSet(const std::uint8_t* block, int offset) { return RecordLongword(block, offset); }

bool BlockBit(const std::uint8_t* block, int offset, int bit) { return (BlockSet(block, offset) >> bit) & 1; }

// Reads the whole 32-bit set, changes one bit and writes it back, so the other 31 options keep
// their state.
void SetBlockBit(std::uint8_t* block, int offset, int bit, bool on)
{
    std::uint32_t set = BlockSet(block, offset);
    DataAxs::SetFlagBit(set, bit, on);
    SetRecordLongword(block, offset, set);
}

// Relative weight of a bar count per exercise. tRhythmExSetupV6::Assign uses the ratio of two
// factors to convert the bars when a setup is copied to another exercise.
int RhythmBarFactor(int exercise)
{
    switch (exercise) {
    case ex5RhythmRead: return 4;
    case ex6RhythmCorr: return 2;
    default: return 1;
    }
}

// The first custom item number of an exercise's list; 255 for none.
int FirstCustomNumber(int exercise)
{
    switch (exercise) {
    case ex1ChordID: return 28;
    case ex2IntvID: case ex3IntvComp: case ex12IntvSing: return 37;
    case ex7ChordInv: return 26;
    case ex8ScaleID: return 31;
    case ex10ChordProg: return 0;
    default: return 255;
    }
}

// Note-value list of a set with a format, followed by ", " (empty for none).
std::string NoteValueList(std::uint8_t set, int formatText)
{
    // Indexed by bit number; entry 0 only fills the place, since the loop starts at bit 1. Bits 0
    // and 7 of the set are ignored.
    static const int kNames[7] = {0, 4458, 4457, 4456, 4455, 4454, 4453};
    std::vector<int> bits;
    for (int v = 1; v <= 6; ++v)
        if ((set >> v) & 1)
            bits.push_back(v);
    if (bits.empty())
        return {};
    std::string list;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        // Text 4459 follows each name except the last, ahead of the separator. A set of 0x0A has
        // bits 1 and 3 and gives text 4458, text 4459, " & " and text 4456.
        list += LangText(kNames[bits[i]]);
        if (i + 1 < bits.size()) {
            list += LangText(4459);
            list += i + 2 == bits.size() ? " & " : ", ";
        }
    }
    // The trailing ", " lets the caller chain several lists; tRhythmExSetupV6::GetDescription cuts
    // the last one off.
    return SafeFormat(LangText(formatText), {list}) + ", ";
}

}  // namespace

// ---- tExSetupBase ----

void tExSetupBase::GetControlFlags(tWindowOptionBlock& block) const
{
    // The caller gets a copy of the block, so changes to it take effect only when it is handed
    // back through SetControlFlags.
    std::copy(WindowBlock(), WindowBlock() + kWindowOptionBlockSize, block.begin());
}

void tExSetupBase::SetControlFlags(const tWindowOptionBlock& block) { std::copy(block.begin(), block.end(), WindowBlock()); }

// The block starts with two 32-bit sets, A at byte 0 and B at byte 4. The option is a bit number
// within its set, 0 to 31.
void tExSetupBase::SetControlFlagA(int option, bool on) { SetBlockBit(WindowBlock(), 0, option, on); }

void tExSetupBase::SetControlFlagB(int option, bool on) { SetBlockBit(WindowBlock(), 4, option, on); }

// The low four bits of the tonic byte tell whether the option is on; its value sits in the high
// four. Only the melody kind goes on to ask TonicApplies. The chord version of TonicApplies calls
// back into this method, so asking it here for each kind would recurse.
bool tExSetupBase::HasPlayerOption() const
{
    const std::uint8_t* tonic = TonicByte();
    if (!tonic || (*tonic & 0x0F) == 0)
        return false;
    return SetupKind != kSetupKindMelody || TonicApplies();
}

// A tonic byte of 0x31 gives 3. The result 0 can mean a stored 0 or a setup without a tonic byte.
std::uint8_t tExSetupBase::GetPlayerOptionValue() const
{
    const std::uint8_t* tonic = TonicByte();
    return tonic ? static_cast<std::uint8_t>(*tonic >> 4) : 0;
}

// Switching on sets bit 0 and keeps the rest; switching off clears all four low bits. The value in
// the high half survives both: 0x31 becomes 0x30 and back.
void tExSetupBase::SetPlayerOptionBit(bool on)
{
    std::uint8_t* tonic = TonicByte();
    if (!tonic)
        return;
    *tonic = static_cast<std::uint8_t>(on ? *tonic | 1 : *tonic & 0xF0);
}

// Null while no tone data is available, so callers test the result before using it.
tToneDefinitionList* tExSetupBase::GetToneDefinitionList() const
{
    const tToneDataV6* data = ToneData();
    return data ? data->GetListForExercise(ExerciseID) : nullptr;
}

// ---- tPitchExSetup ----

void tPitchExSetup::Assign(const tExSetupBase& other)
{
    // Each Assign level copies what its own class adds and casts the source first. A source of
    // another kind therefore passes on the parts both classes share and leaves the rest alone.
    tExSetupBase::Assign(other);
    if (const auto* p = dynamic_cast<const tPitchExSetup*>(&other)) {
        RootMode = p->RootMode;
        RangeKind = p->RangeKind;
    }
}

void tPitchExSetup::SetDefaults(bool windowOptionsOnly)
{
    // Neither member here belongs to the window options, so a reset of those alone changes nothing
    // at this level.
    if (windowOptionsOnly)
        return;
    RootMode = 0;
    RangeKind = 1;
}

// Resolves the user kind through the current user of the user list. With no list or no current
// user the stored kind comes back unresolved, so callers can still see kVoiceRangeUser.
std::uint8_t tPitchExSetup::GetRangeKind() const
{
    if (RangeKind != kVoiceRangeUser)
        return RangeKind;
    const tUserFileList* store = UserFileList();
    const tUserInfo* user = store ? store->CurrentUser() : nullptr;
    return user ? user->GetVoiceRangeKind() : RangeKind;
}

// Tests the stored kind, not the resolved one from GetRangeKind; the setup's own range counts only
// when the setup itself asks for the custom kind.
std::uint16_t tPitchExSetup::GetRangeValue() const
{
    if (RangeKind == kVoiceRangeCustom)
        return OwnRange();
    return DataAxs::RangeKindNotes(RangeKind);
}

// A RootMode other than 0 takes the setup's own block unchanged. Mode 0 starts from the built-in
// block and adjusts bytes 14 and 15 for the exercise; the chord setups' TonicApplies relies on
// byte 14 being 0 when the tonic counts.
void tPitchExSetup::GetInputSettings(tRootKeyBlock& block) const
{
    if (RootMode != 0) {
        GetCustomInputSettings(block);
        return;
    }
    block = BuiltInRootKeyBlock();
    if (!HasPlayerOption())
        block[14] = 1;
    if (ExerciseID == ex1ChordID || ExerciseID == ex2IntvID || ExerciseID == ex12IntvSing)
        block[15] = 3;
    else if (ExerciseID == ex8ScaleID)
        block[14] = 1;
}

// ---- tDatabaseExSetup ----

void tDatabaseExSetup::Assign(const tExSetupBase& other)
{
    // The base level goes first and covers RootMode and RangeKind; only a rhythm or melody source
    // has the song settings copied below.
    tPitchExSetup::Assign(other);
    if (const auto* d = dynamic_cast<const tDatabaseExSetup*>(&other)) {
        SongRefs.Assign(d->SongRefs);
        QuestionSource = d->QuestionSource;
        RandomOrder = d->RandomOrder;
        ShowAllVoices = d->ShowAllVoices;
        IncEvalVoiceVolume = d->IncEvalVoiceVolume;
        FixedTempo = d->FixedTempo;
    }
}

void tDatabaseExSetup::SetDefaults(bool windowOptionsOnly)
{
    tPitchExSetup::SetDefaults(windowOptionsOnly);
    if (windowOptionsOnly)
        return;
    ShowAllVoices = false;
    IncEvalVoiceVolume = false;
    QuestionSource = 1;
    FixedTempo = true;
    RandomOrder = false;
}

// Covers only what this class adds. RootMode and RangeKind are left out, and
// tMelodyExSetupV6::Equals compares them itself.
bool tDatabaseExSetup::DatabaseEquals(const tDatabaseExSetup& other) const
{
    return SongRefs.SameAs(other.SongRefs) && ShowAllVoices == other.ShowAllVoices
        && IncEvalVoiceVolume == other.IncEvalVoiceVolume && FixedTempo == other.FixedTempo
        && QuestionSource == other.QuestionSource && RandomOrder == other.RandomOrder;
}

// ---- tChordExSetupV6 ----

void tChordExSetupV6::Select(int item, bool on)
{
    // Numbers outside the flag array are dropped silently, which lets the loader and
    // RemapSelectedItems pass item numbers on unchecked.
    if (item >= 0 && item < kSelectionFlagCount)
        Selected[static_cast<std::size_t>(item)] = on ? 1 : 0;
}

// Must run before the record is written or compared: a change to RootMode or RangeKind reaches the
// record only here.
void tChordExSetupV6::Pack()
{
    Record[kChRootMode] = RootMode;
    Record[kChRangeKind] = RangeKind;
}

// For the scale exercise byte 14 alone decides, and GetInputSettings sets it to 1 in root mode 0,
// so the answer there is false. The other exercises first accept an active player option. Without
// one, root mode 0 again sets the byte to 1, so only a custom block with 0 there can still give
// true.
bool tChordExSetupV6::TonicApplies() const
{
    tRootKeyBlock block{};
    if (ExerciseID == ex8ScaleID) {
        GetInputSettings(block);
        return block[14] == 0;
    }
    if (ExerciseID == ex10ChordProg)
        return true;
    if (HasPlayerOption())
        return true;
    GetInputSettings(block);
    return block[14] == 0;
}

bool tChordExSetupV6::LoadFromStream(tStream& stream)
{
    std::uint32_t size = 0;   // ignored: a failed patch may have left it 0
    std::uint16_t count = 0;
    if (!OSCommon::ReadLongwordChecked(stream, size) || !OSCommon::ReadWordChecked(stream, count))
        return false;
    // Checked before the item buffer is allocated, so a damaged count cannot ask for more than the
    // stream holds. A count of 3 needs 6 bytes plus the record.
    const std::int64_t needed = 2 * static_cast<std::int64_t>(count) + kChordRecordSize;
    if (stream.Size() - stream.Position() < needed)
        return false;
    std::vector<std::uint16_t> items(count);
    for (auto& item : items)
        if (!OSCommon::ReadWordChecked(stream, item))
            return false;
    tChordRecord record{};
    if (!stream.ReadExact(record.data(), record.size()))
        return false;
    // From here on nothing can fail to read; before this point a failed load leaves the setup as
    // it was.
    ItemList = std::move(items);
    Record = record;
    Selected.fill(0);
    for (const std::uint16_t item : ItemList)
        Select(item, true);   // numbers above 119 set nothing
    // The reverse of Pack, needed because the next Pack would otherwise overwrite the loaded bytes
    // with the old members.
    RootMode = Record[kChRootMode];
    RangeKind = Record[kChRangeKind];
    return true;
}

// The items written come from the Selected flags, not from ItemList, so they are in ascending
// order and free of duplicates whatever order they were loaded in.
int tChordExSetupV6::SaveToStream(tStream& stream)
{
    Pack();
    std::int64_t position = 0;
    OSCommon::BeginChunk(stream, position);
    std::uint16_t count = 0;
    // The count precedes the items in the stream, so the flags are gone through twice.
    for (const std::uint8_t flag : Selected)
        count = static_cast<std::uint16_t>(count + (flag ? 1 : 0));
    int size = OSCommon::WriteWordValue(stream, count);
    for (int i = 0; i < kSelectionFlagCount; ++i)
        if (Selected[static_cast<std::size_t>(i)])
            size += OSCommon::WriteWordValue(stream, static_cast<std::uint16_t>(i));
    size += static_cast<int>(stream.Write(Record.data(), Record.size()));
    (void)OSCommon::PatchChunkSize(stream, position, static_cast<std::uint32_t>(size));   // readers ignore the word
    // The running size covers what follows the size word; the 4 adds that word itself to the total
    // returned.
    return size + 4;
}

void tChordExSetupV6::Assign(const tExSetupBase& other)
{
    // ItemList is not copied here; DataAxs::CopySetup adds it where a complete copy is wanted.
    tPitchExSetup::Assign(other);
    if (const auto* c = dynamic_cast<const tChordExSetupV6*>(&other)) {
        Selected = c->Selected;
        Record = c->Record;
    }
}

// With windowOptionsOnly just the window-option bytes are reset, and the selection and exercise
// settings stay. Otherwise the common defaults are laid down first and the switch changes them per
// exercise.
void tChordExSetupV6::SetDefaults(bool windowOptionsOnly)
{
    if (windowOptionsOnly) {
        std::copy_n(DefaultChordRecord().begin() + kChWindowOptions, kWindowOptionBlockSize, Record.begin() + kChWindowOptions);
        return;
    }
    tPitchExSetup::SetDefaults(false);
    Record = DefaultChordRecord();
    Selected.fill(0);
    auto select = [this](std::initializer_list<int> items) {
        for (const int i : items)
            Select(i, true);
    };
    switch (ExerciseID) {
    case ex1ChordID:
        select({0, 1});
        break;
    case ex2IntvID:
        select({0, 4, 7, 12});
        break;
    case ex3IntvComp:
        select({0, 4, 7, 12});
        Record[19] = 0;
        // Thirteen bytes, 4 to 16, are set to 1; the scale exercise below fills the same range
        // from its keys table.
        std::fill_n(Record.begin() + 4, 13, 1);
        Record[kChBaseToneDistance] = 4;
        SetBlockBit(Record.data(), kChOptionsC, 0, true);
        break;
    case ex7ChordInv:
        select({0, 1, 2, 3, 4, 5});
        Record[19] = 4;
        break;
    case ex8ScaleID: {
        select({0, 5});
        // Clears the low half of the tonic byte, which makes HasPlayerOption false, while the
        // value in the high half is kept.
        Record[kChTonic] &= 0xF0;
        Record[19] = 4;
        Record[18] = 1;
        // Entries 5 to 11 are 1, so bytes 9 to 15 of the record are set and bytes 4 to 8 and 16
        // are cleared.
        const std::uint8_t keys[13] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0};
        std::copy(std::begin(keys), std::end(keys), Record.begin() + 4);
        break;
    }
    case ex10ChordProg:
        select({0, 1});
        Record[19] = 4;
        Record[kChPlayModes] = 1;
        break;
    case ex12IntvSing:
        select({0, 4, 7, 12});
        Record[19] = 3;
        // Changes the member rather than the record, which is enough because the Pack below
        // carries it over.
        RangeKind = kVoiceRangeUser;
        break;
    default:
        break;
    }
    // The default record still has its own root mode and range kind; this replaces them with the
    // members set above.
    Pack();
}

// The other setup is not const because both sides are packed first; without that, two setups could
// differ in stale record bytes alone. ItemList takes no part in the comparison.
bool tChordExSetupV6::Equals(tExSetupBase& other)
{
    auto* c = dynamic_cast<tChordExSetupV6*>(&other);
    if (!c)
        return false;
    Pack();
    c->Pack();
    return Record == c->Record && Selected == c->Selected;
}

void tChordExSetupV6::GetCustomInputSettings(tRootKeyBlock& block) const
{
    std::copy_n(Record.begin() + kChRootKey, kRootKeyBlockSize, block.begin());
}

// Appends to what the caller already has and skips numbers present there, so one vector can gather
// the items of several setups. For ex1ChordID, where custom numbers start at 28, a list of 0, 28,
// 30, 28 adds 28 and 30.
void tChordExSetupV6::CollectSelectedItems(std::vector<std::uint16_t>& items) const
{
    const int first = FirstCustomNumber(ExerciseID);
    if (first == 255)
        return;
    for (const std::uint16_t item : ItemList)
        if (item >= first && std::find(items.begin(), items.end(), item) == items.end())
            items.push_back(item);
}

// Each item is looked up once by its old number, so a swap such as 28 to 30 and 30 to 28 does not
// chain. Items the map does not know keep their number.
void tChordExSetupV6::RemapSelectedItems(const tIntegerRemap& remap)
{
    for (auto& item : ItemList) {
        int newId = 0;
        if (remap.Find(item, newId))
            item = static_cast<std::uint16_t>(newId);
    }
    // The flags are rebuilt from scratch, since merely setting the new ones would leave the old
    // numbers selected as well.
    Selected.fill(0);
    for (const std::uint16_t item : ItemList)
        Select(item, true);
}

std::string tChordExSetupV6::BuildSelectionText() const
{
    const tToneDefinitionList* list = GetToneDefinitionList();
    if (!list)
        return {};
    // The list may hold more definitions than there are flags, or fewer; the smaller number keeps
    // both lookups in range.
    const int total = std::min(list->GetTotalCount(), kSelectionFlagCount);
    std::vector<int> chosen;
    for (int i = 0; i < total; ++i)
        if (IsSelected(i))
            chosen.push_back(i);
    std::vector<std::string> names;
    for (const int i : chosen)
        names.push_back(list->Definition(i).name);
    const std::string full = JoinNames(names);
    std::string shortText;
    // One or two names are left as they are; a shorter wording is sought only from three on.
    if (chosen.size() > 2) {
        if (list->Kind() == kToneKindInterval) {
            // The chosen numbers are ascending, so they form an unbroken run when last minus first
            // plus one equals their count. 3, 4, 5 gives 3 and is named by its ends; 0, 4, 7, 12
            // gives 13 against 4 and stays a full list.
            if (chosen.back() - chosen.front() + 1 == static_cast<int>(chosen.size()))
                shortText = SafeFormat(LangText(4416), {names.front(), names.back()});
        } else if (list->Kind() == kToneKindInversion) {
            // Several inversions can belong to one chord. The set keeps each chord number once and
            // in order, so each chord is named once.
            std::set<int> chords;
            for (const int i : chosen)
                chords.insert(list->Definition(i).chord.tones[0].code2);
            const tToneDataV6* data = ToneData();
            const tToneDefinitionList* chordList = data ? data->GetList(kToneKindChord) : nullptr;
            std::vector<std::string> chordNames;
            for (const int c : chords)
                chordNames.push_back(chordList ? chordList->Definition(c).name : std::string());
            const std::string joined = JoinNames(chordNames);
            shortText = SafeFormat(LangText(chords.size() == 1 ? 4440 : 4441), {joined});
            // The limit counts bytes, not characters. Past it the surrounding phrase is dropped
            // and the bare chord names remain.
            if (shortText.size() > 45)
                shortText = joined;
        }
    }
    // An unused short form is empty, and one that saves nothing loses to the full list.
    return !shortText.empty() && shortText.size() < full.size() ? shortText : full;
}

std::string tChordExSetupV6::GetDescription() const
{
    std::string text = BuildSelectionText() + " - ";
    std::vector<std::string> modes;
    // The low four bits select texts 4420 to 4423; a mode byte of 5 has bits 0 and 2 and joins
    // texts 4420 and 4422.
    for (int bit = 0; bit < 4; ++bit)
        if ((Record[kChPlayModes] >> bit) & 1)
            modes.push_back(LangText(4420 + bit));
    text += JoinNames(modes);
    if (ExerciseID == ex3IntvComp) {
        // Text 4427 stands unless bit 0 of the C options is set; then a base tone place of 2 picks
        // 4425 and other values pick 4426.
        int variant = 4427;
        if (BlockBit(Record.data(), kChOptionsC, 0))
            variant = Record[kChBaseTonePlace] == 2 ? 4425 : 4426;
        text += SafeFormat(" (%s)", {LangText(variant)});
    }
    return text;
}

// Also false without tone data. GetHtmlDescription relies on that: past its guard the list pointer
// can be used without another test.
bool tChordExSetupV6::HasHtmlDescription() const
{
    const tToneDefinitionList* list = GetToneDefinitionList();
    return list && (list->Kind() == kToneKindInterval || list->Kind() == kToneKindChord);
}

std::string tChordExSetupV6::GetHtmlDescription() const
{
    if (!HasHtmlDescription())
        return {};
    const tToneDefinitionList* list = GetToneDefinitionList();
    std::string html;
    if (list->Kind() == kToneKindInterval) {
        html = LangText(4410) + "<br><br>";
        const auto& titles = GlobalTexts::Tables().ReferenceSongTitles;
        // Each interval is paired with the reference song of the same index, so the loop ends at
        // 12 and selected items above it get no line.
        for (int i = 0; i <= 12; ++i)
            if (IsSelected(i))
                html += SafeFormat("<b>%s:</b> \"<i>%s</i>\"<br>",
                                   {HtmlEscape(list->Definition(i).name), HtmlEscape(titles[static_cast<std::size_t>(i)])});
        html += "<br>" + LangText(4411);
        // Bits 2 and 0 of the play modes each append a closing paragraph; with both set, text 4413
        // comes before 4414.
        if ((Record[kChPlayModes] >> 2) & 1)
            html += "<br><br>" + LangText(4413);
        if (Record[kChPlayModes] & 1)
            html += "<br><br>" + LangText(4414);
        return html;
    }
    const auto& triads = PredefinedTones().chords;
    for (int i = 0; i < std::min(list->GetTotalCount(), kSelectionFlagCount); ++i) {
        if (!IsSelected(i))
            continue;
        const tChordDefinition d = list->Definition(i);
        const auto& t = d.chord.tones;
        // Intervals are measured in semitones from the first tone. Pitches 0, 4, 7 give a third of
        // 4 and a fifth of 7, both named from the interval table, while fifths of 6 and 8 have
        // texts of their own.
        if (d.chord.count == 3) {
            const int third = t[1].pitch - t[0].pitch;
            const int fifth = t[2].pitch - t[0].pitch;
            const std::string f = fifth == 6 ? LangText(4433) : fifth == 8 ? LangText(4434) : IntervalName(fifth);
            html += SafeFormat(LangText(4430), {HtmlEscape(d.name), HtmlEscape(IntervalName(third)), HtmlEscape(f)}) + "<br><br>";
        } else if (d.chord.count == 4) {
            const int third = t[1].pitch - t[0].pitch;
            const int fifth = t[2].pitch - t[0].pitch;
            // Describes a four-tone chord as a triad plus a seventh. The first seven built-in
            // chords are searched for the same third and fifth: 0, 4, 7, 10 matches the one with 4
            // and 7, leaving 10 for the seventh. A chord with no match gets no paragraph.
            for (int k = 0; k < 7; ++k) {
                const auto& tt = triads[static_cast<std::size_t>(k)].chord.tones;
                if (tt[1].pitch - tt[0].pitch != third || tt[2].pitch - tt[0].pitch != fifth)
                    continue;
                const int seventh = t[3].pitch - t[0].pitch;
                // Nine semitones can be spelled in more than one way; the accidental of the fourth
                // tone decides between text 4436 and the ordinary interval name.
                const std::string s = seventh == 9 && t[3].accidental == 2 ? LangText(4436) : IntervalName(seventh);
                html += SafeFormat(LangText(4431), {HtmlEscape(d.name), HtmlEscape(triads[static_cast<std::size_t>(k)].name),
                                                    HtmlEscape(s)})
                      + "<br><br>";
                break;
            }
        }
    }
    return html;
}

// ---- tRhythmExSetupV6 ----

bool tRhythmExSetupV6::LoadFromStream(tStream& stream)
{
    std::uint32_t size = 0;
    tRhythmRecord record{};
    if (!OSCommon::ReadLongwordChecked(stream, size) || !stream.ReadExact(record.data(), record.size()))
        return false;
    // Unlike the chord and melody readers, this one depends on the size word, because it tells
    // whether flags and songs follow. In the short form the song settings keep their present
    // values.
    if (size < kRhythmSizeWithSongs) {   // written before the song part existed
        Record = record;
        return true;
    }
    std::uint8_t flags = 0;
    tLessonSongRefList refs;
    if (!OSCommon::ReadByteChecked(stream, flags) || !refs.LoadFromStream(stream))
        return false;
    Record = record;
    ShowAllVoices = flags & 1;
    IncEvalVoiceVolume = (flags >> 1) & 1;
    // Bit 2 means the tempo is not fixed, so the flag is inverted here and in SaveToStream. A flag
    // byte of 0x14 loads as tempo not fixed and QuestionSource 1.
    FixedTempo = !((flags >> 2) & 1);
    RandomOrder = (flags >> 3) & 1;
    QuestionSource = (flags >> 4) & 1 ? 1 : 0;
    SongRefs = std::move(refs);
    return true;
}

int tRhythmExSetupV6::SaveToStream(tStream& stream)
{
    std::int64_t position = 0;
    OSCommon::BeginChunk(stream, position);
    int size = static_cast<int>(stream.Write(Record.data(), Record.size()));
    // One bit each for the five settings kept outside the record. The bit positions must match
    // LoadFromStream; a QuestionSource other than 1 is stored as 0.
    const std::uint8_t flags = static_cast<std::uint8_t>((ShowAllVoices ? 1 : 0) | (IncEvalVoiceVolume ? 2 : 0)
                                                         | (FixedTempo ? 0 : 4) | (RandomOrder ? 8 : 0)
                                                         | (QuestionSource == 1 ? 16 : 0));
    size += OSCommon::WriteByteValue(stream, flags);
    size += SongRefs.SaveToStream(stream);
    (void)OSCommon::PatchChunkSize(stream, position, static_cast<std::uint32_t>(size));
    return size + 4;
}

void tRhythmExSetupV6::Assign(const tExSetupBase& other)
{
    tDatabaseExSetup::Assign(other);
    const auto* r = dynamic_cast<const tRhythmExSetupV6*>(&other);
    if (!r)
        return;
    Record = r->Record;
    // Between setups of the same exercise the copied record is already right; the conversions
    // below apply only when the exercise changes.
    if (r->ExerciseID == ExerciseID)
        return;
    // Multiplies before dividing to limit the rounding loss. Eight bars from ex5RhythmRead become
    // 8 * 2 / 4 = 4 in ex6RhythmCorr; 3 bars going to a factor of 1 give 0, which the clamp lifts
    // to 1.
    const int bars = Record[kRhBars] * RhythmBarFactor(ExerciseID) / RhythmBarFactor(r->ExerciseID);
    Record[kRhBars] = static_cast<std::uint8_t>(std::clamp(bars, 1, 255));
    // The ids differ here, so this holds when exactly one side is ex6RhythmCorr, whichever way the
    // copy goes.
    if (ExerciseID == ex6RhythmCorr || r->ExerciseID == ex6RhythmCorr) {
        DataAxs::SetRhythmOptionFlag(Record, kRhythmOptionTies, false);
        Record[kRhCorrections] = 2;
    }
    if ((r->ExerciseID == ex6RhythmCorr || r->ExerciseID == ex11RhythmDict)
        && (ExerciseID == ex4RhythmImit || ExerciseID == ex5RhythmRead))
        Record[kRhStrictness] = 1;
}

void tRhythmExSetupV6::SetDefaults(bool windowOptionsOnly)
{
    if (windowOptionsOnly) {
        std::copy_n(DefaultRhythmRecord().begin() + kRhWindowOptions, kWindowOptionBlockSize, Record.begin() + kRhWindowOptions);
        return;
    }
    Record = DefaultRhythmRecord();
    // Runs before the two lines below, as the base defaults set RootMode to 0 and RangeKind to 1
    // and would undo them.
    tDatabaseExSetup::SetDefaults(false);
    RootMode = 3;
    RangeKind = kVoiceRangeUser;
}

// No packing is needed: the song settings are compared as members and the record is compared as it
// stands.
bool tRhythmExSetupV6::Equals(tExSetupBase& other)
{
    const auto* r = dynamic_cast<const tRhythmExSetupV6*>(&other);
    return r && Record == r->Record && DatabaseEquals(*r);
}

// On false the caller's tempo is left untouched. With QuestionSource 1 a tempo is given whatever
// FixedTempo says.
bool tRhythmExSetupV6::GetFixedTempo(int& tempo) const
{
    if (QuestionSource != 1 && !FixedTempo)
        return false;
    tempo = static_cast<std::int16_t>(RecordWord(Record.data(), kRhTempo));
    return true;
}

std::string tRhythmExSetupV6::GetDescription() const
{
    const std::string signatures = MusicDef::TimeSignatureSetText(RecordWord(Record.data(), kRhTimeSignatures));
    std::string text = signatures;
    const int bars = Record[kRhBars];
    if (bars == 1)
        text = SafeFormat(LangText(4450), {signatures}) + " ";
    else if (bars > 1)
        text = SafeFormat(LangText(4451), {signatures, bars}) + " ";
    const std::uint8_t patterns = g_patternSet ? g_patternSet(Record.data() + kRhPatternGroups) : 0;
    // The sets of the pattern groups and of bytes 2 and 7 are merged first, so a note value
    // present in several of them is listed once.
    text += NoteValueList(static_cast<std::uint8_t>(patterns | Record[2] | Record[7]), 4460);
    // Bytes 3 to 6 each get a list with its own wording, texts 4461 to 4464; empty sets add
    // nothing.
    for (int k = 3; k <= 6; ++k)
        text += NoteValueList(Record[static_cast<std::size_t>(k)], 4458 + k);
    if (text.size() >= 2)
        text.erase(text.size() - 2);
    const bool extras = DataAxs::RhythmRecordHasExtras(Record);
    const bool ties = DataAxs::RhythmOptionFlag(Record, kRhythmOptionTies);
    // Text 4465 stands for extras and ties together, 4466 for extras alone and 4467 for ties
    // alone.
    if (extras || ties)
        text = SafeFormat("%s - %s", {text, LangText(extras && ties ? 4465 : extras ? 4466 : 4467)});
    return text;
}

// ---- tMelodyExSetupV6 ----

tMelodyExSetupV6::tMelodyExSetupV6(tExerciseID id) : tDatabaseExSetup(id)
{
    // HasPlayerOption reads this kind to decide whether TonicApplies has a say.
    SetupKind = kSetupKindMelody;
}

// Writes the members into the record in the layout Unpack reads; a new member needs a matching
// line in both. The starting value 0x0FC0 leaves bits 6 to 11 set in each packed record.
void tMelodyExSetupV6::Pack()
{
    std::uint32_t flags = 0x0FC0;
    DataAxs::SetFlagBit(flags, 0, ShowAllVoices);
    DataAxs::SetFlagBit(flags, 1, IncEvalVoiceVolume);
    DataAxs::SetFlagBit(flags, 2, !FixedTempo);
    DataAxs::SetFlagBit(flags, 3, RandomOrder);
    DataAxs::SetFlagBit(flags, 4, ExpandScale);
    DataAxs::SetFlagBit(flags, 5, LastToneIsRoot);
    Record[kMeQuestionSource] = QuestionSource;
    Record[kMeScaleSource] = ScaleSource;
    ChordItemToBytes(Scale, Record.data() + kMeScale);
    // Stored one higher, so modes 0 to 6 become 1 to 7 and Unpack can tell a stored mode from an
    // absent one. It follows the scale's bytes so that this value is the one that stays.
    Record[kMeScale + 2] = static_cast<std::uint8_t>(ScaleMode + 1);
    SetRecordWord(Record.data(), kMeTempo, static_cast<std::uint16_t>(Tempo));
    // Root mode 3 is stored as mode 2 with range kind 4, and bit 12 marks it so that Unpack can
    // restore the 3. The member RangeKind is not in the record in that case.
    DataAxs::SetFlagBit(flags, 12, RootMode == 3);
    if (RootMode == 3) {
        Record[kMeRootMode] = 2;
        Record[kMeRangeKind] = 4;
    } else {
        Record[kMeRootMode] = RootMode;
        Record[kMeRangeKind] = RangeKind;
    }
    SetRecordLongword(Record.data(), kMeFlagWord, flags);
}

void tMelodyExSetupV6::Unpack()
{
    const std::uint32_t flags = RecordLongword(Record.data(), kMeFlagWord);
    ShowAllVoices = flags & 1;
    IncEvalVoiceVolume = (flags >> 1) & 1;
    FixedTempo = !((flags >> 2) & 1);
    RandomOrder = (flags >> 3) & 1;
    ExpandScale = (flags >> 4) & 1;
    LastToneIsRoot = (flags >> 5) & 1;
    QuestionSource = Record[kMeQuestionSource];
    ScaleSource = Record[kMeScaleSource];
    Tempo = static_cast<std::int16_t>(RecordWord(Record.data(), kMeTempo));
    RootMode = (flags >> 12) & 1 ? 3 : Record[kMeRootMode];
    RangeKind = Record[kMeRangeKind];
    Scale = ChordItemFromBytes(Record.data() + kMeScale);
    // Values 1 to 7 are the stored mode plus one; anything else means the mode has to be worked
    // out from the pitch below.
    const int b = Scale.tones[0].code2;
    if (b >= 1 && b <= 7) {
        ScaleMode = static_cast<std::uint8_t>(b - 1);
        return;
    }
    // Maps the twelve semitones to the degrees 0 to 6. A first pitch of 7 gives degree 4; PosMod
    // keeps a negative pitch in the table, so -1 becomes 11 and gives 6.
    static const std::uint8_t kDegree[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
    ScaleMode = kDegree[PosMod(Scale.tones[0].pitch, 12)];
}

// The scale number matters only when questions are not taken from songs and ScaleSource is 0; then
// scales 9 and 10 are the two without a tonic.
bool tMelodyExSetupV6::TonicApplies() const
{
    if (QuestionSource == 0 || ScaleSource != 0)
        return true;
    return Record[kMeScaleNumber] != 9 && Record[kMeScaleNumber] != 10;
}

bool tMelodyExSetupV6::LoadFromStream(tStream& stream)
{
    std::uint32_t size = 0;   // ignored, as by the chord reader
    tMelodyRecord record{};
    tLessonSongRefList refs;
    if (!OSCommon::ReadLongwordChecked(stream, size) || !stream.ReadExact(record.data(), record.size())
        || !refs.LoadFromStream(stream))
        return false;
    Record = record;
    SongRefs = std::move(refs);
    // Without this the members would keep their old values, and the next Pack would write those
    // over the loaded record.
    Unpack();
    return true;
}

int tMelodyExSetupV6::SaveToStream(tStream& stream)
{
    Pack();
    std::int64_t position = 0;
    OSCommon::BeginChunk(stream, position);
    int size = static_cast<int>(stream.Write(Record.data(), Record.size()));
    size += SongRefs.SaveToStream(stream);
    (void)OSCommon::PatchChunkSize(stream, position, static_cast<std::uint32_t>(size));
    return size + 4;
}

void tMelodyExSetupV6::Assign(const tExSetupBase& other)
{
    tDatabaseExSetup::Assign(other);
    const auto* m = dynamic_cast<const tMelodyExSetupV6*>(&other);
    if (!m)
        return;
    Record = m->Record;
    // The source may not have been packed since its last change, so its members are copied beside
    // the record instead of being read out of it.
    Tempo = m->Tempo;
    Scale = m->Scale;
    ScaleMode = m->ScaleMode;
    ScaleSource = m->ScaleSource;
    ExpandScale = m->ExpandScale;
    LastToneIsRoot = m->LastToneIsRoot;
    if (m->ExerciseID == ExerciseID)
        return;
    // Melodic dictation numbers this window option 7, the other two 18.
    const std::uint8_t* theirs = m->Record.data() + kMeWindowOptions;
    std::uint8_t* ours = Record.data() + kMeWindowOptions;
    // Stays at -1 when neither side is ex9MeloDict, as the other two exercises number the option
    // alike and the copied bits already fit.
    int from = -1;
    int to = -1;
    if (ExerciseID == ex9MeloDict) {
        from = 18;
        to = 7;
    } else if (m->ExerciseID == ex9MeloDict) {
        from = 7;
        to = 18;
    }
    if (from >= 0) {
        // Reads from the source's block and moves the option in both 32-bit sets, at bytes 0 and
        // 4.
        SetBlockBit(ours, 0, to, BlockBit(theirs, 0, from));
        SetBlockBit(ours, 4, to, BlockBit(theirs, 4, from));
    }
}

void tMelodyExSetupV6::SetDefaults(bool windowOptionsOnly)
{
    const bool readOrImitate = ExerciseID == ex13MeloRead || ExerciseID == ex14MeloImit;
    if (windowOptionsOnly) {
        std::copy_n(DefaultMelodyRecord().begin() + kMeWindowOptions, kWindowOptionBlockSize, Record.begin() + kMeWindowOptions);
        // The default record is shared by the three melody exercises, so this byte is set again
        // after each copy from it, here and in the full reset below.
        if (readOrImitate)
            Record[kMeWindowOptions + 9] = 1;
        return;
    }
    Record = DefaultMelodyRecord();
    if (readOrImitate)
        Record[kMeWindowOptions + 9] = 1;
    // Has to come before the members below, since it sets RangeKind to 1. Nothing is packed here,
    // so the record takes up these members at the next save or comparison.
    tDatabaseExSetup::SetDefaults(false);
    SetupKind = kSetupKindMelody;
    Tempo = 100;
    Scale = PredefinedTones().scales[0].chord;
    ExpandScale = true;
    RangeKind = kVoiceRangeUser;
}

bool tMelodyExSetupV6::Equals(tExSetupBase& other)
{
    auto* m = dynamic_cast<tMelodyExSetupV6*>(&other);
    if (!m)
        return false;
    Pack();
    m->Pack();
    // Some members are compared although they were just packed, because the record can hide them:
    // in root mode 3 it holds a fixed range kind whatever the member says.
    return Record == m->Record && Tempo == m->Tempo && RootMode == m->RootMode && LastToneIsRoot == m->LastToneIsRoot
        && ExpandScale == m->ExpandScale && RangeKind == m->RangeKind && DatabaseEquals(*m);
}

bool tMelodyExSetupV6::GetFixedTempo(int& tempo) const
{
    if (QuestionSource != 1 && !FixedTempo)
        return false;
    // Taken from the member, which may be newer than the record's tempo word until the next Pack.
    tempo = Tempo;
    return true;
}

void tMelodyExSetupV6::GetCustomInputSettings(tRootKeyBlock& block) const
{
    std::copy_n(Record.begin() + kMeRootKey, kRootKeyBlockSize, block.begin());
}

std::string tMelodyExSetupV6::GetDescription() const
{
    if (QuestionSource == 0)
        return SafeFormat(LangText(4480), {SongRefs.Count()});
    if (QuestionSource != 1)
        return {};
    std::string source;
    if (ScaleSource == 0) {
        const int number = Record[kMeScaleNumber];
        const tToneDataV6* data = ToneData();
        const tToneDefinitionList* scales = data ? data->GetList(kToneKindScale) : nullptr;
        // Without tone data only the built-in scales can be named; a number past their end gives
        // an empty name instead of reading beyond the table.
        source = scales ? scales->Definition(number).name
                        : number < kBuiltInScales ? PredefinedTones().scales[static_cast<std::size_t>(number)].name : "";
    } else if (ScaleSource == 1) {
        source = LangText(2202);
    } else if (ScaleSource == 2) {
        source = LangText(1923);
    }
    // With rhythms in use the length is told in bars, otherwise in tones.
    if (Record[kMeRhythms] != 0)
        return SafeFormat(LangText(4484), {Record[kMeBars], source});
    return SafeFormat(LangText(4482), {Record[kMeToneCount], source});
}

// ---- factory and casts ----

namespace DataAxs {

// Returns null for a number that belongs to none of the three kinds. The defaults are set after
// construction because they depend on the exercise id and on the concrete class.
std::unique_ptr<tExSetupBase> CreateExSetupForExercise(int exercise)
{
    std::unique_ptr<tExSetupBase> setup;
    const auto id = static_cast<tExerciseID>(exercise);
    switch (SetupKindOf(exercise)) {
    case kSetupKindChord: setup = std::make_unique<tChordExSetupV6>(id); break;
    case kSetupKindRhythm: setup = std::make_unique<tRhythmExSetupV6>(id); break;
    case kSetupKindMelody: setup = std::make_unique<tMelodyExSetupV6>(id); break;
    default: return nullptr;
    }
    setup->SetDefaults(false);
    return setup;
}

tPitchExSetup* AsPitchExSetup(tExSetupBase* setup) { return dynamic_cast<tPitchExSetup*>(setup); }
tChordExSetupV6* AsChordExSetup(tExSetupBase* setup) { return dynamic_cast<tChordExSetupV6*>(setup); }
// Matches both rhythm and melody setups, as both derive from the song-based class. Like the other
// casts here it gives null for null or for another kind.
tDatabaseExSetup* AsDatabaseExSetup(tExSetupBase* setup) { return dynamic_cast<tDatabaseExSetup*>(setup); }
tMelodyExSetupV6* AsMelodyExSetup(tExSetupBase* setup) { return dynamic_cast<tMelodyExSetupV6*>(setup); }
tRhythmExSetupV6* AsRhythmExSetup(tExSetupBase* setup) { return dynamic_cast<tRhythmExSetupV6*>(setup); }

// Assign plus the loaded item numbers, which matter to CollectSelectedItems and
// RemapSelectedItems. Setups of different kinds get only what Assign carries over.
void CopySetup(tExSetupBase& setup, const tExSetupBase& other)
{
    setup.Assign(other);
    auto* c = dynamic_cast<tChordExSetupV6*>(&setup);
    const auto* o = dynamic_cast<const tChordExSetupV6*>(&other);
    if (c && o)
        c->ItemList = o->ItemList;
}

void SetPatternSetFunction(tPatternSetFunction function) { g_patternSet = function; }

}  // namespace DataAxs

// ---- tExerciseSetupV6 ----

tExerciseSetupV6::tExerciseSetupV6(ISongDatabase* database) : SongDatabase(database)
{
    // Exercises are numbered from 1 and the slots from 0. A slot stays null where the factory
    // knows no kind, so the loops below test before use.
    for (int i = 1; i <= kSetupExerciseCount; ++i)
        m_setups[static_cast<std::size_t>(i - 1)] = DataAxs::CreateExSetupForExercise(i);
}

// Works slot by slot, so each setup is assigned from the same exercise. SongsMissing and the chord
// item lists are left out; CopyFrom includes them.
void tExerciseSetupV6::Assign(const tExerciseSetupV6& other)
{
    SongDatabase = other.SongDatabase;
    for (std::size_t i = 0; i < m_setups.size(); ++i)
        if (m_setups[i] && other.m_setups[i])
            m_setups[i]->Assign(*other.m_setups[i]);
}

void tExerciseSetupV6::CopyFrom(const tExerciseSetupV6& other)
{
    SongDatabase = other.SongDatabase;
    SongsMissing = other.SongsMissing;
    for (std::size_t i = 0; i < m_setups.size(); ++i)
        if (m_setups[i] && other.m_setups[i])
            DataAxs::CopySetup(*m_setups[i], *other.m_setups[i]);
}

// The setup stays owned by this object, so the pointer is valid only as long as the object lives.
// Exercise 1 is in slot 0; numbers out of range give null.
tExSetupBase* tExerciseSetupV6::GetSetup(int exercise) const
{
    if (exercise < 1 || exercise > kSetupExerciseCount)
        return nullptr;
    return m_setups[static_cast<std::size_t>(exercise - 1)].get();
}

// Null both for a number out of range and for an exercise of another kind, since the cast passes a
// null pointer through.
tChordExSetupV6* tExerciseSetupV6::GetChordSetup(int exercise) const { return DataAxs::AsChordExSetup(GetSetup(exercise)); }
tMelodyExSetupV6* tExerciseSetupV6::GetMelodySetup(int exercise) const { return DataAxs::AsMelodyExSetup(GetSetup(exercise)); }
tRhythmExSetupV6* tExerciseSetupV6::GetRhythmSetup(int exercise) const { return DataAxs::AsRhythmExSetup(GetSetup(exercise)); }

void tExerciseSetupV6::ReplaceSongID(bool remove, std::int64_t oldId, std::int64_t newId)
{
    // Chord setups and empty slots drop out through the cast, so only setups with song references
    // are changed.
    for (int i = 1; i <= kSetupExerciseCount; ++i)
        if (auto* d = DataAxs::AsDatabaseExSetup(GetSetup(i)))
            (void)d->SongRefs.ReplaceSongID(remove, oldId, newId);   // the count is for the browser's message
}
