#include "core/ui/pictures.h"

#include <algorithm>
#include <cctype>

#include <QFile>
#include <QGuiApplication>

#include "platform/paths.h"

namespace Pictures {

namespace {

using K = tPictureKind;

// Face pictures of the exercise-control buttons: four state frames (up, down,
// over, disabled) of 170 x 26, one button of the 176-pixel row each.
constexpr int kFaceWidth = 4 * 170;

constexpr tPictureEntry kEntries[] = {
    {"Image_NewQuestion", K::Picture, kFaceWidth, 26, 1, 0, 0},
    {"Image_Stop", K::Picture, kFaceWidth, 26, 1, 0, 0},
    {"Image_Evaluate", K::Picture, kFaceWidth, 26, 1, 0, 0},
    {"Image_PlayQuestion", K::Picture, kFaceWidth, 26, 1, 0, 0},
    {"Image_PlayYourAnswer", K::Picture, kFaceWidth, 26, 1, 0, 0},
    {"Image_PlayA", K::Picture, kFaceWidth, 26, 1, 0, 0},
    {"Image_PlayB", K::Picture, kFaceWidth, 26, 1, 0, 0},
    {"Image_BeginClap", K::Picture, kFaceWidth, 26, 1, 0, 0},
    {"Image_RepeatClap", K::Picture, kFaceWidth, 26, 1, 0, 0},
    {"Image_PlayOriginal", K::Picture, kFaceWidth, 26, 1, 0, 0},
    {"Image_PlayChanged", K::Picture, kFaceWidth, 26, 1, 0, 0},

    {"Image_BackgroundTop", K::Picture, 100, 50, 1, 0, 0},
    {"Image_MidiOn", K::Picture, 24, 24, 1, 0, 0},
    {"Image_MidiOff", K::Picture, 24, 24, 1, 0, 0},
    {"Image_Clock", K::Picture, 16, 16, 1, 0, 0},
    {"Progressbar_Left", K::Picture, 2, 15, 1, 0, 0},
    {"Progressbar_Right", K::Picture, 2, 15, 1, 0, 0},
    {"Progressbar_green", K::Picture, 8, 15, 1, 0, 0},
    {"Progressbar_white", K::Picture, 8, 15, 1, 0, 0},
    {"Progressbar_orange", K::Picture, 8, 15, 1, 0, 0},
    {"Progressbar_red", K::Picture, 8, 15, 1, 0, 0},
    {"PitchMeter72x50", K::Picture, 72, 50, 1, 0, 0},
    // The guitar tuner's background; its needle turns about (150, 144).
    {"PitchMeter194x287", K::Picture, 300, 201, 1, 0, 0},
    {"Highscore59x56", K::Picture, 59, 56, 1, 0, 0},
    {"Tutorface_smile53x50", K::Picture, 53, 50, 1, 0, 0},
    {"HintLamp2", K::Picture, 29, 45, 1, 0, 0},
    {"Image_PaperLogo", K::Picture, 360, 90, 1, 0, 0},
    {"Image_Cantorix6", K::Picture, 240, 60, 1, 0, 0},
    {"WelcomeWindow_EmptyInfoPanenoalpha", K::Picture, 996, 648, 1, 0, 0},
    // The picture of the splash and About form (its Image1).
    {"SplashForm_Image1", K::Picture, 420, 220, 1, 0, 0},
    {"ToolbarBackgroundImage", K::Picture, 64, 75, 1, 0, 0},
    // The chord page's keyboard (its Image1): from F (MIDI 53), 77 pixels an
    // octave, seven white keys of 11; black keys from y 0 to 12.
    {"KeyboardPicture285x20", K::Picture, 285, 20, 1, 0, 0},
    // The pitch range editor's keyboard: from F (MIDI 41) at x 3, 77 pixels an octave.
    {"KeyboardPicture308x35", K::Picture, 308, 35, 1, 0, 0},
    // The pitch range editor's grand staff: treble lines at y 28..60, bass
    // lines at y 81..113, 8 pixels apart (a step is 4).
    {"GrandStaff160x123", K::Picture, 160, 123, 1, 0, 0},
    // The main window's small treble staff (Image23): lines 4 pixels apart at
    // y 12..28, as the structure view draws notes over it.
    {"Image23", K::Picture, 160, 40, 1, 0, 0},

    {"ImageList16x16", K::ImageList, 16, 16, Index16::kCount, 0, 0},
    {"ImageList18x18", K::ImageList, 18, 18, kNoteToolCount, 0, 0},
    {"ImageList18x18Disabled", K::ImageList, 18, 18, kNoteToolCount, 0, 0},
    {"ImageList24x24", K::ImageList, 24, 24, Index24::kCount, 0, 0},
    // Double sharp, sharp, natural, flat, note head.
    {"ImageList_Micro", K::ImageList, 5, 11, 5, 0, 0},
    // Too high, too low, wrong, right, neutral.
    {"ImageList_NoteEvaluation", K::ImageList, 11, 11, 5, 0, 0},
    // Song, melody, course.
    {"ImageList_MelodyList", K::ImageList, 12, 12, 3, 0, 0},
    // Full score, passed, failed, low score, hint, new question.
    {"InfoIconPNGImages", K::ImageList, 41, 41, 6, 0, 0},
    // Lamp 0, lamp 1, idle.
    {"ClapPNGImages", K::ImageList, 36, 36, 3, 0, 0},
    // The home screen's mode buttons: checked, unchecked, both under the mouse,
    // two unused cells and the disabled look; the circle sits level with the
    // caption, which starts 9 pixels down.
    {"QVCbRbHost1_Glyph", K::ImageList, 22, 34, 7, 0, 0},
    // Beat, other beat, at rest.
    {"MetronomePngImages", K::ImageList, 42, 60, 3, 0, 0},
    // Exercise areas 1..14.
    {"MenudlgPngImages", K::ImageList, 101, 51, 14, 0, 0},
    // The imitation exercises' bar strip: tiles (highlighted x 9 + kind x 3
    // + left cap, middle, right cap), centre pictures (highlighted x 3 +
    // kind) and the time signatures of presets 1..15.
    {"ImitationLampImages", K::ImageList, 22, 110, 18, 0, 0},
    {"ImitationIconImages", K::ImageList, 55, 110, 6, 0, 0},
    {"TimeSignatureLabels", K::ImageList, 20, 30, 15, 0, 0},

    {"Crosshair1", K::Cursor, 32, 32, 1, 15, 15},
    {"Crosshair2", K::Cursor, 32, 32, 1, 15, 15},
    {"CrosshairNote", K::Cursor, 32, 32, 1, 15, 15},
    {"Rubber", K::Cursor, 32, 32, 1, 3, 3},
    {"Speaker", K::Cursor, 32, 32, 1, 4, 7},
    {"Tiesml", K::Cursor, 32, 32, 1, 4, 4},
    {"Whole", K::Cursor, 32, 32, 1, 12, 5},
    {"HandpointXP", K::Cursor, 32, 32, 1, 11, 2},
};

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The 2x file on screens of more than 150 %, where it exists.
QPixmap LoadScaled(const tPictureEntry& entry)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    if (ratio > 1.5) {
        const QString large = QString::fromStdString(FileOf(entry, 2));
        QPixmap pixmap;
        if (QFile::exists(large) && pixmap.load(large)) {
            pixmap.setDevicePixelRatio(2.0);
            return pixmap;
        }
    }
    QPixmap pixmap;
    (void)pixmap.load(QString::fromStdString(FileOf(entry, 1)));
    return pixmap;
}

}  // namespace

std::span<const tPictureEntry> Catalogue() { return kEntries; }

const tPictureEntry* Find(std::string_view name)
{
    for (const tPictureEntry& entry : kEntries)
        if (SameName(entry.Name, name))
            return &entry;
    return nullptr;
}

std::string Folder() { return Paths::ResourcesDir() + "Pictures/"; }

std::string FileOf(const tPictureEntry& entry, int scale)
{
    return Folder() + entry.Name + (scale == 2 ? "@2x.png" : ".png");
}

QPixmap LoadPicture(std::string_view name)
{
    const tPictureEntry* entry = Find(name);
    return entry ? LoadScaled(*entry) : QPixmap();
}

std::vector<QPixmap> LoadImageList(std::string_view name)
{
    std::vector<QPixmap> cells;
    const tPictureEntry* entry = Find(name);
    if (!entry || entry->Kind != tPictureKind::ImageList)
        return cells;
    const QPixmap strip = LoadScaled(*entry);
    if (strip.isNull())
        return cells;
    const int scale = static_cast<int>(strip.devicePixelRatio());
    const int w = entry->Width * scale;
    const int h = entry->Height * scale;
    // A strip of another size than the catalogue's would cut wrong cells.
    if (strip.width() != w * entry->Count || strip.height() != h)
        return cells;
    for (int i = 0; i < entry->Count; ++i) {
        QPixmap cell = strip.copy(i * w, 0, w, h);
        cell.setDevicePixelRatio(strip.devicePixelRatio());
        cells.push_back(cell);
    }
    return cells;
}

bool LoadCursor(std::string_view name, QCursor& cursor)
{
    const tPictureEntry* entry = Find(name);
    if (!entry || entry->Kind != tPictureKind::Cursor)
        return false;
    const QPixmap pixmap = LoadScaled(*entry);
    if (pixmap.isNull())
        return false;
    // Hot spots are given at 100 %; QCursor scales them by the pixmap's ratio.
    cursor = QCursor(pixmap, entry->HotX, entry->HotY);
    return true;
}

}  // namespace Pictures
