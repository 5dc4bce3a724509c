/*
 * Loads the menu links from settings.json and opens them on request. Reading collects problems as
 * text instead of stopping at the first bad link, and a link that fails its checks keeps the value
 * LinkSettings starts with. One overload hands the problems to its caller; the other logs them and
 * returns whatever could be read.
 */
#include "menus/game_settings.h"

#include <nlohmann/json.hpp>

#include "platform/json_file.h"
#include "platform/app.h"

namespace menus {

using nlohmann::json;

std::filesystem::path settings_file() { return ph::Application::config_file("settings.json"); }

namespace {

// A case-sensitive prefix test: a scheme written in capitals is refused.
bool web_address(const std::string& s) { return s.starts_with("https://") || s.starts_with("http://"); }

// Holds references to the document and the problem list, so it must not outlive either.
struct Reader {
  const json& doc;
  std::string file;
  std::vector<std::string>& problems;

  // Adds at most one problem per link and writes out only after every test has passed. The
  // contains test comes first because operator[] on a const json object requires the key to exist.
  // A nested key is reported with its path, such as "cross_promotion.game1_ios".
  void link(const json& obj, const std::string& where, const char* key, std::string& out) const {
    std::string name = where.empty() ? key : where + "." + key;
    if (!obj.contains(key)) return problems.push_back(file + ": " + name + ": missing");
    if (!obj[key].is_string()) return problems.push_back(file + ": " + name + ": expected a string");
    std::string v = obj[key];
    if (!web_address(v)) return problems.push_back(file + ": " + name + ": expected an http or https address, found \"" + v + "\"");
    out = v;
  }
  void only(const json& obj, const std::string& where, std::initializer_list<const char*> keys) const {
    for (auto& [k, v] : obj.items()) {
      // "comment" is accepted in any object checked here, which leaves room for notes in the file.
      bool known = k == "comment";
      for (const char* want : keys) known = known || k == want;
      if (!known) problems.push_back(file + ": " + (where.empty() ? "" : where + ".") + k + ": unknown key");
    }
  }
};

}  // namespace

LinkSettings read_link_settings(std::vector<std::string>& problems) {
  LinkSettings out;
  std::filesystem::path path = settings_file();
  std::string error;
  auto read = ph::read_json_file(path, error);
  if (!read) {
    std::error_code ec;
    // A file that exists but failed to read keeps the reader's own message. The error_code
    // overload of exists does not throw.
    problems.push_back(std::filesystem::exists(path, ec) ? error : path.string() + ": cannot read the settings file");
    return out;
  }
  const json& doc = *read;
  if (!doc.is_object()) {
    problems.push_back(path.string() + ": expected one JSON object");
    return out;
  }
  Reader r{doc, path.string(), problems};
  r.only(doc, "", {"application_identifier", "store_page_prefix", "developer_page", "privacy_page", "cross_promotion"});
  // Checked but not copied into out. The order matters: get<std::string>() throws on a value that
  // is not a string.
  if (!doc.contains("application_identifier") || !doc["application_identifier"].is_string() ||
      doc["application_identifier"].get<std::string>().empty())
    problems.push_back(r.file + ": application_identifier: expected a non-empty string");
  r.link(doc, "", "store_page_prefix", out.store_page_prefix);
  r.link(doc, "", "developer_page", out.developer_page);
  r.link(doc, "", "privacy_page", out.privacy_page);
  if (!doc.contains("cross_promotion") || !doc["cross_promotion"].is_object()) {
    problems.push_back(r.file + ": cross_promotion: expected an object of four links");
    // The three links read above are still returned.
    return out;
  }
  const json& cp = doc["cross_promotion"];
  r.only(cp, "cross_promotion", {"game1_android", "game2_android", "game1_ios", "game2_ios"});
  r.link(cp, "cross_promotion", "game1_android", out.game1_android);
  r.link(cp, "cross_promotion", "game2_android", out.game2_android);
  r.link(cp, "cross_promotion", "game1_ios", out.game1_ios);
  r.link(cp, "cross_promotion", "game2_ios", out.game2_ios);
  return out;
}

LinkSettings read_link_settings() {
  std::vector<std::string> problems;
  LinkSettings s = read_link_settings(problems);
  for (auto& p : problems) ph::Debug::Log("settings: " + p);
  return s;
}

void open_link(const std::string& url, const char* what) {
  // A link that was rejected while reading can arrive here empty; it is logged and nothing opens.
  if (url.empty()) {
    ph::Debug::Log(std::string("no address for ") + what + " in the settings");
    return;
  }
  ph::Application::OpenURL(url);
}

}  // namespace menus
