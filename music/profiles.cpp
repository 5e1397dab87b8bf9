/*
 * Builds and maintains the set of MIDI sounds and string instruments that the program plays and
 * draws. The tCXProfiles constructor fills the list and owns its profiles, while public pointers
 * such as StringInstrument refer into that list. Settings come in as 10-byte records, pass through
 * ApplySettings into a profile and leave again through GetSettingsRecord. List-wide setters walk
 * the whole list or just its string profiles, so profiles that differ only in tuning change
 * together. Pitches are shifted by a transposition or an octave offset and then folded back into
 * the MIDI range.
 */
#include "music/profiles.h"

#include <algorithm>
#include <cmath>

#include "music/midiservices.h"
#include "music/notes.h"
#include "music/tonenaming.h"
#include "platform/format.h"

namespace {

// Indexed directly by tSoundProfile, so the order must match the enumeration. spNone has to stay
// last, because SoundProfileName uses it as the upper bound.
constexpr const char* kSoundProfileNames[] = {
    "spPiano", "spGuitar", "spBass", "spViolin", "spCello", "spMandolin", "spBanjo",
    "spCustomString", "spChords", "spMetronome", "spMetronomeBeat", "spClap", "spClapSustained", "spNone"};

// Indexed by tStringScheme in the same way, with stNone last as the bound for StringSchemeName.
constexpr const char* kStringSchemeNames[] = {
    "stGuitar6Str", "stGuitar6StrDropD", "stGuitar7Str", "stGuitar7StrDropA", "stBass4Str",
    "stBass5Str", "stBass5StrJazz", "stBass6Str", "stViolin", "stCello", "stMandolin",
    "stBanjoTenor", "stBanjoPlectrum", "stCustom", "stNone"};

// Rows by scheme, first string first. The seven-string rows lie an octave
// above the six-string ones and the plectrum banjo ends on 52: both as the
// stored tunings have always been.
constexpr int kOpenStrings[13][kMaxStrings] = {
    {40, 45, 50, 55, 59, 64, 0, 0},  {38, 45, 50, 55, 59, 64, 0, 0}, {47, 52, 57, 62, 67, 71, 76, 0},
    {45, 52, 57, 62, 67, 71, 76, 0}, {28, 33, 38, 43, 0, 0, 0, 0},   {23, 28, 33, 38, 43, 0, 0, 0},
    {28, 33, 38, 43, 48, 0, 0, 0},   {23, 28, 33, 38, 43, 48, 0, 0}, {55, 62, 69, 76, 0, 0, 0, 0},
    {36, 43, 50, 57, 0, 0, 0, 0},    {55, 62, 69, 76, 0, 0, 0, 0},   {48, 55, 62, 69, 0, 0, 0, 0},
    {50, 55, 59, 52, 0, 0, 0, 0}};

// Bit n stands for fret n, so bit 0 stays clear: the open string has no fret line.
constexpr tFretSet kAllFrets = 0x1FFFFFEu;   // 1..24
constexpr tFretSet kBowedFrets = (1u << 2) | (1u << 4) | (1u << 5) | (1u << 7);

tCXProfiles* g_profiles = nullptr;

// Reads the low byte first: 0x2C, 0x01 gives 300, and 0xFF, 0xFF gives -1 through the cast. There
// is no bounds check, so the caller must have tested the size.
std::int16_t GetInt16(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void PutInt16(std::span<std::uint8_t> bytes, std::size_t offset, std::int16_t value)
{
    // The detour through the unsigned type makes the shift bring down the plain high byte for
    // negative values too: -1 is stored as 0xFF, 0xFF.
    const auto v = static_cast<std::uint16_t>(value);
    bytes[offset] = static_cast<std::uint8_t>(v & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

PlaybackSettingsRecord ReadPlaybackSettings(std::span<const std::uint8_t> bytes)
{
    PlaybackSettingsRecord record;
    // A short span gives the default record with all five values 0, never a half-read one.
    if (bytes.size() < kPlaybackSettingsRecordSize)
        return record;
    record.Channel = GetInt16(bytes, 0);
    record.Program = GetInt16(bytes, 2);
    record.Velocity = GetInt16(bytes, 4);
    record.Note = GetInt16(bytes, 6);
    record.Bank = GetInt16(bytes, 8);
    return record;
}

void WritePlaybackSettings(const PlaybackSettingsRecord& record, std::span<std::uint8_t> bytes)
{
    // Nothing is written to a span that is too short, so its old contents remain.
    if (bytes.size() < kPlaybackSettingsRecordSize)
        return;
    PutInt16(bytes, 0, record.Channel);
    PutInt16(bytes, 2, record.Program);
    PutInt16(bytes, 4, record.Velocity);
    PutInt16(bytes, 6, record.Note);
    PutInt16(bytes, 8, record.Bank);
}

namespace ProfilesUnit {

std::string SoundProfileName(int id)
{
    // The range test comes before the array access, so an id read from elsewhere may hold any int.
    return (id >= 0 && id <= spNone) ? kSoundProfileNames[id] : "";
}

std::string StringSchemeName(int scheme)
{
    return (scheme >= 0 && scheme <= stNone) ? kStringSchemeNames[scheme] : "";
}

int FoldIntoMidiRange(int pitch)
{
    // Rounds the excess up to whole octaves, so the result is the highest pitch of that class that
    // still fits. For 128 the factor is (1 + 11) / 12 = 1, giving 116; for 140 it is 24 / 12 = 2,
    // also 116; 139 drops one octave to 127.
    if (pitch > 127)
        return pitch - 12 * ((pitch - 127 + 11) / 12);
    // The mirror image below zero: -1 rises one octave to 11, -12 rises to 0, and -13 needs two
    // octaves and also ends on 11.
    if (pitch < 0)
        return pitch + 12 * ((-pitch + 11) / 12);
    return pitch;
}

// Hands out a reference to a single static string, so assigning to the result changes the format
// for all later display names. A replacement has to keep one %d, which GetDisplayName fills with
// the string count.
std::string& StringCountFormat()
{
    static std::string format = "x%d string";
    return format;
}

tCXProfiles* Profiles() { return g_profiles; }
void SetProfiles(tCXProfiles* profiles) { g_profiles = profiles; }

}  // namespace ProfilesUnit

// --- tCXProfile ---

tCXProfile::tCXProfile(tSoundProfile id)
{
    SetSoundProfile(id);
}

tCXProfile::tCXProfile(tSoundProfile id, const PlaybackSettingsRecord& record)
{
    // During construction virtual calls stay at this class's level, so these calls run the
    // tCXProfile versions even for a string profile. Derived constructors therefore repeat the
    // ones they override.
    SetSoundProfile(id);
    UpdateName();
    ApplySettings(record);
}

void tCXProfile::ApplySettings(const PlaybackSettingsRecord& record)
{
    Channel = record.Channel;
    Program = record.Program;
    Velocity = record.Velocity;
    Note = record.Note;
    Bank = record.Bank;
}

void tCXProfile::SetSoundProfile(tSoundProfile id) { SoundProfile = id; }

void tCXProfile::UpdateName() { Name = "x" + ProfilesUnit::SoundProfileName(SoundProfile); }

void tCXProfile::Assign(const tCXProfile& source)
{
    Channel = source.Channel;
    Program = source.Program;
    Velocity = source.Velocity;
    Note = source.Note;
    SoundProfile = source.SoundProfile;
    Name = source.Name;
    Transposition = source.Transposition;
}

// The fold can move a pitch by an octave, so ToWritten does not undo this near the ends of the
// range. With Transposition 2, 60 gives 62 and returns to 60, but 126 becomes 128, folds to 116
// and returns as 114.
int tCXProfile::ToSounding(int pitch) const { return ProfilesUnit::FoldIntoMidiRange(pitch + Transposition); }

int tCXProfile::ToWritten(int pitch) const { return ProfilesUnit::FoldIntoMidiRange(pitch - Transposition); }

// Works on the equal-tempered scale, where twelve semitones double the frequency: with
// Transposition 12, 440 Hz becomes 220 Hz. Unlike the pitch versions, the result is not folded.
float tCXProfile::FrequencyToWritten(float frequency) const
{
    if (Transposition == 0)
        return frequency;
    return static_cast<float>(frequency * std::pow(2.0, -Transposition / 12.0));
}

bool tCXProfile::IsRhythmSound() const
{
    return SoundProfile == spMetronome || SoundProfile == spMetronomeBeat || SoundProfile == spClap;
}

// With Velocity 95 an accent of 2 gives 115, while 4 would give 135 and is held at 127. The lower
// limit of 10 keeps the result from reaching 0, which MIDI treats as a note-off.
int tCXProfile::NoteVelocity(int accent) const { return std::clamp(accent * 10 + Velocity, 10, 127); }

// Only Channel and Program are passed on; Bank plays no part here and is used by ListPrograms.
void tCXProfile::SendProgramChange() const
{
    if (auto* output = MidiServices::SelectedPitchOutput())
        output->ProgramChange(Channel, Program);
}

void tCXProfile::ListPrograms(std::vector<std::string>& names) const
{
    if (auto* output = MidiServices::SelectedPitchOutput())
        output->ListPrograms(Bank, names);
}

PlaybackSettingsRecord tCXProfile::GetSettingsRecord() const { return {Channel, Program, Velocity, Note, Bank}; }

// --- tCXStringProfile ---

tCXStringProfile::tCXStringProfile(tSoundProfile id, const PlaybackSettingsRecord& record, tStringScheme scheme,
                                   bool dotInlays, bool leftHanded)
    : tCXProfile(id, record)
{
    // The base constructor ran before this class's overrides were in place.
    SetSoundProfile(id);
    SetStringScheme(scheme);
    // Must follow SetSoundProfile, because the test for a bowed instrument reads SoundProfile.
    SetShowDotInlays(dotInlays);
    LeftHanded = leftHanded;
    // Runs again to fill SchemeName, which needs the scheme set above; the base constructor could
    // only set Name.
    UpdateName();
}

// Does not call UpdateName, so Name and SchemeName stay empty until something sets them.
tCXStringProfile::tCXStringProfile(tSoundProfile id, tStringScheme scheme, bool dotInlays, bool leftHanded)
    : tCXProfile(id)
{
    SetSoundProfile(id);
    SetStringScheme(scheme);
    SetShowDotInlays(dotInlays);
    LeftHanded = leftHanded;
}

void tCXStringProfile::SetSoundProfile(tSoundProfile id) { SoundProfile = id; }

void tCXStringProfile::UpdateName()
{
    tCXProfile::UpdateName();
    SchemeName = ProfilesUnit::StringSchemeName(StringScheme);
}

void tCXStringProfile::Assign(const tCXProfile& source)
{
    // Goes first because it copies SoundProfile, which SetShowDotInlays below uses to decide
    // whether dots are allowed.
    tCXProfile::Assign(source);
    // A source that is no string profile has no hand, inlays or scheme to give, so those fields
    // keep their values.
    const auto* other = dynamic_cast<const tCXStringProfile*>(&source);
    if (!other)
        return;
    LeftHanded = other->LeftHanded;
    SetShowDotInlays(other->ShowDotInlays);
    SetStringScheme(other->StringScheme);
}

void tCXStringProfile::SetShowDotInlays(bool flag) { ShowDotInlays = flag && !IsBowedInstrument(); }

void tCXStringProfile::SetStringScheme(tStringScheme scheme) { StringScheme = scheme; }

// Must agree with the rows of kOpenStrings: GetDisplayName reads this many entries, and a count
// too high would show the padding zeros as strings. stCustom and stNone have no row and give 0.
int tCXStringProfile::StringCount() const
{
    switch (StringScheme) {
    case stGuitar6Str: case stGuitar6StrDropD: case stBass6Str: return 6;
    case stGuitar7Str: case stGuitar7StrDropA: return 7;
    case stBass4Str: case stViolin: case stCello: case stMandolin: case stBanjoTenor: case stBanjoPlectrum: return 4;
    case stBass5Str: case stBass5StrJazz: return 5;
    default: return 0;
    }
}

int tCXStringProfile::OpenString(int i) const
{
    // The table ends with stBanjoPlectrum, so later schemes must be turned away before indexing.
    // Entries past an instrument's last string are 0 in the table itself.
    if (StringScheme > stBanjoPlectrum || i < 0 || i >= kMaxStrings)
        return 0;
    return kOpenStrings[StringScheme][i];
}

int tCXStringProfile::OctaveTransposition() const
{
    return (SoundProfile == spGuitar || SoundProfile == spBass) ? -12 : 0;
}

std::string tCXStringProfile::GetDisplayName() const
{
    std::string text = Name;
    // The comparison relies on the guitar and bass schemes standing first in the enumeration.
    // Those kinds have several string counts and need the number to tell them apart: the first
    // guitar starts as "xspGuitar x6 string (stGuitar6Str - ", before the open strings are added.
    if (StringScheme <= stBass6Str)
        text += " " + SafeFormat(ProfilesUnit::StringCountFormat(), {StringCount()});
    text += " (" + SchemeName + " - ";
    for (int i = 0; i < StringCount(); ++i) {
        const int pitch = OpenString(i);
        text += ToneNaming().GetLetterToneName(pitch, IsWhiteKey(pitch) ? atNoAccidental : atSharp);
    }
    return text + ")";
}

int tCXStringProfile::GuitarInlayKind(int fret)
{
    // The pattern repeats each octave: fret 15 reduces to 3 and gets one dot, fret 24 to 0 and
    // gets two. Fret 0 also gives 2.
    const int r = PosMod(fret, 12);
    if (r == 0)
        return 2;
    return (r == 3 || r == 5 || r == 7 || r == 9) ? 1 : 0;
}

int tCXStringProfile::InlayKind(int fret) const
{
    switch (SoundProfile) {
    case spGuitar: case spBass: case spCustomString: return GuitarInlayKind(fret);
    case spMandolin: case spBanjo: {
        const int r = PosMod(fret, 12);
        if (r == 0)
            return 2;
        // Differs from the guitar rule in one place, marking 10 instead of 9: fret 22 has a dot
        // here, while fret 21 has none.
        return (r == 3 || r == 5 || r == 7 || r == 10) ? 1 : 0;
    }
    default: return 0;
    }
}

// Uses just the instrument's octave offset, not Transposition: a guitar's sounding 40 is written
// as 52. Near the top the fold breaks the round trip, as 120 becomes 132, folds back to 120 and
// then converts to sounding 108.
int tCXStringProfile::SoundingToWritten(int pitch) const
{
    return ProfilesUnit::FoldIntoMidiRange(pitch - OctaveTransposition());
}

int tCXStringProfile::WrittenToSounding(int pitch) const
{
    return ProfilesUnit::FoldIntoMidiRange(pitch + OctaveTransposition());
}

tFretSet tCXStringProfile::DrawnFrets() const { return IsBowedInstrument() ? kBowedFrets : kAllFrets; }

// --- tCXCustomStringProfile ---

tCXCustomStringProfile::tCXCustomStringProfile()
    : tCXStringProfile(spCustomString, stCustom, true, false)
{
    CustomShowFrets = true;
    DrawnFretSet = kAllFrets;
    CustomTransposition = -12;
    ShowStringTuning = true;
    CustomStringCount = 6;
    m_openStrings = {40, 45, 50, 55, 59, 64, 0, 0};
}

tCXCustomStringProfile::tCXCustomStringProfile(const PlaybackSettingsRecord& record, bool leftHanded,
                                               bool dotInlays, bool showFrets, bool showStringTuning,
                                               int octaveTransposition,
                                               const std::array<int, kMaxStrings>& openStrings)
    : tCXStringProfile(spCustomString, record, stCustom, dotInlays, leftHanded)
{
    SetShowDotInlays(dotInlays);
    CustomShowFrets = showFrets;
    ShowStringTuning = showStringTuning;
    DrawnFretSet = kAllFrets;
    CustomTransposition = octaveTransposition;
    InitOpenStrings(openStrings);
}

void tCXCustomStringProfile::SetSoundProfile(tSoundProfile) { SoundProfile = spCustomString; }

void tCXCustomStringProfile::SetShowDotInlays(bool flag) { ShowDotInlays = flag; }

void tCXCustomStringProfile::InitOpenStrings(const std::array<int, kMaxStrings>& openStrings)
{
    CustomStringCount = 0;
    for (int i = 0; i < kMaxStrings; ++i) {
        m_openStrings[i] = openStrings[i];
        // All eight strings count: the custom instrument allows eight.
        if (openStrings[i] > 0 && CustomStringCount == i)
            ++CustomStringCount;
    }
}

int tCXCustomStringProfile::OpenString(int i) const
{
    return (i >= 0 && i < kMaxStrings) ? m_openStrings[i] : 0;
}

void tCXCustomStringProfile::SetOpenString(int i, std::uint8_t pitch)
{
    if (i >= 0 && i < kMaxStrings)
        m_openStrings[i] = pitch;
}

// Going from six strings to eight copies the sixth pitch, for example 64, into slots 6 and 7;
// going from six to four zeroes slots 4 to 7. Starting from no strings there is no pitch to copy,
// so the new ones are 0.
void tCXCustomStringProfile::SetStringCount(int n)
{
    n = std::clamp(n, 0, kMaxStrings);
    const int current = std::clamp(CustomStringCount, 0, kMaxStrings);
    const int last = current > 0 ? m_openStrings[current - 1] : 0;
    for (int i = current; i < n; ++i)
        m_openStrings[i] = last;
    for (int i = n; i < kMaxStrings; ++i)
        m_openStrings[i] = 0;
    CustomStringCount = n;
}

void tCXCustomStringProfile::Assign(const tCXProfile& source)
{
    tCXStringProfile::Assign(source);
    const auto* other = dynamic_cast<const tCXStringProfile*>(&source);
    if (!other)
        return;
    // The count has to be set before the pitches are copied, since the loop below runs to this
    // profile's own StringCount. It also clears the slots that the source does not use.
    SetStringCount(other->StringCount());
    CustomTransposition = other->OctaveTransposition();
    if (const auto* custom = dynamic_cast<const tCXCustomStringProfile*>(other)) {
        CustomShowFrets = custom->CustomShowFrets;
        ShowStringTuning = custom->ShowStringTuning;
    } else {
        CustomShowFrets = other->ShowFrets;
        ShowStringTuning = other->ShowsStringTuning();
    }
    for (int i = 0; i < StringCount(); ++i)
        SetOpenString(i, static_cast<std::uint8_t>(other->OpenString(i)));
}

// --- tCXProfiles ---

tCXProfiles::tCXProfiles()
{
    // The list is still empty, so these two calls only set the flags that are handed to the string
    // profiles further down.
    SetLeftHanded(false);
    SetShowDotInlays(true);

    const PlaybackSettingsRecord piano{0, 0, 95, 60, 0};
    PianoProfile = Add(std::make_unique<tCXProfile>(spPiano, piano));
    PlaybackProfile = PianoProfile;
    ChordsProfile = Add(std::make_unique<tCXProfile>(spChords, piano));
    MetronomeProfile = Add(std::make_unique<tCXProfile>(spMetronome, PlaybackSettingsRecord{9, 0, 110, 37, 128}));
    MetronomeBeatProfile =
        Add(std::make_unique<tCXProfile>(spMetronomeBeat, PlaybackSettingsRecord{9, 0, 125, 56, 128}));
    ClapProfile = Add(std::make_unique<tCXProfile>(spClap, PlaybackSettingsRecord{9, 0, 110, 39, 128}));
    SustainedClapProfile =
        Add(std::make_unique<tCXProfile>(spClapSustained, PlaybackSettingsRecord{8, 0, 110, 60, 0}));

    struct StringEntry {
        tSoundProfile id;
        tStringScheme scheme;
        std::int16_t program;
    };
    static constexpr StringEntry kStrings[] = {
        {spGuitar, stGuitar6Str, 24},   {spGuitar, stGuitar6StrDropD, 24}, {spGuitar, stGuitar7Str, 24},
        {spGuitar, stGuitar7StrDropA, 24}, {spBass, stBass4Str, 33},    {spBass, stBass5Str, 33},
        {spBass, stBass5StrJazz, 33},   {spBass, stBass6Str, 33},        {spViolin, stViolin, 40},
        {spCello, stCello, 42},         {spMandolin, stMandolin, 105},   {spBanjo, stBanjoTenor, 105},
        {spBanjo, stBanjoPlectrum, 105}};
    for (const auto& entry : kStrings) {
        const PlaybackSettingsRecord record{1, entry.program, 95, 60, 0};
        auto* profile = static_cast<tCXStringProfile*>(Add(std::make_unique<tCXStringProfile>(
            entry.id, record, entry.scheme, ShowDotInlays && entry.id != spViolin, LeftHanded)));
        // The six-string guitar in standard tuning becomes the initial string instrument.
        if (entry.scheme == stGuitar6Str)
            StringInstrument = profile;
    }

    CustomStringInstrument = static_cast<tCXCustomStringProfile*>(Add(std::make_unique<tCXCustomStringProfile>(
        PlaybackSettingsRecord{1, 24, 95, 60, 0}, LeftHanded, ShowDotInlays, true, true, -12,
        std::array<int, kMaxStrings>{40, 45, 50, 55, 59, 64, 0, 0})));
    SetTranspose(0);
}

tCXProfile* tCXProfiles::Add(std::unique_ptr<tCXProfile> profile)
{
    // The vector holds pointers, so its growth does not move the profiles, and the raw pointers
    // returned earlier stay valid.
    m_items.push_back(std::move(profile));
    return m_items.back().get();
}

std::vector<tCXStringProfile*> tCXProfiles::StringProfiles() const
{
    std::vector<tCXStringProfile*> list;
    for (const auto& item : m_items)
        if (auto* profile = dynamic_cast<tCXStringProfile*>(item.get()))
            list.push_back(profile);
    return list;
}

tCXProfile* tCXProfiles::GetProfile(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

tCXProfile* tCXProfiles::ProfileForRole(int role) const
{
    switch (role) {
    case 1: return PianoProfile;
    case 2: return StringInstrument;
    case 3: return GetAlternativeProfile();
    default: return PlaybackProfile;
    }
}

tCXProfile* tCXProfiles::GetAlternativeProfile() const
{
    return EvaluateNoteLength ? SustainedClapProfile : ClapProfile;
}

void tCXProfiles::SetTranspose(int t)
{
    // Rhythm sounds are left out because their Note selects a sound rather than a pitch, and
    // shifting it would pick another one. The sustained clap is not among them and is transposed.
    for (const auto& item : m_items)
        if (!item->IsRhythmSound())
            item->Transposition = t;
    Transposition = t;
}

void tCXProfiles::SelectStringInstrument(tStringScheme scheme)
{
    // Cleared first, so a scheme that no profile has leaves no selection and sends nothing.
    // Callers must expect nullptr afterwards.
    StringInstrument = nullptr;
    for (auto* profile : StringProfiles())
        if (profile->StringScheme == scheme) {
            StringInstrument = profile;
            break;
        }
    if (StringInstrument)
        StringInstrument->SendProgramChange();
}

void tCXProfiles::SetSchemeName(tStringScheme scheme, const std::string& text)
{
    for (auto* profile : StringProfiles())
        if (profile->StringScheme == scheme)
            profile->SchemeName = text;
}

// Reaches every profile of that sound, so all four guitars take the same name and differ only by
// scheme name and string count.
void tCXProfiles::SetProfileName(tSoundProfile id, const std::string& text)
{
    for (const auto& item : m_items)
        if (item->SoundProfile == id)
            item->Name = text;
}

void tCXProfiles::SetStringSettings(const PlaybackSettingsRecord& record)
{
    SetStringPlayback(record.Channel, record.Program, record.Velocity, record.Bank);
}

void tCXProfiles::SetStringPlayback(int channel, int program, int velocity, int bank)
{
    for (auto* profile : StringProfiles()) {
        profile->Channel = static_cast<std::int16_t>(channel);
        profile->Velocity = static_cast<std::int16_t>(velocity);
        profile->Bank = static_cast<std::int16_t>(bank);
        // With a guitar selected, a new program goes to the four guitars while the basses keep
        // theirs. Without a selected instrument no program changes, though channel, velocity and
        // bank still do.
        if (StringInstrument && profile->SoundProfile == StringInstrument->SoundProfile)
            profile->Program = static_cast<std::int16_t>(program);
    }
}

int tCXProfiles::FirstFreeChannel() const
{
    std::uint32_t used = 0;
    // The range test also keeps the shift below valid. The built-in settings use channels 0, 1, 8
    // and 9, which makes the mask 0x303 and the result 2.
    for (const auto& item : m_items)
        if (item->Channel >= 0 && item->Channel <= 15)
            used |= 1u << item->Channel;
    for (int channel = 0; channel < 16; ++channel)
        if (!(used & (1u << channel)))
            return channel;
    return 0;
}

void tCXProfiles::SetLeftHanded(bool flag)
{
    LeftHanded = flag;
    for (auto* profile : StringProfiles())
        profile->LeftHanded = flag;
}

void tCXProfiles::SetShowDotInlays(bool flag)
{
    ShowDotInlays = flag;
    // Each profile decides for itself: violin and cello stay without dots, and the custom
    // instrument stores the flag as given.
    for (auto* profile : StringProfiles())
        profile->SetShowDotInlays(flag);
}
