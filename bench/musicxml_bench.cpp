// MusicXML import of a generated score of about 2 MB with 20 parts: the XML
// parse alone, and the whole import (parse and conversion); the conversion
// costs the difference.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include <pugixml.hpp>

#include "courses/musicxml.h"
#include "music/voicelists.h"
#include "platform/tempdir.h"

namespace {

// Together these give 1600 measures. With nine note elements in each, the import has 14400 notes
// to convert.
constexpr int kParts = 20;
constexpr int kMeasures = 80;

// Letter and octave cycle separately, so the pattern repeats after 21 steps: step 10 gives F (10 %
// 7 = 3) in octave 4 (3 + 10 % 3). The step must not be negative, or the index would fall before
// the array.
std::string Pitch(int step)
{
    static const char* const kSteps[] = {"C", "D", "E", "F", "G", "A", "B"};
    return std::string("<pitch><step>") + kSteps[step % 7] + "</step><octave>" + std::to_string(3 + step % 3) +
           "</octave></pitch>";
}

// Each measure: an eighth-note run, a triplet, a tied half and a harmony in
// the first part.
std::string MakeScore()
{
    std::string xml = "<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><work><work-title>Bench</work-title>"
                      "</work><part-list>";
    // The ids P1 to P20 written here must match those of the part elements below, which is how
    // MusicXML ties a part to its entry in the list.
    for (int p = 1; p <= kParts; ++p)
        xml += "<score-part id=\"P" + std::to_string(p) + "\"><part-name>Part " + std::to_string(p) +
               "</part-name></score-part>";
    xml += "</part-list>";
    for (int p = 1; p <= kParts; ++p) {
        xml += "<part id=\"P" + std::to_string(p) + "\">";
        for (int m = 1; m <= kMeasures; ++m) {
            xml += "<measure number=\"" + std::to_string(m) + "\">";
            // Divisions of 6 make a quarter note 6 units long, so both the plain eighth (3) and
            // the triplet eighth (2) come out as whole numbers. Only a part's first measure states
            // this; the later ones inherit it.
            if (m == 1)
                xml += "<attributes><divisions>6</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                       "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>"
                       "<direction><sound tempo=\"96\"/></direction>";
            if (p == 1)
                xml += "<harmony><root><root-step>C</root-step></root><kind>dominant</kind></harmony>";
            // The durations fill the 4/4 bar exactly: 4 x 3 for the run, 3 x 2 for the triplet and
            // 6 for the quarter make 24, which is four quarters of 6. Changing one of them means
            // rebalancing the others.
            for (int n = 0; n < 4; ++n)
                xml += "<note>" + Pitch(m + n + p) + "<duration>3</duration><type>eighth</type></note>";
            for (int n = 0; n < 3; ++n)
                xml += "<note>" + Pitch(m + 2 * n) + "<duration>2</duration><type>eighth</type>"
                       "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                       "</time-modification></note>";
            xml += "<note>" + Pitch(m) + "<duration>6</duration><type>quarter</type><tie type=\"start\"/></note>";
            // Has the same pitch as the note before it, as a tie needs, and a duration of 0, so it
            // adds nothing to the 24 units.
            xml += "<note>" + Pitch(m) + "<duration>0</duration><type>quarter</type><tie type=\"stop\"/></note>";
            xml += "</measure>";
        }
        xml += "</part>";
    }
    return xml + "</score-partwise>";
}

const std::string& ScoreText()
{
    // Built on the first call and kept, so both benchmarks work on the same text and generate it
    // once.
    static const std::string text = MakeScore();
    return text;
}

const std::string& ScoreFile()
{
    static const std::string path = [] {
        const std::string file = Paths::PrivateTempDir() + "bench_score.xml";
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before its path is handed out.
        std::ofstream(file, std::ios::binary) << ScoreText();
        return file;
    }();
    return path;
}

void BM_ParseXml(benchmark::State& state)
{
    const std::string& text = ScoreText();
    for (auto _ : state) {
        // A new document for each pass, so its construction and the release of its tree are timed
        // along with the parse.
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(text.data(), text.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseXml)->Unit(benchmark::kMillisecond);

void BM_ImportScore(benchmark::State& state)
{
    // Fetched ahead of the loop, which keeps generating and writing the score out of the timing.
    const std::string& file = ScoreFile();
    for (auto _ : state) {
        // A fresh list for each pass keeps the voices of one import from piling up in the next.
        tCXVoiceListEdit voices(true, 0, false);
        tMusicXMLImporter importer;
        const std::uint8_t code = importer.ImportMusicXmlFile(file, voices);
        // Codes from 2 up count as failure here, while 0 and 1 go on. SkipWithError does not leave
        // the loop by itself, so the break is needed.
        if (code >= 2) {
            state.SkipWithError(importer.Messages.c_str());
            break;
        }
        benchmark::DoNotOptimize(voices.Count());
    }
    state.counters["bytes"] = static_cast<double>(ScoreText().size());
}
BENCHMARK(BM_ImportScore)->Unit(benchmark::kMillisecond);

// One part id repeated: each repeat appends to the same voice. The time per
// repeat stays flat as the count grows (it grew with the voice before).
void BM_ImportRepeatedPart(benchmark::State& state)
{
    const int repeats = static_cast<int>(state.range(0));
    std::string xml = "<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><part-list><score-part id=\"P1\">"
                      "<part-name>Up</part-name></score-part></part-list>";
    for (int i = 0; i < repeats; ++i) {
        xml += "<part id=\"P1\"><measure number=\"1\">";
        // Only the first repeat carries the attributes. With divisions of 1, the duration of 1
        // below is one quarter note.
        if (i == 0)
            xml += "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                   "</attributes>";
        xml += "<note>" + Pitch(i) + "<duration>1</duration><type>quarter</type></note></measure></part>";
    }
    xml += "</score-partwise>";
    // The count is part of the name, so the runs with 1000, 4000 and 16000 repeats each have their
    // own file.
    const std::string file = Paths::PrivateTempDir() + "bench_repeated_" + std::to_string(repeats) + ".xml";
    std::ofstream(file, std::ios::binary) << xml;
    for (auto _ : state) {
        tCXVoiceListEdit voices(true, 0, false);
        tMusicXMLImporter importer;
        if (importer.ImportMusicXmlFile(file, voices) >= 2) {
            state.SkipWithError(importer.Messages.c_str());
            break;
        }
        benchmark::DoNotOptimize(voices.Count());
    }
    // One item is one repeat, so a steady items-per-second rate across the three sizes means a
    // steady cost per repeat.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * repeats);
}
BENCHMARK(BM_ImportRepeatedPart)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
