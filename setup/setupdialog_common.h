#pragma once

// The five small dialogs through which the option pages, the configuration
// wizard and the user editor edit one block of a setup. Each takes the block
// by reference and rewrites it only on OK (true). The Qt side implements the
// interface (setup/ui/setupdialog_common.h); tests script it. Main thread.

#include <cstdint>
#include <string>

#include "setups/setuprecords.h"
#include "music/builtintones.h"

class tPlayType;
class tToneDefinitionList;

class ISetupDialogs {
public:
    virtual ~ISetupDialogs() = default;

    // Range: lowest and highest MIDI note. kind 1 piano, 2 guitar, other the
    // staff; minSpan the smallest distance in semitones.
    virtual bool EditPitchRange(std::uint8_t& low, std::uint8_t& high, const std::string& caption, int kind,
                                int minSpan) = 0;
    // The 17-byte window option block of one exercise with its masks and capability word.
    virtual bool EditPermissions(tWindowOptionBlock& block, std::uint32_t forcedOn, std::uint32_t disabled,
                                 std::uint32_t extra, std::uint16_t capabilities) = 0;
    virtual bool EditKeysAndRoots(tRootKeyBlock& block, int exercise, bool keysEnabled, bool rootTonesEnabled,
                                  bool rootMovementShown) = 0;
    // The chord symbols of one progression (the name is never touched).
    virtual bool EditProgression(tChordDefinition& definition) = 0;
    // One tone structure. chords: the chord list of the caller's working
    // copy, read for inversions (kind 4). scaleMode: the melody page's mode
    // (0..6), shown and written back only when not null.
    virtual bool EditStructure(tChordDefinition& definition, int kind, int inputKind, const tPlayType& playType,
                               bool nameEditable, const tToneDefinitionList* chords, int* scaleMode) = 0;
};
