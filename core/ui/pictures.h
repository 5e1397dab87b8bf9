#pragma once

// The catalogue of the program's own pictures, image lists and cursors: the
// windows ask for them by the component names of the forms ("Image_Stop",
// "ImageList16x16", "Rubber"), and the catalogue knows the file, the size and,
// for cursors, the hot spot. The files are drawn at build time into
// <resources>/Pictures/ (tools/pictures); every picture also exists at twice
// the size as "<file>@2x.png" for 200 % screens.
//
// An image list is one horizontal strip of Count equal cells of Width x Height.
// The tables are plain data and may be read from any thread; the loaders make
// Qt pixmaps and run on the main thread.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QCursor>
#include <QImage>
#include <QPixmap>

namespace Pictures {

enum class tPictureKind { Picture, ImageList, Cursor };

struct tPictureEntry {
    const char* Name;    // the component or resource name the windows use
    tPictureKind Kind;
    int Width;           // one cell, in pixels at 100 %
    int Height;
    int Count;           // cells of an image list; 1 otherwise
    int HotX;            // cursors only
    int HotY;
};

// Every picture, image list and cursor the windows load, in a stable order.
std::span<const tPictureEntry> Catalogue();
// The entry of a name, compared without regard to letter case (the start-up
// asks for "RUBBER" and "Handpointxp"); null when the catalogue lacks it.
const tPictureEntry* Find(std::string_view name);

// The folder of the picture files, ending in '/'.
std::string Folder();
// The file of an entry at scale 1 or 2: Folder() + Name + ".png" or "@2x.png".
std::string FileOf(const tPictureEntry& entry, int scale = 1);

// Image list cells by meaning, for the callers that pick them by number.
namespace Index16 {
constexpr int kHome = 0;           // the home screen's icon (area 0)
constexpr int kOpenCourse = 1;     // the choose-course and open-setup buttons
constexpr int kSave = 2;
constexpr int kPrint = 3;
constexpr int kResults = 4;
// 5..16, 59 and 60 are the exercise areas (ExerciseIcon below).
constexpr int kUser = 17;
constexpr int kUsers = 18;
constexpr int kHelp = 19;
constexpr int kSettings = 20;
constexpr int kMicrophone = 21;
constexpr int kMidi = 22;
constexpr int kMetronome = 23;
constexpr int kCourse = 24;
constexpr int kStar = 25;
constexpr int kStop = 26;
constexpr int kPencil = 27;
constexpr int kTrash = 28;
constexpr int kExport = 29;
constexpr int kImport = 30;
constexpr int kInfo = 31;
constexpr int kLock = 32;
constexpr int kRefresh = 33;
constexpr int kSongDatabase = 34;
constexpr int kKeyboard = 35;
constexpr int kGuitar = 36;
constexpr int kStaff = 37;
constexpr int kClock = 38;
constexpr int kMail = 39;
constexpr int kWeb = 40;
constexpr int kCloud = 41;
constexpr int kSearch = 42;
constexpr int kPlay = 43;          // every play button of the dialogs
constexpr int kPause = 44;
constexpr int kRecord = 45;
constexpr int kUndo = 46;
constexpr int kRedo = 47;
constexpr int kPlus = 48;
constexpr int kMinus = 49;
constexpr int kCheck = 50;
constexpr int kCross = 51;
constexpr int kWarning = 52;
constexpr int kFilter = 53;
constexpr int kCalendar = 54;
constexpr int kCopy = 55;
constexpr int kNewDocument = 56;
constexpr int kView = 57;
constexpr int kTuner = 58;
constexpr int kNextAssignment = 61;
constexpr int kCount = 62;
// The icon of exercise area 0..14 (ExerciseIconIndex); area 0 is the home screen.
constexpr int ExerciseIcon(int area)
{
    constexpr int kIcons[15] = {0, 7, 6, 5, 12, 11, 13, 8, 10, 14, 9, 15, 16, 59, 60};
    return area >= 0 && area <= 14 ? kIcons[area] : kHome;
}
}  // namespace Index16

// ImageList24x24 cells of the exercise actions and of the home screen's
// hovered course (image 18).
namespace Index24 {
constexpr int kFirstArea = 0;      // areas 1..14 are cells 0..13
constexpr int kOverview = 14;
constexpr int kExSetup = 15;
constexpr int kResults = 16;
constexpr int kHelp = 17;
constexpr int kCourse = 18;
constexpr int kMidiIn = 19;
constexpr int kMicrophone = 20;
constexpr int kStudentOverview = 21;
constexpr int kHighScore = 22;
constexpr int kMetronome = 23;
constexpr int kCount = 24;
// The cell of exercise area 1..14 (the ImageIndex of Action_Ex<N>).
constexpr int ForArea(int area) { return kFirstArea + area - 1; }
}  // namespace Index24

// The cells of ImageList18x18 (and ImageList18x18Disabled) in the order of
// the note-entry actions: rubber, whole .. thirty-second, rest, dot, triplet,
// quintuplet, septuplet, tie, double flat .. double sharp, mouse accidentals,
// and the whole bar (shown on the whole-note action where a bar is entered whole).
constexpr int kNoteToolCount = 20;
constexpr int kNoteToolWholeBar = 19;

// The picture of a name at the screen's scale; a null pixmap when the name or
// its file is missing.
QPixmap LoadPicture(std::string_view name);
// The cells of an image list, left to right; empty when missing.
std::vector<QPixmap> LoadImageList(std::string_view name);
// The cursor of a name with its hot spot; false (cursor unchanged) when the
// name or its file is missing.
bool LoadCursor(std::string_view name, QCursor& cursor);

}  // namespace Pictures
