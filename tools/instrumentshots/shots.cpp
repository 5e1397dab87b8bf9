/*
 * Draws two pianos in the middle of mouse use, and a labelled contact sheet of the images the
 * instruments are drawn with. For the pianos, answer scenes are built first, the widgets are laid
 * out on a surface and then connected to the scenes' managers. Mouse actions are played by calling
 * the piano rules directly, the picture is taken while a key is still held, and the pianos are
 * released and disconnected afterwards. The contact sheet needs no widgets and is painted into an
 * image.
 */
#include "tools/instrumentshots/shots.h"
#include "tools/instrumentshots/surface.h"

#include <memory>
#include <vector>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "instruments/cursormanagers.h"
#include "instruments/ui/instrumentart.h"
#include "instruments/ui/instrumentgraphics.h"
#include "instruments/ui/piano.h"
#include "music/midiservices.h"
#include "music/profiles.h"
#include "music/voicelists.h"

namespace InstrumentShots {

namespace {

// A program list as a General MIDI output gives it.
class tShotOutput : public MidiServices::IProgramOutput, public MidiServices::IOutputSelection {
public:
    void ProgramChange(int, int) override {}
    // Fills in the same three names whatever number is asked for, replacing what the vector held.
    void ListPrograms(int, std::vector<std::string>& names) override
    {
        names = {"0 - Acoustic Grand Piano", "1 - Bright Acoustic Piano", "2 - Electric Grand Piano"};
    }
    // One object plays both roles: the selection answers with itself as the program output.
    IProgramOutput* PitchOutput() override { return this; }
};

using tSurface = tShotSurface;

// An answer voice holding one note for each kind of mark, plus a second correct note on the same
// key. Both pianos get a scene of their own, so hovering and dragging on one does not touch the
// other's notes.
struct tAnswerScene {
    tCXVoiceListEdit list{true, 0, false};
    tCXEditVoice* voice = nullptr;
    tCXInvisibleCursorManager manager;

    tAnswerScene()
    {
        auto owned = std::make_unique<tCXEditVoice>(true, "answer");
        voice = owned.get();
        list.Add(std::move(owned));
        (void)list.SetCurrentVoice(voice);
        voice->SetNoteInputMode(false);
        // Tonic 60 is C, the point from which the degree display enabled below counts.
        list.Key().SetTonicPitch(60, false);
        list.Key().SelectReferenceTones(0);
        list.DegreeDisplay = true;
        // Two notes on key 64, so one key has to carry two marks.
        AddNote(64, qrCorrect);
        AddNote(64, qrCorrect);
        AddNote(67, qrWrong);
        AddNote(70, qrSelected);
        AddNote(48, qrPreselected);
        // Attached once the voice is complete, so the manager starts with the full set of notes;
        // edit mode is then switched off on the connected manager.
        manager.Attach(nullptr, &list);
        manager.SetEditMode(false);
    }
    void AddNote(int pitch, tQuestionRelation relation)
    {
        auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, -1, 7);
        note->Relation = relation;
        voice->Add(std::move(note));
    }
};

tPianoWidget& AddPiano(QWidget& surface, InstrumentArt::tCommonImageSets& sets, int whiteKeys, int top,
                       tCXProfile& profile)
{
    auto* piano = new tPianoWidget(&surface);
    piano->SetBackground(&sets.BackgroundImage);
    piano->SetFrames(&sets.PianoImages);
    piano->SetToneImages(&sets.ToneImages);
    // The profile is set before the geometry, because the height below is asked from the piano
    // itself.
    piano->Piano().SetProfile(&profile);
    // The width is the white keys plus the frame on both sides, so the number of keys decides how
    // much keyboard fits.
    piano->setGeometry(10, top, whiteKeys * InstrumentArt::kWhiteKeyWidth + 2 * InstrumentArt::kPianoFrameSide,
                       piano->Piano().GetFullHeight());
    piano->show();
    return *piano;
}

// Finds an x that surely hits the key: a rectangle from 100 to 120 gives 110. It is used in place
// of fixed numbers, since the two pianos have different key ranges.
int KeyCentreX(const tPianoWidget& piano, int pitch)
{
    const tRect r = piano.Piano().KeyRectOf(pitch);
    return (r.Left + r.Right) / 2;
}

}  // namespace

bool WritePiano(const std::string& dir)
{
    tShotOutput output;
    // Declared after output and so destroyed before it; the services never outlast the object they
    // point to.
    const MidiServices::ScopedServices services(&output, nullptr);
    auto sets = InstrumentArt::BuildCommonImageSets();
    tCXProfile profile(spPiano);

    tAnswerScene small;
    tAnswerScene large;
    tSurface surface(sets->BackgroundImage);
    // The wide piano of 52 white keys with its two frame sides, plus 10 pixels of margin left and
    // right.
    const int width = 52 * InstrumentArt::kWhiteKeyWidth + 2 * InstrumentArt::kPianoFrameSide + 20;
    tPianoWidget& eight = AddPiano(surface, *sets, 8, 10, profile);
    // The small piano starts at 10, so 30 plus its height leaves a gap of 20 between them.
    tPianoWidget& full = AddPiano(surface, *sets, 52, 30 + eight.height(), profile);
    // The surface gets its size only now, as its height follows from where the second piano ends.
    surface.resize(width, full.geometry().bottom() + 10);
    surface.show();

    eight.Piano().SetInstrumentManager(&small.manager);
    full.Piano().SetInstrumentManager(&large.manager);
    // A hovered key on the small piano, a held drag tone with its name on the large one.
    eight.Piano().MouseEnter();
    eight.Piano().MouseMove(KeyCentreX(eight, 62), 150);
    full.Piano().MouseEnter();
    full.Piano().MouseMove(KeyCentreX(full, 79), 150);
    full.Piano().MouseDown(tMouseButton::Left, KeyCentreX(full, 79), 150);

    // Taken between MouseDown and MouseUp, so the held tone is still in the picture.
    const bool ok = surface.grab().save(QString::fromStdString(dir + "/piano.png"));
    // Ends the drag before the manager is removed, so the piano is not disconnected with a button
    // down.
    full.Piano().MouseUp(tMouseButton::Left, KeyCentreX(full, 79), 150);
    eight.Piano().SetInstrumentManager(nullptr);
    full.Piano().SetInstrumentManager(nullptr);
    return ok;
}

// Paints the images into a grid of labelled cells, enlarging small ones by a whole factor and
// shrinking those that would not fit their cell.
bool WriteImageSets(const std::string& dir)
{
    using namespace InstrumentArt;
    struct tItem {
        const char* name;
        QImage image;
        int scale;
    };
    auto sets = BuildCommonImageSets();
    std::vector<tItem> items = {
        {"BackgroundImage", MainBackgroundTile(), 1},
        {"CXButtonBackground", ButtonBackgroundTile(), 1},
        {"ButtonImages", sets->ButtonImages.Picture(), 2},
        {"PianoImages", sets->PianoImages.Picture(), 1},
        {"GuitarImages", sets->GuitarImages.Picture(), 1},
        {"StaffImages", sets->StaffImages.Picture(), 1},
        {"WhiteKey", WhiteKey(), 1},
        {"BlackKey", BlackKey(), 1},
        {"KeyHole", KeyHole(), 3},
        {"Selector", Selector(false), 1},
        {"SelectorHover", Selector(true), 1},
        {"IconOpenString", ToneIcon(0), 3},
        {"IconSelect", ToneIcon(1), 3},
        {"IconPreSelect", ToneIcon(2), 3},
        {"IconCorrect", ToneIcon(3), 3},
        {"IconWrong", ToneIcon(4), 3},
        {"HoverOverlay", sets->ToneImages.HoverOverlay(), 2},
        {"DragOverlay", sets->ToneImages.DragOverlay(), 2},
        {"DotInlay", GuitarDot(), 3},
        {"Fret", GuitarFret(), 3},
        {"FretBoard", FretBoardTile(), 2},
        {"Braces", StaffBraces(), 1},
        {"MouseAccidentals", AccidentalChoice(), 2},
        {"StaffBackground", PaperTile(), 1},
        {"InputCursor", sets->StaffImages.InputCursorOverlay(), 1},
        {"NoteMarking", sets->StaffImages.NoteMarking(), 3},
    };
    // Adds five more images under one shared label; their order in the sheet follows the index.
    for (int index = 2; index <= 6; ++index)
        items.push_back({"Evaluation", EvaluationIcon(index), 3});

    constexpr int kCell = 230;
    constexpr int kColumns = 6;
    // Rounds up, so a partly filled last row still gets space: 31 items in 6 columns give (31 + 5)
    // / 6 = 6 rows.
    const int rows = (static_cast<int>(items.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCell, rows * kCell, QImage::Format_ARGB32_Premultiplied);
    // A middle grey keeps both light and dark images, and their transparent parts, visible.
    sheet.fill(QColor(128, 128, 128));
    QPainter p(&sheet);
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    p.setFont(font);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Cells fill from left to right, then downwards: item 7 lands in column 1 of row 1, at x =
        // 230 and y = 230.
        const int x = static_cast<int>(i % kColumns) * kCell;
        const int y = static_cast<int>(i / kColumns) * kCell;
        p.setPen(Qt::white);
        p.drawText(QRect(x + 4, y + 2, kCell - 8, 16), Qt::AlignLeft, QString::fromLatin1(items[i].name));
        const QImage& image = items[i].image;
        // A null image keeps its label and leaves the cell empty, so a missing picture shows up in
        // the sheet.
        if (image.isNull())
            continue;
        const QSize size = image.size() * items[i].scale;
        // The room below the label is 222 by 206. An image of 400 by 100 is first bounded to 222
        // by 100 and then scaled to 222 by 55, which keeps its shape; one that already fits is not
        // enlarged further.
        const QSize fitted = size.boundedTo(QSize(kCell - 8, kCell - 24));
        p.drawImage(QRect(QPoint(x + 4, y + 20), size.scaled(fitted, Qt::KeepAspectRatio)), image);
    }
    // The painter must let go of the image before it is saved.
    p.end();
    return sheet.save(QString::fromStdString(dir + "/imagesets.png"));
}

}  // namespace InstrumentShots
