#!/usr/bin/env python3
"""Speaks the game's voice lines in Brazilian Portuguese and writes them as WAV files.

    python3 tools/voicegen/voicegen.py [--out assets/audio/voice] [--only NAME ...]

Needs espeak-ng (Debian package `espeak-ng`), only to run this tool: the files it writes are
committed, so the game itself needs no speech synthesiser. espeak-ng's output is deterministic
for the same espeak-ng version and voice data, so a run with the same version gives the same
files (they were made with espeak-ng 1.51).

The lines come from lines.tsv beside this file; the quest givers' greetings are read from the
giver table in src/game/data/quests_data.cpp, so the spoken greeting is the text the dialog
shows. Every speaker has a voice variant and a pitch of its own (SPEAKERS below). Output:
<out>/<name>.wav, mono, 22050 Hz, 16-bit, with leading and trailing silence trimmed.
"""
import argparse
import array
import io
import os
import re
import shutil
import subprocess
import sys
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 22050

# speaker -> (espeak-ng variant, pitch 0..99, words per minute)
SPEAKERS = {
    "narrador": ("m1", 45, 150),
    "arauto": ("croak", 40, 160),
    "brann": ("m2", 50, 165),
    "hilda": ("f3", 40, 160),
    "orin": ("m3", 60, 150),
    "varga": ("m7", 30, 165),
    "elara": ("f2", 55, 165),
    "lyra": ("f4", 75, 150),
    "durga": ("f5", 35, 150),
    "morra": ("grandma", 70, 145),
    "bjorn": ("m4", 25, 150),
    "kofi": ("m5", 45, 140),
    "zahra": ("f1", 50, 145),
    "ingrid": ("steph", 45, 160),
    "eldrin": ("grandpa", 30, 130),
    "itzel": ("Annie", 60, 145),
    "rex": ("m6", 62, 175),
    "vela": ("linda", 50, 150),
    "aldren": ("m8", 35, 140),
}


def giver_greetings():
    """id -> greeting of the quest givers, from the C++ giver table."""
    src = open(os.path.join(ROOT, "src/game/data/quests_data.cpp"), encoding="utf-8").read()
    block = re.search(r"kNpcs\[\] = \{(.*?)\n\};", src, re.S)
    if not block:
        sys.exit("voicegen: giver table not found in quests_data.cpp")
    out = {}
    for m in re.finditer(r'\{"([a-z_]+)", "[^"]*", "[a-z_]+", "([^"]*)"', block.group(1)):
        out[m.group(1)] = m.group(2)
    return out


def read_lines():
    lines = []
    with open(os.path.join(HERE, "lines.tsv"), encoding="utf-8") as f:
        for raw in f:
            raw = raw.rstrip("\n")
            if not raw or raw.startswith("#"):
                continue
            name, speaker, text = raw.split("\t")
            lines.append((name, speaker, text))
    for gid, text in giver_greetings().items():
        lines.append((gid + "_greet", gid, text))
    names = [n for n, _, _ in lines]
    dup = {n for n in names if names.count(n) > 1}
    if dup:
        sys.exit("voicegen: lines named twice: " + ", ".join(sorted(dup)))
    for name, speaker, _ in lines:
        if speaker not in SPEAKERS:
            sys.exit("voicegen: %s has no voice for speaker %s" % (name, speaker))
    return lines


def speak(text, speaker):
    variant, pitch, wpm = SPEAKERS[speaker]
    wav = subprocess.run(
        ["espeak-ng", "-v", "pt-br+" + variant, "-p", str(pitch), "-s", str(wpm), "--stdout", text],
        check=True, capture_output=True).stdout
    # espeak-ng streams its WAV with an open-ended size; read the samples after the header.
    with wave.open(io.BytesIO(wav)) as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2 or w.getframerate() != RATE:
            sys.exit("voicegen: unexpected espeak-ng output format")
        frames = w.readframes(w.getnframes())
    samples = array.array("h")
    samples.frombytes(frames[: len(frames) // 2 * 2])
    return trim(samples)


def trim(samples, threshold=300, pad=int(RATE * 0.05)):
    loud = [i for i, s in enumerate(samples) if abs(s) > threshold]
    if not loud:
        return samples
    return samples[max(0, loud[0] - pad): min(len(samples), loud[-1] + pad)]


def write_wav(path, samples):
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(ROOT, "assets/audio/voice"))
    ap.add_argument("--only", nargs="*", help="speak only these names")
    args = ap.parse_args()
    if not shutil.which("espeak-ng"):
        sys.exit("voicegen: espeak-ng is missing (apt-get install espeak-ng)")
    os.makedirs(args.out, exist_ok=True)
    total = 0
    for name, speaker, text in read_lines():
        if args.only and name not in args.only:
            continue
        path = os.path.join(args.out, name + ".wav")
        write_wav(path, speak(text, speaker))
        total += os.path.getsize(path)
        print("%-16s %-9s %s" % (name, speaker, text))
    print("voicegen: %d bytes written to %s" % (total, args.out))


if __name__ == "__main__":
    main()
