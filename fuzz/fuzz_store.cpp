// A preference store file as the game finds it (damaged, cut off, somebody else's): it opens
// and reads, or it is refused with a PrefsError; and values of any bytes go in and come back.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/prefs/preference_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("ph-fuzz-store-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  auto file = dir / "prefs.sqlite3";
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(dir / (std::string("prefs.sqlite3") + suffix));
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  try {
    auto store = ph::PreferenceStore::open(file);
    (void)store->get_int("TotalCash");
    (void)store->get_string("GameMode");
    // The input's halves as a key and a value.
    std::string key = bytes.substr(0, bytes.size() / 2), value = bytes.substr(bytes.size() / 2);
    store->set_string(key, value);
    if (store->get_string(key) != value) __builtin_trap();
    store->set_int(key, static_cast<int32_t>(size));
    if (store->get_int(key) != static_cast<int32_t>(size)) __builtin_trap();
  } catch (const ph::PrefsError&) {
  }
  return 0;
}
