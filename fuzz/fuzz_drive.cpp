// A drive script as the parser reads it before anything runs: accepted or refused with the
// line and the reason.
#include <cstdint>
#include <sstream>
#include <string>

#include "app/drive_verbs.h"
#include "engine/driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    (void)ph::Driver::parse(in, ph::drive_verbs());
  } catch (const ph::DriveFailure&) {
  }
  return 0;
}
