"""Small additive / noise synthesiser for the game's sounds (Python standard library only).

Every voice returns a list of float samples in -1..1 at RATE; a Track mixes voices at sample
offsets, optionally wrapping tails around its end so that a loop is seamless.
"""

import math
import operator
import random

RATE = 44100
TWO_PI = 2.0 * math.pi

_NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(name):
    """Frequency of a note name such as "C5", "F#4" or "Bb3" (A4 = 440 Hz)."""
    letter, rest = name[0], name[1:]
    semitone = _NOTE_INDEX[letter]
    while rest and rest[0] in "#b":
        semitone += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + semitone
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def samples(seconds):
    return int(round(seconds * RATE))


def _attack_release(n, attack, release):
    """Linear attack and release ramps (in samples) as a gain list of length n."""
    gain = [1.0] * n
    attack = min(attack, n)
    for i in range(attack):
        gain[i] = i / attack
    release = min(release, n)
    for i in range(release):
        gain[n - 1 - i] *= i / release
    return gain


def partials(f, seconds, parts, attack=0.004, release=0.01):
    """Sum of sine partials (ratio, amplitude, decay per second), each decaying exponentially."""
    n = samples(seconds)
    out = [0.0] * n
    for ratio, amp, decay in parts:
        w = TWO_PI * f * ratio / RATE
        if f * ratio >= RATE / 2:
            continue
        k = math.exp(-decay / RATE)
        e = amp
        # A partial is inaudible once it has decayed 80 dB below its start.
        audible = n if decay <= 0 else min(n, int(math.log(1e4) / decay * RATE))
        for i in range(audible):
            out[i] += e * math.sin(w * i)
            e *= k
    gain = _attack_release(n, samples(attack), samples(release))
    return [s * g for s, g in zip(out, gain)]


def marimba(f, seconds):
    return partials(f, seconds, [(1.0, 1.0, 4.0), (4.0, 0.22, 20.0), (9.9, 0.05, 45.0)])


def bell(f, seconds):
    return partials(
        f,
        seconds,
        [(1.0, 1.0, 3.0), (2.0, 0.45, 4.5), (2.76, 0.3, 6.0), (5.4, 0.15, 10.0), (8.93, 0.06, 16.0)],
        attack=0.002,
    )


def pluck(f, seconds, decay=6.0):
    """Bright plucked tone: odd and even partials that die faster the higher they are."""
    return partials(
        f,
        seconds,
        [(1.0, 1.0, decay), (2.0, 0.5, decay * 1.6), (3.0, 0.25, decay * 2.4), (4.0, 0.12, decay * 3)],
        attack=0.003,
    )


def bass(f, seconds):
    return partials(f, seconds, [(1.0, 1.0, 2.5), (2.0, 0.35, 5.0), (3.0, 0.1, 8.0)], attack=0.006,
                    release=0.03)


_TABLE_BITS = 12
_PHASE_BITS = 20
_TABLES = {}


def _wavetable(harmonics):
    """One cycle of a sum of sine harmonics ((ratio, amplitude), ...), cached."""
    table = _TABLES.get(harmonics)
    if table is None:
        size = 1 << _TABLE_BITS
        table = [sum(a * math.sin(TWO_PI * r * i / size) for r, a in harmonics) for i in range(size)]
        _TABLES[harmonics] = table
    return table


def _table_tone(table, f, n):
    """n samples of a wavetable played at frequency f (fixed-point phase, no interpolation:
    the table is large enough that the error stays far below the mix's noise floor)."""
    shift = _PHASE_BITS
    mask = (1 << _TABLE_BITS) - 1
    step = int(round(f / RATE * (1 << (_TABLE_BITS + _PHASE_BITS))))
    return [table[((i * step) >> shift) & mask] for i in range(n)]


def pad(f, seconds, attack=0.25, release=0.35):
    """Soft sustained tone: two slightly detuned triangle-like voices."""
    n = samples(seconds)
    table = _wavetable(((1.0, 0.5), (3.0, 0.5 / 9.0), (5.0, 0.5 / 25.0)))
    low = _table_tone(table, f * 0.997, n)
    high = _table_tone(table, f * 1.003, n)
    gain = _attack_release(n, samples(attack), samples(release))
    return [(a + b) * g for a, b, g in zip(low, high, gain)]


def sweep(f0, f1, seconds, parts=((1.0, 1.0),), decay=0.0, attack=0.003, release=0.02):
    """Tone gliding exponentially from f0 to f1, with optional exponential decay."""
    n = samples(seconds)
    out = [0.0] * n
    phase = 0.0
    e = 1.0
    k = math.exp(-decay / RATE)
    ratio = (f1 / f0) ** (1.0 / max(n - 1, 1))
    f = f0
    for i in range(n):
        out[i] = e * sum(a * math.sin(phase * r) for r, a in parts)
        phase += TWO_PI * f / RATE
        f *= ratio
        e *= k
    gain = _attack_release(n, samples(attack), samples(release))
    return [s * g for s, g in zip(out, gain)]


def noise(seconds, seed, decay=10.0, lowpass=0.3, highpass=0.0, attack=0.001, lowpass_end=None,
          poles=1, release=0.01):
    """Filtered white noise with exponential decay. lowpass/highpass are one-pole coefficients
    (0..1, higher = brighter); the lowpass can glide to lowpass_end (a swept "whoosh") and be
    cascaded `poles` times for a softer top."""
    rng = random.Random(seed)
    n = samples(seconds)
    out = [0.0] * n
    stages = [0.0] * poles
    slow = 0.0
    e = 1.0
    k = math.exp(-decay / RATE)
    end = lowpass if lowpass_end is None else lowpass_end
    glide = (end - lowpass) / max(n - 1, 1)
    a = lowpass
    for i in range(n):
        x = rng.uniform(-1.0, 1.0)
        for p in range(poles):
            stages[p] += a * (x - stages[p])
            x = stages[p]
        slow += highpass * (x - slow)
        out[i] = (x - slow if highpass else x) * e
        e *= k
        a += glide
    gain = _attack_release(n, samples(attack), samples(release))
    return [s * g for s, g in zip(out, gain)]


def kick(seconds=0.3):
    return sweep(140.0, 42.0, seconds, decay=9.0, attack=0.001, release=0.03)


def hat(seed, seconds=0.06):
    return noise(seconds, seed, decay=60.0, lowpass=0.9, highpass=0.5)


def shaker(seed, seconds=0.09):
    return noise(seconds, seed, decay=35.0, lowpass=0.6, highpass=0.25, attack=0.01)


def tremolo(signal, rate_hz, depth):
    w = TWO_PI * rate_hz / RATE
    return [s * (1.0 - depth * 0.5 * (1.0 - math.cos(w * i))) for i, s in enumerate(signal)]


class Track:
    """A mix buffer of fixed length; with wrap=True, voices running past the end continue at
    the start, so the buffer is one period of a seamless loop."""

    def __init__(self, seconds=None, length=None, wrap=False):
        self.n = length if length is not None else samples(seconds)
        self.data = [0.0] * self.n
        self.wrap = wrap

    def add(self, at_seconds, voice, gain=1.0):
        self.add_at(samples(at_seconds), voice, gain)

    def add_at(self, start, voice, gain=1.0):
        data, n = self.data, self.n
        if start >= n:
            if not self.wrap:
                return
            start %= n
        if gain != 1.0:
            voice = [s * gain for s in voice]
        while voice:
            end = min(n, start + len(voice))
            count = end - start
            data[start:end] = map(operator.add, data[start:end], voice[:count])
            if not self.wrap:
                break
            voice = voice[count:]
            start = 0


def fade_edges(signal, fade_in=0.002, fade_out=0.012):
    """Short fades so a one-shot effect starts and ends without a click."""
    n = len(signal)
    gain = _attack_release(n, samples(fade_in), samples(fade_out))
    return [s * g for s, g in zip(signal, gain)]


def trim_silence(signal, threshold=1e-4):
    """Drops the silent tail of an effect (keeps at least one sample)."""
    end = len(signal)
    while end > 1 and abs(signal[end - 1]) < threshold:
        end -= 1
    return signal[:end]


def peak(signal):
    return max((abs(s) for s in signal), default=0.0)


def rms(signal):
    return math.sqrt(sum(s * s for s in signal) / len(signal)) if signal else 0.0


def loudness_weighting(signal):
    """Rough ear weighting for loudness: drops the deep bass (high-pass at 100 Hz) and lifts the
    presence range (+4 dB shelf above 1.5 kHz), as the ear hears them."""
    a = math.exp(-TWO_PI * 100.0 / RATE)
    b = 1.0 - math.exp(-TWO_PI * 1500.0 / RATE)
    lift = 10.0 ** (4.0 / 20.0) - 1.0
    out = []
    prev_x = hp = low = 0.0
    for x in signal:
        hp = a * (hp + x - prev_x)
        prev_x = x
        low += b * (hp - low)
        out.append(hp + lift * (hp - low))
    return out


def short_term_loudness(signal, window=0.1):
    """Highest ear-weighted RMS over windows of `window` seconds: how loud an effect sounds at
    its loudest, which unlike the overall RMS does not depend on how long its tail is."""
    weighted = loudness_weighting(signal)
    w = max(1, samples(window))
    if len(weighted) <= w:
        return math.sqrt(sum(s * s for s in weighted) / w)
    acc = sum(s * s for s in weighted[:w])
    best = acc
    for i in range(w, len(weighted)):
        acc += weighted[i] * weighted[i] - weighted[i - w] * weighted[i - w]
        best = max(best, acc)
    return math.sqrt(max(best, 0.0) / w)


def soft_clip(signal, ceiling):
    """Gentle limiter: leaves quiet samples alone and rounds peaks off below `ceiling`."""
    return [ceiling * math.tanh(s / ceiling) for s in signal]
