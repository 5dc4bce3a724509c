#!/usr/bin/env python3
"""Writes scenes/sample/teacher.json: the teacher's part of the gameplay scene.

- every level's in-play teacher (`lvl1teacher` for level 1, `l2_teacher_walk` ... `L28_teacher_walk`)
  with her closed route through the rooms the level is about, her sight ray, her sounds and the
  caught sequence that loses the level;
- the opening and final teacher sequences of levels 2 to 10, put onto the level's cut scene
  objects (children of levels/levelN/<cut scene>), with their one-way routes, props, sounds and
  follow cameras;
- the seated teachers of the final sequences of levels 1, 7, 9 and 10;
- the wiring: the walkers into the level controller and into Player (`l2_char_Walk` ... are the
  in-play walkers that the ending hides), and `teacher_scene_start` on the controller.

House coordinates are from docs/house.md (walking surfaces: lawn 0, ground 0.15, first 3.15,
top 6.15); every waypoint stands on a walking surface.

    tools/scenes/make_teacher_scene.py           # write the file
    tools/scenes/make_teacher_scene.py --check   # exit 1 when the file is not up to date
"""
import math
import sys

from scenefile import SCENES, dump, level_root, obj, r, ref, write_or_check

OUT = SCENES / "sample" / "teacher.json"

LAWN, G, F, T = 0.0, 0.15, 3.15, 6.15
SIGHT = 10            # units: down a hall or across a room; walls stop the ray anyway
WALK_SPEED = 0.6      # the agent's own speed, used until the opening routine sets 0.5
CANVAS = "LevelCanvas/canvas_"
ALARM = "LevelController/detectMusic"   # the level's detection music: Player stops it at the end

LEVEL_GROUP = {1: "l1", 2: "l2", 3: "l3", 4: "M2l1", 5: "M2l2", 6: "M2l3", 7: "M3l1", 8: "M3l2",
               9: "M3l3", 10: "M3l4"}
# Player's name for the walker it hides when the final cut scene starts.
CHAR_WALK = {2: "l2_char_Walk", 3: "l3_char_Walk", 4: "M2_l1_char_Walk", 5: "M2_l2_char_Walk",
             6: "M2_l3_char_Walk", 7: "M3_l1_char_Walk", 8: "M3_l2_char_Walk", 9: "M3_l3_char_Walk",
             10: "M3_l4_char_Walk"}
FINAL_SCENE = {2: "l2_finalCutScene", 3: "l3_finalCutScene", 4: "M2_l1_finalCutScene",
               5: "M2_l2_finalCutScene", 6: "M2_l3_finalCutScene", 7: "M3_l1_finalCutScene",
               8: "M3_l2_finalCutScene", 9: "M3_l3_finalCutScene", 10: "M3_l4_finalCutScene"}


def yaw_to(a, b):
    """The yaw that faces from a toward b (0 looks to -Z, 90 to +X)."""
    return math.degrees(math.atan2(b[0] - a[0], -(b[2] - a[2]))) % 360


def walker_name(level):
    if level <= 10:
        return LEVEL_GROUP[level] + "_teacher_walk"
    return "L%d_teacher_walk" % level


def char_walk_field(level):
    return CHAR_WALK.get(level, "L%d_char_Walk" % level)


# --- in-play routes ------------------------------------------------------------------------
# A closed loop per level, through the rooms the level is about. The walker
# starts at the first point.
# Keep every route point inside the walkable area, not on its edge: the scene load finds no
# floor under a point exactly on an edge of the navigation mesh (so -12.55, not -12.5).

PATROLS = {
    # level 1: the lounge, where the newspaper lies and the trap is set
    1: [(-1.6, G, -3.6), (1.8, G, -3.6), (1.8, G, -7.6), (-1.6, G, -7.6)],
    # level 2: the kitchen and its table, through door3 to the lounge
    2: [(2.0, G, -3.0), (5.2, G, -1.6), (8.7, G, -1.7), (8.6, G, -4.4), (5.2, G, -4.8)],
    # level 3: the TV room on the first floor and the hall
    3: [(1.5, F, -3.0), (5.5, F, -3.4), (8.8, F, -3.6), (5.5, F, -4.2)],
    # level 4: the front lawn, from the porch to the locked gate
    4: [(0.0, LAWN, 6.0), (5.0, LAWN, 10.0), (0.0, LAWN, 16.5), (-5.0, LAWN, 10.0)],
    # level 5: kitchen and lounge (the chilli is on the ground floor)
    5: [(-1.5, G, -3.5), (2.5, G, -3.0), (5.4, G, -1.6), (8.6, G, -2.0), (5.2, G, -4.9)],
    # level 6: the first-floor hall and the guest room (gym)
    6: [(0.0, F, -3.0), (2.6, F, -8.0), (6.0, F, -7.0), (2.6, F, -10.5)],
    # level 7: the top hall with the sofa
    7: [(0.0, T, -3.0), (2.0, T, -8.0), (0.5, T, -12.55), (-1.5, T, -10.5)],
    # level 8: lounge and sport room (through door5)
    8: [(1.5, G, -7.0), (5.5, G, -8.0), (7.5, G, -9.3), (2.5, G, -9.0)],
    # level 9: the lounge with the cake
    9: [(-1.6, G, -3.6), (2.0, G, -3.4), (2.0, G, -7.6), (-1.6, G, -7.6)],
    # level 10: the top hall and the study with the books
    10: [(0.0, T, -3.0), (-3.2, T, -2.5), (-6.5, T, -3.5), (-3.2, T, -2.2), (1.5, T, -6.5)],
    # level 11: sofa room and lounge (the mobile on the sofa)
    11: [(-7.0, G, -2.4), (-5.0, G, -3.0), (-1.5, G, -3.4), (-1.5, G, -7.0), (-5.0, G, -3.2)],
    # level 12: first-floor hall and bedroom (chalk)
    12: [(0.0, F, -6.0), (-2.8, F, -11.0), (-6.5, F, -11.6), (-2.8, F, -10.5)],
    # level 13: the lounge (purse)
    13: [(-1.6, G, -3.6), (2.0, G, -3.6), (2.0, G, -10.8), (-1.6, G, -10.8)],
    # level 14: first-floor hall and TV room with the computer
    14: [(0.0, F, -4.0), (5.5, F, -3.0), (8.7, F, -2.8), (5.5, F, -3.5)],
    # level 15: lounge and ground bedroom (make-up)
    15: [(1.0, G, -8.0), (-2.8, G, -10.0), (-6.0, G, -9.0), (-2.8, G, -10.4)],
    # level 16: lounge and ground bedroom (AC remote)
    16: [(-1.0, G, -4.0), (-2.8, G, -10.0), (-6.5, G, -11.8), (-2.8, G, -10.3)],
    # level 17: first-floor hall with the painting
    17: [(-1.0, F, -3.0), (2.5, F, -5.0), (2.5, F, -8.0), (-1.0, F, -10.0)],
    # level 18: the top hall and the spare room
    18: [(0.0, T, -3.0), (2.6, T, -7.5), (6.0, T, -8.5), (2.6, T, -7.0), (-1.5, T, -11.0)],
    # level 19: lounge and ground bedroom (necklace)
    19: [(-1.2, G, -6.0), (-2.8, G, -10.0), (-6.2, G, -8.2), (-2.8, G, -10.4)],
    # level 20: first-floor hall and the teacher's bedroom (the bed)
    20: [(0.5, F, -5.0), (-2.8, F, -11.0), (-6.5, F, -8.3), (-2.8, F, -11.4)],
    # level 21: first-floor hall (the drill, the trap)
    21: [(-1.0, F, -3.0), (2.8, F, -3.5), (2.8, F, -10.0), (-1.0, F, -10.0)],
    # level 22: the lounge by the main door (the key)
    22: [(-2.0, G, -2.0), (2.0, G, -2.0), (2.0, G, -7.6), (-2.0, G, -7.6)],
    # level 23: TV room with the computer and the hall
    23: [(1.5, F, -4.0), (5.6, F, -3.2), (8.0, F, -4.0), (5.6, F, -2.6)],
    # level 24: the top hall and the utility room (fuse box)
    24: [(0.0, T, -4.0), (2.6, T, -12.0), (6.5, T, -11.5), (2.6, T, -11.6)],
    # level 25: top hall and utility room (fuse box, the tape)
    25: [(1.5, T, -3.0), (2.6, T, -12.2), (6.0, T, -12.5), (2.6, T, -11.8)],
    # level 26: the lounge (the digital lock on the main door)
    26: [(-2.0, G, -2.2), (2.2, G, -2.2), (2.2, G, -6.6), (-2.0, G, -6.6)],
    # level 27: the lounge (the planks on the main door)
    27: [(2.2, G, -2.0), (-2.2, G, -2.0), (-2.2, G, -7.6), (2.2, G, -7.6)],
    # level 28: lounge and washroom (the bucket), round the fire at (0, -9)
    28: [(-1.8, G, -3.5), (2.6, G, -6.5), (2.8, G, -12.0), (6.5, G, -12.2), (2.8, G, -11.6)],
}

# --- building blocks -----------------------------------------------------------------------

# Her clothes and looks; the figure's parts and motions are the engine's (platform/figure.h).
LOOKS = {"top": [0.55, 0.12, 0.2, 1], "skirt": [0.22, 0.2, 0.32, 1], "legs": [0.3, 0.24, 0.22, 1],
         "shoes": [0.12, 0.08, 0.08, 1], "skin": [0.93, 0.78, 0.64, 1], "hair": [0.2, 0.12, 0.08, 1]}
PARAMS = ["is_walk", "is_pick", "is_run", "is_idle", "is_sit_on_chair", "is_drink", "is_drink2",
          "is_drink3", "is_trap", "is_death"]
MOTIONS = ["idle", "yawn", "walk", "run", "pick", "sit", "drink", "cry", "death"]


def teacher_animator(entry):
    """States named after the figure's motions; the first transition that holds is taken, so
    none leads out of a state that another leads back into while both parameters are set."""
    def to(state, parameter, value=True, *froms):
        return [{"from": f, "to": state, "parameter": parameter, "value": value} for f in froms] or \
               [{"to": state, "parameter": parameter, "value": value}]
    transitions = (to("death", "is_death") + to("idle", "is_death", False, "death") +
                   to("run", "is_run") + to("walk", "is_run", False, "run") +
                   to("cry", "is_trap") +
                   to("sit", "is_sit_on_chair", True, "walk", "idle", "pick", "yawn") +
                   to("drink", "is_drink", True, "sit") +
                   to("idle", "is_idle", True, "walk", "pick") +
                   to("walk", "is_walk", True, "yawn") +
                   to("pick", "is_pick", True, "walk", "yawn") + to("walk", "is_pick", False, "pick"))
    return {"parameters": {p: False for p in PARAMS}, "states": [{"name": m} for m in MOTIONS],
            "transitions": transitions, "entry": [entry]}


# Where her hands are: carrying, between them in front of her; seated, on her lap.
HELD = (0.0, 1.14, -0.45)
ON_LAP = (0.15, 0.66, -0.42)


def prop(name, pos, size=(0.22, 0.1, 0.22), colour=(0.9, 0.9, 0.85), kind="cylinder", active=True):
    return obj(name, pos, active=active, shape={"kind": kind, "size": r(size), "colour": r(colour)}, collider=False)


def audio(name, clip, loop=False, spatial=False):
    """A sound; a spatial one is heard from where it stands in the house (the teacher's own)."""
    a = {"clip": clip, "loop": loop}
    if spatial:
        a["spatial"] = True
    return obj(name, audio=a)


def follow_cam(name, target, offset, priority=2, position=None):
    o = {"name": name, "camera": {"field_of_view": 55, "priority": priority},
         "components": [{"type": "camera_follow", "target": target, "offset": r(offset)}]}
    if position is not None:
        o["position"] = r(position)
    return o


def still_cam(name, position, yaw, pitch, active=False, priority=3):
    return {"name": name, "active": active, "position": r(position), "rotation": r([pitch, yaw, 0]),
            "camera": {"field_of_view": 55, "priority": priority}}


def walker(name, start, yaw, component, children=(), speed=WALK_SPEED, active=True):
    """A walking teacher: her feet at `start` on the floor, a navigation agent, the kinematic
    capsule the player bumps into and rays hit (her own eye starts inside it), her figure. The
    route follower's opening begins with a yawn; the others are under way at once."""
    entry = "yawn" if component["type"] == "pathFollower" else "walk"
    o = {"template": "teacher", "name": name, "position": r(start), "rotation": r([0, yaw, 0]),
         "agent": {"speed": speed}, "animator": {"entry": [entry]}, "components": [component],
         "children": list(children)}
    if not active:
        o["active"] = False
    return o


def seated(name, pos, yaw, components=(), children=(), active=False):
    o = {"template": "teacher_seated", "name": name, "position": r(pos), "rotation": r([0, yaw, 0]),
         "components": list(components), "children": list(children)}
    if not active:
        o["active"] = False
    return o


def route(group, points):
    """Waypoint objects under teacher/routes/<group>; returns the group object and their paths."""
    kids = [obj("p%d" % i, p) for i, p in enumerate(points)]
    group += "_route"
    return obj(group, children=kids), [ref("teacher/routes", group, k["name"]) for k in kids]


def eye():
    return obj("eye", (0, 1.6, 0), components=[{"type": "madam_raycast", "distance": SIGHT}])


# --- in-play walkers -----------------------------------------------------------------------

routes = []


def in_play_walker(level):
    name = walker_name(level)
    pts = PATROLS[level]
    grp, paths = route(name, pts)
    routes.append(grp)
    here = "teacher/" + name
    caught = level_root(level) + "/caught_l%d" % level
    common = {"teacher": ".", "player": "player", "level_endPlayer": caught, "canvas": CANVAS,
              "path": paths, "detected_sound": ALARM, "killSound": "./killSound"}
    if level == 2:
        comp = dict({"type": "l2_charWalk"}, **common)
        kids = [eye(), audio("killSound", "scream", spatial=True)]
    else:
        comp = dict({"type": "pathFollower", "yawn_sound": "./yawn_sound"}, **common)
        kids = [eye(), audio("yawn_sound", "yawn", spatial=True), audio("killSound", "scream", spatial=True)]
    return walker(name, pts[0], yaw_to(pts[0], pts[1]), comp, kids, active=False), here


def level1_teacher():
    """lvl1teacher: shown with level 1's root when its opening starts. Child 4 (the opening's
    camera) is hidden when the player is released."""
    pts = PATROLS[1]
    grp, paths = route("l1_teacher_walk", pts)
    routes.append(grp)
    base = level_root(1) + "/lvl1teacher"
    comp = {"type": "pathFollower", "teacher": ".", "player": "player", "level_endPlayer": base + "/l1_caught",
            "canvas": CANVAS, "path": paths, "newspaper_in_hand": "./newspaper_in_hand",
            "newspaper_on_ground": base + "/newspaper_on_ground", "yawn_sound": "./yawn_sound",
            "detected_sound": ALARM, "killSound": "./killSound"}
    kids = [eye(), audio("yawn_sound", "yawn", spatial=True), audio("killSound", "scream", spatial=True),
            prop("newspaper_in_hand", HELD, (0.3, 0.02, 0.4), (0.85, 0.85, 0.8), "box", active=False)]
    w = walker("l1_teacher_walk", pts[0], 90, comp, kids)
    return {"name": "lvl1teacher", "children": [
        w,                                                                                   # 0
        prop("newspaper_on_ground", (-0.2, G + 0.01, -3.6), (0.3, 0.02, 0.4), (0.85, 0.85, 0.8), "box"),  # 1
        {"name": "l1_caught", "active": False,                                               # 2
         "cutscene": {"duration": 3, "camera_path": [
             {"t": 0, "position": [0, 4, 4], "yaw": 0, "pitch": -30},
             {"t": 3, "position": [0, 3, 2], "yaw": 0, "pitch": -40}]},
         "components": [{"type": "char_caught", "delay": 3}]},
        audio("l1_morning_music", "music"),                                                  # 3
        follow_cam("l1_opening_cam", base + "/l1_teacher_walk", (0, 2.4, 3.2), priority=1),  # 4
    ]}


# --- opening and final sequences -----------------------------------------------------------
# Levels 2 to 10: each a walker with its route script, its
# camera and props, put under the level's cut scene object.

def sequence(level, cut, script, start, points, fields, cam_offset, props=(), sounds=(),
             extra=(), walker_kids=(), speed=0.5):
    """Children for the cut scene object `cut`: the walker `<cut>_teacher`, its camera, props."""
    wname = cut + "_teacher"
    grp, paths = route(cut, points)
    routes.append(grp)
    base = level_root(level) + "/" + cut
    cam = cut + "_cam"
    comp = dict({"type": script, "camera": base + "/" + cam, "path": paths},
                **{k: (base + "/" + v if isinstance(v, str) and not v.startswith(("teacher/", "./", "levels/")) else v)
                   for k, v in fields.items()})
    w = walker(wname, start, yaw_to(start, points[0]), comp, list(walker_kids), speed=speed)
    kids = [w, follow_cam(cam, base + "/" + wname, cam_offset, position=start)]
    kids += list(props) + [audio(n, c, loop) for (n, c, loop) in sounds] + list(extra)
    return {"extend": base, "children": kids}


def in_hand(name, colour=(0.95, 0.95, 0.9), size=(0.2, 0.08, 0.2), kind="cylinder", active=False):
    return prop(name, HELD, size, colour, kind, active)


sequences = []

# Level 2 opening: the bowl from the kitchen counter to the table; the camera comes close at
# count 3 and swings left 3 s later; "Stop" 5 s after count 4 sets the bowl down.
sequences.append(sequence(
    2, "l2_cut_scene", "l2_pathFollowerStrt", (4.8, G, -2.6),
    [(5.6, G, -1.6), (6.6, G, -1.2), (7.4, G, -1.15), (7.3, G, -1.75), (8.4, G, -2.5), (8.4, G, -3.3)],
    {"bowl_on_shelf": "opening_bowl_on_shelf", "bowl_n_hand": "l2_cut_scene_teacher/opening_bowl_n_hand",
     "bowl_on_table": "opening_bowl_on_table", "pickSound": "l2_pickSound"},
    (0, 2.2, 3.0),
    props=[prop("opening_bowl_on_shelf", (7.4, G + 0.92, -0.55)),
           prop("opening_bowl_on_table", (7.55, G + 0.78, -3.4), active=False)],
    sounds=[("l2_pickSound", "pick", False)],
    walker_kids=[in_hand("opening_bowl_n_hand")]))

# Level 3 opening (mode 1, level 3): the teacher walks to the TV room sofa and sits at count 2;
# the seated model and its camera take over.
sequences.append(sequence(
    3, "l3_cut_scene", "l3_pathFollowerStrt", (2.0, F, -3.0),
    [(5.2, F, -3.0), (6.6, F, -3.0), (7.0, F, -2.85)],
    {"char_walk": "l3_cut_scene_teacher", "char_sit": "l3_char_sit", "char_walk_cam": "l3_cut_scene_cam",
     "char_sit_cam": "l3_char_sit_cam"},
    (0, 2.0, 3.0),
    extra=[seated("l3_char_sit", (7.0, F, -2.1), 0),
           still_cam("l3_char_sit_cam", (7.0, F + 1.6, -0.3), 0, -12)]))

# Level 4 opening: out to the main gate; at count 2 she bends to lock it and the camera closes in.
sequences.append(sequence(
    4, "M2l1_cut_scene", "M2l1_pathFollowerStrt", (0.0, LAWN, 15.2),
    [(0.3, LAWN, 16.8), (0.6, LAWN, 18.3), (0.6, LAWN, 18.4)],
    {}, (0, 2.2, -3.0)))

# Level 5 opening: the pizza from the counter (count 2) to the table (count 3).
sequences.append(sequence(
    5, "M2l2_cut_scene", "M2l2_pathFollowerStart", (3.0, G, -3.0),
    [(5.5, G, -2.0), (7.4, G, -1.15), (6.9, G, -1.7)],
    {"pizza_on_shelf": "opening_pizza_on_shelf", "pizza_in_hand": "M2l2_cut_scene_teacher/opening_pizza_in_hand",
     "pizza_on_table": "opening_pizza_on_table", "pickSound": "M2l2_pickSound"},
    (0, 2.2, 3.0),
    props=[prop("opening_pizza_on_shelf", (7.4, G + 0.92, -0.55), (0.32, 0.03, 0.32), (0.95, 0.75, 0.3)),
           prop("opening_pizza_on_table", (7.0, G + 0.78, -3.2), (0.32, 0.03, 0.32), (0.95, 0.75, 0.3), active=False)],
    sounds=[("M2l2_pickSound", "pick", False)],
    walker_kids=[in_hand("opening_pizza_in_hand", (0.95, 0.75, 0.3), (0.32, 0.03, 0.32))]))

# Level 6 opening: the whole route up to the guest room on the first floor, where she exercises.
sequences.append(sequence(
    6, "M2l3_cut_scene", "M2l3_pathFollowerStart", (0.0, F, -5.0),
    [(2.6, F, -8.0), (5.2, F, -8.0), (6.8, F, -7.0)],
    {"pickSound": "M2l3_pickSound"}, (0, 2.2, 3.0),
    sounds=[("M2l3_pickSound", "pick", False)]))

# Level 7 opening: up to the top sofa; at count 2 the follow camera goes and she sits.
sequences.append(sequence(
    7, "M3l1_cut_scene", "M3l1_pathFollowerStrt", (0.0, T, -9.0),
    [(0.5, T, -11.0), (0.5, T, -12.55)],
    {"sitCam": "M3l1_sitCam", "charwalk": "M3l1_cut_scene_teacher", "charSit": "M3l1_charSit"},
    (0, 2.0, 3.0),
    extra=[seated("M3l1_charSit", (0.5, T, -13.2), 180),
           still_cam("M3l1_sitCam", (0.5, T + 1.7, -10.0), 0, -15)]))

# Level 8 opening: into the sport room; at count 2 she takes the cloth (over the cat's cage).
sequences.append(sequence(
    8, "M3l2_cut_scene", "M3l2_pathFollowerStart", (1.0, G, -8.0),
    [(3.3, G, -8.0), (6.0, G, -8.6), (6.2, G, -8.8)],
    {"cloth_in_hand": "M3l2_cut_scene_teacher/cloth_in_hand", "pickSound": "M3l2_pickSound"},
    (0, 2.2, 3.0),
    sounds=[("M3l2_pickSound", "pick", False)],
    walker_kids=[in_hand("cloth_in_hand", (0.3, 0.45, 0.7), (0.4, 0.02, 0.5), "box")]))

# Level 9 opening: she carries the birthday cake from the kitchen to the lounge table.
sequences.append(sequence(
    9, "M3l3_cut_scene", "M3l3_pathFollowerStart", (6.0, G, -2.0),
    [(3.3, G, -3.0), (0.9, G, -4.3), (0.85, G, -4.4)],
    {"cakeinhand": "M3l3_cut_scene_teacher/cakeinhand", "cakeOnTable": "opening_cakeOnTable",
     "pickSound": "M3l3_pickSound"},
    (0, 2.2, 3.0),
    props=[prop("opening_cakeOnTable", (0.0, G + 0.45, -5.0), (0.35, 0.25, 0.35), (0.95, 0.6, 0.7), active=False)],
    sounds=[("M3l3_pickSound", "pick", False)],
    walker_kids=[in_hand("cakeinhand", (0.95, 0.6, 0.7), (0.35, 0.25, 0.35), active=True)]))

# Level 10 opening (l3_pathFollowerStrt serves it too): to the study desk; she sits at count 3
# and the seated camera stays off.
sequences.append(sequence(
    10, "M3l4_cut_scene", "l3_pathFollowerStrt", (-5.0, T, -2.0),
    [(-5.8, T, -2.3), (-7.0, T, -2.8), (-8.0, T, -3.0)],
    {"char_walk": "M3l4_cut_scene_teacher", "char_sit": "M3l4_char_sit", "char_walk_cam": "M3l4_cut_scene_cam",
     "char_sit_cam": "M3l4_char_sit_cam"},
    (0, 2.0, 3.0),
    extra=[seated("M3l4_char_sit", (-8.6, T, -3.0), 270),
           still_cam("M3l4_char_sit_cam", (-6.5, T + 1.7, -3.0), 270, -15)]))

# --- final sequences -----------------------------------------------------------------------
# Shown by Player at the exit with the objective done.

# Level 2: to the kitchen table; she sits (+0.5 z, yaw 270 toward the table), eats the salted
# food, cries, vomits: the level is won 7.5 s after the last waypoint.
sequences.append(sequence(
    2, "l2_finalCutScene", "l2_pathFollowerEnd", (1.7, G, -3.6),
    [(3.3, G, -3.0), (5.2, G, -2.2), (8.4, G, -2.3), (8.4, G, -3.9)],
    {"crying": "l2_crying", "vomiting": "l2_vomiting", "bowl_on_table": "final_bowl_on_table",
     "bowl_in_hand": "l2_finalCutScene_teacher/final_bowl_in_hand", "Teacher": "teacher/l2_teacher_walk",
     "reachDistance": 1},
    (-1.5, 2.0, 2.5),
    props=[prop("final_bowl_on_table", (7.55, G + 0.78, -3.4))],
    sounds=[("l2_crying", "crying", True), ("l2_vomiting", "vomit", False)],
    walker_kids=[in_hand("final_bowl_in_hand")]))

# Level 3: to the broken TV; she cries at count 2; won 5 s later (or by the player's 12 s timer).
sequences.append(sequence(
    3, "l3_finalCutScene", "l3_pathFollowerEnd", (5.6, F, -3.4),
    [(6.0, F, -4.3), (6.9, F, -4.35), (6.6, F, -4.35)],
    {"Crying": "l3_Crying", "teacher": "teacher/l3_teacher_walk"},
    (0, 2.0, 3.0),
    sounds=[("l3_Crying", "crying", True)]))

# Level 4: into the dressing room; the dress is gone, she cries at count 2.
sequences.append(sequence(
    4, "M2_l1_finalCutScene", "M2l1_pathFollowerEnd", (-1.0, F, -2.5),
    [(-3.3, F, -2.5), (-6.5, F, -1.4), (-6.6, F, -1.3)],
    {"Crying": "M2l1_Crying", "Teacher": "teacher/M2l1_teacher_walk"},
    (0, 2.0, 3.0),
    sounds=[("M2l1_Crying", "crying", True)]))

# Level 5: to the kitchen table with the chilli pizza; she sits facing it (yaw 180), eats,
# cries, vomits; the player's 25 s timer ends the level.
sequences.append(sequence(
    5, "M2_l2_finalCutScene", "M2l2_pathFollowerEnd", (1.7, G, -3.6),
    [(3.3, G, -3.0), (5.4, G, -1.6), (7.0, G, -1.55)],
    {"crying": "M2l2_crying", "vomiting": "M2l2_vomiting", "pizza_on_table": "final_pizza_on_table",
     "pizza_in_hand": "M2_l2_finalCutScene_teacher/final_pizza_in_hand", "reachDistance": 1},
    (0, 2.0, -2.0),
    props=[prop("final_pizza_on_table", (7.0, G + 0.92, -0.6), (0.32, 0.03, 0.32), (0.95, 0.45, 0.25))],
    sounds=[("M2l2_crying", "crying", True), ("M2l2_vomiting", "vomit", False)],
    walker_kids=[in_hand("final_pizza_in_hand", (0.95, 0.45, 0.25), (0.32, 0.03, 0.32))]))

# Level 6: across the first-floor hall to the guest room; the camera drops at count 2; she slips
# on the oil and cries at count 3: won 2.5 s later.
sequences.append(sequence(
    6, "M2_l3_finalCutScene", "M2l3_pathFollowerEnd", (0.0, F, -5.0),
    [(1.5, F, -7.2), (2.6, F, -8.0), (5.0, F, -8.0), (6.5, F, -7.5)],
    {"Crying": "M2l3_Crying"}, (0, 2.2, 3.0),
    sounds=[("M2l3_Crying", "crying", True)]))

# Level 7: to the top sofa; at count 2 she sits on the pin (seated model and its camera).
sequences.append(sequence(
    7, "M3_l1_finalCutScene", "M3l1_pathFollowerEnd", (0.0, T, -9.0),
    [(0.5, T, -11.0), (0.5, T, -12.55)],
    {"charSit": "M3l1_final_charSit", "charWalk": "M3_l1_finalCutScene_teacher", "sitCam": "M3l1_final_sitCam",
     "walkCam": "M3_l1_finalCutScene_cam", "Crying": "M3l1_Crying"},
    (0, 2.0, 3.0),
    sounds=[("M3l1_Crying", "crying", True)],
    extra=[seated("M3l1_final_charSit", (0.5, T, -13.2), 180, [{"type": "M3l1CharSit"}]),
           still_cam("M3l1_final_sitCam", (0.5, T + 1.7, -10.0), 0, -15)]))

# Level 8: she runs (1.5) into the sport room and cries at count 2: the cat is free.
sequences.append(sequence(
    8, "M3_l2_finalCutScene", "M3l2_pathFollowerEnd", (1.0, G, -8.0),
    [(3.3, G, -8.0), (6.0, G, -8.6), (6.1, G, -8.7)],
    {"crying": "M3l2_crying", "vomiting": "M3l2_vomiting", "reachDistance": 1}, (0, 2.2, 3.0),
    sounds=[("M3l2_crying", "crying", True), ("M3l2_vomiting", "vomit", False)]))

# Level 9: to the lounge sofa by the cake; she sits at count 2 and the cake blows up 7 s later.
sequences.append(sequence(
    9, "M3_l3_finalCutScene", "M3l3_pathFollowerEnd", (3.0, G, -4.0),
    [(1.5, G, -3.8), (0.6, G, -3.6), (0.55, G, -3.55)],
    {"charwalkCam": "M3_l3_finalCutScene_cam", "charwalk": "M3_l3_finalCutScene_teacher",
     "charSitCam": "M3l3_charSitCam", "charSit": "M3l3_charSit", "Crying": "M3l3_Crying"},
    (0, 2.0, 3.0),
    sounds=[("M3l3_Crying", "crying", True), ("M3l3_cakebomb_sound", "boom", False)],
    extra=[{"name": "M3l3_cakebomb", "position": r([0.0, G + 0.75, -5.0]),
            "particles": {"colour": [1, 0.6, 0.2, 1], "duration": 3, "play_on_awake": False}},
           seated("M3l3_charSit", (0.0, G, -2.6), 0,
                  [{"type": "m3l3CharSit", "cakebomb": level_root(9) + "/M3_l3_finalCutScene/M3l3_cakebomb",
                    "m_cakebomb": level_root(9) + "/M3_l3_finalCutScene/M3l3_cakebomb_sound"}]),
           still_cam("M3l3_charSitCam", (2.5, G + 1.8, -6.5), yaw_to((2.5, 0, -6.5), (0, 0, -2.6)), -15)]))

# Level 10: to the study desk; at count 3 she sits, takes her book and finds the spider.
book = level_root(10) + "/M3_l4_finalCutScene/"
sequences.append(sequence(
    10, "M3_l4_finalCutScene", "M3l4_pathFollowerEnd", (-5.0, T, -2.0),
    [(-5.8, T, -2.3), (-7.0, T, -2.8), (-7.9, T, -3.0), (-8.0, T, -3.0)],
    {"charwalkCam": "M3_l4_finalCutScene_cam", "charwalk": "M3_l4_finalCutScene_teacher",
     "charSitCam": "M3l4_charSitCam", "charSit": "M3l4_charSit", "Crying": "M3l4_Crying"},
    (0, 2.0, 3.0),
    sounds=[("M3l4_Crying", "crying", True)],
    props=[prop("BookOnTable", (-9.45, T + 0.78, -3.2), (0.22, 0.05, 0.3), (0.2, 0.3, 0.6), "box"),
           prop("spiderOnTable", (-9.45, T + 0.82, -3.2), (0.08, 0.04, 0.08), (0.05, 0.05, 0.05), "box")],
    extra=[seated("M3l4_charSit", (-8.6, T, -3.0), 270,
                  [{"type": "m3l4CharSit", "bookinHand": book + "M3l4_charSit/bookinHand",
                    "BookOnTable": book + "BookOnTable", "spiderinHand": book + "M3l4_charSit/spiderinHand",
                    "spiderOnTable": book + "spiderOnTable"}],
                  [prop("bookinHand", ON_LAP, (0.22, 0.05, 0.3), (0.2, 0.3, 0.6), "box", active=False),
                   prop("spiderinHand", (ON_LAP[0], ON_LAP[1] + 0.05, ON_LAP[2]), (0.08, 0.04, 0.08), (0.05, 0.05, 0.05), "box", active=False)]),
           still_cam("M3l4_charSitCam", (-6.5, T + 1.7, -3.0), 270, -15)]))

# Level 1's final (cut_scene_on): the teacher finds the trap under her newspaper and cries.
sequences.append({"extend": level_root(1) + "/cut_scene_on", "children": [
    seated("l1_char_sit", (0.0, G, -2.6), 0,
           [{"type": "l1_charSit", "trapinHand": level_root(1) + "/cut_scene_on/l1_char_sit/trapinHand",
             "cry_sound": level_root(1) + "/cut_scene_on/l1_char_sit/cry_sound"}],
           [prop("trapinHand", ON_LAP, (0.2, 0.05, 0.12), (0.6, 0.4, 0.2), "box", active=False),
            audio("cry_sound", "crying", True, spatial=True)], active=True),
    follow_cam("l1_final_cam", level_root(1) + "/cut_scene_on/l1_char_sit", (0, 1.8, -2.4))]})


# --- the file ------------------------------------------------------------------------------

def build():
    walkers, wiring_lh, wiring_player = [], {}, {}
    for level in range(2, 29):
        walker_obj, path = in_play_walker(level)
        walkers.append(walker_obj)
        wiring_lh[walker_name(level)] = path
        wiring_player[char_walk_field(level)] = path
    lvl1 = level1_teacher()
    wiring_lh["lvl1teacher"] = level_root(1) + "/lvl1teacher"
    wiring_player["l1_char_Walk"] = level_root(1) + "/lvl1teacher/l1_teacher_walk"
    objects = [
        {"name": "teacher", "comment": "The in-play teachers of levels 2 to 28 (shown by the level controller) and every route's waypoints.",
         "children": walkers + [{"name": "routes", "children": routes}]},
        {"extend": level_root(1), "children": [lvl1]},
    ] + sequences + [
        {"extend": "LevelController", "components": [dict({"type": "level_handeling"}, **wiring_lh),
                                                     {"type": "teacher_scene_start"}]},
        {"extend": "player", "components": [dict({"type": "Player"}, **wiring_player)]},
    ]
    templates = {
        "teacher": {"agent": {"speed": WALK_SPEED, "acceleration": 6, "angular_speed": 240, "radius": 0.3, "height": 1.8},
                    "collider": {"shape": "capsule", "size": [0.5, 1.75, 0.5], "center": [0, 0.875, 0], "kinematic": True},
                    "animator": teacher_animator("walk"), "figure": LOOKS},
        "teacher_seated": {"animator": teacher_animator("sit"), "figure": dict(LOOKS, seated=True)},
    }
    return {"templates": templates,
            "comment": "The teacher: in-play walkers with their routes and sight, the opening and final sequences of "
                       "levels 2 to 10 on their cut scene objects, the seated teachers. Generated by "
                       "tools/scenes/make_teacher_scene.py (edit it there).",
            "objects": objects}


def main():
    return write_or_check({OUT: dump(build())})

if __name__ == "__main__":
    sys.exit(main())
