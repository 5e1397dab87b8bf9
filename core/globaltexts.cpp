/*
 * Holds the display texts the program shares and turns numbers such as scores, notes and repeat
 * counts into words. Table access goes through Tables(), which follows g_current; a
 * ScopedGlobalTexts redirects that pointer and later puts it back. AssignLanguageText replaces the
 * placeholders one text at a time, so the tables can hold a mix of placeholders and real texts
 * until loading ends. Grades and the support page bypass the tables and come from LangText, while
 * instrument and drum names are fixed lists built on first use.
 */
#include "core/globaltexts.h"

#include <algorithm>
#include <span>

#include "platform/format.h"
#include "platform/langtexts.h"

namespace GlobalTexts {

namespace {

// General MIDI melodic programs in the wording of the Roland GS sound set.
constexpr const char* kInstruments[128] = {
    "Piano 1", "Piano 2", "Piano 3", "Honky-tonk", "E.Piano 1", "E.Piano 2", "Harpsichord", "Clav.",
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular-bell", "Santur",
    "Organ 1", "Organ 2", "Organ 3", "Church Org.1", "Reed Organ", "Accordion Fr", "Harmonica", "Bandoneon",
    "Nylon-str.Gt", "Steel-str.Gt", "Jazz Gt.", "Clean Gt.", "Muted Gt.", "Overdrive Gt", "DistortionGt",
    "Gt.Harmonics", "Acoustic Bs.", "Fingered Bs.", "Picked Bs.", "Fretless Bs.", "Slap Bass 1", "Slap Bass 2",
    "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello", "Contrabass", "Tremolo Str", "PizzicatoStr",
    "Harp", "Timpani", "Strings", "Slow Strings", "Syn.Strings1", "Syn.Strings2", "Choir Aahs", "Voice Oohs",
    "SynVox", "OrchestraHit", "Trumpet", "Trombone", "Tuba", "MutedTrumpet", "French Horn", "Brass 1",
    "Synth Brass1", "Synth Brass2", "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe",
    "English Horn", "Bassoon", "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Bottle Blow",
    "Shakuhachi", "Whistle", "Ocarina", "Square Wave", "Saw Wave", "Syn.Calliope", "Chiffer Lead", "Charang",
    "Solo Vox", "5th Saw Wave", "Bass & Lead", "Fantasia", "Warm Pad", "Polysynth", "Space Voice",
    "Bowed Glass", "Metal Pad", "Halo Pad", "Sweep Pad", "Ice Rain", "Soundtrack", "Crystal", "Atmosphere",
    "Brightness", "Goblin", "Echo Drops", "Star Theme", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba",
    "Bagpipe", "Fiddle", "Shanai", "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko",
    "Melo. Tom 1", "Synth Drum", "Reverse Cym.", "Gt.FretNoise", "Breath Noise", "Seashore", "Bird",
    "Telephone 1", "Helicopter", "Applause", "Gun Shot",
};

// Roland GS standard drum kit, notes 27..87; note 84 has no name here.
constexpr int kFirstDrum = 27;
// Note n sits at index n - 27: index 9, Kick Drum 1, is note 36. Inserting or dropping an entry
// shifts the notes after it.
constexpr const char* kDrums[] = {
    "High Q", "Slap", "Scratch Push", "Scratch Pull", "Sticks", "Square Click", "Metronome Click",
    "Metronome Bell", "Kick Drum 2", "Kick Drum 1", "Side Stick", "Snare Drum 1", "Hand Clap", "Snare Drum 2",
    "Low Tom 2", "Closed Hi-hat", "Low Tom 1", "Pedal Hi-hat", "Mid Tom 2", "Open Hi-hat", "Mid Tom 1",
    "High Tom 2", "Crash Cymbal 1", "High Tom 1", "Ride Cymbal 1", "Chinese Cymbal", "Ride Bell", "Tambourine",
    "Splash Cymbal", "Cowbell", "Crash Cymbal 2", "Vibra-slap", "Ride Cymbal 2", "High Bongo", "Low Bongo",
    "Mute High Conga", "Open High Conga", "Low Conga", "High Timbale", "Low Timbale", "High Agogo", "Low Agogo",
    "Cabasa", "Maracas", "Short Hi Whistle", "Long Low Whistle", "Short Guiro", "Long Guiro", "Claves",
    "High Wood Block", "Low Wood Block", "Mute Cuica", "Open Cuica", "Mute Triangle", "Open Triangle", "Shaker",
    "Jingle Bell", "", "Castanets", "Mute Surdo", "Open Surdo",
};
// 61 entries for notes 27 to 87; a miscount stops the build instead of shifting names unnoticed.
static_assert(std::size(kDrums) == 87 - kFirstDrum + 1);

// InstrumentName and PercussionName return references, so their out-of-range result must be an
// object that outlives the call.
const std::string kNoText;

// kInstruments has its bound written out, so a list one name short would still compile and hand a
// null pointer to the string concatenation here.
std::array<std::string, 128> MakeInstrumentNames()
{
    std::array<std::string, 128> names;
    for (int i = 0; i < 128; ++i)
        names[static_cast<std::size_t>(i)] = std::to_string(i) + " - " + kInstruments[i];
    return names;
}

// Slots outside the drum range keep their default empty string, so PercussionName needs only the
// 0..127 check.
std::array<std::string, 128> MakePercussionNames()
{
    std::array<std::string, 128> names;
    for (std::size_t i = 0; i < std::size(kDrums); ++i)
        names[kFirstDrum + i] = kDrums[i];
    return names;
}

// Copies without a bounds check: a list longer than the table would write past its end, and a
// shorter one leaves the remaining entries as they were.
template <std::size_t N>
void Fill(std::array<std::string, N>& table, std::initializer_list<const char*> texts)
{
    std::copy(texts.begin(), texts.end(), table.begin());
}

// A run of language texts that fills consecutive table entries.
struct Range {
    // Number of the text that lands in entry 0; the table's size sets where the run ends.
    int first;
    // A view, not a copy: assigning through it changes the table itself.
    std::span<std::string> table;
    const char* suffix;
};

tGlobalTextTables g_process;
tGlobalTextTables* g_current = &g_process;

}   // namespace

// IntervalNames, TxtTable4381 and TxtTable5648 get no placeholders and stay empty until their
// language texts arrive.
tGlobalTextTables::tGlobalTextTables()
{
    ExerciseNames[0] = "Mixed";
    for (std::size_t i = 1; i < ExerciseNames.size(); ++i)
        ExerciseNames[i] = "x" + std::to_string(i);
    Fill(RepeatLimitTexts, {"xNo limit", "xOnce", "x2 times", "%d times"});
    Fill(ReferenceSongTitles,
         {"xSame tone repeated", "Jaws", "Happy Birthday to You", "Greensleeves", "Oh, when the Saints",
          "Amazing Grace", "Simpsons", "Twinkle Twinkle Little Star", "In My Life",
          "My Bonnie Lies over the Ocean", "Somewhere (West side story)", "Take on Me",
          "Somewhere over the Rainbow (Wizard of Oz)"});
    Fill(TxtTable531, {"x1st octave", "x2nd octave", "x3rd octave", "x4th octave"});
    Fill(TxtTable525, {"x3 tone chords", "x4 tone chords", "x5 or more tone chords"});
    Fill(TxtTable515, {"xIntervals", "xChords", "xScales"});
    Fill(TxtTable520, {"xNew custom interval...", "xNew custom chord...", "xNew custom scale..."});
    Fill(TxtTable366, {"xRoot position", "xClosed voicing", "xOpen voicing"});
    Fill(TxtTable362, {"xAll chords in root position", "xLast chord in root position", "xClosed voicing"});
    Fill(TxtTable1770, {"xRandom", "xCyclic CW", "xCyclic CCW"});
    Fill(TxtTable1775, {"xAll Tones", "xScale tones", "xStep 1-4-5", "xDiatonic interval", "xRoot of key"});
    Fill(MidiEventColumnNames, {"", "xChannel", "xType", "xValue"});
    Fill(MidiEventKindNames, {"xTone", "xController", "xProgram"});
    CloudInfoPage = "https://www.cantorix.example/cloud/";
}

tGlobalTextTables& Tables()
{
    return *g_current;
}

// Scopes can nest as long as they end in reverse order, since each one restores the pointer it
// found.
ScopedGlobalTexts::ScopedGlobalTexts()
    : m_tables(std::make_unique<tGlobalTextTables>()), m_previous(g_current)
{
    g_current = m_tables.get();
}

ScopedGlobalTexts::~ScopedGlobalTexts()
{
    // Runs before m_tables is destroyed, so g_current does not keep pointing at freed tables.
    // References taken from Tables() inside the scope must not be used after it.
    g_current = m_previous;
}

bool AssignLanguageText(int number, std::string_view text)
{
    tGlobalTextTables& t = Tables();
    switch (number) {
    case LangTexts::kTxtExerciseMixed:
        t.ExerciseNames[0] = text;
        return true;
    case 5184:
    case 5185:
        t.RepeatLimitTexts[static_cast<std::size_t>(number - 5184)] = text;
        return true;
    case 5186:
        // The text is a format from a user-editable file: the safe formatter
        // copies a bad specifier instead of crashing.
        t.RepeatLimitTexts[2] = SafeFormat(text, {2});
        // One text serves two entries: "%d times" becomes "2 times" in entry 2, while entry 3
        // keeps the raw format for RepeatLimitText.
        t.RepeatLimitTexts[3] = text;
        return true;
    default:
        break;
    }
    // These 39 numbers fill the 39 entries backwards: 5686 goes to entry 0 and 5648 to entry 38.
    if (number >= 5648 && number <= 5686) {
        t.TxtTable5648[static_cast<std::size_t>(5686 - number)] = text;
        return true;
    }
    // Built on each call because the spans must refer to the tables that are current now. The
    // first match wins, so the runs must not overlap: TxtTable515 covers 515..517 and would take
    // over text 520 if it grew beyond five entries.
    const Range ranges[] = {
        {531, t.TxtTable531, ""},    {525, t.TxtTable525, ""},    {515, t.TxtTable515, ""},
        {520, t.TxtTable520, "..."}, {366, t.TxtTable366, ""},    {362, t.TxtTable362, ""},
        {1770, t.TxtTable1770, ""},  {1775, t.TxtTable1775, ""},  {3200, t.ReferenceSongTitles, ""},
        {4381, t.TxtTable4381, ""},  {3171, t.IntervalNames, ""},
    };
    for (const Range& r : ranges) {
        // Signed, because a number below the run gives a negative index that the test must reject.
        // Text 3173 gives 2 in the run that starts at 3171.
        const int index = number - r.first;
        if (index >= 0 && index < static_cast<int>(r.table.size())) {
            r.table[static_cast<std::size_t>(index)] = std::string(text) + r.suffix;
            return true;
        }
    }
    return false;
}

const std::string& InstrumentName(int program)
{
    // Built once, on the first call, so the returned references stay valid until the program
    // exits.
    static const std::array<std::string, 128> names = MakeInstrumentNames();
    return program >= 0 && program < 128 ? names[static_cast<std::size_t>(program)] : kNoText;
}

const std::string& PercussionName(int note)
{
    static const std::array<std::string, 128> names = MakePercussionNames();
    return note >= 0 && note < 128 ? names[static_cast<std::size_t>(note)] : kNoText;
}

const std::string& SupportPage()
{
    return LangText(LangTexts::kTxtSupportAddress);
}

std::string SignedNumberText(int value)
{
    return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

// The pass mark is tested before the bands, so a score of 75 gives grade text 253 with a pass mark
// of 70 but 255 with one of 80.
std::string ScoreToGradeText(int score, int passMark)
{
    static const std::string kOutOfRange = "Its you lucky day punk!";
    int grade;
    if (score < passMark)
        grade = 255;
    else if (score < 0 || score > 100)
        return kOutOfRange;
    else if (score < 70)
        grade = 254;
    else if (score < 80)
        grade = 253;
    else if (score < 90)
        grade = 252;
    else if (score < 100)
        grade = 251;
    else
        grade = 250;
    return LangText(grade);
}

std::string RepeatLimitText(int n)
{
    const auto& texts = Tables().RepeatLimitTexts;
    // Other counts, negative ones included, go through the format in entry 3: 5 with "%d times"
    // gives "5 times".
    if (n >= 0 && n <= 2)
        return texts[static_cast<std::size_t>(n)];
    return SafeFormat(texts[3], {n});
}

}   // namespace GlobalTexts
