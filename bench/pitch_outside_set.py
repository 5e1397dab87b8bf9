#!/usr/bin/python3
"""Writes the outside pitch set: audio the tests never use, made at bench
time from installed Debian packages, with the truth from how each file was
made.

  bench/pitch_outside_set.py OUTDIR

Sources (each skipped when its package is missing):
  freepats              GUS patches: each wave played raw at its own rate,
                        its loop repeated; truth the wave's root frequency
  TimGM6mb, FluidR3 SF2 the SoundFont's own samples played raw (not through
                        General MIDI); truth the sample's original key less
                        its pitch correction
  sonic-pi-samples      the bass and drone samples named after their key;
                        the octave found as below
  festvox-kallpc16k,    diphone speech spoken on one pitch (festival's
  festvox-kdlpc16k      flat intonation); scored on the vowels only, from
                        festival's own segment times
  (made here)           sawtooth and square tones 80 Hz to 1.2 kHz in white
                        and pink noise at 10, 20 and 30 dB

A sample's stated pitch is checked on the sample itself: it must repeat
after its period (or after two or four of them, when the sample sounds an
octave or two below its key, or after half, when above) with a misfit
below 0.08; a sample that repeats after none is left out. Each file gets
half A or B by its position in its class, so the two halves can be scored
apart. Writes OUTDIR/manifest.tsv: file, class, truth Hz, half, scored
spans (start-end in s, comma-separated), name.
"""

import os
import struct
import subprocess
import sys
import zlib

import numpy as np
from scipy.signal import resample_poly, lfilter

RATE = 44100
TONE_SECONDS = 1.2
SILENCE = int(0.3 * RATE)
# A tone is scored from 100 ms after its start, as the synthesized bench does.
SETTLE = 0.1
FREEPATS = "/usr/share/midi/freepats/Tone_000"
SOUNDFONTS = [("TimGM6mb", "/usr/share/sounds/sf2/TimGM6mb.sf2"),
              ("FluidR3", "/usr/share/sounds/sf2/FluidR3_GM.sf2")]
SONICPI = "/usr/share/sonic-pi/samples"

# freepats patch file prefixes (General MIDI program numbers) by class.
PATCH_CLASSES = {
    "brass": ["056", "057", "058", "059", "060", "061"],
    "reed": ["064", "065", "066", "067", "068", "069", "070", "071"],
    "organ": ["016", "019", "021", "023"],
    "bowed strings": ["040", "042", "044", "048"],
    "flute and voice": ["072", "073", "074", "079", "053"],
}
# SoundFont sample names (lower case) by class.
SF_WORDS = {
    "brass": ["trumpet", "trombone", "tuba", "horn", "brass", "trump", "bone"],
    "reed": ["sax", "oboe", "bassoon", "clarinet", "clar", "english", "reed"],
    "organ": ["organ", "drawbar", "church", "pipe", "accord"],
    "bowed strings": ["violin", "viola", "cello", "contrabass", "string", "fiddle", "bass vio"],
}
SF_EXCLUDE = ["pizz", "piano", "guitar", "synth", "slap", "pick", "finger", "fret", "harp", "trem"]


def misfit(x, lag):
    """How far the middle of x is from repeating after `lag` samples, the
    best lag within 40 cents: 0 a perfect repeat, 1 none."""
    n = len(x)
    window = min(8192, n // 2)
    start = n // 2 - window // 2
    if start - lag * 1.03 < 2 or window < 512:
        return 1.0
    a = x[start:start + window]
    best = 1.0
    t = np.arange(start, start + window)
    for l in lag * 2.0 ** (np.linspace(-40, 40, 17) / 1200.0):
        b = np.interp(t - l, np.arange(n), x)
        e = np.dot(a, a) + np.dot(b, b)
        if e > 0:
            best = min(best, float(np.dot(a - b, a - b) / e))
    return best


def sounding(x, stated):
    """The pitch x sounds near its stated pitch, or 0 when it sounds none
    there: the longest of the stated period, twice or four times it, or half
    of it, that x repeats after clearly better than after any shorter one
    (an organ's sub-octave stop, weak as it is, sets the pitch). A pitch
    counts only when x repeats well after it and after none of its 2nd to
    6th parts, so a wrong stated key whose multiple happens to fit is left
    out rather than scored against; and only from 50 Hz to 2 kHz."""
    candidates = [stated * f for f in (2.0, 1.0, 0.5, 0.25) if 25 <= stated * f <= 2500]
    fits = {f: misfit(x, RATE / f) for f in candidates}
    best = min(fits.values()) if fits else 1.0
    if best >= 0.08:
        return 0.0
    # Highest first: the first that repeats about as well as the best one.
    f = next(f for f in candidates if fits[f] <= 1.5 * best + 0.005)
    if any(k * f < 5000 and misfit(x, RATE / (k * f)) < 0.15 for k in range(2, 7)):
        return 0.0
    return f if 50.0 <= f <= 2000.0 else 0.0


def sustain(data, loop_start, loop_end, frames):
    """The wave with its loop repeated until it lasts `frames` samples."""
    if loop_end - loop_start >= 64 and loop_end <= len(data):
        out = list(data[:loop_end])
        loop = data[loop_start:loop_end]
        length = loop_end
        pieces = [np.asarray(out)]
        while length < frames:
            pieces.append(loop)
            length += len(loop)
        return np.concatenate(pieces)[:frames]
    return np.asarray(data[:frames])


def to_rate(x, rate):
    if rate == RATE:
        return x
    g = np.gcd(int(rate), RATE)
    return resample_poly(x, RATE // g, int(rate) // g)


def read_patch(path):
    """(root Hz, rate, data, loop start, loop end) for each wave of a GUS patch."""
    with open(path, "rb") as f:
        raw = f.read()
    if not raw.startswith(b"GF1PATCH"):
        return []
    waves = []
    at = 129 + 63 + 47
    count = raw[198] if len(raw) > 198 else 0
    for _ in range(count):
        if at + 96 > len(raw):
            break
        h = raw[at:at + 96]
        length, loop_start, loop_end = struct.unpack_from("<III", h, 8)
        rate = struct.unpack_from("<H", h, 20)[0]
        root = struct.unpack_from("<I", h, 30)[0] / 1000.0
        modes = h[55]
        at += 96
        body = raw[at:at + length]
        at += length
        if modes & 1:
            data = np.frombuffer(body[:len(body) // 2 * 2], dtype="<u2" if modes & 2 else "<i2").astype(np.float64)
            if modes & 2:
                data -= 32768
            data /= 32768.0
            loop_start //= 2
            loop_end //= 2
        else:
            data = np.frombuffer(body, dtype=np.uint8 if modes & 2 else np.int8).astype(np.float64)
            if modes & 2:
                data -= 128
            data /= 128.0
        if not modes & 4:
            loop_start = loop_end = 0
        waves.append((root, rate, data, loop_start, loop_end))
    return waves


def read_sf2_samples(path):
    """(name, rate, root key, correction in cents, data, loop start, loop end) for every
    instrument zone that plays a mono or left sample: the zone's overriding root key
    where it has one, else the sample's own key; the sample's correction plus the
    zone's fine tune."""
    with open(path, "rb") as f:
        raw = f.read()
    chunks = {}
    at = 12
    while at + 8 <= len(raw):
        tag, size = raw[at:at + 4], struct.unpack_from("<I", raw, at + 4)[0]
        if tag == b"LIST":
            inner = at + 12
            while inner < at + 8 + size:
                t2, s2 = raw[inner:inner + 4], struct.unpack_from("<I", raw, inner + 4)[0]
                chunks[t2] = raw[inner + 8:inner + 8 + s2]
                inner += 8 + s2 + (s2 & 1)
        at += 8 + size + (size & 1)
    if not all(k in chunks for k in (b"smpl", b"shdr", b"ibag", b"igen")):
        return []
    smpl = np.frombuffer(chunks[b"smpl"], dtype="<i2")
    shdr, ibag, igen = chunks[b"shdr"], chunks[b"ibag"], chunks[b"igen"]
    samples = []
    for k in range(len(shdr) // 46 - 1):
        rec = shdr[46 * k:46 * k + 46]
        name = rec[:20].split(b"\0")[0].decode("latin-1")
        start, end, ls, le, rate = struct.unpack_from("<IIIII", rec, 20)
        key, corr = rec[40], struct.unpack_from("<b", rec, 41)[0]
        kind = struct.unpack_from("<H", rec, 44)[0]
        samples.append((name, start, end, ls, le, rate, key, corr, kind))
    out = []
    bags = len(ibag) // 4
    for b in range(bags - 1):
        g0 = struct.unpack_from("<H", ibag, 4 * b)[0]
        g1 = struct.unpack_from("<H", ibag, 4 * b + 4)[0]
        gens = {}
        for g in range(g0, g1):
            op, amount = struct.unpack_from("<Hh", igen, 4 * g)
            gens[op] = amount
        if 53 not in gens or not 0 <= gens[53] < len(samples):
            continue
        name, start, end, ls, le, rate, key, corr, kind = samples[gens[53]]
        if kind not in (1, 4) or end <= start:
            continue
        root = gens.get(58, -1)
        if not 0 <= root <= 127:
            root = key
        if root > 127:
            continue
        cents = corr + gens.get(52, 0) + 100 * gens.get(51, 0)
        out.append((name, rate, root, cents, smpl[start:end].astype(np.float64) / 32768.0, ls - start, le - start))
    return out


def midi_hz(key):
    return 440.0 * 2.0 ** ((key - 69) / 12.0)


class Writer:
    def __init__(self, folder):
        self.folder = folder
        self.rows = []
        self.per_class = {}
        self.left_out = {}

    def add(self, klass, name, tone, f0, scored=None):
        """tone at RATE; scored: (start, end) spans in seconds within the tone."""
        tone = np.asarray(tone, dtype=np.float64)
        peak = np.max(np.abs(tone)) if len(tone) else 0.0
        if peak <= 1e-6 or not f0 > 0:
            return
        tone = 0.5 * tone / peak
        signal = np.concatenate([np.zeros(SILENCE), tone, np.zeros(SILENCE)])
        index = self.per_class.get(klass, 0)
        self.per_class[klass] = index + 1
        half = "A" if index % 2 == 0 else "B"
        file = "%04d.wav" % len(self.rows)
        pcm = np.clip(np.round(signal * 32767.0), -32768, 32767).astype("<i2")
        with open(os.path.join(self.folder, file), "wb") as f:
            f.write(b"RIFF" + struct.pack("<I", 36 + 2 * len(pcm)) + b"WAVEfmt ")
            f.write(struct.pack("<IHHIIHH", 16, 1, 1, RATE, 2 * RATE, 2, 16))
            f.write(b"data" + struct.pack("<I", 2 * len(pcm)) + pcm.tobytes())
        spans = scored if scored else [(SETTLE, len(tone) / RATE)]
        t0 = SILENCE / RATE
        text = ",".join("%.4f-%.4f" % (t0 + a, t0 + b) for a, b in spans)
        self.rows.append((file, klass, f0, half, text, name))

    def leave_out(self, klass, name):
        self.left_out.setdefault(klass, []).append(name)

    def finish(self):
        with open(os.path.join(self.folder, "manifest.tsv"), "w") as f:
            for r in self.rows:
                f.write("%s\t%s\t%.3f\t%s\t%s\t%s\n" % r)
        for klass in sorted(self.per_class):
            print("%-34s %4d files" % (klass, self.per_class[klass]))
        for klass, names in sorted(self.left_out.items()):
            print("left out of %s (no clear repeat at the stated pitch, or outside 50 Hz to 2 kHz): %d" % (klass, len(names)))


def sounding_end(tone):
    """Where a decaying sample falls 30 dB below its loudest 50 ms (s)."""
    hop = RATE // 20
    levels = [np.sqrt(np.mean(tone[i:i + hop] ** 2)) for i in range(0, len(tone) - hop + 1, hop)]
    if not levels:
        return len(tone) / RATE
    top = max(levels)
    last = max(i for i, v in enumerate(levels) if v >= top * 10 ** (-30 / 20))
    return (last + 1) * hop / RATE


def sampled(writer, klass, name, tone, stated):
    f0 = sounding(tone, stated)
    if f0 == 0.0:
        writer.leave_out("sampled " + klass, name)
        return
    if f0 != stated:
        name += " sounds %.1f" % f0
    writer.add("sampled " + klass, name, tone, f0, [(SETTLE, sounding_end(tone))])


def add_freepats(writer):
    if not os.path.isdir(FREEPATS):
        print("(freepats not installed)")
        return
    frames = int(TONE_SECONDS * RATE)
    for klass, prefixes in PATCH_CLASSES.items():
        for file in sorted(os.listdir(FREEPATS)):
            if not file.endswith(".pat") or file[:3] not in prefixes:
                continue
            for root, rate, data, ls, le in read_patch(os.path.join(FREEPATS, file)):
                if rate < 8000 or root <= 0:
                    continue
                tone = to_rate(sustain(data, ls, le, int(TONE_SECONDS * rate)), rate)[:frames]
                if len(tone) < RATE // 2:
                    continue
                sampled(writer, klass, "freepats %s %.1f" % (file[4:-4].replace("_", " "), root), tone, root)


def add_soundfonts(writer):
    frames = int(TONE_SECONDS * RATE)
    for label, path in SOUNDFONTS:
        if not os.access(path, os.R_OK):
            print("(%s not installed)" % path)
            continue
        seen = set()
        for name, rate, key, corr, data, ls, le in read_sf2_samples(path):
            low = name.lower()
            if any(w in low for w in SF_EXCLUDE):
                continue
            klass = next((k for k, words in SF_WORDS.items() if any(w in low for w in words)), None)
            if klass is None or (name, key) in seen or rate < 8000:
                continue
            seen.add((name, key))
            stated = midi_hz(key - corr / 100.0)
            tone = to_rate(sustain(data, ls, le, int(TONE_SECONDS * rate)), rate)[:frames]
            if len(tone) < RATE // 2:
                continue
            sampled(writer, klass, "%s %s %.1f" % (label, name.strip(), stated), tone, stated)


def add_sonicpi(writer):
    if not os.path.isdir(SONICPI):
        print("(sonic-pi-samples not installed)")
        return
    names = {"c": 0, "f": 5, "g": 7}
    for file in sorted(os.listdir(SONICPI)):
        stem = file[:-5]
        parts = stem.split("_")
        if not (stem.startswith(("bass_", "glitch_bass", "loop_drone")) and parts[-1 if stem[-1].isalpha() else -2] in names):
            continue
        key = parts[-1] if stem[-1].isalpha() else parts[-2]
        wav = subprocess.run(["sox", os.path.join(SONICPI, file), "-t", "raw", "-e", "float", "-b", "32", "-c", "1",
                              "-r", str(RATE), "-"], capture_output=True)
        if wav.returncode != 0:
            continue
        tone = np.frombuffer(wav.stdout, dtype=np.float32).astype(np.float64)[: int(TONE_SECONDS * RATE)]
        # The octave of the named key: the one the sample repeats after.
        found = 0.0
        for octave in range(1, 6):
            f = midi_hz(12 * (octave + 1) + names[key])
            if misfit(tone, RATE / f) < 0.08 and misfit(tone, RATE / (2 * f)) >= 0.08:
                found = f
                break
        if found == 0.0:
            writer.leave_out("sampled synth bass", stem)
            continue
        writer.add("sampled synth bass", "sonic-pi %s %.1f" % (stem, found), tone, found, [(SETTLE, sounding_end(tone))])


VOWELS = {"aa", "ae", "ah", "ao", "aw", "ax", "ay", "eh", "er", "ey", "ih", "iy", "ow", "oy", "uh", "uw",
          "a", "e", "i", "o", "u", "@"}
SENTENCES = ["A rainy morning in Maine was lovely.", "We all rely on a yellow oven.",
             "Are you aware of every alarm?", "Only a lonely owl, my love."]


def add_speech(writer, folder):
    voices = [v for v in ("kal_diphone", "ked_diphone")
              if os.path.isdir("/usr/share/festival/voices/english/" + v)]
    if not voices or subprocess.run(["which", "festival"], capture_output=True).returncode != 0:
        print("(festival voices not installed)")
        return
    work = os.path.join(folder, "festival")
    os.makedirs(work, exist_ok=True)
    for voice in voices:
        for f0 in (85.0, 110.0, 140.0, 175.0, 220.0, 270.0):
            for s, text in enumerate(SENTENCES):
                wav, segs = os.path.join(work, "s.wav"), os.path.join(work, "s.segs")
                script = ('(voice_%s)(Parameter.set \'Int_Method \'DuffInt)'
                          '(Parameter.set \'Int_Target_Method Int_Targets_Default)'
                          '(set! duffint_params \'((start %g) (end %g)))'
                          '(set! utt (Utterance Text "%s"))(utt.synth utt)'
                          '(utt.save.wave utt "%s" \'riff)(utt.save.segs utt "%s")\n'
                          % (voice, f0, f0, text, wav, segs))
                with open(os.path.join(work, "s.scm"), "w") as f:
                    f.write(script)
                if subprocess.run(["festival", "-b", os.path.join(work, "s.scm")], capture_output=True,
                                  timeout=120).returncode != 0 or not os.path.exists(wav):
                    continue
                with open(wav, "rb") as f:
                    raw = f.read()
                data_at = raw.find(b"data") + 8
                rate = struct.unpack_from("<I", raw, 24)[0]
                x = np.frombuffer(raw[data_at:], dtype="<i2").astype(np.float64) / 32768.0
                x = to_rate(x, rate)
                # Scored on the vowels, each from 30 ms after its start (the glide in).
                spans, last = [], 0.0
                for line in open(segs):
                    p = line.split()
                    if len(p) == 3 and p[0] != "#":
                        end = float(p[0])
                        if p[2] in VOWELS and end - last > 0.08:
                            spans.append((last, end))
                        last = end
                if spans:
                    writer.add("festival speech", "%s %.0f Hz sentence %d" % (voice, f0, s), x, f0,
                               [(a + 0.03, b - 0.01) for a, b in spans])


def pink(n, rng):
    white = rng.standard_normal(n)
    # Paul Kellet's economy filter: -3 dB per octave within 0.5 dB from 10 Hz up.
    b = [0.049922035, -0.095993537, 0.050612699, -0.004408786]
    a = [1, -2.494956002, 2.017265875, -0.522189400]
    return lfilter(b, a, white)


def add_synthetic(writer):
    rng = np.random.default_rng(20261218)
    freqs = [80.0, 104.3, 131.0, 174.6, 233.1, 311.1, 415.3, 554.4, 739.99, 880.0, 1046.5, 1200.0]
    n = int(TONE_SECONDS * RATE)
    t = np.arange(n) / RATE
    for wave in ("sawtooth", "square"):
        for colour in ("white", "pink"):
            for snr in (30, 20, 10):
                klass = "%s, %s noise %d dB" % (wave, colour, snr)
                for f in freqs:
                    tone = np.zeros(n)
                    k = 1
                    while k * f < 0.45 * RATE:
                        if wave == "sawtooth" or k % 2 == 1:
                            tone += np.sin(2 * np.pi * k * f * t + 0.37 * k * k) / k
                        k += 1
                    noise = rng.standard_normal(n) if colour == "white" else pink(n, rng)
                    noise *= np.sqrt(np.mean(tone ** 2) / np.mean(noise ** 2)) * 10 ** (-snr / 20)
                    writer.add(klass, "%s %.1f %s %d dB" % (wave, f, colour, snr), tone + noise, f)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    writer = Writer(folder)
    add_freepats(writer)
    add_soundfonts(writer)
    add_sonicpi(writer)
    add_speech(writer, folder)
    add_synthetic(writer)
    writer.finish()
    return 0


if __name__ == "__main__":
    sys.exit(main())
