/*
 * Holds the staging data for the 28 levels and hands out one level's row by number. The short
 * action arrays come first; the rows of kRows then name the arrays to run at set-up, around the
 * opening cut scene and at the release, and a field left out keeps its default from Row. Rows hold
 * spans, not copies, so the arrays stand at namespace scope and live as long as the program.
 * Nothing is executed here: the actions are data for a caller to apply to a level_handeling
 * object. A row's place is its level, so inserting or moving a row renumbers the levels behind it.
 */
#include "level/level_table.h"

#include "level/staging_words.h"

namespace level_table {

namespace {

using Staged = level_handeling;
using A = staging::Action<level_handeling>;
using L = level_handeling;
using staging::ambient;
using staging::log;
using staging::untag;

// Black ambient light with alpha 1. Levels 22 to 25 apply it at set-up and level 21 at its
// release, so a change here alters the look of five levels.
constexpr ph::Vec4 kBlack{0.f, 0.f, 0.f, 1.f};

// Set-up at the start
constexpr A first_play_guide[] = {SHOW_WHEN_PREF(l1Arrow, "Level1Skp", 0), SHOW_WHEN_PREF(l1Star, "Level1Skp", 0)};
// Level 4. Its instruction sends the player to break the lock on the main gate, so the lock is
// shown from the start and does not wait for the release.
constexpr A gate_lock[] = {SHOW(M2_DoorLock)};
// Level 13 stages nothing at the start; this only leaves a trace in the log, as playing_13 does
// when the cut scene begins.
constexpr A in_13[] = {log("In lvl 13")};
// Level 17 replaces one object by another in two steps: originalketchup goes at set-up, and
// L17_ketchup comes with `ketchup` after the instruction is typed. Without this step both could be
// in the scene after the release.
constexpr A no_ketchup[] = {HIDE(originalketchup)};
// Level 21 only moves the player at set-up. The ambient light is left alone, so this row does not
// darken its own opening cut scene; dark_21 does that at the release.
constexpr A at_21[] = {PLACE(player, l21PlayerPos)};
// The ambient light goes black before the cut scene starts, which is why `torch`, run later at the
// release, carries no ambient action. The same holds for levels 23 to 25. Level 22 places the
// player with PLACE, as level 21 does; from level 23 on the word is PLACE_AT.
constexpr A at_22_dark[] = {ambient(kBlack), PLACE(player, l22PlayerPos)};
constexpr A at_23_dark[] = {ambient(kBlack), PLACE_AT(player, L23PlayerPos)};
constexpr A at_24_dark[] = {ambient(kBlack), PLACE_AT(player, L24PlayerPos)};
constexpr A at_25_dark[] = {ambient(kBlack), PLACE_AT(player, L25PlayerPos)};
// Level 26 has no light action in any of its steps, unlike levels 21 to 25.
constexpr A at_26[] = {PLACE_AT(player, L26PlayerPos)};
// Removing the digital lock is the objective of level 26, so levels 27 and 28 start without it.
// Both rows hide it themselves, because a row inherits nothing from the row before.
constexpr A at_27[] = {HIDE(digitallock), PLACE_AT(player, L27PlayerPos)};
// Starts from what the two levels before achieve: no digital lock and no planks. Levels 21 to 27
// untag "door2" once the release is scheduled; here that happens at set-up together with the
// opening of Door_2, so the row of level 28 has no cut_started step.
constexpr A at_28[] = {HIDE(digitallock), HIDE(planks), untag("door2"), ANIM_PLAY(Door_2, "open"),
                       PLACE_AT(player, L28PlayerPos)};

// The opening cut scene
constexpr A playing_13[] = {log("Playing CutScene lvl 13")};
// Level 21 only. It runs as cut_start, so cutsceneMusic is silenced before the cut scene is shown.
constexpr A music_off[] = {SILENCE(cutsceneMusic)};
// Level 25 only: the sun is already off while the cut scene plays. `torch` hides DirectionalLight
// again at the release, which is a repeat for this level but needed by levels 22 to 24, which
// share it.
constexpr A sun_off[] = {HIDE(DirectionalLight)};
// Levels 21 and 22. They show manuallock, while the rows of later levels do not, unlocking the
// main door being the objective of level 22.
constexpr A door2_lock_pc[] = {untag("door2"), SHOW(manuallock), HIDE(pcscreen)};
// Levels 23 to 25: the same without the lock. No action in this table shows pcscreen again.
constexpr A door2_pc[] = {untag("door2"), HIDE(pcscreen)};
// Levels 26 and 27, which leave pcscreen as the scene has it.
constexpr A door2[] = {untag("door2")};

// The release
constexpr A fifth_child[] = {HIDE_CHILD(lvl1teacher, 4)};
// Level 14 shows two things at different moments: this spot first, before the walker appears, and
// the L14_usb object through `usb` after the instruction is typed.
constexpr A usb_place[] = {SHOW(L14_usbplace)};
// Level 21. It needs the ambient action that `torch` lacks, because at_21 did not darken the
// scene.
constexpr A dark_21[] = {HIDE(DirectionalLight), ambient(kBlack), SHOW(playerlight)};
// Levels 22 to 25. It relies on the set-up having made the ambient light black; a level that uses
// it without such a set-up keeps its ambient light and loses only the sun.
constexpr A torch[] = {HIDE(DirectionalLight), SHOW(playerlight)};
// Level 24 runs this as release_before_text, so the object is there before the instruction is
// typed. `code` does the same for level 26; the other item arrays come after the text.
constexpr A screwdriver[] = {SHOW(L24_screwdriver)};
constexpr A code[] = {SHOW(L26_code)};
constexpr A bowl[] = {SHOW(l2_BowlonTable)};
// Level 5 runs this as release_last, after the skip key is written. Two separate objects stand for
// one pizza, so showing one must go with hiding the other or it would be seen twice.
constexpr A pizza_to_table[] = {SHOW(pizza_on_table), HIDE(pizza_on_shelf)};
constexpr A particle[] = {SHOW(M2l3_particle)};
// Shared by levels 9 and 10, so an edit for one changes the other. The particle object is the one
// level 6 shows through `particle`.
constexpr A cake[] = {SHOW(M2l3_particle), SHOW(cake_onTable)};
// From here to `key`, one array for each of levels 11 to 22, in level order, run as release_items.
// Levels 23 to 28 have no such step.
constexpr A mobile[] = {SHOW(L11_mobile_on_table)};
constexpr A chalk[] = {SHOW(L12_chalk_on_table)};
constexpr A purse[] = {SHOW(L13_purse)};
constexpr A usb[] = {SHOW(L14_usb)};
constexpr A makeup[] = {SHOW(L15_makeup)};
constexpr A remote[] = {SHOW(L16_remote)};
constexpr A ketchup[] = {SHOW(L17_ketchup)};
constexpr A saw[] = {SHOW(L18_saw)};
constexpr A nacklace[] = {SHOW(L19_nacklace)};
constexpr A bag[] = {SHOW(L20_bag)};
// What appears is the trap to be disarmed, not the drill machine that the instruction tells the
// player to find; this table has no action for the drill.
constexpr A trap[] = {SHOW(L21_trap)};
constexpr A key[] = {SHOW(L22_key)};

// clang-format off
const Row kRows[kLevels] = {
    {.objective = "It’s time to teach a lesson to Roster Teacher…!!", .skip_key = "Level1Skp",
     .hint_counter = "Hint1Counter", .hint_prices = 1, .cut_scene = &L::l1_cut_scene, .release_after = 16.f,
     .walker = nullptr, .instruction = "Pick the mouse trap from the cupboard located at ground floor.",
     .setup = first_play_guide, .release_first = fifth_child},
    {.objective = "Mix Salt in Teachers Food Bowl.", .skip_key = "Level2Skp", .hint_counter = "Hint2Counter",
     .hint_prices = 2, .cut_scene = &L::l2_cut_scene, .release_after = 27.f, .walker = &L::l2_teacher_walk,
     .instruction = "Pick salt from upper floor.", .release_items = bowl},
    {.objective = "Ohhh… There is something more entertaining to do. Teacher Loves to Watch TV.",
     .skip_key = "Level3Skp", .hint_counter = "Hint3Counter", .hint_prices = 3, .cut_scene = &L::l3_cut_scene,
     .release_after = 20.f, .walker = &L::l3_teacher_walk, .instruction = "Find hammer from Lawn."},
    {.objective =
         "Teacher is Planning to got to her Best Friends Birthday Party. Let’s steal her dress and ruin her plan.",
     .skip_key = "Level4Skp", .hint_counter = "M2Hint1Counter", .hint_prices = 1, .cut_scene = &L::M2l1_cut_scene,
     .release_after = 12.f, .walker = &L::M2l1_teacher_walk,
     .instruction = "Teacher has placed a lock on the Main Gate to restrict your Entrance. Pick hammer from lawn and "
                    "break main gate lock",
     .setup = gate_lock},
    {.objective = "Teacher just hate Red Chilli. Let’s add more spice in the story.", .skip_key = "Level5Skp",
     .hint_counter = "M2Hint2Counter", .hint_prices = 2, .cut_scene = &L::M2l2_cut_scene, .release_after = 19.f,
     .walker = &L::M2l2_teacher_walk, .instruction = "Find the Red Chilli Bottle from ground floor.",
     .release_last = pizza_to_table},
    {.objective = "Its Teacher gym time.Teacher is on the first - floor room.", .skip_key = "M2Level3Skp",
     .hint_counter = "M2Hint3Counter", .hint_prices = 3, .cut_scene = &L::M2l3_cut_scene, .release_after = 27.f,
     .walker = &L::M2l3_teacher_walk, .instruction = "Find oil from first floor", .release_items = particle},
    {.objective = "Find Pin From Ground And Place On Madam Sofa At Top", .skip_key = "M3Level1Skp",
     .hint_counter = "M3Hint1Counter", .hint_prices = 1, .cut_scene = &L::M3l1_cut_scene, .release_after = 18.f,
     .walker = &L::M3l1_teacher_walk, .instruction = "Fin Pin From Ground Floar"},
    {.objective = "Free The Cat That Madam Has Lock Up", .skip_key = "M3Level2Skp", .hint_counter = "M3Hint2Counter",
     .hint_prices = 2, .cut_scene = &L::M3l2_cut_scene, .release_after = 16.f, .walker = &L::M3l2_teacher_walk,
     .instruction = "You Have To Find Hammer From Sport Room On Ground Floar"},
    {.objective = "Its a Time To Ruin Miss Birthday. Blow Up Her Cake And Enjoy The Fireworks",
     .skip_key = "M3Level3Skp", .hint_counter = "M3Hint3Counter", .hint_prices = 3, .cut_scene = &L::M3l3_cut_scene,
     .release_after = 15.f, .walker = &L::M3l3_teacher_walk,
     .instruction = "You Have To Find Spark From Ground Floar", .release_items = cake},
    {.objective = "To Teach Lesson Place A Spider On Madam Books", .skip_key = "M3Level4Skp",
     .hint_counter = "M3Hint4Counter", .hint_prices = 4, .cut_scene = &L::M3l4_cut_scene, .release_after = 16.5f,
     .walker = &L::M3l4_teacher_walk, .instruction = "You Have To Find Gloves From Ground Floor",
     .release_items = cake},
    {.objective = "To Teach Lesson Pick Teacher Mobile And Run Away", .skip_key = "Level11Skp",
     .cut_scene = &L::L11_cut_scene, .release_after = 7.f, .walker = &L::L11_teacher_walk,
     .instruction = "You Have To Find Teacher Mobile From Ground Floar Sofa Room", .release_items = mobile},
    {.objective = "To Teach Lesson Pick Chalk Form Sofa", .skip_key = "Level12Skp", .cut_scene = &L::L12_cut_scene,
     .release_after = 13.f, .walker = &L::L12_teacher_walk,
     .instruction = "You Have To Find Teacher Chalk From First Floar BedRoom", .release_items = chalk},
    {.objective = "To Teach Lesson Take Purse and Run From House", .skip_key = "Level13Skp",
     .cut_scene = &L::L13_cut_scene, .release_after = 0, .walker = &L::L13_teacher_walk,
     .instruction = "You Have To Find Teacher Purse From Lounge in Ground Floor", .setup = in_13,
     .cut_start = playing_13, .release_items = purse, .first_play_log = "Lvl 13 skp change from 0 to 1"},
    {.objective = "To Teach Lesson Place Virus in Teacher's Computer", .skip_key = "Level14Skp",
     .cut_scene = &L::L14_cut_scene, .release_after = 0, .walker = &L::L14_teacher_walk,
     .instruction = "You Have To Find usb From Ground Floor", .release_first = usb_place, .release_items = usb},
    {.objective = "To Teach Lesson Destroy Teacher's Make-up", .skip_key = "Level15Skp",
     .cut_scene = &L::L15_cut_scene, .release_after = 0, .walker = &L::L15_teacher_walk,
     .instruction = "You Have To Find make-up From Ground Floor's Bedroom", .release_items = makeup},
    {.objective = "To Teach Lesson Turn Teacher's A.C off", .skip_key = "Level16Skp", .cut_scene = &L::L16_cut_scene,
     .release_after = 0, .walker = &L::L16_teacher_walk,
     .instruction = "You Have To Find A.C remote From Ground Floor's Bedroom", .release_items = remote},
    {.objective = "Teacher loves her painting collection. Put Ketchup on her favourite painting",
     .skip_key = "Level17Skp", .cut_scene = &L::L17_cut_scene, .release_after = 0, .walker = &L::L17_teacher_walk,
     .instruction = "You Have To Find Ketchup from Ground Floor", .setup = no_ketchup, .release_items = ketchup},
    {.objective = "To teach Lesson Cut Teacher's Chair with Saw", .skip_key = "Level18Skp",
     .cut_scene = &L::L18_cut_scene, .release_after = 0, .walker = &L::L18_teacher_walk,
     .instruction = "You Have To Find Saw from Top Floor", .release_items = saw},
    {.objective = "To teach Lesson Take Teacher's Lovely Nacklace", .skip_key = "Level19Skp",
     .cut_scene = &L::L19_cut_scene, .release_after = 0, .walker = &L::L19_teacher_walk,
     .instruction = "You Have To Find Nacklace from Ground Floor's Bedroom", .release_items = nacklace},
    {.objective = "Throw Garbage Bag on Teacher's Bed", .skip_key = "Level20Skp", .cut_scene = &L::L20_cut_scene,
     .release_after = 0, .walker = &L::L20_teacher_walk, .instruction = "You Have To Find Garbage Bag from Lawn",
     .release_items = bag},
    {.objective = "Find the trap in the house and disarm it", .skip_key = "Level21Skp",
     .cut_scene = &L::L21_cut_scene, .release_after = 0, .walker = &L::L21_teacher_walk,
     .instruction = "You Have To Find Drill Machine from 1st Floor", .setup = at_21, .cut_start = music_off,
     .cut_started = door2_lock_pc, .release_first = dark_21, .release_items = trap},
    {.objective = "Find the key and unlock the lock of main door", .skip_key = "Level22Skp",
     .cut_scene = &L::L22_cut_scene, .release_after = 0, .walker = &L::L22_teacher_walk,
     .instruction = "You Have To Find Key from Ground Floor", .setup = at_22_dark, .cut_started = door2_lock_pc,
     .release_first = torch, .release_items = key},
    {.objective = "Find the Code of Digital Lock in Computer", .skip_key = "Level23Skp",
     .cut_scene = &L::L23_cut_scene, .release_after = 0, .walker = &L::L23_teacher_walk,
     .instruction = "Find Code in Computer Present in 1st Floor", .setup = at_23_dark, .cut_started = door2_pc,
     .release_first = torch},
    {.objective = "Find the Screw Driver To open Fuse Box", .skip_key = "Level24Skp", .cut_scene = &L::L24_cut_scene,
     .release_after = 0, .walker = &L::L24_teacher_walk, .instruction = "Find Screw Driver From Ground Floor",
     .setup = at_24_dark, .cut_started = door2_pc, .release_first = torch, .release_before_text = screwdriver},
    {.objective = "Find the Tape to Fix Wires in Fuse Box", .skip_key = "Level25Skp", .cut_scene = &L::L25_cut_scene,
     .release_after = 0, .walker = &L::L25_teacher_walk, .instruction = "Find Tape From Ground Floor",
     .setup = at_25_dark, .cut_start = sun_off, .cut_started = door2_pc, .release_first = torch},
    {.objective = "Put Code in Digital Lock to remove it", .skip_key = "Level26Skp", .cut_scene = &L::L26_cut_scene,
     .release_after = 0, .walker = &L::L26_teacher_walk, .instruction = "Find Code in Computer and Memorize it",
     .setup = at_26, .cut_started = door2, .release_before_text = code},
    {.objective = "Remove Wood Planks From main Door", .skip_key = "Level27Skp", .cut_scene = &L::L27_cut_scene,
     .release_after = 0, .walker = &L::L27_teacher_walk, .instruction = "Find CrowBar in Ground Floor",
     .setup = at_27, .cut_started = door2},
    {.objective = "Remove The fire and Run out of House", .skip_key = "Level28Skp", .cut_scene = &L::L28_cut_scene,
     .release_after = 0, .walker = &L::L28_teacher_walk,
     .instruction = "Find Water Bucket From Ground Floor's WashRoom", .setup = at_28},
};
// clang-format on

}  // namespace

// Levels count from 1 and the array from 0: level 5 reads kRows[4], with its 19 s release and
// price list 2. There is no range check, so 0 or 29 would read outside the array; callers test
// valid(level) first, as hint_counter_key and hint_price_list do. The reference stays good for the
// whole run.
const Row& row(int level) { return kRows[level - 1]; }

}  // namespace level_table
