/*
 * Holds a song's stored fields together with its voices, which exist as bytes in VoiceList and,
 * once asked for, as a decoded list cached beside them. GetVoices goes from bytes to list;
 * SetVoices goes the other way, drops the cache and lets UpdateFromVoices derive the summary
 * fields. A song's ID is composed from BlobHash and ModTime, so it changes when they do. The song
 * list stores raw pointers with an ownership flag and reports additions and removals through its
 * events.
 */
#include "courses/song.h"

#include <algorithm>
#include <cmath>

#include "core/dialoghelpers.h"
#include "core/settingsaccess.h"
#include "core/sysinfo.h"
#include "music/songstream.h"
#include "music/voicelists.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtChordVoiceName = 2202;
constexpr int kTxtSongsLeftOut = 1997;

}  // namespace

// ---- SongIds ------------------------------------------------------------------

std::uint32_t SongIds::TenthsTiesEven(double days)
{
    // A day has 24 x 60 x 60 x 10 = 864000 tenths of a second, so 0.5 days gives 432000. Exact
    // halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    const double tenths = std::nearbyint(days * 864000.0);   // the default rounding mode ties to even
    if (!std::isfinite(tenths))
        return 0;
    // fmod brings the value into the range of 32 bits first, because converting a double that is
    // too large for the integer type is undefined. It keeps the sign, and the step through int64
    // lets a negative value wrap: -1 becomes 4294967295.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::fmod(tenths, 4294967296.0)));
}

std::int64_t SongIds::Compose(std::uint32_t hash, std::uint32_t tenths)
{
    // The hash is widened before the shift, else its bits would be lost. Hash 1 with tenths 5
    // gives 4294967296 + 5 = 4294967301; a hash with its top bit set gives a negative ID.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(hash) << 32 | tenths);
}

// ---- tCXSong --------------------------------------------------------------------

tCXSong::tCXSong(const std::string& author, const std::string& composer, const std::string& title,
                 const std::string& category, std::int32_t tempo, std::uint8_t timeSignature, bool chords,
                 std::int32_t voiceCount, std::int32_t barCount)
    : Title(title), Composer(composer), Author(author), Category(category), Tempo(tempo),
      TimeSignature(timeSignature), BarCount(barCount), VoiceCount(voiceCount), Chords(chords),
      ModTime(DataAxs::NowDateTime())
{
}

tCXSong::~tCXSong() = default;

std::unique_ptr<tCXSong> tCXSong::CreateCopy(const tCXSong& source)
{
    auto copy = std::make_unique<tCXSong>(source.Author, "", "", "", 120, 4, false, 0, 0);
    copy->Assign(source);
    // Assign has just copied the source's row, so this must come after it; otherwise the copy
    // would pass for the stored song.
    copy->Row = -1;
    return copy;
}

std::unique_ptr<tCXSong> tCXSong::CreateNew(const std::string& author)
{
    auto song = std::make_unique<tCXSong>(author, "", "", "", 120, 4, false, 0, 0);
    // VoiceList is still empty here, so GetVoices makes an empty list without reading anything.
    if (tCXVoiceListEdit* voices = song->GetVoices())
        song->UpdateFromVoices(*voices);
    return song;
}

void tCXSong::Assign(const tCXSong& source)
{
    if (&source == this)
        return;
    Row = source.Row;
    BlobHash = source.BlobHash;
    ModTime = source.ModTime;
    BarCount = source.BarCount;
    Title = source.Title;
    Composer = source.Composer;
    Author = source.Author;
    Category = source.Category;
    KeySignature = source.KeySignature;
    ScaleMode = source.ScaleMode;
    Tempo = source.Tempo;
    TimeSignature = source.TimeSignature;
    VoiceCount = source.VoiceCount;
    EditVoiceIndex = source.EditVoiceIndex;
    Chords = source.Chords;
    PlayInSwing = source.PlayInSwing;
    VoiceList = tMemoryStream(source.VoiceList.Bytes());
    // The cached list was decoded from the previous bytes. Pointers that GetVoices returned
    // earlier are invalid from here on.
    m_voices.reset();
    m_streamError.clear();
}

std::int64_t tCXSong::GetID() const { return SongIds::Compose(BlobHash, OSCommon::DaysToDeciseconds(ModTime)); }

bool tCXSong::MatchesID(std::int64_t id) const
{
    return GetID() == id || SongIds::Compose(BlobHash, SongIds::TenthsTiesEven(ModTime)) == id;
}

tCXVoiceListEdit* tCXSong::GetVoices()
{
    if (m_voices)
        return m_voices.get();
    // The list becomes the cache only after a complete read. A failed read leaves m_voices null,
    // so the next call tries again.
    auto voices = std::make_unique<tCXVoiceListEdit>(true, 0, false);
    const std::vector<std::uint8_t>& bytes = VoiceList.Bytes();
    // A single zero byte is what the database stores for a song without voices.
    const bool noVoices = bytes.empty() || (bytes.size() == 1 && bytes[0] == 0);
    if (!noVoices) {
        VoiceList.Seek(0, tSeekOrigin::soBeginning);
        if (voices->LoadFromStream(VoiceList) != tSongStreamStatus::Ok) {
            m_streamError = voices->LastStreamError();
            if (m_streamError.empty())
                m_streamError = "The song's voices cannot be read.";
            return nullptr;
        }
    }
    m_streamError.clear();
    m_voices = std::move(voices);
    return m_voices.get();
}

bool tCXSong::SetVoices(const tCXVoiceListStaff& voices)
{
    // Writing to a local stream first means a failed save has not touched the song yet.
    tMemoryStream bytes;
    if (voices.SaveToStream(bytes) != tSongStreamStatus::Ok)
        return false;
    VoiceList = std::move(bytes);
    VoiceList.Seek(0, tSeekOrigin::soBeginning);
    m_voices.reset();
    m_streamError.clear();
    UpdateFromVoices(voices);
    return true;
}

void tCXSong::UpdateFromVoices(const tCXVoiceListStaff& voices)
{
    const auto* edit = dynamic_cast<const tCXVoiceListEdit*>(&voices);
    // Only an edit list has a current voice; for any other voice list the index is -1.
    EditVoiceIndex = edit ? edit->CurrentVoiceIndex() : -1;
    KeySignature = voices.Key().Signature();
    ScaleMode = static_cast<std::uint8_t>(voices.Key().GetModeDegree());
    TimeSignature = static_cast<std::uint8_t>(voices.TimeSignature().Preset());
    // The sheet's bars exist once it is laid out; before that the voices tell.
    int bars = voices.Sheet().Bars().Count();
    if (bars <= 0)
        bars = voices.MaxBarCount();
    // One bar without notes counts as an empty song. CollectIDs leaves songs with 0 bars out.
    if (bars == 1 && !voices.HasNotes())
        bars = 0;
    BarCount = bars;
    PlayInSwing = voices.SwingMode();
    VoiceCount = voices.MelodyVoiceCount(false);
}

std::string tCXSong::VoiceCountText() const
{
    std::string text = std::to_string(VoiceCount);
    if (Chords)
        text += "+" + LangText(kTxtChordVoiceName);
    return text;
}

std::string tCXSong::VoiceName(int index)
{
    const tCXVoiceListEdit* voices = GetVoices();
    if (!voices || index < 0)
        return {};
    const tCXStaffVoice* voice = voices->GetMelodyVoice(index);
    if (voice && SongStream::IsChordProgVoice(*voice))
        return LangText(kTxtChordVoiceName);
    // With a melody, a chord voice and a second melody, index 2 yields "2.", since the chord voice
    // at index 1 is not counted.
    int number = 0;
    for (int i = 0; i <= index; ++i) {
        const tCXStaffVoice* v = voices->GetMelodyVoice(i);
        if (v && !SongStream::IsChordProgVoice(*v))
            ++number;
    }
    return std::to_string(number) + ".";
}

// ---- tCXSongList ------------------------------------------------------------------

tCXSongList::~tCXSongList()
{
    // No events at destruction: their receivers may already be gone.
    OnAdded = nullptr;
    OnExtracted = nullptr;
    OnDeleted = nullptr;
    Clear();
}

tCXSong* tCXSongList::Items(int index) const
{
    return index >= 0 && index < Count() ? m_items[static_cast<std::size_t>(index)].song : nullptr;
}

int tCXSongList::IndexOf(const tCXSong* song) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[static_cast<std::size_t>(i)].song == song)
            return i;
    return -1;
}

tCXSong& tCXSongList::Add(std::unique_ptr<tCXSong> song)
{
    tCXSong& added = *song;
    // The entry is in place before OnAdded runs, so a handler already finds the song in the list.
    m_items.push_back({song.release(), true});
    if (OnAdded)
        OnAdded(*this, added);
    return added;
}

void tCXSongList::AddRef(tCXSong& song)
{
    m_items.push_back({&song, false});
    if (OnAdded)
        OnAdded(*this, song);
}

std::unique_ptr<tCXSong> tCXSongList::Extract(tCXSong& song)
{
    const int index = IndexOf(&song);
    if (index < 0)
        return nullptr;
    // Here the song is still listed while the handler runs, unlike in Remove and Clear, which take
    // the entry out first.
    if (OnExtracted)
        OnExtracted(*this, song);
    const tEntry entry = m_items[static_cast<std::size_t>(index)];
    m_items.erase(m_items.begin() + index);
    // A song that is only referred to must not be wrapped in a unique_ptr, which would free it
    // under its real owner.
    return entry.owned ? std::unique_ptr<tCXSong>(entry.song) : nullptr;
}

void tCXSongList::Free(tEntry& entry)
{
    // Callers pass a copy of an entry they have already removed. The handler therefore sees a list
    // without the song, while the song itself is still alive.
    if (OnDeleted)
        OnDeleted(*this, *entry.song);
    if (entry.owned)
        std::unique_ptr<tCXSong> release(entry.song);
    entry.song = nullptr;
}

bool tCXSongList::Remove(tCXSong& song)
{
    const int index = IndexOf(&song);
    if (index < 0)
        return false;
    // The entry is copied because erase destroys the one in the vector, and Free still needs its
    // pointer and flag.
    tEntry entry = m_items[static_cast<std::size_t>(index)];
    m_items.erase(m_items.begin() + index);
    Free(entry);
    return true;
}

void tCXSongList::Clear()
{
    // Entries leave one by one from the back, each removed before its event, so Count and Items
    // stay valid for a handler during the clearing.
    while (!m_items.empty()) {
        tEntry entry = m_items.back();
        m_items.pop_back();
        Free(entry);
    }
}

tCXSong* tCXSongList::FindByRow(std::int64_t row) const
{
    for (const tEntry& entry : m_items)
        if (entry.song->Row == row)
            return entry.song;
    return nullptr;
}

tCXSong* tCXSongList::FindByID(std::int64_t id) const
{
    // MatchesID accepts both ID forms, so an ID saved in the older form still finds its song.
    for (const tEntry& entry : m_items)
        if (entry.song->MatchesID(id))
            return entry.song;
    return nullptr;
}

int tCXSongList::CollectIDs(std::vector<std::int64_t>& ids) const
{
    int appended = 0;
    int skipped = 0;
    for (const tEntry& entry : m_items) {
        if (entry.song->BarCount > 0) {
            ids.push_back(entry.song->GetID());
            ++appended;
        } else {
            ++skipped;
        }
    }
    // The message comes once, after the loop, with the total of songs left out.
    if (skipped > 0)
        DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtSongsLeftOut), {skipped}), "");
    return appended;
}

// ---- tSongFilter ------------------------------------------------------------------

void tSongFilter::Clear()
{
    // These values let every song through. The constructor calls this too, and at that point an
    // override in a derived class does not run yet.
    Category.clear();
    Title.clear();
    Composer.clear();
    VoiceCount = 0;
    Chords = 0;
}
