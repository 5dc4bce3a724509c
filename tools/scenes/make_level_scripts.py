#!/usr/bin/env python3
"""Writes the drive scripts that play the opening of every level in the real gameplay scene:
tests/e2e/scripts/level_openings_<a>_<b>.jsonl, one row of the level table per block.

Each block: the objective typed at one character per 0.06 s (every 4th frame), the OK button
1 s after the last step, the opening cut scene after OK, the player released after the level's
time (levels 1 to 12) or its cut scene's duration (13 to 28, read from scenes/sample/level.json),
the first instruction typed, and the skip key written 1.

    tools/scenes/make_level_scripts.py           # write the scripts
    tools/scenes/make_level_scripts.py --check   # exit 1 when they are not up to date
"""
import json
import math
import sys

from scenefile import ROOT, SCENES, write_or_check

SCRIPTS = ROOT / "tests" / "e2e" / "scripts"
LEVEL_SCENE = SCENES / "sample" / "level.json"

OBJECTIVE = [
    "It’s time to teach a lesson to Roster Teacher…!!",
    "Mix Salt in Teachers Food Bowl.",
    "Ohhh… There is something more entertaining to do. Teacher Loves to Watch TV.",
    "Teacher is Planning to got to her Best Friends Birthday Party. Let’s steal her dress and ruin her plan.",
    "Teacher just hate Red Chilli. Let’s add more spice in the story.",
    "Its Teacher gym time.Teacher is on the first - floor room.",
    "Find Pin From Ground And Place On Madam Sofa At Top",
    "Free The Cat That Madam Has Lock Up",
    "Its a Time To Ruin Miss Birthday. Blow Up Her Cake And Enjoy The Fireworks",
    "To Teach Lesson Place A Spider On Madam Books",
    "To Teach Lesson Pick Teacher Mobile And Run Away",
    "To Teach Lesson Pick Chalk Form Sofa",
    "To Teach Lesson Take Purse and Run From House",
    "To Teach Lesson Place Virus in Teacher's Computer",
    "To Teach Lesson Destroy Teacher's Make-up",
    "To Teach Lesson Turn Teacher's A.C off",
    "Teacher loves her painting collection. Put Ketchup on her favourite painting",
    "To teach Lesson Cut Teacher's Chair with Saw",
    "To teach Lesson Take Teacher's Lovely Nacklace",
    "Throw Garbage Bag on Teacher's Bed",
    "Find the trap in the house and disarm it",
    "Find the key and unlock the lock of main door",
    "Find the Code of Digital Lock in Computer",
    "Find the Screw Driver To open Fuse Box",
    "Find the Tape to Fix Wires in Fuse Box",
    "Put Code in Digital Lock to remove it",
    "Remove Wood Planks From main Door",
    "Remove The fire and Run out of House",
]

INSTRUCTION = [
    "Pick the mouse trap from the cupboard located at ground floor.",
    "Pick salt from upper floor.",
    "Find hammer from Lawn.",
    "Teacher has placed a lock on the Main Gate to restrict your Entrance. Pick hammer from lawn and break main gate lock",
    "Find the Red Chilli Bottle from ground floor.",
    "Find oil from first floor",
    "Fin Pin From Ground Floar",
    "You Have To Find Hammer From Sport Room On Ground Floar",
    "You Have To Find Spark From Ground Floar",
    "You Have To Find Gloves From Ground Floor",
    "You Have To Find Teacher Mobile From Ground Floar Sofa Room",
    "You Have To Find Teacher Chalk From First Floar BedRoom",
    "You Have To Find Teacher Purse From Lounge in Ground Floor",
    "You Have To Find usb From Ground Floor",
    "You Have To Find make-up From Ground Floor's Bedroom",
    "You Have To Find A.C remote From Ground Floor's Bedroom",
    "You Have To Find Ketchup from Ground Floor",
    "You Have To Find Saw from Top Floor",
    "You Have To Find Nacklace from Ground Floor's Bedroom",
    "You Have To Find Garbage Bag from Lawn",
    "You Have To Find Drill Machine from 1st Floor",
    "You Have To Find Key from Ground Floor",
    "Find Code in Computer Present in 1st Floor",
    "Find Screw Driver From Ground Floor",
    "Find Tape From Ground Floor",
    "Find Code in Computer and Memorize it",
    "Find CrowBar in Ground Floor",
    "Find Water Bucket From Ground Floor's WashRoom",
]

CUT_SCENE = ["l1_cut_scene", "l2_cut_scene", "l3_cut_scene", "M2l1_cut_scene", "M2l2_cut_scene", "M2l3_cut_scene",
             "M3l1_cut_scene", "M3l2_cut_scene", "M3l3_cut_scene", "M3l4_cut_scene"] + \
            [f"L{n}_cut_scene" for n in range(11, 29)]
FIXED_RELEASE = [16, 27, 20, 12, 19, 27, 18, 16, 15, 16.5, 7, 13]


def skip_key(n):
    if n == 6:
        return "M2Level3Skp"
    if 7 <= n <= 10:
        return f"M3Level{n - 6}Skp"
    return f"Level{n}Skp"


def units(s):
    return len(s.encode("utf-16-le")) // 2


def prefix(s, k):
    return s.encode("utf-16-le")[: 2 * k].decode("utf-16-le")


def cut_scene_durations():
    scene = json.loads(LEVEL_SCENE.read_text())
    out = {}
    for obj in scene["objects"]:
        if obj.get("name") == "levels":
            for lv in obj["children"]:
                for ch in lv.get("children", []):
                    if "cutscene" in ch:
                        out[ch["name"]] = ch["cutscene"]["duration"]
    return out


def block(n, durations):
    release = FIXED_RELEASE[n - 1] if n <= 12 else durations[CUT_SCENE[n - 1]]
    release_frames = math.ceil(release * 60 - 1e-6)
    obj, inst = OBJECTIVE[n - 1], INSTRUCTION[n - 1]
    mode = -1 if n >= 21 else 1
    cut = f"levels/level{n}/{CUT_SCENE[n - 1]}"  # by path: other files reuse the name for their routes
    L = [
        {"do": "pref_set", "key": "SelectMode", "int": mode},
        {"do": "pref_set", "key": "SelectLevel", "int": n},
        {"do": "load", "scene": "sample scene"},
        {"do": "expect", "log": f"Level : {n}"},
        {"do": "expect", "text": "instruction_text", "equals": prefix(obj, 1)},
        {"do": "expect", "active": "skipCanvas_", "is": False},
        {"do": "expect", "active": "player", "is": False},
        {"do": "wait", "frames": 4 * (units(obj) - 1) - 1},
        {"do": "expect", "text": "instruction_text", "equals": prefix(obj, units(obj) - 1)},
        {"do": "wait", "frames": 1},
        {"do": "expect", "text": "instruction_text", "equals": obj},
        {"do": "wait", "frames": 4 + 60 - 1},
        {"do": "expect", "active": "ok_btn", "is": False},
        {"do": "wait", "frames": 1},
        {"do": "expect", "active": "ok_btn", "is": True},
        {"do": "press", "object": "ok_btn"},
        {"do": "expect", "static": "level_handeling.is_time", "is": True},
        {"do": "wait", "frames": 1},
        {"do": "expect", "active": cut, "is": True},
        {"do": "wait", "frames": release_frames - 1},
        {"do": "expect", "active": "player", "is": False},
        {"do": "expect", "static": "level_handeling.isCutSceneSkip", "is": False},
        {"do": "wait", "frames": 1},
        {"do": "expect", "active": "player", "is": True},
        {"do": "expect", "static": "level_handeling.isCutSceneSkip", "is": True},
        {"do": "expect", "active": cut, "is": n == 1},
        {"do": "expect", "text": "t_inst", "equals": prefix(inst, 1)},
        {"do": "wait", "frames": 4 * (units(inst) - 1)},
        {"do": "expect", "text": "t_inst", "equals": inst},
        {"do": "expect", "pref": skip_key(n), "int": 1},
    ]
    return L


def scripts():
    durations = cut_scene_durations()
    out = {}
    for a, b in [(1, 7), (8, 14), (15, 21), (22, 28)]:
        lines = [f"# The opening of levels {a} to {b} in the real gameplay scene (written by tools/scenes/make_level_scripts.py)."]
        lines.append(json.dumps({"do": "prefs_clear"}))
        for n in range(a, b + 1):
            lines.append(f"# level {n}")
            lines += [json.dumps(x, ensure_ascii=False) for x in block(n, durations)]
        out[SCRIPTS / f"level_openings_{a:02d}_{b:02d}.jsonl"] = "\n".join(lines) + "\n"
    return out


def main():
    return write_or_check(scripts())

if __name__ == "__main__":
    sys.exit(main())
