/*
 * Checks that the kernel's factory table builds an object of the expected class for every exercise
 * number from 1 to 14 and leaves entry 0 empty.
 */
#include <functional>
#include <typeinfo>

#include <gtest/gtest.h>

#include "exercises/chordprogid.h"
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
#include "exercises/tests/harness.h"

namespace {

TEST(KernelClasses, EveryEntryHoldsTheClassOfItsNumber)
{
    ExerciseHarness harness;
    // The index is the exercise number, so a null fills place 0. Pointers are stored because
    // std::type_info can't be copied.
    const std::type_info* classes[15] = {
        nullptr,
        &typeid(tExChordID),       &typeid(tExIntervalID),    &typeid(tIntervalSam),    &typeid(tRhythmImitation),
        &typeid(tRhythmReading),   &typeid(tRhythmCorrection), &typeid(tExChordInvID),   &typeid(tExScaleID),
        &typeid(tExMelodicDict),   &typeid(tExChordProgID),   &typeid(tRhythmNotation), &typeid(tExIntervalSing),
        &typeid(tExMeloRead),      &typeid(tExMeloImit),
    };
    const tExerciseFactoryTable& factories = ExerciseFactories();
    EXPECT_EQ(factories[0], nullptr);
    for (int n = 1; n <= 14; ++n) {
        // Stops the test before an empty entry would be called.
        ASSERT_NE(factories[static_cast<std::size_t>(n)], nullptr) << n;
        const std::unique_ptr<tExerciseBaseClass> exercise = factories[static_cast<std::size_t>(n)]();
        ASSERT_NE(exercise, nullptr) << n;
        // typeid on the dereferenced pointer gives the dynamic class. The match is exact: a class
        // derived from the expected one would fail as well.
        EXPECT_EQ(typeid(*exercise), *classes[n]) << n << " holds " << typeid(*exercise).name();
    }
}

}  // namespace
