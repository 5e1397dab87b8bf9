// The item structure picture: a chord on the keyboard, the neck and the
// staff, and a scale with accidentals on the staff.

#include "setup/ui/itemstructureview.h"
#include "tools/setupshots/shots.h"

namespace {

// Saves four pictures from two tone lists: one chord in kinds 1, 2 and 3 with chord mode on, and
// one scale in kind 3 with it off. Tones packs pairs of numbers into a chord item, without a check
// against the item's capacity, and the values must fit into eight signed bits. WriteItemStructures
// then runs a table of shots, with a fresh picture for each.
tChordItem Tones(std::initializer_list<std::pair<int, int>> tones)
{
    tChordItem chord;
    for (const auto& [p, a] : tones)
        chord.tones[chord.count++] = {static_cast<std::int8_t>(p), static_cast<std::int8_t>(a), 0, 0};
    return chord;
}

bool WriteItemStructures(const std::string& dir)
{
    const tChordItem chord = Tones({{60, 0}, {62, 0}, {64, 0}, {67, 0}, {70, 0}});
    const tChordItem scale = Tones({{60, 0}, {61, -1}, {62, 0}, {63, 0}, {64, 0}, {66, 0}, {67, 0}, {81, 0}});
    bool ok = true;
    const struct {
        const char* name;
        const tChordItem* chord;
        int kind;
        bool chordMode;
    } shots[] = {{"itemstructure_piano", &chord, 1, true}, {"itemstructure_guitar", &chord, 2, true},
                 {"itemstructure_staff", &chord, 3, true}, {"itemstructure_scale", &scale, 3, false}};
    for (const auto& s : shots) {
        tStructurePicture picture;
        picture.SetStructure(*s.chord, s.kind, s.chordMode);
        // Save stands to the left of &&, so one failed picture does not keep the rest from being
        // written.
        ok = SetupShots::Save(picture, dir, s.name) && ok;
    }
    return ok;
}

const SetupShots::Registrar registrar(&WriteItemStructures);

}  // namespace
