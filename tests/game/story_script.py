#!/usr/bin/env python3
"""Writes the whole story as one runner script, as one player taps it:

    story_script.py TOUR SCRIPTS_DIR OUT [SCENE...]

The script opens with TOUR (policy, splash, main menu, level map, the proposal to its level
panel) and goes on, by each panel's next button (the frame's next button after a free-play
scene), into every SCENE in turn (by default the nine after the proposal, in story order), played
by its own SCRIPTS_DIR/SCENE.script. The scenes'
scripts were written for a scene started on its own, where no banner is up; in the story
the banner is up from the main menu on, so their coordinates are squeezed as the scene is.
After the hotel, the photo scene's home leads back to the main menu.
"""
import sys

# The scenes after the proposal, in the story's order.
STORY = ["invitation", "cleaning", "spa", "manicure", "makeup", "dressup", "party", "packing",
         "hotel"]
# The simulated Java side's 48-pixel banner on a 960-pixel screen: the scene's layer is
# scaled to 0.95 in height about its bottom edge; x stays.
SQUEEZE = 1 - 48 / 960
FREE_PLAY = {"makeup", "dressup", "party"}


def squeezed(line):
    words = line.split()
    if not words or words[0] not in ("tap", "down", "move", "up", "drag"):
        return line
    result, rest = [words[0]], words[1:]
    for _ in range(2 if words[0] == "drag" else 1):
        if rest[0].startswith("@"):
            result.append(rest.pop(0))
        else:
            x, y = rest.pop(0), float(rest.pop(0))
            result += [x, f"{SQUEEZE * y:g}"]
    return " ".join(result + rest)


def story(tour, scripts, scenes):
    lines = [open(tour).read()]
    after = "panel"
    for scene in scenes:
        lines.append(f"# {scene}\nwait 1\n")
        # The panel's next, or the frame's next button at its place under the squeeze.
        lines.append("tap @bg/next\n" if after == "panel" else f"tap 580 {SQUEEZE * 900:g}\n")
        # The new scene's fade-in before its script's first wait counts.
        lines.append("wait 0.5\n")
        for line in open(f"{scripts}/{scene}.script"):
            if not line.startswith("#"):
                lines.append(squeezed(line.rstrip("\n")) + "\n")
        after = "free" if scene in FREE_PLAY else "panel"
    if scenes and scenes[-1] == "hotel":
        # The photo scene's home leads back to the main menu: the story has come round.
        lines.append("# home\nwait 0.5\ntap @home\nwait 1.5\nshot main-menu-again\n")
    return "".join(lines)


if __name__ == "__main__":
    tour, scripts, target = sys.argv[1:4]
    with open(target, "w") as out:
        out.write(story(tour, scripts, sys.argv[4:] or STORY))
