/*
 * Builds small, fixed musical scenes and draws the answer panels, the text display and the custom
 * controls from them, one PNG for each function. The musical functions fill a voice list or voice,
 * place a widget with its shared images on a surface, connect the two by raw pointer, save the
 * picture and then disconnect them. The two answer panels are given their repaint message
 * directly, after pending Qt events have been delivered, because their layout depends on the
 * resize event. The skin and check controls need no scene and sit on a plain widget. A
 * QApplication must exist before these functions run.
 */
#include "tools/instrumentshots/controlshots.h"
#include "tools/instrumentshots/surface.h"

#include <memory>
#include <vector>

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "core/ui/pictures.h"
#include "instruments/editmanager.h"
#include "instruments/ui/answerbuttons.h"
#include "instruments/ui/checkradio.h"
#include "instruments/ui/controlart.h"
#include "instruments/ui/instrumentart.h"
#include "instruments/ui/skinbutton.h"
#include "instruments/ui/textdisplay.h"
#include "music/editvoice.h"
#include "music/tonenaming.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

namespace InstrumentShots {

namespace {

using tSurface = tShotSurface;

bool Save(QWidget& w, const std::string& dir, const char* name) { return SaveShot(w, dir, name); }

// An answer list with options in one layout mode and an edit-voice manager.
struct tChoiceScene {
    // The manager is given the address of this list, so the list is declared first and outlives
    // it; a copied or moved scene would leave that pointer aimed at the old list.
    tCXVoiceListEdit list{true, 0, true};
    tCXEditVoiceManager manager;

    explicit tChoiceScene(std::uint8_t mode)
    {
        // The raw pointer is taken before the move because the list takes over ownership and
        // SetCurrentVoice still needs to name the voice.
        auto owned = std::make_unique<tCXEditVoice>(true, "answer");
        tCXEditVoice* voice = owned.get();
        list.Add(std::move(owned));
        (void)list.SetCurrentVoice(voice);
        list.AnswerOptions()->LayoutMode = mode;
        manager.Attach(nullptr, &list);
    }
    // Appends one option whose pitches become one element each. They are narrowed to int8_t, so
    // they must stay within -128 to 127; the largest used here is 79.
    void Add(const std::string& name, std::uint8_t group, std::vector<int> pitches, tQuestionRelation mark)
    {
        auto option = std::make_unique<tCXMultiChoiceOption>();
        option->Name = name;
        option->Group = group;
        option->Mark = mark;
        for (const int p : pitches)
            option->Add(std::make_unique<tCXMultiChoiceOptElem>(tToneItem{static_cast<std::int8_t>(p), 0, 0, 0}));
        list.AnswerOptions()->Add(std::move(option));
    }
};

// Creates one choice panel and brings it to its final layout before returning, so that the caller
// can read its geometry to place the next one. The surface owns the panel as its Qt parent, and
// the scene must stay alive while the panel is connected to it.
tMultipleChoiceWidget& AddChoices(QWidget& surface, InstrumentArt::tCommonImageSets& sets, tChoiceScene& scene,
                                  int top)
{
    auto* panel = new tMultipleChoiceWidget(&surface);
    panel->SetBackground(&sets.BackgroundImage);
    panel->SetBackgroundInterior(&sets.CXButtonBackground);
    panel->SetFrames(&sets.ButtonImages);
    // 60 is only a starting height; callers stack panels by the geometry found after the repaint
    // message, not by this number.
    panel->setGeometry(10, top, 520, 60);
    // The surface is already visible when panels are added, and Qt does not show a child added to
    // a visible parent by itself.
    panel->show();
    // The rules take the panel's bounds from its resize, which Qt sends on show.
    QApplication::sendPostedEvents();
    panel->Choices().SetInstrumentManager(&scene.manager);
    // The message is passed straight to the panel's rules, so the layout does not wait for the
    // manager to send one.
    panel->Choices().HandleMessage(scene.manager, imRepaint, tImObject());
    panel->show();
    return *panel;
}

}  // namespace

bool WriteAnswerButtons(const std::string& dir)
{
    // The scope object is created before the first SetLangText and lives to the end of the
    // function, so it also spans the drawing.
    LangTexts::ScopedLangTexts texts;
    SetLangText(532, "2nd octave");
    SetLangText(533, "3rd octave");
    auto sets = InstrumentArt::BuildCommonImageSets();
    // One option for each of four marks, so the picture compares correct, wrong, selected and not
    // selected side by side.
    tChoiceScene rows(kOptionLayoutRows);
    rows.Add("Major", 0, {0, 4, 7}, qrCorrect);
    rows.Add("Minor", 0, {0, 3, 7}, qrWrong);
    rows.Add("Diminished", 0, {0, 3, 6}, qrSelected);
    rows.Add("Augmented", 0, {0, 4, 8}, qrNotSelected);
    tChoiceScene grouped(kOptionLayoutGrouped);
    // The index is the group number given to Add below: 0 heads the triads, 1 the seventh chords.
    grouped.list.AnswerOptions()->SetText(0, "Triads of three different tones");
    grouped.list.AnswerOptions()->SetText(1, "Seventh chords");
    // These five share the same pitches; in this scene only their names tell them apart.
    for (const char* name : {"Major", "Minor", "Dim", "Aug", "Sus4"})
        grouped.Add(name, 0, {0, 4, 7}, qrNotSelected);
    grouped.Add("Dom 7", 1, {0, 4, 7, 10}, qrCorrect);
    grouped.Add("Maj 7", 1, {0, 4, 7, 11}, qrNotSelected);
    tChoiceScene keys(kOptionLayoutIntervalKeyboard);
    const char* names[] = {"Unison", "m2", "M2", "m3", "M3", "P4", "Tritone", "P5", "m6", "M6", "m7", "M7"};
    // Option s spans s semitones above 60, in the order of names. For s = 7 that is {60, 67}, the
    // "P5", which is the one marked correct.
    for (int s = 0; s < 12; ++s)
        keys.Add(names[s], 0, {60, 60 + s}, s == 7 ? qrCorrect : qrNotSelected);
    // The intervals from here on lie outside the loop's range of 0 to 11 semitones: 12, 16 and 19
    // above 60.
    keys.Add("Octave", 0, {60, 72}, qrNotSelected);
    keys.Add("Tenth", 0, {60, 76}, qrWrong);
    keys.Add("Twelfth", 0, {60, 79}, qrNotSelected);

    tSurface surface(sets->BackgroundImage);
    // A provisional height; the real one is known only after the three panels have been laid out,
    // and is set below.
    surface.resize(540, 600);
    surface.show();
    tMultipleChoiceWidget& a = AddChoices(surface, *sets, rows, 10);
    // QRect::bottom() is the last row inside the rectangle. A panel at 10 with height 60 has
    // bottom 69, so the next starts at 89 and 19 rows stay free between them.
    tMultipleChoiceWidget& b = AddChoices(surface, *sets, grouped, a.geometry().bottom() + 20);
    tMultipleChoiceWidget& c = AddChoices(surface, *sets, keys, b.geometry().bottom() + 20);
    surface.resize(540, c.geometry().bottom() + 10);
    surface.show();
    const bool ok = Save(surface, dir, "answerbuttons.png");
    // The picture is saved by now, so the panels let go of the scenes' managers while both sides
    // still exist.
    for (tMultipleChoiceWidget* w : {&a, &b, &c})
        w->Choices().SetInstrumentManager(nullptr);
    return ok;
}

// Draws the chord-quality panel for a voice of three marked chords. The chord suffixes live
// outside this function's objects, so they are set before drawing and reset only after the picture
// has been saved.
bool WriteChordQuality(const std::string& dir)
{
    LangTexts::ScopedLangTexts texts;
    SetLangText(3000, "Major");
    SetLangText(3002, "Minor");
    MusicDef::SetChordSuffix(cq7, "7");
    MusicDef::SetChordSuffix(cqMi7, "m7");
    MusicDef::SetChordSuffix(cqMaj7, "maj7");
    auto sets = InstrumentArt::BuildCommonImageSets();
    tCXChordProgVoiceList list(true, false);
    auto owned = std::make_unique<tCXEditVoice>(true, "chords");
    tCXEditVoice* voice = owned.get();
    list.Add(std::move(owned));
    (void)list.SetCurrentVoice(voice);
    // One bit for each quality. Five are offered but only three get a note below, so the two left
    // over, cqMi7 and cqMaj7, appear without a mark from the voice.
    list.ChordOptionMask = (1u << cqMaj) | (1u << cqMi) | (1u << cq7) | (1u << cqMi7) | (1u << cqMaj7);
    for (const auto& [q, r] : {std::pair{cqMaj, qrCorrect}, std::pair{cq7, qrWrong}, std::pair{cqMi, qrSelected}}) {
        // The pitch is 60 for every note; the chord quality and the relation are what differ.
        auto note = std::make_unique<tCXNoteEx>(60, atNoAccidental, -1, 7);
        note->ChordQuality = q;
        note->Relation = r;
        voice->Add(std::move(note));
    }
    tCXEditVoiceManager manager;
    manager.Attach(nullptr, &list);
    tSurface surface(sets->BackgroundImage);
    surface.resize(540, 120);
    auto* panel = new tChordQualityWidget(&surface);
    panel->SetBackground(&sets->BackgroundImage);
    panel->SetBackgroundInterior(&sets->CXButtonBackground);
    panel->SetFrames(&sets->ButtonImages);
    panel->setGeometry(10, 10, 520, 100);
    // The panel was added before the surface is shown, so it becomes visible along with it and
    // needs no show() of its own.
    surface.show();
    // Delivers posted events first, so the rules know the panel's bounds when the repaint message
    // arrives.
    QApplication::sendPostedEvents();
    panel->Qualities().SetInstrumentManager(&manager);
    panel->Qualities().HandleMessage(manager, imRepaint, tImObject());
    surface.show();
    const bool ok = Save(surface, dir, "chordquality.png");
    // The manager is a local object, so the panel drops its pointer before the function ends.
    panel->Qualities().SetInstrumentManager(nullptr);
    MusicDef::ResetChordSuffixes();
    return ok;
}

// Draws twelve coloured notes in three bars of four, with the middle bar current. The text display
// reads the voice through a pointer, so it is detached again after saving.
bool WriteText(const std::string& dir)
{
    auto sets = InstrumentArt::BuildCommonImageSets();
    tCXEditVoice voice(true, "question");
    const int pitches[] = {60, 62, 64, 64, 65, 67, 69, 71, 72, 74, 76, 77};
    const int colours[] = {5, 5, 4, 4, 7, 7, 7, 0, 7, 7, 5, 7};
    for (int i = 0; i < 12; ++i) {
        auto note = std::make_unique<tCXNoteEx>(pitches[i], atNoAccidental, -1, colours[i]);
        note->ColourIndex = static_cast<std::uint8_t>(colours[i]);
        // Note 3 repeats the 64 of note 2, which makes it the one place in the first bar where a
        // tie has an equal pitch before it.
        note->Tied = i == 3;
        voice.Add(std::move(note));
    }
    // Integer division numbers the bars from 0: notes 0 to 3 get bar 0, 4 to 7 bar 1 and 8 to 11
    // bar 2. SetCurrentBar(1) below therefore picks the second four.
    for (int i = 0; i < 12; ++i)
        voice.Item(i)->BarNumber = i / 4;
    tSurface surface(sets->BackgroundImage);
    surface.resize(360, 140);
    auto* text = new tTextInstrumentWidget(&surface);
    text->SetBackground(&sets->BackgroundImage);
    text->SetBackgroundInterior(&sets->CXButtonBackground);
    text->SetFrames(&sets->ButtonImages);
    text->setGeometry(10, 10, 340, 120);
    text->Text().SetItems(&voice);
    text->Text().SetCurrentBar(1);
    surface.show();
    const bool ok = Save(surface, dir, "text.png");
    text->Text().SetItems(nullptr);
    return ok;
}

bool WriteSkinButtons(const std::string& dir)
{
    QWidget surface;
    // Four columns 176 pixels apart plus a margin of 20 on both sides, 744 pixels in total.
    surface.resize(4 * 176 + 40, 100);
    // Without this a child-style widget may leave its background unpainted; with it Qt fills the
    // surface with the palette's Window colour set below.
    surface.setAutoFillBackground(true);
    QPalette pal = surface.palette();
    pal.setColor(QPalette::Window, QColor(0x2c, 0x34, 0x40));
    surface.setPalette(pal);
    const char* faces[] = {"Image_NewQuestion", "Image_PlayQuestion", "Image_Evaluate", "Image_Stop"};
    const char* captions[] = {"New question", "Repeat", "Check", "Stop"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new TzqSkinButton(&surface);
        b->SetImage(Pictures::LoadPicture(faces[i]).toImage());
        b->SetTransparentColor(0xFF00FF);
        // The rectangle is measured from the button's right edge, so the width is read here, after
        // SetImage, and not before.
        b->SetCaptionRect({b->width() - 126, 1, b->width() - 1, 25});
        b->SetFocusRectIndent(2);
        b->CaptionColors().SetUp(0xEEEEEE);
        b->CaptionColors().SetDown(0xC0C0C0);
        b->CaptionColors().SetDisabled(0x808080);
        b->CaptionColors().SetOver(0xEEFFEE);
        b->SetCaption(captions[i]);
        b->move(20 + 176 * i, 20);
        // The third button, "Check", shows the disabled state.
        if (i == 2)
            b->setEnabled(false);
    }
    // A button with neither image nor caption, to show what the control draws on its own.
    auto* empty = new TzqSkinButton(&surface);
    empty->move(20, 60);
    surface.show();
    return Save(surface, dir, "skinbuttons.png");
}

bool WriteCheckRadio(const std::string& dir)
{
    QWidget surface;
    surface.resize(440, 150);
    surface.setAutoFillBackground(true);
    TQVCbRbHost host;
    ControlArt::SetUpHomeScreenHost(host);
    const char* names[] = {"Ear training basics", "A course with a rather long name that is cut", "&Locked course"};
    // The three rows start at y = 10, 40 and 70. The first is checked, the second has a caption
    // meant to overflow its 220 pixels, and the third is disabled.
    for (int i = 0; i < 3; ++i) {
        auto* r = new TQVRadioButton(&surface);
        r->setGeometry(10, 10 + 30 * i, 220, 28);
        r->SetHost(&host);
        r->SetCaption(names[i]);
        r->SetChecked(i == 0);
        r->setEnabled(i != 2);
    }
    // No SetHost here, so the picture also shows how the control draws itself when nothing
    // supplies its look.
    auto* plain = new TQVRadioButton(&surface);
    plain->setGeometry(10, 105, 220, 28);
    plain->SetCaption("Without a host");
    auto* box = new TQVCheckBox(&surface);
    box->setGeometry(250, 10, 180, 60);
    box->SetHost(&host);
    box->SetCaption("A check box whose caption wraps onto a second line");
    box->SetAlignment(TLeftRight::taRightJustify);
    surface.show();
    return Save(surface, dir, "checkradio.png");
}

}  // namespace InstrumentShots
