// Every drive script in tests/e2e/scripts runs against the real game and must pass.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"
#include "support/test_engine.h"

namespace {

std::vector<std::string> scripts() {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(PH_TEST_DATA).parent_path() / "e2e" / "scripts"))
    if (e.path().extension() == ".jsonl") out.push_back(e.path().string());
  // Directory order is unspecified; sorting gives the tests the same order on every machine.
  std::sort(out.begin(), out.end());
  return out;
}

class DriveScript : public ::testing::TestWithParam<std::string> {};

TEST_P(DriveScript, Passes) {
  ph::test::TempDir data;
  auto r = ph::test::run_process({PH_PRANKHOUSE_EXE, "--headless", "--drive", GetParam(), "--data-dir",
                                  data.path().string()});
  // A long log is cut to its last 4000 characters: 10000 characters are printed from position
  // 6000, a shorter log from 0.
  EXPECT_EQ(r.exit_code, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
}

// GoogleTest takes only letters, digits and underscores in a name, so a stem like "a-b" becomes
// "a_b". Stems must still differ after that, as duplicate names are refused.
INSTANTIATE_TEST_SUITE_P(Scripts, DriveScript, ::testing::ValuesIn(scripts()), [](const auto& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
