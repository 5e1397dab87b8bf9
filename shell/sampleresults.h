#pragma once

// The hidden sample-results generator: fills the logged-in user's result
// file with made-up course results of the standard course, so that the
// result views have something to show. Main thread.

#include <cstdint>
#include <functional>

class tFileTutor;
class tResultInfo;

namespace Rand {
class IRandom;
}

namespace SampleResults {

struct Target {
    std::int32_t UserId = 0;
    bool CloudSyncActive = false;
    double Today = 0;   // midnight, days since 1899-12-30
    // Appends one entry to the user's result file.
    std::function<bool(const tResultInfo&)> Append;
};

// Results for areas 1, 2 and 5 of course: 10..17 lessons each, 1..3
// attempts per lesson. Returns the number of lessons given results.
int AddResults(tFileTutor& course, const Target& target, Rand::IRandom& random);

}  // namespace SampleResults

// Opens the standard course into Tutor(), adds the results for the logged-in
// user and reports their number. Returns that number (0 without a user or course).
int AddTemporaryResultsToUser();
