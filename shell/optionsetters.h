#pragma once

// The rules of the exercise-settings menu that need no window: which entry
// of a delay or limit list stands for a value, where each choice is stored
// in the program settings, and the timer intervals. Main thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace OptionSetters {

// Stored choices the setters keep (further offsets in core/programsettings.h
// and exercises/settingsbytes.h).
inline constexpr std::size_t kPsNoteArticulation = 1006;
inline constexpr std::size_t kPsToneNamingProgressions = 1012;
inline constexpr std::size_t kPsPlayToneOnClick = 1013;
inline constexpr std::size_t kPsAutoAnswer = 1014;
inline constexpr std::size_t kPsToneNamingMelodies = 2196;
inline constexpr std::size_t kPsToneNamingScales = 2197;
inline constexpr std::size_t kPsShowFirstTone = 2199;
inline constexpr std::size_t kPsAutoShowRhythm = 2208;
inline constexpr std::size_t kPsNoteSpacing = 2200;
inline constexpr std::size_t kPsClickSource = 2376;
inline constexpr std::size_t kPsAutoReplay = 2357;
inline constexpr std::size_t kPsAutoReplayDelay = 2358;
inline constexpr std::size_t kPsAnswerTimeLimit = 2359;
inline constexpr std::size_t kPsReplayLimit = 2360;
inline constexpr std::size_t kPsAutoNew = 2361;
inline constexpr std::size_t kPsAutoNewDelay = 2362;
inline constexpr std::size_t kPsAutoNewIfCorrect = 2363;

// Entry tags of the lists from their first value entry.
inline constexpr int kAutoNewDelays[] = {0, 1, 2, 3, 5, 7, 9, 12, 15, 20, 30};
inline constexpr int kAutoNewFirstDelayEntry = 5;
inline constexpr int kAutoReplayDelays[] = {1, 2, 3, 5, 7, 9, 12, 15, 20, 30};
inline constexpr int kAutoReplayFirstDelayEntry = 3;
inline constexpr int kAnswerTimeLimits[] = {0, 2, 4, 6, 10, 15, 20, 30, 45, 60, 90, 120, 180};

// The entry rule: the index (into tags) of the first tag at least value,
// else the last one; -1 for an empty list.
int ChooseEntry(std::span<const int> tags, int value);
// A submenu of count entries: index when it is one of them, else entry 0.
int EntryOrFirst(int index, int count);

// A delay's timer interval: one millisecond more than the seconds.
int DelayInterval(int seconds);

// The tone-naming byte of an exercise area.
std::size_t ToneNamingByte(int exercise);
// The note-identification byte of an exercise area.
std::size_t NoteIdentificationByte(int exercise);

// What an auto-new entry stores: on, only if correct.
struct tAutoNew {
    bool on;
    bool ifCorrect;
    bool keepIfCorrect;   // tag 0 leaves the only-if-correct byte alone
};
tAutoNew AutoNewFromTag(int tag);
// The entry of Menub_AutoNewQuestion to check: 0 off, 1 only if correct, 2 always.
int AutoNewEntry(bool on, bool ifCorrect);

// Articulation as the menu shows it (1..3): 4, and 1 without sustained
// articulation allowed, show as legato.
int ShownArticulation(int value, bool sustainedAllowed);

// The metronome paint box's tag: beat, beats per bar and a bit that flips
// with every beat (it picks the swinging picture).
std::intptr_t MetronomeTag(int beat, int beats, std::intptr_t previous);
struct tMetronomeBeat {
    int beat;
    int beats;
    int image;   // 0 or 1 while beating, 2 at rest
};
tMetronomeBeat ReadMetronomeTag(std::intptr_t tag, bool stopped);

enum class tSlotFill { Silver, Orange, Gold, White };
struct tMetronomeSlot {
    int left, top, right, bottom;
    tSlotFill fill;
};
// Slots 1..beats of a box of that size.
std::vector<tMetronomeSlot> MetronomeSlots(int width, int height, const tMetronomeBeat& beat);

enum class tProgressColour { Red, Orange, Green };
tProgressColour ProgressColour(int percent, int passLevel, int upgradeLevel);
// Where the white rest of the bar starts.
int ProgressSplit(int width, int percent);

}  // namespace OptionSetters
