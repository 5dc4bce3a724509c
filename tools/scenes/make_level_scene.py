#!/usr/bin/env python3
"""Writes scenes/sample/level.json: the level play part of the gameplay scene.

The level controller with its references, the 28 level roots with their opening and final cut
scenes and caught sequences, the HUD (objective panel, skip panel, in-play controls, pause and
hint panels), the theme objects, lights, audio, star spots, the skull and the losing zones.
House objects are referenced by path (docs/house.md). Teacher walkers and items are wired by
their own files with "extend" entries.

    tools/scenes/make_level_scene.py           # write the file
    tools/scenes/make_level_scene.py --check   # exit 1 when the file is not up to date
"""
import sys

from scenefile import SCENES, dump, obj, v, write_or_check

OUT = SCENES / "sample" / "level.json"

# Opening cut scene field per level, and its duration: levels 1 to 12 are released after a fixed
# time, so their cut scenes last exactly that long; 13 to 28 are released after their duration.
OPENING = [
    ("l1_cut_scene", 16), ("l2_cut_scene", 27), ("l3_cut_scene", 20),
    ("M2l1_cut_scene", 12), ("M2l2_cut_scene", 19), ("M2l3_cut_scene", 27),
    ("M3l1_cut_scene", 18), ("M3l2_cut_scene", 16), ("M3l3_cut_scene", 15), ("M3l4_cut_scene", 16.5),
    ("L11_cut_scene", 7), ("L12_cut_scene", 13),
    ("L13_cut_scene", 9), ("L14_cut_scene", 8), ("L15_cut_scene", 8), ("L16_cut_scene", 7),
    ("L17_cut_scene", 9), ("L18_cut_scene", 8), ("L19_cut_scene", 7), ("L20_cut_scene", 8),
    ("L21_cut_scene", 10), ("L22_cut_scene", 9), ("L23_cut_scene", 8), ("L24_cut_scene", 8),
    ("L25_cut_scene", 9), ("L26_cut_scene", 8), ("L27_cut_scene", 7), ("L28_cut_scene", 10),
]

# Final cut scene field of Player per level and its duration. Levels 3 to 10 win after a fixed
# time (the cut scene lasts that long); 2 and 6 are ended by their route scripts, 1 by its seated
# teacher; 11 and 12 by level_win_cutscene after the duration; the rest after the duration.
FINAL = {
    1: ("cut_scene_on", 8), 2: ("l2_finalCutScene", 12), 3: ("l3_finalCutScene", 12),
    4: ("M2_l1_finalCutScene", 22), 5: ("M2_l2_finalCutScene", 25), 6: ("M2_l3_finalCutScene", 12),
    7: ("M3_l1_finalCutScene", 20), 8: ("M3_l2_finalCutScene", 15), 9: ("M3_l3_finalCutScene", 19),
    10: ("M3_l4_finalCutScene", 20), 11: ("L11_finalCutScene", 8), 12: ("L12_finalCutScene", 9),
    13: ("L13_finalCutScene", 7), 14: ("L14_finalCutScene", 6), 15: ("L15_finalCutScene", 7),
    16: ("L16_finalCutScene", 6), 17: ("L17_finalCutScene", 7), 18: ("L18_finalCutScene", 6),
    19: ("L19_finalCutScene", 7), 20: ("L20_finalCutScene", 6),
    23: ("L23_finalCutScene", 6), 24: ("L24_finalCutScene", 6), 25: ("L25_finalCutScene", 6),
    26: ("L26_finalCutScene", 6), 28: ("L28_finalCutScene", 8),
}

# Where each level's story happens, for the cut scene cameras (a point the camera ends at and
# its yaw, pitch).
FOCUS = {
    1: ((-7, 8.0, -8.5), 180, -20), 2: ((7, 2.4, 1.5), 180, -25), 3: ((6, 5.0, 1.0), 180, -20),
    4: ((0, 2.5, 24), 180, -10), 5: ((7, 2.4, 1.5), 180, -25), 6: ((7, 4.8, -5.5), 0, -25),
    7: ((-7, 8.2, 0.5), 180, -20), 8: ((7, 2.3, -4.5), 180, -25), 9: ((7, 2.4, 1.5), 180, -25),
    10: ((-7, 8.2, -1.5), 180, -20),
}


def cut_scene(name, duration, start, end, active=False):
    (sp, sy, spitch), (ep, ey, epitch) = start, end
    return {"name": name, "active": active,
            "cutscene": {"duration": duration, "camera_path": [
                {"t": 0, "position": v(*sp), "yaw": sy, "pitch": spitch},
                {"t": duration, "position": v(*ep), "yaw": ey, "pitch": epitch}]}}


def opening_camera(level):
    # From the street over the lawn toward the room of the level's story.
    if level in FOCUS:
        end = FOCUS[level]
    elif level >= 21:
        end = ((0, 2.2, -1.5), 0, -8)    # the dark house, seen from inside the main door
    else:
        end = ((0, 3.0, 5.0), 0, -12)    # the front of the house
    return ((0, 6, 26), 0, -12), end


def final_camera(level):
    # The exit: from the porch out over the path.
    return ((0, 2.6, 6.5), 180, -10), ((0, 4.5, 16), 0, -15)


def text(name, rect, value="", size=26, align=None, active=True):
    ui = {"kind": "text", "rect": rect, "text": value, "font_size": size}
    if align:
        ui["align"] = align
    return obj(name, active=active, ui=ui)


def button(name, rect, label, target, component, method, colour=None, active=True):
    ui = {"kind": "button", "rect": rect, "label": label,
          "on_click": [{"object": target, "component": component, "method": method}]}
    if colour:
        ui["colour"] = colour
    return obj(name, active=active, ui=ui)


def panel(name, rect, colour, children, active=True):
    return obj(name, active=active, ui={"kind": "panel", "rect": rect, "colour": colour}, children=children)


def star(name, pos):
    # Collected by the look-at ray: tag "stars", a solid box (kinematic: no obstacle for the
    # navigation mesh) and an animator that plays the pickup when the ray switches it on.
    return {"name": name, "tag": "stars", "active": False, "position": v(*pos),
            "shape": {"kind": "sphere", "size": [0.35, 0.35, 0.35], "colour": [1, 0.85, 0.1]},
            "collider": {"shape": "box", "size": [0.35, 0.35, 0.35], "kinematic": True},
            "animator": {"enabled": False, "entry": ["spin"],
                         "states": [{"name": "spin", "keys": [
                             {"t": 0, "position": [0, 0, 0], "scale": [1, 1, 1]},
                             {"t": 0.6, "position": [0, 0.8, 0], "scale": [0.05, 0.05, 0.05]}]}]}}


def marker(name, pos, colour):
    # A hint: a light beam over the place to go.
    return obj(name, pos, active=False, shape={"kind": "cylinder", "size": [0.5, 2.4, 0.5], "colour": colour},
               collider=False)


def build():
    lh = {"type": "level_handeling",
          "level": [f"levels/level{n}" for n in range(1, 29)],
          "t_inst": "LevelCanvas/canvas_/t_inst",
          "map": "LevelCanvas/canvas_/map", "mode2": "LevelCanvas/canvas_/mode2",
          "player": "player", "canvas_": "LevelCanvas/canvas_", "skipCanvas_": "LevelCanvas/skipCanvas_",
          "ok_btn": "LevelCanvas/instructional_panel/ok_btn",
          "l1Arrow": "levels/level1/l1Arrow", "l1Star": "levels/level1/l1Star",
          "Door_2": "house/ground/door2",
          "l21PlayerPos": [0, 0.15, -3.5], "l22PlayerPos": [-1.5, 0.15, -1.2],
          "DreadTutor": "DreadTutor", "DreadPhantom": "DreadPhantom",
          "keyBoardtype": "LevelController/keyBoardtype", "cutsceneMusic": "LevelController/cutsceneMusic",
          "DirectionalLight": "sun", "playerlight": "player/playerlight"}
    for n in range(23, 29):
        lh[f"L{n}PlayerPos"] = f"levels/level{n}/L{n}PlayerPos"
    for n, (field, _) in enumerate(OPENING, start=1):
        lh[field] = f"levels/level{n}/{field}"

    player = {"type": "Player", "player": "player", "canvas_": "LevelCanvas/canvas_",
              "completeSound": "LevelController/completeSound", "cutsceneMusic": "LevelController/finalMusic",
              "detectMusic": "LevelController/detectMusic"}
    for n, (field, _) in FINAL.items():
        player[field] = f"levels/level{n}/{field}"

    starts = {23: (8.6, 3.15, -2.5), 24: (0, 0.15, -3.5), 25: (2.6, 3.15, -13.3),
              26: (0, 0.15, -3.5), 27: (-7, 0.15, -2.5), 28: (0, 0.15, -4)}

    levels = []
    for n in range(1, 29):
        field, duration = OPENING[n - 1]
        start, end = opening_camera(n)
        children = [cut_scene(field, duration, start, end)]
        if n in FINAL:
            ffield, fduration = FINAL[n]
            fstart, fend = final_camera(n)
            final = cut_scene(ffield, fduration, fstart, fend)
            if n <= 10:
                # The endings of levels 1 to 10 are the teacher's, indoors: the cameras of her final
                # sequence show them, so this cut scene holds no view of its own.
                del final["cutscene"]["camera_path"]
            if n in (11, 12):
                final["components"] = [{"type": "level_win_cutscene"}]
            children.append(final)
        if n >= 2:
            # The teacher's catch shows this (pathFollower.level_endPlayer); it loses the level.
            children.append({"name": f"caught_l{n}", "active": False,
                             "cutscene": {"duration": 3, "camera_path": [
                                 {"t": 0, "position": [0, 4, 4], "yaw": 0, "pitch": -30},
                                 {"t": 3, "position": [0, 3, 2], "yaw": 0, "pitch": -40}]},
                             "components": [{"type": "char_caught", "delay": 3}]})
        if n == 1:
            children.append({"name": "l1Arrow", "active": False, "position": [0, 2.4, 3.2],
                             "shape": {"kind": "box", "size": [0.3, 0.3, 0.9], "colour": [0.1, 0.9, 0.3]},
                             "collider": False,
                             "animator": {"entry": ["bob"], "states": [{"name": "bob", "loop": True, "keys": [
                                 {"t": 0, "position": [0, 0, 0]}, {"t": 0.6, "position": [0, 0.3, 0]},
                                 {"t": 1.2, "position": [0, 0, 0]}]}]}})
            s = star("l1Star", (0.8, 1.2, 6.5))
            children.append(s)
        if n in starts:
            children.append({"name": f"L{n}PlayerPos", "position": v(*starts[n])})
        if n == 28:
            # The fire on the ground floor: walking into it loses the level.
            children.append({"name": "fire_zone", "position": [0, 1.1, -9.0],
                             "collider": {"trigger": True, "size": [2.0, 2.2, 1.4]},
                             "components": [{"type": "failtrigger", "loosingPlayer": "levels/level28/burnt_player"}]})
            children.append({"name": "burnt_player", "active": False, "position": [0, 0.15, -8.0],
                             "shape": {"kind": "capsule", "size": [0.6, 1.8, 0.6], "colour": [0.2, 0.2, 0.2]},
                             "collider": False, "particles": {"colour": [1, 0.4, 0.1, 1], "duration": 5}})
        levels.append({"name": f"level{n}", "active": False, "children": children})
    # Level 6's caught sequence hides that level's walker (wired by the teacher's file).

    audio = [
        {"name": "keyBoardtype", "audio": {"clip": "typing", "loop": True, "volume": 0.6}},
        {"name": "cutsceneMusic", "audio": {"clip": "music", "loop": True, "volume": 0.7}},
        {"name": "finalMusic", "audio": {"clip": "music", "loop": True, "volume": 0.7}},
        {"name": "completeSound", "audio": {"clip": "complete"}},
        {"name": "detectMusic", "audio": {"clip": "alarm", "loop": True}},
        {"name": "click", "audio": {"clip": "click"}},
    ]

    hud_hint = {"type": "level_hint", "hint_panel": "LevelCanvas/hint_panel",
                "t_total_stars": "LevelCanvas/hint_panel/t_total_stars",
                "t_totStarMain": "LevelCanvas/canvas_/t_totStarMain",
                "t_hint_star": "LevelCanvas/hint_panel/t_hint_star",
                "hint1_val": [1, 2, 3, 4, 5], "hint2_val": [2, 3, 4, 5, 6],
                "hint3_val": [2, 4, 6, 8, 10], "hint4_val": [3, 5, 7, 9, 11]}
    for k in range(1, 13):
        hud_hint[f"hint{k}"] = f"hints/hint{k}"
    hint_spots = {1: (-7, 6.15, -12.6), 2: (3.4, 3.15, -9.0), 3: (-8, 0, 8), 4: (8, 0, 8),
                  5: (7.4, 0.15, -1.0), 6: (6, 3.15, -13.0), 7: (0, 0.15, -5.5), 8: (6.5, 0.15, -7.5),
                  9: (5.2, 0.15, -1.0), 10: (-5, 0.15, -13.0), 11: (0, 0, 10), 12: (0, 0, 10)}
    hints = [marker(f"hint{k}", hint_spots[k], [0.3, 0.9, 1.0, 0.45]) for k in range(1, 13)]

    canvas_children = [
        panel("instructional_panel", [240, 140, 800, 420], [0.08, 0.1, 0.16, 0.98], [
            text("objective_title", [240, 160, 800, 48], "Your mission", 34, "center"),
            text("instruction_text", [290, 220, 700, 220], "", 30, "center"),
            button("ok_btn", [540, 470, 200, 64], "OK", "HUD", "playUI", "press_ok", [0.2, 0.7, 0.3, 1], active=False),
        ]),
        panel("skipCanvas_", [1060, 20, 200, 64], [0, 0, 0, 0], [
            button("skip_btn", [1060, 20, 200, 64], "Skip", "LevelController", "level_handeling", "ShowPlayer",
                   [0.85, 0.55, 0.1, 1]),
        ], active=False),
        panel("canvas_", [0, 0, 1280, 720], [0, 0, 0, 0], [
            # Where a thumb's walk stick may sit: the left half, below the pause and hint buttons,
            # as tall as the screen on a phone held upright.
            obj("walk_stick", ui={"kind": "stick", "rect": [0, 180, 640, 540], "anchor_x": "left",
                                  "anchor_y": "stretch", "radius": 80, "dead_zone": 0.15, "rest": [180, 560]}),
            text("t_inst", [240, 16, 800, 56], "", 26, "center"),
            button("pause_btn", [20, 20, 80, 64], "II", "HUD", "playUI", "pause", [0.25, 0.5, 0.85, 1]),
            button("hint_btn", [20, 100, 80, 64], "Hint", "HUD", "level_hint", "showHintPanel", [0.85, 0.7, 0.15, 1]),
            text("stars_label", [1110, 96, 80, 40], "Stars", 22),
            text("t_totStarMain", [1190, 96, 70, 40], "0", 22),
            panel("map", [1110, 144, 150, 150], [0.1, 0.12, 0.1, 0.7], [
                text("map_title", [1110, 148, 150, 30], "House", 20, "center"),
                text("map_floors", [1110, 182, 150, 106], "Top\nFirst\nGround\nLawn", 18, "center"),
            ], active=False),
            panel("mode2", [540, 80, 200, 36], [0.5, 0.1, 0.5, 0.8], [
                text("mode2_label", [540, 82, 200, 32], "NEW MODE", 22, "center"),
            ], active=False),
        ], active=False),
        panel("pause_panel", [440, 160, 400, 400], [0.08, 0.08, 0.12, 0.98], [
            text("pause_title", [440, 180, 400, 50], "Paused", 40, "center"),
            button("resume_btn", [520, 260, 240, 64], "Resume", "HUD", "playUI", "resume", [0.2, 0.7, 0.3, 1]),
            button("retry_btn", [520, 350, 240, 64], "Retry", "HUD", "playUI", "retry", [0.25, 0.5, 0.85, 1]),
            button("menu_btn", [520, 440, 240, 64], "Menu", "HUD", "playUI", "menu", [0.25, 0.5, 0.85, 1]),
        ], active=False),
        panel("hint_panel", [390, 160, 500, 400], [0.1, 0.1, 0.2, 0.98], [
            text("hint_title", [390, 180, 500, 50], "Need a hint?", 36, "center"),
            text("hint_price_label", [430, 250, 260, 40], "Price in stars", 24),
            text("t_hint_star", [700, 250, 120, 40], "0", 24),
            text("hint_balance_label", [430, 300, 260, 40], "Your stars", 24),
            text("t_total_stars", [700, 300, 120, 40], "0", 24),
            button("buy_hint_btn", [430, 370, 200, 64], "Buy hint", "HUD", "level_hint", "showHint", [0.2, 0.7, 0.3, 1]),
            button("hint_video_btn", [650, 370, 200, 64], "+1 star (video)", "HUD", "level_hint", "ShowAd",
                   [0.85, 0.55, 0.1, 1]),
            button("close_hint_btn", [565, 470, 150, 56], "Close", "HUD", "level_hint", "hideHintPanel", [0.25, 0.5, 0.85, 1]),
        ], active=False),
    ]

    themes = [
        {"name": "DreadTutor", "active": False, "children": [
            {"name": "chalkboard", "position": [0, 1.6, -13.85],
             "shape": {"kind": "box", "size": [2.4, 1.2, 0.05], "colour": [0.1, 0.25, 0.15]}, "collider": False},
            {"name": "tutor_books", "position": [-3.3, 0.25, -5],
             "shape": {"kind": "box", "size": [0.5, 0.2, 0.35], "colour": [0.6, 0.15, 0.15]}, "collider": False},
        ]},
        {"name": "DreadPhantom", "active": False, "children": [
            {"name": "cobweb", "position": [-3.7, 2.7, -0.4],
             "shape": {"kind": "box", "size": [0.6, 0.6, 0.02], "colour": [0.85, 0.85, 0.9, 0.5]}, "collider": False},
            {"name": "candle", "position": [3.3, 0.75, -5],
             "shape": {"kind": "cylinder", "size": [0.08, 0.3, 0.08], "colour": [0.95, 0.9, 0.7]}, "collider": False,
             "light": {"kind": "point", "colour": [1, 0.6, 0.3], "intensity": 0.6, "range": 3}},
            # A skull that rushes at the player who walks into the lounge's back half.
            {"name": "skull_zone", "position": [0, 1.1, -8.5],
             "collider": {"trigger": True, "size": [7.6, 2.2, 1.0]},
             "components": [{"type": "skullapearing", "MySkull": "DreadPhantom/skull"}]},
            {"name": "skull", "active": False, "position": [0, 1.7, -12.5],
             "shape": {"kind": "sphere", "size": [0.4, 0.4, 0.4], "colour": [0.92, 0.9, 0.82]},
             "collider": {"shape": "box", "size": [0.4, 0.4, 0.4], "trigger": True, "kinematic": True},
             "components": [{"type": "skullmove", "Player": "player", "speed": 0.05}]},
        ]},
    ]

    star_spots = {"name": "star_spots", "components": [{"type": "Star", "stars": [f"star_spots/star{k}" for k in range(1, 7)]}],
                  "children": [star(f"star{k}", p) for k, p in enumerate(
                      [(-2.5, 1.2, 8), (-6, 1.0, -1.5), (6, 1.3, -8.5), (-6, 4.2, -10), (6, 4.2, -8), (2, 7.2, -4)], start=1)]}

    losing = {"name": "losing_zones", "children": [
        # The garden pond: a player who walks in is done for.
        {"name": "pond_zone", "position": [19.5, 0.6, -1],
         "collider": {"trigger": True, "size": [3.0, 1.2, 2.4]},
         "components": [{"type": "failtrigger", "loosingPlayer": "losing_zones/pond_splash"}]},
        {"name": "pond_splash", "active": False, "position": [19.5, 0.1, -1],
         "shape": {"kind": "cylinder", "size": [2.4, 0.1, 2.4], "colour": [0.3, 0.55, 0.9, 0.8]}, "collider": False,
         "particles": {"colour": [0.7, 0.85, 1, 1], "duration": 5}},
    ]}

    objects = [
        {"name": "LevelController", "components": [lh], "children": audio},
        {"name": "HUD", "components": [
            {"type": "playUI", "pause_panel": "LevelCanvas/pause_panel",
             "instructional_panel": "LevelCanvas/instructional_panel",
             "click": "LevelController/click", "keyBoardtype": "LevelController/keyBoardtype"},
            hud_hint]},
        {"name": "levels", "children": levels},
        {"name": "hints", "children": hints},
        star_spots,
        losing,
        *themes,
        # The follow camera the teacher's sequences steer (their scripts change its offset). It
        # watches over the player from the lawn side and renders only when nothing else does.
        {"name": "FollowCamera", "position": [0, 3, 18], "camera": {"field_of_view": 60, "priority": -1},
         "components": [{"type": "camera_follow", "target": "player", "offset": [0, 3, 6]}]},
        {"template": "canvas", "name": "LevelCanvas", "children": canvas_children},
        # The player starts hidden; the controller shows it when the opening cut scene ends.
        {"extend": "player", "active": False, "components": [player],
         "children": [{"name": "playerlight", "active": False, "position": [0, 1.7, 0],
                       "light": {"kind": "point", "colour": [1, 0.95, 0.8], "intensity": 1.2, "range": 6}}]},
    ]
    return {"comment": "Level play: the level controller, the 28 levels with their cut scenes, the HUD, hints, "
                       "side props. Generated by tools/scenes/make_level_scene.py (edit it there).",
            "template_files": ["templates/ui.json"],
            "objects": objects}


def main():
    return write_or_check({OUT: dump(build())})

if __name__ == "__main__":
    sys.exit(main())
