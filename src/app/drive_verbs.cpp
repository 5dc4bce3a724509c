/*
 * Builds the table of drive verbs on the first call, core verbs first, and returns that same table
 * afterwards.
 */
#include "app/drive_verbs.h"

namespace ph {

const DriveVerbs& drive_verbs() {
  static const DriveVerbs table = [] {
    DriveVerbs t;
    add_core_verbs(t);
    add_player_verbs(t);
    add_interaction_verbs(t);
    add_teacher_verbs(t);
    add_level_verbs(t);
    add_ads_verbs(t);
    add_feedback_verbs(t);
    add_audio_verbs(t);
    add_autoplay_verbs(t);
    return t;
  }();
  return table;
}

}  // namespace ph
