// The song stream of tCXVoiceListStaff. Reading parses and checks the whole
// stream before it touches the list, so that a damaged song changes nothing.

#include "music/songstream.h"

#include <vector>

#include "core/streams.h"
#include "music/chordvoices.h"
#include "music/voicelists.h"

namespace SongStream {

// Turns the staves, key, time signature and voices of a voice list into bytes and back. Loading
// goes from the header to the staves and then the voices, filling plain tParsedSong structures
// first and handing their values to the time signature, key, system and new voices only after
// parsing has succeeded. Saving takes the same order into a memory stream that reaches the target
// in one write. Chord voices are made through a replaceable interface held in one static slot.
const char* const kNewerVersionText =
    "Cannot read song. This is newer version. Please use the Check for Update function in Cantorix and then try again";

namespace {

IChordVoiceSupport*& SupportSlot()
{
    // A local static is set up on first use, so the slot also works when another file's static
    // initialiser calls in.
    static IChordVoiceSupport* support = nullptr;
    return support;
}

}  // namespace

IChordVoiceSupport* ChordVoiceSupport()
{
    return SupportSlot() ? SupportSlot() : &ChordVoices::SongStreamSupport();
}
// Only the pointer is kept and nothing here deletes it, so the installed object must outlive its
// use.
void SetChordVoiceSupport(IChordVoiceSupport* support) { SupportSlot() = support; }

bool IsChordProgVoice(const tCXStaffVoice& voice) { return dynamic_cast<const tChordProgVoice*>(&voice) != nullptr; }

bool IsHarmonyVoice(const tCXStaffVoice& voice) { return dynamic_cast<const tCXHarmonyVoice*>(&voice) != nullptr; }

// Lays out the record that ParseVoice reads: count in bytes 0 to 3, staff index in 4, stem mode in
// 7, name kind in 9. A staff index that does not fit returns before the first write.
bool SaveVoiceRecord(tStream& stream, const tCXStaffVoice& voice)
{
    if (voice.StaffIndex() < 0 || voice.StaffIndex() > 255)
        return false;
    std::uint8_t record[kSongVoiceRecordSize] = {};
    const auto count = static_cast<std::uint32_t>(voice.Count());
    for (int i = 0; i < 4; ++i)
        record[i] = static_cast<std::uint8_t>(count >> (8 * i));
    record[4] = static_cast<std::uint8_t>(voice.StaffIndex());
    // ParseVoice ignores bytes 5, 6, 8, 10 and 11, but the stored bytes are hashed, so a changed
    // constant would give the same song another hash.
    record[5] = 255;
    record[6] = 0;
    record[7] = static_cast<std::uint8_t>(voice.StemMode());
    record[8] = 255;
    record[9] = voice.NameKind;
    if (stream.Write(record, sizeof record) != sizeof record)
        return false;
    // Only name kind 1 carries text. The written total includes the two length bytes, hence the 2
    // added to the size.
    if (voice.NameKind == 1) {
        const std::string name = OSCommon::TruncateUTF8(voice.Name, OSCommon::kMaxString16Bytes);
        if (OSCommon::WriteString16(stream, name) != 2 + static_cast<int>(name.size()))
            return false;
    }
    return true;
}

}  // namespace SongStream

namespace {

using SongStream::IChordVoiceSupport;

struct tParsedStave {
    std::uint8_t clef = 0;
    bool braced = false;
    bool labelled = false;
    std::string label;
};

// Owns its notes until LoadFromStream moves them into a voice, so a parse that fails midway frees
// them by itself.
struct tParsedVoice {
    std::uint8_t kind = 0;
    std::uint8_t staffIndex = 0;
    std::uint8_t stemMode = 2;
    std::uint8_t nameKind = 0;
    std::string name;
    std::vector<std::unique_ptr<tCXNoteEx>> notes;
};

// When newerVersion is set, voices holds fewer entries than voiceCount says.
struct tParsedSong {
    std::uint8_t voiceCount = 0;
    std::uint8_t preset = 0;
    std::int32_t keySignature = 0;
    std::uint8_t modeDegree = 0;
    std::uint8_t swingMode = 0;
    std::vector<tParsedStave> staves;
    std::vector<tParsedVoice> voices;
    bool newerVersion = false;   // reading stopped at an unknown voice kind
};

std::int64_t Remaining(const tStream& stream) { return stream.Size() - stream.Position(); }

bool IsKnownClef(std::uint8_t clef) { return clef <= 6; }

// A label or name: the length must fit what is left of the stream.
bool ReadText(tStream& stream, std::string& text)
{
    std::uint16_t length = 0;
    if (!OSCommon::ReadWordChecked(stream, length) || length > Remaining(stream))
        return false;
    std::string bytes(length, '\0');
    if (length > 0 && !stream.ReadExact(bytes.data(), length))
        return false;
    text = OSCommon::BytesToString(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return true;
}

// Byte 0 was checked by LoadFromStream, and bytes 10 and 11 are not looked at. The staves are only
// sized here; ParseStaves fills them.
bool ParseHeader(const std::uint8_t (&h)[kSongHeaderSize], tParsedSong& song)
{
    song.voiceCount = h[1];
    song.preset = h[3];
    // The top byte is widened to unsigned before the shift, since a byte of 128 or more shifted by
    // 24 as an int would not fit. The result is signed: 253, 255, 255, 255 reads as -3.
    song.keySignature = static_cast<std::int32_t>(static_cast<std::uint32_t>(h[4]) | h[5] << 8 | h[6] << 16 |
                                                  static_cast<std::uint32_t>(h[7]) << 24);
    song.modeDegree = h[8];
    song.swingMode = h[9];
    song.staves.resize(h[2]);
    return song.preset < kTimeSignaturePresetCount && song.keySignature >= -12 && song.keySignature <= 12 &&
           song.modeDegree <= 6 && song.swingMode <= 3;
}

bool ParseStaves(tStream& stream, tParsedSong& song)
{
    if (static_cast<std::int64_t>(song.staves.size()) * kSongStaveRecordSize > Remaining(stream))
        return false;
    for (tParsedStave& stave : song.staves) {
        std::uint8_t record[kSongStaveRecordSize];
        if (!stream.ReadExact(record, sizeof record) || !IsKnownClef(record[0]))
            return false;
        stave.clef = record[0];
        stave.braced = (record[1] & kSongStaveBraced) != 0;
        stave.labelled = (record[1] & kSongStaveLabelled) != 0;
        if (stave.labelled && !ReadText(stream, stave.label))
            return false;
    }
    return true;
}

bool ParseVoice(tStream& stream, tParsedVoice& voice)
{
    std::uint8_t record[kSongVoiceRecordSize];
    if (!stream.ReadExact(record, sizeof record))
        return false;
    const std::uint32_t count = static_cast<std::uint32_t>(record[0]) | record[1] << 8 | record[2] << 16 |
                                static_cast<std::uint32_t>(record[3]) << 24;
    voice.staffIndex = record[4];
    voice.stemMode = record[7];
    voice.nameKind = record[9];
    if (voice.stemMode > 2 || voice.nameKind > 6)
        return false;
    if (voice.nameKind == 1 && !ReadText(stream, voice.name))
        return false;
    // Every note takes at least its 16 bytes: a count beyond that is damage,
    // and is caught before any memory is set aside for it.
    if (static_cast<std::int64_t>(count) * kStoredNoteSize > Remaining(stream))
        return false;
    voice.notes.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<tCXNoteEx> note = tCXNoteEx::CreateFromStream(stream);
        if (!note)
            return false;
        voice.notes.push_back(std::move(note));
    }
    return true;
}

bool ParseSong(tStream& stream, const std::uint8_t (&header)[kSongHeaderSize], tParsedSong& song)
{
    if (!ParseHeader(header, song) || !ParseStaves(stream, song))
        return false;
    // Each voice takes at least 13 bytes, its kind and its record, so 3 voices need 39.
    if (static_cast<std::int64_t>(song.voiceCount) * (1 + kSongVoiceRecordSize) > Remaining(stream))
        return false;
    for (int v = 0; v < song.voiceCount; ++v) {
        std::uint8_t kind = 0;
        if (!OSCommon::ReadByteChecked(stream, kind))
            return false;
        // The layout behind an unknown kind cannot be known, so there is no way to skip to the
        // next voice. Parsing ends as a success to keep the voices already read.
        if (kind != kSongVoiceStaff && kind != kSongVoiceChord) {
            song.newerVersion = true;
            return true;
        }
        tParsedVoice voice;
        voice.kind = kind;
        if (!ParseVoice(stream, voice))
            return false;
        song.voices.push_back(std::move(voice));
    }
    return true;
}

// Numbers the notes of a tuplet from 1, going on from the previous note while the counts agree and
// the group has room. With a count of 3, six notes in a row get 1, 2, 3, 1, 2, 3.
void NumberTuplet(tCXNoteEx& note, const tCXNoteEx* previous)
{
    if (note.Modifier < 2 || note.Modifier > 4)
        return;
    const int count = note.GetTupletCount();
    if (previous && previous->GetTupletCount() == count && previous->TupletPosition >= 1 &&
        previous->TupletPosition + 1 <= count)
        note.SetTupletPosition(previous->TupletPosition + 1);
    else
        note.SetTupletPosition(1);
}

void AssignDegrees(const tKey& key, tCXNoteEx& note)
{
    if (note.Rest || note.GetPitch() <= 0)
        return;
    key.AssignNoteDegree(note);
    // The key works on notes, so the chord root is put in a scratch note to get its degree.
    if (note.HasChordRoot()) {
        tCXNoteEx scratch(note.GetChordRootPitch(), note.GetRootAccidental().GetType(), -1, 7);
        key.AssignNoteDegree(scratch);
        note.RootDegree = scratch.Degree;
    }
}

}  // namespace

// Only NotASong puts the stream back where it was, so that the caller can try the bytes as
// something else; after Damaged or NewerVersion the position is wherever reading stopped.
tSongStreamStatus tCXVoiceListStaff::LoadFromStream(tStream& stream)
{
    m_streamError.clear();
    const std::int64_t start = stream.Position();
    std::uint8_t header[kSongHeaderSize];
    if (!stream.ReadExact(header, 1) || header[0] != kSongStreamFormatId) {
        stream.Seek(start, tSeekOrigin::soBeginning);
        return tSongStreamStatus::NotASong;
    }
    tParsedSong song;
    if (!stream.ReadExact(header + 1, kSongHeaderSize - 1) || !ParseSong(stream, header, song)) {
        m_streamError = "Stream read error";
        return tSongStreamStatus::Damaged;
    }
    IChordVoiceSupport* support = SongStream::ChordVoiceSupport();
    for (const tParsedVoice& voice : song.voices)
        if (voice.kind == kSongVoiceChord && !support) {
            m_streamError = "Chord voices are not available";
            return tSongStreamStatus::Damaged;
        }

    // From here on the current song is changed, so anything that can refuse the stream belongs
    // above. The key must be set before the voices, because AssignDegrees uses it for each note.
    m_timeSignature->SetPreset(song.preset);
    m_key->SetSignature(song.keySignature);
    m_key->SetModeDegree(song.modeDegree);
    SetSwingMode(song.swingMode);
    tSystem& system = System();
    system.Clear();
    for (std::size_t s = 0; s < song.staves.size(); ++s) {
        system.AddStave(song.staves[s].clef, song.staves[s].braced);
        if (song.staves[s].labelled)
            m_sheet->SetStaveLabel(static_cast<int>(s), song.staves[s].label);
    }
    // With exactly two staves and the first braced, the stored stem modes stay. In other systems a
    // voice without a harmony voice is switched to mode 2 below, whatever its record said.
    const bool autoStems = !(system.Count() == 2 && system.GetStave(0)->Braced);

    for (tParsedVoice& parsed : song.voices) {
        std::unique_ptr<tCXStaffVoice> made = parsed.kind == kSongVoiceChord
                                                  ? support->CreateLeadSheetVoice()
                                                  : std::make_unique<tCXStaffVoice>(true, "unnamed");
        if (!made)
            continue;
        tCXStaffVoice* voice = made.get();
        // Layout stays off while the notes go in and comes back once the harmony and stem mode are
        // settled.
        voice->SetLayoutOn(false);
        Add(std::move(made));
        voice->Clear();
        voice->SetStaffIndex(parsed.staffIndex);
        voice->SetStemMode(parsed.stemMode);
        voice->NameKind = parsed.nameKind;
        if (parsed.nameKind == 1)
            voice->Name = parsed.name;
        for (std::unique_ptr<tCXNoteEx>& owned : parsed.notes) {
            tCXNoteEx* note = owned.get();
            // Read before AddNote, as LastNote would then return the new note itself and break the
            // tuplet numbering. The raw note pointer is likewise taken before ownership moves.
            const tCXNoteEx* previous = voice->LastNote();
            voice->AddNote(std::move(owned));
            NumberTuplet(*note, previous);
            AssignDegrees(*m_key, *note);
        }
        // The harmony voice is not in the stream; it comes from the chord voice and is added right
        // after it. The chord voice then keeps its stored stem mode.
        tCXStaffVoice* harmony = parsed.kind == kSongVoiceChord ? support->HarmonyVoiceOf(*voice) : nullptr;
        if (harmony)
            Add(harmony);
        else if (autoStems)
            voice->SetStemMode(2);
        voice->SetLayoutOn(true);
    }
    if (song.newerVersion) {
        m_streamError = SongStream::kNewerVersionText;
        return tSongStreamStatus::NewerVersion;
    }
    return tSongStreamStatus::Ok;
}

tSongStreamStatus tCXVoiceListStaff::SaveToStream(tStream& stream) const
{
    m_streamError.clear();
    const tSystem& system = System();
    // Goes into the header ahead of the voices, so it must equal the number the loop below writes,
    // which leaves out harmony voices.
    const int voiceCount = MelodyVoiceCount(true);
    if (voiceCount > kMaxSongVoices || system.Count() > kMaxSongStaves) {
        m_streamError = "Too many voices or staves to save";
        return tSongStreamStatus::TooManyItems;
    }
    for (const tCXStaffVoice* voice : *this)
        if (!SongStream::IsHarmonyVoice(*voice) && (voice->StaffIndex() < 0 || voice->StaffIndex() > 255)) {
            m_streamError = "Staff index out of range";
            return tSongStreamStatus::TooManyItems;
        }
    // Built in memory first so that a refused or failed save writes nothing partial.
    tMemoryStream out;
    std::uint8_t header[kSongHeaderSize] = {};
    header[0] = kSongStreamFormatId;
    header[1] = static_cast<std::uint8_t>(voiceCount);
    header[2] = static_cast<std::uint8_t>(system.Count());
    header[3] = static_cast<std::uint8_t>(m_timeSignature->Preset());
    // Negative signatures are stored as two's complement: -3 becomes 253, 255, 255, 255, which
    // ParseHeader turns back.
    const auto signature = static_cast<std::uint32_t>(m_key->Signature());
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<std::uint8_t>(signature >> (8 * i));
    header[8] = static_cast<std::uint8_t>(m_key->GetModeDegree());
    header[9] = m_swingMode;
    out.Write(header, sizeof header);
    for (const tStave* stave : system) {
        const tCXLabelStave* label = stave->Label();
        const std::uint8_t record[kSongStaveRecordSize] = {
            stave->Clef,
            static_cast<std::uint8_t>((stave->Braced ? kSongStaveBraced : 0) | (label ? kSongStaveLabelled : 0))};
        out.Write(record, sizeof record);
        if (label)
            OSCommon::WriteString16(out, OSCommon::TruncateUTF8(label->Text, OSCommon::kMaxString16Bytes));
    }
    for (tCXStaffVoice* voice : *this) {
        if (SongStream::IsHarmonyVoice(*voice))
            continue;
        OSCommon::WriteByteValue(out, SongStream::IsChordProgVoice(*voice) ? kSongVoiceChord
                                                                            : kSongVoiceStaff);
        (void)SongStream::SaveVoiceRecord(out, *voice);   // the index was checked above
        for (tCXNoteEx* note : *voice)
            note->SaveToStream(out);
    }
    if (stream.Write(out.Memory(), out.Bytes().size()) != out.Bytes().size()) {
        m_streamError = "Stream write error";
        return tSongStreamStatus::WriteFailed;
    }
    return tSongStreamStatus::Ok;
}
