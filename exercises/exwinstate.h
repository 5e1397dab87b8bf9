#pragma once

// What every exercise remembers of the shared exercise window while it is
// not shown (tExWinState), the option tables that no setup can change, and
// the keyboard rule of the five control buttons. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class tExSetupBase;

// One of the five control buttons (0 new question, 1 repeat, 2 button 3,
// 3 button 4, 4 stop).
struct tControlButtonSettings {
    bool Enabled = false;
    std::int32_t ImageIndex = 0;   // into the main window's button pictures
    std::string Caption;
};

// Feedback states (tExWinState::FeedbackState): what the info-line icon
// shows after an answer or at a new question; 5 is not used.
enum tFeedbackState : std::uint8_t {
    fbNone = 0,
    fbFullScore = 1,
    fbPassed = 2,
    fbFailed = 3,       // failed with a score above 20
    fbLowScore = 4,     // a score of 20 or below
    fbNewQuestion = 6,
};

// Window-control bits the engine reads.
constexpr int kWcInfoLine = 0;
constexpr int kWcInfoLabel2 = 1;
constexpr int kWcTip = 2;
constexpr int kWcStaff = 7;

class tExWinState {
public:
    tExWinState();

    // Controls, unless restricted: then controls minus hidden controls.
    std::uint32_t GetVisibleControls() const;
    bool IsControlVisible(int n) const;
    void SetUnrestricted(bool value) { m_unrestricted = value; }
    bool Unrestricted() const { return m_unrestricted; }

    std::uint32_t Controls = 1u << 17;
    std::uint32_t HiddenControls = 0;
    std::array<tControlButtonSettings, 5> Buttons;
    std::int32_t DefaultButton = -1;
    std::uint8_t FeedbackState = fbNone;   // a tFeedbackState
    std::string InfoText;
    std::string InfoText2;
    std::string Texts[2];             // set by the language table for the types that show them
    std::int32_t Values[2] = {0, 0};
    std::int32_t Marks[4] = {-1, -1, -1, -1};

private:
    bool m_unrestricted = false;
};

namespace ExerciseBase {

// Sets or clears bit n (0..31) of a controls set.
void SetBitInSet(std::uint32_t& set, int n, bool value);

// Options that the setup cannot switch off (always on) or on (never),
// by exercise number 1..14; 0 outside.
std::uint32_t AlwaysOnOptions(int exercise);
std::uint32_t NeverOptions(int exercise);
// The never table is writable: option 7 is never available to a melody
// exercise whose setup takes melodies from the song database.
void UpdateMelodyDatabaseFlag(int exercise, const tExSetupBase* setup);
// Back to the built-in never table (tests).
void ResetNeverOptions();

// What a key does on a control button (Tag 0..4).
enum class tButtonKey { None, CycleAnswerInput, FocusLower, FocusHigher };
// Key codes of the platform: 9 Tab, 37..40 Left, Up, Right, Down.
tButtonKey ControlButtonKey(int key, bool otherModifiers);
// The nearest button below (FocusLower) or above (FocusHigher, up to 4)
// the index that can take the focus; -1 when there is none.
int ArrowTarget(int index, tButtonKey move, const std::function<bool(int)>& canFocus);

}  // namespace ExerciseBase
