// guitar.png, solfege.png, screenneck.png and tuner.png.

#include <memory>
#include <string>

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "instruments/editmanager.h"
#include "instruments/solfege.h"
#include "instruments/ui/customtuner.h"
#include "instruments/ui/guitar.h"
#include "instruments/ui/instrumentart.h"
#include "instruments/ui/microguitar.h"
#include "instruments/ui/solfege.h"
#include "music/editvoice.h"
#include "music/profiles.h"
#include "music/tonenaming.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"
#include "tools/instrumentshots/shots.h"
#include "tools/instrumentshots/surface.h"

namespace InstrumentShots {

namespace {

// An answer list with a current edit voice behind an edit-voice manager.
struct tScene {
    // Declared before the manager, which keeps working on this list through its address; members
    // are destroyed in reverse order, so the manager goes first.
    tCXVoiceListEdit list{true, 0, false};
    // Not owned: it points into the voice that the list owns, and lets Add append notes later.
    tCXEditVoice* voice = nullptr;
    tCXEditVoiceManager manager;
    tScene()
    {
        auto owned = std::make_unique<tCXEditVoice>(true, "answer");
        voice = owned.get();
        list.Add(std::move(owned));
        (void)list.SetCurrentVoice(voice);
        manager.Attach(nullptr, &list);
    }
    // Appends one marked note to the current voice. With the default string of -1 the note is not
    // tied to a string; guitar scenes pass a number when a mark must sit on a particular one.
    void Add(int pitch, tQuestionRelation relation, int string = -1)
    {
        auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, string, 7);
        note->Relation = relation;
        note->GroupEnd = true;
        voice->AddNote(std::move(note));
    }
};

// Creates a guitar on the surface and connects it to the scene's manager last, once images,
// profile, string height and options are in place. The surface owns the widget.
tGuitarWidget* AddGuitar(QWidget& surface, InstrumentArt::tCommonImageSets& sets, tScene& scene, int top, bool left)
{
    auto* guitar = new tGuitarWidget(&surface);
    guitar->SetBackground(&sets.BackgroundImage);
    guitar->SetFrames(&sets.GuitarImages);
    guitar->SetToneImages(&sets.ToneImages);
    tCXGuitarControl& rules = guitar->Guitar();
    rules.SetStringProfile(tCXCustomStringProfile());   // the dots come with a profile
    rules.SetStringHeight(16);
    // The bit is added to the options already there, so the other defaults stay on.
    if (left)
        rules.SetOptions(rules.Options() | (1u << gtLeftHanded));
    // Height 120 with callers' tops of 10, 150 and 290 leaves 20 pixels between the necks.
    guitar->setGeometry(10, top, 700, 120);
    rules.SetInstrumentManager(&scene.manager);
    return guitar;
}

bool WriteGuitar(const std::string& dir)
{
    LangTexts::ScopedLangTexts texts;
    // The %d stands for the number of octaves; the two shifted guitars below are the scenes these
    // texts are for.
    SetLangText(3713, "%d octaves lower");
    SetLangText(3714, "%d octaves higher");
    auto sets = InstrumentArt::BuildCommonImageSets();
    tShotSurface surface(sets->BackgroundImage);
    surface.resize(720, 450);

    // Right-handed: marks side by side, a preselected and an unplaced note,
    // shifted two octaves for a low range.
    tScene marks;
    // The same pitch on the same string twice, once correct and once wrong, so that two marks have
    // to share one position.
    marks.Add(48, qrCorrect, 1);
    marks.Add(48, qrWrong, 1);
    marks.Add(55, qrSelected);
    marks.Add(43, qrPreselected);
    AddGuitar(surface, *sets, marks, 10, false);
    // The range is set after the guitar has been connected to the manager, not as part of building
    // the scene.
    marks.manager.SetPitchRange(40, 70);

    // Left-handed with the same marks, shifted up an octave.
    tScene mirrored;
    // As in the first scene, two marks share a position, but the notes lie higher and there is no
    // preselected one.
    mirrored.Add(79, qrCorrect, 1);
    mirrored.Add(79, qrWrong, 1);
    mirrored.Add(71, qrSelected);
    AddGuitar(surface, *sets, mirrored, 150, true);
    mirrored.manager.SetPitchRange(60, 95);

    // Scale degrees of A major.
    tScene degrees;
    // Three sharps, with A (57) as tonic. No notes are added: the degree display is the subject of
    // this neck.
    degrees.list.Key().SetSignature(3);
    degrees.list.Key().SetTonicPitch(57, false);
    degrees.list.DegreeDisplay = true;
    AddGuitar(surface, *sets, degrees, 290, false);

    surface.show();
    return SaveShot(surface, dir, "guitar.png");
}

// Draws three solfege keyboards: a major one with marks, one in another mode, and a two-octave one
// with the extra button. List settings go in before place(), because it computes the buttons;
// notes added afterwards need RefreshMarks.
bool WriteSolfege(const std::string& dir)
{
    ScopedToneNaming naming;
    naming.Naming().Style = 3;   // movable do
    auto sets = InstrumentArt::BuildCommonImageSets();
    tShotSurface surface(sets->BackgroundImage);
    surface.resize(640, 220);
    // Keeps a scene and the widget that shows it together, so both can be reached when the widgets
    // are disconnected at the end.
    struct tKeys {
        tScene scene;
        tSolfegeWidget* widget = nullptr;
    };
    auto place = [&](tKeys& keys, int left, int top, int width, bool two) {
        keys.widget = new tSolfegeWidget(&surface);
        keys.widget->SetFrames(&sets->ButtonImages);
        keys.widget->SetBackground(&sets->BackgroundImage);
        keys.widget->SetBackgroundInterior(&sets->CXButtonBackground);
        keys.widget->setGeometry(left, top, width, 88);
        tCXSolfegeKeyboard& rules = keys.widget->Keyboard();
        rules.SetInstrumentManager(&keys.scene.manager);
        rules.SetTwoOctaves(two);
        // Comes last because the buttons depend on the manager's list and on the number of octaves
        // set just above.
        rules.UpdateButtons();
    };
    tKeys major;
    place(major, 10, 10, 224, false);
    // The marks are placed relative to the keyboard's own lowest pitch. With a base of 60 they
    // would fall on 64, twice, and on 67.
    const int base = major.widget->Keyboard().BasePitch();
    major.scene.Add(base + 4, qrCorrect);
    major.scene.Add(base + 4, qrWrong);
    major.scene.Add(base + 7, qrSelected);
    // The notes were added after place() had already updated the buttons, so the marks have to be
    // refreshed by hand.
    major.widget->Keyboard().RefreshMarks();
    tKeys minor;
    // Set before place(), so the first button update already sees this mode.
    minor.scene.list.Key().SetModeDegree(5);
    place(minor, 250, 10, 240, false);
    tKeys two;
    two.scene.list.SetOptionBit(kListOptionExtraButton, true);
    place(two, 10, 115, 440, true);
    surface.show();
    const bool ok = SaveShot(surface, dir, "solfege.png");
    // The keys are declared after the surface and are destroyed before it, while the widgets live
    // on as the surface's children. Without this they would be left pointing at dead managers.
    for (tKeys* keys : {&major, &minor, &two})
        keys->widget->Keyboard().SetInstrumentManager(nullptr);
    return ok;
}

// Paints four necks one below another, straight from paintEvent. For each row it installs a fresh
// profile set as the global one, computes the neck from it, paints and clears the global again, so
// neither the scheme nor the left-handed flag carries over to the next row.
class tNeckSurface : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(236, 236, 236));
        struct tRow { tStringScheme scheme; bool left; bool small; };
        const tRow rows[] = {{stGuitar6Str, false, false}, {stGuitar6Str, true, false},
                             {stBass4Str, false, true}, {stViolin, false, true}};
        int top = 10;
        for (const tRow& row : rows) {
            tCXProfiles profiles;
            ProfilesUnit::SetProfiles(&profiles);
            profiles.SelectStringInstrument(row.scheme);
            profiles.LeftHanded = row.left;
            // Both kinds are held through the base class, so the code below treats them alike;
            // only the arguments of ComputeFretPositions still differ.
            std::unique_ptr<tGuitarBase> neck =
                row.small ? std::make_unique<tMicroGuitar>() : std::make_unique<tGuitarBase>();
            neck->ComputeFretPositions(row.small ? 0 : 48, 300, row.small ? 20 : 12);
            const tCXStringProfile& profile = *profiles.StringInstrument;
            // Three semitones above open string 1, converted from sounding to written pitch
            // because the tones below are given as written.
            const int written = profile.SoundingToWritten(profile.OpenString(1) + 3);
            // The first tone appears twice to show two marks on one spot; the third is the open
            // string 0.
            const tToneItem tones[] = {{static_cast<std::int8_t>(written), 0, 0, 0},
                                       {static_cast<std::int8_t>(written), 0, 0, 0},
                                       {static_cast<std::int8_t>(profile.SoundingToWritten(profile.OpenString(0))), 0, 0, 0}};
            ScreenGuitar::Paint(p, *neck, tones, 10, top, 3);
            // Uses the height the neck has after its computation, plus a gap of 14, so necks of
            // different sizes do not overlap.
            top += neck->Height + 14;
            // profiles is local to this pass of the loop, so the global pointer must be cleared
            // before it goes away.
            ProfilesUnit::SetProfiles(nullptr);
        }
    }
};

bool WriteScreenNeck(const std::string& dir)
{
    tNeckSurface surface;
    surface.resize(320, 220);
    surface.show();
    return SaveShot(surface, dir, "screenneck.png");
}

// Photographs a dialog that is opened by a blocking call. The work is queued beforehand with a
// zero timer, runs inside the dialog's event loop, takes the picture and then closes the dialog so
// that the call returns.
bool WriteTuner(const std::string& dir)
{
    LangTexts::ScopedLangTexts texts;
    SetLangText(5700, "Custom string tuning");
    SetLangText(5702, "Strings:");
    SetLangText(5704, "Notes written an octave higher");
    SetLangText(90, "OK");
    SetLangText(93, "Cancel");
    SetLangText(137, "Play");
    tCXCustomStringProfile profile;
    bool ok = false;
    // Must be queued before the dialog opens, since nothing after the blocking call runs until it
    // closes. Capturing by reference works because ok and dir are still in scope at that moment.
    QTimer::singleShot(0, [&] {
        tGuitarCustomTuner* form = ScrGuitarTuner::Form();
        if (!form)
            return;
        ok = form->grab().save(QString::fromStdString(dir + "/tuner.png"));
        // Rejecting ends the dialog; it follows the grab so the form is still open when it is
        // drawn.
        form->reject();
    });
    ScrGuitarTuner::ShowCustomStringTuner(profile);
    ScrGuitarTuner::FreeForm();
    return ok;
}

// These objects are constructed before main, in the order written here, so main can run the
// writers through RegisteredWriters without naming them.
const Registrar kGuitar(&WriteGuitar);
const Registrar kSolfege(&WriteSolfege);
const Registrar kNeck(&WriteScreenNeck);
const Registrar kTuner(&WriteTuner);

}  // namespace

}  // namespace InstrumentShots
