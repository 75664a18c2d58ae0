#!/usr/bin/env python3
"""Listens to every voice line of the pack through a speech recogniser:

    recognise_voices.py VOICE_TABLE SOUNDS_DIR [--report]

Each line of the voice table is decoded from its MP3 and given to pocketsphinx with its US
English model. A line counts as understood when the recogniser hears at least one of its
content words (a hum or a noise hears none). At least 80 % of the lines must be understood.
With --report every line is printed with what was heard.
"""
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# Words that say little on their own: hearing only these does not show the line was heard.
SMALL_WORDS = set("""a an the to of on in at for and or is are was be it its this that these
us our we my me i you your her his him she he they them so oh yes no now let's lets do too
with off away up""".split())
SHARE = 0.8


def read_table(path):
    lines = []
    for raw in open(path, encoding="utf-8"):
        fields = raw.split()
        if not fields or fields[0].startswith("#") or fields[0] == "speaker":
            continue
        words = [f for f in fields[2:] if "=" not in f or not re.match(r"^[a-z]+=", f)]
        lines.append((fields[0], " ".join(words)))
    return lines


def words_of(text):
    return re.findall(r"[a-z']+", text.lower().replace("-", ""))


def content_words(text):
    found = {w for w in words_of(text) if w not in SMALL_WORDS}
    # A line made only of small words ("Oh yes!") is judged on all of them.
    return found or set(words_of(text))


def hear(mp3, scratch):
    wav = os.path.join(scratch, mp3.replace("/", "_") + ".wav")
    # No dither: the same file is heard the same way on every run.
    subprocess.run(["sox", "-D", "-V1", mp3, "-r", "16000", "-c", "1", "-b", "16", wav], check=True)
    out = subprocess.run(["pocketsphinx_continuous", "-infile", wav, "-logfn", "/dev/null"],
                         capture_output=True, text=True, check=True).stdout
    return " ".join(out.split())


def main():
    table, sounds = sys.argv[1], sys.argv[2]
    report = "--report" in sys.argv[3:]
    lines = read_table(table)
    assert lines, f"no voice lines in {table}"
    with tempfile.TemporaryDirectory() as scratch, ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        heard = list(pool.map(lambda line: hear(os.path.join(sounds, line[0]), scratch), lines))
    understood = 0
    for (name, words), got in zip(lines, heard):
        hit = content_words(words) & set(words_of(got))
        understood += bool(hit)
        if report or not hit:
            mark = "ok  " if hit else "MISS"
            print(f"{mark} {name}: '{words}' heard as '{got}'")
    print(f"the recogniser understood {understood} of {len(lines)} voice lines")
    if understood < SHARE * len(lines):
        sys.exit(f"fewer than {SHARE:.0%} of the voice lines were understood")


if __name__ == "__main__":
    main()
