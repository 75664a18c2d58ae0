#!/usr/bin/env python3
"""The one direction of includes (docs/engine.md, "Floors of the game").

Inside game/ each folder is a floor and may include its own floor and the floors below it:

    base  <  bridge  <  screens, scenes  <  app

(screens and scenes share a floor and do not include each other; they reach each other
through the screen table declared in base/). The game may also include the engine's public
headers (engine/include/gv/). The engine knows nothing of the game: everything it includes
lies inside engine/. player/, android/ and the tests sit on top and are not checked.

Usage: include_order.py [ROOT]   (ROOT defaults to the repository holding this script)
Prints each offending `file: include` and exits 1 when there is one.
"""

import re
import sys
from pathlib import Path

# folder -> the game folders its files may include
FLOORS = {
    "base": {"base"},
    "bridge": {"base", "bridge"},
    "screens": {"base", "bridge", "screens"},
    "scenes": {"base", "bridge", "scenes"},
    "app": {"base", "bridge", "screens", "scenes", "app"},
}
SOURCES = {".h", ".hpp", ".cpp", ".cc", ".c"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def quoted_includes(path):
    for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
        match = INCLUDE.match(line)
        if match:
            yield match.group(1)


def resolve(root, source, name, search):
    """The file `name` names from `source`: beside it first, then on the search path."""
    for folder in [source.parent, *search]:
        candidate = (folder / name).resolve()
        if candidate.is_file():
            return candidate
    return None


def inside(path, folder):
    try:
        path.relative_to(folder)
        return True
    except ValueError:
        return False


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in SOURCES and p.is_file())


def check_game(root):
    game = (root / "game").resolve()
    engine_public = (root / "engine" / "include").resolve()
    for source in sources(game):
        floor = source.relative_to(game).parts[0]
        if floor not in FLOORS:
            continue  # a file beside the floors, as CMakeLists.txt
        for name in quoted_includes(source):
            target = resolve(root, source, name, [game, engine_public])
            if target is None:
                yield source, name, "found neither in game/ nor in the engine's public headers"
            elif inside(target, game):
                to = target.relative_to(game).parts[0]
                if to not in FLOORS[floor]:
                    yield source, name, f"{floor}/ may include only {', '.join(sorted(FLOORS[floor]))}"
            elif not inside(target, engine_public):
                yield source, name, "outside the game and the engine's public headers"


def check_engine(root):
    engine = (root / "engine").resolve()
    search = [engine / "include", engine / "src"]
    for source in sources(engine):
        for name in quoted_includes(source):
            target = resolve(root, source, name, search)
            if target is None or not inside(target, engine):
                yield source, name, "the engine includes only its own files"


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    root = root.resolve()
    offending = [*check_game(root), *check_engine(root)]
    for source, name, why in offending:
        print(f'{source.relative_to(root)}: #include "{name}"  ({why})')
    checked = len(sources(root / "game")) + len(sources(root / "engine"))
    if offending:
        print(f"{len(offending)} include(s) against the order in {checked} files")
        return 1
    print(f"includes follow the order in {checked} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
