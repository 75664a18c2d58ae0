#!/usr/bin/env python3
"""Every scene file and particle file a screen loads by name, missing, cut or garbage:

    damaged_files_run.py PLAYER ASSETS SCRIPTS_DIR TOUR OUT [FILE...]

For each screen of the table and each file it loads, in turn, the file is removed from a
copy of the asset pack (a tree of links to ASSETS), cut to half its bytes, or replaced by
bytes that are no file of its kind; the screen is then played by its script (the TOUR from
the launch, or SCRIPTS_DIR/<scene>.script) and left: its home button and the level panel's,
then the back key and the exit dialog's yes. The run must end by itself with exit code 0,
log one line naming the damaged file, show every screen a sound run shows (unless the file
holds the way on, WAYS_ON), and have left the screen it ended on: by home, where it has one.
Named points of the scripts (@PATH) are replayed at the places a sound run found them,
since a damaged file may lack the node.
Given FILEs, only those are damaged (a quick loop while mending one).
"""
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Each screen as a run starts it, the script that plays it, and the files it loads by name
# (a sound run's loads, its panels' and pages' included).
SHARED = ["Armatures/girl1.csb", "misc/Adloading/title.plist", "misc/clickingEffect.plist",
          "scenes/exitMenu.csb"]
PANEL = ["misc/starsExplosion.plist", "scenes/book0.csb", "scenes/levelUpMenu.csb"]
PROPOSAL = ["Armatures/boy.csb", "scenes/proposal.csb"] + \
    [f"scenes/popup{n}.csb" for n in range(1, 8)] + [f"scenes/tree{n}.csb" for n in range(1, 5)]
SCREENS = [
    ("launch", None, SHARED + PANEL + PROPOSAL + [
        "Armatures/girl2.csb", "Armatures/girl3.csb", "misc/particles/onPodium.plist",
        "scenes/splashPortQuill.csb", "scenes/main.csb", "scenes/main1.csb", "scenes/main2.csb",
        "scenes/main3.csb", "scenes/main4.csb", "scenes/mainAdPort.csb", "scenes/selection.csb"] +
     [f"scenes/selection{n}.csb" for n in range(1, 8)] +
     [f"scenes/cloud{n}.csb" for n in range(4)]),
    ("invitation", "GamePlaySceneInvitation", SHARED + PANEL + [
        "Armatures/girl2.csb", "Armatures/girl3.csb", "scenes/book1.csb", "scenes/invitation.csb",
        "scenes/invitationCard.csb", "scenes/invitationDrapes.csb", "scenes/invitationLunch.csb",
        "scenes/invitationPopup0.csb", "scenes/invitationPopup1.csb",
        "scenes/invitationPopup2.csb", "scenes/invitationShopping.csb",
        "scenes/invitationShoppingArrow.csb"]),
    ("cleaning", "GamePlaySceneCleaning", SHARED + PANEL + [
        "misc/particles/cleaningDrops.plist", "misc/particles/cleaningDust.plist",
        "scenes/book2.csb", "scenes/cleaning.csb", "scenes/cleaningDust.csb",
        "scenes/cleaningDustArrow.csb", "scenes/cleaningFurniture0.csb",
        "scenes/cleaningFurniture1.csb", "scenes/cleaningLight.csb", "scenes/cleaningPopup0.csb",
        "scenes/cleaningPopup1.csb", "scenes/cleaningVaseArrow.csb"]),
    ("spa", "GamePlaySceneSpa", SHARED + PANEL + [
        "scenes/book3.csb", "scenes/spa.csb", "scenes/spaArrows.csb", "scenes/spaMask.csb",
        "scenes/spaPopup0.csb", "scenes/spaZoom.csb"]),
    ("manicure", "GamePlaySceneManicure", SHARED + PANEL + [
        "misc/particles/manicureSoap.plist", "scenes/book4.csb", "scenes/manicure.csb",
        "scenes/manicureFoot.csb", "scenes/manicureFootArrow.csb", "scenes/manicureHand.csb",
        "scenes/manicureHandArrow.csb"]),
    ("makeup", "GamePlaySceneMakeup", SHARED + ["scenes/makeup.csb"]),
    ("dressup", "GamePlaySceneDressup", SHARED + [
        "misc/particles/stars8.plist", "misc/particles/stars9.plist",
        "misc/particles/stars10.plist", "scenes/dressup.csb"]),
    ("party", "GamePlaySceneParty", SHARED + [
        "Armatures/boy.csb", "Armatures/girl2.csb", "Armatures/girl3.csb",
        "misc/particles/partySparkle.plist", "scenes/party.csb", "scenes/partyArrows.csb",
        "scenes/partyCurtins.csb", "scenes/partyItems.csb", "scenes/partyLights.csb",
        "scenes/partyPopup0.csb", "scenes/partyPopup1.csb"]),
    ("packing", "GamePlayScenePacking", SHARED + PANEL + [
        "Armatures/boy.csb", "scenes/book8.csb", "scenes/packing.csb", "scenes/packingArrow.csb",
        "scenes/packingPopup0.csb", "scenes/packingPopup1.csb", "scenes/packingPopup2.csb",
        "scenes/popup5.csb", "scenes/popup6.csb"]),
    # The hotel's capture leads into the photo scene, whose save and home end the run.
    ("hotel", "GamePlaySceneHotel", SHARED + [
        "Armatures/boy.csb", "misc/particles/hotelSparkle.plist", "scenes/book0.csb",
        "scenes/book9.csb", "scenes/hotel.csb", "scenes/hotelCamera.csb",
        "scenes/hotelPopup0.csb", "scenes/hotelPopup1.csb", "scenes/hotelShopping.csb",
        "scenes/hotelShoppingArrow.csb"]),
]
# Loaded only once the promotion server's exit picture is on disk, which these offline runs
# never have; the promotion tests play it.
NOT_PLAYED = {"scenes/exitMenuPort.csb"}

# The screen's home and the level panel's, then the exit dialog's yes after the back key
# (twice: on the main menu the first back closes the privacy notice). A screen with a home
# is left by it; the back key is the way out of the others.
LEAVE = """wait 1
shot leaving
tap 60 900
wait 1.5
tap 200 285
wait 1.5
shot by-back
back
wait 1
tap 230 420
wait 1
back
wait 1
tap 230 420
wait 1
"""
# The screens a run may end on that have no home button of their own.
NO_HOME = {"Policy", "Splash", "MainMenu", "GamePlaySceneSelection"}
# Files that hold a screen's way on to the next: without them a run stops short of the
# screens a sound run shows, by screen.
WAYS_ON = {
    "launch": {
        "scenes/main.csb": "the main menu itself, with its play button",
        "scenes/main2.csb": "the main menu's play button",
        "scenes/selection.csb": "the level map's buttons",
    },
}
OPTIONS = ["--headless", "--seed", "7", "--ad-close", "0.5", "--promo-url", "http://127.0.0.1:9"]


def cut(data):
    return data[:len(data) // 2]


def garbage(data):
    return bytes((i * 151 + 17) % 256 for i in range(max(64, len(data))))


DAMAGES = [("missing", None), ("cut", cut), ("garbage", garbage)]


def play(player, assets, script, start, out, name):
    trace = os.path.join(out, name + ".jsonl")
    command = [player] + OPTIONS + ["--assets", assets, "--script", script, "--trace", trace,
                                    "--writable", os.path.join(out, name + "-writable")]
    if start:
        command += ["--start", start]
    try:
        run = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             timeout=300)
    except subprocess.TimeoutExpired:
        return None, "no end within 300 s", []
    events = [json.loads(line) for line in open(trace)] if os.path.exists(trace) else []
    return run.returncode, run.stderr.decode(errors="replace")[-2000:], events


def shown(events):
    """The screens a run showed up to its end (its "leaving" shot), or None if it never got there."""
    leaving = shot_time(events, "leaving")
    if leaving is None:
        return None
    return [e["name"] for e in events if e["kind"] == "scene" and e["t"] <= leaving]


def shot_time(events, name):
    return next((e["t"] for e in events if e["kind"] == "shot" and e["name"] == name), None)


def sound_script(player, assets, scripts, tour, out, screen, start):
    """The screen's script with every @PATH replaced by where a sound run found it, and the
    screens that run showed."""
    source = tour if start is None else os.path.join(scripts, screen + ".script")
    text = open(source).read() + LEAVE
    plain = os.path.join(out, screen + ".script")
    with open(plain, "w") as f:
        f.write(text)
    code, log, events = play(player, assets, plain, start, out, screen + "-sound")
    assert code == 0, f"{screen}: the sound run ended with {code}: {log}"
    points = iter(e["value"] for e in events if e["kind"] == "script-point")
    text = re.sub(r"@\S+", lambda m: next(points), text)
    with open(plain, "w") as f:
        f.write(text)
    return plain, shown(events)


def linked_copy(assets, into):
    for folder, _, files in os.walk(assets, followlinks=True):
        relative = os.path.relpath(folder, assets)
        if relative.split(os.sep)[0] == "CMakeFiles":
            continue
        os.makedirs(os.path.join(into, relative), exist_ok=True)
        for name in files:
            os.symlink(os.path.join(folder, name), os.path.join(into, relative, name))


def check(player, assets, sound, screen, start, file, damage, out):
    script, sound_shown = sound
    name = f"{screen}-{file.replace('/', '_')}-{damage[0]}"
    root = tempfile.mkdtemp(prefix="gv-damaged-", dir=out)
    try:
        linked_copy(assets, root)
        target = os.path.join(root, file)
        data = open(target, "rb").read()
        os.unlink(target)
        if damage[1] is not None:
            with open(target, "wb") as f:
                f.write(damage[1](data))
        code, log, events = play(player, root, script, start, out, name)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if code != 0:
        return f"{name}: exit {code}: {log}"
    stem = os.path.basename(file)
    if not any(e["kind"] == "log" and stem in e["value"] for e in events):
        return f"{name}: no log line names {stem} (is it loaded by this screen?)"
    leaving = shot_time(events, "leaving")
    if leaving is None:
        return f"{name}: the script never reached its end"
    went_on = shown(events)
    if went_on != sound_shown and file not in WAYS_ON.get(screen, {}):
        return f"{name}: the screen did not go on without the file: {went_on}, not {sound_shown}"
    left = any(e["kind"] == "exit" or (e["kind"] == "scene" and e["t"] > leaving) for e in events)
    if not left:
        return f"{name}: neither home nor the back key left the screen"
    by_back = shot_time(events, "by-back") or float("inf")
    by_home = any(e["kind"] == "scene" and leaving < e["t"] < by_back for e in events)
    if went_on[-1] not in NO_HOME and not by_home:
        return f"{name}: home did not leave {went_on[-1]}"
    shutil.rmtree(os.path.join(out, name + "-writable"), ignore_errors=True)
    os.unlink(os.path.join(out, name + ".jsonl"))
    return None


def main():
    player, assets, scripts, tour, out = map(os.path.abspath, sys.argv[1:6])
    only = set(sys.argv[6:])
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    listed = {f for _, _, files in SCREENS for f in files}
    packed = {os.path.relpath(os.path.join(folder, name), assets)
              for folder, _, names in os.walk(assets, followlinks=True) for name in names
              if name.endswith((".csb", ".plist"))}
    unlisted = packed - listed - NOT_PLAYED
    assert not unlisted, f"files no screen of the table loads: {sorted(unlisted)}"

    scriptsFor = {screen: sound_script(player, assets, scripts, tour, out, screen, start)
                  for screen, start, _ in SCREENS}
    cases = [(screen, start, file, damage) for screen, start, files in SCREENS
             for file in files if not only or file in only for damage in DAMAGES]
    jobs = int(os.environ.get("GV_JOBS", "4"))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        failures = [f for f in pool.map(
            lambda c: check(player, assets, scriptsFor[c[0]], c[0], c[1], c[2], c[3], out), cases)
            if f]
    for failure in failures:
        print(failure)
    print(f"{len(cases) - len(failures)} of {len(cases)} damaged-file runs went on and were left")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
