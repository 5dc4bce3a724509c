/*
 * Turns a scene's JSON files into live objects in two stages. The first reads the main file with
 * its includes and template files, expands templates and applies extends, giving a PreparedScene
 * of plain JSON. The second creates objects and components from that JSON and only then binds
 * their fields, so a path may name an object that comes later in the scene. Problems are gathered
 * along the way and thrown together as one SceneError. A SceneFileCache can keep the result of the
 * first stage, and checks the files' contents again before each reuse.
 */
#include "engine/scene_loader.h"

#include <array>
#include <deque>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "platform/json_file.h"
#include "engine/object_internals.h"
#include "platform/reflect.h"

namespace ph {

using nlohmann::json;

namespace {

// What a file held when it was read: its size and a hash of its bytes.
struct FileStamp {
  size_t size = 0;
  size_t hash = 0;
  bool operator==(const FileStamp&) const = default;
};
// std::hash need not give the same value in another run of the program, so a stamp is for
// comparing in memory, not for saving.
FileStamp stamp_of(std::string_view text) { return {text.size(), std::hash<std::string_view>{}(text)}; }

}  // namespace

// The result of the reading stage, and the unit the cache holds. Building takes it as const and
// leaves pointers into its JSON in the pending bindings, so it must stay alive and unchanged until
// building ends.
struct PreparedScene {
  SceneSettings settings;
  std::map<std::string, json> templates;
  std::vector<json> objects;                  // templates expanded, extends applied; each names its "__file"
  std::vector<std::string> problems;          // found while reading, for building to report with its own
  std::filesystem::path last_file;            // the file messages named when reading ended
  std::vector<std::pair<std::filesystem::path, FileStamp>> files;  // every file read, as it was
};

namespace {

// Keys of an object besides "components" that each stand for one engine component.
const std::map<std::string, std::string, std::less<>>& component_keys() {
  // Each value is the class name looked up in the Registry. The map's sorted order is also the
  // order in which build adds these components. There are 11 keys; build collects them in an array
  // of 16, which must grow if this list ever passes that.
  static const std::map<std::string, std::string, std::less<>> keys = {
      {"shape", "Shape"},       {"collider", "Collider"}, {"camera", "Camera"},   {"animator", "Animator"},
      {"audio", "AudioSource"}, {"light", "Light"},       {"agent", "NavAgent"},  {"cutscene", "CutScene"},
      {"player", "CharacterController"}, {"particles", "ParticleSystem"}, {"figure", "Figure"},
  };
  return keys;
}
const std::map<std::string, std::string, std::less<>>& ui_kinds() {
  static const std::map<std::string, std::string, std::less<>> kinds = {
      {"panel", "Panel"}, {"text", "Text"}, {"image", "Image"}, {"button", "Button"}, {"stick", "TouchStick"}};
  return kinds;
}
const std::set<std::string, std::less<>>& object_keys() {
  // "__file" is listed because read_part writes it into each top-level object. "extend" is not,
  // since it is handled before building and works only at the top level of a file; on a child it
  // is reported as unknown.
  static const std::set<std::string, std::less<>> keys = {"name",  "tag",      "active",     "position",
                                                          "rotation", "scale", "template", "ui",
                                                          "components", "children", "comment", "__file"};
  return keys;
}

// Deep merge of an instance over its template, in place: objects merge by key, components by
// "type", children by "name"; anything else the instance gives replaces the template's value.
void merge_into(json& out, const json& over) {
  if (!out.is_object() || !over.is_object()) {
    out = over;
    return;
  }
  for (auto& [k, v] : over.items()) {
    // The base has been expanded already, so the name of its template is not carried over. Copying
    // it would make the merged object look as if it still needed expanding.
    if (k == "template") continue;
    auto it = out.find(k);
    if ((k == "components" || k == "children") && v.is_array() && it != out.end() && it->is_array()) {
      // With template components [{type: Door, speed: 1}] and instance components [{type: Door,
      // speed: 3}, {type: Lock}], the Door entry is merged to speed 3 and Lock is appended.
      // Appended items join the list being searched, so a later instance item with the same id
      // merges into the earlier one.
      const char* id = k == "components" ? "type" : "name";
      json& merged = *it;
      for (auto& item : v) {
        bool done = false;
        if (item.is_object() && item.contains(id))
          for (auto& existing : merged)
            if (existing.is_object() && existing.contains(id) && existing[id] == item[id]) {
              merge_into(existing, item);
              done = true;
              break;
            }
        if (!done) merged.push_back(item);
      }
    } else if (it != out.end() && it->is_object() && v.is_object()) {
      merge_into(*it, v);
    } else {
      // Arrays other than the two lists above land here and are replaced whole: a position of [0,
      // 1, 0] does not mix with the template's numbers.
      out[k] = v;
    }
  }
}

// A field value waiting to be set. add_component records one for each known field, and bind_one
// works through them once every object exists. The pointers own nothing: they lean on the
// registry, the loader's interned names, the scene's objects and the JSON.
struct PendingBinding {
  const std::string* file;  // interned by the loader
  Ref<Component> component;
  GameObject* owner;
  const std::string* component_name;  // the class's own, in the registry
  const FieldInfo* field;
  const json* value;  // in the loader's documents, which outlive the bindings
};

// Loads one scene and is then used up: the bindings, roots and created components are never
// cleared, so each load needs a fresh Loader. As a FieldContext it answers the converters in bind
// through current_ and element_, which means those overrides may be called only while bind_one is
// running.
class Loader final : public FieldContext {
 public:
  // Members are initialised in declaration order, so file_ takes its copy of the path before
  // main_file_ moves from it.
  Loader(std::filesystem::path file, std::filesystem::path scenes_dir)
      : file_(file), main_file_(std::move(file)), scenes_dir_(std::move(scenes_dir)) {}

  LoadedScene run(SceneFileCache* cache) {
    if (!cache) {
      auto doc = prepare();
      return build_scene(*doc);
    }
    // Paths hold no NUL, so the key is one file in one scenes folder.
    std::string key = main_file_.string() + '\0' + scenes_dir_.string();
    if (const PreparedScene* doc = cache->current(key)) return build_scene(*doc);
    auto doc = prepare();
    LoadedScene scene = build_scene(*doc);
    // Offered only after building, which throws if there was any problem, so a scene with problems
    // never reaches the cache. Building has also finished with its pointers into the document by
    // now.
    cache->offer(key, std::move(doc));
    return scene;
  }

  // Reads the file and those it names, then expands templates and applies extends. Throws when
  // a file cannot be read or holds no scene; the problems found after that go into the result.
  std::unique_ptr<PreparedScene> prepare() {
    auto out = std::make_unique<PreparedScene>();
    // Points into the heap object, so it sees templates added later and stays valid when the
    // unique_ptr is moved.
    templates_ = &out->templates;
    json doc = read_json(file_, *out);
    if (doc.is_null()) throw SceneError(problems_);
    if (!doc.is_object()) {
      problem("", "the file must hold one JSON object with \"objects\"");
      throw SceneError(problems_);
    }
    if (doc.contains("settings")) read_settings(doc["settings"], out->settings);
    // Objects of the included files come first, in their order, then the file's own.
    std::vector<json>& objects = out->objects;
    // Kept apart from the objects until all files are read, so an extend can reach an object from
    // any of them, whatever the order.
    std::vector<json> extends;
    if (doc.contains("includes")) {
      if (!doc["includes"].is_array()) problem("", "\"includes\" must be an array of file names");
      else
        for (auto& inc : doc["includes"]) {
          if (!inc.is_string()) {
            problem("", "includes: expected file names");
            continue;
          }
          auto found = named_file(inc.get<std::string>(), "includes");
          if (!found) continue;
          const std::filesystem::path& path = *found;
          json part = read_json(path, *out);
          if (part.is_null()) continue;
          if (!part.is_object()) {
            // file_ does not name this part until read_part sets it, so the path is put into the
            // message directly.
            problems_.push_back(path.string() + ": the file must hold one JSON object with \"objects\"");
            continue;
          }
          read_part(part, path, *out, extends, false);
        }
    }
    // The main file is read last, so its templates replace included ones of the same name and its
    // extends are applied after theirs.
    read_part(doc, main_file_, *out, extends, true);
    // Stops here if any file, setting or list was bad, because expanding an incomplete set of
    // templates would add misleading messages.
    if (!problems_.empty()) throw SceneError(problems_);

    // Templates are expanded everywhere first, so a later file can extend what they made.
    for (auto& o : objects) expand_all(o, "");
    for (auto& e : extends) apply_extend(objects, e);
    out->problems = std::move(problems_);
    problems_.clear();
    out->last_file = file_;
    return out;
  }

  // The scene's objects from a prepared document, which is only read: it may serve many loads.
  LoadedScene build_scene(const PreparedScene& doc) {
    // On a cache hit prepare has not run in this Loader, so the templates, problems and current
    // file all come from the document. After a miss this sets the same state again.
    templates_ = &doc.templates;
    problems_ = doc.problems;
    file_ = doc.last_file;
    LoadedScene scene;
    scene.settings = doc.settings;
    const std::vector<json>& objects = doc.objects;
    std::set<std::string> root_names;
    for (auto& o : objects) {
      auto obj = build(o, nullptr, "");
      if (!obj) continue;
      // The duplicate is reported but still kept, so that problems inside it are found in the same
      // load.
      if (!root_names.insert(obj->name()).second) problem(obj->name(), "two root objects share this name");
      // roots_ only borrows the object for path lookups. Moving the unique_ptr into scene.roots
      // does not move the object itself.
      roots_.push_back(obj.get());
      scene.roots.push_back(std::move(obj));
    }
    file_ = main_file_;
    // Starts only after every root is built, since a field may refer to an object in a later root.
    for (auto& b : bindings_) bind_one(b);
    // Class checks run after all the bindings, so they see the final field values and not the
    // defaults.
    for (auto& made : created_) {
      Component* c = made.component.get();
      if (!c) continue;
      std::vector<std::string> found;
      for (auto& check : c->class_info().checks) check(*c, found);
      for (auto& f : found)
        problems_.push_back(*made.file + ": " + c->game_object().path() + ": " + c->class_info().name + ": " + f);
    }
    // Bare field names are aliases only where exactly one object carries them.
    std::map<std::string, std::set<GameObject*>> by_field;
    // Targets are collected in a set, so two fields named "door" that refer to the same object
    // still give the alias "door". If they refer to different objects, the bare name is dropped
    // and only the "Owner.door" forms remain.
    for (auto& [field, target] : bare_) by_field[field].insert(target);
    for (auto& [field, targets] : by_field)
      if (targets.size() == 1) aliases_.emplace(field, *targets.begin());
    // The last gate before success. The objects made so far belong to the local scene and are
    // destroyed when this throws.
    if (!problems_.empty()) throw SceneError(problems_);
    scene.aliases = std::move(aliases_);
    scene.waypoints = std::move(waypoints_);
    return scene;
  }

  // FieldContext
  GameObject* resolve_object(std::string_view path) override {
    // A relative path starts from the object that owns the field being bound, not from the root.
    GameObject* found = resolve(path, current_->owner);
    if (!found) error("no object at \"" + std::string(path) + "\"");
    return found;
  }
  void error(std::string reason) override {
    // Gives messages such as "scene.json: House/Door: Opener.targets[2]: reason". The file comes
    // from the binding, because file_ no longer follows the objects once building is done.
    std::string where = current_->owner->path() + ": " + *current_->component_name + "." + current_->field->name;
    if (element_ >= 0) where += "[" + std::to_string(element_) + "]";
    problems_.push_back(*current_->file + ": " + where + ": " + reason);
  }
  void referenced(GameObject* target) override {
    std::string field = current_->field->name;
    if (element_ >= 0) field += "[" + std::to_string(element_) + "]";
    if (current_->field->waypoints)
      waypoints_.emplace_back(current_->owner->path() + ": " + *current_->component_name + "." + field, target);
    // With owner "Gate", field "points" and element 1, this adds the alias "Gate.points[1]" and
    // the bare name "points[1]". The key uses the owner's name and not its path, so owners that
    // share a name share a key, and the multimap keeps both targets.
    aliases_.emplace(current_->owner->name() + "." + field, target);
    bare_.emplace_back(field, target);
  }
  void element(int index) override { element_ = index; }

 private:
  // A file of the scene, stamped so a cached document notices when it changes.
  json read_json(const std::filesystem::path& path, PreparedScene& into) {
    std::string error;
    std::optional<json> doc;
    if (auto text = read_json_text(path, error)) {
      // The stamp is taken from the very text that is parsed, so it cannot describe a different
      // state of the file.
      into.files.push_back({path, stamp_of(*text)});
      doc = parse_json_file_text(path, *text, error);
    }
    if (!doc) {
      problems_.push_back(error);
      // A null value tells the caller that reading failed and that the reason is already recorded,
      // so callers skip it without a message of their own.
      return nullptr;
    }
    return std::move(*doc);
  }

  // Files named inside a scene file live in the scenes folder.
  std::optional<std::filesystem::path> named_file(const std::string& name, const char* key) {
    std::string error;
    auto path = file_inside(scenes_dir_, name, error);
    if (!path) problem("", std::string(key) + ": " + error);
    return path;
  }

  void problem(const std::string& object_path, const std::string& reason) {
    // Names whatever file_ holds, so code that turns to another file's objects must set file_
    // before reporting.
    problems_.push_back(file_.string() + ": " + (object_path.empty() ? "" : object_path + ": ") + reason);
  }

  GameObject* resolve(std::string_view path, GameObject* from) {
    if (path.empty()) return nullptr;
    GameObject* cur = nullptr;
    if (path == ".") return from;
    if (path.starts_with("./") || path.starts_with("../")) {
      cur = from;
      // From House/Door, "../Lamp/Bulb" goes up to House, then down to Lamp and Bulb. A missing
      // step makes cur null and ends the walk, so the result is null and not the last object
      // reached.
      while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (part == "..") cur = cur ? cur->parent() : nullptr;
        else if (part != ".") cur = cur ? cur->find_child(part) : nullptr;
        if (!cur || slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
      }
      return cur;
    }
    size_t slash = path.find('/');
    std::string_view root = path.substr(0, slash);
    // An absolute path begins with a root's name; what follows the first slash goes whole to
    // find_child. Only the first root of that name is tried.
    for (GameObject* r : roots_)
      if (r->name() == root) return slash == std::string_view::npos ? r : r->find_child(path.substr(slash + 1));
    return nullptr;
  }

  static bool has_template(const json& o) { return o.is_object() && o.contains("template"); }

  // The object with its template (and the template's own) merged under it.
  json expand(const json& o, const std::string& where, int depth = 0) {
    // Each failure below returns the object unmerged after reporting, so the caller always gets a
    // value to go on with.
    if (!has_template(o)) return o;
    if (!o["template"].is_string()) {
      problem(where, "\"template\" must be a template name");
      return o;
    }
    std::string name = o["template"];
    auto it = templates_->find(name);
    if (it == templates_->end()) {
      problem(where, "unknown template \"" + name + "\"");
      return o;
    }
    // Stops templates that name each other in a circle. The object itself is at depth 0, so a
    // chain of 17 templates is expanded and an 18th is refused.
    if (depth > 16) {
      problem(where, "template \"" + name + "\" nests too deep (a cycle?)");
      return o;
    }
    // The template is expanded first and the object merged over it, so the values nearest the
    // instance win at every level.
    json out = expand(it->second, where, depth + 1);
    merge_into(out, o);
    return out;
  }

  std::unique_ptr<GameObject> build(const json& raw, GameObject* parent, const std::string& parent_path) {
    // Builds one object and, through recursion, its children. A root is returned to the caller; a
    // child is attached to its parent and null is returned, so null means failure only for a root.
    std::string guess = parent_path.empty() ? "" : parent_path + "/";
    if (!raw.is_object()) {
      problem(guess + "?", "an object must be a JSON object");
      return nullptr;
    }
    // Top-level objects carry "__file". Children normally have none and go on using the file of
    // the root they are under.
    if (raw.contains("__file") && raw["__file"].is_string()) file_ = raw["__file"].get<std::string>();
    // Only an object that names a template is copied; bindings point into it, so the loader keeps it.
    const json& o = has_template(raw) ? owned_.emplace_back(expand(
                                            raw, guess + (raw.contains("name") && raw["name"].is_string() ? raw["name"].get<std::string>() : "?")))
                                      : raw;
    if (!o.contains("name") || !o["name"].is_string() || o["name"].get<std::string>().empty()) {
      problem(guess + "?", "every object needs a \"name\" (a non-empty string)");
      return nullptr;
    }
    std::string name = o["name"];
    std::string path = guess + name;
    // Reported because paths are split at '/', which would put such an object out of reach.
    // Building goes on so that further problems can be found.
    if (name.find('/') != std::string::npos) problem(path, "a name cannot hold '/'");
    auto obj = std::make_unique<GameObject>(name);
    GameObject* raw_obj = obj.get();
    if (parent) {
      // obj is empty after this line, which is why the rest of the method works through raw_obj.
      ObjectInternals::attach_child(*parent, std::move(obj));
    }

    // One pass over the keys: both are sorted alike, so the components keep component_keys()'s order.
    // A JSON object holds each key once, so there are no more of these than component keys.
    std::array<std::pair<const std::pair<const std::string, std::string>*, const json*>, 16> engine_components;
    size_t engine_component_count = 0;
    for (auto it = o.begin(); it != o.end(); ++it) {
      const std::string& k = it.key();
      if (auto c = component_keys().find(k); c != component_keys().end()) engine_components.at(engine_component_count++) = {&*c, &*it};
      else if (!object_keys().contains(k)) problem(path, "unknown key \"" + k + "\"");
    }

    if (o.contains("tag")) {
      if (o["tag"].is_string()) raw_obj->set_tag(o["tag"]);
      else problem(path, "tag: expected a string");
    }
    if (o.contains("active")) {
      if (o["active"].is_boolean()) raw_obj->SetActive(o["active"].get<bool>());
      else problem(path, "active: expected true or false");
    }
    auto vec3 = [&](const char* key, Vec3& out) {
      // An absent key and a malformed one both return false and leave the transform as it is, but
      // only the malformed one is a problem.
      if (!o.contains(key)) return false;
      const json& v = o[key];
      float xyz[3];
      if (!bind::finite_floats(v, 3, xyz)) {
        problem(path, std::string(key) + ": expected [x, y, z] of numbers in float range");
        return false;
      }
      out = {xyz[0], xyz[1], xyz[2]};
      return true;
    };
    Vec3 v;
    if (vec3("position", v)) raw_obj->transform().set_local_position(v);
    if (vec3("rotation", v)) raw_obj->transform().set_local_rotation(quat_from_euler_deg(v));
    if (vec3("scale", v)) raw_obj->transform().set_local_scale(v);

    // Engine components from their keys, in the keys' sorted order; then the shape's own collider,
    // the panel and the listed components. The order decides which wakes first.
    bool shape_given = o.contains("shape");
    for (size_t i = 0; i < engine_component_count; ++i) {
      const auto& [key, cls] = *engine_components[i].first;
      const json* fields = engine_components[i].second;
      if (key == "collider" && fields->is_boolean()) continue;  // false: no collider for the shape
      add_component(raw_obj, path, cls, *fields, key);
    }
    // The shape's own collider is made when "collider" is absent or true. An object under
    // "collider" was already added in the loop above, and false gives none.
    if (shape_given && !o.contains("collider")) add_component(raw_obj, path, "Collider", owned_.emplace_back(shape_collider(o["shape"])), "shape");
    if (shape_given && o.contains("collider") && o["collider"].is_boolean() && o["collider"].get<bool>())
      add_component(raw_obj, path, "Collider", owned_.emplace_back(shape_collider(o["shape"])), "collider");
    if (o.contains("ui")) {
      const json& ui = o["ui"];
      if (!ui.is_object() || !ui.contains("kind") || !ui["kind"].is_string() || !ui_kinds().contains(ui["kind"].get<std::string>())) {
        problem(path, "ui: needs \"kind\": panel, text, image, button or stick");
      } else {
        // The ui object is passed whole, "kind" included, so "kind" is given as the chooser to
        // keep it from being reported as an unknown field.
        add_component(raw_obj, path, ui_kinds().find(ui["kind"].get<std::string>())->second, ui, "ui", "kind");
      }
    }
    if (o.contains("components")) {
      if (!o["components"].is_array()) problem(path, "components: expected an array");
      else
        for (auto& c : o["components"]) {
          if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            problem(path, "components: each entry needs a \"type\"");
            continue;
          }
          add_component(raw_obj, path, c["type"], c, "", "type");
        }
    }
    if (o.contains("children")) {
      if (!o["children"].is_array()) problem(path, "children: expected an array");
      else {
        std::set<std::string> names;
        for (auto& ch : o["children"]) {
          auto child = build(ch, raw_obj, path);
          (void)child;  // attached to raw_obj inside build
        }
        // Checked on the finished list, so children that came from a template and those the
        // instance added are compared together.
        for (auto& ch : raw_obj->children())
          if (!names.insert(ch->name()).second) problem(path + "/" + ch->name(), "two children share this name");
      }
    }
    // A child already belongs to its parent here, and obj was emptied when it was attached.
    return parent ? nullptr : std::move(obj);
  }

  // One file's templates and objects. `main` files may hold settings and includes.
  void read_part(json& doc, const std::filesystem::path& path, PreparedScene& into, std::vector<json>& extends,
                 bool main) {
    file_ = path;
    for (auto& [k, v] : doc.items()) {
      // An included file that has "settings" or "includes" is reported, so includes do not nest.
      bool allowed = k == "objects" || k == "templates" || k == "template_files" || k == "comment" ||
                     (main && (k == "settings" || k == "includes"));
      if (!allowed) problem("", "unknown key \"" + k + "\"");
    }
    if (doc.contains("template_files")) {
      // Iterating over a JSON string visits the string itself once, so a single bare file name
      // works as well as an array.
      for (auto& tf : doc["template_files"]) {
        if (!tf.is_string()) {
          problem("", "template_files: expected file names");
          continue;
        }
        auto found = named_file(tf.get<std::string>(), "template_files");
        if (!found) continue;
        json t = read_json(*found, into);
        // A later template replaces an earlier one of the same name. The file's own "templates"
        // are read after this loop and so win over those from its template files.
        if (t.is_object() && t.contains("templates") && t["templates"].is_object())
          for (auto& [k, v] : t["templates"].items()) into.templates[k] = std::move(v);
        else if (!t.is_null())
          problem("", "template file " + tf.get<std::string>() + " has no \"templates\" object");
      }
    }
    if (doc.contains("templates")) {
      if (doc["templates"].is_object())
        for (auto& [k, v] : doc["templates"].items()) into.templates[k] = std::move(v);
      else
        problem("", "\"templates\" must be an object of name: object");
    }
    if (!doc.contains("objects") || !doc["objects"].is_array()) {
      problem("", "\"objects\" must be an array");
      return;
    }
    for (auto& o : doc["objects"]) {  // moved out: the document is not read again
      // Set before the object is moved, because apply_extend reads it from the extends too.
      // Entries that are not objects pass through as they are, for build to report.
      if (o.is_object()) o["__file"] = path.string();
      if (o.is_object() && o.contains("extend")) extends.push_back(std::move(o));
      else into.objects.push_back(std::move(o));
    }
  }

  void expand_all(json& o, const std::string& parent_path) {
    if (!o.is_object()) return;
    // Taken before expansion, so an object that gets its name from a template appears as "?" in
    // messages.
    std::string where = parent_path + (parent_path.empty() ? "" : "/") +
                        (o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>() : "?");
    json file = o.contains("__file") ? o["__file"] : json();
    if (!file.is_null()) file_ = file.get<std::string>();
    if (has_template(o)) {
      o = expand(o, where);
      if (!file.is_null()) o["__file"] = file;
    }
    // Runs after the object's own expansion, so children brought in by its template are expanded
    // as well.
    if (o.contains("children") && o["children"].is_array())
      for (auto& c : o["children"]) expand_all(c, where);
  }

  // {"extend": "path/of/object", ...}: merges the rest into that object (components by type,
  // children by name), so a file can add to objects another file made.
  void apply_extend(std::vector<json>& objects, const json& e) {
    file_ = e["__file"].get<std::string>();
    if (!e["extend"].is_string()) return problem("", "\"extend\" must be an object path");
    std::string path = e["extend"];
    json* cur = nullptr;
    std::string_view rest = path;
    std::vector<json>* list = &objects;
    json* children = nullptr;
    // Goes down one name at a time: for "House/Hall/Door", House is looked up among the scene's
    // objects, Hall in House's children and Door in Hall's. Running out of children before the
    // path ends is reported as a missing object.
    while (!rest.empty()) {
      size_t slash = rest.find('/');
      std::string part(rest.substr(0, slash));
      json* next = nullptr;
      if (children) {
        for (auto& c : *children)
          if (c.is_object() && c.value("name", "") == part) next = &c;
      } else {
        for (auto& c : *list)
          if (c.is_object() && c.value("name", "") == part) next = &c;
      }
      if (!next) return problem("", "extend: no object at \"" + path + "\"");
      cur = next;
      children = cur->contains("children") && (*cur)["children"].is_array() ? &(*cur)["children"] : nullptr;
      if (slash == std::string_view::npos) break;
      if (!children) return problem("", "extend: no object at \"" + path + "\"");
      rest.remove_prefix(slash + 1);
    }
    json over = e;
    over.erase("extend");
    // Left out of the merge so that the target keeps the file that made it, and later messages
    // name that file.
    over.erase("__file");
    if (over.contains("name")) return problem(path, "extend cannot rename an object");
    if (over.contains("children") && over["children"].is_array())
      for (auto& c : over["children"]) expand_all(c, path);
    std::string owner = cur->value("__file", "");
    merge_into(*cur, over);
    if (!owner.empty()) (*cur)["__file"] = owner;
  }

  void read_settings(const json& j, SceneSettings& out) {
    if (!j.is_object()) return problem("", "\"settings\" must be an object");
    for (auto& [k, v] : j.items()) {
      // Fresh for each key, with the fourth value at 1, so an ambient of three numbers gets 1 as
      // its last component.
      float c[4] = {0, 0, 0, 1.f};
      if (k == "ambient") {
        if (!bind::finite_floats(v, 4, c) && !bind::finite_floats(v, 3, c))
          problem("", "settings.ambient: expected [r, g, b] or [r, g, b, a]");
        else out.ambient = {c[0], c[1], c[2], c[3]};
      } else if (k == "clear_colour") {
        if (!bind::finite_floats(v, 3, c)) problem("", "settings.clear_colour: expected [r, g, b]");
        else out.clear_colour = {c[0], c[1], c[2]};
      } else if (k == "night_clear_colour") {
        if (!bind::finite_floats(v, 3, c)) problem("", "settings.night_clear_colour: expected [r, g, b]");
        else out.night_clear_colour = {c[0], c[1], c[2]};
      } else if (k == "navigation") {
        if (!v.is_boolean()) problem("", "settings.navigation: expected true or false");
        else out.navigation = v.get<bool>();
      } else {
        problem("", "settings: unknown key \"" + k + "\"");
      }
    }
  }

  // Derives a Collider's fields from a shape. Capsule and cylinder keep their kind and any other
  // becomes a box, so {"kind": "plane", "size": [10, 1, 10]} gives a box of [10, 0.02, 10].
  // Without a kind no "shape" is written, which leaves the Collider's default.
  static json shape_collider(const json& shape) {
    json c = json::object();
    if (!shape.is_object()) return c;
    if (shape.contains("size")) c["size"] = shape["size"];
    if (shape.contains("kind") && shape["kind"].is_string()) {
      std::string k = shape["kind"];
      c["shape"] = (k == "capsule" || k == "cylinder") ? k : "box";
      // A plane is drawn flat but collides as a thin slab.
      if (k == "plane" && c.contains("size") && c["size"].is_array() && c["size"].size() == 3) c["size"][1] = 0.02;
    }
    return c;
  }

  // `fields` stays alive as long as the loader; `chooser` is the key that named the class.
  void add_component(GameObject* obj, const std::string& path, const std::string& cls, const json& fields,
                     const std::string& key, const char* chooser = nullptr) {
    const ClassInfo* info = Registry::instance().find(cls);
    if (!info) {
      problem(path, "unknown component \"" + cls + "\"");
      return;
    }
    if (!fields.is_object()) {
      problem(path, (key.empty() ? cls : key) + ": expected an object of fields");
      return;
    }
    Component* c = obj->add_component(info->create());
    // Elements of a std::set stay where they are as it grows, so these name pointers remain valid.
    // Comparing with the last name first avoids building and looking up a string for each
    // component.
    if (!file_name_ || *file_name_ != file_.native()) file_name_ = &*files_.insert(file_.string()).first;
    const std::string* file = file_name_;
    created_.push_back({Ref<Component>(c), file});
    for (auto& [k, v] : fields.items()) {
      // Applied at once instead of being queued as a binding, so it is in place before the
      // component wakes.
      if (k == "enabled") {
        if (v.is_boolean()) ObjectInternals::set_enabled_before_awake(*c, v.get<bool>());
        else problem(path, cls + ".enabled: expected true or false");
        continue;
      }
      if (k == "comment" || (chooser && k == chooser)) continue;
      const FieldInfo* f = info->field(k);
      if (!f) {
        problem(path, cls + "." + k + ": unknown field");
        continue;
      }
      // v refers to the element inside fields, not to a copy, so this pointer is good for as long
      // as fields is.
      bindings_.push_back({file, Ref<Component>(c), obj, &info->name, f, &v});
    }
  }

  void bind_one(PendingBinding& b) {
    Component* c = b.component.get();
    if (!c) return;
    current_ = &b;
    element_ = -1;
    // A throw from one field becomes a problem of that field, and the remaining bindings still
    // run. current_ must stay set until the catch is done, since error() reads it.
    try {
      b.field->bind(*c, *b.value, *this);
    } catch (const std::exception& e) {
      error(std::string("cannot read the value: ") + e.what());
    }
    current_ = nullptr;
  }

  std::filesystem::path file_;  // the file whose objects are being read, for messages
  std::filesystem::path main_file_;
  std::filesystem::path scenes_dir_;
  const std::map<std::string, json>* templates_ = nullptr;  // of the document being read or built
  // A deque, because adding to its end leaves references to earlier elements valid. Bindings, and
  // the build calls still in progress up the recursion, hold such references.
  std::deque<json> owned_;  // expanded objects and made-up fields the bindings point into
  std::set<std::string> files_;  // the names bindings and components point to
  const std::string* file_name_ = nullptr;  // the last of them, as file_ changes seldom
  std::vector<std::string> problems_;
  std::vector<PendingBinding> bindings_;
  struct Created {
    Ref<Component> component;
    const std::string* file;
  };
  std::vector<Created> created_;
  std::vector<GameObject*> roots_;
  // Set only while bind_one is running, null otherwise.
  PendingBinding* current_ = nullptr;
  // Index in the array being read, or -1 when the value is not an array element.
  int element_ = -1;
  std::multimap<std::string, Ref<GameObject>, std::less<>> aliases_;
  std::vector<std::pair<std::string, GameObject*>> bare_;
  std::vector<std::pair<std::string, Ref<GameObject>>> waypoints_;
};

}  // namespace

LoadedScene load_scene_file(const std::filesystem::path& file, const std::filesystem::path& scenes_dir,
                            SceneFileCache* cache) {
  return Loader(file, scenes_dir).run(cache);
}

void check_scene_file(const std::filesystem::path& file, const std::filesystem::path& scenes_dir) {
  (void)Loader(file, scenes_dir).run(nullptr);
}

// Defined here, where PreparedScene is a complete type, as destroying the unique_ptrs in entries_
// requires.
SceneFileCache::SceneFileCache() = default;
SceneFileCache::~SceneFileCache() = default;

const PreparedScene* SceneFileCache::current(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  // Every file is read again but not parsed, so a hit saves the parsing and the expansion. One
  // changed or unreadable file drops the whole entry. The pointer returned stays valid until the
  // entry is dropped or replaced.
  for (const auto& [path, stamp] : it->second->files) {
    std::string error;
    auto text = read_json_text(path, error);
    if (!text || stamp_of(*text) != stamp) {
      entries_.erase(it);
      return nullptr;
    }
  }
  return it->second.get();
}

void SceneFileCache::offer(const std::string& key, std::unique_ptr<PreparedScene> scene) {
  // The first offer of a key is only noted and its document freed; the second is stored. So a
  // scene loaded once takes no memory here, its second load prepares it again, and the third can
  // hit. Keys stay noted after an entry is dropped, so a changed scene is stored again at its next
  // load.
  if (!loaded_once_.insert(key).second) entries_[key] = std::move(scene);
}

}  // namespace ph
