/*
 * Checks the note toolbar through fake actions, which keep what the toolbar writes to them and
 * pass a simulated click to the stored handler. Most tests bind these actions in a fixture, change
 * the allowed mask or click, and then compare the flags left on the actions with the selected
 * value. The last test joins toolbar, manager and instrument and lets toolbar and manager write to
 * one shared log, because there the order of calls matters.
 */
#include "instruments/notetoolbar.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "instruments/editmanager.h"
#include "instruments/framedinstrument.h"

namespace {

// SetChecked stores the flag without running the handler, so a change made by the toolbar is never
// taken for a click.
class tFakeAction : public IToolbarAction {
public:
    bool Checked() const override { return checked; }
    void SetChecked(bool value) override { checked = value; }
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool value) override { enabled = value; }
    int Tag() const override { return tag; }
    void SetTag(int value) override { tag = value; }
    void SetImageIndex(int index) override { image = index; }
    int ImageIndex() const override { return image; }
    void SetAutoCheck(bool value, int groupIndex) override
    {
        autoCheck = value;
        group = groupIndex;
    }
    void SetShortcut(int keyCode) override { shortcut = keyCode; }
    void SetExecuteHandler(std::function<void()> handler) override { execute = std::move(handler); }

    // As a user's click: an automatic check toggles (a radio item only checks), then the handler.
    void Click()
    {
        if (autoCheck)
            checked = group == 1 ? true : !checked;
        // An action that was never bound has an empty handler, and calling an empty std::function
        // throws.
        if (execute)
            execute();
    }

    bool checked = false;
    bool enabled = true;
    int tag = 0;
    int image = 0;
    bool autoCheck = false;
    int group = 0;
    int shortcut = 0;
    std::function<void()> execute;
};

// The main window's binding order.
struct tToolbarFixture {
    tManagerToolbarGUI toolbar;
    // Indexed by the note value 1 to 7, so slot 0 is never bound; slot 0 of groups stays free in
    // the same way.
    tFakeAction values[8];
    tFakeAction rest;
    tFakeAction tie;
    tFakeAction groups[5];
    tFakeAction accidentals[5];   // double flat, flat, natural, sharp, double sharp
    std::vector<int> reported;

    tToolbarFixture()
    {
        for (int n = 7; n >= 1; --n)
            toolbar.BindNoteValueAction(n, &values[n]);
        toolbar.BindRestAction(&rest);
        for (int g = 1; g <= 4; ++g)
            toolbar.BindGroupAction(g, &groups[g]);
        toolbar.BindTieAction(&tie);
        // These are binding types, whose sign is the opposite of the resulting tag: type 2 gives
        // accidentals[0] the tag -2, while 10 stays 10.
        const int types[5] = {2, 1, 10, -1, -2};
        for (int i = 0; i < 5; ++i)
            toolbar.BindAccidentalAction(types[i], &accidentals[i]);
        tManagerToolbarCallbacks callbacks;
        callbacks.NoteValue = [this](int v) { reported.push_back(v); };
        toolbar.InstallCallbacks(this, callbacks);
    }
};

}  // namespace

TEST(NoteToolbar, BindingSetsTagsAndKeypadShortcuts)
{
    tToolbarFixture f;
    EXPECT_EQ(f.values[4].tag, 4);
    EXPECT_EQ(f.values[4].shortcut, vkNumpad0 + 4);
    EXPECT_EQ(f.values[7].shortcut, vkSubtract);
    EXPECT_EQ(f.values[1].group, 1);
    EXPECT_EQ(f.rest.shortcut, vkNumpad0);
    EXPECT_EQ(f.tie.shortcut, vkDivide);
    EXPECT_EQ(f.groups[1].shortcut, vkDecimal);
    EXPECT_EQ(f.groups[2].shortcut, vkMultiply);
    EXPECT_EQ(f.groups[3].shortcut, 0);
    EXPECT_EQ(f.accidentals[0].tag, -2);   // double flat
    EXPECT_EQ(f.accidentals[1].tag, -1);   // flat
    EXPECT_EQ(f.accidentals[1].shortcut, vkNumpad0 + 7);
    EXPECT_EQ(f.accidentals[2].tag, 10);
    EXPECT_EQ(f.accidentals[3].tag, 1);    // sharp
    EXPECT_FALSE(f.accidentals[3].autoCheck);
}

TEST(NoteToolbar, TripletTakesAwayThirtySecondAndWhole)
{
    tToolbarFixture f;
    // One bit for each note value: 0x7E sets bits 1 to 6.
    f.toolbar.SetAllowedNoteValues(0x7E);
    f.toolbar.SelectNoteValue(6);
    f.reported.clear();
    f.groups[2].Click();   // triplet
    // Bits 1 and 6 fall out: 0x7E - 0x42 = 0x3C, which leaves 2 to 5. The selected 6 therefore
    // moves down to 5 and is reported once.
    EXPECT_EQ(f.toolbar.EffectiveMask(), 0x3C);
    EXPECT_FALSE(f.values[1].enabled);
    EXPECT_FALSE(f.values[6].enabled);
    EXPECT_TRUE(f.values[5].enabled);
    EXPECT_EQ(f.reported, (std::vector<int>{5}));
    EXPECT_TRUE(f.values[5].checked);
    EXPECT_FALSE(f.groups[1].enabled);   // another group waits until triplet is off
    f.groups[2].Click();                 // unchecked again: group 0
    EXPECT_EQ(f.toolbar.CheckedGroup(), 0);
    EXPECT_TRUE(f.groups[1].enabled);
}

TEST(NoteToolbar, EraserWholeBarsAndTie)
{
    tToolbarFixture f;
    f.toolbar.SetAllowedNoteValues(0x7E);
    f.toolbar.SelectNoteValue(7);   // no bit 7: the next lower value
    EXPECT_EQ(f.toolbar.SelectedNoteValue(), 6);

    // Bit 0 belongs to none of the bound values: rest, tie and groups go off, yet value 6 stays
    // enabled without its own bit.
    f.toolbar.SetAllowedNoteValues(0x01);
    EXPECT_FALSE(f.rest.enabled);
    EXPECT_FALSE(f.tie.enabled);
    EXPECT_FALSE(f.groups[1].enabled);
    EXPECT_FALSE(f.groups[3].enabled);
    EXPECT_TRUE(f.values[6].enabled);

    // Click ignores the enabled flag, so the mask first brings back the tie, which a user could
    // not click while it is off.
    f.toolbar.SetAllowedNoteValues(0x7E);
    f.tie.Click();
    EXPECT_EQ(f.toolbar.EffectiveMask(), 0);
    for (int n = 1; n <= 7; ++n)
        EXPECT_FALSE(f.values[n].enabled) << n;
    EXPECT_EQ(f.toolbar.PreviousAllowedNoteValue(4), 4);   // an empty mask answers at once
    // The mask is still empty, so there is no allowed value to fall back to and 3 is taken as
    // asked.
    f.toolbar.SelectNoteValue(3);
    EXPECT_EQ(f.toolbar.SelectedNoteValue(), 3);
    f.tie.Click();
    EXPECT_TRUE(f.values[1].enabled);
}

TEST(NoteToolbar, WholeNoteGlyphAndAccidentalChecks)
{
    tToolbarFixture f;
    f.toolbar.SetWholeNoteGlyph(true);
    EXPECT_EQ(f.values[6].image, 12);
    f.toolbar.SetWholeNoteGlyph(false);
    EXPECT_EQ(f.values[6].image, 1);
    // The argument is the binding type, not the tag: -1 finds accidentals[3], whose tag is 1.
    f.toolbar.CheckAccidental(-1);
    EXPECT_TRUE(f.accidentals[3].checked);
    EXPECT_FALSE(f.accidentals[1].checked);
    f.toolbar.CheckAccidental(0);
    EXPECT_FALSE(f.accidentals[3].checked);
    f.toolbar.SetAccidentalsEnabled(false);
    EXPECT_FALSE(f.accidentals[2].enabled);
}

namespace {

std::vector<std::string> g_log;

class tLoggingToolbar : public tManagerToolbarGUI {
public:
    void SelectNoteValue(int value) override
    {
        // Logged ahead of the base call, as in the manager below, so the entries stand in the
        // order in which the calls began.
        g_log.push_back("select " + std::to_string(value));
        tManagerToolbarGUI::SelectNoteValue(value);
    }
};

class tLoggingManager : public tCXEditVoiceManager {
public:
    void InstrumentMessage(IInstrument& sender, std::uint8_t code, tImObject object) override
    {
        g_log.push_back("code " + std::to_string(code));
        tCXEditVoiceManager::InstrumentMessage(sender, code, object);
    }
};

class tKeys : public tCXLimitedInstrument {
public:
    tInstrumentKind InstrumentKind() const override { return tInstrumentKind::Piano; }
    int GetLowestPitch() const override { return 21; }
    int GetHighestPitch() const override { return 108; }
};

}  // namespace

TEST(NoteToolbar, PressOnTheKeysLeavesTheEraserForTheLongestAllowedValue)
{
    tLoggingToolbar toolbar;
    tFakeAction values[8];
    for (int n = 7; n >= 1; --n)
        toolbar.BindNoteValueAction(n, &values[n]);
    tLoggingManager manager;
    manager.ConnectToolbar(&toolbar);
    // Bits 7, 5 and 4; with bit 6 missing, the longest value besides the eraser is 5.
    toolbar.SetAllowedNoteValues(0x80 | 0x20 | 0x10);   // eraser, half, quarter
    toolbar.SelectNoteValue(7);
    ASSERT_EQ(toolbar.SelectedNoteValue(), 7);
    tKeys piano;
    piano.SetInstrumentManager(&manager);
    g_log.clear();
    piano.MouseDown(tMouseButton::Left, 0, 0);
    ASSERT_GE(g_log.size(), 2u);
    // The selection comes before the message, so the manager gets the press with the new value in
    // place. The two fives are unrelated: one is a note value, the other a message code.
    EXPECT_EQ(g_log[0], "select 5");
    EXPECT_EQ(g_log[1], "code 5");
    EXPECT_EQ(toolbar.SelectedNoteValue(), 5);
    // Both links are cut while the objects at either end still exist.
    piano.SetInstrumentManager(nullptr);
    manager.ConnectToolbar(nullptr);
}
