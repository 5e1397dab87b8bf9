/*
 * Supplies the default setup records of three kinds, reads and writes fields inside such byte
 * records, and keeps the list of songs a lesson refers to. Records are plain byte arrays with
 * fields at fixed offsets; words and longwords pass through the helpers here, lowest byte first,
 * so the stored form does not depend on the processor. The song list has its own stream form, and
 * ResolveSongs drops the entries that the database cannot resolve.
 */
#include "core/setups/setuprecords.h"

#include <algorithm>
#include <cstring>

#include "core/streams.h"
#include "music/builtintones.h"

namespace {

constexpr tWindowOptionBlock kDefaultWindowOptions = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,
                                                      0x03, 0x00, 0x04, 0x0A, 0x00, 0x00, 0x00, 0x04};

// Neither this nor PutWindowOptions checks the end of the record: offset plus the number of bytes
// must not exceed N.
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
    // Works on a copy, so the changed mode does not reach the shared table of scales.
    tChordItem scale = PredefinedTones().scales[0].chord;
    scale.tones[0].code2 = 1;   // mode 0 stored as mode + 1
    ChordItemToBytes(scale, r.data() + kMeScale);
    // The two parts join to 0x0FD0, bits 4 and 6 to 11, stored as the bytes D0 0F 00 00.
    SetRecordLongword(r.data(), kMeFlagWord, 0x0FC0 | 0x10);   // fixed tempo on, scale expanded
    return r;
}

}  // namespace

// An exercise without a case here gets 0, so a new one must be added to the group whose record it
// uses.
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

// Built on the first call and then shared, so the predefined tones are not needed before that. A
// caller who wants to change the record takes a copy.
const tMelodyRecord& DefaultMelodyRecord()
{
    static const tMelodyRecord record = MakeMelodyRecord();
    return record;
}

const tWindowOptionBlock& DefaultWindowOptionBlock() { return kDefaultWindowOptions; }

// The first twelve entries are all 1, while the default chord and melody records set just entries
// 5 to 7.
const tRootKeyBlock& BuiltInRootKeyBlock()
{
    static const tRootKeyBlock block = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 4};
    return block;
}

// The bytes 34 12 give 0x1234. The caller must make sure that offset + 1 still lies in the record.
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
    // Each byte is widened to an unsigned 32-bit number first; a top byte of 0x80 or more, shifted
    // as an int, would run into the sign bit.
    return static_cast<std::uint32_t>(record[offset]) | static_cast<std::uint32_t>(record[offset + 1]) << 8
         | static_cast<std::uint32_t>(record[offset + 2]) << 16 | static_cast<std::uint32_t>(record[offset + 3]) << 24;
}

void SetRecordLongword(std::uint8_t* record, int offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Writes the tones past the count too, four bytes each, and the count as the last byte. Negative
// values survive the round trip: a pitch of -1 becomes FF, which ChordItemFromBytes reads back as
// a signed byte.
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
        t.pitch = static_cast<std::int8_t>(in[4 * i]);
        t.accidental = static_cast<std::int8_t>(in[4 * i + 1]);
        t.code2 = in[4 * i + 2];
        t.code3 = in[4 * i + 3];
    }
    item.count = in[kChordItemSize - 1];
    return item;
}

namespace DataAxs {

void SetFlagBit(std::uint32_t& set, int bit, bool on)
{
    // Shifting a 32-bit number by a negative count or by 32 and more is undefined, so such bits
    // are ignored.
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
    // Changes one bit and keeps the other fifteen: 0x0005 with option 3 on gives 0x000D, with
    // option 0 off 0x0004.
    set = static_cast<std::uint16_t>(on ? set | 1u << option : set & ~(1u << option));
    SetRecordWord(record.data(), kRhOptions, set);
}

bool RhythmOptionFlag(const tRhythmRecord& record, int option)
{
    if (option < 0 || option >= 16)
        return false;
    return (RecordWord(record.data(), kRhOptions) >> option) & 1;
}

bool RhythmRecordHasExtras(const tRhythmRecord& record)
{
    return std::any_of(record.begin() + 7, record.begin() + 12, [](std::uint8_t b) { return b != 0; });
}

}  // namespace DataAxs

// The old list goes first and a failure part-way empties it again, so a false result leaves no
// references behind.
bool tLessonSongRefList::LoadFromStream(tStream& stream)
{
    m_refs.clear();
    std::uint32_t count = 0;
    if (!OSCommon::ReadLongwordChecked(stream, count))
        return false;
    // A damaged count must not make us allocate or read past the stream.
    const std::int64_t remaining = stream.Size() - stream.Position();
    // The product is formed in 64 bits, since in 32 bits a huge count could wrap round and pass
    // the test.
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
        for (int k = 7; k >= 0; --k)
            id = id << 8 | b[k];
        r.SongID = static_cast<std::int64_t>(id);
        r.VoiceFlags = b[8];
        r.EvalVoice = b[9];
        r.Value1 = RecordWord(b, 10);
        r.Value2 = RecordWord(b, 12);
        m_refs.push_back(r);
    }
    return true;
}

// A short write does not stop the loop; it shows in the returned sum of bytes, which the caller
// can compare with the expected size.
int tLessonSongRefList::SaveToStream(tStream& stream) const
{
    int written = OSCommon::WriteLongwordValue(stream, static_cast<std::uint32_t>(m_refs.size()));
    for (const auto& r : m_refs) {
        std::uint8_t b[kSongReferenceSize];
        const auto id = static_cast<std::uint64_t>(r.SongID);
        for (int k = 0; k < 8; ++k)
            b[k] = static_cast<std::uint8_t>(id >> (8 * k));
        b[8] = r.VoiceFlags;
        b[9] = r.EvalVoice;
        SetRecordWord(b, 10, r.Value1);
        SetRecordWord(b, 12, r.Value2);
        written += static_cast<int>(stream.Write(b, sizeof b));
    }
    return written;
}

// Unresolved references leave the list for good, and the database is told once, with their number.
// An empty list counts as resolved.
bool tLessonSongRefList::ResolveSongs(ISongDatabase& database)
{
    const std::size_t before = m_refs.size();
    std::erase_if(m_refs, [&](tLessonSongReference& r) { return !database.ResolveSong(r); });
    const int removed = static_cast<int>(before - m_refs.size());
    if (removed > 0)
        database.ReportMissingSongs(removed);
    return removed == 0;
}

int tLessonSongRefList::ReplaceSongID(bool remove, std::int64_t oldId, std::int64_t newId)
{
    // Counted before the change, since afterwards the old entries can no longer be told apart.
    // Duplicates are all handled, and newId plays no part when removing.
    const int found = static_cast<int>(std::count_if(m_refs.begin(), m_refs.end(),
                                                     [&](const tLessonSongReference& r) { return r.SongID == oldId; }));
    if (remove)
        std::erase_if(m_refs, [&](const tLessonSongReference& r) { return r.SongID == oldId; });
    else
        for (auto& r : m_refs)
            if (r.SongID == oldId)
                r.SongID = newId;
    return found;
}
