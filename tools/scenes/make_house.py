#!/usr/bin/env python3
"""Writes scenes/sample/house.json and scenes/templates/house.json: the teacher's house.

The house is made of numbers that must agree with each other (walls meet at doorways, stairs
reach the next slab, holes sit over the stairs), so it is laid out here once and written out
as scene data. Edit this file, run it, and commit the two JSON files with it:

    python3 tools/scenes/make_house.py            # writes the files
    python3 tools/scenes/make_house.py --check    # exit 1 when the files differ from the script

World: metres, Y up, the house front faces +Z (the lawn and the main gate). Layout: docs/house.md.
"""
import fnmatch
import math
import sys

from scenefile import SCENES, dump, obj, r, write_or_check

# --- the grid ------------------------------------------------------------------------------

FLOOR_Y = {"ground": 0.15, "first": 3.15, "top": 6.15}   # walking surfaces
SLAB = 0.15            # slab thickness (below the walking surface)
WALL_H = 2.85          # floor surface to the slab above
EXT_T, INT_T = 0.2, 0.15
X0, X1, Z0, Z1 = -10.0, 10.0, -14.0, 0.0   # outer wall centre lines
DOOR_W, DOOR_H = 1.2, 2.4
LEAF_T = 0.05          # leaf thickness
RISE, TREAD, STEPS = 0.2, 0.3, 14          # 15 risers of 0.2: 14 steps, the 15th lands on the slab
STOREY = 3.0

# Stairs: flight 1 (ground -> first) runs +X along the lounge's back wall; flight 2 (first -> top)
# runs -Z along the west wall of the first-floor hall.
FLIGHT1 = {"x0": -2.25, "z": (-13.9, -12.7)}      # steps x0 .. x0 + 14 * 0.3 = 1.95
FLIGHT2 = {"z0": -4.5, "x": (-3.925, -2.725)}     # steps z0 .. z0 - 4.2 = -8.7

# Colours (display values 0..1)
C = {
    "grass": [0.36, 0.58, 0.26], "street": [0.32, 0.32, 0.34], "path": [0.72, 0.68, 0.6],
    "fence": [0.52, 0.38, 0.26], "gate": [0.18, 0.2, 0.22], "ext_wall": [0.93, 0.84, 0.66],
    "int_wall": [0.94, 0.93, 0.89], "slab": [0.62, 0.6, 0.57], "window": [0.55, 0.76, 0.95],
    "frame": [0.96, 0.96, 0.96], "roof": [0.66, 0.26, 0.18], "stairs": [0.46, 0.3, 0.18],
    "rail": [0.52, 0.34, 0.2], "glass": [0.72, 0.86, 0.95, 0.35], "ceiling": [0.97, 0.96, 0.93], "trim": [0.97, 0.97, 0.95],
    "door": [0.58, 0.36, 0.2], "main_door": [0.55, 0.12, 0.1],
    "top_door": [0.42, 0.3, 0.55], "knob": [0.85, 0.75, 0.3], "hedge": [0.2, 0.42, 0.18],
    "trunk": [0.42, 0.28, 0.16], "crown": [0.22, 0.5, 0.2], "soil": [0.4, 0.28, 0.18],
    "flower_r": [0.9, 0.25, 0.3], "flower_y": [0.95, 0.85, 0.25], "water": [0.3, 0.55, 0.85],
}
ROOM_FLOOR = {
    "lounge": [0.72, 0.55, 0.36], "sofa_room": [0.55, 0.62, 0.78], "kitchen": [0.86, 0.86, 0.8],
    "ground_bedroom": [0.78, 0.62, 0.68], "washroom": [0.7, 0.86, 0.92], "sport_room": [0.4, 0.56, 0.46],
    "first_hall": [0.7, 0.52, 0.34], "bedroom": [0.82, 0.7, 0.56], "tv_room": [0.6, 0.5, 0.46],
    "bathroom": [0.76, 0.9, 0.93], "dressing_room": [0.86, 0.76, 0.82], "guest_room": [0.7, 0.76, 0.6],
    "top_hall": [0.66, 0.58, 0.48], "store_room": [0.56, 0.53, 0.48], "study": [0.5, 0.4, 0.3],
    "utility_room": [0.62, 0.62, 0.64], "spare_room": [0.74, 0.7, 0.55], "top_toilet": [0.8, 0.9, 0.9],
}

# Materials (assets/textures/materials.json, made by tools/textures/make_textures.py): which
# surface is made of what. The colour still decides the colour; the material adds its texture.
ROOM_MATERIAL = {
    "lounge": "wood_floor", "sofa_room": "carpet", "kitchen": "tiles", "ground_bedroom": "carpet",
    "washroom": "tiles", "sport_room": "carpet", "first_hall": "wood_floor", "bedroom": "wood_floor",
    "tv_room": "carpet", "bathroom": "tiles", "dressing_room": "carpet", "guest_room": "wood_floor",
    "top_hall": "wood_floor", "store_room": "wood_floor", "study": "carpet", "utility_room": "tiles",
    "spare_room": "wood_floor", "top_toilet": "tiles",
}
# The shape of a template itself.
TEMPLATE_MATERIAL = {
    "wall": "wallpaper", "int_wall": "wallpaper", "ext_wall": "brick", "slab": "plaster", "ceiling": "plaster",
    "step": "wood", "rail": "wood", "fence": "wood", "hedge": "leaves", "painting": "wood", "mat": "carpet",
    "rug": "carpet", "fuse_box": "metal", "ac_unit": "metal",
}
# The parts of a template (object names, with * and ?): the first pattern that matches wins.
PART_MATERIAL = {
    "door_*": [("leaf", "wood"), ("knob_*", "metal")],
    "main_gate": [("*", "metal")],
    "dining_table": [("*", "wood")], "coffee_table": [("*", "wood")], "side_table": [("*", "wood")],
    "chair": [("*", "wood")], "sofa": [("*", "fabric")], "armchair": [("*", "fabric")],
    "bed": [("frame", "wood"), ("head", "wood"), ("*", "fabric")],
    "tv_stand": [("stand", "wood")], "tv_small": [("stand", "wood")],
    "computer_desk": [("table_top", "wood"), ("side_*", "wood")],
    "shelf": [("book*", None), ("*", "wood")], "shelf_low": [("body", "wood")],
    "cupboard": [("handle", "metal"), ("*", "wood")], "wardrobe": [("knob_*", "metal"), ("*", "wood")],
    "dressing_table": [("*", "wood")], "counter": [("body", "wood"), ("sink", "metal")],
    "stove": [("body", "metal")], "fridge": [("*", "metal")], "bath_tub": [("tap", "metal")],
    "treadmill": [("post_*", "metal"), ("console", "metal")], "bench_press": [("bench", "fabric"), ("*", "metal")],
    "dumbbell_rack": [("*", "metal")], "plant": [("leaves", "leaves")], "crate": [("*", "wood")],
    "crate_small": [("*", "wood")], "tree": [("trunk", "bark"), ("crown", "leaves")],
    "flower_bed": [("soil", "soil")], "garden_bench": [("leg_*", "metal"), ("*", "wood")],
}
# Objects of the house by name.
OBJECT_MATERIAL = [
    ("lawn", "grass"), ("street", "asphalt"), ("path", "paving"), ("garden_path", "paving"), ("porch_step", "paving"),
    ("gate_post_*", "brick"), ("chimney", "brick"), ("roof_west", "roof_tiles"), ("roof_east", "roof_tiles"),
    ("porch_roof", "roof_tiles"), ("handrail_*", "wood"), ("balcony", "wood_floor"),
]


def first_match(name, rules):
    for pattern, material in rules:
        if fnmatch.fnmatchcase(name, pattern):
            return material, True
    return None, False


def dress(objects, rules):
    """Sets the material of every shape below `objects` whose name matches one of the rules."""
    for o in objects:
        material, found = first_match(o.get("name", ""), rules)
        if found and material and "shape" in o:
            o["shape"]["material"] = material
        dress(o.get("children", []), rules)


def dress_templates(t):
    for name, temp in t.items():
        if name in TEMPLATE_MATERIAL:
            temp["shape"]["material"] = TEMPLATE_MATERIAL[name]
        rules = [rule for pattern, rs in PART_MATERIAL.items() if fnmatch.fnmatchcase(name, pattern) for rule in rs]
        dress(temp.get("children", []), rules)
    return t


# Rooms: name -> (floor, x range, z range) between wall centre lines.
ROOMS = {
    "lounge": ("ground", (-4, 4), (-14, 0)),
    "sofa_room": ("ground", (-10, -4), (-6, 0)),
    "ground_bedroom": ("ground", (-10, -4), (-14, -6)),
    "kitchen": ("ground", (4, 10), (-6, 0)),
    "sport_room": ("ground", (4, 10), (-10, -6)),
    "washroom": ("ground", (4, 10), (-14, -10)),
    "first_hall": ("first", (-4, 4), (-14, 0)),
    "dressing_room": ("first", (-10, -4), (-6, 0)),
    "bedroom": ("first", (-10, -4), (-14, -6)),
    "tv_room": ("first", (4, 10), (-6, 0)),
    "guest_room": ("first", (4, 10), (-10, -6)),
    "bathroom": ("first", (4, 10), (-14, -10)),
    "top_hall": ("top", (-4, 4), (-14, 0)),
    "study": ("top", (-10, -4), (-7, 0)),
    "store_room": ("top", (-10, -4), (-14, -7)),
    "top_toilet": ("top", (4, 10), (-5, 0)),
    "spare_room": ("top", (4, 10), (-10, -5)),
    "utility_room": ("top", (4, 10), (-14, -10)),
}

# Doors: name -> (floor, wall axis, wall coordinate, centre along the wall, swing direction
# (x, z) into the room it opens into, animator style, zone tag, rooms joined).
# Animator styles, as the door controller drives them:
#   bools  "is_door_open" / "is_door_close"     play  states "open" / "close"
#   openclose  bools "open" / "close"           gate  states "lhsopen", "rhsopen", "lhsclose", "rhsclose"
DOORS = {
    "main_door": ("ground", "z", 0.0, 0.0, (0, -1), "bools", "main_door", ("lawn", "lounge")),
    "door1": ("ground", "x", -4.0, -3.0, (-1, 0), "bools", "door1", ("lounge", "sofa_room")),
    "door2": ("ground", "x", 10.0, -3.0, (-1, 0), "play", "door2", ("kitchen", "garden")),
    "door3": ("ground", "x", 4.0, -3.0, (1, 0), "play", "door3", ("lounge", "kitchen")),
    "door4": ("ground", "x", -4.0, -10.0, (-1, 0), "play", "door4", ("lounge", "ground_bedroom")),
    "door5": ("ground", "x", 4.0, -8.0, (1, 0), "openclose", "door5", ("lounge", "sport_room")),
    "door6": ("ground", "x", 4.0, -12.0, (1, 0), "play", "door6", ("lounge", "washroom")),
    "door7": ("first", "x", -4.0, -11.0, (-1, 0), "play", "door7", ("first_hall", "bedroom")),
    "door8": ("first", "x", 4.0, -3.0, (1, 0), "play", "door8", ("first_hall", "tv_room")),
    "door9": ("first", "x", 4.0, -11.6, (1, 0), "play", "door9", ("first_hall", "bathroom")),
    "door10": ("first", "x", -4.0, -2.5, (-1, 0), "play", "door10", ("first_hall", "dressing_room")),
    "door11": ("first", "x", 4.0, -8.0, (1, 0), "play", "door11", ("first_hall", "guest_room")),
    "top_door1": ("top", "x", -4.0, -11.0, (-1, 0), "bools", "top_door1", ("top_hall", "store_room")),
    "top_door2": ("top", "x", -4.0, -2.5, (-1, 0), "bools", "top_door2", ("top_hall", "study")),
    "top_door3": ("top", "x", 4.0, -12.0, (1, 0), "bools", "top_door3", ("top_hall", "utility_room")),
    "top_door4": ("top", "x", 4.0, -7.5, (1, 0), "bools", "top_door4", ("top_hall", "spare_room")),
    "top_door5": ("top", "x", 4.0, -2.5, (1, 0), "bools", "top_door5", ("top_hall", "top_toilet")),
    "top_door6": ("top", "z", 0.0, 0.0, (0, -1), "bools", "top_door6", ("top_hall", "balcony")),
}
ZONE_SIZE = (1.8, 2.2, 2.4)   # along the wall, height, across the wall
AUTO_DOORS = True              # the zones open their doors for navigation agents (component AutoDoor)

LAWN = {"x": (-24, 24), "z": (-20, 20)}
GATE_Z, GATE_HALF = 20.0, 1.5
GARDEN = {"x": (11.5, 23), "z": (-16, 6)}
PLAYER_START = (0.0, 0.0, 15.0)
EXIT_ZONE = {"centre": (0.0, 3.6), "size": (3.0, 2.4, 2.4)}


# --- objects -------------------------------------------------------------------------------

def box(name, lo, hi, colour=None, template=None, collider=None, **kw):
    """A box by its corners, in the coordinates of its parent."""
    centre = [(a + b) / 2 for a, b in zip(lo, hi)]
    size = [b - a for a, b in zip(lo, hi)]
    o = obj(name, centre)
    if template:
        o["template"] = template
    o["shape"] = {"size": r(size)}
    if not template:
        o["shape"] = {"kind": "box", "size": r(size), "colour": colour}
    elif colour:
        o["shape"]["colour"] = colour
    if collider is not None:
        o["collider"] = collider
    o.update(kw)
    return o


def group(name, pos, children, **kw):
    o = obj(name, pos, **kw)
    o["children"] = children
    return o


# --- walls ---------------------------------------------------------------------------------

def wall(prefix, axis, coord, lo, hi, thick, openings, template, floor_h=0.0, height=WALL_H, windows=()):
    """A wall along `axis` ("x": a wall at x = coord running along z from lo to hi; "z": at
    z = coord running along x) with doorway openings [(centre, width, height)], in floor-local
    coordinates. Returns boxes: full-height pieces between openings and a lintel above each."""
    pieces = []
    cuts = sorted(openings)
    start = lo
    n = 0

    def piece(a, b, y0, y1, name):
        if b - a < 1e-6 or y1 - y0 < 1e-6:
            return
        if axis == "x":
            pieces.append(box(name, (coord - thick / 2, y0, a), (coord + thick / 2, y1, b), template=template))
        else:
            pieces.append(box(name, (a, y0, coord - thick / 2), (b, y1, coord + thick / 2), template=template))

    for c, w, h in cuts:
        piece(start, c - w / 2, floor_h, floor_h + height, f"{prefix}_{n}")
        n += 1
        piece(c - w / 2, c + w / 2, floor_h + h, floor_h + height, f"{prefix}_{n}")
        n += 1
        start = c + w / 2
    piece(start, hi, floor_h, floor_h + height, f"{prefix}_{n}")
    # Windows: glass panes just proud of both faces, no collider.
    for i, (c, w, y0, h) in enumerate(windows):
        for side, s in (("out", 1), ("in", -1)):
            off = (thick / 2 + 0.012) * s
            if axis == "x":
                lo3, hi3 = (coord + off - 0.01, y0, c - w / 2), (coord + off + 0.01, y0 + h, c + w / 2)
            else:
                lo3, hi3 = (c - w / 2, y0, coord + off - 0.01), (c + w / 2, y0 + h, coord + off + 0.01)
            pieces.append(box(f"{prefix}_window{i}_{side}", lo3, hi3, template="window"))
    return pieces


# --- doors ---------------------------------------------------------------------------------

def door_geometry(axis, coord, centre, swing):
    """Hinge point (x, z) and yaw so that the leaf runs along local +X from the hinge and a
    +90 degree turn swings it toward `swing`."""
    sx, sz = swing
    ax, az = sz, -sx                      # along-vector: local +Z of the hinge must be `swing`
    if axis == "z":
        jamb_a = (centre - DOOR_W / 2, coord)
        jamb_b = (centre + DOOR_W / 2, coord)
    else:
        jamb_a = (coord, centre - DOOR_W / 2)
        jamb_b = (coord, centre + DOOR_W / 2)
    # The hinge is the jamb from which the along-vector points to the other jamb.
    d = (jamb_b[0] - jamb_a[0], jamb_b[1] - jamb_a[1])
    hinge = jamb_a if d[0] * ax + d[1] * az > 0 else jamb_b
    yaw = math.degrees(math.atan2(az, ax))
    return hinge, yaw


def door(name, floor_y, row):
    """The door object stands at its hinge, on the swing side's face of the wall and 5 cm off it:
    closed, the leaf covers the doorway flush with that face; open, it has turned 180 degrees and
    lies along the wall beside the doorway, leaving the whole opening free."""
    floor, axis, coord, centre, swing, style, tag, rooms = row
    hinge, yaw = door_geometry(axis, coord, centre, swing)
    thick = EXT_T if abs(coord) in (abs(X0), abs(X1), abs(Z0), abs(Z1)) and (axis, coord) in (
        ("x", X0), ("x", X1), ("z", Z0), ("z", Z1)) else INT_T
    off = thick / 2 + LEAF_T
    hinge = (hinge[0] + swing[0] * off, hinge[1] + swing[1] * off)
    o = {"name": name, "template": f"door_{style}" + ("_main" if name == "main_door" else "") +
         ("_top" if name.startswith("top_door") else ""),
         "position": r([hinge[0], 0, hinge[1]]), "rotation": r([0, yaw, 0])}
    return o


def zone_for(name, row):
    floor, axis, coord, centre, swing, style, tag, rooms = row
    along, h, across = ZONE_SIZE
    if axis == "z":
        pos, size = [centre, 0, coord], [along, h, across]
    else:
        pos, size = [coord, 0, centre], [across, h, along]
    z = {"name": f"{name}_zone", "template": "door_zone", "tag": tag, "position": r(pos), "collider": {"size": r(size)}}
    if AUTO_DOORS:
        z["components"] = [{"type": "AutoDoor", "door": f"../{name}"}]
    return z


# --- furniture and rooms ---------------------------------------------------------------------

def lamp(name, pos):
    return {"name": name, "template": "ceiling_lamp", "position": r(pos)}


def room_floor(name):
    floor, (x0, x1), (z0, z1) = ROOMS[name]
    t = EXT_T / 2 if True else 0
    # The decal covers the room between the walls, 1 cm above the slab.
    lo = (x0 + 0.08, 0.0, z0 + 0.08)
    hi = (x1 - 0.08, 0.012, z1 - 0.08)
    return lo, hi


def room(name, items, lamp_at=None):
    floor, (x0, x1), (z0, z1) = ROOMS[name]
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    lo, hi = room_floor(name)
    children = [box("floor_cover", (lo[0] - cx, lo[1], lo[2] - cz), (hi[0] - cx, hi[1], hi[2] - cz),
                    colour=ROOM_FLOOR[name], collider=False)]
    children[0]["shape"]["material"] = ROOM_MATERIAL[name]
    lx, lz = lamp_at if lamp_at else (0, 0)
    children.append(lamp("lamp", (lx, WALL_H - 0.15, lz)))
    for it in items:
        it = dict(it)
        p = it.get("position", [0, 0, 0])
        it["position"] = r([p[0] - cx, p[1], p[2] - cz])
        children.append(it)
    return group(name, (cx, 0, cz), children)


def item(template, name, x, z, yaw=0, y=0.0, **kw):
    o = {"name": name, "template": template, "position": [x, y, z]}
    if yaw:
        o["rotation"] = [0, yaw, 0]
    o.update(kw)
    return o


# --- one floor -----------------------------------------------------------------------------

def floor_walls(floor):
    """Outer and inner walls of one floor, with the doorways of its doors cut out."""
    openings = {}
    for name, row in DOORS.items():
        if row[0] != floor:
            continue
        key = (row[1], row[2])
        openings.setdefault(key, []).append((row[3], DOOR_W, DOOR_H))
    out = []
    e, i = EXT_T / 2, INT_T / 2
    wy0, wh = 0.95, 1.3   # windows: sill and height
    front_win = [(-7, 2.0, wy0, wh), (7, 2.0, wy0, wh)] + ([(-2.5, 1.2, wy0, wh), (2.5, 1.2, wy0, wh)] if floor != "ground" else
                                                          [(-2.6, 1.2, wy0, wh), (2.6, 1.2, wy0, wh)])
    # Back windows clear of the wardrobes and the cupboard that stand against the back wall at x -7.
    back_win = [(-8.6, 1.6, wy0, wh), (8.6, 1.6, wy0, wh)] + ([(0, 1.6, wy0 + 0.2, 1.0)] if floor != "ground" else [])
    side_win = [(-3, 1.6, wy0, wh), (-10.5, 1.6, wy0, wh)]
    east_win = [(-8.5, 1.4, wy0, wh), (-12, 1.4, wy0, wh)] if floor == "ground" else side_win
    out += wall("front", "z", Z1, X0 - e, X1 + e, EXT_T, openings.get(("z", Z1), []), "ext_wall", windows=front_win)
    out += wall("back", "z", Z0, X0 - e, X1 + e, EXT_T, openings.get(("z", Z0), []), "ext_wall", windows=back_win)
    out += wall("west", "x", X0, Z0 + e, Z1 - e, EXT_T, openings.get(("x", X0), []), "ext_wall", windows=side_win)
    out += wall("east", "x", X1, Z0 + e, Z1 - e, EXT_T, openings.get(("x", X1), []), "ext_wall", windows=east_win)
    # Inside, the outer walls are papered like the others: a thin lining without a collider.
    lining_t = 0.005
    for prefix, axis, coord, inward, lo, hi in (("front", "z", Z1, -1, X0 + e, X1 - e), ("back", "z", Z0, 1, X0 + e, X1 - e),
                                                ("west", "x", X0, 1, Z0 + e, Z1 - e), ("east", "x", X1, -1, Z0 + e, Z1 - e)):
        pieces = wall(f"{prefix}_lining", axis, coord + inward * (e + lining_t / 2), lo, hi, lining_t,
                      openings.get((axis, coord), []), "wall")
        for o in pieces:
            o["collider"] = False
        out += pieces
    out += wall("inner_w", "x", -4, Z0 + e, Z1 - e, INT_T, openings.get(("x", -4.0), []), "int_wall")
    out += wall("inner_e", "x", 4, Z0 + e, Z1 - e, INT_T, openings.get(("x", 4.0), []), "int_wall")
    cross = {"ground": [("w", -6, -1), ("e", -6, 1), ("e", -10, 1)],
             "first": [("w", -6, -1), ("e", -6, 1), ("e", -10, 1)],
             "top": [("w", -7, -1), ("e", -5, 1), ("e", -10, 1)]}[floor]
    for side, z, s in cross:
        a, b = (X0 + e, -4 - i) if s < 0 else (4 + i, X1 - e)
        out += wall(f"cross_{side}{int(-z)}", "z", z, a, b, INT_T, [], "int_wall")
    return out


def stairs(name, steps, rail):
    return group(name, (0, 0, 0), steps + rail)


def flight1():
    """Ground -> first: 14 steps running +X along the lounge's back wall (floor-local, ground)."""
    x0, (za, zb) = FLIGHT1["x0"], FLIGHT1["z"]
    steps = []
    for k in range(STEPS):
        top = RISE * (k + 1)
        steps.append(box(f"step{k + 1}", (x0 + TREAD * k, -0.1, za), (x0 + TREAD * (k + 1), top, zb), template="step"))
    # A hand rail along the open side.
    rail = []
    for k in range(0, STEPS, 2):
        x = x0 + TREAD * (k + 0.5)
        rail.append(box(f"post{k // 2 + 1}", (x - 0.02, RISE * (k + 1), zb - 0.05), (x + 0.02, RISE * (k + 1) + 0.9, zb - 0.01),
                        template="rail", collider=False))
    run = TREAD * STEPS
    rail.append({"name": "handrail_up", "position": r([x0 + run / 2, RISE * STEPS / 2 + 0.95, zb - 0.03]),
                 "rotation": r([0, 0, -math.degrees(math.atan2(RISE, TREAD))]),
                 "shape": {"kind": "box", "size": r([math.hypot(run, RISE * STEPS) + 0.2, 0.05, 0.05]), "colour": C["rail"]},
                 "collider": False})
    return stairs("stairs_up", steps, rail)


def flight2():
    """First -> top: 14 steps running -Z along the first-floor hall's west wall (floor-local, first)."""
    z0, (xa, xb) = FLIGHT2["z0"], FLIGHT2["x"]
    steps = []
    for k in range(STEPS):
        top = RISE * (k + 1)
        steps.append(box(f"step{k + 1}", (xa, -0.1, z0 - TREAD * (k + 1)), (xb, top, z0 - TREAD * k), template="step"))
    rail = []
    for k in range(0, STEPS, 2):
        z = z0 - TREAD * (k + 0.5)
        rail.append(box(f"post{k // 2 + 1}", (xb + 0.01, RISE * (k + 1), z - 0.02), (xb + 0.05, RISE * (k + 1) + 0.9, z + 0.02),
                        template="rail", collider=False))
    run = TREAD * STEPS
    rail.append({"name": "handrail_top", "position": r([xb + 0.03, RISE * STEPS / 2 + 0.95, z0 - run / 2]),
                 "rotation": r([math.degrees(math.atan2(RISE, TREAD)), 0, 0]),
                 "shape": {"kind": "box", "size": r([0.05, 0.05, math.hypot(run, RISE * STEPS) + 0.2]), "colour": C["rail"]},
                 "collider": False})
    return stairs("stairs_top", steps, rail)


def slab_pieces(floor):
    """The floor's slab out to the walls' outer faces, with the stairwell of the flight below
    cut out. Floor-local."""
    y0, y1 = -SLAB, 0.0
    e = EXT_T / 2
    xo0, xo1, zo0, zo1 = X0 - e, X1 + e, Z0 - e, Z1 + e
    if floor == "ground":
        return [box("ground_floor", (xo0, y0, zo0), (xo1, y1, zo1), template="slab")]
    if floor == "first":
        xa, xb = FLIGHT1["x0"], FLIGHT1["x0"] + TREAD * STEPS
        za, zb = FLIGHT1["z"]
        return [box("first_floor", (xo0, y0, zb), (xo1, y1, zo1), template="slab"),
                box("first_floor_back_w", (xo0, y0, zo0), (xa, y1, zb), template="slab"),
                box("first_floor_back_e", (xb, y0, zo0), (xo1, y1, zb), template="slab"),
                box("first_floor_back_strip", (xa, y0, zo0), (xb, y1, za), template="slab")]
    za, zb = FLIGHT2["z0"] - TREAD * STEPS, FLIGHT2["z0"]
    xa, xb = FLIGHT2["x"]
    return [box("top_floor", (xo0, y0, zb), (xo1, y1, zo1), template="slab"),
            box("top_floor_w", (xo0, y0, za), (xa, y1, zb), template="slab"),
            box("top_floor_e", (xb, y0, za), (xo1, y1, zb), template="slab"),
            box("top_floor_back", (xo0, y0, zo0), (xo1, y1, za), template="slab")]


def glass_rail(name, lo, hi):
    """A glass panel (solid) with a wooden bar on top (seen only)."""
    bar_lo = (lo[0] - 0.02, hi[1], lo[2] - 0.02)
    bar_hi = (hi[0] + 0.02, hi[1] + 0.05, hi[2] + 0.02)
    return [box(name, lo, hi, template="glass_rail"), box(name + "_bar", bar_lo, bar_hi, template="rail", collider=False)]


def well_rails(floor):
    """Rails round the stairwell hole in this floor (floor-local)."""
    h = 0.95
    if floor == "first":
        xa, xb = FLIGHT1["x0"], FLIGHT1["x0"] + TREAD * STEPS
        za, zb = FLIGHT1["z"]
        return (glass_rail(f"{floor}_well_rail_side", (xa, 0, zb), (xb, h, zb + 0.04)) +
                glass_rail(f"{floor}_well_rail_end", (xa - 0.04, 0, za), (xa, h, zb + 0.04)))
    if floor == "top":
        za, zb = FLIGHT2["z0"] - TREAD * STEPS, FLIGHT2["z0"]
        xa, xb = FLIGHT2["x"]
        return (glass_rail(f"{floor}_well_rail_side", (xb, 0, za), (xb + 0.04, h, zb)) +
                glass_rail(f"{floor}_well_rail_end", (xa, 0, zb), (xb + 0.04, h, zb + 0.04)))
    return []


def ceilings(floor):
    """Light ceiling panels under the slab above, room by room, clear of the stairwells (floor-local)."""
    if floor == "top":
        return []
    y0, y1 = WALL_H - 0.012, WALL_H
    out = []
    for name, (fl, (x0, x1), (z0, z1)) in ROOMS.items():
        if fl != floor:
            continue
        i = INT_T / 2
        pieces = [((x0 + i, z0 + i), (x1 - i, z1 - i))]
        if name == "lounge":   # the first floor's hole over flight 1
            za = FLIGHT1["z"][1]
            pieces = [((x0 + i, za + 0.05), (x1 - i, z1 - i)), ((x0 + i, z0 + i), (FLIGHT1["x0"] - 0.05, za + 0.05)),
                      ((FLIGHT1["x0"] + TREAD * STEPS + 0.05, z0 + i), (x1 - i, za + 0.05))]
        if name == "first_hall":  # the top floor's hole over flight 2
            xb = FLIGHT2["x"][1]
            zt, zb = FLIGHT2["z0"], FLIGHT2["z0"] - TREAD * STEPS
            pieces = [((xb + 0.05, z0 + i), (x1 - i, z1 - i)), ((x0 + i, z0 + i), (xb + 0.05, zb - 0.05)),
                      ((x0 + i, zt + 0.05), (xb + 0.05, z1 - i))]
        for k, ((a, b), (c, d)) in enumerate(pieces):
            out.append(box(f"{name}_ceiling{k}" if len(pieces) > 1 else f"{name}_ceiling", (a, y0, b), (c, y1, d), template="ceiling"))
    return out


def door_frames(floor):
    """White trim round every doorway on both faces of its wall (floor-local, seen only)."""
    out = []
    j, p = 0.08, 0.02
    for name, row in DOORS.items():
        fl, axis, coord, centre, swing, style, tag, rooms = row
        if fl != floor:
            continue
        outer = (axis, coord) in (("x", X0), ("x", X1), ("z", Z0), ("z", Z1))
        t = (EXT_T if outer else INT_T) / 2
        for side in (1, -1):
            f0, f1 = (coord + side * t, coord + side * (t + p)) if side > 0 else (coord + side * (t + p), coord + side * t)
            parts = [((centre - DOOR_W / 2 - j, 0), (centre - DOOR_W / 2, DOOR_H + j)),
                     ((centre + DOOR_W / 2, 0), (centre + DOOR_W / 2 + j, DOOR_H + j)),
                     ((centre - DOOR_W / 2, DOOR_H), (centre + DOOR_W / 2, DOOR_H + j))]
            for k, ((a0, y0), (a1, y1)) in enumerate(parts):
                if axis == "x":
                    lo, hi = (f0, y0, a0), (f1, y1, a1)
                else:
                    lo, hi = (a0, y0, f0), (a1, y1, f1)
                out.append(box(f"{name}_trim{'ab'[side < 0]}{k}", lo, hi, template="trim"))
    return out


def doors_of(floor):
    out = []
    for name, row in DOORS.items():
        if row[0] != floor:
            continue
        out.append(door(name, FLOOR_Y[floor], row))
        out.append(zone_for(name, row))
    return out


# --- furniture placement (world x, z; floor-local y) -----------------------------------------

FURNITURE = {
    "lounge": [
        item("rug", "lounge_rug", 0, -5.5, y=0.02),
        item("coffee_table", "lounge_table", 0, -5.0),
        item("sofa", "lounge_sofa", 0, -2.6, yaw=180),
        item("armchair", "lounge_armchair", -2.9, -6.0, yaw=-90),
        item("tv_small", "lounge_tv", 0, -9.6, yaw=0),
        item("plant", "lounge_plant", 3.3, -0.7),
        item("plant", "lounge_plant2", -3.3, -0.7),
        item("side_table", "lounge_side_table", 3.3, -5.0),
    ],
    "sofa_room": [
        item("sofa", "sofa", -7.0, -5.2),
        item("coffee_table", "sofa_table", -7.0, -3.3),
        item("armchair", "sofa_armchair", -9.2, -2.5, yaw=-90),
        item("shelf_low", "sofa_room_shelf", -7.0, -0.45, yaw=180),
        item("plant", "sofa_room_plant", -9.3, -5.3),
    ],
    "kitchen": [
        item("dining_table", "kitchen_table", 7.0, -3.4),
        item("chair", "teacher_chair", 7.0, -4.5),
        item("chair", "kitchen_chair2", 7.0, -2.3, yaw=180),
        item("chair", "kitchen_chair3", 5.8, -3.4, yaw=-90),
        item("counter", "kitchen_counter", 7.4, -0.45, yaw=180),
        item("fridge", "fridge", 9.45, -5.4, yaw=90),
        item("stove", "stove", 5.2, -0.45, yaw=180),
    ],
    "ground_bedroom": [
        item("bed", "ground_bed", -8.8, -10.0, yaw=-90),
        item("wardrobe", "ground_wardrobe", -7.0, -13.55),
        item("side_table", "ground_bed_table", -9.55, -7.9),
        item("dressing_table", "ground_dressing_table", -5.0, -13.55),
    ],
    "washroom": [
        item("toilet", "toilet", 9.5, -13.2, yaw=90),
        item("sink", "washroom_sink", 7.0, -13.65),
        item("shower", "shower", 9.25, -10.8),
    ],
    "sport_room": [
        item("treadmill", "treadmill", 8.8, -8.0, yaw=90),
        item("bench_press", "weight_bench", 6.5, -7.0, yaw=90),
        item("mat", "yoga_mat", 6.6, -9.0),
        item("dumbbell_rack", "dumbbells", 9.6, -6.6, yaw=-90),
    ],
    "first_hall": [
        item("painting", "painting", 3.9, -6.4, y=1.5, yaw=90),
        item("rug", "first_hall_rug", 0.5, -6.0, y=0.02),
        item("side_table", "first_hall_table", 3.4, -9.6),
        item("plant", "first_hall_plant", -3.3, -0.7),
        item("armchair", "first_hall_armchair", 3.35, -4.9, yaw=90),
        item("plant", "first_hall_plant2", 3.4, -10.3),
    ],
    "bedroom": [
        item("bed", "bed", -8.8, -9.5, yaw=-90),
        item("side_table", "bed_table", -9.55, -7.4),
        item("side_table", "bed_table2", -9.55, -11.6),
        item("ac_unit", "ac_unit", -9.79, -9.5, y=2.2, yaw=-90),
        item("wardrobe", "wardrobe", -6.5, -13.55),
        item("chair", "teacher_desk_chair", -5.0, -7.2, yaw=0),
    ],
    "tv_room": [
        item("tv_stand", "tv", 7.0, -5.5),
        item("sofa", "tv_sofa", 7.0, -2.0, yaw=180),
        item("computer_desk", "computer", 9.45, -1.0, yaw=90),
        item("chair", "computer_chair", 8.6, -1.0, yaw=-90),
        item("coffee_table", "tv_table", 7.0, -3.7),
    ],
    "guest_room": [
        item("bed", "guest_bed", 8.8, -8.0, yaw=90),
        item("side_table", "guest_table", 9.55, -6.5),
    ],
    "bathroom": [
        item("bath_tub", "bath_tub", 8.9, -12.6, yaw=90),
        item("sink", "bathroom_sink", 6.0, -13.65),
        item("toilet", "bathroom_toilet", 9.5, -10.7, yaw=90),
    ],
    "dressing_room": [
        item("wardrobe", "dressing_wardrobe", -7.0, -0.45, yaw=180),
        item("dressing_table", "dressing_table", -9.55, -3.0, yaw=90),
        item("mirror", "mirror", -9.885, -4.6, y=1.0, yaw=-90),
    ],
    "top_hall": [
        item("rug", "top_hall_rug", 0.5, -3.0, y=0.02),
        item("sofa", "top_sofa", 0.5, -13.45),
        item("plant", "top_hall_plant", 3.3, -0.7),
        item("coffee_table", "top_hall_table", 0.5, -11.9),
        item("armchair", "top_hall_armchair", -1.6, -11.9, yaw=-90),
        item("shelf_low", "top_hall_cabinet", 3.65, -9.6, yaw=90),
    ],
    "study": [
        item("shelf", "shelf", -7.0, -6.6),
        item("computer_desk", "study_desk", -9.45, -3.0, yaw=-90),
        item("chair", "study_chair", -8.6, -3.0, yaw=90),
    ],
    "store_room": [
        item("cupboard", "cupboard", -7.0, -13.58),
        item("crate", "crate1", -9.3, -7.7),
        item("crate", "crate2", -9.3, -8.6),
        item("crate_small", "crate3", -9.3, -8.2, y=0.7),
        item("crate", "crate4", -5.2, -13.4),
    ],
    "top_toilet": [
        item("toilet", "top_toilet_seat", 9.5, -1.0, yaw=90),
        item("sink", "top_toilet_sink", 7.0, -4.65),
    ],
    "spare_room": [
        item("bed", "spare_bed", 8.8, -7.5, yaw=90),
        item("crate", "spare_crate", 5.0, -9.4),
    ],
    "utility_room": [
        item("fuse_box", "fuse_box", 9.81, -12.0, y=1.3, yaw=90),
        item("washing_machine", "washing_machine", 9.4, -13.4, yaw=90),
        item("crate", "utility_crate", 5.0, -13.4),
    ],
}


def floor_group(floor, extra=()):
    y = FLOOR_Y[floor]
    children = slab_pieces(floor)
    children += [group("walls", (0, 0, 0), floor_walls(floor))]
    children += well_rails(floor)
    children += [group(f"{floor}_ceilings", (0, 0, 0), ceilings(floor))] if floor != "top" else []
    children += [group(f"{floor}_door_trims", (0, 0, 0), door_frames(floor))]
    for name, (fl, _, _) in ROOMS.items():
        if fl == floor:
            children.append(room(name, FURNITURE.get(name, [])))
    children += doors_of(floor)
    children += list(extra)
    return group({"ground": "ground", "first": "first", "top": "top"}[floor], (0, y, 0), children)


def roof():
    """A pitched roof with its ridge front to back, so the lawn sees the front gable."""
    top = FLOOR_Y["top"] + WALL_H      # 9.0
    ov = 0.4
    out = [box("ceiling", (X0 - 0.1, top, Z0 - 0.1), (X1 + 0.1, top + 0.2, Z1 + 0.1), template="ceiling")]
    rise = 4.5
    half = (X1 - X0) / 2 + ov
    ang = math.degrees(math.atan2(rise, half))
    length = math.hypot(rise, half)
    base = top + 0.2
    for name, xc, roll in (("roof_west", X0 - ov + half / 2, -ang), ("roof_east", X1 + ov - half / 2, ang)):
        out.append({"name": name, "position": r([xc, base + rise / 2 + 0.1, (Z0 + Z1) / 2]), "rotation": r([0, 0, roll]),
                    "shape": {"kind": "box", "size": r([length + 0.05, 0.2, Z1 - Z0 + 2 * ov]), "colour": C["roof"]},
                    "collider": False})
    # Gables: the triangle under the roof at the front and the back, in steps.
    n = 12
    for side, z in (("front", Z1), ("back", Z0)):
        for k in range(n):
            y0 = base + rise * k / n
            y1 = base + rise * (k + 1) / n
            w = (X1 - X0) * (1 - (k + 0.5) / n)
            out.append(box(f"gable_{side}{k}", (-w / 2, y0, z - 0.1), (w / 2, y1, z + 0.1), template="ext_wall", collider=False))
    out.append(box("gable_window", (-0.7, base + 0.7, Z1 + 0.1), (0.7, base + 1.9, Z1 + 0.12), template="window"))
    out.append({"name": "chimney", "position": r([6, base + rise * (1 - 6 / half) + 0.5, -9.5]),
                "shape": {"kind": "box", "size": [0.8, 1.8, 0.8], "colour": [0.55, 0.3, 0.25]}, "collider": False})
    return group("roof", (0, 0, 0), out)


def balcony():
    """The top floor's balcony over the main door, reached through top_door6 (floor-local, top)."""
    za, zb = Z1 + EXT_T / 2, 2.6
    white = [0.93, 0.93, 0.9]
    out = [box("balcony", (-4, -SLAB, Z1), (4, 0, zb), template="slab")]
    out += glass_rail("balcony_rail_front", (-4, 0, zb - 0.05), (4, 0.95, zb))
    out += glass_rail("balcony_rail_w", (-4, 0, za), (-3.95, 0.95, zb - 0.05))
    out += glass_rail("balcony_rail_e", (3.95, 0, za), (4, 0.95, zb - 0.05))
    return out


def porch():
    """A little roof over the main door and the step in front of it (ground floor)."""
    return [box("porch_roof", (-1.6, 2.5, 0.1), (1.6, 2.62, 1.6), colour=C["roof"], collider=False),
            box("porch_step", (-1.2, -0.15, 0.1), (1.2, 0.0, 1.0), template="slab")]


def lawn():
    out = [box("lawn", (LAWN["x"][0], -0.3, LAWN["z"][0]), (LAWN["x"][1], 0.0, LAWN["z"][1]), colour=C["grass"]),
           box("street", (LAWN["x"][0] - 6, -0.32, LAWN["z"][1]), (LAWN["x"][1] + 6, -0.02, LAWN["z"][1] + 8), colour=C["street"]),
           box("path", (-1.0, -0.05, 1.0), (1.0, 0.015, GATE_Z - 0.1), colour=C["path"], collider=False),
           box("garden_path", (10.6, -0.05, -3.7), (GARDEN["x"][0] + 2.0, 0.015, -2.3), colour=C["path"], collider=False)]
    fence = []
    h, t = 1.6, 0.2
    x0, x1 = LAWN["x"]
    z0, z1 = LAWN["z"]
    fence.append(box("fence_front_w", (x0, 0, GATE_Z - t / 2), (-GATE_HALF - 0.15, h, GATE_Z + t / 2), template="fence"))
    fence.append(box("fence_front_e", (GATE_HALF + 0.15, 0, GATE_Z - t / 2), (x1, h, GATE_Z + t / 2), template="fence"))
    fence.append(box("fence_back", (x0, 0, z0), (x1, h, z0 + t), template="fence"))
    fence.append(box("fence_west", (x0, 0, z0 + t), (x0 + t, h, GATE_Z - t / 2), template="fence"))
    fence.append(box("fence_east", (x1 - t, 0, z0 + t), (x1, h, GATE_Z - t / 2), template="fence"))
    for s, x in (("w", -GATE_HALF - 0.15), ("e", GATE_HALF)):
        fence.append(box(f"gate_post_{s}", (x, 0, GATE_Z - 0.15), (x + 0.15, 2.0, GATE_Z + 0.15), colour=C["gate"]))
    out.append(group("fence", (0, 0, 0), fence))
    out.append({"name": "main_gate", "template": "main_gate", "position": [0, 0, GATE_Z]})
    gz = {"name": "main_gate_zone", "template": "door_zone", "tag": "main_gait", "position": [0, 0, GATE_Z],
          "collider": {"size": [3.4, 2.2, 3.0]}}
    if AUTO_DOORS:
        gz["components"] = [{"type": "AutoDoor", "door": "../main_gate"}]
    out.append(gz)
    ex, ez = EXIT_ZONE["centre"]
    sx, sy, sz = EXIT_ZONE["size"]
    out.append({"name": "exit_point", "tag": "exit_point", "position": r([ex, 0, ez]),
                "collider": {"trigger": True, "size": r([sx, sy, sz]), "center": r([0, sy / 2, 0])}})
    # The garden, east of the house: hedges round flower beds, trees, a bench and a pond.
    gx0, gx1 = GARDEN["x"]
    gz0, gz1 = GARDEN["z"]
    cx, cz = (gx0 + gx1) / 2, (gz0 + gz1) / 2
    g = []

    def gl(x, z):
        return x - cx, z - cz
    hedges = [((gx0, gz0), (gx1, gz0 + 0.6)), ((gx0, gz1 - 0.6), (gx1, gz1)), ((gx1 - 0.6, gz0 + 0.6), (gx1, gz1 - 0.6)),
              ((gx0, gz0 + 0.6), (gx0 + 0.6, -4.5)), ((gx0, -1.5), (gx0 + 0.6, gz1 - 0.6))]
    for i, (a, b) in enumerate(hedges):
        la, lb = gl(*a), gl(*b)
        g.append(box(f"hedge{i + 1}", (la[0], 0, la[1]), (lb[0], 0.9, lb[1]), template="hedge"))
    for i, (x, z) in enumerate([(14, -12.5), (20.5, -12.5), (14, 2.5), (20.5, 2.5)]):
        lx, lz = gl(x, z)
        g.append({"name": f"flower_bed{i + 1}", "template": "flower_bed", "position": r([lx, 0, lz])})
    for i, (x, z) in enumerate([(21.5, -6), (13, -8.5), (21, 4.6)]):
        lx, lz = gl(x, z)
        g.append({"name": f"garden_tree{i + 1}", "template": "tree", "position": r([lx, 0, lz])})
    lx, lz = gl(17.2, -15.0)
    g.append({"name": "garden_bench", "template": "garden_bench", "position": r([lx, 0, lz])})
    lx, lz = gl(19.5, -1.0)
    g.append(box("pond", (lx - 1.2, -0.05, lz - 0.9), (lx + 1.2, 0.02, lz + 0.9), colour=C["water"], collider=False))
    out.append(group("garden", (cx, 0, cz), g))
    for i, (x, z) in enumerate([(-16, 12), (-19, -4), (-14, -15), (15, 14), (19, 10)]):
        out.append({"name": f"lawn_tree{i + 1}", "template": "tree", "position": r([x, 0, z])})
    return out


def player():
    x, y, z = PLAYER_START
    return {"name": "player", "tag": "Player", "position": r([x, y, z]), "rotation": [0, 0, 0],
            "player": {"radius": 0.25, "height": 1.8, "walk_speed": 3.0, "step_height": 0.45, "eye_height": 1.6,
                       "camera": "./player_camera"},
            "children": [{"name": "player_camera", "position": [0, 1.6, 0], "camera": {"field_of_view": 60, "priority": 0}}]}


def sun():
    # The sky's fill goes down with the sun (a level that hides the sun makes it night); its local
    # [-68, 0, 0] under the sun's turn is the world's [-60, 215, 0], from the far side.
    fill = {"name": "sky_fill", "rotation": [-68, 0, 0],
            "light": {"kind": "directional", "colour": [0.75, 0.82, 1.0], "intensity": 0.25}}
    return [{"name": "sun", "rotation": [-52, 35, 0], "light": {"kind": "directional", "colour": [1, 0.96, 0.88], "intensity": 0.75},
             "children": [fill]}]


def house():
    ground = floor_group("ground", [flight1()] + porch())
    first = floor_group("first", [flight2()])
    top = floor_group("top", balcony())
    children = lawn() + [ground, first, top, roof()]
    dress(children, OBJECT_MATERIAL)
    return [group("house", (0, 0, 0), children)] + sun() + [player()]


# --- templates -----------------------------------------------------------------------------

def shape(kind, size, colour):
    return {"kind": kind, "size": r(size), "colour": colour}


def part(name, pos, kind, size, colour, rot=None):
    o = {"name": name, "position": r(pos), "shape": shape(kind, size, colour), "collider": False}
    if rot:
        o["rotation"] = r(rot)
    return o


def furniture(size, parts, tag=None, comment=None):
    """A piece of furniture: one solid box collider round the whole piece (floor-level origin,
    so the navigation mesh and the player see one block) and visual parts without colliders."""
    o = {"collider": {"size": r(size), "center": r([0, size[1] / 2, 0])}, "children": parts}
    if comment:
        o["comment"] = comment
    return o


def door_leaf(colour, w=DOOR_W - 0.04, h=DOOR_H - 0.03):
    """The door's collider sits on the door object itself (it turns with it); the leaf child is
    only what is seen. The leaf lies on the hinge's -Z side: against the wall when closed."""
    c = [DOOR_W / 2, h / 2, -LEAF_T / 2]
    collider = {"kinematic": True, "size": r([w, h, LEAF_T]), "center": r(c)}
    leaf = {"name": "leaf", "position": r(c), "shape": shape("box", [w, h, LEAF_T], colour),
            "collider": False,
            "children": [part("knob_a", [w / 2 - 0.1, -0.05, 0.05], "sphere", [0.07, 0.07, 0.07], C["knob"]),
                         part("knob_b", [w / 2 - 0.1, -0.05, -0.05], "sphere", [0.07, 0.07, 0.07], C["knob"])]}
    return collider, leaf


SWING = [{"t": 0}, {"t": 0.8, "rotation": [0, 180, 0]}]
UNSWING = [{"t": 0, "rotation": [0, 180, 0]}, {"t": 0.8}]


def door_template(style, colour):
    states = [{"name": "open", "keys": SWING}, {"name": "close", "keys": UNSWING}]
    anim = {"states": states}
    if style == "bools":
        anim["parameters"] = {"is_door_open": False, "is_door_close": False}
        anim["transitions"] = [{"to": "open", "parameter": "is_door_open"}, {"to": "close", "parameter": "is_door_close"}]
    elif style == "openclose":
        anim["parameters"] = {"open": False, "close": False}
        anim["transitions"] = [{"to": "open", "parameter": "open"}, {"to": "close", "parameter": "close"}]
    collider, leaf = door_leaf(colour)
    return {"comment": f"A door hinged at its position; the leaf runs along +X. Animator style: {style}.",
            "collider": collider, "animator": anim, "children": [leaf]}


def gate_template():
    w = GATE_HALF - 0.03
    leaves = []
    for side, x, yaw in (("lhs", -GATE_HALF, 0), ("rhs", GATE_HALF, 180)):
        bars = [part(f"bar{k}", [0.15 + k * (w - 0.3) / 5 - w / 2, 0, 0], "box", [0.05, 1.5, 0.05], C["gate"]) for k in range(6)]
        leaves.append({"name": side, "position": [x, 0, 0], "rotation": [0, yaw, 0],
                       "collider": {"kinematic": True, "size": r([w, 1.5, 0.06]), "center": r([w / 2, 0.85, 0])},
                       "children": [{"name": "leaf", "position": r([w / 2, 0.85, 0]), "shape": shape("box", [w, 0.1, 0.06], C["gate"]),
                                     "collider": False,
                                     "children": bars + [part("rail_low", [0, -0.6, 0], "box", [w, 0.08, 0.06], C["gate"]),
                                                         part("rail_top", [0, 0.7, 0], "box", [w, 0.08, 0.06], C["gate"])]}]})
    states = []
    for side, turn in (("lhs", -90), ("rhs", 90)):
        layer = 0 if side == "lhs" else 1
        states.append({"name": f"{side}open", "layer": layer, "target": f"./{side}",
                       "keys": [{"t": 0}, {"t": 1.0, "rotation": [0, turn, 0]}]})
        states.append({"name": f"{side}close", "layer": layer, "target": f"./{side}",
                       "keys": [{"t": 0, "rotation": [0, turn, 0]}, {"t": 1.0}]})
    return {"comment": "The double main gate: two leaves swinging into the lawn, one per animator layer.",
            "animator": {"states": states}, "children": leaves}


def templates():
    t = {}
    t["wall"] = {"shape": {"kind": "box", "colour": C["int_wall"]}}
    t["ext_wall"] = {"shape": {"kind": "box", "colour": C["ext_wall"]}}
    t["int_wall"] = {"shape": {"kind": "box", "colour": C["int_wall"]}}
    t["slab"] = {"shape": {"kind": "box", "colour": C["slab"]}}
    t["window"] = {"shape": {"kind": "box", "colour": C["window"]}, "collider": False}
    t["step"] = {"shape": {"kind": "box", "colour": C["stairs"]}}
    t["rail"] = {"shape": {"kind": "box", "colour": C["rail"]}}
    t["glass_rail"] = {"comment": "A glass balustrade; the collider is the panel's.", "shape": {"kind": "box", "colour": C["glass"]}}
    t["trim"] = {"shape": {"kind": "box", "colour": C["trim"]}, "collider": False}
    t["ceiling"] = {"shape": {"kind": "box", "colour": C["ceiling"]}, "collider": False}
    t["fence"] = {"shape": {"kind": "box", "colour": C["fence"]}}
    t["hedge"] = {"shape": {"kind": "box", "colour": C["hedge"]}}
    t["door_bools"] = door_template("bools", C["door"])
    t["door_bools_main"] = door_template("bools", C["main_door"])
    t["door_bools_top"] = door_template("bools", C["top_door"])
    t["door_play"] = door_template("play", C["door"])
    t["door_openclose"] = door_template("openclose", C["door"])
    t["main_gate"] = gate_template()
    t["door_zone"] = {"comment": "A door's zone: the trigger the player walks into to use the door, both sides of the doorway.",
                      "collider": {"trigger": True, "center": [0, 1.1, 0]}}
    t["ceiling_lamp"] = {"light": {"kind": "point", "colour": [1, 0.92, 0.78], "intensity": 0.55, "range": 7, "mains": True},
                         "children": [part("bulb", [0, 0.05, 0], "sphere", [0.22, 0.22, 0.22], [1, 0.97, 0.85])]}
    wood, dark = [0.5, 0.32, 0.18], [0.32, 0.2, 0.12]
    t["dining_table"] = furniture([1.6, 0.78, 0.9], [part("table_top", [0, 0.75, 0], "box", [1.6, 0.06, 0.9], wood)] +
                                  [part(f"leg{i}", [sx * 0.72, 0.36, sz * 0.37], "box", [0.07, 0.72, 0.07], dark)
                                   for i, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)])])
    t["coffee_table"] = furniture([1.1, 0.45, 0.6], [part("table_top", [0, 0.42, 0], "box", [1.1, 0.06, 0.6], [0.42, 0.27, 0.16])] +
                                  [part(f"leg{i}", [sx * 0.48, 0.2, sz * 0.24], "box", [0.06, 0.4, 0.06], dark)
                                   for i, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)])])
    t["side_table"] = furniture([0.5, 0.6, 0.5], [part("body", [0, 0.3, 0], "box", [0.5, 0.6, 0.5], [0.55, 0.4, 0.26]),
                                                  part("drawer", [0, 0.42, 0.252], "box", [0.4, 0.14, 0.01], [0.4, 0.28, 0.17])])
    chair = [0.3, 0.5, 0.36]
    t["chair"] = furniture([0.46, 0.95, 0.46], [part("seat", [0, 0.45, 0], "box", [0.46, 0.06, 0.46], chair),
                                                part("back", [0, 0.72, -0.21], "box", [0.46, 0.5, 0.05], chair)] +
                           [part(f"leg{i}", [sx * 0.2, 0.21, sz * 0.2], "box", [0.04, 0.42, 0.04], dark)
                            for i, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)])])
    red = [0.78, 0.2, 0.24]
    t["sofa"] = furniture([2.2, 0.9, 0.9], [part("seat", [0, 0.25, 0.05], "box", [2.0, 0.5, 0.8], red),
                                            part("back", [0, 0.6, -0.35], "box", [2.2, 0.6, 0.2], [0.7, 0.16, 0.2]),
                                            part("arm_l", [-1.0, 0.4, 0.05], "box", [0.2, 0.8, 0.8], [0.7, 0.16, 0.2]),
                                            part("arm_r", [1.0, 0.4, 0.05], "box", [0.2, 0.8, 0.8], [0.7, 0.16, 0.2]),
                                            part("cushion_l", [-0.5, 0.55, 0.05], "box", [0.9, 0.1, 0.7], [0.86, 0.3, 0.32]),
                                            part("cushion_r", [0.5, 0.55, 0.05], "box", [0.9, 0.1, 0.7], [0.86, 0.3, 0.32])])
    t["armchair"] = furniture([1.0, 0.9, 0.9], [part("seat", [0, 0.25, 0.05], "box", [0.8, 0.5, 0.8], [0.3, 0.45, 0.7]),
                                                part("back", [0, 0.6, -0.35], "box", [1.0, 0.6, 0.2], [0.25, 0.38, 0.62]),
                                                part("arm_l", [-0.45, 0.4, 0.05], "box", [0.1, 0.8, 0.8], [0.25, 0.38, 0.62]),
                                                part("arm_r", [0.45, 0.4, 0.05], "box", [0.1, 0.8, 0.8], [0.25, 0.38, 0.62])])
    t["bed"] = furniture([1.6, 0.65, 2.1], [part("frame", [0, 0.2, 0], "box", [1.6, 0.4, 2.1], [0.45, 0.3, 0.2]),
                                            part("head", [0, 0.55, -1.02], "box", [1.6, 1.1, 0.06], [0.4, 0.26, 0.16]),
                                            part("mattress", [0, 0.48, 0.02], "box", [1.5, 0.16, 2.0], [0.96, 0.96, 0.98]),
                                            part("blanket", [0, 0.575, 0.35], "box", [1.52, 0.05, 1.3], [0.35, 0.45, 0.82]),
                                            part("pillow_l", [-0.38, 0.6, -0.75], "box", [0.6, 0.1, 0.35], [1, 1, 1]),
                                            part("pillow_r", [0.38, 0.6, -0.75], "box", [0.6, 0.1, 0.35], [1, 1, 1])],
                          comment="Headboard toward local -Z.")
    t["tv_stand"] = furniture([1.6, 1.35, 0.45], [part("stand", [0, 0.25, 0], "box", [1.6, 0.5, 0.45], [0.3, 0.3, 0.32]),
                                                 part("screen_frame", [0, 0.95, -0.05], "box", [1.3, 0.78, 0.06], [0.08, 0.08, 0.09]),
                                                 part("screen", [0, 0.95, -0.018], "box", [1.2, 0.68, 0.01], [0.12, 0.16, 0.3])],
                          comment="The screen faces local +Z.")
    t["tv_small"] = furniture([1.2, 1.1, 0.4], [part("stand", [0, 0.25, 0], "box", [1.2, 0.5, 0.4], [0.35, 0.25, 0.18]),
                                               part("screen", [0, 0.8, 0], "box", [0.9, 0.55, 0.05], [0.08, 0.08, 0.1])])
    t["computer_desk"] = furniture([1.2, 1.2, 0.6], [part("table_top", [0, 0.73, 0], "box", [1.2, 0.05, 0.6], [0.62, 0.46, 0.3]),
                                                    part("side_l", [-0.57, 0.36, 0], "box", [0.05, 0.72, 0.58], [0.5, 0.36, 0.24]),
                                                    part("side_r", [0.57, 0.36, 0], "box", [0.05, 0.72, 0.58], [0.5, 0.36, 0.24]),
                                                    part("monitor", [0, 1.0, -0.15], "box", [0.6, 0.4, 0.04], [0.1, 0.1, 0.12]),
                                                    part("display", [0, 1.0, -0.128], "box", [0.54, 0.34, 0.005], [0.3, 0.6, 0.85]),
                                                    part("keyboard", [0, 0.765, 0.1], "box", [0.45, 0.02, 0.15], [0.85, 0.85, 0.85]),
                                                    part("tower", [0.42, 0.98, -0.1], "box", [0.18, 0.45, 0.4], [0.2, 0.2, 0.22])],
                          comment="The monitor faces local +Z.")
    white = [0.97, 0.97, 0.97]
    t["bath_tub"] = furniture([0.9, 0.6, 1.8], [part("outer_l", [-0.4, 0.3, 0], "box", [0.1, 0.6, 1.8], white),
                                                part("outer_r", [0.4, 0.3, 0], "box", [0.1, 0.6, 1.8], white),
                                                part("outer_f", [0, 0.3, 0.85], "box", [0.7, 0.6, 0.1], white),
                                                part("outer_b", [0, 0.3, -0.85], "box", [0.7, 0.6, 0.1], white),
                                                part("bottom", [0, 0.05, 0], "box", [0.7, 0.1, 1.6], white),
                                                part("water", [0, 0.4, 0], "box", [0.7, 0.02, 1.6], [0.55, 0.78, 0.95]),
                                                part("tap", [0, 0.7, -0.8], "cylinder", [0.05, 0.2, 0.05], [0.7, 0.7, 0.75])])
    t["painting"] = {"comment": "Hangs on a wall: origin at its centre, the picture faces local +Z.",
                     "shape": shape("box", [1.2, 0.85, 0.05], [0.8, 0.64, 0.2]),
                     "children": [part("canvas", [0, 0, 0.026], "box", [1.06, 0.71, 0.005], [0.32, 0.56, 0.82]),
                                  part("hill", [0.1, -0.15, 0.03], "box", [0.8, 0.3, 0.005], [0.3, 0.6, 0.3]),
                                  part("sun_dot", [-0.3, 0.18, 0.03], "sphere", [0.14, 0.14, 0.005], [0.98, 0.85, 0.25])]}
    books = [[0.8, 0.2, 0.2], [0.2, 0.4, 0.8], [0.2, 0.65, 0.3], [0.9, 0.75, 0.2], [0.55, 0.3, 0.6]]
    shelf_parts = [part("back", [0, 0.9, -0.16], "box", [1.4, 1.8, 0.03], [0.36, 0.22, 0.1]),
                   part("side_l", [-0.68, 0.9, 0], "box", [0.04, 1.8, 0.35], [0.4, 0.25, 0.12]),
                   part("side_r", [0.68, 0.9, 0], "box", [0.04, 1.8, 0.35], [0.4, 0.25, 0.12])]
    for k in range(4):
        y = 0.05 + 0.45 * k
        shelf_parts.append(part(f"board{k}", [0, y, 0], "box", [1.36, 0.03, 0.33], [0.45, 0.28, 0.14]))
        if k < 3:
            for b in range(5):
                shelf_parts.append(part(f"book{k}_{b}", [-0.5 + b * 0.22 + (k % 2) * 0.05, y + 0.16, 0.0], "box",
                                        [0.12, 0.28 - 0.02 * ((b + k) % 3), 0.24], books[(b + k) % 5]))
    t["shelf"] = furniture([1.4, 1.8, 0.36], shelf_parts, comment="A book shelf against a wall; open to local +Z.")
    t["shelf_low"] = furniture([1.4, 0.9, 0.36], [part("body", [0, 0.45, 0], "box", [1.4, 0.9, 0.36], [0.45, 0.3, 0.16]),
                                                  part("books", [-0.3, 0.95, 0], "box", [0.5, 0.1, 0.25], [0.2, 0.4, 0.8])])
    t["fuse_box"] = {"comment": "On a wall: origin at its centre, the lid faces local +Z.",
                     "shape": shape("box", [0.5, 0.65, 0.18], [0.6, 0.62, 0.66]),
                     "children": [part("lid", [0, 0, 0.092], "box", [0.44, 0.58, 0.01], [0.72, 0.74, 0.78]),
                                  part("warning", [0, 0.18, 0.1], "box", [0.16, 0.12, 0.005], [0.95, 0.8, 0.1]),
                                  part("cable", [0, -0.55, 0], "box", [0.05, 0.5, 0.05], [0.15, 0.15, 0.15])]}
    cup = [0.5, 0.38, 0.25]
    cup_door = [0.6, 0.44, 0.28]
    almari = []
    for side, x, yaw, turn in (("l_almari_door", -0.6, 0, 100), ("r_almari_door", 0.6, 180, -100)):
        almari.append({"name": side, "tag": side, "position": [x, 0.05, 0.32], "rotation": [0, yaw, 0],
                       "collider": {"kinematic": True, "size": [0.58, 1.9, 0.04], "center": [0.29, 0.95, 0]},
                       "animator": {"parameters": {"is_door_open": False, "is_door_close": False},
                                    "states": [{"name": "open", "keys": [{"t": 0}, {"t": 0.6, "rotation": [0, turn, 0]}]},
                                               {"name": "close", "keys": [{"t": 0, "rotation": [0, turn, 0]}, {"t": 0.6}]}],
                                    "transitions": [{"to": "open", "parameter": "is_door_open"},
                                                    {"to": "close", "parameter": "is_door_close"}]},
                       "children": [{"name": "panel", "position": [0.29, 0.95, 0.0],
                                     "shape": shape("box", [0.58, 1.9, 0.04], cup_door), "collider": False,
                                     "children": [part("handle", [0.22, 0, 0.03], "box", [0.03, 0.25, 0.03], C["knob"])]}]})
    t["cupboard"] = {"comment": "The cupboard (almari): a body open to local +Z and two hinged doors.",
                     "children": [{"name": "body", "collider": {"size": [1.2, 2.0, 0.6], "center": [0, 1.0, 0]},
                                   "children": [part("back", [0, 1.0, -0.28], "box", [1.2, 2.0, 0.04], cup),
                                                part("side_l", [-0.58, 1.0, 0], "box", [0.04, 2.0, 0.6], cup),
                                                part("side_r", [0.58, 1.0, 0], "box", [0.04, 2.0, 0.6], cup),
                                                part("table_top", [0, 1.98, 0], "box", [1.2, 0.04, 0.6], cup),
                                                part("bottom", [0, 0.02, 0], "box", [1.2, 0.04, 0.6], cup),
                                                part("inner_board", [0, 1.0, 0], "box", [1.12, 0.03, 0.55], cup)]}] + almari}
    t["wardrobe"] = furniture([1.4, 2.0, 0.6], [part("body", [0, 1.0, 0], "box", [1.4, 2.0, 0.6], [0.62, 0.5, 0.38]),
                                                part("split", [0, 1.0, 0.301], "box", [0.02, 1.9, 0.01], [0.35, 0.25, 0.18]),
                                                part("knob_l", [-0.08, 1.0, 0.31], "box", [0.03, 0.2, 0.03], C["knob"]),
                                                part("knob_r", [0.08, 1.0, 0.31], "box", [0.03, 0.2, 0.03], C["knob"])])
    t["dressing_table"] = furniture([1.0, 0.75, 0.45], [part("table_top", [0, 0.72, 0], "box", [1.0, 0.05, 0.45], [0.9, 0.85, 0.8]),
                                                       part("body", [0, 0.36, 0], "box", [0.9, 0.7, 0.4], [0.85, 0.78, 0.72])])
    t["mirror"] = {"shape": shape("box", [0.7, 1.0, 0.03], [0.78, 0.88, 0.95]), "collider": False}
    t["counter"] = furniture([3.0, 0.92, 0.6], [part("body", [0, 0.44, 0], "box", [3.0, 0.88, 0.6], [0.3, 0.42, 0.55]),
                                                part("worktop", [0, 0.9, 0], "box", [3.02, 0.04, 0.62], [0.85, 0.85, 0.82]),
                                                part("sink", [0.6, 0.92, 0], "box", [0.5, 0.01, 0.4], [0.7, 0.72, 0.75])])
    t["stove"] = furniture([0.6, 0.92, 0.6], [part("body", [0, 0.45, 0], "box", [0.6, 0.9, 0.6], [0.85, 0.85, 0.85]),
                                              part("hob", [0, 0.91, 0], "box", [0.56, 0.02, 0.56], [0.1, 0.1, 0.1])])
    t["fridge"] = furniture([0.7, 1.8, 0.7], [part("body", [0, 0.9, 0], "box", [0.7, 1.8, 0.7], [0.9, 0.92, 0.95]),
                                              part("handle", [0.28, 1.2, 0.36], "box", [0.03, 0.4, 0.03], [0.5, 0.5, 0.55])])
    t["toilet"] = furniture([0.45, 0.8, 0.7], [part("bowl", [0, 0.2, 0.08], "box", [0.4, 0.4, 0.5], white),
                                               part("tank", [0, 0.55, -0.25], "box", [0.45, 0.5, 0.2], white)])
    t["sink"] = furniture([0.6, 0.9, 0.45], [part("pedestal", [0, 0.4, 0], "box", [0.2, 0.8, 0.2], white),
                                             part("basin", [0, 0.83, 0], "box", [0.6, 0.14, 0.45], white)])
    t["shower"] = furniture([1.1, 2.1, 1.1], [part("tray", [0, 0.05, 0], "box", [1.1, 0.1, 1.1], white),
                                              part("glass", [0, 1.05, 0.53], "box", [1.1, 1.9, 0.02], [0.7, 0.85, 0.95, 0.5])])
    t["treadmill"] = furniture([0.8, 1.3, 1.8], [part("belt", [0, 0.12, 0], "box", [0.7, 0.2, 1.8], [0.15, 0.15, 0.15]),
                                                 part("console", [0, 1.2, -0.8], "box", [0.8, 0.2, 0.15], [0.3, 0.3, 0.35]),
                                                 part("post_l", [-0.35, 0.65, -0.8], "box", [0.05, 1.1, 0.05], [0.5, 0.5, 0.55]),
                                                 part("post_r", [0.35, 0.65, -0.8], "box", [0.05, 1.1, 0.05], [0.5, 0.5, 0.55])])
    t["bench_press"] = furniture([0.5, 1.1, 1.4], [part("bench", [0, 0.42, 0], "box", [0.35, 0.1, 1.3], [0.15, 0.15, 0.18]),
                                                   part("bar", [0, 1.05, -0.4], "cylinder", [0.04, 1.6, 0.04], [0.6, 0.6, 0.65], rot=[0, 0, 90]),
                                                   part("plate_l", [-0.75, 1.05, -0.4], "cylinder", [0.3, 0.05, 0.3], [0.1, 0.1, 0.1], rot=[0, 0, 90]),
                                                   part("plate_r", [0.75, 1.05, -0.4], "cylinder", [0.3, 0.05, 0.3], [0.1, 0.1, 0.1], rot=[0, 0, 90])])
    t["mat"] = {"shape": shape("box", [0.7, 0.01, 1.8], [0.6, 0.3, 0.65]), "collider": False}
    t["dumbbell_rack"] = furniture([1.0, 0.7, 0.4], [part("rack", [0, 0.35, 0], "box", [1.0, 0.7, 0.4], [0.2, 0.2, 0.22])] +
                                   [part(f"bell{k}", [-0.35 + 0.23 * k, 0.72, 0], "cylinder", [0.12, 0.25, 0.12], [0.45, 0.45, 0.5], rot=[0, 0, 90]) for k in range(4)])
    t["ac_unit"] = {"comment": "An air conditioner high on a wall, facing local +Z.",
                    "shape": shape("box", [0.9, 0.3, 0.22], [0.95, 0.95, 0.95]),
                    "children": [part("vent", [0, -0.1, 0.112], "box", [0.8, 0.05, 0.01], [0.6, 0.6, 0.6])]}
    t["rug"] = {"shape": shape("box", [3.0, 0.01, 2.0], [0.62, 0.22, 0.2]), "collider": False}
    t["plant"] = furniture([0.45, 1.2, 0.45], [part("pot", [0, 0.2, 0], "cylinder", [0.4, 0.4, 0.4], [0.7, 0.4, 0.25]),
                                               part("leaves", [0, 0.75, 0], "sphere", [0.6, 0.8, 0.6], [0.2, 0.55, 0.25])])
    t["crate"] = furniture([0.7, 0.7, 0.7], [part("box", [0, 0.35, 0], "box", [0.7, 0.7, 0.7], [0.7, 0.55, 0.35]),
                                             part("band", [0, 0.35, 0], "box", [0.72, 0.08, 0.72], [0.5, 0.38, 0.22])])
    t["crate_small"] = furniture([0.45, 0.45, 0.45], [part("box", [0, 0.225, 0], "box", [0.45, 0.45, 0.45], [0.75, 0.62, 0.4])])
    t["washing_machine"] = furniture([0.6, 0.85, 0.6], [part("body", [0, 0.425, 0], "box", [0.6, 0.85, 0.6], [0.93, 0.93, 0.95]),
                                                        part("door", [0, 0.45, 0.301], "cylinder", [0.38, 0.02, 0.38], [0.4, 0.5, 0.6], rot=[90, 0, 0])])
    t["tree"] = {"comment": "A tree: trunk with a box collider, crown without.",
                 "collider": {"size": [0.4, 2.0, 0.4], "center": [0, 1.0, 0]},
                 "children": [part("trunk", [0, 1.0, 0], "cylinder", [0.35, 2.0, 0.35], C["trunk"]),
                              part("crown", [0, 2.8, 0], "sphere", [2.4, 2.2, 2.4], C["crown"])]}
    t["flower_bed"] = {"collider": {"size": [3.0, 0.3, 1.6], "center": [0, 0.15, 0]},
                       "children": [part("soil", [0, 0.15, 0], "box", [3.0, 0.3, 1.6], C["soil"])] +
                       [part(f"flower{k}", [-1.2 + 0.48 * k, 0.42, 0.3 * (-1) ** k], "sphere", [0.3, 0.3, 0.3],
                             C["flower_r"] if k % 2 else C["flower_y"]) for k in range(6)]}
    t["garden_bench"] = furniture([1.6, 0.85, 0.6], [part("seat", [0, 0.45, 0], "box", [1.6, 0.06, 0.5], [0.55, 0.35, 0.2]),
                                                     part("back", [0, 0.7, -0.25], "box", [1.6, 0.4, 0.05], [0.55, 0.35, 0.2]),
                                                     part("leg_l", [-0.7, 0.22, 0], "box", [0.06, 0.44, 0.5], [0.2, 0.2, 0.2]),
                                                     part("leg_r", [0.7, 0.22, 0], "box", [0.06, 0.44, 0.5], [0.2, 0.2, 0.2])])
    return dress_templates(t)


# --- output --------------------------------------------------------------------------------

def scene_doc():
    return {"comment": "The teacher's house: lawn, garden, three floors, stairs, doors with their zones, the player. "
                       "Generated by tools/scenes/make_house.py (edit it there); layout in docs/house.md.",
            "template_files": ["templates/house.json"],
            "objects": house()}


def template_doc():
    return {"comment": "Templates of the house: walls, doors with their animators, door zones, furniture. "
                       "Generated by tools/scenes/make_house.py.",
            "templates": templates()}


def names_in(v, out):
    if isinstance(v, dict):
        if isinstance(v.get("name"), str):
            out.append(v["name"])
        for k, x in v.items():
            if k in ("children", "objects"):
                names_in(x, out)
            elif isinstance(x, dict):
                names_in(x, out)
    elif isinstance(v, list):
        for x in v:
            names_in(x, out)


def check_names(objects, temps):
    """Names that scripts and other files use must be unique in the scene: every name placed in
    the house file (rooms, doors, zones, furniture) against every other name, template parts too."""
    placed = []
    names_in(objects, placed)
    parts = []
    for t in temps.values():
        names_in(t.get("children", []), parts)
    seen, clash = set(), set()
    for n in placed:
        if n in seen:
            clash.add(n)
        seen.add(n)
    generic = {"floor_cover", "lamp", "walls", "leaf", "bulb"}
    clash |= {n for n in placed if n in parts}
    clash = {n for n in clash if n not in generic and not n.startswith(("front_", "back_", "west_", "east_", "inner_", "cross_", "step", "post"))}
    if clash:
        raise SystemExit("names used twice: " + ", ".join(sorted(clash)))


def main():
    check_names(house(), templates())
    return write_or_check({SCENES / "sample" / "house.json": dump(scene_doc()),
                           SCENES / "templates" / "house.json": dump(template_doc())})


if __name__ == "__main__":
    sys.exit(main())
