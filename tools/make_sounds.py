#!/usr/bin/env python3
"""Synthesises the game's small packaged sounds as 16-bit mono WAV files.

Run from the repository root: python3 tools/make_sounds.py
Writes assets/sounds/*.wav and the test tone assets/test/audio/tone.wav. Only the standard
library is used, so the sounds can be remade anywhere; the output is deterministic.
"""

import math
import os
import random
import struct
import wave

RATE = 22050
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def write(path, samples, rate=RATE):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        clipped = (max(-1.0, min(1.0, s)) for s in samples)
        w.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in clipped))


def seconds(length):
    return range(int(length * RATE))


def envelope(i, n, attack=0.005, release=0.02):
    """Short fades at both ends so no sound starts or stops with a click."""
    t, end = i / RATE, n / RATE
    return min(1.0, t / attack if attack else 1.0, (end - t) / release if release else 1.0)


def tone(freq, length, amp=0.5, harmonics=(1.0,), decay=0.0):
    n = int(length * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        s = sum(a * math.sin(2 * math.pi * freq * (k + 1) * t) for k, a in enumerate(harmonics))
        out.append(amp * s * math.exp(-decay * t) * envelope(i, n))
    return out


def noise_burst(length, amp, lowpass, seed):
    rng = random.Random(seed)
    n = int(length * RATE)
    out, y = [], 0.0
    for i in range(n):
        y += lowpass * (rng.uniform(-1, 1) - y)
        out.append(amp * y * envelope(i, n))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def indicator_tick():
    # A relay click: a very short, bright transient.
    return tone(1800, 0.03, amp=0.6, harmonics=(1.0, 0.5, 0.25), decay=150)


def door(opening):
    # Latch clunk plus a short creak that rises when opening and falls when closing.
    n = int(0.5 * RATE)
    creak = []
    for i in range(n):
        t = i / RATE
        f = 300 + (150 if opening else -120) * t / 0.5
        creak.append(0.15 * math.sin(2 * math.pi * f * t) * math.sin(math.pi * t / 0.5))
    clunk = tone(90, 0.15, amp=0.7, harmonics=(1.0, 0.4), decay=30)
    return mix(clunk, creak) if opening else mix(creak, [0.0] * int(0.35 * RATE) + clunk)


def wiper():
    # One second of rubber on glass: filtered noise swelling twice (there and back). Loops.
    base = noise_burst(1.0, 0.5, 0.08, seed=3)
    return [s * (0.3 + 0.7 * abs(math.sin(2 * math.pi * i / RATE))) for i, s in enumerate(base)]


def crossing_bell():
    # Two strikes a second of an inharmonic bell; the loop point falls between strikes.
    strike = tone(880, 0.5, amp=0.45, harmonics=(1.0, 0.6, 0.0, 0.3), decay=6)
    return strike + strike


def engine_loop():
    # Whole-number frequencies over exactly one second, so the loop is seamless; the game
    # varies its pitch with engine speed.
    out = []
    for i in seconds(1.0):
        t = i / RATE
        s = 0.45 * math.sin(2 * math.pi * 55 * t)
        s += 0.25 * math.sin(2 * math.pi * 110 * t)
        s += 0.15 * math.sin(2 * math.pi * 165 * t)
        s += 0.08 * math.sin(2 * math.pi * 330 * t)
        s *= 0.85 + 0.15 * math.sin(2 * math.pi * 25 * t)  # cylinder firing ripple
        out.append(s)
    return out


def horn():
    # Two detuned reedy tones, as a car horn.
    return mix(tone(400, 0.6, amp=0.3, harmonics=(1.0, 0.5, 0.3, 0.2)),
               tone(500, 0.6, amp=0.3, harmonics=(1.0, 0.5, 0.3, 0.2)))


def click():
    return tone(1200, 0.05, amp=0.5, harmonics=(1.0, 0.3), decay=80)


def race_count():
    # The start lights' beep for 3, 2 and 1: short, mid-pitched.
    return tone(660, 0.22, amp=0.5, harmonics=(1.0, 0.3, 0.1), decay=4)


def race_go():
    # "GO": an octave up and longer.
    return tone(1320, 0.6, amp=0.5, harmonics=(1.0, 0.35, 0.12), decay=2)


def race_finish():
    # A rising major arpeggio for the chequered flag.
    notes = [523.25, 659.25, 783.99, 1046.5]
    out = []
    for i, f in enumerate(notes):
        out += tone(f, 0.16 if i < 3 else 0.5, amp=0.4, harmonics=(1.0, 0.4, 0.15), decay=3)
    return out


def purchase():
    # Two rising chimes, a till's "ka-ching".
    first = tone(1320, 0.12, amp=0.35, harmonics=(1.0, 0.4, 0.2), decay=18)
    second = [0.0] * len(first) + tone(1760, 0.25, amp=0.4, harmonics=(1.0, 0.5, 0.25), decay=10)
    return mix(first, second)


def refusal():
    # A low double buzz.
    buzz = tone(140, 0.12, amp=0.35, harmonics=(1.0, 0.6, 0.4, 0.3))
    return buzz + [0.0] * len(seconds(0.05)) + buzz


SOUNDS = {
    "indicator_tick": indicator_tick,
    "door_open": lambda: door(True),
    "door_close": lambda: door(False),
    "wiper": wiper,
    "crossing_bell": crossing_bell,
    "engine_loop": engine_loop,
    "horn": horn,
    "click": click,
    "race_count": race_count,
    "race_go": race_go,
    "race_finish": race_finish,
    "purchase": purchase,
    "refusal": refusal,
}


def main():
    for name, make in SOUNDS.items():
        write(os.path.join(ROOT, "sounds", name + ".wav"), make())
    # The audio tests' short WAV: 440 Hz for half a second.
    write(os.path.join(ROOT, "test", "audio", "blip.wav"), tone(440, 0.5, amp=0.5))


if __name__ == "__main__":
    main()
