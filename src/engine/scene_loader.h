// Scene files: JSON, one per scene, read and checked before the scene starts.
//
//   {
//     "templates": { "door": { "shape": {...}, "components": [...] } },
//     "template_files": ["templates/house.json"],        // more templates, relative to scenes/
//     "includes": ["sample/house.json"],                  // objects of other files, loaded first
//     "settings": {"ambient": [0.3, 0.3, 0.35, 1], "clear_colour": [0.5, 0.7, 0.9],
//                  "night_clear_colour": [0.02, 0.03, 0.07], "navigation": true},
//     "objects": [
//       { "name": "Canvas", "tag": "Untagged", "active": true,
//         "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//         "template": "door",                             // start from a template, then override
//         "shape": {"kind": "box", "size": [1, 2, 0.1], "colour": [0.6, 0.4, 0.2]},
//         "collider": {"trigger": true},                  // false: no collider for the shape
//         "ui": {"kind": "text", "rect": [0, 0, 200, 40], "text": "..."},
//         "camera": {"field_of_view": 60},
//         "components": [ {"type": "loadmenu", "loadingBar": "Canvas/Panel/bar"} ],
//         "children": [ ... ] },
//       { "extend": "house/kitchen/table", "components": [...], "children": [...] } ] }
//
// An "extend" entry merges into an object made anywhere in the scene (components by type,
// children by name), so each part of the game can keep its objects and wiring in its own file.
//
// References name objects by path from the scene root ("Canvas/Panel/bar"), or relative to the
// object that holds the field ("./child", "../sibling", "."). Every problem is reported with the
// file, the object path, the component, the field and the reason.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/object.h"

namespace ph {

struct SceneSettings {
  Vec4 ambient{0.35f, 0.35f, 0.4f, 1.f};
  Vec3 clear_colour{0.45f, 0.62f, 0.85f};
  Vec3 night_clear_colour{0.02f, 0.03f, 0.07f};  // the sky while no directional light shines
  bool navigation = false;  // build a navigation mesh from the static solids
};

struct LoadedScene {
  SceneSettings settings;
  std::vector<std::unique_ptr<GameObject>> roots;
  std::multimap<std::string, Ref<GameObject>, std::less<>> aliases;  // "<owner>.<field>" and unique field names
  std::vector<std::pair<std::string, Ref<GameObject>>> waypoints;  // "<owner path>: <Class>.<field>[i]" and the point
};

struct PreparedScene;

// Scene files read before, kept parsed with their templates expanded and extends applied, so a
// scene loaded again is only built. An entry is used only while every file it was read from
// still holds the same bytes (size and hash), so an edited file is read again.
class SceneFileCache {
 public:
  SceneFileCache();
  ~SceneFileCache();
  SceneFileCache(const SceneFileCache&) = delete;
  SceneFileCache& operator=(const SceneFileCache&) = delete;

  // The document of `key` if none of its files changed since; otherwise null, and it is dropped.
  const PreparedScene* current(const std::string& key);
  // A document that built without a problem. It is kept from its second load on: most files
  // load once, and the first load of the game's scene also builds the navigation mesh, which is
  // when the game's memory peaks.
  void offer(const std::string& key, std::unique_ptr<PreparedScene> scene);
  size_t size() const { return entries_.size(); }

 private:
  std::map<std::string, std::unique_ptr<PreparedScene>> entries_;
  std::set<std::string> loaded_once_;
};

// Builds a scene's objects (not yet live). Throws SceneError listing every problem. With a
// cache, the file is read, parsed and expanded only when it (or a file it names) changed.
LoadedScene load_scene_file(const std::filesystem::path& file, const std::filesystem::path& scenes_dir,
                            SceneFileCache* cache = nullptr);
// The same checks without keeping the result.
void check_scene_file(const std::filesystem::path& file, const std::filesystem::path& scenes_dir);

}  // namespace ph
