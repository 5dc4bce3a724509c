#!/usr/bin/env python3
"""The game's sound clips, synthesised from the table at the bottom in the manner of sfxr.

A clip is a few voices mixed together. A voice is one wave shape (square with a duty cycle,
saw, triangle, sine or noise) whose pitch slides and wobbles, shaped by an attack, sustain and
decay envelope with an optional punch, and passed through a one-pole low-pass and high-pass
filter. Clips are written as 16-bit mono WAV files, 22050 Hz, to assets/sounds/<name>.wav.

    tools/sfx/make_sounds.py          rewrite every clip
    tools/sfx/make_sounds.py --check  exit 1 when a committed clip differs from the table

Looping clips have a fixed length and voices that end inside it, so the loop has no gap.
Noise comes from a seeded generator per voice: the output is the same on every machine.
"""
import argparse
import io
import math
import pathlib
import random
import struct
import sys
import wave

RATE = 22050
OUT = pathlib.Path(__file__).resolve().parents[2] / "assets" / "sounds"


def voice(at=0.0, wave="square", freq=440.0, slide=0.0, vib_depth=0.0, vib_rate=0.0, duty=0.5,
          attack=0.005, sustain=0.1, decay=0.1, punch=0.0, lowpass=1.0, highpass=0.0, volume=0.5, seed=1):
    """slide: octaves per second; vib_depth: fraction of the pitch; lowpass 1 and highpass 0
    leave the sound unfiltered."""
    return dict(at=at, wave=wave, freq=freq, slide=slide, vib_depth=vib_depth, vib_rate=vib_rate, duty=duty,
                attack=attack, sustain=sustain, decay=decay, punch=punch, lowpass=lowpass, highpass=highpass,
                volume=volume, seed=seed)


def note(name):
    """'A4' -> 440 Hz; 'C#5', 'Eb3' too."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        steps, rest = steps + 1, rest[1:]
    elif rest[0] == "b":
        steps, rest = steps - 1, rest[1:]
    return 440.0 * 2 ** ((steps + 12 * (int(rest) - 4)) / 12)


def melody(notes, step, start=0.0, **params):
    """One voice per note, `step` seconds apart; '-' is a rest."""
    return [voice(at=start + i * step, freq=note(n), **params) for i, n in enumerate(notes.split()) if n != "-"]


def render_voice(v, samples):
    rng = random.Random(v["seed"])
    start = int(v["at"] * RATE)
    attack, sustain, decay = (int(v[k] * RATE) for k in ("attack", "sustain", "decay"))
    total = attack + sustain + decay
    phase = 0.0
    noise, slot = rng.uniform(-1, 1), 0
    low = high_in = high_out = 0.0
    for i in range(total):
        t = i / RATE
        f = v["freq"] * 2 ** (v["slide"] * t)
        if v["vib_depth"]:
            f *= 1 + v["vib_depth"] * math.sin(2 * math.pi * v["vib_rate"] * t)
        phase += f / RATE
        phase -= math.floor(phase)
        # noise holds a random value for an eighth of a period: its pitch follows the frequency
        if int(phase * 8) != slot:
            slot = int(phase * 8)
            noise = rng.uniform(-1, 1)
        w = v["wave"]
        if w == "square":
            s = 1.0 if phase < v["duty"] else -1.0
        elif w == "saw":
            s = 2 * phase - 1
        elif w == "triangle":
            s = 4 * phase - 1 if phase < 0.5 else 3 - 4 * phase
        elif w == "sine":
            s = math.sin(2 * math.pi * phase)
        else:
            s = noise
        if i < attack:
            env = i / attack
        elif i < attack + sustain:
            env = 1 + v["punch"] * (1 - (i - attack) / max(sustain, 1))
        else:
            env = 1 - (i - attack - sustain) / max(decay, 1)
        s *= env * v["volume"]
        low += v["lowpass"] * (s - low)
        high_out = (1 - v["highpass"]) * (high_out + low - high_in)
        high_in = low
        j = start + i
        if j < len(samples):
            samples[j] += high_out


def render(clip):
    length = clip.get("length") or max(v["at"] + v["attack"] + v["sustain"] + v["decay"] for v in clip["voices"])
    samples = [0.0] * int(math.ceil(length * RATE))
    for v in clip["voices"]:
        if clip.get("loop") and v["at"] + v["attack"] + v["sustain"] + v["decay"] > length + 1e-9:
            raise SystemExit("a voice of a looping clip ends after the clip: %r" % v)
        render_voice(v, samples)
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))
    return out.getvalue()


# The table. Every clip a scene names is here; the engine refuses a scene naming any other.
CLIPS = {
    # a short bright blip for every button
    "click": {"voices": [voice(wave="square", freq=1100, slide=-3, duty=0.3, attack=0.001, sustain=0.01, decay=0.04,
                               volume=0.35)]},
    # key strokes, looped while a text types itself
    "typing": {"length": 0.6, "loop": True, "voices": [
        voice(at=t, wave="noise", freq=9000, attack=0.001, sustain=0.006, decay=0.03, highpass=0.3, volume=0.5, seed=s)
        for s, t in enumerate([0.0, 0.13, 0.29, 0.44], 1)]},
    # the level's music: a sneaking tune over a walking bass, eight seconds looped
    "music": {"length": 8.0, "loop": True, "voices":
              melody("A4 - C5 E5 D5 - C5 A4 G4 - A4 C5 B4 - G4 E4 "
                     "A4 - C5 E5 G5 - E5 D5 C5 - B4 G4 A4 - - -", 0.25,
                     wave="triangle", attack=0.01, sustain=0.12, decay=0.1, volume=0.35)
              + melody("A2 A2 E2 E2 F2 F2 G2 G2", 1.0, wave="square", duty=0.25, attack=0.01, sustain=0.3, decay=0.5,
                       lowpass=0.2, volume=0.3)},
    # the detection alarm: a two-tone siren, eight seconds looped
    "alarm": {"length": 8.0, "loop": True, "voices": [
        voice(at=i * 0.5, wave="square", freq=880 if i % 2 == 0 else 660, duty=0.5, attack=0.01, sustain=0.42,
              decay=0.06, lowpass=0.5, volume=0.3) for i in range(16)]},
    # the level is done: a rising arpeggio
    "complete": {"voices": melody("C5 E5 G5 C6", 0.12, wave="square", duty=0.5, attack=0.005, sustain=0.08,
                                  decay=0.25, punch=0.4, volume=0.3)
                 + [voice(at=0.48, wave="triangle", freq=note("C6"), attack=0.01, sustain=0.3, decay=0.4, volume=0.4)]},
    # a door swings: a creak that sinks, then the knock of the frame
    "door": {"voices": [voice(wave="saw", freq=190, slide=-0.6, vib_depth=0.08, vib_rate=23, attack=0.03, sustain=0.25,
                              decay=0.15, lowpass=0.3, volume=0.35),
                        voice(at=0.4, wave="noise", freq=700, attack=0.002, sustain=0.02, decay=0.15, lowpass=0.25,
                              volume=0.8, seed=7)]},
    # an item is picked up or put down
    "pick": {"voices": [voice(wave="square", freq=520, slide=2.5, duty=0.4, attack=0.002, sustain=0.05, decay=0.12,
                              punch=0.5, volume=0.3)]},
    # the television breaks
    "glass": {"voices": [voice(wave="noise", freq=12000, attack=0.001, sustain=0.05, decay=0.7, highpass=0.4,
                               punch=0.8, volume=0.6, seed=3),
                         voice(at=0.02, wave="sine", freq=2600, slide=-0.3, attack=0.001, sustain=0.02, decay=0.4,
                               volume=0.2)]},
    # a lock is struck or a hammer taken: two metal clanks
    "lock": {"voices": [voice(at=t, wave="square", freq=f, duty=0.2, attack=0.001, sustain=0.02, decay=0.15,
                              lowpass=0.6, punch=0.6, volume=0.3) for t, f in ((0.0, 420), (0.12, 310))]},
    # the teacher wakes: a long yawn that rises and falls
    "yawn": {"voices": [voice(wave="saw", freq=210, slide=0.7, attack=0.25, sustain=0.4, decay=0.2, lowpass=0.15,
                              vib_depth=0.02, vib_rate=5, volume=0.45),
                        voice(at=0.85, wave="saw", freq=330, slide=-1.2, attack=0.02, sustain=0.2, decay=0.35,
                              lowpass=0.15, vib_depth=0.02, vib_rate=5, volume=0.45)]},
    # the teacher spots the player and shouts
    "scream": {"voices": [voice(wave="saw", freq=620, slide=0.4, vib_depth=0.06, vib_rate=11, attack=0.02, sustain=0.5,
                                decay=0.35, lowpass=0.35, punch=0.3, volume=0.4)]},
    # sobbing, looped
    "crying": {"length": 2.0, "loop": True, "voices": [
        voice(at=t, wave="triangle", freq=f, slide=-0.8, vib_depth=0.05, vib_rate=7, attack=0.03, sustain=0.2,
              decay=0.2, volume=0.45) for t, f in ((0.0, 560), (0.55, 600), (1.1, 520))]},
    # the teacher is sick
    "vomit": {"voices": [voice(wave="noise", freq=900, slide=-0.8, attack=0.05, sustain=0.5, decay=0.5, lowpass=0.2,
                               volume=0.7, seed=5),
                         voice(wave="saw", freq=140, slide=-0.5, vib_depth=0.1, vib_rate=13, attack=0.05, sustain=0.4,
                               decay=0.4, lowpass=0.2, volume=0.35)]},
    # the cake blows up
    "boom": {"voices": [voice(wave="noise", freq=1800, slide=-1.5, attack=0.002, sustain=0.1, decay=1.3, punch=1.0,
                              lowpass=0.12, volume=1.0, seed=9),
                        voice(wave="sine", freq=70, slide=-0.8, attack=0.002, sustain=0.15, decay=0.8, volume=0.6)]},
}


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--check", action="store_true", help="exit 1 when a committed clip differs from the table")
    args = p.parse_args()
    stale = []
    for name, clip in CLIPS.items():
        data = render(clip)
        path = OUT / (name + ".wav")
        if args.check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(str(path))
        else:
            OUT.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
    known = {name + ".wav" for name in CLIPS}
    extra = sorted(str(f) for f in OUT.glob("*.wav") if f.name not in known) if OUT.exists() else []
    if args.check:
        for s in stale:
            print("out of date: %s (run %s)" % (s, pathlib.Path(__file__).name), file=sys.stderr)
        for e in extra:
            print("not made by the table: %s" % e, file=sys.stderr)
        return 1 if stale or extra else 0
    for e in extra:
        print("not made by the table (left alone): %s" % e, file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
