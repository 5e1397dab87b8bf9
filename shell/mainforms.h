#pragma once

// The main window's forms as data: the common form's actions, the visible
// window's menu tree, the bindings that connect the two, and the small
// rules of the two forms that need no window (keys, painting offsets, the
// first window size). One loop on the Qt side reads each table; the tests
// read them too. Main thread.

#include <cstdint>
#include <span>
#include <string_view>

namespace MainForms {

// An action of the common form. Shortcuts are in Qt's portable text form;
// the Mac command key is Ctrl here.
struct tActionRow {
    const char* objectName;
    int tag;
    int group;              // 0 none; actions of one group are exclusive
    const char* shortcut;   // "" none
    bool checkable;
    bool enabled;           // at creation
    bool checked;
    const char* handler;
};
std::span<const tActionRow> Actions();
std::span<const char* const> NoteActions();   // the note-entry actions, in toolbar order

enum class tEntryKind : std::uint8_t { Menu, Entry, Separator };

// One entry of the visible window's menu tree, in display order. parent is
// the menu it belongs to ("" for the menu bar).
struct tMenuRow {
    const char* parent;
    const char* objectName;
    tEntryKind kind;
    const char* action;   // the common form's action it carries, or ""
    int tag;
    bool radio;           // one of a group of choices
};
std::span<const tMenuRow> MenuTree();

// Menu entries that get a handler of the common form (ConnectMainWindow).
struct tBindingRow {
    const char* entry;
    const char* handler;
};
std::span<const tBindingRow> MenuBindings();

// The exercise menu lists the areas in this order, not by number.
std::span<const int> ExerciseMenuOrder();
// Tags of the generated entries: string schemes 0..13, replay limits 0..10.
inline constexpr int kGuitarTuningCount = 14;
inline constexpr int kReplayLimitCount = 11;

// Keyboard shortcuts of Menu_AddInterval's entries: 0..8 Ctrl+9 .. Ctrl+1,
// 10..17 Alt+2 .. Alt+9, 9 none. Empty for other indices.
std::string_view AddIntervalShortcut(int index);
inline constexpr int kAddIntervalCount = 18;
// Entry 9 separates the intervals down (0..7) and the prime (8) from those up (10..17).
inline constexpr int kAddIntervalSeparator = 9;
// Diatonic steps of an entry: -8 (ninth down) .. -1, 0 for the prime, 1 .. 8 (ninth up).
constexpr int AddIntervalSteps(int index) { return index <= 8 ? index - 8 : index - 9; }

// Info_PaintBoxPaint: where the first tile goes along one axis, and how
// many tiles are drawn (columns or rows 0 .. count - 1).
struct tTiling {
    int offset;
    int count;
};
tTiling TileAxis(int boxSize, int pictureSize);

// The main window's first bounds: bounds off every screen move onto the
// primary one; the size is at least the window's minimum. A window lower
// than leastHeight grows to it as far as its screen allows, moving up when
// its bottom would leave the screen.
inline constexpr int kMinWidth = 914;
inline constexpr int kMinHeight = 600;
struct tRect {
    int left, top, width, height;
};
// screens: available areas; the first is the primary one.
tRect PlaceMainWindow(tRect stored, std::span<const tRect> screens, int leastHeight = 0);

// What a key press in the main window does (the common form's key rules,
// then the developer keys).
enum class tKeyAction {
    None,
    ClapTapDown,
    Overview,
    ToggleAutoNew,
    EndDrag,
    CursorBack,
    CursorForward,
    Undo,
    NewQuestion,
    RepeatQuestion,
    Stop,
};
enum class tDevKey { None, ToggleDebugSize, CommonFormSize, SampleResults };
struct tKeyState {
    int key = 0;   // virtual key: 17 Ctrl, 27 Escape, 37 Left, 39 Right, 45 Insert, 46 Delete, 114 F3, letters upper case
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool exerciseCurrent = false;
    bool clapExercise = false;        // option 9
    bool editVoiceManager = false;
    bool visibleCursorManager = false;
    bool autoNewEnabled = false;      // Menub_AutoNew_Disabled enabled
};
struct tKeyResult {
    tKeyAction action = tKeyAction::None;
    bool clearKey = false;
    tDevKey devKey = tDevKey::None;
};
// developerKeys: the sample-result and size keys are built in.
tKeyResult MainFormKeyDown(const tKeyState& state, bool developerKeys);

// The window sizes the developer's size label steps through, by its tag 0..4.
struct tWindowSize {
    int width = 0;
    int height = 0;
};
// The next tag after tag (4 wraps to 0) and its size.
int NextDebugSizeTag(int tag);
tWindowSize DebugWindowSize(int tag);

}  // namespace MainForms
