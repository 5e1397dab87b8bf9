// Building and laying out a four-voice song of 500 notes: once with the
// automatic layout switched off while the notes go in (the bulk path every
// song loader and editor operation takes), once note by note with layout on.
// The ratio of the two shows what switching the layout off saves.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "music/voices.h"

namespace {

constexpr int kVoices = 4;
constexpr int kNotesPerVoice = 125;

struct SongFixture {
    SongFixture()
    {
        ts.SetPreset(4);   // 4/4
        system.AddGrandStaff();
        system.AddStave(kClefTreble, false);
        system.AddStave(kClefBass, false);
        for (int v = 0; v < kVoices; ++v) {
            auto voice = std::make_unique<tCXStaffVoice>(true, 0, true, false, "");
            voice->SetStaves(&system);
            voice->SetTimeSignature(&ts);
            voice->SetStaffIndex(v);
            voice->SwingMode = v == 3 ? 1 : 0;
            voices.push_back(std::move(voice));
        }
    }

    void AddNotes(tCXStaffVoice& voice, int v) const
    {
        // Eighths, sixteenths, quarters and rests in a fixed pattern.
        static constexpr int kValues[] = {3, 3, 2, 2, 3, 4, 3, 3, 5, 2, 2, 2, 2, 4};
        for (int i = 0; i < kNotesPerVoice; ++i) {
            const bool rest = i % 11 == 5;
            auto note = std::make_unique<tCXNoteEx>(rest ? -1 : 40 + (i * 7 + v * 5) % 40, atNoAccidental, -1, 7);
            note->SetNoteValue(kValues[(i + v) % 14], 0, rest);
            voice.AddNote(std::move(note));
        }
    }

    tTimeSignature ts;
    tSystem system;
    std::vector<std::unique_ptr<tCXStaffVoice>> voices;
};

void BM_BuildWithLayoutOff(benchmark::State& state)
{
    for (auto _ : state) {
        SongFixture song;
        for (int v = 0; v < kVoices; ++v) {
            tCXStaffVoice& voice = *song.voices[static_cast<std::size_t>(v)];
            {
                tLayoutSuspender suspend(voice);
                song.AddNotes(voice, v);
            }
            voice.MapToStaves(song.system);
        }
        benchmark::DoNotOptimize(song.voices.back()->LastNote()->StartTicks);
    }
    state.SetItemsProcessed(state.iterations() * kVoices * kNotesPerVoice);
}
BENCHMARK(BM_BuildWithLayoutOff);

void BM_BuildNoteByNote(benchmark::State& state)
{
    for (auto _ : state) {
        SongFixture song;
        for (int v = 0; v < kVoices; ++v) {
            tCXStaffVoice& voice = *song.voices[static_cast<std::size_t>(v)];
            song.AddNotes(voice, v);
            voice.MapToStaves(song.system);
        }
        benchmark::DoNotOptimize(song.voices.back()->LastNote()->StartTicks);
    }
    state.SetItemsProcessed(state.iterations() * kVoices * kNotesPerVoice);
}
BENCHMARK(BM_BuildNoteByNote);

}  // namespace

BENCHMARK_MAIN();
