/*
 * Places the chooser's controls by working inward from the window's edges: the button row hangs on
 * the bottom, Browse and the save-mode name row stack above it, and the list takes what is left
 * under the folder row.
 */
#include "setup/filechooserlayout.h"

#include <algorithm>

#include "setup/filechooser.h"

namespace FileChooserLayout {

tLayout Layout(int width, int height, bool saveMode, int labelWidth, int buttonWidth)
{
    const int w = std::max(width, kFileChooserMinWidth);
    const int h = std::max(height, kFileChooserMinHeight);
    // The 16 pixels are two gaps of 8, so Help, Cancel and OK cannot overlap: at width 420 a
    // button gets at most 388 / 3 = 129.
    const int button = std::clamp(buttonWidth, 70, (w - 2 * kMargin - 16) / 3);
    const int label = std::clamp(labelWidth, 40, w / 3);
    tLayout l;

    l.ToolBar = {w - kMargin - kRowHeight, kMargin, kRowHeight, kRowHeight};
    l.GoToLabel = {kMargin, kMargin, label, kRowHeight};
    const int foldersX = l.GoToLabel.Right() + kGap;
    l.Folders = {foldersX, kMargin, std::min(240, l.ToolBar.X - kGap - foldersX), kRowHeight};

    l.Ok = {w - kMargin - button, h - kMargin - kRowHeight, button, kRowHeight};
    l.Cancel = {l.Ok.X - 8 - button, l.Ok.Y, button, kRowHeight};
    l.Help = {kMargin, l.Ok.Y, button, kRowHeight};

    l.Browse = {w - 14 - button, l.Ok.Y - kGap - kRowHeight, button, kRowHeight};
    l.Path = {kMargin, l.Browse.Y, std::max(0, l.Browse.X - 4 - kMargin), kRowHeight};

    int listBottom = l.Browse.Y - kGap;
    // Outside save mode both boxes stay empty and the list is 32 pixels taller.
    if (saveMode) {
        l.FileNameLabel = {kMargin, listBottom - kRowHeight, label, kRowHeight};
        const int editX = l.FileNameLabel.Right() + kGap;
        l.FileName = {editX, l.FileNameLabel.Y, w - kMargin - editX, kRowHeight};
        listBottom = l.FileNameLabel.Y - kGap;
    }
    const int listY = l.Folders.Bottom() + kGap;
    l.List = {kMargin, listY, w - 2 * kMargin, std::max(0, listBottom - listY)};
    return l;
}

}  // namespace FileChooserLayout
