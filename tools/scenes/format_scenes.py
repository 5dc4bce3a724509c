#!/usr/bin/env python3
"""Writes every scene and settings file under scenes/ in the one layout of scenefile.dump, so a
file edited by hand reads like a generated one. The data stays as it was; only the layout changes.

    python3 tools/scenes/format_scenes.py            # formats the files in place
    python3 tools/scenes/format_scenes.py --check    # exit 1 when a file is not formatted

Generated files come out of this unchanged (their generators use the same dumper); edit those
through their generators (make_*.py here).
"""
import sys

from scenefile import SCENES, dump, load, write_or_check


def main():
    outputs = {}
    for path in sorted(SCENES.rglob("*.json")):
        try:
            outputs[path] = dump(load(path))
        except ValueError as e:  # json.JSONDecodeError is one
            print(f"{path}: {e}", file=sys.stderr)
            return 2
    return write_or_check(outputs)


if __name__ == "__main__":
    sys.exit(main())
