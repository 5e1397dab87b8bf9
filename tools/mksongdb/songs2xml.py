#!/usr/bin/python3
"""Turns the song sources (resources/content/songs/*.txt) into MusicXML scores.

Usage: songs2xml.py OUTDIR SOURCE...

Writes OUTDIR/NNN.xml per song and OUTDIR/songs.tsv, one line per song:
score file, category, modification time (days since 1899-12-30). The
notation is described in resources/content/README.md. Any fault in a source
stops the run with file and line, so a broken song never reaches the build.
"""

import datetime
import os
import re
import sys
from xml.sax.saxutils import escape

DIVISIONS = 24   # per quarter: room for 32nds and triplet sixteenths
BASE = {"w": 96, "h": 48, "q": 24, "e": 12, "s": 6, "t": 3}
TYPES = {"w": "whole", "h": "half", "q": "quarter", "e": "eighth", "s": "16th", "t": "32nd"}
STEPS = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}
MAJOR_FIFTHS = {"Cb": -7, "Gb": -6, "Db": -5, "Ab": -4, "Eb": -3, "Bb": -2, "F": -1, "C": 0, "G": 1,
                "D": 2, "A": 3, "E": 4, "B": 5, "F#": 6, "C#": 7}
MINOR_FIFTHS = {"Ab": -7, "Eb": -6, "Bb": -5, "F": -4, "C": -3, "G": -2, "D": -1, "A": 0, "E": 1,
                "B": 2, "F#": 3, "C#": 4, "G#": 5, "D#": 6, "A#": 7}
# Chord suffix -> MusicXML kind (only kinds the importer maps).
KINDS = {"": "major", "m": "minor", "dim": "diminished", "aug": "augmented", "+": "augmented",
         "7": "dominant", "maj7": "major-seventh", "m7": "minor-seventh", "dim7": "diminished-seventh",
         "m7b5": "half-diminished", "6": "major-sixth", "m6": "minor-sixth", "9": "dominant-ninth",
         "sus4": "suspended-fourth", "sus2": "suspended-second", "mmaj7": "major-minor",
         "7#5": "augmented-seventh"}
REQUIRED = ("title", "composer", "origin", "category", "time", "key", "tempo", "date")
EPOCH = datetime.datetime(1899, 12, 30)
NOTE_RE = re.compile(r"^([a-gA-G])(#|##|b|bb|n)?(\d)?([whqest])?(\.)?(3)?(~)?$")
REST_RE = re.compile(r"^r([whqest])?(\.)?(3)?$")
CHORD_RE = re.compile(r"^\[([A-G])(#|b)?([a-z0-9#+]*)(?:/([A-G])(#|b)?)?\]$")


class SourceError(Exception):
    pass


def parse_time(text):
    m = re.fullmatch(r"(\d+)/(\d+)", text)
    if not m or m.group(2) not in ("2", "4", "8"):
        raise SourceError("time signature '%s' not understood" % text)
    beats, beat_type = int(m.group(1)), int(m.group(2))
    return beats, beat_type, beats * 96 // beat_type


def parse_key(text):
    if text.endswith("m"):
        name, table, mode = text[:-1], MINOR_FIFTHS, "minor"
    else:
        name, table, mode = text, MAJOR_FIFTHS, "major"
    if name not in table or abs(table[name]) > 4:
        raise SourceError("key '%s' not allowed (up to four sharps or flats)" % text)
    return table[name], mode


def alter_of(acc):
    return {None: 0, "n": 0, "#": 1, "##": 2, "b": -1, "bb": -2}[acc]


class Voice:
    def __init__(self, name, clef):
        self.name = name
        self.clef = clef
        self.bars = [[]]   # per bar: list of events


def parse_song(lines, path):
    head = {}
    voices = []
    current = None
    octave = 4
    duration = ("q", False, False)
    for lineno, raw in lines:
        line = raw.split("%", 1)[0].strip()
        if not line:
            continue
        m = re.match(r"^([a-z]+):\s*(.*)$", line)
        if m and m.group(1) in REQUIRED + ("voice", "pickup"):
            key, value = m.group(1), m.group(2).strip()
            if key == "voice":
                parts = value.split()
                if not parts:
                    raise SourceError("%s:%d: voice needs a name" % (path, lineno))
                clef = parts[1] if len(parts) > 1 else "treble"
                if clef not in ("treble", "bass"):
                    raise SourceError("%s:%d: clef '%s' unknown" % (path, lineno, clef))
                current = Voice(parts[0], clef)
                voices.append(current)
                octave = 4 if clef == "treble" else 3
            else:
                if key in head:
                    raise SourceError("%s:%d: '%s' given twice" % (path, lineno, key))
                head[key] = value
            continue
        if current is None:
            current = Voice("Melody", "treble")
            voices.append(current)
        for token in line.split():
            try:
                octave, duration = add_token(current, token, octave, duration)
            except SourceError as error:
                raise SourceError("%s:%d: %s" % (path, lineno, error))
    for key in REQUIRED:
        if not head.get(key):
            raise SourceError("%s: song '%s' lacks '%s'" % (path, head.get("title", "?"), key))
    if not voices:
        raise SourceError("%s: song '%s' has no notes" % (path, head["title"]))
    return head, voices


def add_token(voice, token, octave, duration):
    if token == "|":
        voice.bars.append([])
        return octave, duration
    m = CHORD_RE.match(token)
    if m:
        if m.group(3) not in KINDS:
            raise SourceError("chord '%s' not known" % token)
        voice.bars[-1].append(("chord", m.group(1), alter_of(m.group(2)), KINDS[m.group(3)],
                               m.group(4), alter_of(m.group(5))))
        return octave, duration
    m = REST_RE.match(token)
    if m:
        if m.group(1):
            duration = (m.group(1), bool(m.group(2)), bool(m.group(3)))
        voice.bars[-1].append(("rest",) + duration)
        return octave, duration
    m = NOTE_RE.match(token)
    if not m:
        raise SourceError("token '%s' not understood" % token)
    letter, acc, octv, value, dot, triplet, tie = m.groups()
    if octv is not None:
        octave = int(octv)
    if value:
        duration = (value, bool(dot), bool(triplet))
    elif dot or triplet:
        raise SourceError("'%s': a dot or triplet needs a note value" % token)
    voice.bars[-1].append(("note", letter.lower(), alter_of(acc), octave) + duration + (bool(tie),))
    return octave, duration


def length(value, dot, triplet):
    ticks = BASE[value]
    if dot:
        ticks += ticks // 2
    if triplet:
        ticks = ticks * 2 // 3
    return ticks


def check_bars(head, voices, path):
    _, _, bar = parse_time(head["time"])
    pickup = head.get("pickup") == "yes"
    counts = set()
    for voice in voices:
        bars = [b for b in voice.bars]
        if bars and not bars[-1]:
            bars.pop()
        voice.bars = bars
        counts.add(len(bars))
        for index, events in enumerate(bars):
            total = sum(length(*e[4:7]) if e[0] == "note" else length(*e[1:4]) for e in events if e[0] != "chord")
            if pickup and index == 0:
                if not 0 < total < bar:
                    raise SourceError("%s: '%s' voice %s: the upbeat holds %d of %d ticks"
                                      % (path, head["title"], voice.name, total, bar))
                if any(e[0] == "chord" for e in events):
                    raise SourceError("%s: '%s': no chord symbols in the upbeat" % (path, head["title"]))
                continue
            if pickup and index == len(bars) - 1 and 0 < total <= bar:
                continue
            if total != bar:
                raise SourceError("%s: '%s' voice %s bar %d holds %d of %d ticks"
                                  % (path, head["title"], voice.name, index + 1, total, bar))
    if len(counts) != 1:
        raise SourceError("%s: '%s' voices differ in bar count" % (path, head["title"]))
    bars = counts.pop()
    if not 4 <= bars <= 32:
        raise SourceError("%s: '%s' has %d bars (4 to 32 allowed)" % (path, head["title"], bars))


def note_xml(event, tie_start, tie_stop):
    out = ["<note>"]
    if event[0] == "rest":
        out.append("<rest/>")
        value, dot, triplet = event[1:4]
    else:
        _, letter, alter, octave, value, dot, triplet, _ = event
        out.append("<pitch><step>%s</step>" % letter.upper())
        if alter:
            out.append("<alter>%d</alter>" % alter)
        out.append("<octave>%d</octave></pitch>" % octave)
    out.append("<duration>%d</duration>" % length(value, dot, triplet))
    if tie_stop:
        out.append('<tie type="stop"/>')
    if tie_start:
        out.append('<tie type="start"/>')
    out.append("<voice>1</voice><type>%s</type>" % TYPES[value])
    if dot:
        out.append("<dot/>")
    if triplet:
        out.append("<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                   "</time-modification>")
    out.append("</note>")
    return "".join(out)


def harmony_xml(event):
    _, root, alter, kind, bass, bass_alter = event
    out = ["<harmony><root><root-step>%s</root-step>" % root]
    if alter:
        out.append("<root-alter>%d</root-alter>" % alter)
    out.append("</root><kind>%s</kind>" % kind)
    if bass:
        out.append("<bass><bass-step>%s</bass-step>" % bass)
        if bass_alter:
            out.append("<bass-alter>%d</bass-alter>" % bass_alter)
        out.append("</bass>")
    out.append("</harmony>")
    return "".join(out)


def score_xml(head, voices):
    beats, beat_type, _ = parse_time(head["time"])
    fifths, mode = parse_key(head["key"])
    tempo = int(head["tempo"])
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<score-partwise version="3.1">',
           "<work><work-title>%s</work-title></work>" % escape(head["title"]),
           '<identification><creator type="composer">%s</creator>' % escape(head["composer"]),
           "<source>%s</source></identification>" % escape(head["origin"]),
           "<part-list>"]
    for index, voice in enumerate(voices, 1):
        out.append('<score-part id="P%d"><part-name>%s</part-name></score-part>' % (index, escape(voice.name)))
    out.append("</part-list>")
    pickup = head.get("pickup") == "yes"
    for index, voice in enumerate(voices, 1):
        out.append('<part id="P%d">' % index)
        tie_open = False
        for number, events in enumerate(voice.bars):
            implicit = ' implicit="yes"' if pickup and number == 0 else ""
            out.append('<measure number="%d"%s>' % (number if pickup else number + 1, implicit))
            if number == 0:
                sign, line = ("G", 2) if voice.clef == "treble" else ("F", 4)
                out.append("<attributes><divisions>%d</divisions><key><fifths>%d</fifths><mode>%s</mode></key>"
                           "<time><beats>%d</beats><beat-type>%d</beat-type></time>"
                           "<clef><sign>%s</sign><line>%d</line></clef></attributes>"
                           % (DIVISIONS, fifths, mode, beats, beat_type, sign, line))
                if index == 1:
                    out.append('<direction placement="above"><direction-type><metronome><beat-unit>quarter'
                               '</beat-unit><per-minute>%d</per-minute></metronome></direction-type>'
                               '<sound tempo="%d"/></direction>' % (tempo, tempo))
            for event in events:
                if event[0] == "chord":
                    out.append(harmony_xml(event))
                    continue
                tie_start = event[0] == "note" and event[7]
                out.append(note_xml(event, tie_start, tie_open))
                tie_open = tie_start
            out.append("</measure>")
        if tie_open:
            raise SourceError("'%s' ends on an open tie" % head["title"])
        out.append("</part>")
    out.append("</score-partwise>")
    return "\n".join(out) + "\n"


def read_songs(path):
    songs = []
    block = []
    with open(path, encoding="utf-8") as source:
        for lineno, raw in enumerate(source, 1):
            if raw.strip() == "---":
                if block:
                    songs.append(block)
                block = []
            else:
                block.append((lineno, raw.rstrip("\n")))
    if any(l.split("%", 1)[0].strip() for _, l in block):
        songs.append(block)
    return [b for b in songs if any(l.split("%", 1)[0].strip() for _, l in b)]


def mod_time(date_text, path):
    try:
        moment = datetime.datetime.strptime(date_text, "%Y-%m-%d %H:%M")
    except ValueError:
        raise SourceError("%s: date '%s' is not YYYY-MM-DD HH:MM" % (path, date_text))
    delta = moment - EPOCH
    return delta.days + delta.seconds / 86400.0


def main(argv):
    if len(argv) < 3:
        sys.stderr.write("usage: songs2xml.py OUTDIR SOURCE...\n")
        return 2
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    manifest = []
    titles = set()
    dates = set()
    try:
        for path in sorted(argv[2:]):
            for block in read_songs(path):
                head, voices = parse_song(block, path)
                check_bars(head, voices, path)
                parse_key(head["key"])
                if not head["tempo"].isdigit() or not 20 <= int(head["tempo"]) <= 300:
                    raise SourceError("%s: '%s' tempo must be a whole number 20..300" % (path, head["title"]))
                if head["title"] in titles:
                    raise SourceError("%s: title '%s' used twice" % (path, head["title"]))
                if head["date"] in dates:
                    raise SourceError("%s: date '%s' used twice" % (path, head["date"]))
                if "\t" in head["category"] or "\t" in head["title"]:
                    raise SourceError("%s: tabs are not allowed" % path)
                titles.add(head["title"])
                dates.add(head["date"])
                name = "%03d.xml" % (len(manifest) + 1)
                text = score_xml(head, voices)
                with open(os.path.join(outdir, name), "w", encoding="utf-8", newline="\n") as out:
                    out.write(text)
                manifest.append("%s\t%s\t%.10f\n" % (name, head["category"], mod_time(head["date"], path)))
    except (SourceError, OSError) as error:
        sys.stderr.write("songs2xml: %s\n" % error)
        return 1
    with open(os.path.join(outdir, "songs.tsv"), "w", encoding="utf-8", newline="\n") as out:
        out.writelines(manifest)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
