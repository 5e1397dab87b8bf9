// The structure editor: a chord on the piano, the guitar and the staff, an
// inversion choice and the melody page's scale.

#include "music/tonedata.h"
#include "setup/ui/structureeditform.h"
#include "tools/setupshots/shots.h"

namespace {

// Builds chords from plain pitch lists and saves the structure editor in five states, each from a
// new form so that nothing carries over between pictures. Here count doubles as the write index:
// 60, 64, 67, 70 fill tones 0 to 3 and leave count at 4, so a list must fit into tones.
tChordDefinition Chord(std::initializer_list<int> pitches, const char* name)
{
    tChordDefinition def;
    def.name = name;
    for (const int p : pitches)
        def.chord.tones[def.chord.count++] = {static_cast<std::int8_t>(p), 0, 0, 0};
    return def;
}

bool WriteStructureEditor(const std::string& dir)
{
    bool ok = true;
    const tPlayType play;
    const std::pair<int, const char*> inputs[] = {{1, "structureedit_piano"}, {2, "structureedit_guitar"},
                                                  {3, "structureedit_staff"}};
    for (const auto& [input, name] : inputs) {
        tChordEdit form;
        form.Prepare(Chord({60, 64, 67, 70}, "My seventh"), 3, input, play, true, nullptr);
        ok = SetupShots::Save(form, dir, name) && ok;
    }
    {
        tChordDefinitionList chords;
        // The pitches 64, 67, 72 are a C major triad with E at the bottom.
        tChordDefinition inversion = Chord({64, 67, 72}, "");
        inversion.chord.tones[0].code2 = 0;
        inversion.chord.tones[1].code2 = 1;
        tChordEdit form;
        // The list is declared before the form, so it is destroyed after it.
        form.Prepare(inversion, 4, 1, play, true, &chords);
        ok = SetupShots::Save(form, dir, "structureedit_inversion") && ok;
    }
    {
        tChordEdit form;
        form.SetScaleMode(1);
        form.Prepare(Chord({60, 62, 63, 65, 67, 69, 70}, "Dorian"), 6, 3, tPlayType(pcAscending, 0, 0, 2), false, nullptr);
        ok = SetupShots::Save(form, dir, "structureedit_scale") && ok;
    }
    return ok;
}

const SetupShots::Registrar registrar(&WriteStructureEditor);

}  // namespace
