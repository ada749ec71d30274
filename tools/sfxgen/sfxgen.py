#!/usr/bin/env python3
"""Synthesizes the game's sound effects and music loops as WAV files.

    python3 tools/sfxgen/sfxgen.py [--out assets/audio]

Everything is made from oscillators and noise with a fixed seed, so a run gives the same files
every time. Effects go to <out>/sfx, music loops to <out>/music; voice lines are spoken by
tools/voicegen/voicegen.py.
"""
import argparse
import array
import math
import os
import random
import re
import wave

SFX_RATE = 16000
MUSIC_RATE = 11025
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def write_wav(path, samples, rate):
    data = array.array("h", (max(-32767, min(32767, int(s * 32767))) for s in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def env(t, dur, attack=0.005, curve=3.0):
    """Short attack, then a power-curve decay to zero at `dur`."""
    if t < attack:
        return t / attack
    x = max(0.0, 1.0 - (t - attack) / max(1e-6, dur - attack))
    return x ** curve


class Synth:
    def __init__(self, seed, rate=SFX_RATE):
        self.rng = random.Random(seed)
        self.rate = rate

    def n(self, dur):
        return int(dur * self.rate)

    def tone(self, dur, f0, f1=None, wave_kind="sine", vol=0.6, curve=3.0, attack=0.005):
        f1 = f0 if f1 is None else f1
        out, ph = [], 0.0
        for i in range(self.n(dur)):
            t = i / self.rate
            f = f0 * (f1 / f0) ** (t / dur) if f0 > 0 and f1 > 0 else f0
            ph += f / self.rate
            p = ph % 1.0
            if wave_kind == "sine":
                v = math.sin(2 * math.pi * p)
            elif wave_kind == "square":
                v = 1.0 if p < 0.5 else -1.0
            elif wave_kind == "saw":
                v = 2.0 * p - 1.0
            else:  # triangle
                v = 4.0 * abs(p - 0.5) - 1.0
            out.append(v * vol * env(t, dur, attack, curve))
        return out

    def noise(self, dur, vol=0.5, cutoff=0.3, curve=2.0, attack=0.002):
        """Noise through a one-pole low-pass; cutoff 0..1 (1 = unfiltered)."""
        out, y = [], 0.0
        for i in range(self.n(dur)):
            t = i / self.rate
            y += cutoff * (self.rng.uniform(-1, 1) - y)
            out.append(y * vol * env(t, dur, attack, curve))
        return out


def mix(*tracks, offsets=None):
    offsets = offsets or [0] * len(tracks)
    length = max(len(t) + o for t, o in zip(tracks, offsets))
    out = [0.0] * length
    for t, o in zip(tracks, offsets):
        for i, v in enumerate(t):
            out[i + o] += v
    peak = max(1e-6, max(abs(v) for v in out))
    return [v / peak * 0.85 for v in out] if peak > 0.95 else out


def effects(s):
    r = s.rate
    return {
        "anvil": mix(s.tone(0.5, 1250, 1240, "sine", 0.5, 4), s.tone(0.5, 2710, None, "sine", 0.25, 5),
                     s.noise(0.05, 0.6, 0.9)),
        "bomb": mix(s.noise(0.8, 0.9, 0.08, 2.5), s.tone(0.6, 90, 35, "sine", 0.8, 2)),
        "bow": mix(s.tone(0.18, 380, 240, "triangle", 0.5, 2), s.noise(0.12, 0.3, 0.5)),
        "cast": mix(s.tone(0.45, 300, 900, "sine", 0.4, 1.5, 0.05), s.tone(0.45, 450, 1350, "triangle", 0.2, 1.5, 0.05)),
        "chest": mix(s.tone(0.12, 180, 140, "square", 0.3, 2), s.tone(0.5, 660, 990, "sine", 0.35, 2),
                     offsets=[0, int(0.1 * r)]),
        "coin": mix(s.tone(0.08, 1320, None, "square", 0.25, 1), s.tone(0.25, 1760, None, "square", 0.25, 2),
                    offsets=[0, int(0.07 * r)]),
        "dodge": s.noise(0.22, 0.5, 0.25, 1.5, 0.04),
        "enemy_die": mix(s.tone(0.5, 300, 70, "saw", 0.4, 2), s.noise(0.3, 0.3, 0.2)),
        "enemy_hurt": mix(s.tone(0.15, 260, 160, "square", 0.3, 2), s.noise(0.08, 0.4, 0.5)),
        "fireball": mix(s.noise(0.6, 0.7, 0.12, 1.5, 0.05), s.tone(0.6, 200, 90, "saw", 0.2, 2)),
        "golem": mix(s.tone(0.7, 70, 45, "saw", 0.6, 2), s.noise(0.7, 0.4, 0.05)),
        "heal": mix(s.tone(0.6, 523, None, "sine", 0.3, 2, 0.05), s.tone(0.6, 659, None, "sine", 0.3, 2, 0.05),
                    s.tone(0.6, 784, None, "sine", 0.3, 2, 0.05), offsets=[0, int(0.08 * r), int(0.16 * r)]),
        "herb": mix(s.noise(0.2, 0.4, 0.6, 2), s.tone(0.15, 900, 1200, "sine", 0.2, 2)),
        "hit": mix(s.noise(0.12, 0.8, 0.6, 3), s.tone(0.1, 180, 90, "square", 0.3, 3)),
        "ice": mix(s.tone(0.5, 2400, 1800, "sine", 0.3, 3), s.tone(0.5, 3100, 2500, "sine", 0.2, 3),
                   s.noise(0.3, 0.3, 0.9, 3)),
        "level_up": mix(*[s.tone(0.3, f, None, "square", 0.22, 1.5) for f in (523, 659, 784, 1047)],
                        offsets=[int(i * 0.11 * r) for i in range(4)]),
        "lightning": mix(s.noise(0.7, 1.0, 0.7, 4), s.tone(0.7, 60, 40, "saw", 0.5, 2)),
        "mine": mix(s.noise(0.1, 0.8, 0.8, 3), s.tone(0.2, 900, 700, "triangle", 0.3, 4)),
        "pickup": s.tone(0.15, 600, 1200, "square", 0.25, 1.5),
        "player_hurt": mix(s.tone(0.25, 220, 140, "saw", 0.4, 2), s.noise(0.1, 0.4, 0.4)),
        "portal": mix(s.tone(1.0, 200, 600, "sine", 0.35, 1, 0.2), s.tone(1.0, 303, 905, "triangle", 0.2, 1, 0.2)),
        "potion": mix(*[s.tone(0.07, 400 + 120 * i, 500 + 120 * i, "sine", 0.3, 1) for i in range(4)],
                      offsets=[int(i * 0.06 * r) for i in range(4)]),
        "quest_done": mix(*[s.tone(0.35, f, None, "triangle", 0.3, 1.5) for f in (392, 523, 659, 784)],
                          offsets=[int(i * 0.12 * r) for i in range(4)]),
        "rift": mix(s.tone(1.2, 110, 55, "saw", 0.4, 1, 0.3), s.noise(1.2, 0.3, 0.1, 1, 0.3)),
        "slash": s.noise(0.16, 0.7, 0.45, 2, 0.01),
        "step": s.noise(0.06, 0.5, 0.15, 3),
        "thunder": mix(s.noise(1.6, 1.0, 0.04, 1.5, 0.02), s.noise(0.3, 0.5, 0.5, 3)),
        "ui_click": s.tone(0.04, 1000, 800, "square", 0.2, 2, 0.001),
        "ui_open": s.tone(0.12, 500, 900, "triangle", 0.3, 1.5),
        "upgrade_fail": mix(s.tone(0.4, 300, 150, "square", 0.3, 1.5), s.noise(0.2, 0.3, 0.3)),
        "upgrade_ok": mix(s.tone(0.2, 784, None, "square", 0.25, 1), s.tone(0.4, 1175, None, "square", 0.25, 2),
                          offsets=[0, int(0.12 * r)]),
        "wolf": mix(s.tone(0.9, 500, 700, "sine", 0.4, 1, 0.15), s.tone(0.9, 1000, 1400, "sine", 0.1, 1, 0.15)),
        "rain": s.noise(4.0, 0.35, 0.5, 0.0, 0.0),
        "wind": s.noise(4.0, 0.45, 0.03, 0.0, 0.0),
    }


def monster_names():
    path = os.path.join(ROOT, "src", "game", "data", "monster_kinds.cpp")
    try:
        text = open(path, encoding="utf-8").read()
    except OSError:
        return []
    return sorted(set(re.findall(r'"(m_[a-z_]+)"', text)))


def monster_sound(s, name):
    h = sum(ord(c) * (i + 1) for i, c in enumerate(name))
    base = 70 + h % 260
    kind = ("saw", "square", "triangle")[h % 3]
    return mix(s.tone(0.45, base * 1.3, base, kind, 0.45, 1.5, 0.03), s.noise(0.35, 0.3, 0.1 + (h % 5) / 20))


NOTE = {n: i for i, n in enumerate(["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}


def freq(note, octave):
    return 440.0 * 2 ** ((NOTE[note] + 12 * (octave + 1) - 69) / 12)


def music_track(seed, chords, bpm, lead_kind, bass_kind, mood):
    s = Synth(seed, MUSIC_RATE)
    beat = 60.0 / bpm
    bar = beat * 4
    total = s.n(bar * len(chords))
    out = [0.0] * total
    rng = random.Random(seed)

    def add(samples, at):
        for i, v in enumerate(samples):
            j = at + i
            if j < total:
                out[j] += v

    for b, (root, third, fifth) in enumerate(chords):
        start = s.n(b * bar)
        add(s.tone(bar * 0.95, freq(root, 2), None, bass_kind, 0.22, 1.2, 0.01), start)
        for k in range(8):  # arpeggio in eighths
            note = (root, third, fifth, third)[k % 4]
            add(s.tone(beat * 0.45, freq(note, 4), None, "triangle", 0.12 * mood, 2), start + s.n(k * beat / 2))
        for k in range(2):  # a lead note every half bar
            note = rng.choice((root, third, fifth))
            add(s.tone(beat * 1.8, freq(note, 5), None, lead_kind, 0.08 * mood, 1.5, 0.03), start + s.n(k * beat * 2))
    fade = s.n(0.02)  # no click at the loop point
    for i in range(fade):
        out[i] *= i / fade
        out[-1 - i] *= i / fade
    return out


MUSIC = {
    "menu": (11, [("A", "C", "E"), ("F", "A", "C"), ("C", "E", "G"), ("G", "B", "D")], 84, "sine", "triangle", 1.0),
    "explore": (12, [("C", "E", "G"), ("G", "B", "D"), ("A", "C", "E"), ("F", "A", "C")], 100, "triangle", "triangle", 1.0),
    "dungeon": (13, [("D", "F", "A"), ("A#", "D", "F"), ("G", "A#", "D"), ("A", "C#", "E")], 76, "sine", "saw", 0.8),
    "boss": (14, [("E", "G", "B"), ("C", "E", "G"), ("D", "F#", "A"), ("B", "D#", "F#")], 140, "square", "saw", 0.9),
    "night": (15, [("A", "C", "E"), ("E", "G", "B"), ("F", "A", "C"), ("D", "F", "A")], 66, "sine", "sine", 0.7),
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "assets", "audio"))
    args = ap.parse_args()
    sfx_dir = os.path.join(args.out, "sfx")
    music_dir = os.path.join(args.out, "music")
    os.makedirs(sfx_dir, exist_ok=True)
    os.makedirs(music_dir, exist_ok=True)
    s = Synth(20261114)
    made = effects(s)
    for name in monster_names():
        made[name] = monster_sound(s, name)
    for name, samples in sorted(made.items()):
        write_wav(os.path.join(sfx_dir, name + ".wav"), samples, SFX_RATE)
    for name, (seed, chords, bpm, lead, bass, mood) in MUSIC.items():
        write_wav(os.path.join(music_dir, name + ".wav"), music_track(seed, chords, bpm, lead, bass, mood), MUSIC_RATE)
    print("sfxgen: %d efeitos, %d músicas em %s" % (len(made), len(MUSIC), args.out))


if __name__ == "__main__":
    main()
