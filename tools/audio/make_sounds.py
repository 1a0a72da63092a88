#!/usr/bin/env python3
"""Synthesises the game's sound effects and its two music loops and encodes them as MP3.

    make_sounds.py --out-dir DIR [NAME ...]     build the named sounds (default: all)
    make_sounds.py --list                       print the names, one a line
    make_sounds.py --wav-dir DIR ...            also keep the 16-bit WAV masters

Effects are normalised to one short-term loudness, the loops to a quieter background level.
The loops are rendered circularly (tails wrap to the start) over a whole number of bars, so the
last sample flows into the first; lame's Info tag records its encoder delay and padding, which
gapless decoders (libmpg123, which SDL_mixer uses) strip, so the decoded loop has exactly the
rendered length.
"""

import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synth  # noqa: E402
from synth import RATE, Track, freq  # noqa: E402

EFFECT_LOUDNESS_DB = -16.0  # ear-weighted short-term RMS (dBFS) of every effect
MUSIC_LOUDNESS_DB = -24.0  # overall RMS of the background loops
LIMIT_KNEE = 0.70
LIMIT_CEILING = 0.95


# ---- effects -------------------------------------------------------------------------------


def click():
    """Soft wooden tick for buttons."""
    t = Track(0.09)
    t.add(0.0, synth.partials(1750.0, 0.08, [(1.0, 1.0, 70.0), (2.3, 0.4, 110.0)], 0.0005))
    t.add(0.0, synth.noise(0.02, seed=1, decay=200.0, lowpass=0.8), 0.3)
    return t.data


def pop():
    """Bubble pop of a cleared line: a quick upward blip with a bright top."""
    t = Track(0.2)
    t.add(0.0, synth.sweep(420.0, 1300.0, 0.11, ((1.0, 1.0), (2.0, 0.2)), decay=18.0), 1.0)
    t.add(0.02, synth.marimba(freq("E6"), 0.17), 0.35)
    return t.data


def drop_2():
    """Soft plop of a piece landing."""
    t = Track(0.16)
    t.add(0.0, synth.sweep(520.0, 170.0, 0.14, ((1.0, 1.0), (2.0, 0.15)), decay=22.0), 1.0)
    t.add(0.0, synth.noise(0.03, seed=2, decay=120.0, lowpass=0.15), 0.4)
    return t.data


def special_formation():
    """Sparkling rising arpeggio when a special piece forms."""
    t = Track(0.75)
    for i, note in enumerate(("C6", "E6", "G6", "C7")):
        t.add(i * 0.06, synth.bell(freq(note), 0.55), 0.6)
    t.add(0.0, synth.sweep(600.0, 1800.0, 0.22, decay=6.0), 0.25)
    return t.data


def over_heat_bomb():
    """Bomb blast: a deep falling boom under a rumble of darkening noise."""
    t = Track(0.9)
    t.add(0.0, synth.sweep(110.0, 32.0, 0.8, ((1.0, 1.0), (2.0, 0.3)), decay=4.5), 1.0)
    t.add(0.0, synth.noise(0.85, seed=3, decay=5.5, lowpass=0.12), 1.6)
    t.add(0.0, synth.noise(0.12, seed=4, decay=30.0, lowpass=0.7), 0.5)
    return t.data


def angel_effect():
    """Golden piece: a shimmering high major chord with a glissando."""
    t = Track(1.1)
    for i, note in enumerate(("G5", "C6", "E6", "G6", "C7", "E7")):
        t.add(i * 0.035, synth.bell(freq(note), 0.9), 0.35)
    t.data = synth.tremolo(t.data, 9.0, 0.35)
    t.add(0.0, synth.pad(freq("C6"), 1.0, attack=0.05, release=0.6), 0.2)
    return t.data


def zimble_fly():
    """Whoosh of a creature flying off: a rising slide whistle over an airy swell."""
    t = Track(0.6)
    air = synth.noise(0.58, seed=5, decay=3.0, lowpass=0.03, lowpass_end=0.3, highpass=0.02,
                      attack=0.2, poles=2, release=0.25)
    t.add(0.0, air, 2.0)
    t.add(0.05, synth.sweep(500.0, 1600.0, 0.45, ((1.0, 1.0), (2.0, 0.1)), decay=2.0,
                            attack=0.08, release=0.15), 0.45)
    return t.data


def pickup_item():
    """Coin pick-up: two quick bright notes."""
    t = Track(0.42)
    t.add(0.0, synth.pluck(freq("B5"), 0.09, decay=10.0), 0.8)
    t.add(0.07, synth.pluck(freq("E6"), 0.34, decay=7.0), 0.9)
    return t.data


def alert():
    """Time running out: two short clear beeps (it repeats once a second)."""
    t = Track(0.32)
    tone = synth.partials(freq("A5"), 0.1, [(1.0, 1.0, 8.0), (3.0, 0.25, 12.0)], 0.003, 0.02)
    t.add(0.0, tone)
    t.add(0.16, tone)
    return t.data


def energy_mode():
    """Power-up: a fast rising sweep that opens into a bright chord."""
    t = Track(1.6)
    t.add(0.0, synth.sweep(200.0, 1200.0, 0.45, ((1.0, 1.0), (2.0, 0.3), (3.0, 0.1)),
                           attack=0.02, release=0.05), 0.5)
    for note in ("C5", "E5", "G5", "C6"):
        t.add(0.42, synth.pluck(freq(note), 1.15, decay=3.5), 0.35)
    t.add(0.42, synth.noise(0.4, seed=6, decay=10.0, lowpass=0.6, highpass=0.3, poles=2), 0.12)
    return t.data


def statistics():
    """Tally ding of each summary value: a bright note and its fifth."""
    t = Track(0.38)
    t.add(0.0, synth.marimba(freq("C6"), 0.36), 0.8)
    t.add(0.0, synth.bell(freq("G6"), 0.36), 0.25)
    return t.data


# ---- music loops ---------------------------------------------------------------------------


def _chord_notes(root, quality, octave):
    steps = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10)}[quality]
    base = freq(root + str(octave))
    return [base * 2.0 ** (s / 12.0) for s in steps]


def _render_loop(bpm, bars, parts):
    """Renders `parts` (callables taking (track, beat_seconds)) into one seamless loop."""
    beat = 60.0 / bpm
    length = int(round(bars * 4 * beat * RATE))
    t = Track(length=length, wrap=True)
    for part in parts:
        part(t, beat)
    return t.data


def opening():
    """Menu tune: a relaxed marimba melody over pads and a walking bass, 112 bpm, 8 bars."""
    chords = [("C", ""), ("A", "m"), ("F", ""), ("G", ""),
              ("C", ""), ("A", "m"), ("F", ""), ("G", "7")]
    melody = [
        ("E5", 1), ("G5", 1), ("C6", 1.5), ("B5", 0.5),
        ("A5", 1), ("E5", 1), ("C5", 2),
        ("F5", 1), ("A5", 1), ("C6", 1), ("A5", 1),
        ("G5", 1.5), ("F5", 0.5), ("E5", 1), ("D5", 1),
        ("E5", 1), ("G5", 1), ("C6", 1), ("E6", 1),
        ("D6", 1), ("C6", 1), ("A5", 2),
        ("F5", 0.5), ("A5", 0.5), ("C6", 1), ("D6", 1), ("C6", 1),
        ("B5", 1), ("G5", 1), ("D5", 1.5), ("G4", 0.5),
    ]

    def lead(t, beat):
        at = 0.0
        for note, beats in melody:
            t.add(at * beat, synth.marimba(freq(note), beats * beat + 0.6), 0.6)
            at += beats

    def pads(t, beat):
        for bar, (root, quality) in enumerate(chords):
            for f in _chord_notes(root, quality, 4):
                t.add(bar * 4 * beat, synth.pad(f, 4 * beat + 0.3, 0.3, 0.5), 0.07)

    def bassline(t, beat):
        for bar, (root, _) in enumerate(chords):
            r = freq(root + "2")
            for b, ratio in ((0, 1.0), (2, 1.5)):
                t.add((bar * 4 + b) * beat, synth.bass(r * ratio, 2 * beat), 0.26)

    def shakers(t, beat):
        for i in range(len(chords) * 4):
            t.add((i + 0.5) * beat, synth.shaker(seed=100 + i), 0.12)

    return _render_loop(112, len(chords), [lead, pads, bassline, shakers])


def mode1_sound():
    """Game tune: bouncy plucked melody, kick and hats, 140 bpm, 8 bars."""
    chords = [("G", ""), ("E", "m"), ("C", ""), ("D", ""),
              ("G", ""), ("E", "m"), ("C", ""), ("D", "7")]
    # Eighth-note melody per bar (None = rest).
    melody = [
        ["D5", None, "G5", "B5", "A5", "G5", "D5", None],
        ["E5", None, "G5", "B5", "A5", "G5", "E5", "G5"],
        ["E5", "G5", "C6", None, "B5", "A5", "G5", None],
        ["F#5", None, "A5", "D6", "C6", "A5", "F#5", "A5"],
        ["G5", None, "B5", "D6", "B5", "G5", "D5", None],
        ["E5", "G5", "B5", "E6", "D6", "B5", "G5", None],
        ["C6", None, "B5", "A5", "G5", "E5", "C5", "E5"],
        ["D5", "F#5", "A5", "C6", "B5", "A5", "F#5", "D5"],
    ]

    def lead(t, beat):
        for bar, notes in enumerate(melody):
            for i, note in enumerate(notes):
                if note:
                    t.add((bar * 4 + i * 0.5) * beat, synth.pluck(freq(note), 0.45, 7.0), 0.42)

    def comp(t, beat):
        for bar, (root, quality) in enumerate(chords):
            for b in (1, 3):
                for f in _chord_notes(root, quality, 4):
                    t.add((bar * 4 + b + 0.5) * beat, synth.pluck(f, 0.2, 14.0), 0.09)

    def bassline(t, beat):
        for bar, (root, _) in enumerate(chords):
            r = freq(root + "2")
            for i, ratio in enumerate((1.0, 1.0, 1.5, 1.0, 2.0, 1.0, 1.5, 1.0)):
                t.add((bar * 4 + i * 0.5) * beat, synth.bass(r * ratio, 0.5 * beat), 0.3)

    def drums(t, beat):
        for i in range(len(chords) * 4):
            if i % 2 == 0:
                t.add(i * beat, synth.kick(), 0.55)
            t.add((i + 0.5) * beat, synth.hat(seed=200 + i), 0.18)

    return _render_loop(140, len(chords), [lead, comp, bassline, drums])


EFFECTS = {
    "alert": alert,
    "angel_effect": angel_effect,
    "click": click,
    "drop_2": drop_2,
    "energy_mode": energy_mode,
    "over_heat_bomb": over_heat_bomb,
    "pickup_item": pickup_item,
    "pop": pop,
    "special_formation": special_formation,
    "statistics": statistics,
    "zimble_fly": zimble_fly,
}
LOOPS = {"mode1_sound": mode1_sound, "opening": opening}


# ---- levels, files, encoding ---------------------------------------------------------------


def db_to_gain(db):
    return 10.0 ** (db / 20.0)


def limit(signal):
    """Rounds off peaks above the knee so nothing reaches full scale."""
    room = LIMIT_CEILING - LIMIT_KNEE
    out = []
    for s in signal:
        a = abs(s)
        if a > LIMIT_KNEE:
            a = LIMIT_KNEE + room * math.tanh((a - LIMIT_KNEE) / room)
            s = math.copysign(a, s)
        out.append(s)
    return out


def master_effect(signal):
    signal = synth.fade_edges(synth.trim_silence(signal))
    level = synth.short_term_loudness(signal, window=0.1)
    gain = db_to_gain(EFFECT_LOUDNESS_DB) / level
    return limit([s * gain for s in signal])


def master_loop(signal):
    gain = db_to_gain(MUSIC_LOUDNESS_DB) / synth.rms(signal)
    out = limit([s * gain for s in signal])
    check_seam(out)
    return out


def check_seam(signal):
    """The step from the last sample to the first must look like any other step."""
    steps = sorted(abs(signal[i + 1] - signal[i]) for i in range(len(signal) - 1))
    typical = steps[int(len(steps) * 0.99)]
    seam = abs(signal[0] - signal[-1])
    if seam > typical:
        raise SystemExit(f"loop seam jumps by {seam:.4f} (99th percentile step {typical:.4f})")


def write_wav(path, signal):
    frames = struct.pack(f"<{len(signal)}h", *(int(round(s * 32767.0)) for s in signal))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def encode_mp3(lame, wav_path, mp3_path, bitrate):
    tmp = mp3_path + ".tmp"
    subprocess.run([lame, "--quiet", "--noreplaygain", "-m", "m", "-b", str(bitrate),
                    "--resample", "44.1", wav_path, tmp], check=True)
    os.replace(tmp, mp3_path)


def build(name, out_dir, wav_dir, lame):
    if name in EFFECTS:
        signal, bitrate = master_effect(EFFECTS[name]()), 96
    else:
        signal, bitrate = master_loop(LOOPS[name]()), 128
    with tempfile.TemporaryDirectory() as tmp:
        wav_path = os.path.join(wav_dir or tmp, name + ".wav")
        write_wav(wav_path, signal)
        encode_mp3(lame, wav_path, os.path.join(out_dir, name + ".mp3"), bitrate)
    return len(signal) / RATE


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("names", nargs="*", help="sounds to build (default: all)")
    parser.add_argument("--out-dir", help="folder for the .mp3 files")
    parser.add_argument("--wav-dir", help="also keep the WAV masters here")
    parser.add_argument("--lame", default=shutil.which("lame") or "lame")
    parser.add_argument("--list", action="store_true", help="print the sound names")
    args = parser.parse_args()

    every = sorted(list(EFFECTS) + list(LOOPS))
    if args.list:
        print("\n".join(every))
        return 0
    if not args.out_dir:
        parser.error("--out-dir is required")
    unknown = [n for n in args.names if n not in every]
    if unknown:
        parser.error("unknown sound(s): " + ", ".join(unknown))
    os.makedirs(args.out_dir, exist_ok=True)
    if args.wav_dir:
        os.makedirs(args.wav_dir, exist_ok=True)
    for name in args.names or every:
        seconds = build(name, args.out_dir, args.wav_dir, args.lame)
        print(f"{name}.mp3: {seconds:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
