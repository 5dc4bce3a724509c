#!/usr/bin/env python3
"""Writes the interaction drive scripts (tests/e2e/scripts/interaction_*.jsonl).

One script per level plays it from the release of the player to its completion flag through the
real look-at ray and the action button: walk to a spot, look at the item, press, wait for the
step's handler, check the objective typed; then the ending (the exit zone for levels 1 to 20,
the result screen for 21 to 28). Further scripts show the reach rules, the doors, the keypad's
losing path, the stars, and the three losing paths entered from the menu.

    tools/scenes/make_interaction_scripts.py           # write the scripts
    tools/scenes/make_interaction_scripts.py --check   # exit 1 when one is not up to date
"""
import json
import sys

import make_items  # the items' paths: their names alone may be taken by the teacher's parts
from scenefile import ROOT, write_or_check

PATHS = {k: p for k, p in make_items.find_paths().items() if p}


def P(name):
    """An item's path (a bare name for anything that is not an item)."""
    return PATHS.get(name, name)


OUT = ROOT / "tests" / "e2e" / "scripts"

G, F, T = 0.15, 3.15, 6.15
CODE = "0427"

SKIP_KEY = {6: "M2Level3Skp", 7: "M3Level1Skp", 8: "M3Level2Skp", 9: "M3Level3Skp", 10: "M3Level4Skp"}


def skip_key(level):
    return SKIP_KEY.get(level, "Level%d" % level + "Skp")


# Floors by walking height, and the way up and down the two flights (docs/house.md).
def floor_of(y):
    return 0 if y < 2 else (1 if y < 5 else 2)


STAIRS = {
    (0, 1): [(-3.2, G, -11.6), (-3.0, G, -13.3), (2.6, F, -13.3)],
    (1, 0): [(2.6, F, -13.3), (-3.0, G, -13.3), (-3.2, G, -11.6)],
    (1, 2): [(-3.3, F, -3.8), (-3.3, T, -9.4)],
    (2, 1): [(-3.3, T, -9.4), (-3.3, F, -3.8)],
}
WALKER = {2: "l2_teacher_walk", 3: "l3_teacher_walk", 4: "M2l1_teacher_walk", 5: "M2l2_teacher_walk",
          6: "M2l3_teacher_walk", 7: "M3l1_teacher_walk", 8: "M3l2_teacher_walk", 9: "M3l3_teacher_walk",
          10: "M3l4_teacher_walk", **{n: "L%d_teacher_walk" % n for n in range(11, 29)}}
START_FLOOR = {23: 1, 25: 1}  # where the new mode's levels put the player


def line(**kw):
    return json.dumps(kw, ensure_ascii=False)


def frames(seconds):
    return int(round(seconds * 60))


def typing_time(text):
    return 4 * len(text) / 60 + 0.3  # a character every 4 frames (0.06 s rounded up to frames)


class Script:
    def __init__(self, comment):
        self.lines = ["# " + c for c in comment.strip().split("\n")]
        self.floor = 0

    def add(self, **kw):
        self.lines.append(line(**kw))

    def note(self, text):
        self.lines.append("# " + text)

    def start_level(self, level, first_play=False):
        mode = -1 if level >= 21 else 1
        self.add(do="prefs_clear")
        self.add(do="pref_set", key="SelectMode", int=mode)
        self.add(do="pref_set", key="SelectLevel", int=level)
        if not first_play:
            self.add(do="pref_set", key=skip_key(level), int=1)
        self.add(do="load", scene="sample scene")
        self.floor = START_FLOOR.get(level, 0)
        self.add(do="wait_until", active="ok_btn", timeout=30)
        self.add(do="press", object="ok_btn")
        self.add(do="wait", frames=2)
        if first_play:
            self.add(do="wait_until", active="player", timeout=40)
        else:
            self.add(do="press", object="skip_btn")
            self.add(do="wait", frames=2)
        self.add(do="expect", active="player", **{"is": True})
        self.add(do="expect", pressable="b_door", **{"is": False})
        if level in WALKER:
            self.note("the teacher is kept out of the way (beating her is the autoplay's part)")
            self.add(do="set_active", object="teacher/" + WALKER[level], **{"is": False})

    def go(self, point, **kw):
        """Walks to a spot, by the stairs when it is on another floor (and close: item spots keep
        clear of door zones by less than the default arrival distance)."""
        here, there = self.floor, floor_of(point[1])
        while here != there:
            step = 1 if there > here else -1
            for p in STAIRS[(here, here + step)]:
                self.add(do="walk_to", point=list(p), within=0.3)
            here += step
        self.floor = there
        self.add(do="walk_to", point=list(point), within=kw.pop("within", 0.1), **kw)

    def use(self, obj, delay, text=None, lit=True):
        """Looks at obj, presses the action button, waits for the handler (and its text)."""
        self.add(do="look_at", object=PATHS.get(obj, obj))
        self.add(do="wait", frames=1)
        self.add(do="expect", pressable="b_door", **{"is": lit})
        self.add(do="action")
        if delay:
            self.add(do="wait", seconds=delay + 0.05)
        if text is not None:
            self.add(do="wait", seconds=round(typing_time(text), 2))
            self.add(do="expect", text="t_inst", equals=text)

    def flag(self, name, value=True):
        self.add(do="expect", static="Player." + name, **{"is": value})

    def text(self):
        return "\n".join(self.lines) + "\n"


# --- the levels ----------------------------------------------------------------------------
# Each: (stand here, look at this, handler delay, objective typed) ... , completion flag.

def U(point, obj, delay, text=None):
    return ("use", point, obj, delay, text)


LEVELS = {
    1: ([U((-7.3, G, -1.2), "mouse_trap", 1, "Place the mouse trap on the table in the room at ground floor"),
         U((-7, G, -2.5), "news_paper", 1, "Now run out of the house")], "is_ratTrap_placed"),
    2: ([U((2.7, F, -9.6), "saltTrah", 1, "Mix the salt in Teachers Food Bowl placed on the ground floor table"),
         U((6.4, G, -2.5), "l2_BowlonTable", 3, "Run Run Run… Don’t let angry Teacher to catch you")], "is_saltMixed"),
    3: ([U((-3, 0, 8.7), "hammer_on_ground", 1,
           "Its time to find TV in First floor.Let’s break the TV with a powerful strike."),
         U((7, F, -4.5), "simple_screen", 0.5, "You have done a huge loss. Don’t wait and out of house.")], "is_tvBreak"),
    4: None,  # below: the locked main door
    5: ([U((7.9, G, -1.2), "M2Chillibottle", 1,
           "You have to find Pizza on the First floor and put the Red chilli on the Teachers Pizza."),
         U((7, F, -2.9), "pizza_on_table", 3, "Go Go Go….!!!! Teacher is Behind you.")], "is_chilliMixed"),
    6: ([U((-8.7, F, -3.2), "M2oilbottle", 1, "Drop oil in front of teachers Room Door."),
         U((-1.4, F, -11), "M2l3_particle", 3, "Don’t wait to see Teacher falling. Just run of here.")], "is_oilDroped"),
    7: ([U((0.4, G, -3.6), "pin_on_sofa", 1, "Place This Pin On The First Floar Bed"),
         U((-8.5, F, -8.2), "pinPlacedDetect", 1, "Find Pillo From The First Floar Room"),
         U((-6, F, -11.8), "pillo_on_ground", 1, "Place This Pillow On The Pin As Soon As Poosible"),
         U((-8.5, F, -8.2), "pillowPlacedDetect", 1, "Run Away From Here As Soon As Possible")], "is_pilloPlaced"),
    8: ([U((5.4, G, -6.6), "m3l2Hammer_onGround", 1, "Find Lock Cupboard To unlock Lock From Top"),
         U((6.5, T, -6.6), "m3l2lock", 1.5, "Now Pic This Cat Before Teacher Come"),
         # the falling lock was seen again before it went: look away first, or the next press
         # (the lock's step comes before the cat's) would strike the gone lock once more
         ("away",),
         U((6.5, T, -6.6), "cat_in_cupBoard", 1, "Run Away Toeards Main Door As Soon As Possible")], "is_catPicked"),
    9: ([U((-6.6, G, -4.1), "m3l3SparkleOnSofa", 0.5, "Find Cake On Ground Floar And Replace Candle With Sparkle"),
         U((6.4, G, -2.5), "cake_onTable", 0.5, "Run Away Toeards Main Door As Soon As Possible")], "is_SparklePlaced"),
    10: ([U((3.3, G, -4.5), "m3l4GlovesonTable", 1, "Find Spider From Top Floar And Pick It With Gloves"),
          U((1.5, T, -3.4), "m3l4SpiderOnFloar", 1, "Go To Ground Floor Lounge And Place Spider On Table"),
          U((0, G, -4.2), "m3l4BookPlace", 1, "Place Book On The Spdier"),
          U((0, G, -4.2), "m3l4BookonTable", 1, "Run Away Toeards Main Door As Soon As Possible")], "is_bookPlaced"),
    11: ([U((-6.8, G, -2.5), "l11_mobileonTable", 1, "Run Away Toewrds Main Door Befor Teacher Reached In Room")],
         "is_MobilePicked"),
    12: ([U((-8.8, F, -7.4), "l12_chalkonTable", 1, "Place Chalk In The Shelve On Top Floar"),
          U((-7, T, -5.6), "l12_chalkPlacement", 1, "Run Away From House Now")], "is_ChalkPlace"),
    13: ([U((0.2, G, -4.2), "l13_PurseonTable", 1, "Run Away Toewrds Main Door Befor Teacher Finds You")], "is_PursePicked"),
    14: ([U((6.4, G, -2.5), "l14_UsbOnTable", 1, "Now Go to 1st floor Bedroom and copy Virus in Teacher's Computer"),
          U((-8.7, F, -11.6), "usbplace", 1, "Now Hurry Get Out of the House")], "is_USBPicked"),
    15: ([U((-5, G, -12.7), "makeupontable", 1, "Now Go to 1st floor and Throw Make-up in Bath Tub"),
          U((8.9, F, -11.6), "makeupplace", 1, "Now Hurry Get Out of the House")], "is_makeupPicked"),
    16: ([U((-8.8, G, -7.9), "remoteontable", 1, "Now Turn off the AC"),
          U((-9.2, F, -8.35), "remoteplace", 1, "Keep Remote and Get Out of the House")], "is_remotePicked"),
    17: ([U((8.2, G, -1.2), "ketchupontable", 1, "Now Go to 1st Floor and Put Ketchup on her Favourite Painting"),
          U((2.9, F, -6.4), "ketchupplace", 1, "Hurry Run out of the House")], "is_ketchuppicked"),
    18: ([U((5.9, T, -9.4), "sawontable", 1, "Now Go to Ground Floor and Cut her chair with saw"),
          U((7, G, -5.3), "sawplace", 1, "Now get out of the House As Soon As possible")], "is_sawpicked"),
    19: ([U((-4.8, G, -12.7), "l19_necklaceonTable", 1, "Run Away Toewrds Main Door Befor Teacher Catches You")],
         "is_necklacepicked"),
    20: ([U((-5, 0, 7.7), "bagontable", 1, "Now Go to Ground Floor Bedroom and Throw Garbage on her bed"),
          U((-7.3, G, -10), "bagplace", 1, "Now get out of the House As Soon As possible")], "is_bagpicked"),
    21: ([U((2.7, F, -9.6), "drillontable", 1, "Now Disarm the Trap Be Careful Trap is dangerous"),
          U((2.5, G, -7.8), "trap", 2)], "is_trapremoved"),
    22: ([U((8.2, G, -3.4), "keyontable", 1, "Now Unlock the lock of main door"),
          U((-0.4, G, -1.6), "manuallock", 2.5)], "is_keypicked"),
    23: ([U((8.5, F, -1.8), "computer_screen", 0)], "is_ComputerFound"),
    24: ([U((7.6, G, -1.2), "screwdriverontable", 1, "Now Go and see whats the Problem with fuse box in Top Floor"),
          U((8.6, T, -12), "fuse_box_lid", 1)], "is_screwdriverpicked"),
    25: ([U((3.3, G, -4.5), "tapeonontable", 1, "Now Go and Fix the Fuse Box"),
          U((8.6, T, -12), "fuse_box_wires", 1)], "is_tapepicked"),
    26: None,  # below: the keypad
    27: ([U((-7.3, G, -10.3), "crowbarontable", 1,
            "Now Go and use the CrowBar to remove wood Planks present at main door"),
          U((0, G, -1.6), "crowbarplace", 2.5)], "is_crowbarpicked"),
    28: ([("go", (3, G, -6)),
          U((6.4, G, -11.7), "bucketontable", 1, "Now Go and use this Water to remove fire at main door"),
          ("go", (3, G, -6)),
          U((0, G, -1.7), "Fire", 1)], "is_bucketpicked"),
}

# Levels 1 to 20 end at the exit zone; which of them the player's own ending then wins on a timer
# (the others are won by the teacher's scripts or their final cut scene's component).
# The camera of each level's final sequence, where the teacher stages the ending.
FINAL_CAMERA = {1: "l1_final_cam", 2: "l2_finalCutScene_cam", 3: "l3_finalCutScene_cam",
                4: "M2_l1_finalCutScene_cam", 5: "M2_l2_finalCutScene_cam", 6: "M2_l3_finalCutScene_cam",
                7: "M3_l1_finalCutScene_cam", 8: "M3_l2_finalCutScene_cam", 9: "M3_l3_finalCutScene_cam",
                10: "M3_l4_finalCutScene_cam"}
WIN_BY_TIMER = {3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}


def play(s, steps):
    for st in steps:
        if st[0] == "go":
            s.go(st[1])
        elif st[0] == "away":
            s.add(do="turn", yaw=180, pitch=0)
            s.add(do="wait", frames=2)
        else:
            _, point, obj, delay, text = st
            s.go(point)
            s.use(obj, delay, text)


def ending(s, level, flag):
    if level <= 20:
        s.flag(flag)
        s.note("the way out")
        s.note("the ending hides the player as soon as it is in the zone, which stops the walk")
        s.add(do="walk_to", object="exit_point", blocked=True)
        s.add(do="expect", active="player", **{"is": False})
        if level in FINAL_CAMERA:
            s.note("the teacher's final sequence is seen through its own camera")
            s.add(do="expect", view_from=FINAL_CAMERA[level])
        if level in WIN_BY_TIMER:
            s.add(do="wait_until", scene="level_end", timeout=40)
            s.add(do="expect", won=True)
        if level == 1:
            s.note("the seated teacher takes over: the patrolling one is gone, and she wins the level 8 s later")
            s.add(do="expect", active="levels/level1/lvl1teacher/l1_teacher_walk", **{"is": False})
            s.add(do="expect", chasing=False)
            s.add(do="wait_until", scene="level_end", timeout=9)
            s.add(do="expect", won=True)
    else:
        s.note("the flag ends the level at the player's next frame (and is cleared there)")
        s.add(do="wait_until", scene="level_end", timeout=30)
        s.add(do="expect", won=True)


def level_script(level):
    s = Script("Level %d played from the release of the player to its completion flag, through the look-at ray\n"
               "and the action button (written by tools/scenes/make_interaction_scripts.py)." % level)
    s.start_level(level)
    if level == 4:
        s.note("the main door stays dead until the hammer is in hand")
        s.note("(walks that end in the main door's zone leave the door shut: the lock must be struck first)")
        s.go((0, G, 0.9), open_doors=False)
        s.add(do="expect", pressable="b_door", **{"is": False})
        s.go((3, 0, 8.7), open_doors=False)
        s.use("M2hammer_on_ground", 1, "Break Lock of Main Door  And Find Mam Dress")
        s.note("the first press at the main door strikes the lock; the door stays shut")
        s.go((0, G, 0.9), open_doors=False)
        s.add(do="expect", pressable="b_door", **{"is": True})
        s.add(do="action")
        s.add(do="expect", static="DoorControl.is_lockBreak", **{"is": True})
        s.add(do="expect", pressable="b_door", **{"is": False})
        s.add(do="wait", seconds=0.55)
        s.add(do="wait", seconds=round(typing_time("Now Find the dress from ground floor Sofa."), 2))
        s.add(do="expect", text="t_inst", equals="Now Find the dress from ground floor Sofa.")
        s.add(do="expect", active=P("doorLock"), **{"is": False})
        s.add(do="expect", pressable="b_door", **{"is": True})
        s.add(do="expect", door_open="main_door", **{"is": False})
        s.add(do="action")
        s.add(do="wait", seconds=0.7)
        s.add(do="expect", door_open="main_door", **{"is": True})
        play(s, [U((-7, G, -4.1), "dress", 1,
                   "God Job! Now Pick the dress and ruin her plans. and run away out of home")])
        ending(s, 4, "is_dressPicked")
    elif level == 26:
        play(s, [U((8.5, F, -1.8), "codeincomputer", 0, "Now Enter this 4 digit Code in digital lock at main door")])
        s.add(do="expect", active=P("codescreen"), **{"is": True})
        s.add(do="expect", text=P("code_text"), equals=CODE)
        s.note("the keypad is in reach with the main door open, too")
        s.go((0, G, -0.9))
        s.add(do="action")
        s.add(do="wait", seconds=1)
        s.add(do="expect", door_open="main_door", **{"is": True})
        s.go((-1.4, G, -0.9))
        s.use("codeplace", 0)
        s.add(do="expect", active=P("lvl26pannel"), **{"is": True})
        s.note("the code as the screen shows it, leading zero and all")
        s.add(do="keypad", digits=CODE)
        s.add(do="wait", frames=2)
        s.add(do="expect", active=P("lvl26pannel"), **{"is": False})
        s.add(do="expect", log="win level 26")
        s.add(do="wait_until", scene="level_end", timeout=30)
        s.add(do="expect", won=True)
    else:
        steps, flag = LEVELS[level]
        play(s, steps)
        ending(s, level, flag)
    return s.text()


def keypad_wrong():
    s = Script("Level 26 with a wrong code: the losing cut scene, then the result screen shows a loss\n"
               "(written by tools/scenes/make_interaction_scripts.py).")
    s.start_level(26)
    s.note("the keypad cannot be opened before the code is read")
    s.go((-1.4, G, -0.9))
    s.use("codeplace", 0)
    s.add(do="expect", active=P("lvl26pannel"), **{"is": False})
    play(s, [U((8.5, F, -1.8), "codeincomputer", 0, "Now Enter this 4 digit Code in digital lock at main door")])
    s.go((-1.4, G, -0.9))
    s.use("codeplace", 0)
    s.add(do="keypad", digits="427")
    s.add(do="wait", frames=5)
    s.add(do="expect", active=P("lvl26pannel"), **{"is": True})
    s.add(do="keypad", digits="5")
    s.add(do="wait", frames=2)
    s.add(do="expect", log="loose")
    s.add(do="expect", active=P("loosecutscene"), **{"is": True})
    s.add(do="expect", active="player", **{"is": False})
    s.add(do="expect", static="Player.is_codepicked", **{"is": False})
    s.add(do="wait_until", scene="level_end", timeout=10)
    s.add(do="expect", won=False)
    return s.text()


def reach():
    s = Script("Reach of the look-at ray in the house: 2.0 units, the mouse trap 2.5\n"
               "(written by tools/scenes/make_interaction_scripts.py).")
    s.start_level(1)
    s.note("the trap on the sofa room's low cupboard, from 2.3 m: still counts")
    s.add(do="teleport", point=[-7.3, G, -2.45])
    s.use("mouse_trap", 0, lit=True)
    s.add(do="expect", static="camera_raycast.is_mousetrap_detect", **{"is": True})
    s.note("back away beyond 2.5 m: looking at it now darkens the button and lowers the flag")
    s.add(do="teleport", point=[-7.3, G, -3.0])
    s.add(do="look_at", object=P("mouse_trap"))
    s.add(do="wait", frames=1)
    s.add(do="expect", pressable="b_door", **{"is": False})
    s.add(do="expect", static="camera_raycast.is_mousetrap_detect", **{"is": False})
    s.note("the newspaper from about 2.1 m does not count, from 1.2 m it does")
    s.add(do="teleport", point=[-7, G, -1.45])
    s.add(do="look_at", object=P("news_paper"))
    s.add(do="wait", frames=1)
    s.add(do="expect", pressable="b_door", **{"is": False})
    s.add(do="teleport", point=[-7, G, -2.5])
    s.add(do="look_at", object=P("news_paper"))
    s.add(do="wait", frames=1)
    s.add(do="expect", pressable="b_door", **{"is": True})
    return s.text()


def doors():
    s = Script("Doors in the house: a room door swings on the button and back; the cupboard's doors by look;\n"
               "door 2 untagged in the new mode no longer registers (written by tools/scenes/make_interaction_scripts.py).")
    s.start_level(2)
    s.note("door 1's zone lights the button; the press opens it, the next closes it")
    s.go((-2.0, G, -3))
    s.go((-3, G, -3), open_doors=False)
    s.add(do="expect", pressable="b_door", **{"is": True})
    s.add(do="expect", door_open="door1", **{"is": False})
    s.add(do="action")
    s.add(do="expect", log="Door 1 open")
    s.add(do="wait", seconds=0.7)
    s.add(do="expect", door_open="door1", **{"is": True})
    s.add(do="action")
    s.add(do="wait", seconds=0.7)
    s.add(do="expect", door_open="door1", **{"is": False})
    s.note("leaving the zone darkens the button")
    s.go((0, G, -6), open_doors=False)
    s.add(do="expect", pressable="b_door", **{"is": False})
    s.note("the cupboard in the store room: its doors open by look")
    s.go((-7, T, -12.2))
    s.add(do="look_at", object="l_almari_door")
    s.add(do="wait", frames=1)
    s.add(do="expect", pressable="b_door", **{"is": True})
    s.add(do="action")
    s.add(do="expect", log="Almari open left")
    s.add(do="wait", seconds=0.7)
    s.add(do="expect", door_open="l_almari_door", **{"is": True})
    s.add(do="look_at", object="r_almari_door")
    s.add(do="wait", frames=1)
    s.note("(the open left door swung out of the view, which lowered its flag): the right door opens")
    s.add(do="action")
    s.add(do="expect", log="Almari open right")
    s.add(do="wait", seconds=0.7)
    s.add(do="expect", door_open="r_almari_door", **{"is": True})
    s.add(do="expect", door_open="l_almari_door", **{"is": True})
    s.note("looked at again where it swung to, a second press swings it back")
    s.add(do="look_at", object="r_almari_door")
    s.add(do="wait", frames=1)
    s.add(do="expect", pressable="b_door", **{"is": True})
    s.add(do="action")
    s.add(do="wait", seconds=0.7)
    s.add(do="expect", door_open="r_almari_door", **{"is": False})
    s.note("level 22: the back door's zone was untagged when the cut scene ended")
    s.start_level(22)
    s.go((9.4, G, -3))
    s.add(do="expect", pressable="b_door", **{"is": False})
    s.go((3.2, G, -3))
    s.add(do="expect", pressable="b_door", **{"is": True})
    return s.text()


def stars():
    s = Script("Stars: counted once each and stored at once, and kept when the level is then lost\n"
               "(written by tools/scenes/make_interaction_scripts.py).")
    s.start_level(1, first_play=True)
    s.add(do="expect", active="l1Star", **{"is": True})
    s.add(do="teleport", point=[0.8, 0, 7.6])
    s.add(do="look_at", object="l1Star")
    s.add(do="wait", frames=2)
    s.add(do="expect", pref="TotalStars", int=1)
    s.add(do="expect", static="camera_raycast.i_stars", **{"is": 1})
    s.add(do="expect", text="t_totStarMain", equals="1")
    s.add(do="turn", yaw=90)
    s.add(do="wait", frames=2)
    s.add(do="turn", yaw=-90)
    s.add(do="wait", frames=2)
    s.add(do="expect", pref="TotalStars", int=1)
    s.add(do="expect", static="camera_raycast.i_stars", **{"is": 1})
    s.note("into the garden pond: the level is lost, the star stays")
    s.add(do="walk_to", object="pond_zone", timeout=60, blocked=True)
    s.add(do="wait_until", scene="level_end", timeout=20)
    s.add(do="expect", won=False)
    s.add(do="expect", pref="TotalStars", int=1)
    return s.text()


# A game some way in: the progress a loss must leave as it is.
PROGRESS = [("HighestLevel", 5), ("Mode2_Open", 1), ("NewModeHighestLevel", 5), ("TotalCash", 700),
            ("TotalStars", 9), ("counter", 1), ("Item7TotVideo", 2), ("Hint1Counter", 1), ("Level1Skp", 1),
            ("Level2Skp", 1), ("Level26Skp", 1)]


def losing_paths():
    s = Script("Three ways to lose, each entered from the level selection of a game some way in: caught by\n"
               "the teacher (level 2), a losing zone (level 1's garden pond), a wrong code on level 26's\n"
               "keypad. Each shows the failed panel, pays nothing and changes no progress key\n"
               "(written by tools/scenes/make_interaction_scripts.py).")
    s.add(do="prefs_clear")
    for key, value in PROGRESS:
        s.add(do="pref_set", key=key, int=value)
    s.add(do="load", scene="main_menu")

    def enter(button, level):
        s.add(do="press", object=button)
        s.add(do="expect", pref="SelectLevel", int=level)
        s.add(do="wait_until", scene="sample scene", timeout=6.1)
        s.floor = START_FLOOR.get(level, 0)
        s.add(do="wait_until", active="ok_btn", timeout=30)
        s.add(do="press", object="ok_btn")
        s.add(do="wait", frames=2)
        s.add(do="press", object="skip_btn")
        s.add(do="wait", frames=2)
        s.add(do="expect", active="player", **{"is": True})

    def lost(timeout):
        s.add(do="wait_until", scene="level_end", timeout=timeout)
        s.add(do="expect", won=False)
        s.add(do="expect", active="level_fail", **{"is": True})
        s.add(do="expect", active="level_complete", **{"is": False})
        s.add(do="expect", text="t_totalCoins", equals="700")
        for key, value in PROGRESS:
            s.add(do="expect", pref=key, int=value)
        s.add(do="press", object="fail_next")
        s.add(do="wait_until", scene="main_menu", timeout=1)

    s.add(do="press", object="play_btn")
    s.add(do="press", object="mode1_btn")
    s.add(do="wait", frames=1)
    s.note("caught: the player waits in the kitchen, on her way in from the lounge")
    enter("level_2", 2)
    s.add(do="teleport", point=[6.4, G, -1.6], yaw=90)
    s.add(do="wait_until_teacher", chasing=True, timeout=20)
    s.add(do="wait_until", active="caught_l2", timeout=20)
    lost(4)
    s.note("a losing zone: into the garden pond")
    s.add(do="expect", active="level_Selection", **{"is": True})
    enter("level_1", 1)
    s.add(do="walk_to", object="pond_zone", timeout=60, blocked=True)
    s.add(do="expect", log="Kill Player Now")
    lost(6)
    s.note("a wrong code: the code read off the computer, then typed wrong")
    s.add(do="press", object="level_back_btn")
    s.add(do="press", object="play_btn")
    s.add(do="press", object="new_mode_btn")
    s.add(do="wait", frames=1)
    s.add(do="expect", pref="SelectMode", int=-1)
    enter("new_level_26", 26)
    s.add(do="set_active", object="teacher/" + WALKER[26], **{"is": False})
    play(s, [U((8.5, F, -1.8), "codeincomputer", 0, "Now Enter this 4 digit Code in digital lock at main door")])
    s.go((-1.4, G, -0.9))
    s.use("codeplace", 0)
    s.add(do="keypad", digits="0428")
    s.add(do="wait", frames=2)
    s.add(do="expect", log="loose")
    s.add(do="expect", active=P("loosecutscene"), **{"is": True})
    lost(10)
    return s.text()


def outputs():
    out = {"interaction_level_%02d.jsonl" % n: level_script(n) for n in range(1, 29)}
    out["interaction_keypad_wrong_code.jsonl"] = keypad_wrong()
    out["interaction_reach.jsonl"] = reach()
    out["interaction_doors.jsonl"] = doors()
    out["interaction_stars.jsonl"] = stars()
    out["flow_losing_paths.jsonl"] = losing_paths()
    return out


def main():
    return write_or_check({OUT / name: text for name, text in outputs().items()})

if __name__ == "__main__":
    sys.exit(main())
