// Loading a complete language file into the main forms: reading, the
// assignment of every entry and the refresh of derived texts.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/globaltexts.h"
#include "platform/langtexts.h"
#include "shell/langassign.h"
#include "shell/langloader.h"
#include "shell/tests/fake_langforms.h"

namespace {

using namespace Language;

// The stream is flushed and closed by its destructor on return, so the caller can read the file
// whole.
std::string WriteFullFile()
{
    const std::string path = (std::filesystem::temp_directory_path() / "langload_bench.lan").string();
    std::ofstream out(path, std::ios::binary);
    out << "; every id of the main group\n";
    // Both ends of a range belong to it, hence the <=. An id of 5 would give the line "5=Text
    // number 5".
    for (const tIdRange& range : MainIds())
        for (int id = range.First; id <= range.Last; ++id)
            out << id << "=Text number " << id << "\n";
    return path;
}

void BM_LoadFullLanguageFile(benchmark::State& state)
{
    LangTexts::ScopedLangTexts texts;
    GlobalTexts::ScopedGlobalTexts tables;
    ScopedShellTexts shellTables;
    FakeLangForms forms;
    for (const tLangControlRow& row : MainControlRows())
        forms.Add(row.Form, row.Object);
    for (const char* object : {"Action_DeleteSelfResults", "Action_ViewToolb_Extra"})
        forms.Add("tTalMainCommon", object);
    for (const char* object : {"Menu_AnswerInput", "MenubSpin_AutoReplayDelay", "MenubSpin_AutoNewDelay",
                               "Menub_AutoNewQuestion", "Menub_ReplayQuestion"})
        forms.Add("tCantorixMain", object);
    tSilentLanguageHost host;
    tLanguageAssigner assigner(forms, host);
    const std::string path = WriteFullFile();
    // The file is written before the timed loop. All iterations share one assigner and one set of
    // forms, so from the second on a load assigns to forms that have already been through one.
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadLanguageFile(path, kGroupAll, assigner));
    // The library may call this function several times while it settles on an iteration count;
    // each call writes the file anew and removes it here.
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadFullLanguageFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
