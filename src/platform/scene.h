// Scene loading. Scenes are files in scenes/, addressed by name or by build index
// (scenes/build.json). A request takes effect at the start of the next frame; the first request
// of a frame wins.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ph {

// A background load; its progress rises to 1, then the scene switches at the next frame start.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual float progress() const = 0;  // 0..1
  virtual bool done() const = 0;       // the new scene has been switched to
};

namespace SceneManager {
void LoadScene(std::string_view name);
void LoadScene(int build_index);
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
std::shared_ptr<AsyncOperation> LoadSceneAsync(int build_index);
std::string active_scene_name();  // "" before the first scene
int active_scene_index();         // -1 for a scene outside the build list
}  // namespace SceneManager

}  // namespace ph
