#!/usr/bin/env python3
"""Makes the project's sounds: the sprites example's effects and music, and the Ogg files the
sound tests load. Every sound is computed here (no recording of anyone's), so it can be remade
exactly; the WAV files need only the standard library, the Ogg files Debian's `oggenc`
(package vorbis-tools, in scripts/bootstrap.sh's test group).

    tools/make_sounds.py            writes examples/assets/{bounce.wav,music.ogg} and
                                    tests/data/sound/*.ogg
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def wav_bytes(frames, channels, rate):
    """16-bit PCM WAV of frames, a list of tuples of channels samples from -1 to 1."""
    data = b"".join(struct.pack("<%dh" % channels,
                                *(max(-32768, min(32767, round(s * 32767))) for s in f))
                    for f in frames)
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * 2, channels * 2, 16)
    return (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + b"fmt " +
            struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def bounce(rate=22050):
    """A short falling blip: a sine sweeping from 880 to 220 Hz under a quick decay."""
    n = rate * 12 // 100
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        phase += 2 * math.pi * (880 * (1 - t) + 220 * t) / rate
        out.append((0.6 * math.sin(phase) * (1 - t) ** 2,))
    return out, 1, rate


def music(rate=44100, seconds=8):
    """A looping tune: a bass and an arpeggio of four chords, two seconds each, in stereo."""
    chords = [(220.0, 261.63, 329.63), (174.61, 220.0, 261.63),
              (196.0, 246.94, 293.66), (164.81, 207.65, 246.94)]
    out = []
    for i in range(rate * seconds):
        t = i / rate
        chord = chords[int(t // 2) % 4]
        step = int(t * 8) % 3
        note_t = (t * 8) % 1 / 8
        lead = 0.25 * math.sin(2 * math.pi * chord[step] * 2 * t) * math.exp(-note_t * 18)
        bass = 0.3 * math.sin(2 * math.pi * chord[0] / 2 * t)
        out.append((bass + 0.8 * lead, bass + 0.6 * lead))
    return out, 2, rate


def tone(rate, channels, seconds):
    """A test tone: 440 Hz left, 660 Hz right (or the left alone in mono), at half scale."""
    frames = []
    for i in range(int(rate * seconds)):
        t = i / rate
        left = 0.5 * math.sin(2 * math.pi * 440 * t)
        right = 0.5 * math.sin(2 * math.pi * 660 * t)
        frames.append((left, right)[:channels])
    return frames, channels, rate


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def ogg(path, sound, quality):
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "in.wav")
        write(source, wav_bytes(*sound))
        # A fixed serial number, so that the same sound makes the same file.
        subprocess.run(["oggenc", "--quiet", "-q", str(quality), "--serial", "7", "-o", path,
                        source], check=True)


def main():
    assets = os.path.join(ROOT, "examples", "assets")
    data = os.path.join(ROOT, "tests", "data", "sound")
    write(os.path.join(assets, "bounce.wav"), wav_bytes(*bounce()))
    os.makedirs(data, exist_ok=True)
    try:
        ogg(os.path.join(assets, "music.ogg"), music(), 0)
        ogg(os.path.join(data, "tone-stereo-48000.ogg"), tone(48000, 2, 0.5), 2)
        ogg(os.path.join(data, "tone-mono-22050.ogg"), tone(22050, 1, 0.5), 2)
    except FileNotFoundError:
        sys.exit("make_sounds: oggenc was not found (Debian: vorbis-tools)")


if __name__ == "__main__":
    main()
