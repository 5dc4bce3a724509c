// Application services: the debug log, the seeded random generator, the UTC clock, quitting and
// outside links.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ph {

namespace Debug {
void Log(std::string_view line);  // one plain line to stderr, the --log file and the test sink
}

namespace Random {
int Range(int min_inclusive, int max_inclusive);      // both bounds included
float Range(float min_inclusive, float max_inclusive);
}

namespace Application {
void Quit();                              // ends the run after the current frame
bool OpenURL(std::string_view url);       // http/https only, started without a shell; false if refused
std::string identifier();                 // the application identifier
int64_t utc_now_seconds();                // the application clock (tests can set it)
std::string utc_now_iso8601();
bool headless();
std::filesystem::path config_file(std::string_view name);  // a settings file next to the scene files
}

}  // namespace ph
