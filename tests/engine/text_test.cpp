/*
 * Checks UTF-16 lengths and prefixes of UTF-8 strings, then which addresses Application::OpenURL
 * passes on. The URL test replaces the engine's open hook with a recorder, so accepted addresses
 * land in a vector that is counted at the end.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

using ph::utf16_length;
using ph::utf16_prefix;

TEST(Utf16, CountsCodeUnitsAndNeverSplitsACodePoint) {
  struct Case {
    const char* text;
    size_t units;
  };
  // U+1F600 lies above U+FFFF and takes two units, so "a", the pair and "b" make 4.
  const Case cases[] = {
      {"", 0}, {"abc", 3}, {"Don\u2019t", 5}, {"Wait\u2026", 5}, {"caf\u00e9", 4}, {"a\U0001F600b", 4},
  };
  for (auto& c : cases) EXPECT_EQ(utf16_length(c.text), c.units) << c.text;
  EXPECT_EQ(utf16_prefix("Don\u2019t", 4), "Don\u2019");
  EXPECT_EQ(utf16_prefix("a\U0001F600b", 2), "a");  // half a surrogate pair is left out
  EXPECT_EQ(utf16_prefix("a\U0001F600b", 3), "a\U0001F600");
  EXPECT_EQ(utf16_prefix("abc", 10), "abc");
}

#include "platform/app.h"
#include "support/test_engine.h"

TEST(OutsideLinks, OnlyWebAddressesOpen) {
  ph::test::SceneFixture f({});
  std::vector<std::string> opened;
  f.engine->open_url_hook = [&](std::string_view u) {
    opened.emplace_back(u);
    return true;
  };
  EXPECT_TRUE(ph::Application::OpenURL("https://example.org/app?id=1"));
  EXPECT_TRUE(ph::Application::OpenURL("http://example.org"));
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://x.org/a b", "ftp://x.org", "", "-https://x"})
    EXPECT_FALSE(ph::Application::OpenURL(bad)) << bad;
  // Two entries show that no refused address reached the hook, which a false return alone would
  // not prove.
  EXPECT_EQ(opened.size(), 2u);
}
