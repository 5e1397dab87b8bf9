#pragma once

// Where the file chooser's controls sit for a window size: the folder row on
// top, the list, the file-name row (save mode only), the folder label with
// Browse, and the button row with Help at the list's left edge and OK at the
// right edge, Cancel 8 pixels left of it. Plain arithmetic, no window.

namespace FileChooserLayout {

struct tBox {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    int Right() const { return X + W; }
    int Bottom() const { return Y + H; }
};

struct tLayout {
    tBox GoToLabel;      // Label1
    tBox Folders;        // ComboBox_DefaultFolders
    tBox ToolBar;        // ToolBar1, right-aligned with the list
    tBox List;           // ListView1
    tBox FileNameLabel;  // Label_Filename
    tBox FileName;       // Edit_Filename
    tBox Path;           // Label_Path, ending 4 pixels before Browse
    tBox Browse;         // Button_Browse, 14 pixels inside the right edge
    tBox Help;
    tBox Cancel;
    tBox Ok;
};

constexpr int kMargin = 8;
constexpr int kRowHeight = 26;
constexpr int kGap = 6;

// labelWidth: the wider of the two labels' texts; buttonWidth: the widest
// button caption. Sizes below the minimum are laid out at the minimum.
tLayout Layout(int width, int height, bool saveMode, int labelWidth, int buttonWidth);

}  // namespace FileChooserLayout
