#!/usr/bin/python3
"""Builds the Cantorix music fonts from Debian's Emmentaler (lilypond-fonts).

The staff writes each symbol as the character U+F000 + code, with the cell's
top-left corner at a point computed from the symbol's reference point minus a
fixed offset (in hundredths of a staff space). No Debian font uses those code
points, so this script copies the needed Emmentaler glyphs there and moves
each outline so that the offsets used by the drawing code put the symbol on
its reference point: a note head centred on its pitch line, a flag on the end
of its stem, an accidental just left of the head, and so on (see
calibration.md). The classic and the jazz look use different offsets, so the
same glyphs are written twice with two calibrations.

The fonts are released under the SIL Open Font License like their source; the
OFL reserves the names "Emmentaler" and "Feta", so the derived fonts carry
names of their own.

Usage: make_font.py --source emmentaler-20.otf --out-dir DIR
"""

import argparse
import os
import sys

try:
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.boundsPen import BoundsPen
    from fontTools.pens.t2CharStringPen import T2CharStringPen
    from fontTools.pens.transformPen import TransformPen
    from fontTools.ttLib import TTFont
except ImportError:
    sys.exit("make_font.py: python3-fonttools is missing (apt-get install python3-fonttools)")

# The drawing code sets the font size to (p x space x 1184 + 15000) div 30000
# pixels for p percent, so at 100 % an em is 1184/300 staff spaces.
UNITS_PER_EM = 1184
SPACE = 300                      # font units per staff space in the derived fonts
SOURCE_SPACE = 250               # Emmentaler: staff height = 4 spaces = 1000 units
ASCENT = 4.63                    # staff spaces from the cell top to the baseline
DESCENT = 3.0
HEAD_LEFT = 0.64                 # a head's left edge lies this far left of its point
ACCIDENTAL_GAP = 0.12            # clear space between an accidental and its head

# Width the drawing code reserves for each accidental (hundredths), keyed by code.
ACCIDENTAL_WIDTH = {0xDC: 135, 0x23: 127, 0x62: 137, 0xBA: 130, 0x6E: 119}


def glyph(code, name, anchor, classic, jazz, ref=(0.0, 0.0), scale=1.0):
    """One glyph: source name, anchor on the source outline, offsets per look.

    classic and jazz are (dx, dy, percent): the offset the drawing code
    subtracts from the reference point and the font size it draws at.
    ref is where the anchor belongs relative to the reference point, in staff
    spaces, x to the right and y upwards. scale sizes the outline at 100 %.
    """
    return dict(code=code, name=name, anchor=anchor, looks=dict(classic=classic, jazz=jazz),
                ref=ref, scale=scale)


SMALL_DIGITS = [0xBC, 0xC1, 0xAA, 0xA3, 0xA2, 0xB0, 0xA4, 0xA6, 0xA5, 0xBB]
DIGIT_NAMES = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]

# Time-signature digits: the numerator is drawn 2 spaces above the
# denominator, so with the reference point on the bottom staff line the
# numerator fills the upper and the denominator the lower half of the staff.
# The jazz offsets place the two 0.58 spaces further apart; the digits are
# centred on the middle of that gap.
TIME_DIGIT_CLASSIC = (0, 350, 97)
TIME_DIGIT_JAZZ = (0, 464, 97)

GLYPHS = [
    glyph(0x2E, "dots.dot", "centre", (24, 462, 100), (24, 575, 100)),
    glyph(0x26, "clefs.G", "origin", (0, 460, 100), (0, 560, 100)),
    glyph(0x3F, "clefs.F", "origin", (0, 480, 100), (0, 600, 100)),
    glyph(0x42, "clefs.C", "origin", (0, 470, 100), (0, 580, 100)),
    glyph(0x2F, "clefs.percussion", "left", (0, 460, 100), (0, 460, 100)),
    glyph(0xD6, "clefs.percussion", "left", (0, 570, 100), (0, 570, 100)),
    glyph(0xCF, "noteheads.s2", "centre", (64, 463, 100), (52, 512, 90)),
    glyph(0xFA, "noteheads.s1", "centre", (64, 463, 100), (58, 490, 85)),
    glyph(0x77, "noteheads.s0", "centre", (58, 463, 100), (58, 515, 91)),
    glyph(0xC0, "noteheads.s2cross", "centre", (52, 572, 100), (62, 572, 100)),
    glyph(0xF3, "noteheads.s2slash", "centre", (99, 575, 100), (99, 575, 100)),
    glyph(0xE1, "noteheads.s2diamond", "centre", (52, 575, 100), (52, 575, 100)),
    glyph(0xE2, "noteheads.s2triangle", "centre", (52, 575, 100), (52, 575, 100)),
    # Rests stand on the middle line; the whole rest hangs from the line above.
    glyph(0xA8, "rests.5", "hcentre", (75, 473, 100), (45, 583, 100)),
    glyph(0xC5, "rests.4", "hcentre", (60, 474, 100), (43, 564, 100)),
    glyph(0xE4, "rests.3", "hcentre", (50, 470, 100), (43, 572, 100)),
    glyph(0xCE, "rests.2", "hcentre", (40, 454, 100), (67, 564, 100)),
    glyph(0xEE, "rests.1", "hcentre", (55, 461, 100), (55, 569, 100)),
    glyph(0xB7, "rests.0", "hcentre", (55, 461, 100), (55, 577, 100), ref=(0.0, 1.0)),
    # Flags sit on the stem end: 3.5 spaces from the head point for an eighth
    # stem up, 5.65 below the flag offset for stems down (see calibration.md).
    glyph(0x4B, "flags.u3", "origin", (0, 672, 100), (0, 792, 100), ref=(0.0, 3.5)),
    glyph(0x72, "flags.u4", "origin", (0, 692, 100), (0, 792, 100), ref=(0.0, 3.5)),
    glyph(0x4A, "flags.d3", "origin", (0, 215, 100), (0, 345, 100), ref=(0.0, -3.5)),
    glyph(0x52, "flags.d4", "origin", (0, 175, 100), (0, 300, 100), ref=(0.0, -4.0)),
    glyph(0x2D, "hyphen", "centre", (0, 100, 50), (0, 100, 50), ref=(0.42, -1.6), scale=1.2),
    glyph(0x2B, "plus", "centre", (0, 100, 50), (0, 100, 50), ref=(0.3, -1.6), scale=0.6),
]
for _code, _name, _classic, _jazz in [
        (0xDC, "accidentals.doublesharp", (49, 455, 100), (67, 575, 100)),
        (0x23, "accidentals.sharp", (48, 465, 100), (51, 575, 100)),
        (0x62, "accidentals.flat", (25, 455, 100), (25, 575, 100)),
        (0xBA, "accidentals.flatflat", (111, 455, 100), (111, 575, 100)),
        (0x6E, "accidentals.natural", (32, 455, 100), (32, 575, 100))]:
    # Drawn without shift an accidental covers its head; the caller shifts it
    # left by its reserved width, which brings the right edge next to the head.
    _width = ACCIDENTAL_WIDTH[_code] / 100.0
    GLYPHS.append(glyph(_code, _name, "right", _classic, _jazz,
                        ref=(_width - HEAD_LEFT - ACCIDENTAL_GAP, 0.0)))
for _digit, _name in enumerate(DIGIT_NAMES):
    # Tuplet digits: small, centred on their reference point.
    GLYPHS.append(glyph(SMALL_DIGITS[_digit], _name, "centre", (43, 481, 100), (26, 576, 100),
                        scale=0.6))
    GLYPHS.append(glyph(0x30 + _digit, _name, "bottomleft", TIME_DIGIT_CLASSIC, TIME_DIGIT_JAZZ))

STYLES = {
    "classic": dict(family="Cantorix Music", file="CantorixMusic.otf"),
    "jazz": dict(family="Cantorix Music Jazz", file="CantorixJazz.otf"),
}


def bounds(glyph_set, name):
    pen = BoundsPen(glyph_set)
    glyph_set[name].draw(pen)
    return pen.bounds or (0, 0, 0, 0)


def anchor_point(kind, box):
    xmin, ymin, xmax, ymax = box
    if kind == "centre":
        return ((xmin + xmax) / 2.0, (ymin + ymax) / 2.0)
    if kind == "hcentre":
        return ((xmin + xmax) / 2.0, 0.0)
    if kind == "right":
        return (xmax, 0.0)
    if kind == "left":
        return (xmin, 0.0)
    return (0.0, 0.0)    # origin and bottomleft: the source origin


def placement(entry, look, box):
    """The affine map (scale, x shift, y shift) from source to derived units."""
    dx, dy, percent = entry["looks"][look]
    p = percent / 100.0
    # The glyph is drawn at p x the 100 % size: the outline is scaled up by 1/p
    # so the symbol keeps its size, and its place is divided by p because the
    # cell grows with the font size.
    s = entry["scale"] * SPACE / SOURCE_SPACE / p
    ax, ay = anchor_point(entry["anchor"], box)
    rx, ry = entry["ref"]
    target_x = (dx / 100.0 + rx) / p
    target_y = ASCENT - (dy / 100.0 - ry) / p
    return s, target_x * SPACE - ax * s, target_y * SPACE - ay * s


def build(source_path, look, out_path):
    source = TTFont(source_path)
    glyph_set = source.getGlyphSet()
    missing = sorted({e["name"] for e in GLYPHS if e["name"] not in glyph_set})
    if missing:
        sys.exit("make_font.py: %s lacks %s" % (source_path, ", ".join(missing)))

    order = [".notdef", "space"]
    charstrings = {}
    metrics = {}
    cmap = {0xF020: "space"}
    charstrings[".notdef"] = T2CharStringPen(0, None).getCharString()   # empty, so a gap never shows a box
    metrics[".notdef"] = (0, 0)
    charstrings["space"] = T2CharStringPen(0, None).getCharString()
    metrics["space"] = (SPACE // 2, 0)

    for entry in GLYPHS:
        name = "u%04X" % (0xF000 + entry["code"])
        box = bounds(glyph_set, entry["name"])
        s, tx, ty = placement(entry, look, box)
        pen = T2CharStringPen(0, None)
        glyph_set[entry["name"]].draw(TransformPen(pen, (s, 0, 0, s, tx, ty)))
        charstrings[name] = pen.getCharString()
        right = box[2] * s + tx
        left = box[0] * s + tx
        advance = max(0, int(round(right + 0.1 * SPACE)))
        metrics[name] = (advance, int(round(min(left, 0))))
        cmap[0xF000 + entry["code"]] = name
        order.append(name)

    style = STYLES[look]
    family = style["family"]
    fb = FontBuilder(UNITS_PER_EM, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    ascent = int(round(ASCENT * SPACE))
    descent = int(round(DESCENT * SPACE))
    source_names = source["name"]
    copyright_text = source_names.getDebugName(0) or "Copyright the LilyPond authors"
    fb.setupNameTable({
        "copyright": copyright_text,
        "familyName": family,
        "styleName": "Regular",
        "uniqueFontIdentifier": family + " Regular",
        "fullName": family + " Regular",
        "psName": family.replace(" ", "") + "-Regular",
        "version": "Version 1.0",
        "description": "Music glyphs derived from Emmentaler (GNU LilyPond) for Cantorix",
        "licenseDescription": "This Font Software is licensed under the SIL Open Font License, "
                              "Version 1.1.",
        "licenseInfoURL": "https://openfontlicense.org",
    })
    fb.setupCFF(family.replace(" ", "") + "-Regular", {"FullName": family + " Regular"},
                charstrings, {})
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent)
    # The same ascent everywhere: the canvas puts the baseline this far below
    # the cell top, whatever table a text engine reads.
    fb.setupOS2(version=4, sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0,
                usWinAscent=ascent, usWinDescent=descent, fsSelection=0x80,
                achVendID="CTRX")
    fb.setupPost()
    fb.save(out_path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="emmentaler-20.otf")
    parser.add_argument("--out-dir", required=True)
    args = parser.parse_args()
    if not os.path.isfile(args.source):
        sys.exit("make_font.py: %s not found (install lilypond-fonts)" % args.source)
    os.makedirs(args.out_dir, exist_ok=True)
    for look, style in STYLES.items():
        out = os.path.join(args.out_dir, style["file"])
        tmp = out + ".tmp"
        build(args.source, look, tmp)
        os.replace(tmp, out)   # a failed run never leaves half a font behind


if __name__ == "__main__":
    main()
