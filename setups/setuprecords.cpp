/*
 * Supplies the default records of the three setup kinds and the byte-level access to them, and
 * keeps the song references of rhythm and melody setups. Words and longwords are stored low byte
 * first through one set of helpers, whatever the machine's own order. Default records are built on
 * first use and then shared as constants. In a song reference the evaluated voice counts as used:
 * the setters enforce this in memory, and saving enforces it in the stored mask.
 */
#include "setups/setuprecords.h"

#include <algorithm>
#include <cstring>

#include "core/dialoghelpers.h"
#include "core/streams.h"
#include "music/builtintones.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr tWindowOptionBlock kDefaultWindowOptions = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,
                                                      0x03, 0x00, 0x04, 0x0A, 0x00, 0x00, 0x00, 0x04};

// There is no bounds check: offset plus the number of bytes must stay within the record.
template <std::size_t N>
void Put(std::array<std::uint8_t, N>& record, int offset, std::initializer_list<std::uint8_t> bytes)
{
    std::copy(bytes.begin(), bytes.end(), record.begin() + offset);
}

template <std::size_t N>
void PutWindowOptions(std::array<std::uint8_t, N>& record, int offset)
{
    std::copy(kDefaultWindowOptions.begin(), kDefaultWindowOptions.end(), record.begin() + offset);
}

// Bytes not set here stay zero. The window options go in last, at the offset WindowBlock uses.
tChordRecord MakeChordRecord()
{
    tChordRecord r{};
    r[kChPlayModes] = 6;
    Put(r, kChRootKey, {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 3});
    r[kChTonic] = 0x10;
    r[kChRangeLow] = 53;
    r[kChRangeHigh] = 72;
    PutWindowOptions(r, kChWindowOptions);
    return r;
}

tRhythmRecord MakeRhythmRecord()
{
    tRhythmRecord r{};
    // Stored low byte first, as 0x10 then 0x00.
    SetRecordWord(r.data(), kRhTimeSignatures, 0x0010);
    r[kRhNoteValues] = 0x38;
    r[kRhBars] = 1;
    r[kRhCorrections] = 2;
    r[kRhStrictness] = 1;
    SetRecordWord(r.data(), kRhTempo, 90);
    PutWindowOptions(r, kRhWindowOptions);
    return r;
}

tMelodyRecord MakeMelodyRecord()
{
    tMelodyRecord r{};
    Put(r, kMeToneCount, {5, 2, 3, 0});
    Put(r, kMeRootKey, {0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 4});
    r[kMeNoteValues] = 0x38;
    SetRecordWord(r.data(), kMeTimeSignatures, 0x0010);
    r[kMeTonic] = 0x11;
    r[kMeBars] = 2;
    PutWindowOptions(r, kMeWindowOptions);
    // The object fields' defaults, as a pack writes them.
    SetRecordWord(r.data(), kMeTempo, 100);
    r[kMeQuestionSource] = 1;
    r[kMeRangeKind] = 4;
    r[kMeRangeLow] = 53;
    r[kMeRangeHigh] = 72;
    // A copy, so setting the mode below leaves the built-in scale as it is.
    tChordItem scale = PredefinedTones().scales[0].chord;
    scale.tones[0].code2 = 1;   // mode 0 stored as mode + 1
    ChordItemToBytes(scale, r.data() + kMeScale);
    // The two parts combine to 0x0FD0, stored as D0 0F 00 00.
    SetRecordLongword(r.data(), kMeFlagWord, 0x0FC0 | 0x10);   // fixed tempo on, scale expanded
    return r;
}

}  // namespace

// Every exercise belongs to exactly one kind; 0 tells the caller that the number is no exercise.
std::uint8_t SetupKindOf(int exercise)
{
    switch (exercise) {
    case ex1ChordID: case ex2IntvID: case ex3IntvComp: case ex7ChordInv:
    case ex8ScaleID: case ex10ChordProg: case ex12IntvSing:
        return kSetupKindChord;
    case ex4RhythmImit: case ex5RhythmRead: case ex6RhythmCorr: case ex11RhythmDict:
        return kSetupKindRhythm;
    case ex9MeloDict: case ex13MeloRead: case ex14MeloImit:
        return kSetupKindMelody;
    default:
        return 0;
    }
}

// Built on the first call and kept until the program ends, so callers may hold the reference. To
// change a default, copy the record first.
const tChordRecord& DefaultChordRecord()
{
    static const tChordRecord record = MakeChordRecord();
    return record;
}

const tRhythmRecord& DefaultRhythmRecord()
{
    static const tRhythmRecord record = MakeRhythmRecord();
    return record;
}

// Building it needs the built-in tones. Doing that on the first call, not at start-up, avoids
// depending on the order in which global objects are initialised.
const tMelodyRecord& DefaultMelodyRecord()
{
    static const tMelodyRecord record = MakeMelodyRecord();
    return record;
}

const tWindowOptionBlock& DefaultWindowOptionBlock() { return kDefaultWindowOptions; }

// Sets all of the first twelve bytes, where the root-and-key blocks in the default records set
// only bytes 5 to 7.
const tRootKeyBlock& BuiltInRootKeyBlock()
{
    static const tRootKeyBlock block = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 4};
    return block;
}

// Bytes 0x2C, 0x01 give 0x012C, which is 300. The caller must make sure that offset + 1 is still
// inside the record.
std::uint16_t RecordWord(const std::uint8_t* record, int offset)
{
    return static_cast<std::uint16_t>(record[offset] | record[offset + 1] << 8);
}

void SetRecordWord(std::uint8_t* record, int offset, std::uint16_t value)
{
    record[offset] = static_cast<std::uint8_t>(value);
    record[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint32_t RecordLongword(const std::uint8_t* record, int offset)
{
    // Each byte is widened to unsigned before the shift; a top byte of 0x80 or more would
    // otherwise be shifted into the sign of an int.
    return static_cast<std::uint32_t>(record[offset]) | static_cast<std::uint32_t>(record[offset + 1]) << 8
         | static_cast<std::uint32_t>(record[offset + 2]) << 16 | static_cast<std::uint32_t>(record[offset + 3]) << 24;
}

void SetRecordLongword(std::uint8_t* record, int offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Writes every tone slot, used or not, four bytes each, with the count in the last byte. The
// output must have room for kChordItemSize bytes. ChordItemFromBytes reads the same layout, so
// change both together.
void ChordItemToBytes(const tChordItem& item, std::uint8_t* out)
{
    for (int i = 0; i < kMaxChordTones; ++i) {
        const tToneItem& t = item.tones[static_cast<std::size_t>(i)];
        out[4 * i] = static_cast<std::uint8_t>(t.pitch);
        out[4 * i + 1] = static_cast<std::uint8_t>(t.accidental);
        out[4 * i + 2] = t.code2;
        out[4 * i + 3] = t.code3;
    }
    out[kChordItemSize - 1] = item.count;
}

tChordItem ChordItemFromBytes(const std::uint8_t* in)
{
    tChordItem item;
    for (int i = 0; i < kMaxChordTones; ++i) {
        tToneItem& t = item.tones[static_cast<std::size_t>(i)];
        // The signed cast brings negative values back: 0xFF becomes -1.
        t.pitch = static_cast<std::int8_t>(in[4 * i]);
        t.accidental = static_cast<std::int8_t>(in[4 * i + 1]);
        t.code2 = in[4 * i + 2];
        t.code3 = in[4 * i + 3];
    }
    item.count = in[kChordItemSize - 1];
    return item;
}

namespace DataAxs {

// A bit outside 0..31 is ignored, since shifting by 32 or more is undefined. Setting bit 4 in an
// empty set gives 0x10.
void SetFlagBit(std::uint32_t& set, int bit, bool on)
{
    if (bit < 0 || bit > 31)
        return;
    if (on)
        set |= 1u << bit;
    else
        set &= ~(1u << bit);
}

void SetRhythmOptionFlag(tRhythmRecord& record, int option, bool on)
{
    if (option < 0 || option >= 16)   // a higher option would overwrite the tempo
        return;
    std::uint16_t set = RecordWord(record.data(), kRhOptions);
    // The cast drops the high bits that the complement sets. Option 3 turned on in 0x0001 gives
    // 0x0009, and turning it off gives 0x0001 again.
    set = static_cast<std::uint16_t>(on ? set | 1u << option : set & ~(1u << option));
    SetRecordWord(record.data(), kRhOptions, set);
}

bool RhythmOptionFlag(const tRhythmRecord& record, int option)
{
    // An option that cannot be stored reads as off, matching the setter, which ignores it.
    if (option < 0 || option >= 16)
        return false;
    return (RecordWord(record.data(), kRhOptions) >> option) & 1;
}

bool RhythmRecordHasExtras(const tRhythmRecord& record)
{
    // The end is exclusive: bytes 7 to 11 are tested.
    return std::any_of(record.begin() + 7, record.begin() + 12, [](std::uint8_t b) { return b != 0; });
}

}  // namespace DataAxs

// ---- tLessonSongReference ---------------------------------------------------

namespace {

constexpr int kTxtSongsNotFound = 1985;

// Bit v stands for voice v; bits beyond the last voice are dropped. UsedVoiceMask is the inverse.
tSongVoiceFlags FlagsFromMask(std::uint8_t mask)
{
    tSongVoiceFlags flags{};
    for (int v = 0; v < kSongRefVoiceCount; ++v)
        flags[static_cast<std::size_t>(v)] = ((mask >> v) & 1) != 0;
    return flags;
}

std::int16_t SignedWord(const std::uint8_t* record, int offset)
{
    return static_cast<std::int16_t>(RecordWord(record, offset));
}

}  // namespace

// An evaluated voice out of range becomes voice 0. The initialisers run before the body, so
// SetVoiceFlags already sees the final EvalVoice and marks it as used even if the mask lacks it.
tLessonSongReference::tLessonSongReference(std::int64_t songId, std::uint8_t usedVoiceMask, std::uint8_t evalVoice,
                                           std::int32_t firstBar, std::int32_t lastBar)
    : SongID(songId), EvalVoice(evalVoice < kSongRefVoiceCount ? evalVoice : 0), FirstBar(firstBar),
      LastBar(lastBar)
{
    SetVoiceFlags(FlagsFromMask(usedVoiceMask));
}

void tLessonSongReference::SetVoiceFlags(const tSongVoiceFlags& flags)
{
    UsedVoices = flags;
    // Keeps the evaluated voice used whatever the caller passes. The modulo keeps the index inside
    // the array if EvalVoice was assigned directly.
    UsedVoices[EvalVoice % kSongRefVoiceCount] = true;
}

// A voice out of range changes nothing. The previous evaluated voice stays marked as used.
void tLessonSongReference::SetEvaluatedVoice(int voice)
{
    if (voice < 0 || voice >= kSongRefVoiceCount)
        return;
    EvalVoice = static_cast<std::uint8_t>(voice);
    UsedVoices[static_cast<std::size_t>(voice)] = true;
}

std::uint8_t tLessonSongReference::UsedVoiceMask() const
{
    std::uint8_t mask = 0;
    for (int v = 0; v < kSongRefVoiceCount; ++v)
        if (UsedVoices[static_cast<std::size_t>(v)])
            mask = static_cast<std::uint8_t>(mask | 1u << v);
    return mask;
}

// Compares the flags as they stand, so a reference loaded without its evaluated voice in the mask
// differs from one where SetVoiceFlags has added it.
bool tLessonSongReference::SameAs(const tLessonSongReference& other) const
{
    return SongID == other.SongID && UsedVoices == other.UsedVoices && EvalVoice == other.EvalVoice
           && FirstBar == other.FirstBar && LastBar == other.LastBar;
}

// ---- tLessonSongRefList --------------------------------------------------------

bool tLessonSongRefList::LoadFromStream(tStream& stream)
{
    // Cleared before anything is read, so every failure leaves an empty list, not the old one.
    m_refs.clear();
    std::uint32_t count = 0;
    if (!OSCommon::ReadLongwordChecked(stream, count))
        return false;
    // A damaged count must not make us allocate or read past the stream.
    const std::int64_t remaining = stream.Size() - stream.Position();
    // The product is computed in 64 bits, so a huge count cannot wrap round to a small size and
    // pass.
    if (remaining < 0 || static_cast<std::int64_t>(count) * kSongReferenceSize > remaining)
        return false;
    m_refs.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t b[kSongReferenceSize];
        if (!stream.ReadExact(b, sizeof b)) {
            m_refs.clear();
            return false;
        }
        tLessonSongReference r;
        std::uint64_t id = 0;
        // Runs from the highest byte down, because byte 0 holds the lowest eight bits of the id.
        for (int k = 7; k >= 0; --k)
            id = id << 8 | b[k];
        r.SongID = static_cast<std::int64_t>(id);
        // The mask is taken as stored: the evaluated voice counts as used only
        // from the next SetVoiceFlags or save on.
        r.UsedVoices = FlagsFromMask(b[8]);
        r.EvalVoice = b[9] < kSongRefVoiceCount ? b[9] : 0;
        r.FirstBar = SignedWord(b, 10);
        r.LastBar = SignedWord(b, 12);
        m_refs.push_back(r);
    }
    return true;
}

// Writes the count as a longword, then for each reference the id in eight bytes, the voice mask,
// the evaluated voice and the two bars as words. LoadFromStream depends on exactly these offsets.
// Returns the bytes written, the count included.
int tLessonSongRefList::SaveToStream(tStream& stream) const
{
    int written = OSCommon::WriteLongwordValue(stream, static_cast<std::uint32_t>(m_refs.size()));
    for (const auto& r : m_refs) {
        std::uint8_t b[kSongReferenceSize];
        const auto id = static_cast<std::uint64_t>(r.SongID);
        for (int k = 0; k < 8; ++k)
            b[k] = static_cast<std::uint8_t>(id >> (8 * k));
        // Adds the evaluated voice to the stored mask only; the reference in memory is not changed
        // by saving.
        b[8] = static_cast<std::uint8_t>(r.UsedVoiceMask() | 1u << (r.EvalVoice % kSongRefVoiceCount));
        b[9] = r.EvalVoice;
        // Bars are stored as signed 16-bit words, so values from -32768 to 32767 come back
        // unchanged.
        SetRecordWord(b, 10, static_cast<std::uint16_t>(static_cast<std::int16_t>(r.FirstBar)));
        SetRecordWord(b, 12, static_cast<std::uint16_t>(static_cast<std::int16_t>(r.LastBar)));
        written += static_cast<int>(stream.Write(b, sizeof b));
    }
    return written;
}

// Returns the first match if a song is listed more than once. The pointer goes into the vector, so
// it must not be kept across a change to the list.
const tLessonSongReference* tLessonSongRefList::FindByID(std::int64_t id) const
{
    for (const auto& r : m_refs)
        if (r.SongID == id)
            return &r;
    return nullptr;
}

// Appends without clearing, so ids can be gathered from several lists in turn, each id being added
// once.
void tLessonSongRefList::CollectSongIDs(std::vector<std::int64_t>& ids) const
{
    for (const auto& r : m_refs)
        if (std::find(ids.begin(), ids.end(), r.SongID) == ids.end())
            ids.push_back(r.SongID);
}

void tLessonSongRefList::ResetVoiceFlags()
{
    // Passing no voices leaves just the evaluated one, which SetVoiceFlags puts back.
    for (auto& r : m_refs)
        r.SetVoiceFlags(tSongVoiceFlags{});
}

bool tLessonSongRefList::ResolveSongs(ISongDatabase& database)
{
    const std::size_t before = m_refs.size();
    // ResolveSong gets the reference itself, not a copy. References it rejects are dropped, the
    // others keep their order.
    std::erase_if(m_refs, [&](tLessonSongReference& r) { return !database.ResolveSong(r); });
    const int removed = static_cast<int>(before - m_refs.size());
    // Reported once with the total: if two of five references fail, the database is told 2 and the
    // result is false. Two references to the same song count twice. An empty list gives true.
    if (removed > 0)
        database.ReportMissingSongs(removed);
    return removed == 0;
}

// Handles every reference to oldId, not just the first, and returns how many there were. newId is
// not used when removing.
int tLessonSongRefList::ReplaceSongID(bool remove, std::int64_t oldId, std::int64_t newId)
{
    int count = 0;
    for (std::size_t i = 0; i < m_refs.size();) {
        if (m_refs[i].SongID != oldId) {
            ++i;
            continue;
        }
        ++count;
        if (remove) {
            // The index stays put after an erase, since the next reference has moved into this
            // place. The message appears once for each reference removed.
            m_refs.erase(m_refs.begin() + static_cast<std::ptrdiff_t>(i));
            DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtSongsNotFound), {1}), "");
        } else {
            m_refs[i].SongID = newId;
            ++i;
        }
    }
    return count;
}
