#!/usr/bin/env python3
"""Writes the program's three event sounds as short WAVE files (16-bit mono, 22050 Hz):
"drill" a rising two-note blip for a drill-down, "execute" a soft chord swell when a
query runs, "sheet" a single page-turn tick when the sheet shown changes. Run from the
source root; the files go to src/shell/sounds/."""
import math
import os
import struct
import wave

RATE = 22050

def tone(freqs, seconds, attack=0.01, volume=0.35):
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) * math.exp(-5.0 * t / seconds)
        s = sum(math.sin(2 * math.pi * f * t) for f in freqs) / len(freqs)
        out.append(volume * env * s)
    return out

def noise_tick(seconds, volume=0.3):
    # A deterministic filtered click, so the file is the same on every run.
    n = int(RATE * seconds)
    out, x, seed = [], 0.0, 12345
    for i in range(n):
        seed = (1103515245 * seed + 12345) & 0x7FFFFFFF
        r = seed / 0x7FFFFFFF * 2 - 1
        x = 0.7 * x + 0.3 * r
        out.append(volume * x * math.exp(-30.0 * i / n))
    return out

SOUNDS = {
    "drill": tone([660], 0.06) + tone([990], 0.08),
    "execute": tone([523.25, 659.25, 783.99], 0.25, attack=0.05),
    "sheet": noise_tick(0.05),
}

def write(name, samples):
    path = os.path.join("src", "shell", "sounds", name + ".wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32767)) for s in samples))

for name, samples in SOUNDS.items():
    write(name, samples)
