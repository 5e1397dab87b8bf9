// The staff's cost on the recording canvas (no painting library): the full
// layout plus the rendering of a 64-bar, four-voice score at zoom 100 and
// 300, and the overlays after a two-minute sung take (about 40,000 measured
// pitch items at 3 ms each).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <benchmark/benchmark.h>

#include "instruments/manager.h"
#include "instruments/staffcontrol.h"
#include "music/realtimelists.h"
#include "music/tests/recording_canvas.h"
#include "music/voicelists.h"

namespace {

std::string FontsFolder()
{
    const auto dir = std::filesystem::temp_directory_path() / "cx_staff_bench_fonts";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // folder is handed out. It holds four bytes of text and no glyph data.
    std::ofstream(dir / Truetype::kClassicFontFile) << "font";
    return dir.string() + "/";
}

std::unique_ptr<tCXNoteEx> Note(int pitch, int value)
{
    auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, -1, 7);
    note->SetNoteValue(value, 0, false);
    return note;
}

// Adds a visible voice on the given staff. The list takes ownership, so the returned pointer is
// borrowed and is taken before the move empties the unique_ptr. It is a template because the two
// benchmarks use different list types.
template <class List>
tCXStaffVoice* AddVoice(List& list, int staff)
{
    auto owned = std::make_unique<tCXStaffVoice>(true, "voice");
    tCXStaffVoice* voice = owned.get();
    voice->SetVisible(true);
    voice->SetStaffIndex(staff);
    list.Add(std::move(owned));
    return voice;
}

// Members are destroyed in reverse order, so the staff goes before the manager and canvas it was
// given. The destructor detaches the manager even earlier. Both benchmarks declare their list
// before this object, so the list outlives it too.
struct tBenchStaff {
    tRecordingCanvas canvas;
    tCXStandaloneManager manager;
    tCXStaffControl staff;

    void Attach(tCXVoiceListBase& list, int zoom)
    {
        staff.SetFontsFolder(FontsFolder());
        staff.SetSheetCanvas(&canvas);
        (void)staff.SetMusicFont(1);
        manager.SetVoiceList(&list);
        staff.SetInstrumentManager(&manager);
        staff.SetZoom(zoom);
        staff.SetBounds(0, 0, 1000, 600);
    }
    ~tBenchStaff() { staff.SetInstrumentManager(nullptr); }
};

void LayoutAndRender(benchmark::State& state)
{
    tCXVoiceListStaff list(true, -2);
    list.TimeSignature().SetPreset(4);
    list.System().AddStave(kClefTreble, false);
    list.System().AddStave(kClefTreble, false);
    list.System().AddStave(kClefBass, false);
    list.System().AddStave(kClefBass, false);
    static constexpr int kValues[] = {3, 3, 4, 2, 2, 3, 4, 5};
    for (int v = 0; v < 4; ++v) {
        tCXStaffVoice* voice = AddVoice(list, v);
        // Lives until the end of the loop body, so it spans all the notes added to this voice.
        tLayoutSuspender bulk(*voice);
        int ticks = 0;
        for (int i = 0; ticks < 64 * 3360; ++i) {
            // Each voice starts one place further in the table, so the four rhythms do not line
            // up: voice 0 begins 3, 3, 4 and voice 2 begins 4, 2, 2.
            const int value = kValues[(i + v) % 8];
            // Pitches 64 to 75 go to the two treble staves and 43 to 54 to the two bass staves.
            voice->AddNote(Note(v < 2 ? 64 + i % 12 : 43 + i % 12, value));
            ticks += NoteDef::DurationTableTicks(value, 0);
        }
    }
    tBenchStaff bench;
    bench.Attach(list, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Without this, later passes could reuse the first layout and time the rendering alone.
        // Clearing the canvas stops recorded items piling up from pass to pass.
        bench.staff.InvalidateLayout(0);
        bench.canvas.Clear();
        bench.staff.RenderSheet({0, 0, bench.staff.BitmapWidth(), bench.staff.BitmapHeight()});
        benchmark::DoNotOptimize(bench.canvas.texts.size());
    }
}
// Each Arg reaches the function as state.range(0), the zoom.
BENCHMARK(LayoutAndRender)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

void OverlaysAfterATake(benchmark::State& state)
{
    tCXVoiceListPitch list;
    list.TimeSignature().SetPreset(4);
    list.System().AddStave(kClefTreble, false);
    tCXStaffVoice* voice = AddVoice(list, 0);
    list.SetMainVoice(voice);
    {
        tLayoutSuspender bulk(*voice);
        for (int i = 0; i < 240; ++i)   // two minutes of quarters at 120 bpm
            voice->AddNote(Note(60 + i % 12, 4));
    }
    list.SetTempo(120);
    // 40000 items 3 ms apart span 120 s, the same as 240 quarters of 0.5 s, so the curve covers
    // the whole score.
    for (int i = 0; i < 40000; ++i) {
        auto item = std::make_unique<tPitchItem>();
        item->StartTime = i * 3;
        // The sung pitch rises every 250 items, or 750 ms, while the notes change every 500 ms, so
        // the two drift apart: at 1500 ms the take is at 62 and the note is 63. Cents sweep from
        // -20 to 19.
        item->Pitch = static_cast<std::int16_t>(60 + (i / 250) % 12);
        item->Cents = static_cast<std::int16_t>(i % 40 - 20);
        list.Pitches().Add(std::move(item));
    }
    tBenchStaff bench;
    bench.Attach(list, 100);
    bench.staff.SetShowPitchCurve(true);
    // The layout is done once before the loop, which keeps it out of the overlay times.
    bench.staff.LayoutAll();
    for (auto _ : state) {
        bench.canvas.Clear();
        bench.staff.PaintOverlays();
        benchmark::DoNotOptimize(bench.canvas.lines.size());
    }
}
BENCHMARK(OverlaysAfterATake)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
