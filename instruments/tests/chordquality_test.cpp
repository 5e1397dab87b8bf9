/*
 * Checks a panel with a button for each chord quality that the answer list allows: which buttons
 * it builds, how they show the relations of the current chords, and what a click sends. The panel
 * hears from its manager through HandleMessage and answers through InstrumentQuery, so most tests
 * use a manager that just records the queries. The last test uses the real progression manager
 * with a player and follows a click to the changed chord, the client and the sound. The buttons
 * are read after an imRepaint has been handled.
 */
#include "instruments/chordquality.h"

#include <gtest/gtest.h>

#include "audio/tests/player_fixture.h"
#include "core/tests/fake_timer.h"
#include "instruments/cursormanagers.h"
#include "music/chordvoices.h"
#include "music/editvoice.h"
#include "music/tonenaming.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

namespace {

// A chord-progression answer list with one current voice, recording queries.
class tProgManager : public tCXInstrumentManagerBase {
public:
    tProgManager() : List(true, false)
    {
        // The list takes ownership of the voice. Voice is a plain pointer, taken before the move
        // leaves owned empty, and is valid as long as List holds the voice.
        auto owned = std::make_unique<tCXEditVoice>(true, "answer");
        Voice = owned.get();
        List.Add(std::move(owned));
        EXPECT_TRUE(List.SetCurrentVoice(Voice));
    }
    tCXVoiceListBase* GetVoiceList() const override { return const_cast<tCXChordProgVoiceList*>(&List); }
    void InstrumentMessage(IInstrument&, std::uint8_t, tImObject) override {}
    void InstrumentMessage(IInstrument&, std::uint8_t, std::unique_ptr<tCXNoteEx>) override {}
    void* InstrumentQuery(IInstrument&, std::uint8_t code, void* data) override
    {
        // The data is read as a single byte, so the sender must point at a std::uint8_t.
        if (code == imChordQualityChanged)
            Queried.push_back(*static_cast<std::uint8_t*>(data));
        return data;
    }
    void InstrumentRemoved(IInstrument&) override {}

    void AddChord(tChordQuality quality, tQuestionRelation relation)
    {
        auto note = std::make_unique<tCXNoteEx>(60, atNoAccidental, 0, 7);
        note->ChordQuality = quality;
        note->Relation = relation;
        Voice->Add(std::move(note));
    }

    tCXChordProgVoiceList List;
    tCXEditVoice* Voice = nullptr;
    std::vector<std::uint8_t> Queried;
};

struct Fixture {
    Fixture()
    {
        // The captions have two sources: Major and Minor come from the language texts, the seventh
        // from the chord suffix.
        texts.Texts().Set(3000, "Major");
        texts.Texts().Set(3002, "Minor");
        MusicDef::SetChordSuffix(cq7, "7");
        // The mask has one bit for each quality, at the position of its number.
        manager.List.ChordOptionMask = (1u << cqMaj) | (1u << cqMi) | (1u << cq7);
        // Six pixels per character replace real font metrics, so the layout does not depend on
        // installed fonts.
        panel.MeasureCaption = [](const std::string& s) { return static_cast<int>(s.size()) * 6; };
        panel.SetInstrumentManager(&manager);
        // Sent last, because the buttons are built from the texts, suffix, mask and measure set
        // above.
        panel.HandleMessage(manager, imRepaint, tImObject());
    }
    // The suffixes are shared by the whole program, so the "7" would otherwise stay for later
    // tests.
    ~Fixture() { MusicDef::ResetChordSuffixes(); }
    // Members are destroyed in reverse order: the panel goes first, while its manager, the timers
    // and the texts still exist.
    LangTexts::ScopedLangTexts texts;
    FakeTimers timers;
    tProgManager manager;
    tCXChordQualityInstrument panel;
};

}  // namespace

TEST(ChordQuality, ButtonsFollowTheEnabledQualitiesInOrder)
{
    Fixture f;
    ASSERT_EQ(f.panel.GetButtonCount(), 3);
    std::vector<std::string> captions;
    std::vector<int> qualities;
    for (int i = 0; i < 3; ++i) {
        captions.push_back(f.panel.GetButton(i)->Caption());
        qualities.push_back(f.panel.GetQualityButton(i)->ChordQuality);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Major", "Minor", "7"}));
    EXPECT_EQ(qualities, (std::vector<int>{cqMaj, cqMi, cq7}));
}

TEST(ChordQuality, RelationsOfTheCurrentChordsAndWhatAClickSends)
{
    Fixture f;
    f.manager.AddChord(cqMi, qrWrong);
    f.manager.AddChord(cqMi, qrNotSelected);
    f.manager.AddChord(cq7, qrNotSelected);
    // The panel goes through the chords when this message arrives. The first chord marks Minor as
    // qrWrong; the second finds the button marked and makes it qrCorrect, although its own
    // relation is qrNotSelected.
    f.panel.HandleMessage(f.manager, imChordQualityChanged, tImObject());
    EXPECT_EQ(f.panel.GetButton(0)->QuestionRelation(), qrNotSelected);
    EXPECT_EQ(f.panel.GetButton(1)->QuestionRelation(), qrCorrect) << "the second chord finds it set";
    EXPECT_EQ(f.panel.GetButton(2)->QuestionRelation(), qrNotSelected) << "relation 0 leaves it unframed";
    // An unmarked button sends its quality, a marked one sends cqNone. The recording manager
    // changes no chord, so the first click does not affect the second.
    f.panel.GetButton(2)->Click();
    f.panel.GetButton(1)->Click();
    EXPECT_EQ(f.manager.Queried, (std::vector<std::uint8_t>{cq7, cqNone}));
}

TEST(ChordQuality, SelectModeDisablesArrowsStepAlong)
{
    Fixture f;
    f.panel.HandleMessage(f.manager, imSelectModeOn, tImObject());
    EXPECT_FALSE(f.panel.Enabled());
    EXPECT_FALSE(f.panel.GetButton(0)->Enabled());
    f.panel.HandleMessage(f.manager, imSelectModeOff, tImObject());
    EXPECT_TRUE(f.panel.GetButton(2)->Enabled());

    // Records which button asks for the focus, by its Tag, which here equals its index.
    struct tFocus : IFramedButtonView {
        std::vector<int> tags;
        void ButtonChanged(tFramedButton&) override {}
        void TakeFocus(tFramedButton& b) override { tags.push_back(b.Tag); }
    } view;
    for (int i = 0; i < 3; ++i)
        f.panel.GetButton(i)->SetView(&view);
    // Left on the first button and right on the last lead nowhere, so the row does not wrap, and
    // up is ignored. Just the two steps from the middle button take the focus, to 0 and then to 2.
    for (const auto& [index, key] : std::vector<std::pair<int, int>>{{0, vkLeft}, {2, vkRight}, {1, vkUp}, {1, vkLeft}, {1, vkRight}}) {
        int k = key;
        f.panel.GetButton(index)->KeyDown(k, 0);
    }
    EXPECT_EQ(view.tags, (std::vector<int>{0, 2}));
    std::vector<std::tuple<int, bool, int>> tabs;
    f.panel.TabHandler = [&](std::uint8_t kind, bool forward, int start) { tabs.emplace_back(kind, forward, start); };
    int tab = vkTab;
    // Tab is handed to TabHandler with the direction, backward because of Shift, and the index of
    // the button it left from.
    f.panel.GetButton(2)->KeyDown(tab, ssShift);
    EXPECT_EQ(tabs, (std::vector<std::tuple<int, bool, int>>{{11, false, 2}}));
    // The view is a local that is destroyed before the fixture, so the buttons must let go of it
    // first.
    for (int i = 0; i < 3; ++i)
        f.panel.GetButton(i)->SetView(nullptr);
}

namespace {

class tChordClient : public IManagerClient {
public:
    void OnAnswerManagerEvent(tCXInstrumentManagerBase&, std::uint8_t code) override { codes.push_back(code); }
    std::vector<std::uint8_t> codes;
};

struct ChordQualityUnderProgression : PlayerTest {};

}  // namespace

TEST_F(ChordQualityUnderProgression, AClickSetsTheQualityTellsTheClientAndPlaysTheBar)
{
    LangTexts::ScopedLangTexts texts;
    FakeTimers timers;
    tCXChordProgVoiceList list(true, false);
    list.System().AddStave(0, false);
    list.TimeSignature().SetPreset(MusicDef::FindTimeSignaturePreset(4, 4));
    list.ChordOptionMask = (1u << cqMaj) | (1u << cqMi);
    auto owned = std::make_unique<tChordProgVoice>(0, "chords");
    tChordProgVoice* chords = owned.get();
    list.Add(std::move(owned));
    ASSERT_TRUE(list.SetCurrentVoice(chords));
    for (int root : {60, 65}) {
        auto chord = std::make_unique<tCXNoteEx>(root, atNoAccidental, -1, 7);
        chord->ChordQuality = cqMaj;
        chord->Relation = qrNotSelected;
        // Note value 6 is a whole note, so each chord fills one 4/4 bar.
        chord->SetNoteValue(6, 0, false);
        chords->Add(std::move(chord));
    }
    chords->RebuildChords();

    tCXChordProgManager manager;
    manager.SetPlayer(player.get());
    tChordClient client;
    manager.Attach(&client, &list);
    manager.SetEditMode(false);
    tCXChordQualityInstrument panel;
    panel.SetInstrumentManager(&manager);
    panel.HandleMessage(manager, imRepaint, tImObject());
    ASSERT_EQ(panel.GetButtonCount(), 2);
    ASSERT_TRUE(chords->SetCursorPos({0, false}));
    // The cursor was set on the voice itself, so the panel is told to read the chord under it. The
    // chord is major, which leaves Minor unmarked; a marked button would send cqNone instead.
    panel.UpdateButtonStates();
    ASSERT_EQ(panel.GetButton(1)->QuestionRelation(), qrNotSelected);

    client.codes.clear();
    panel.GetButton(1)->Click();   // minor
    EXPECT_EQ(chords->GetNote(0)->ChordQuality, cqMi);
    EXPECT_EQ(client.codes, (std::vector<std::uint8_t>{mcChordsChanged}));
    bool played = false;
    // Searching backward from position 0 can match just the start of the text, so this finds
    // events that begin with "on".
    for (const std::string& e : TrackText(1))
        played = played || e.rfind("on", 0) == 0;
    EXPECT_TRUE(played) << "the bar of the chord sounds";
    panel.SetInstrumentManager(nullptr);
    // The client is destroyed before the manager, so the manager must drop it here.
    manager.Detach(&client);
}
