/*
 * Checks the page model that turns a rhythm setup record into pressed, enabled and disabled note
 * buttons and back. A test builds a setup, loads it, clicks or sets controls, then looks at the
 * buttons or stores into a setup and compares record fields. The rules between controls are the
 * main subject: bar length and swing disable elements, tuplet rests depend on their notes, and one
 * note stays chosen. The last tests compare whole records after a round trip and check the tables
 * of figures and metres.
 */
#include "setup/rhythmpage.h"

#include <memory>

#include <gtest/gtest.h>

using namespace RhythmPage;

namespace {

std::unique_ptr<tRhythmExSetupV6> NewSetup(int exercise)
{
    auto setup = std::make_unique<tRhythmExSetupV6>(static_cast<tExerciseID>(exercise));
    setup->SetDefaults(false);
    return setup;
}

// Every element pressed, the given time signatures only.
std::unique_ptr<tRhythmExSetupV6> AllElements(int exercise, std::uint16_t signatures)
{
    auto owned = NewSetup(exercise);
    tRhythmExSetupV6& setup = *owned;
    SetRecordWord(setup.Record.data(), kRhTimeSignatures, signatures);
    // 0x7E sets bits 1 to 6, the bits that elements use in these bytes. The eight pattern bytes
    // that follow hold a plain 1 each.
    for (int i = kRhNoteValues; i < kRhPatternGroups; ++i)
        setup.Record[static_cast<std::size_t>(i)] = 0x7E;
    for (int i = 0; i < 8; ++i)
        setup.Record[static_cast<std::size_t>(kRhPatternGroups + i)] = 1;
    return owned;
}

// Collects the numbers of the disabled elements in rising order, counted from 1, so a test can
// compare them with one list.
std::vector<int> Disabled(const tRytmePageModel& page)
{
    std::vector<int> elements;
    for (int e = 1; e <= kElementCount; ++e)
        if (!page.Element(e).Enabled)
            elements.push_back(e);
    return elements;
}

}  // namespace

TEST(RhythmPage, ElementPlacesCoverTheRecord)
{
    struct Case {
        int element, offset, bit;
    };
    // Bits run downwards as elements run upwards: element 1 is bit 6 of byte 2 and element 6 is
    // bit 1. A bit of -1 means that the element owns a whole byte, as the patterns from 31 at byte
    // 12 to 38 at byte 19 do.
    const Case cases[] = {{1, 2, 6}, {6, 2, 1}, {7, 7, 6}, {13, 4, 5}, {16, 4, 2}, {20, 9, 2}, {21, 3, 6},
                          {30, 8, 2}, {31, 12, -1}, {38, 19, -1}, {39, 5, 4}, {44, 10, 2}, {47, 6, 2}, {50, 11, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(ElementPlace(c.element).Offset, c.offset) << c.element;
        EXPECT_EQ(ElementPlace(c.element).Bit, c.bit) << c.element;
    }
}

TEST(RhythmPage, ThreeEightAloneDisablesTheLongElements)
{
    tRytmePageModel page;
    // Counted in thirty-seconds, a 3/8 bar is 32 * 3 / 8 = 12 long. A half note with 16 does not
    // fit and is disabled, while a quarter with 8 does.
    page.Load(*AllElements(4, 1u << 5), false);
    EXPECT_EQ(Disabled(page), (std::vector<int>{1, 2, 7, 8, 13, 14, 17, 18, 21, 22, 26, 27, 38, 39, 40, 42, 43, 45,
                                                46, 48, 49}));
    EXPECT_TRUE(page.Element(23).Down);   // the dotted quarter fills the bar
    EXPECT_TRUE(page.Element(32).Down);   // three eighths
    // Storing goes into a fresh default setup, so the signature word found there must have come
    // from the page.
    auto outOwned = NewSetup(4);
    tRhythmExSetupV6& out = *outOwned;
    page.Store(out);
    EXPECT_EQ(RecordWord(out.Record.data(), kRhTimeSignatures), 1u << 5);
}

TEST(RhythmPage, ANoteStaysChosen)
{
    tRytmePageModel page;
    auto setupOwned = NewSetup(4);
    tRhythmExSetupV6& setup = *setupOwned;
    page.Load(setup, false);   // eighth, quarter, half
    // Releasing the half and the quarter leaves the eighth, element 4, as the only note.
    page.ClickElement(2);
    page.ClickElement(3);
    EXPECT_TRUE(page.Element(4).Down);
    page.ClickElement(4);      // the lone eighth released: the quarter comes instead
    EXPECT_FALSE(page.Element(4).Down);
    EXPECT_TRUE(page.Element(3).Down);
    page.ClickElement(9);      // a rest
    // A pressed rest does not count as a note, so releasing the quarter would leave none without
    // the fallback to the eighth.
    page.ClickElement(3);      // rests only: the eighth comes back
    EXPECT_TRUE(page.Element(4).Down);
    EXPECT_TRUE(page.Element(9).Down);
}

TEST(RhythmPage, TupletRestsFollowTheirNotes)
{
    tRytmePageModel page;
    // The temporary setup is gone after this statement, so the page must not depend on it in the
    // clicks that follow.
    page.Load(*NewSetup(4), false);
    struct Case {
        int note, rest;
    };
    for (const Case c : {Case{15, 19}, Case{40, 43}, Case{46, 49}}) {
        EXPECT_FALSE(page.Element(c.rest).Enabled) << c.rest;
        page.ClickElement(c.note);
        EXPECT_TRUE(page.Element(c.rest).Enabled) << c.rest;
        page.ClickElement(c.rest);
        EXPECT_TRUE(page.Element(c.rest).Down) << c.rest;
        // The rest is still pressed here: releasing its note must both release and disable it, so
        // that no tuplet rest is chosen without its note.
        page.ClickElement(c.note);
        EXPECT_FALSE(page.Element(c.rest).Down) << c.rest;
        EXPECT_FALSE(page.Element(c.rest).Enabled) << c.rest;
    }
}

TEST(RhythmPage, SwingLeavesThreeMetres)
{
    tRytmePageModel page;
    auto setupOwned = NewSetup(4);
    tRhythmExSetupV6& setup = *setupOwned;
    // 2/4 is not among the metres swing allows, so switching swing on releases the only pressed
    // signature and leaves none.
    SetRecordWord(setup.Record.data(), kRhTimeSignatures, 1u << 2);   // 2/4 alone
    page.Load(setup, false);
    page.SetSwing(true, false);
    int enabledMetres = 0;
    for (int t = 1; t <= kTimeSignaturePresetCount; ++t)
        enabledMetres += page.TimeSignature(t).Enabled ? 1 : 0;
    EXPECT_EQ(enabledMetres, 3);
    // Swing also rules out fine values, among them the thirty-second rest (12), the dotted
    // sixteenth rest (30) and the group of four thirty-seconds (37).
    for (const int e : {6, 12, 25, 30, 36, 37})
        EXPECT_FALSE(page.Element(e).Enabled) << e;
    EXPECT_EQ(page.PressedTimeSignatures(), 0u);
    page.Store(setup);
    EXPECT_EQ(RecordWord(setup.Record.data(), kRhTimeSignatures), 0u);   // kept: the generator then uses 4/4
    // An empty signature word is stored as it is, but loading it shows 4/4, preset 4, as pressed.
    page.Load(setup, false);
    EXPECT_TRUE(page.TimeSignature(4).Down);
}

TEST(RhythmPage, SwingSixteenthsNeedThePlainSixteenth)
{
    struct Case {
        bool sixteenthChosen;
        std::uint8_t stored;
    };
    for (const Case c : {Case{false, 0}, Case{true, 2}}) {
        tRytmePageModel page;
        page.Load(*NewSetup(4), false);
        // The defaults do not include the sixteenth, element 5, so this click presses it. Without
        // it the swing choice is stored as 0 instead of 2.
        if (c.sixteenthChosen)
            page.ClickElement(5);
        page.SetSwing(false, true);
        auto outOwned = NewSetup(4);
    tRhythmExSetupV6& out = *outOwned;
        page.Store(out);
        EXPECT_EQ(out.Record[33], c.stored);
    }
}

TEST(RhythmPage, ErrorDetectionStoresTiesOffAndPercussion)
{
    auto setupOwned = NewSetup(6);
    tRhythmExSetupV6& setup = *setupOwned;
    // The ties bit is set beforehand to show that exercise 6 clears it: the whole options byte
    // must equal bit 2, forced percussion, afterwards.
    setup.Record[kRhOptions] = 1u << kRhythmOptionTies;
    tRytmePageModel page;
    page.Load(setup, false);
    EXPECT_FALSE(page.TiesEnabled());
    EXPECT_FALSE(page.ForcePercussionEnabled());
    EXPECT_TRUE(page.ForcePercussion());
    EXPECT_TRUE(page.CorrectionsVisible());
    page.SetCorrections(4);
    page.Store(setup);
    EXPECT_EQ(setup.Record[kRhOptions], 1u << 2);
    EXPECT_EQ(setup.Record[kRhCorrections], 4);
}

TEST(RhythmPage, EmptySongListStoresGenerated)
{
    auto setupOwned = NewSetup(11);
    tRhythmExSetupV6& setup = *setupOwned;
    tRytmePageModel page;
    page.Load(setup, true);
    EXPECT_TRUE(page.PermissionsVisible());
    EXPECT_FALSE(page.EvaluationVisible());
    page.SetSongSource(true);
    page.Store(setup);
    // With no song references the choice of songs is stored as 1, generated. The page keeps the
    // choice, so once the setup has a reference the next Store writes 0 without another
    // SetSongSource.
    EXPECT_EQ(setup.QuestionSource, 1);
    setup.SongRefs.Add(tLessonSongReference{});
    page.Store(setup);
    EXPECT_EQ(setup.QuestionSource, 0);
}

TEST(RhythmPage, GoldenRecordsSurviveLoadAndStore)
{
    auto defaultsOwned = NewSetup(4);
    tRhythmExSetupV6& defaults = *defaultsOwned;
    auto mixedOwned = NewSetup(5);
    tRhythmExSetupV6& mixed = *mixedOwned;
    tRhythmRecord& r = mixed.Record;
    // The mixed record must already obey the page's rules, or loading would correct it and the
    // comparison fail: swing needs these metres, and the triplet rest needs its triplet note. In
    // the first note byte, 0x1C is bits 4, 3 and 2, elements 3 to 5.
    SetRecordWord(r.data(), kRhTimeSignatures, (1u << 3) | (1u << 4) | (1u << 12));   // what swing allows
    r[kRhNoteValues + 0] = 0x1C;       // quarter, eighth, sixteenth
    r[kRhNoteValues + 1] = 0x10;       // dotted quarter
    r[kRhNoteValues + 2] = 0x08;       // eighth triplets
    r[kRhExtraNoteValues + 0] = 0x08;  // eighth rest
    r[kRhExtraNoteValues + 2] = 0x08;  // rest in eighth triplets
    r[kRhPatternGroups + 1] = 1;       // three eighths
    r[kRhBars] = 30;
    r[kRhStrictness] = 2;
    r[kRhOptions] = 1u << kRhythmOptionTies;
    r[33] = 1;
    SetRecordWord(r.data(), kRhTempo, 120);
    for (tRhythmExSetupV6* setup : {&defaults, &mixed}) {
        const tRhythmRecord before = setup->Record;
        tRytmePageModel page;
        page.Load(*setup, false);
        page.Store(*setup);
        EXPECT_EQ(setup->Record, before) << int(setup->ExerciseID);
    }
}

TEST(RhythmPage, ElementFiguresAndMetres)
{
    using RhythmPage::tElementFigure;
    struct Case {
        int element;
        tElementFigure figure;
    };
    // The fields are the number of notes, the value from 6 for a whole note down to 1 for a
    // thirty-second, rest, dotted, the tuplet number or 0, beamed, and the eighth-quarter-eighth
    // form.
    const Case cases[] = {
        {1, {1, 6, false, false, 0, false, false}},   // whole note
        {12, {1, 1, true, false, 0, false, false}},   // thirty-second rest
        {13, {3, 5, false, false, 3, false, false}},  // triplet halves: flagless
        {15, {3, 3, false, false, 3, true, false}},   // triplet eighths, beamed
        {20, {1, 2, true, false, 3, false, false}},   // rest inside sixteenth triplets
        {23, {1, 4, false, true, 0, false, false}},   // dotted quarter
        {30, {1, 2, true, true, 0, false, false}},    // dotted sixteenth rest
        {32, {3, 3, false, false, 0, true, false}},   // three eighths
        {37, {4, 1, false, false, 0, true, false}},   // four thirty-seconds
        {38, {3, 3, false, false, 0, false, true}},   // eighth-quarter-eighth
        {39, {1, 4, false, false, 5, false, false}},  // quintuplet quarters
        {44, {1, 2, true, false, 5, false, false}},
        {47, {1, 2, false, false, 7, false, false}},
        {48, {1, 4, true, false, 7, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RhythmPage::ElementFigure(c.element), c.figure) << c.element;
    EXPECT_EQ(RhythmPage::PresetMetre(11), (RhythmPage::tMetre{12, 8}));
    EXPECT_EQ(RhythmPage::PresetMetre(14), (RhythmPage::tMetre{5, 8}));
    EXPECT_EQ(RhythmPage::PresetMetre(15), (RhythmPage::tMetre{}));
    // The bar lengths agree with the written metres.
    for (int preset = 1; preset <= RhythmPage::kTimeSignaturePresetCount; ++preset) {
        // Each preset in the loop needs a denominator other than 0. Multiplying first keeps the
        // whole division exact: 12/8 gives 48 and 5/8 gives 20.
        const RhythmPage::tMetre m = RhythmPage::PresetMetre(preset);
        EXPECT_EQ(Rytme::BarLength(preset), 32 * m.Numerator / m.Denominator) << preset;
    }
}
