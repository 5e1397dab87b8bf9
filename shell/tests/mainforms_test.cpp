/*
 * Checks the main window's tables and its small decision functions as plain data, without creating
 * a window. The table tests cross-check actions, menu tree and bindings by object name, so a
 * misspelt or misplaced entry shows up here. The remaining tests feed rows of inputs to the
 * functions for shortcuts, tiling, window placement, key handling and debug sizes, and compare the
 * results with fixed numbers.
 */
#include "shell/mainforms.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace MainForms;

TEST(MainForms, ExerciseMenuOrderIsNotByNumber)
{
    const std::vector<int> order(ExerciseMenuOrder().begin(), ExerciseMenuOrder().end());
    // The numbers 1 to 14 appear once each, so a changed order must neither drop nor repeat an
    // exercise.
    EXPECT_EQ(order, (std::vector<int>{3, 2, 12, 1, 7, 10, 8, 5, 4, 11, 6, 13, 14, 9}));
}

TEST(MainForms, TablesNameOnlyExistingObjects)
{
    std::set<std::string> actions;
    // insert().second is false for a name already in the set, which catches duplicates.
    for (const auto& a : Actions())
        EXPECT_TRUE(actions.insert(a.objectName).second) << a.objectName;
    for (const char* n : NoteActions())
        actions.insert(n);
    // Added by hand so that a menu entry may refer to it as well.
    actions.insert("Action_Note_MouseAccidentals");

    // The empty name stands for the root, so top-level menus pass the parent check.
    std::set<std::string> entries{""};
    for (const auto& m : MenuTree()) {
        // The parent has to be in the set already, so a menu must come before its entries in the
        // table.
        EXPECT_TRUE(entries.count(m.parent)) << m.objectName << " before its menu " << m.parent;
        EXPECT_TRUE(entries.insert(m.objectName).second) << m.objectName;
        // An empty action string means the entry has no action to look up. The pointer itself must
        // not be null, as it is dereferenced here.
        if (*m.action)
            EXPECT_TRUE(actions.count(m.action)) << m.action;
    }
    for (const auto& b : MenuBindings())
        EXPECT_TRUE(entries.count(b.entry)) << b.entry;
    EXPECT_EQ(Actions().size(), 67u);
    EXPECT_EQ(NoteActions().size(), 18u);
}

TEST(MainForms, ExerciseActionsCarryTheirAreaAndControlActionsTheirKeys)
{
    std::vector<int> tags;
    std::vector<std::string> keys;
    for (const auto& a : Actions()) {
        // The conversion to std::string compares the text. Two char pointers would be compared by
        // address.
        if (std::string(a.handler) == "Speed1Click")
            tags.push_back(a.tag);
        if (std::string(a.handler) == "Action_ExCtrl_NewQuestionExecute")
            keys.push_back(a.shortcut);
    }
    EXPECT_EQ(tags, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(keys, (std::vector<std::string>{"F5", "F6", "F7", "F8", "F9"}));
}

// The export handler reads mail (bit 0), folder and the advanced dialog (bit 3)
// from the tag, the theory help handler its topic; a wrong tag opens the wrong thing.
TEST(MainForms, ExportAndTheoryHelpEntriesCarryTheTagsTheirHandlersDecode)
{
    // In binary 7 is 0111, 6 is 0110 and 14 is 1110: only the mail entry has bit 0, and only the
    // advanced one has bit 3.
    const std::map<std::string, int> expected{
        {"Menub_ExportEmail", 7},         {"Menub_ExportDisk", 6},
        {"Menub_ExportAdvanced", 14},     {"Menub_HelpKbShortcuts", 0},
        {"Menub_HelpTheoryIntervals", 1}, {"Menub_HelpTheoryIntervalsID", 2},
        {"Menub_HelpTheoryChords", 3},    {"Menub_HelpTheoryChordProg", 4},
        {"Menub_HelpTheoryScales", 5},
    };
    std::map<std::string, int> found;
    for (const auto& m : MenuTree())
        if (expected.count(m.objectName))
            found[m.objectName] = m.tag;
    // Comparing whole maps also reports an expected entry that the menu tree lacks.
    EXPECT_EQ(found, expected);
}

// The number in a shortcut is the interval, one more than the steps: index 0 is 8 steps down and
// Ctrl+9, index 10 is 1 step up and Alt+2. Index 9 has no shortcut, so the upward steps are the
// index minus 9 while the downward ones are the index minus 8.
TEST(MainForms, AddIntervalShortcuts)
{
    EXPECT_EQ(AddIntervalShortcut(0), "Ctrl+9");
    EXPECT_EQ(AddIntervalShortcut(8), "Ctrl+1");
    EXPECT_EQ(AddIntervalShortcut(9), "");
    EXPECT_EQ(AddIntervalShortcut(10), "Alt+2");
    EXPECT_EQ(AddIntervalShortcut(17), "Alt+9");
    EXPECT_EQ(AddIntervalShortcut(18), "");
    // Ctrl with the interval's number goes down, Alt up: the entries' steps agree.
    EXPECT_EQ(AddIntervalSteps(0), -8);
    EXPECT_EQ(AddIntervalSteps(7), -1);
    EXPECT_EQ(AddIntervalSteps(8), 0);
    EXPECT_EQ(AddIntervalSteps(10), 1);
    EXPECT_EQ(AddIntervalSteps(17), 8);
}

TEST(MainForms, InfoPaintBoxTiling)
{
    struct Case {
        int box, picture, offset, count;
    };
    // A picture that fits starts at 0 and is drawn box div picture + 1 times: 100 div 30 is 3, so
    // 4 copies. One wider than the box is drawn once at half the negative difference, so even an
    // empty box gives (0 - 10) div 2 = -5.
    const Case cases[] = {
        {100, 30, 0, 4},      // 0, 30, 60, 90
        {90, 30, 0, 4},       // up to and including 90 div 30
        {100, 200, -50, 1},   // wider picture: centred
        {101, 200, -49, 1},   // (101 - 200) div 2 truncates
        {300, 200, 0, 2},
        {0, 10, -5, 1},
    };
    for (const auto& c : cases) {
        const tTiling t = TileAxis(c.box, c.picture);
        EXPECT_EQ(t.offset, c.offset) << c.box << "/" << c.picture;
        EXPECT_EQ(t.count, c.count) << c.box << "/" << c.picture;
    }
}

TEST(MainForms, FirstBoundsStayOnAScreenAndAboveMinimum)
{
    // Fields are left, top, width, height, so the second screen covers x from 1280 to 2304.
    const tRect screens[] = {{0, 0, 1280, 1000}, {1280, 0, 1024, 768}};
    struct Case {
        tRect stored, expected;
    };
    // Centring gives (1280 - 1000) / 2 = 140 and (1000 - 700) / 2 = 150. The last row is raised to
    // the least size, 914 x 600, without being moved.
    const Case cases[] = {
        {{100, 50, 1000, 700}, {100, 50, 1000, 700}},
        {{1400, 10, 1000, 700}, {1400, 10, 1000, 700}},   // on the second screen
        {{5000, 3000, 1000, 700}, {140, 150, 1000, 700}},  // off every screen: centred on the primary
        {{0, 0, 640, 480}, {0, 0, 914, 600}},
    };
    for (const auto& c : cases) {
        const tRect r = PlaceMainWindow(c.stored, screens);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

// The default bounds of a 1366 x 768 screen (1050 x 618 at 158, 22) grow to
// the least height the page needs, as far as the screen reaches.
TEST(MainForms, ALowWindowGrowsToTheLeastHeightWithinItsScreen)
{
    const tRect screens[] = {{0, 0, 1366, 768}, {1366, 0, 1024, 600}};
    struct Case {
        tRect stored;
        int least;
        tRect expected;
    };
    // A bottom edge pushed off the screen moves the top up: 768 - 760 = 8. In the last row
    // centring puts the top at (768 - 618) / 2 = 75, and growing to 700 then lifts it to 68.
    // Growing before centring would give 34 instead.
    const Case cases[] = {
        {{158, 22, 1050, 618}, 0, {158, 22, 1050, 618}},
        {{158, 22, 1050, 618}, 700, {158, 22, 1050, 700}},
        {{158, 22, 1050, 618}, 760, {158, 8, 1050, 760}},     // moves up to stay on the screen
        {{158, 22, 1050, 618}, 900, {158, 0, 1050, 768}},     // the screen's height at most
        {{158, 22, 1050, 720}, 700, {158, 22, 1050, 720}},    // a taller window keeps its height
        {{1400, 10, 1000, 600}, 700, {1400, 10, 1000, 600}},  // the second screen has no more room
        {{5000, 3000, 1000, 618}, 700, {183, 68, 1000, 700}}, // centred first, then grown
    };
    for (const auto& c : cases) {
        const tRect r = PlaceMainWindow(c.stored, screens, c.least);
        EXPECT_EQ(r.left, c.expected.left) << c.least;
        EXPECT_EQ(r.top, c.expected.top) << c.least;
        EXPECT_EQ(r.width, c.expected.width) << c.least;
        EXPECT_EQ(r.height, c.expected.height) << c.least;
    }
}

// The order of the rules matters where several fit. With a clap exercise and an edited voice
// together, Ctrl must still tap. Ctrl+Delete under a cursor manager does nothing, although plain
// Delete undoes. Escape in notation is the only row that also clears the key.
TEST(MainForms, KeyRulesFirstMatchWins)
{
    struct Case {
        const char* name;
        tKeyState state;
        tKeyAction action;
        bool clear;
    };
    tKeyState clapCtrl{.key = 17, .ctrl = true, .exerciseCurrent = true, .clapExercise = true};
    tKeyState clapCtrl9 = clapCtrl;   // Ctrl held for a shortcut in a clap exercise taps too
    const Case cases[] = {
        {"no exercise", {.key = 46}, tKeyAction::None, false},
        {"clap tap", clapCtrl, tKeyAction::ClapTapDown, false},
        {"clap tap before drag end",
         {.key = 17, .ctrl = true, .exerciseCurrent = true, .clapExercise = true, .editVoiceManager = true},
         tKeyAction::ClapTapDown, false},
        {"escape in notation", {.key = 27, .exerciseCurrent = true, .editVoiceManager = true}, tKeyAction::Overview,
         true},
        {"escape elsewhere", {.key = 27, .exerciseCurrent = true}, tKeyAction::None, false},
        {"Ctrl+F3 enabled", {.key = 114, .ctrl = true, .exerciseCurrent = true, .autoNewEnabled = true},
         tKeyAction::ToggleAutoNew, false},
        {"Ctrl+F3 fixed by teacher", {.key = 114, .ctrl = true, .exerciseCurrent = true}, tKeyAction::None, false},
        {"insert ends drag", {.key = 45, .exerciseCurrent = true, .editVoiceManager = true}, tKeyAction::EndDrag,
         false},
        {"Ctrl+Left", {.key = 37, .ctrl = true, .exerciseCurrent = true, .visibleCursorManager = true},
         tKeyAction::CursorBack, false},
        {"Ctrl+Delete with cursor manager",
         {.key = 46, .ctrl = true, .exerciseCurrent = true, .visibleCursorManager = true}, tKeyAction::None, false},
        {"delete undoes", {.key = 46, .exerciseCurrent = true}, tKeyAction::Undo, false},
        {"Alt+N", {.key = 'N', .alt = true, .exerciseCurrent = true}, tKeyAction::NewQuestion, false},
        {"Alt+S", {.key = 'S', .alt = true, .exerciseCurrent = true}, tKeyAction::Stop, false},
    };
    (void)clapCtrl9;
    for (const auto& c : cases) {
        // The build option is off, so these rows cover the ordinary keys.
        const tKeyResult r = MainFormKeyDown(c.state, false);
        EXPECT_EQ(r.action, c.action) << c.name;
        EXPECT_EQ(r.clearKey, c.clear) << c.name;
    }
}

// Ctrl+Shift+3 needs the build option, while Ctrl+Shift+1 works without it. Neither does anything
// when no exercise is current, whatever the option says.
TEST(MainForms, DeveloperKeysNeedAnExerciseAndTheBuildOption)
{
    tKeyState k{.key = '3', .shift = true, .ctrl = true, .exerciseCurrent = true};
    EXPECT_EQ(MainFormKeyDown(k, true).devKey, tDevKey::SampleResults);
    EXPECT_EQ(MainFormKeyDown(k, false).devKey, tDevKey::None);
    k.key = '1';
    EXPECT_EQ(MainFormKeyDown(k, false).devKey, tDevKey::ToggleDebugSize);
    k.exerciseCurrent = false;
    EXPECT_EQ(MainFormKeyDown(k, true).devKey, tDevKey::None);
}

}  // namespace

TEST(MainForms, DebugSizeLabelCyclesFiveWindowSizes)
{
    // The size belongs to the tag passed in, not to the next one. Tag 4 wraps to 0, and a tag
    // outside 0 to 4, such as 7, gets the size of tag 0 and also leads back to 0.
    const struct {
        int tag, next, width, height;
    } cases[] = {{0, 1, 800, 574}, {1, 2, 1024, 742}, {2, 3, 1280, 998}, {3, 4, 1366, 742}, {4, 0, 1920, 1054},
                 {7, 0, 800, 574}};
    for (const auto& c : cases) {
        EXPECT_EQ(MainForms::NextDebugSizeTag(c.tag), c.next) << c.tag;
        EXPECT_EQ(MainForms::DebugWindowSize(c.tag).width, c.width) << c.tag;
        EXPECT_EQ(MainForms::DebugWindowSize(c.tag).height, c.height) << c.tag;
    }
}
