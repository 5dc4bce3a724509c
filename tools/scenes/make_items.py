#!/usr/bin/env python3
"""Writes scenes/sample/items.json: the interaction part of the gameplay scene.

Every item of the 28 levels, placed in the house where its objective texts send the player
(docs/house.md gives the rooms and furniture), as children of the level roots made by the level
file (so a level's items exist only while its root is shown); the hand, the in-hand items and
the look-at ray on the player's camera; DoorControl on the player; the action button, the centre
image, the keypad panel and the code screen on the in-play controls; the interaction sounds;
and the wiring of the level controller's items.

    tools/scenes/make_items.py           # write the file
    tools/scenes/make_items.py --check   # exit 1 when the file is not up to date
"""
import sys

from scenefile import SCENES, dump, level_root, obj as scene_obj, v, write_or_check

OUT = SCENES / "sample" / "items.json"

CODE = "0427"  # the digital lock's code, as the computer shows it; the keypad compares numerically

G, F, T = 0.15, 3.15, 6.15  # walking surfaces: ground, first, top floor

# --- colours -------------------------------------------------------------------------------
RED, GREEN, BLUE, YELLOW = [0.85, 0.15, 0.12], [0.2, 0.7, 0.3], [0.2, 0.4, 0.85], [0.95, 0.8, 0.15]
WHITE, GREY, DARK, BROWN = [0.95, 0.95, 0.95], [0.55, 0.56, 0.6], [0.12, 0.12, 0.14], [0.45, 0.3, 0.16]
PINK, ORANGE, PURPLE, SKIN = [0.95, 0.5, 0.7], [0.95, 0.5, 0.1], [0.55, 0.3, 0.65], [0.93, 0.75, 0.6]


# --- animations ----------------------------------------------------------------------------
# Switched off until a step switches them on; each plays once from its start.
def clip(name, *keys):
    return {"enabled": False, "entry": [name], "states": [{"name": name, "keys": list(keys)}]}


def key(t, position=None, rotation=None, scale=None):
    k = {"t": t}
    if position: k["position"] = v(*position)
    if rotation: k["rotation"] = v(*rotation)
    if scale: k["scale"] = v(*scale)
    return k


PICK = clip("pick", key(0), key(0.8, position=(0, 0.35, 0), scale=(0.2, 0.2, 0.2)))  # lifted into the hand
FALL = clip("fall", key(0), key(0.8, position=(0, -0.7, 0.15), rotation=(0, 0, 70)))  # a broken lock drops
SPIN = clip("spin", key(0), key(0.6, position=(0, 0.8, 0), scale=(0.05, 0.05, 0.05)))


def obj(name, pos, size, colour, tag=None, active=True, solid=True, anim=None, kind="box", children=None, rot=None):
    """A small item: a shape, and (solid) a kinematic box collider the look-at ray hits.

    Kinematic, so the navigation mesh leaves it out and it may move with its animation."""
    o = {"name": name}
    if tag: o["tag"] = tag
    if not active: o["active"] = False
    o["position"] = v(*pos)
    if rot: o["rotation"] = v(*rot)
    o["shape"] = {"kind": kind, "size": v(*size), "colour": colour}
    o["collider"] = {"shape": "box", "size": v(*size), "kinematic": True} if solid else False
    if anim: o["animator"] = anim
    if children: o["children"] = children
    return o


def target(name, pos, size, tag, active=True, colour=None, children=None, anim=None):
    """A placing target: where an item is put; seen by the ray, drawn faintly (or not at all)."""
    o = {"name": name, "tag": tag}
    if not active: o["active"] = False
    o["position"] = v(*pos)
    if colour: o["shape"] = {"kind": "box", "size": v(*size), "colour": colour}
    o["collider"] = {"size": v(*size), "kinematic": True}
    if anim: o["animator"] = anim
    if children: o["children"] = children
    return o


def visual(name, pos, size, colour, active=False, kind="box", particles=None):
    return scene_obj(name, pos, active=active, shape={"kind": kind, "size": v(*size), "colour": colour}, collider=False,
                     particles={"colour": particles} if particles else None)


# --- the levels' items ---------------------------------------------------------------------
# By level root (world coordinates: the level roots sit at the origin).

LEVELS = {}

# 1: the trap from the sofa room's low cupboard, under the newspaper on the sofa room's table.
LEVELS[1] = [
    obj("mouse_trap", (-7.3, 1.08, -0.45), (0.3, 0.06, 0.16), BROWN, tag="mouse_trap", anim=PICK),
    obj("news_paper", (-7, G + 0.47, -3.3), (0.45, 0.03, 0.32), WHITE, tag="newspaper",
        anim=clip("fold", key(0), key(0.6, position=(0, 0.03, 0), rotation=(0, 25, 0)))),
    visual("l1_Star1", (-7.3, 1.55, -0.45), (0.25, 0.25, 0.25), YELLOW, active=True, kind="sphere"),
    visual("l1_Star2", (-7, 1.1, -3.3), (0.25, 0.25, 0.25), YELLOW, kind="sphere"),
]
# 2: salt from the first floor hall's table, into the food bowl on the kitchen table.
LEVELS[2] = [
    obj("saltTrah", (3.4, F + 0.67, -9.6), (0.08, 0.14, 0.08), WHITE, tag="pickSalt", kind="cylinder", anim=PICK),
    obj("l2_BowlonTable", (7, 1.0, -3.4), (0.3, 0.12, 0.3), ORANGE, tag="bowldetect", active=False, kind="cylinder"),
    visual("salt_drop_in_bowl", (7, 1.25, -3.4), (0.06, 0.35, 0.06), WHITE, particles=[1, 1, 1, 1]),
]
# 3: the hammer on the lawn, the television in the first floor TV room.
LEVELS[3] = [
    obj("hammer_on_ground", (-3, 0.04, 8), (0.35, 0.06, 0.12), GREY, tag="hammer", anim=PICK),
    obj("simple_screen", (7, F + 0.95, -5.25), (1.2, 0.68, 0.03), [0.15, 0.3, 0.6], tag="tele"),
    visual("break_screen", (7, F + 0.95, -5.25), (1.2, 0.68, 0.03), [0.3, 0.3, 0.32]),
]
# 4: the hammer on the lawn, the lock on the main door (struck from its zone or door 2's), the
# dress on the sofa room's sofa.
LEVELS[4] = [
    obj("M2hammer_on_ground", (3, 0.04, 8), (0.35, 0.06, 0.12), GREY, tag="hammer", anim=PICK),
    visual("doorLock", (-0.4, G + 1.0, 0.1), (0.16, 0.22, 0.08), YELLOW, active=False) | {"animator": FALL},
    # draped over the front of the seat (the sofa's collider is its whole box)
    {"name": "dress", "tag": "dress", "position": v(-7, G + 0.55, -4.72),
     "collider": {"size": v(0.7, 0.6, 0.05), "kinematic": True},
     "children": [visual("dress_anim", (0, 0, 0), (0.7, 0.6, 0.04), PINK, active=True) | {"animator": PICK}]},
]
# 5: the chilli bottle on the kitchen counter, the pizza on the first floor TV room's table (it
# waits on the kitchen counter until the player is released).
LEVELS[5] = [
    obj("M2Chillibottle", (7.9, G + 1.0, -0.45), (0.08, 0.2, 0.08), RED, tag="chilli", kind="cylinder", anim=PICK),
    visual("pizza_on_shelf", (6.3, G + 0.94, -0.45), (0.35, 0.03, 0.35), ORANGE, active=True, kind="cylinder"),
    obj("pizza_on_table", (7, F + 0.47, -3.7), (0.4, 0.04, 0.4), ORANGE, tag="pizza", active=False, kind="cylinder"),
    visual("M2_mixchiliBottle", (7, F + 0.75, -3.7), (0.08, 0.2, 0.08), RED, kind="cylinder", particles=[1, 0.2, 0.1, 1]),
]
# 6: the oil bottle on the first floor dressing table, poured before the teacher's bedroom door
# (door 7), where the marker waits.
LEVELS[6] = [
    obj("M2oilbottle", (-9.55, F + 0.86, -3.2), (0.1, 0.22, 0.1), YELLOW, tag="oilbottle", kind="cylinder", anim=PICK),
    visual("M2_dropoilbottle", (-2.1, F + 0.4, -11), (0.1, 0.22, 0.1), YELLOW, kind="cylinder", particles=[0.9, 0.8, 0.2, 1]),
]
# 7: the pin on the lounge sofa, onto the first floor bed, then the pillow from the bedroom floor
# onto the pin.
BED_SPOT = (-8.5, F + 0.69, -9.3)  # just above the bed's collider (0.65)
LEVELS[7] = [
    obj("pin_on_sofa", (0.4, G + 0.55, -3.07), (0.12, 0.04, 0.04), GREY, tag="pin", anim=PICK),
    target("pinPlacedDetect", BED_SPOT, (0.5, 0.08, 0.5), "pinPlaced", active=False, colour=[1, 1, 0.4, 0.4]),
    visual("pinPlaced", BED_SPOT, (0.12, 0.04, 0.04), GREY),
    obj("pillo_on_ground", (-6, F + 0.08, -12.6), (0.6, 0.14, 0.4), WHITE, tag="pillow", active=False, anim=PICK),
    target("pillowPlacedDetect", BED_SPOT, (0.6, 0.1, 0.5), "pillowPlaced", active=False, colour=[1, 1, 0.4, 0.4]),
    visual("pilloPlaced", BED_SPOT, (0.6, 0.14, 0.4), WHITE),
]


def cupboard():
    """Level 8's cupboard in the top floor spare room, against its north wall, opening to -Z: a
    hollow body (so the cat inside is seen once the doors open), two doors and the lock."""
    body_c = [0.42, 0.3, 0.2]
    def panel(name, pos, size):
        return {"name": name, "position": v(*pos), "shape": {"kind": "box", "size": v(*size), "colour": body_c},
                "collider": {"size": v(*size), "kinematic": True}}
    def door(name, hinge_x, rest_yaw, open_yaw):
        # hinged at its outer edge, the leaf toward the middle; it swings out toward -Z. The two
        # leaves meet in the middle and their colliders overlap there: no seam the look-at ray
        # could reach the cat through while the cupboard is shut.
        return {"name": name, "position": v(hinge_x, 0.05, -0.32), "rotation": v(0, rest_yaw, 0),
                "collider": {"kinematic": True, "size": [0.62, 1.9, 0.04], "center": [0.31, 0.95, 0]},
                "animator": {"parameters": {"is_door_open": False, "is_door_close": False},
                             "states": [{"name": "open", "keys": [{"t": 0}, {"t": 0.6, "rotation": [0, open_yaw, 0]}]},
                                        {"name": "close", "keys": [{"t": 0, "rotation": [0, open_yaw, 0]}, {"t": 0.6}]}],
                             "transitions": [{"to": "open", "parameter": "is_door_open"},
                                             {"to": "close", "parameter": "is_door_close"}]},
                "children": [{"name": "panel", "position": [0.3, 0.95, 0],
                              "shape": {"kind": "box", "size": [0.6, 1.9, 0.04], "colour": [0.55, 0.4, 0.26]},
                              "collider": False}]}
    return {"name": "m3l2cupboard", "position": v(6.5, T, -5.4), "children": [
        panel("back", (0, 1, 0.28), (1.2, 2, 0.04)),
        panel("side_l", (-0.58, 1, 0), (0.04, 2, 0.6)),
        panel("side_r", (0.58, 1, 0), (0.04, 2, 0.6)),
        panel("top", (0, 1.98, 0), (1.2, 0.04, 0.6)),
        panel("bottom", (0, 0.02, 0), (1.2, 0.04, 0.6)),
        panel("shelf", (0, 0.7, 0), (1.12, 0.03, 0.55)),
        door("m3l2leftDoor", -0.6, 0, -100),
        door("m3l2rightDoor", 0.6, 180, 100),
        obj("m3l2lock", (0, 1.1, -0.38), (0.16, 0.2, 0.08), YELLOW, tag="m3l2lock", anim=FALL),
        obj("cat_in_cupBoard", (0, 0.87, 0), (0.3, 0.3, 0.22), ORANGE, tag="m3l2cat", anim=PICK),
    ]}


# 8: the hammer in the sport room, the locked cupboard on the top floor, the cat inside. The
# hammer lies by the door, in a corner her round does not look into: where she turns round by the
# mat, nobody could take it unseen.
LEVELS[8] = [
    obj("m3l2Hammer_onGround", (4.9, G + 0.04, -6.4), (0.35, 0.06, 0.12), GREY, tag="m3l3hammer", anim=PICK),
    cupboard(),
]
# 9: the sparkler on the sofa room's sofa, onto the cake on the kitchen table.
LEVELS[9] = [
    obj("m3l3SparkleOnSofa", (-6.6, G + 0.5, -4.73), (0.05, 0.3, 0.05), YELLOW, tag="m3l3sparkle", kind="cylinder", anim=PICK),
    visual("m3l3SparkleOnCake", (7, G + 1.13, -3.4), (0.05, 0.3, 0.05), YELLOW, kind="cylinder", particles=[1, 0.9, 0.3, 1]),
]
# 10: the gloves on the lounge side table, the spider on the top floor hall, onto the lounge's
# coffee table, then the book from the same table onto the spider.
LEVELS[10] = [
    obj("m3l4GlovesonTable", (3.3, G + 0.64, -5), (0.25, 0.06, 0.18), GREEN, tag="m3l4gloves", anim=PICK),
    obj("m3l4SpiderOnFloar", (1.5, T + 0.04, -4), (0.18, 0.06, 0.18), DARK, tag="m3l4spider", anim=PICK),
    target("m3l4BookPlace", (-0.25, G + 0.5, -5), (0.35, 0.08, 0.35), "m3l4bookplace", active=False,
           colour=[1, 1, 0.4, 0.4]),
    visual("m3l4SpiderOnTable", (-0.25, G + 0.48, -5), (0.18, 0.06, 0.18), DARK),
    obj("m3l4BookonTable", (0.3, G + 0.48, -5), (0.3, 0.05, 0.22), BLUE, tag="m3l4book",
        anim=clip("drop", key(0), key(0.5, position=(-0.3, 0.2, 0)), key(0.8, position=(-0.55, 0.04, 0)))),
]
# 11: the mobile on the sofa room's table.
LEVELS[11] = [
    obj("l11_mobileonTable", (-6.8, G + 0.46, -3.3), (0.08, 0.02, 0.15), DARK, tag="mobilePick", active=False, anim=PICK),
]
# 12: the chalk on the first floor bedroom's bed table, into the study's shelf on the top floor.
LEVELS[12] = [
    obj("l12_chalkonTable", (-9.55, F + 0.63, -7.4), (0.1, 0.03, 0.03), WHITE, tag="chalk", active=False, anim=PICK),
    target("l12_chalkPlacement", (-7, T + 1.05, -6.38), (0.5, 0.2, 0.04), "chalkPlace", colour=[1, 1, 0.4, 0.35]),
    visual("l12_chalk_in_almirah", (-7, T + 0.985, -6.55), (0.1, 0.03, 0.03), WHITE),
]
# 13: the purse on the lounge's coffee table.
LEVELS[13] = [
    obj("l13_PurseonTable", (0.2, G + 0.52, -5), (0.25, 0.14, 0.1), PURPLE, tag="Purse", active=False, anim=PICK),
]
# 14: the USB stick on the kitchen table, into the laptop on the first floor bedroom's bed table.
LAPTOP = (-9.55, F + 0.6, -11.6)
LEVELS[14] = [
    obj("l14_UsbOnTable", (6.6, G + 0.8, -3.4), (0.08, 0.02, 0.03), BLUE, tag="usb", active=False, anim=PICK),
    visual("laptop_base", (LAPTOP[0], LAPTOP[1] + 0.01, LAPTOP[2]), (0.25, 0.02, 0.35), DARK, active=True),
    visual("laptop_screen", (LAPTOP[0] - 0.12, LAPTOP[1] + 0.13, LAPTOP[2]), (0.02, 0.22, 0.35), [0.3, 0.6, 0.85], active=True),
    target("usbplace", (LAPTOP[0], LAPTOP[1] + 0.12, LAPTOP[2]), (0.3, 0.24, 0.38), "usbPlace", active=False),
    visual("l14_usbPlacement", (LAPTOP[0] + 0.02, LAPTOP[1] + 0.02, LAPTOP[2] + 0.19), (0.03, 0.02, 0.06), BLUE),
    visual("pchacked", (LAPTOP[0] - 0.105, LAPTOP[1] + 0.13, LAPTOP[2]), (0.005, 0.2, 0.32), [0.1, 0.8, 0.2]),
]
# 15: the make-up on the ground floor bedroom's dressing table, into the first floor bath tub.
LEVELS[15] = [
    obj("makeupontable", (-5, G + 0.8, -13.5), (0.2, 0.1, 0.12), PINK, tag="makeup", active=False, anim=PICK),
    target("makeupplace", (8.9, F + 0.63, -12.6), (1.6, 0.04, 0.7), "makeupplace", colour=[1, 1, 0.4, 0.25]),
    visual("makeupinbathtub", (8.9, F + 0.45, -12.6), (0.2, 0.1, 0.12), PINK),
]
# 16: the remote on the ground floor bedroom's bed table, at the air conditioner in the first
# floor bedroom.
AC = (-9.62, F + 2.2, -9.5)
LEVELS[16] = [
    obj("remoteontable", (-9.55, G + 0.63, -7.9), (0.06, 0.03, 0.16), WHITE, tag="ACremote", active=False, anim=PICK),
    target("remoteplace", AC, (0.3, 0.4, 1.0), "ACplace", active=False),
    visual("poweroff", (AC[0], AC[1] - 0.22, AC[2]), (0.02, 0.04, 0.6), RED),
]
# 17: the ketchup on the kitchen counter, onto the painting in the first floor hall.
LEVELS[17] = [
    obj("ketchupontable", (8.2, G + 1.02, -0.45), (0.07, 0.2, 0.07), RED, tag="ketchup", active=False, kind="cylinder", anim=PICK),
    target("ketchupplace", (3.85, F + 1.5, -6.4), (0.04, 0.8, 1.1), "ketchupplace", active=False),
    visual("ketchuponscenery", (3.6, F + 1.5, -6.4), (0.07, 0.2, 0.07), RED, kind="cylinder", particles=[0.9, 0.1, 0.1, 1]),
    visual("ketchpmarks", (3.87, F + 1.5, -6.4), (0.01, 0.5, 0.7), [0.8, 0.05, 0.05]),
]
# 18: the saw on the top floor spare room's crate, through the teacher's kitchen chair.
LEVELS[18] = [
    obj("sawontable", (5, T + 0.73, -9.4), (0.45, 0.05, 0.14), GREY, tag="saw", active=False, anim=PICK),
    target("sawplace", (7, G + 0.5, -4.5), (0.56, 1.0, 0.56), "saw chair",
           anim=clip("cut", key(0), key(0.8, position=(0, -0.15, 0), rotation=(12, 0, 0)))),
    visual("chairparticles", (7, G + 1.1, -4.5), (0.2, 0.2, 0.2), YELLOW, active=True, kind="sphere", particles=[1, 0.9, 0.3, 1]),
    visual("sawonchair", (7, G + 0.56, -4.5), (0.45, 0.05, 0.14), GREY),
]
# 19: the necklace on the ground floor bedroom's dressing table.
LEVELS[19] = [
    obj("l19_necklaceonTable", (-4.8, G + 0.77, -13.5), (0.16, 0.03, 0.12), YELLOW, tag="necklace", active=False, anim=PICK),
]
# 20: the garbage bag on the lawn, onto the ground floor bedroom's bed.
LEVELS[20] = [
    obj("bagontable", (-5, 0.2, 7), (0.4, 0.4, 0.4), DARK, tag="bag", active=False, kind="sphere", anim=PICK),
    target("bagplace", (-8.8, G + 0.7, -10), (0.8, 0.1, 0.8), "bagplace", colour=[1, 1, 0.4, 0.3]),
    visual("bagnearbed", (-8.2, G + 0.8, -10), (0.4, 0.4, 0.4), DARK, kind="sphere"),
    visual("bagonbed", (-8.8, G + 0.8, -10), (0.45, 0.3, 0.45), DARK, kind="sphere"),
]
# 21: the drill on the first floor hall's table, against the trap in the lounge.
LEVELS[21] = [
    obj("drillontable", (3.4, F + 0.7, -9.6), (0.25, 0.18, 0.08), ORANGE, tag="drill", anim=PICK),
    obj("trap", (2.5, G + 0.06, -8.5), (0.5, 0.12, 0.5), GREY, tag="trap", active=False),
    visual("drillneartrap", (2.5, G + 0.3, -8.5), (0.25, 0.18, 0.08), ORANGE, particles=[1, 0.8, 0.4, 1]),
]
# 22: the key on the kitchen table, into the lock on the main door (inside).
LEVELS[22] = [
    obj("keyontable", (7.3, G + 0.79, -3.4), (0.1, 0.02, 0.04), YELLOW, tag="key", active=False, anim=PICK),
    visual("keyneardoor", (-0.4, G + 1.0, -0.2), (0.1, 0.02, 0.04), YELLOW),
]
# 23: the computer in the first floor TV room (a screen in front of its monitor).
SCREEN = (9.11, F + 1.0, -1)
LEVELS[23] = [
    target("computer_screen", SCREEN, (0.03, 0.36, 0.56), "computer", colour=[0.3, 0.6, 0.85]),
]
# 24: the screwdriver on the kitchen counter, at the fuse box in the top floor utility room.
FUSE = (9.69, T + 1.3, -12)
LEVELS[24] = [
    obj("screwdriverontable", (7.6, G + 0.94, -0.45), (0.2, 0.03, 0.04), RED, tag="screwdriver", active=False, anim=PICK),
    target("fuse_box_lid", FUSE, (0.03, 0.62, 0.48), "fusebox"),
    visual("screwdrivernearbox", (FUSE[0] - 0.1, FUSE[1], FUSE[2]), (0.2, 0.03, 0.04), RED),
]
# 25: the tape on the lounge's side table, at the fuse box.
LEVELS[25] = [
    obj("tapeonontable", (3.3, G + 0.64, -5), (0.12, 0.06, 0.12), GREY, tag="tape", kind="cylinder", anim=PICK),
    target("fuse_box_wires", FUSE, (0.03, 0.62, 0.48), "tapeplace"),
    visual("tapenearbox", (FUSE[0] - 0.08, FUSE[1] - 0.2, FUSE[2]), (0.12, 0.06, 0.12), GREY, kind="cylinder"),
]
# 26: the code on the computer screen, the keypad beside the main door (inside).
LEVELS[26] = [
    target("codeincomputer", (SCREEN[0] - 0.02, SCREEN[1], SCREEN[2]), (0.03, 0.36, 0.56), "code", active=False,
           colour=[0.9, 0.95, 0.3]),
    # on the wall beside the main door's closing edge: the open leaf lies along the other side
    target("codeplace", (-1.15, G + 1.2, -0.13), (0.22, 0.3, 0.08), "codeplace", colour=[0.2, 0.9, 0.4]),
    {"name": "loosecutscene", "active": False,
     "cutscene": {"duration": 5, "camera_path": [{"t": 0, "position": [0, 2.2, -3], "yaw": 0, "pitch": -10},
                                                 {"t": 5, "position": [0, 3.2, -4.5], "yaw": 0, "pitch": -25}]},
     "children": [visual("alarm_light", (-1.15, G + 2.2, -0.2), (0.2, 0.2, 0.2), RED, active=True, kind="sphere",
                         particles=[1, 0.1, 0.1, 1])]},
]
# 27: the crowbar on the ground floor bedroom's bed, against the planks on the main door (inside).
LEVELS[27] = [
    obj("crowbarontable", (-8.4, G + 0.68, -10.3), (0.6, 0.04, 0.05), [0.6, 0.1, 0.1], tag="crowbar", anim=PICK),
    visual("planks", (0, G + 1.1, -0.12), (1.3, 1.3, 0.06), BROWN, active=True)
    | {"animator": clip("fall", key(0), key(0.8, position=(0, -0.9, -0.6), rotation=(-80, 0, 0)))},
    target("crowbarplace", (0, G + 1.1, -0.19), (1.2, 1.2, 0.04), "crowbarplace", active=False),
    visual("crowbarneardoor", (0.3, G + 1.1, -0.25), (0.6, 0.04, 0.05), [0.6, 0.1, 0.1]),
]
# 28: the water bucket in the ground floor washroom, onto the fire at the main door (inside).
LEVELS[28] = [
    obj("bucketontable", (6.4, G + 0.18, -11.0), (0.3, 0.35, 0.3), BLUE, tag="Water", kind="cylinder", anim=PICK),
    obj("Fire", (0, G + 0.5, -0.6), (1.2, 1.0, 0.3), [1, 0.45, 0.1, 0.7], tag="Fire"),
    visual("FirePlace", (0, G + 0.1, -0.6), (1.2, 0.2, 0.3), [0.3, 0.15, 0.1], active=True, particles=[1, 0.5, 0.1, 1]),
    visual("bucketneardoor", (0, G + 0.3, -1.0), (0.3, 0.35, 0.3), BLUE, kind="cylinder", particles=[0.6, 0.8, 1, 1]),
]

# Objects of every level (outside the level roots): shown or hidden by the level controller.
SHARED = [
    # the oil marker before the teacher's bedroom door and the cake on the kitchen table: the
    # controller shows them in levels 6, 9 and 10 and 9 and 10, so no single level root holds them
    target("M2l3_particle", (-2.1, F + 0.05, -11), (0.8, 0.1, 0.8), "oilPlace", active=False,
           colour=[0.95, 0.85, 0.3, 0.5]) | {"particles": {"colour": [1, 0.9, 0.3, 1]}},
    obj("cake_onTable", (7, G + 0.88, -3.4), (0.36, 0.2, 0.36), PINK, tag="m3l3cakeontable", active=False, kind="cylinder"),
    # the exit marker of levels 13 to 20, over the exit zone; hidden when DoorControl starts
    visual("ExitPoint", (0, 0.05, 3.6), (2.6, 0.1, 2.0), [0.2, 0.95, 0.4, 0.5], particles=[0.3, 1, 0.5, 1]),
    # the ketchup bottle at its usual place, hidden in level 17
    visual("originalketchup", (8.5, G + 1.02, -0.45), (0.07, 0.2, 0.07), RED, active=True, kind="cylinder"),
    # the digital lock beside the main door (hidden in levels 27 and 28)
    visual("digitallock", (-1.15, G + 1.2, -0.1), (0.2, 0.28, 0.05), DARK, active=True),
    # the lock on the main door (shown in levels 21 and 22; opened with the key in 22)
    obj("manuallock", (-0.4, G + 1.0, -0.12), (0.18, 0.24, 0.1), YELLOW, tag="manuallock", active=False,
        anim=clip("open", key(0), key(0.5, rotation=(0, 0, 40)), key(1.0, position=(0, -0.8, -0.2), rotation=(0, 0, 90)))),
    # the computer's ordinary screen (hidden in the dark levels and when the code is read)
    visual("pcscreen", (SCREEN[0] + 0.01, SCREEN[1], SCREEN[2]), (0.01, 0.34, 0.54), [0.25, 0.5, 0.8], active=True),
]

SLEEVE = [0.22, 0.32, 0.55]


def hand_part(name, kind, size, position, rotation=None, colour=SKIN):
    return scene_obj(name, position, rotation, shape={"kind": kind, "size": v(*size), "colour": colour}, collider=False)


# The player's right hand, lower right in the view (a child of the camera): sleeve, palm, curled
# fingers and thumb.
HAND_AT = (0.26, -0.22, -0.48)
HAND_PARTS = [
    hand_part("sleeve", "capsule", (0.085, 0.32, 0.085), (0.015, -0.035, 0.17), (80, 0, 0), SLEEVE),
    hand_part("palm", "box", (0.085, 0.035, 0.1), (0, 0, 0)),
    *[hand_part("finger%d" % i, "capsule", (0.02, 0.075, 0.02), (x, 0.012, -0.075), (60, 0, 0))
      for i, x in enumerate((-0.03, -0.01, 0.01, 0.03))],
    hand_part("thumb", "capsule", (0.022, 0.065, 0.022), (-0.05, 0.015, -0.025), (80, 0, 35)),
]


# What the player carries, each as the thing itself: the shape of the item it was picked from (or
# stands for), resting on the fingers; turned where it is held another way than it lies. They are
# the camera's children beside the hand, so the look-at ray and the hand's swing never move them.
HELD_AS = {
    "mouse_trap_in_hand": "mouse_trap", "salt_trap_in_hand": "saltTrah", "hammer_in_hand": ("hammer_on_ground", 90),
    "chili_in_hand": "M2Chillibottle", "oilbottle_in_hand": "M2oilbottle", "pininhand": "pin_on_sofa",
    "pilloinHand": "pillo_on_ground", "cat_in_hand": "cat_in_cupBoard", "m3l3SparkleOnHand": "m3l3SparkleOnSofa",
    "m3l4GlovesinHand": "m3l4GlovesonTable", "m3l4SpiderInHand": "m3l4SpiderOnFloar",
    "l11_mobileinHand": "l11_mobileonTable", "l12_chalkHand": "l12_chalkonTable", "l13_PurseinHand": "l13_PurseonTable",
    "l14_UsbinHand": "l14_UsbOnTable", "makeupinhand": "makeupontable", "remoteinhand": "remoteontable",
    "ketchupinhand": "ketchupontable", "sawinhand": "sawontable", "l19_necklaceinHand": "l19_necklaceonTable",
    "baginhand": "bagontable", "drillinhand": "drillontable", "keyinhand": "keyontable",
    "screwdriverinhand": "screwdriverontable", "tapeinhand": "tapeonontable", "crowbarinhand": "crowbarontable",
    "bucketinhand": "bucketontable",
}


def hand():
    """anim_hand: its animator swings it for the hammer's blows."""
    return {"name": "anim_hand", "position": list(HAND_AT),
            "animator": {"parameters": {"is_attack": False},
                         "entry": ["idle"],
                         "states": [{"name": "idle", "keys": [{"t": 0}]},
                                    {"name": "attack", "loop": True,
                                     "keys": [{"t": 0}, {"t": 0.2, "rotation": [-70, 0, 0], "position": [0, 0.1, -0.1]},
                                              {"t": 0.45}]}],
                         "transitions": [{"to": "attack", "parameter": "is_attack", "value": True},
                                         {"to": "idle", "parameter": "is_attack", "value": False}]},
            "children": HAND_PARTS}


def held_items():
    world = {}
    def walk(o):
        world[o["name"]] = o
        for c in o.get("children", []): walk(c)
    for items in LEVELS.values():
        for o in items: walk(o)
    for o in SHARED: walk(o)
    held = []
    for name, what in HELD_AS.items():
        source, yaw = what if isinstance(what, tuple) else (what, 0)
        if source not in world or "shape" not in world[source]:
            raise SystemExit("%s: no item %s with a shape to hold" % (name, source))
        shape = dict(world[source]["shape"])
        height = shape["size"][1]
        held.append(scene_obj(name, (HAND_AT[0], HAND_AT[1] + 0.03 + height / 2, HAND_AT[2] - 0.1),
                              (0, yaw, 0) if yaw else None, active=False,
                              shape=shape, collider=False))
    return held


CANVAS = "LevelCanvas/canvas_"
HUD = [
    {"name": "b_door", "ui": {"kind": "button", "rect": [1090, 470, 150, 150], "colour": [0.95, 0.55, 0.15, 1],
                              "label": "Action", "interactable": False,
                              "on_click": [{"object": "player", "component": "DoorControl", "method": "door_open_close"}]}},
    {"name": "img_centre", "ui": {"kind": "image", "rect": [634, 354, 12, 12], "colour": [1, 1, 1, 1]}},
    {"name": "codescreen", "active": False, "ui": {"kind": "panel", "rect": [500, 70, 280, 90], "colour": [0.05, 0.1, 0.15, 0.85]},
     "children": [
         {"name": "code_title", "ui": {"kind": "text", "rect": [500, 74, 280, 30], "text": "Digital lock code",
                                       "font_size": 20, "align": "center"}},
         {"name": "code_text", "ui": {"kind": "text", "rect": [500, 104, 280, 50], "text": CODE, "font_size": 40,
                                      "align": "center"}}]},
]


def keypad_panel():
    buttons = []
    for i, d in enumerate([1, 2, 3, 4, 5, 6, 7, 8, 9, 0]):
        row, col = divmod(i, 3)
        if d == 0: col = 1
        buttons.append({"name": "key_%d" % d, "ui": {
            "kind": "button", "rect": [470 + col * 120, 200 + row * 105, 100, 90], "colour": [0.2, 0.25, 0.32, 1],
            "label": str(d),
            "on_click": [{"object": "keypad", "component": "lvl26btns", "method": "onbtnclk", "arg": d}]}})
    return {"name": "lvl26pannel", "active": False,
            "ui": {"kind": "panel", "rect": [440, 140, 400, 500], "colour": [0.08, 0.09, 0.12, 0.98]},
            "children": [{"name": "keypad_title", "ui": {"kind": "text", "rect": [440, 150, 400, 40],
                                                         "text": "Enter the code", "font_size": 26, "align": "center"}}]
            + buttons}


SOUNDS = [
    {"name": "doorClose", "audio": {"clip": "door"}},
    {"name": "itemPick", "audio": {"clip": "pick"}},
    {"name": "mirroBreak", "audio": {"clip": "glass"}},
    {"name": "doorLockAud", "audio": {"clip": "lock"}},
]

# The level controller's items: what it shows at the release, hides or shows per level.
LEVEL_CONTROLLER = {
    "l2_BowlonTable": 2, "pizza_on_shelf": 5, "pizza_on_table": 5, "M2l3_particle": 6, "cake_onTable": 9,
    "L11_mobile_on_table": (11, "l11_mobileonTable"), "L12_chalk_on_table": (12, "l12_chalkonTable"),
    "L13_purse": (13, "l13_PurseonTable"), "L14_usb": (14, "l14_UsbOnTable"), "L14_usbplace": (14, "usbplace"),
    "L15_makeup": (15, "makeupontable"), "L16_remote": (16, "remoteontable"), "L17_ketchup": (17, "ketchupontable"),
    "L18_saw": (18, "sawontable"), "L19_nacklace": (19, "l19_necklaceonTable"), "L20_bag": (20, "bagontable"),
    "L21_trap": (21, "trap"), "L22_key": (22, "keyontable"), "L24_screwdriver": (24, "screwdriverontable"),
    "L26_code": (26, "codeincomputer"),
    "M2_DoorLock": (4, "doorLock"), "planks": 27,
}


def find_paths():
    """Path of every item by name (names are unique across the levels)."""
    paths = {}
    def walk(o, prefix):
        p = prefix + "/" + o["name"]
        paths[o["name"]] = None if o["name"] in paths else p  # None: ambiguous, never referenced
        for c in o.get("children", []): walk(c, p)
    for level, items in LEVELS.items():
        for o in items: walk(o, level_root(level))
    for o in SHARED: walk(o, "")
    paths["anim_hand"] = "player/player_camera/anim_hand"
    for o in held_items(): paths[o["name"]] = "player/player_camera/" + o["name"]
    for o in HUD + [keypad_panel()]: walk(o, CANVAS)
    for o in SOUNDS: paths[o["name"]] = "InteractionAudio/" + o["name"]
    return {k: (v.lstrip("/") if v else None) for k, v in paths.items()}


# DoorControl's object fields that are house objects.
HOUSE_DOORS = {
    "main_gate": "house/main_gate", "main_door": "house/ground/main_door",
    **{"door%d" % i: "house/ground/door%d" % i for i in range(1, 7)},
    **{"door%d" % i: "house/first/door%d" % i for i in range(7, 12)},
    **{"top_door%d" % i: "house/top/top_door%d" % i for i in range(1, 7)},
    "r_almari_door": "house/top/store_room/cupboard/r_almari_door",
    "l_almari_door": "house/top/store_room/cupboard/l_almari_door",
}

DOOR_CONTROL_FIELDS = [
    "anim_hand", "hammer_in_hand", "doorLock", "m3l2lock", "m3l2leftDoor", "m3l2rightDoor",
    "mouse_trap", "mouse_trap_in_hand", "news_paper", "l1_Star1", "l1_Star2",
    "saltTrah", "salt_trap_in_hand", "salt_drop_in_bowl",
    "hammer_on_ground", "simple_screen", "break_screen",
    "M2hammer_on_ground", "dress", "dress_anim",
    "M2Chillibottle", "chili_in_hand", "M2_mixchiliBottle",
    "M2oilbottle", "oilbottle_in_hand", "M2_dropoilbottle", "M2l3_particle",
    "pin_on_sofa", "pininhand", "pinPlaced", "pinPlacedDetect", "pillo_on_ground", "pilloinHand", "pilloPlaced",
    "pillowPlacedDetect",
    "m3l2Hammer_onGround", "cat_in_cupBoard", "cat_in_hand",
    "m3l3SparkleOnSofa", "m3l3SparkleOnHand", "m3l3SparkleOnCake",
    "m3l4GlovesonTable", "m3l4GlovesinHand", "m3l4SpiderOnFloar", "m3l4SpiderInHand", "m3l4SpiderOnTable",
    "m3l4BookPlace", "m3l4BookonTable",
    "l11_mobileonTable", "l11_mobileinHand",
    "l12_chalkonTable", "l12_chalkHand", "l12_chalk_in_almirah", "l12_chalkPlacement",
    "ExitPoint",
    "l13_PurseonTable", "l13_PurseinHand",
    "l14_UsbOnTable", "l14_UsbinHand", "usbplace", "l14_usbPlacement", "pchacked",
    "makeupontable", "makeupinhand", "makeupplace", "makeupinbathtub",
    "remoteontable", "remoteinhand", "remoteplace", "poweroff",
    "ketchupontable", "ketchupinhand", "ketchupplace", "ketchuponscenery", "ketchpmarks",
    "sawontable", "sawinhand", "sawplace", "chairparticles", "sawonchair",
    "l19_necklaceonTable", "l19_necklaceinHand",
    "bagontable", "baginhand", "bagplace", "bagnearbed", "bagonbed",
    "drillontable", "drillinhand", "drillneartrap", "trap",
    "keyontable", "keyinhand", "keyneardoor", ("l22lock", "manuallock"),
    "screwdriverontable", "screwdriverinhand", "screwdrivernearbox",
    "tapeonontable", "tapeinhand", "tapenearbox",
    "codeincomputer", "pcscreen", "codescreen", "lvl26pannel", "codeplace",
    "crowbarontable", "crowbarinhand", "crowbarplace", "crowbarneardoor", "planks",
    "bucketontable", "bucketinhand", "bucketneardoor", "Fire", "FirePlace",
]


def build():
    found = find_paths()

    class Paths(dict):
        def __missing__(self, name):
            raise SystemExit("no item named " + name)
    paths = Paths({k: p for k, p in found.items() if p})
    dc = {"type": "DoorControl", "b_door": CANVAS + "/b_door", "img_centre": CANVAS + "/img_centre"}
    dc.update(HOUSE_DOORS)
    for f in DOOR_CONTROL_FIELDS:
        field, name = (f, f) if isinstance(f, str) else f
        dc[field] = paths[name]
    for s in SOUNDS: dc[s["name"]] = paths[s["name"]]

    lc = {"type": "level_handeling"}
    for field, where in LEVEL_CONTROLLER.items():
        name = field if isinstance(where, int) else where[1]
        lc[field] = paths[name]
    for field in ["originalketchup", "digitallock", "manuallock", "pcscreen"]:
        lc[field] = paths[field]

    objects = []
    # the player: the controller, the ray on its camera, the hand and what it holds
    objects.append({"extend": "player", "components": [dc]})
    objects.append({"extend": "player/player_camera",
                    "components": [{"type": "camera_raycast", "t_total_stars": "LevelCanvas/hint_panel/t_total_stars",
                                    "t_totStarMain": CANVAS + "/t_totStarMain"}],
                    "children": [hand()] + held_items()})
    # the level controller's items
    objects.append({"extend": "LevelController", "components": [lc]})
    # the in-play controls: action button, centre image, code screen, keypad
    objects.append({"extend": CANVAS, "children": HUD + [keypad_panel()]})
    # the levels' items
    for level in sorted(LEVELS):
        objects.append({"extend": level_root(level), "children": LEVELS[level]})
    objects.extend(SHARED)
    objects.append({"name": "InteractionAudio", "children": SOUNDS})
    objects.append({"name": "keypad", "components": [{
        "type": "lvl26btns", "lvl26pannel": paths["lvl26pannel"], "originalcode": int(CODE),
        "player": "player", "l26charwalk": "teacher/L26_teacher_walk", "loosecutscene": paths["loosecutscene"]}]})
    return {
        "comment": "Interaction: the items of the 28 levels in the house, the look-at ray, the doors' controller, the "
                   "action button and the level-26 keypad. Generated by tools/scenes/make_items.py (edit it there).",
        "objects": objects,
    }


def main():
    return write_or_check({OUT: dump(build())})

if __name__ == "__main__":
    sys.exit(main())
