#pragma once

// The program's artwork, drawn with QPainter in logical pixels: one calm
// palette, one set of motifs (notes, rhythm, microphone, pencil ...) that the
// icons of every size share. Each Draw function paints into the painter's
// current coordinates; the caller scales for 200 % pictures.

#include <QColor>
#include <QPainter>
#include <QRectF>

#include "core/ui/pictures.h"

namespace Art {

namespace Palette {
inline const QColor kInk{0x3c, 0x46, 0x54};
inline const QColor kInkSoft{0x6b, 0x76, 0x85};
inline const QColor kLine{0xc9, 0xcf, 0xd8};
inline const QColor kPaper{0xf5, 0xf7, 0xf9};
inline const QColor kBlue{0x3f, 0x78, 0xb4};     // intervals
inline const QColor kTeal{0x2f, 0x8f, 0x83};     // chords and scales
inline const QColor kAmber{0xd0, 0x84, 0x26};    // rhythm
inline const QColor kPlum{0x84, 0x63, 0xae};     // melody
inline const QColor kGreen{0x4f, 0x9d, 0x5e};
inline const QColor kRed{0xc4, 0x4f, 0x45};
inline const QColor kGold{0xe6, 0xb3, 0x2e};
inline const QColor kFace{0x46, 0x52, 0x63};     // button faces
}  // namespace Palette

// The colour of exercise area 1..14 by its group on the home screen.
QColor AreaColour(int area);
// The motif of exercise area 1..14 inside a square box.
void DrawAreaMotif(QPainter& p, const QRectF& box, int area, const QColor& colour);

// Menu and toolbar glyphs, each inside a square box.
enum class tGlyph {
    Home, Folder, Save, Print, Results, User, Users, Help, Settings, Microphone, Midi, Metronome, Course,
    Star, Stop, Pencil, Trash, Export, Import, Info, Lock, Refresh, Database, Keyboard, Guitar, Staff,
    Clock, Mail, Globe, Cloud, Search, Play, Pause, Record, Undo, Redo, Plus, Minus, Check, Cross,
    Warning, Filter, Calendar, Copy, NewDocument, Tuner, Next, Trophy, Eye, Note, Lamp
};
void DrawGlyph(QPainter& p, const QRectF& box, tGlyph glyph, const QColor& colour);

// Draws one catalogue entry at logical size (cells side by side for an image
// list). False when the entry has no drawing.
bool DrawEntry(QPainter& p, const Pictures::tPictureEntry& entry);

// The family of the program's music font for clefs; empty draws staves
// without clefs (a build without the font).
void SetMusicFontFamily(const QString& family);

// The application icon at a square size.
void DrawAppIcon(QPainter& p, int size);

}  // namespace Art
