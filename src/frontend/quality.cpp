/*
 * Maps quality names to values and back, and keeps a process-wide override that chosen_quality
 * looks at before the stored setting, where a negative value means no choice.
 */
#include "frontend/quality.h"

#include "platform/settings.h"

namespace ph::view {

namespace {
std::optional<render::Quality> g_override;
// Indexed by the enum's value, so the order must follow render::Quality.
constexpr const char* kNames[] = {"low", "medium", "high"};
}  // namespace

std::optional<render::Quality> parse_quality(std::string_view name) {
  for (int i = 0; i < 3; ++i)
    if (name == kNames[i]) return static_cast<render::Quality>(i);
  return std::nullopt;
}

const char* quality_name(render::Quality q) { return kNames[static_cast<int>(q)]; }

void set_quality_override(std::optional<render::Quality> q) { g_override = q; }

std::optional<render::Quality> chosen_quality() {
  if (g_override) return g_override;
  const int setting = Settings::current().quality;
  if (setting < 0) return std::nullopt;
  return static_cast<render::Quality>(setting);
}

}  // namespace ph::view
