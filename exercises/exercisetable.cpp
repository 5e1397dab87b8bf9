// The classes of the exercise numbers.

#include "exercises/chordprogid.h"
#include "exercises/exbases.h"
#include "exercises/identification.h"
#include "exercises/intervalsam.h"
#include "exercises/intervalsing.h"
#include "exercises/kernel.h"
#include "exercises/melodicdict.h"
#include "exercises/meloimit.h"
#include "exercises/meloread.h"
#include "exercises/rhythmcorrection.h"
#include "exercises/rhythmimitation.h"
#include "exercises/rhythmnotation.h"
#include "exercises/rhythmreading.h"
#include "exercises/selection.h"
#include "music/voicelists.h"

namespace {

// CreateParts runs once the constructor has finished, since virtual calls made from a base
// constructor would not reach the overrides of T. Args are compile-time constructor arguments; the
// entries below pass none, so each class is default-constructed.
template <class T, auto... Args>
std::unique_ptr<tExerciseBaseClass> Make()
{
    auto exercise = std::make_unique<T>(Args...);
    exercise->CreateParts();
    return exercise;
}

}  // namespace

const tExerciseFactoryTable& ExerciseFactories()
{
    // The index is the exercise number, so the order of the entries must not change. Numbers start
    // at 1 and slot 0 is null, which a caller must not invoke. The table is built on the first
    // call and shared by reference afterwards.
    static const tExerciseFactoryTable table = {
        nullptr,
        &Make<tExChordID>,                       // 1 tExChordID
        &Make<tExIntervalID>,                    // 2 tExIntervalID
        &Make<tIntervalSam>,                     // 3 tIntervalSam
        &Make<tRhythmImitation>,                 // 4 tRhythmImitation
        &Make<tRhythmReading>,                   // 5 tRhythmReading
        &Make<tRhythmCorrection>,                // 6 tRhythmCorrection
        &Make<tExChordInvID>,                    // 7 tExChordInvID
        &Make<tExScaleID>,                       // 8 tExScaleID
        &Make<tExMelodicDict>,                   // 9 tExMelodicDict
        &Make<tExChordProgID>,                   // 10 tExChordProgID
        &Make<tRhythmNotation>,                  // 11 tRhythmNotation
        &Make<tExIntervalSing>,                  // 12 tExIntervalSing
        &Make<tExMeloRead>,                      // 13 tExMeloRead
        &Make<tExMeloImit>,                      // 14 tExMeloImit
    };
    return table;
}
