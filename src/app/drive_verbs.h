// The drive verbs of the whole game in one table, each part adding its own once.
#pragma once

#include "engine/driver.h"

namespace ph {

const DriveVerbs& drive_verbs();  // built on first use: the core's verbs, then each part's

void add_player_verbs(DriveVerbs& verbs);       // drive_player.cpp: walking, looking, pictures
void add_interaction_verbs(DriveVerbs& verbs);  // drive_interaction.cpp: the action button, the keypad
void add_teacher_verbs(DriveVerbs& verbs);      // drive_teacher.cpp: chases and distances
void add_level_verbs(DriveVerbs& verbs);        // drive_level.cpp: the result screen
void add_ads_verbs(DriveVerbs& verbs);          // drive_ads.cpp: the simulated networks, the app's state
void add_feedback_verbs(DriveVerbs& verbs);     // drive_feedback.cpp: what the view tells the player
void add_audio_verbs(DriveVerbs& verbs);        // drive_audio.cpp: the mixer's channels
void add_autoplay_verbs(DriveVerbs& verbs);     // drive_autoplay.cpp: the bot plays the loaded level

}  // namespace ph
