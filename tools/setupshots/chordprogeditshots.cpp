// The chord progression editor with five chords.

#include "setup/ui/chordprogeditform.h"
#include "tools/setupshots/shots.h"

namespace {

// Builds a definition of five chords by hand, with count as both next free slot and final length,
// loads it into the editor form and saves one picture of it.
bool WriteProgression(const std::string& dir)
{
    tChordDefinition def;
    def.name = "Turnaround";
    const tToneItem chords[] = {{60, 0, 0, 1}, {69, 0, 0, 2}, {62, 0, 0, 8}, {67, 0, 0, 7}, {63, 1, 0, 1}};
    for (const tToneItem& chord : chords)
        def.chord.tones[def.chord.count++] = chord;
    tAkkProgEdit form;
    form.Prepare(def);
    return SetupShots::Save(form, dir, "chordprogedit");
}

const SetupShots::Registrar registrar(&WriteProgression);

}  // namespace
